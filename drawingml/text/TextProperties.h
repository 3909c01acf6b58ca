#pragma once
// Paragraph and character property sets of DrawingML text: small maps from a property id to a value,
// cloned and laid over one another, read from a:pPr and a:rPr, built from the editor's format records
// and turned into the character format and paragraph alignment the editor's text receives.
//
// Ids: paragraph 5 alignment (1 left, 2 right, 3 centre, or the editor's own code); character 2 size
// in twentieths of a point, 9 the Latin font.
#include <cstdint>
#include <map>
#include <memory>

#include "drawingml/Item.h"
#include "platform/textsvc/RichEditTypes.h"

namespace msox::ooxml::dml::_2006::main {
class C_CT_TextParagraphProperties;
class C_CT_TextCharacterProperties;
}  // namespace msox::ooxml::dml::_2006::main

namespace dgxio {
class Font;
class ShapeFill;
}  // namespace dgxio

namespace dgxio::tx {

class AContext;
class CharPr;

inline constexpr std::int32_t kPropAlignment = 5;
inline constexpr std::int32_t kPropSize = 2;
inline constexpr std::int32_t kPropLatinFont = 9;

/// One value of a property map.
class AData {
public:
  virtual void* Get() = 0;
  virtual ~AData() = default;
  virtual std::unique_ptr<AData> Clone() const = 0;
};

template <typename T>
class Simple final : public AData {
public:
  explicit Simple(T v) : value(v) {}
  void* Get() override { return &value; }
  std::unique_ptr<AData> Clone() const override { return std::make_unique<Simple>(value); }
  T value;
};

/// Property id to owned value, in ascending id order.
class BasePropsImpl {
public:
  bool Has(std::int32_t id) const { return props_.count(id) != 0; }
  std::size_t Count() const { return props_.size(); }
  /// Stores a copy of `value` under `id`, replacing what was there.
  void Put(std::int32_t id, const AData& value) { props_[id] = value.Clone(); }
  /// The value of an id that is present; std::out_of_range otherwise.
  AData& At(std::int32_t id) const { return *props_.at(id); }
  /// Lays the other map's entries over this one's; ids the other lacks stay.
  void LayOver(const BasePropsImpl& other);
  void CopyFrom(const BasePropsImpl& other);

private:
  std::map<std::int32_t, std::unique_ptr<AData>> props_;
};

/// A property set: an item over its implementation object (also an item of the same scope).
class BasePr : public AItem {
public:
  class IMPL : public AItem, public BasePropsImpl {
  public:
    using AItem::AItem;
    virtual ~IMPL() = default;
    virtual IMPL* Clone() const = 0;
    virtual void MergeProperties(const IMPL* other);
  };

  using AItem::AItem;

  // Setters and getters by id; a getter needs the id to be present.
  void SetAlignment(std::int32_t v);
  void SetAlignment(std::uint16_t v);
  void SetSize(std::int32_t v);
  void SetLatinFont(Font* font);
  std::int32_t GetAlignment() const;
  std::int32_t GetSize() const;
  Font* GetLatinFont() const;
  bool Has(std::int32_t id) const { return impl->Has(id); }

  IMPL* impl = nullptr;
};

class ParaPr : public BasePr {
public:
  class IMPLPPr : public IMPL {
  public:
    using IMPL::IMPL;
    IMPL* Clone() const override;
    void MergeProperties(const IMPL* other) override;
    /// Default run properties (merged, or a clone taken), then the numbered properties.
    virtual void Merge(const IMPLPPr* other);

    CharPr* defRunPr = nullptr;
  };

  explicit ParaPr(AScope* scope);
  virtual ~ParaPr() = default;
  virtual ParaPr* Clone() const;
  /// The target's Merge with this set; nothing for null.
  virtual void MergeInto(ParaPr* target) const;
  /// Lays the other set over this one; nothing for null.
  virtual void Merge(const ParaPr* other);

  /// The alignment of a:pPr (nothing for null).
  void LoadXml(const msox::ooxml::dml::_2006::main::C_CT_TextParagraphProperties* pPr);
  /// New default run properties from `cf`, and the alignment of `pf` when it has one.
  void FromParaFormat(AContext* context, const PARAFORMAT2* pf, const CHARFORMAT2W* cf);

  IMPLPPr* Impl() const { return implP; }
  CharPr* DefaultRunProperties() const { return implP->defRunPr; }

private:
  ParaPr(AScope* scope, IMPLPPr* impl);
  IMPLPPr* implP = nullptr;
};

class CharPr : public BasePr {
public:
  class IMPLCPr : public IMPL {
  public:
    /// With an empty fill item of its own.
    explicit IMPLCPr(AScope* scope);
    IMPL* Clone() const override;
    void MergeProperties(const IMPL* other) override;
    /// The fill choice, sz and a:latin of a:rPr (nothing for null).
    virtual void LoadXml(const msox::ooxml::dml::_2006::main::C_CT_TextCharacterProperties* rPr);
    /// Colour (worked out at the first call and kept), size and Latin font into the record.
    virtual void ToCharFormat(AContext* context, CHARFORMAT2W* cf);

    ShapeFill* fill = nullptr;
    bool colorResolved = false;
    COLORREF color = 0;
    bool colorAbsent = true;

  private:
    struct NoFill {};
    IMPLCPr(AScope* scope, NoFill) : IMPL(scope) {}
  };

  explicit CharPr(AScope* scope);
  virtual ~CharPr() = default;
  virtual CharPr* Clone() const;
  virtual void MergeInto(CharPr* target) const;
  virtual void Merge(const CharPr* other);
  virtual void LoadXml(const msox::ooxml::dml::_2006::main::C_CT_TextCharacterProperties* rPr);
  virtual void ToCharFormat(AContext* context, CHARFORMAT2W* cf);

  /// Colour (as a solid fill), size and face from the editor's record.
  void SetFill(AContext* context, const CHARFORMAT2W* cf);

  IMPLCPr* Impl() const { return implC; }

private:
  CharPr(AScope* scope, IMPLCPr* impl);
  IMPLCPr* implC = nullptr;
};

}  // namespace dgxio::tx
