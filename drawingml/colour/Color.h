#pragma once
// The colour model: values (an RGB constant, a scheme entry or a system colour, each with an ordered
// list of modifiers), colour schemes and colour maps that resolve them to RGBA, the colour manager
// that makes them, and the interfaces through which the export side translates editor colours.
#include <array>
#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

#include "drawingml/AttrSet.h"
#include "platform/com/vlo.h"

namespace dgxio {
class Theme;
}

namespace dgxio::color {

/// Red, green, blue and alpha; resolved colours lie in [0, 1].
struct RGBA {
  float r = 0, g = 0, b = 0, a = 1;
  bool operator==(const RGBA&) const = default;
};

/// Hue (a fraction of a full turn), saturation and luminance in [0, 1].
struct HSL {
  float h = 0, s = 0, l = 0;
};

void RgbToHsl(const RGBA& c, HSL& out);
void HslToRgb(const HSL& c, RGBA& out);

// ---- modifiers ----

class AApply {
public:
  virtual void Apply(RGBA* c) const = 0;

protected:
  ~AApply() = default;
};

class AMod : public vlo::I_ref_count {
public:
  virtual AMod* GetMod() = 0;
  /// The name as held by the modifier table: equal names answer the same pointer.
  virtual const char* GetName() const = 0;
  virtual int GetParamCount() const { return 1; }
  virtual AMod* SetParam(int index, float value) = 0;
  virtual float GetParam(int index) const = 0;
};
class BMod : public AMod {};

using ModFunction = void (*)(RGBA*, float);

class Mod : public BMod, public AApply {
public:
  Mod(const char* name, ModFunction fn, float value) : name_(name), fn_(fn), value_(value) {}
  AMod* GetMod() override { return this; }
  const char* GetName() const override { return name_; }
  AMod* SetParam(int, float v) override { value_ = v; return this; }
  float GetParam(int) const override { return value_; }
  void Apply(RGBA* c) const override { fn_(c, value_); }

private:
  const char* name_;
  ModFunction fn_;
  float value_;
};

/// The names of the modifier table (pointers compare equal for equal names).
const char* ModName(std::string_view name);
/// Makes a modifier by name; an unknown name gives the "null" modifier that changes nothing.
vlo::smart_pointer<AMod> MakeMod(std::string_view name, float value);

class AModVisitor {
public:
  virtual void Modifier(const vlo::smart_pointer<AMod>& mod) = 0;

protected:
  ~AModVisitor() = default;
};

/// An ordered list of modifiers, shared between copies until one of them is changed.
class C_mod_list {
public:
  C_mod_list();
  C_mod_list(const C_mod_list& o);
  C_mod_list& operator=(const C_mod_list& o);
  ~C_mod_list();

  void Add(const vlo::smart_pointer<AMod>& mod);
  bool empty() const { return impl_->mods.empty(); }
  std::size_t size() const { return impl_->mods.size(); }
  AMod* at(std::size_t i) const { return impl_->mods[i].get(); }
  void Apply(RGBA* c) const;
  static void Visit(const C_mod_list& list, AModVisitor& visitor);
  /// True when both handles share one implementation.
  bool SharesWith(const C_mod_list& o) const { return impl_ == o.impl_; }

private:
  struct IMPL {
    std::int32_t holders = 1;
    std::vector<vlo::smart_pointer<AMod>> mods;
  };
  void Drop();
  IMPL* impl_;
};

// ---- values ----

class AScheme;

class AValueVisitor {
public:
  virtual void SchemeEntry(std::int32_t index, const C_mod_list& mods) = 0;
  virtual void RGBConstant(const RGBA* color, const C_mod_list& mods) = 0;
  virtual void SystemColor(std::int32_t index, const C_mod_list& mods) = 0;

protected:
  ~AValueVisitor() = default;
};

class AValue : public vlo::I_ref_count {
public:
  virtual void Accept(AValueVisitor& visitor) const = 0;
  virtual void GetMods(C_mod_list& out) const = 0;
  virtual void ResolveWithPlaceholder(RGBA& out, AScheme* scheme, AValue* placeholder) const = 0;
  virtual void Resolve(RGBA& out, AScheme* scheme) const = 0;
  virtual void SetMods(const C_mod_list& mods) = 0;
  virtual void AddMod(const vlo::smart_pointer<AMod>& mod) = 0;
};
using Value = vlo::smart_pointer<AValue>;

class BaseValue : public AValue {
public:
  explicit BaseValue(C_mod_list mods = {}) : mods_(std::move(mods)) {}
  void GetMods(C_mod_list& out) const override { out = mods_; }
  void SetMods(const C_mod_list& mods) override { mods_ = mods; }
  void AddMod(const vlo::smart_pointer<AMod>& mod) override { mods_.Add(mod); }
  void Resolve(RGBA& out, AScheme* scheme) const override;
  void ResolveWithPlaceholder(RGBA& out, AScheme* scheme, AValue* placeholder) const override;
  const C_mod_list& Mods() const { return mods_; }
  /// Resolution at a nesting depth of scheme look-ups.
  void ResolveAt(RGBA& out, AScheme* scheme, AValue* placeholder, bool withPlaceholder, int depth) const;

protected:
  /// The colour before modifiers; `depth` counts nested scheme look-ups.
  virtual void Base(RGBA& out, AScheme* scheme, AValue* placeholder, bool withPlaceholder, int depth) const = 0;

  C_mod_list mods_;
};

class SchemeEntry : public BaseValue {
public:
  SchemeEntry(std::int32_t index, C_mod_list mods = {}) : BaseValue(std::move(mods)), index_(index) {}
  void Accept(AValueVisitor& v) const override { v.SchemeEntry(index_, mods_); }
  std::int32_t Index() const { return index_; }

protected:
  void Base(RGBA& out, AScheme* scheme, AValue* placeholder, bool withPlaceholder, int depth) const override;

private:
  std::int32_t index_;
};

class RGBConstant : public BaseValue {
public:
  RGBConstant(const RGBA& c, C_mod_list mods = {}) : BaseValue(std::move(mods)), color_(c) {}
  void Accept(AValueVisitor& v) const override { v.RGBConstant(&color_, mods_); }
  const RGBA& Color() const { return color_; }

protected:
  void Base(RGBA& out, AScheme*, AValue*, bool, int) const override { out = color_; }

private:
  RGBA color_;
};

class SystemColor : public BaseValue {
public:
  SystemColor(std::int32_t index, C_mod_list mods = {}) : BaseValue(std::move(mods)), index_(index) {}
  void Accept(AValueVisitor& v) const override { v.SystemColor(index_, mods_); }
  std::int32_t Index() const { return index_; }

protected:
  void Base(RGBA& out, AScheme*, AValue*, bool, int) const override;

private:
  std::int32_t index_;
};

// ---- schemes ----

/// Scheme indices (the order of ST_SchemeColorVal).
enum SchemeIndex : std::int32_t {
  kBg1 = 0, kTx1, kBg2, kTx2, kAccent1, kAccent2, kAccent3, kAccent4, kAccent5, kAccent6, kHlink, kFolHlink,
  kPhClr, kDk1, kLt1, kDk2, kLt2,
};
/// Nested scheme look-ups beyond this depth end in black (a scheme that refers to itself).
inline constexpr int kMaxSchemeDepth = 16;

class AScheme : public vlo::I_ref_count {
public:
  virtual void GetColor(RGBA& out, std::int32_t index) = 0;
  virtual void GetValue(Value& out, std::int32_t index) = 0;
  /// GetColor at a nesting depth (for the resolution of entries that lead to other entries).
  virtual void GetColorAt(RGBA& out, std::int32_t index, int depth) = 0;
};

class Scheme : public AScheme {
public:
  void GetColor(RGBA& out, std::int32_t index) override { GetColorAt(out, index, 0); }
  void GetValue(Value& out, std::int32_t index) override;
  void GetColorAt(RGBA& out, std::int32_t index, int depth) override;
  void SetValue(std::int32_t index, const Value& value);

private:
  std::map<std::int32_t, Value> values_;
};

class Mapping : public AScheme {
public:
  explicit Mapping(AScheme* target) : target_(target) {}
  void GetColor(RGBA& out, std::int32_t index) override { GetColorAt(out, index, 0); }
  void GetValue(Value& out, std::int32_t index) override;
  void GetColorAt(RGBA& out, std::int32_t index, int depth) override;
  void SetMapping(std::int32_t from, std::int32_t to) { map_[from] = to; }
  const std::map<std::int32_t, std::int32_t>& Pairs() const { return map_; }

private:
  std::int32_t Map(std::int32_t index) const;
  std::map<std::int32_t, std::int32_t> map_;
  vlo::smart_pointer<AScheme> target_;
};

// ---- the manager ----

class Manager : public vlo::I_ref_count {
public:
  Manager();
  static vlo::smart_pointer<Manager> Create();

  void NewMapping(vlo::smart_pointer<Mapping>& out, AScheme* target);
  void NewScheme(vlo::smart_pointer<Scheme>& out, std::uint8_t flag = 0);
  /// Names of 64 characters or more, or with characters outside ASCII, give the "null" modifier.
  void CreateMod(vlo::smart_pointer<AMod>& out, std::u16string_view name, float value);
  void CreateMod(vlo::smart_pointer<AMod>& out, std::string_view name, float value);
  void NewRGB(Value& out, const RGBA* c, const C_mod_list& mods);
  void NewRGB(Value& out, const RGBA* c);
  void NewSchemeEntry(Value& out, std::int32_t index, const C_mod_list& mods);
  void NewSchemeEntry(Value& out, std::int32_t index);
  void NewSystemColor(Value& out, std::int32_t index, const C_mod_list& mods);
  void NewSystemColor(Value& out, std::int32_t index);

private:
  std::map<std::int32_t, Value> system_;
  vlo::smart_pointer<Scheme> cache_;
  Value default_;
};

/// Turns the editor's colour properties into colour values on export (implemented by the
/// PresentationML layer).
class DG_color_translator : public vlo::I_ref_count {
public:
  virtual void TranslateColor(Value& out, AttrSet& set, std::int32_t id) = 0;
  virtual void TranslateColorWithOpacity(Value& out, AttrSet& set, std::int32_t colorId, std::int32_t opacityId) = 0;
  virtual void GetScheme(vlo::smart_pointer<AScheme>& out) = 0;
};

// ---- conversions ----

/// A colour component to a byte, rounded to nearest (so that every byte survives n / 255 and back).
std::uint8_t UnitToByte(float v);
/// COLORREF 0x00BBGGRR of a colour; alpha is not used.
std::uint32_t ToColorRef(const RGBA& c);
void FromColorRef(RGBA& out, std::uint32_t c);
void Clamp(RGBA& c);

}  // namespace dgxio::color

namespace dgxio {

/// What items of one page, shape or theme ask of their context for colours and themes.
class ThemeProvider {
public:
  virtual void GetColorScheme(vlo::smart_pointer<color::AScheme>& out) = 0;
  virtual Theme* GetTheme() { return nullptr; }
  virtual void GetColorTranslator(vlo::smart_pointer<color::DG_color_translator>& out) { out.reset(); }
  virtual bool Flag() const { return false; }

protected:
  ~ThemeProvider() = default;
};
class AShapePropsContext : public ThemeProvider {
protected:
  ~AShapePropsContext() = default;
};

using color::ToColorRef;
using color::UnitToByte;
/// Sets a colour property to the COLORREF of a colour.
void SetColorProperty(const color::RGBA& c, AttrSet& set, std::int32_t id);

}  // namespace dgxio
