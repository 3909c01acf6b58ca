#include "geometry/CGCurveXporter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/com/vlo.h"

namespace dgxio {

namespace {

constexpr double kEmuPerPoint = 12700.0;
constexpr std::size_t kHeaderSize = 40;
constexpr std::size_t kRecordSize = 24;

struct Record {
  double x, y;
  std::uint32_t flags;
};

Record ReadRecord(const std::vector<std::uint8_t>& block, std::size_t i) {
  Record r;
  const std::uint8_t* p = block.data() + kHeaderSize + i * kRecordSize;
  std::memcpy(&r.x, p, 8);
  std::memcpy(&r.y, p + 8, 8);
  std::memcpy(&r.flags, p + 16, 4);
  return r;
}

std::u16string Decimal(long long v) {
  std::u16string out;
  for (char c : std::to_string(v)) out += static_cast<char16_t>(c);
  return out;
}

}  // namespace

CGCurveXporter::Const::Const(double value) : BValue(value) {
  // Truncated toward zero to 32 bits; values outside (and not-a-number) are held at the limits.
  double t = std::trunc(value);
  long long v = 0;
  if (std::isnan(t)) v = 0;
  else if (t >= std::numeric_limits<std::int32_t>::max()) v = std::numeric_limits<std::int32_t>::max();
  else if (t <= std::numeric_limits<std::int32_t>::min()) v = std::numeric_limits<std::int32_t>::min();
  else v = static_cast<long long>(t);
  text_ = Decimal(v);
}

const CGCurveXporter::BValue* CGCurveXporter::Value(std::int32_t id) const {
  return id >= 0 && static_cast<std::size_t>(id) < values_.size() ? values_[static_cast<std::size_t>(id)].get() : nullptr;
}

void CGCurveXporter::SetValueName(std::int32_t id, const std::u16string& name) {
  if (id >= 0 && static_cast<std::size_t>(id) < values_.size()) values_[static_cast<std::size_t>(id)]->SetName(name);
}
std::u16string CGCurveXporter::GetValueName(std::int32_t id) const {
  const BValue* v = Value(id);
  return v ? v->GetName() : std::u16string();
}
std::u16string CGCurveXporter::GetValueText(std::int32_t id) const {
  const BValue* v = Value(id);
  return v ? v->GetText() : std::u16string();
}
std::u16string CGCurveXporter::GetValueRef(std::int32_t id) const {
  const BValue* v = Value(id);
  return v ? v->GetRef() : std::u16string();
}

std::int32_t CGCurveXporter::AddConst(double value) {
  values_.push_back(std::make_unique<Const>(value));
  return static_cast<std::int32_t>(values_.size() - 1);
}

std::u16string CGCurveXporter::MakeUniqueName(const std::u16string& prefix) {
  return prefix + Decimal(++nameCounters_[prefix]);
}

void CGCurveXporter::Export(IUnknown* from, CGItem& item) {
  vlo::T_com_ptr_0<IDrawing> drawing;
  vlo::T_com_ptr_0<IDrawingPathData> pathData;
  if (from) drawing.QueryFrom(from);
  if (drawing) pathData.QueryFrom(drawing.get());
  if (!pathData) {
    stop_ = ExportStop::NoPathData;
    return;
  }
  float l = 0, t = 0, r = 0, b = 0;
  drawing->GetBounds(&l, &t, &r, &b);
  RectD bounds;
  bounds.SetFromFloats(l, t, r, b);
  // Reversed corners are a flip of the drawing; its path data is in the unflipped frame, whose
  // top-left corner is the origin.
  const double left = std::min(bounds.x1, bounds.x2), top = std::min(bounds.y1, bounds.y2);
  // Each path states its box, the frame's extent in EMU, as its points are in the frame's EMU: a
  // path without one leaves readers to guess its space (LibreOffice then draws nothing).
  const double boxW = std::round(std::fabs(bounds.x2 - bounds.x1) * kEmuPerPoint),
               boxH = std::round(std::fabs(bounds.y2 - bounds.y1) * kEmuPerPoint);

  std::vector<std::uint8_t> block;
  if (FAILED(pathData->GetPathData(&block))) {
    stop_ = ExportStop::NoPathData;
    return;
  }
  if (block.size() < kHeaderSize) {
    stop_ = ExportStop::BadBlock;
    return;
  }
  std::int32_t count = 0;
  std::memcpy(&count, block.data(), 4);
  std::memcpy(&textRect_.x1, block.data() + 8, 8);
  std::memcpy(&textRect_.y1, block.data() + 16, 8);
  std::memcpy(&textRect_.x2, block.data() + 24, 8);
  std::memcpy(&textRect_.y2, block.data() + 32, 8);
  // The count must match the block: never read past what was handed over.
  const std::size_t available = (block.size() - kHeaderSize) / kRecordSize;
  if (count < 0 || static_cast<std::size_t>(count) > available) {
    stop_ = ExportStop::BadBlock;
    return;
  }

  CGScope& scope = item.Scope();
  const std::int32_t zero = AddConst(0.0);
  Path* current = nullptr;
  const std::size_t n = static_cast<std::size_t>(count);
  std::size_t i = 0;
  while (i < n) {
    const std::uint32_t kind = ReadRecord(block, i).flags & 0xF;
    std::int32_t code = 0;
    std::size_t records = 0;
    if (kind == 0) code = kMoveTo, records = 1;
    else if (kind == 1) code = kLnTo, records = 1;
    else if (kind == 2) code = kCubicBezTo, records = 3;
    else {
      stop_ = ExportStop::BadKind;  // what came before stays exported
      return;
    }
    if (i + records > n) {
      stop_ = ExportStop::IncompleteCurve;
      return;
    }
    if (!current || kind == 0) {
      current = scope.New<Path>();
      current->SetDefaults();
      if (boxW > 0 && boxH > 0 && boxW < 9.0e18 && boxH < 9.0e18) {
        current->w = boxW;
        current->h = boxH;
      }
      paths_.push_back(current);
      if (kind == 1) code = kMoveTo;  // a figure that starts with a line starts at its point
    }
    std::int32_t ids[6];
    std::uint32_t flags = 0;
    if (kind == 2 && current->commands.empty()) {
      // A figure that starts with a curve starts at its first control point.
      Record c1 = ReadRecord(block, i);
      std::int32_t start[2] = {AddConst((c1.x - left) * kEmuPerPoint), AddConst((c1.y - top) * kEmuPerPoint)};
      DrawCommand* move = scope.New<DrawCommand>();
      move->Create(*this, kMoveTo, start, 2);
      current->commands.push_back(move);
    }
    for (std::size_t k = 0; k < records; ++k, ++i) {
      Record rec = ReadRecord(block, i);
      ids[2 * k] = AddConst((rec.x - left) * kEmuPerPoint);
      ids[2 * k + 1] = AddConst((rec.y - top) * kEmuPerPoint);
      flags = rec.flags;
    }
    DrawCommand* command = scope.New<DrawCommand>();
    command->Create(*this, code, ids, static_cast<std::uint32_t>(2 * records));
    current->commands.push_back(command);

    ConnSite* site = scope.New<ConnSite>();
    // A curve's site lies on its end point, where the outline is.
    const std::size_t last = 2 * (records - 1);
    site->Set(*this, zero, ids[last], ids[last + 1]);
    sites_.push_back(site);

    if (flags & 0x10) {
      DrawCommand* close = scope.New<DrawCommand>();
      close->Create(*this, kClose, ids, 0);
      current->commands.push_back(close);
      sites_.pop_back();  // the closing point of a figure is its starting point again
    }
  }
}

}  // namespace dgxio
