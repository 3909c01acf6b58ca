#pragma once
// Makes the paths and connection sites of a custom geometry from an editor drawing's outline (its
// path-data block): every coordinate becomes EMU (12700 per point) from the drawing's top-left
// corner, truncated toward zero. It is also the export context of the items it makes: they refer to
// its numeric values by id and take their texts from it.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "geometry/CustomGeometry.h"

namespace dgxio {

class ACGXportContext {
public:
  virtual ~ACGXportContext() = default;
  virtual void SetValueName(std::int32_t id, const std::u16string& name) = 0;
  virtual std::u16string GetValueName(std::int32_t id) const = 0;
  virtual std::u16string GetValueText(std::int32_t id) const = 0;
  virtual std::u16string GetValueRef(std::int32_t id) const = 0;
};

/// Why an export stopped before the end of the point list.
enum class ExportStop { None, NoPathData, BadBlock, BadKind, IncompleteCurve, NoStart };

class CGCurveXporter final : public ACGXportContext {
public:
  class BValue {
  public:
    explicit BValue(double value) : value_(value) {}
    virtual ~BValue() = default;
    double GetValue() const { return value_; }
    void SetName(const std::u16string& name) { name_ = name; }
    std::u16string GetName() const { return name_; }
    virtual std::u16string GetRef() const = 0;
    std::u16string GetText() const { return text_; }

  protected:
    double value_;
    std::u16string text_;
    std::u16string name_;
  };
  /// A constant: its text is the value truncated toward zero, in decimal.
  class Const final : public BValue {
  public:
    explicit Const(double value);
    std::u16string GetRef() const override { return text_; }
  };

  void SetValueName(std::int32_t id, const std::u16string& name) override;
  std::u16string GetValueName(std::int32_t id) const override;
  std::u16string GetValueText(std::int32_t id) const override;
  std::u16string GetValueRef(std::int32_t id) const override;

  /// Fills the exporter from the drawing's path data; new items are made in the item's scope.
  void Export(IUnknown* drawing, CGItem& item);
  std::int32_t AddConst(double value);
  std::u16string MakeUniqueName(const std::u16string& prefix);

  std::size_t GetGuideCount() const { return guides_.size(); }
  Guide* GetGuide(std::size_t i) const { return guides_.at(i); }
  std::size_t GetConnSiteCount() const { return sites_.size(); }
  ConnSite* GetConnSite(std::size_t i) const { return sites_.at(i); }
  std::size_t GetPathCount() const { return paths_.size(); }
  Path* GetPath(std::size_t i) const { return paths_.at(i); }
  const RectD& TextRect() const { return textRect_; }
  /// Where and why the export stopped early (None when it read every record).
  ExportStop Stop() const { return stop_; }

private:
  const BValue* Value(std::int32_t id) const;

  std::map<std::u16string, std::int32_t> nameCounters_;
  std::vector<std::unique_ptr<BValue>> values_;
  std::vector<Guide*> guides_;
  std::vector<ConnSite*> sites_;
  std::vector<Path*> paths_;
  RectD textRect_;
  ExportStop stop_ = ExportStop::None;
};

}  // namespace dgxio
