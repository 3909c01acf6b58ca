/*
 * Turns shape definitions made of guide formulas, paths, a text rectangle, connection sites and
 * handles into geometry for a given frame. The Add calls compile text into guides and refer to
 * them by index, so a guide has to exist before anything that uses it, and a path before its
 * commands. Build evaluates the guides in one forward pass for the frame's size in EMU, then maps
 * the recorded items into the frame. A refused path or draw command makes later builds fail, while
 * other refusals leave the builder usable.
 */
#include "platform/drawing/dml/CGBuilder12.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <numbers>
#include <optional>
#include <span>
#include <unordered_map>

#include "platform/base/Utf.h"

namespace drawing::dml {
namespace {

using geom::PointF;
using geom::Segment;
using geom::SegmentKind;

enum class Op : std::uint8_t {
  Val, MulDiv, AddSub, AddDiv, IfElse, Abs, At2, Cat2, Cos, Max, Min, Mod, Pin, Sat2, Sin, Sqrt, Tan
};

// The operand count is the least a formula must bring.
struct OpInfo {
  std::u16string_view name;
  Op op;
  int operands;
};

constexpr std::array<OpInfo, 17> kOps{{
    {u"val", Op::Val, 1},    {u"*/", Op::MulDiv, 3}, {u"+-", Op::AddSub, 3}, {u"+/", Op::AddDiv, 3},
    {u"?:", Op::IfElse, 3},  {u"abs", Op::Abs, 1},   {u"at2", Op::At2, 2},   {u"cat2", Op::Cat2, 3},
    {u"cos", Op::Cos, 2},    {u"max", Op::Max, 2},   {u"min", Op::Min, 2},   {u"mod", Op::Mod, 3},
    {u"pin", Op::Pin, 3},    {u"sat2", Op::Sat2, 3}, {u"sin", Op::Sin, 2},   {u"sqrt", Op::Sqrt, 1},
    {u"tan", Op::Tan, 2},
}};

// A built-in name is a multiple of one of these quantities of the frame.
enum class Base : std::uint8_t { One, W, H, SS, LS };

// An edge or centre is a fraction of the frame: "hc" is 0.5 of W, while "l" and "t" are 0 of One.
struct Builtin {
  Base base;
  double factor;
};

const std::unordered_map<std::u16string_view, Builtin>& Builtins() {
  static const std::unordered_map<std::u16string_view, Builtin> table = [] {
    // The angle names are constants in 60000ths of a degree: "cd4" is 90 * 60000 = 5400000. The
    // keys view string literals, so they outlive the table.
    std::unordered_map<std::u16string_view, Builtin> t{
        {u"w", {Base::W, 1}},           {u"h", {Base::H, 1}},         {u"ss", {Base::SS, 1}},
        {u"ls", {Base::LS, 1}},         {u"l", {Base::One, 0}},       {u"t", {Base::One, 0}},
        {u"r", {Base::W, 1}},           {u"b", {Base::H, 1}},         {u"hc", {Base::W, 0.5}},
        {u"vc", {Base::H, 0.5}},        {u"cd2", {Base::One, 10800000}}, {u"cd3", {Base::One, 7200000}},
        {u"cd4", {Base::One, 5400000}}, {u"cd8", {Base::One, 2700000}}, {u"3cd4", {Base::One, 16200000}},
        {u"3cd8", {Base::One, 8100000}}, {u"5cd8", {Base::One, 13500000}}, {u"7cd8", {Base::One, 18900000}},
    };
    static const std::u16string_view wd[] = {u"wd2", u"wd3", u"wd4", u"wd5", u"wd6", u"wd8", u"wd10", u"wd12", u"wd32"};
    static const std::u16string_view hd[] = {u"hd2", u"hd3", u"hd4", u"hd5", u"hd6", u"hd8", u"hd10"};
    static const std::u16string_view ssd[] = {u"ssd2", u"ssd4", u"ssd6", u"ssd8", u"ssd16", u"ssd32"};
    // The divisor is read from the digits behind the prefix: "ssd16" with prefix 3 gives 16 and so
    // a factor of 1/16. A listed name must therefore end in digits alone.
    auto add = [&t](std::span<const std::u16string_view> names, std::size_t prefix, Base base) {
      for (auto n : names) {
        double d = 0;
        for (char16_t c : n.substr(prefix)) d = d * 10 + (c - u'0');
        t.emplace(n, Builtin{base, 1.0 / d});
      }
    };
    add(wd, 2, Base::W);
    add(hd, 2, Base::H);
    add(ssd, 3, Base::SS);
    return t;
  }();
  return table;
}

// An operand: an earlier guide, or a multiple of a frame quantity (numbers are multiples of One).
struct Operand {
  // From 0 up it is an index into the formulas and the other two fields are ignored; -1 selects
  // base times factor.
  std::int32_t guide = -1;
  Base base = Base::One;
  double factor = 0;
};

// The default operator passes `a` through, which is how a bare value is stored.
struct Formula {
  Op op = Op::Val;
  Operand a, b, c;
};

// The indexes name guides, not coordinates; six are enough for the three points of a cubic curve.
struct Command {
  DrawCode code;
  std::uint8_t count;
  std::int32_t idx[6];
};

// The two sides of the box are independent: a path may be scaled along one axis and stay in shape
// units along the other.
struct PathRec {
  double w = 0, h = 0;  // 0: the shape's own space
  geom::PathFill fill = geom::PathFill::Normal;
  bool stroke = true;
  bool extrusionOk = true;
  std::vector<Command> commands;
};

struct SiteRec {
  std::int32_t angle, x, y;
};

// -1 in a reference means no adjust guide, and in a limit that the side is open. A polar handle
// keeps its radius in the X fields and its angle in the Y fields.
struct HandleRec {
  bool polar;
  std::int32_t refX, minX, maxX, refY, minY, maxY, x, y;
};

constexpr double kPi = std::numbers::pi;
constexpr double kRadPerUnit = kPi / (180.0 * 60000.0);  // angles are in 60000ths of a degree

bool IsSpace16(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// The tokens are views into `s` and must not outlive its text.
std::vector<std::u16string_view> Tokens(std::u16string_view s) {
  std::vector<std::u16string_view> out;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && IsSpace16(s[i])) ++i;
    std::size_t start = i;
    while (i < s.size() && !IsSpace16(s[i])) ++i;
    if (i > start) out.push_back(s.substr(start, i - start));
  }
  return out;
}

// A plain decimal number: optional sign, digits, optional fraction. `rest` receives what follows.
std::optional<double> ParseNumber(std::u16string_view s, std::u16string_view* rest) {
  // Parsing stops at the first character that does not fit, so the caller has to look at the rest:
  // "2.5in" gives 2.5 and "in", and the name "3cd4" gives 3 and "cd4".
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) negative = s[i++] == u'-';
  double v = 0;
  std::size_t digits = 0;
  for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i, ++digits) v = v * 10 + (s[i] - u'0');
  if (i < s.size() && s[i] == u'.') {
    double scale = 0.1;
    for (++i; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i, ++digits, scale /= 10) v += (s[i] - u'0') * scale;
  }
  // A lone sign or point is no number; `rest` is left untouched then.
  if (digits == 0) return std::nullopt;
  *rest = s.substr(i);
  return negative ? -v : v;
}

// EMU per unit of a universal measure ("2.5in"), which coordinates in a path may use.
std::optional<double> UnitEmu(std::u16string_view unit) {
  // The factors agree with each other: 72 pt or 6 pc make one inch, 914400.
  if (unit == u"in") return 914400.0;
  if (unit == u"cm") return 360000.0;
  if (unit == u"mm") return 36000.0;
  if (unit == u"pt") return 12700.0;
  if (unit == u"pc" || unit == u"pi") return 152400.0;
  return std::nullopt;
}

}  // namespace

// Formulas are only ever appended, so an index handed out stays valid for the builder's life, and
// `values` holds the result of a formula at the same index.
struct CGBuilder12::Impl {
  std::vector<Formula> formulas;
  std::deque<std::u16string> names;  // stable storage for the keys of `byName`
  std::unordered_map<std::u16string_view, std::int32_t> byName;
  std::vector<PathRec> paths;
  std::vector<SiteRec> sites;
  std::vector<HandleRec> handles;
  std::optional<std::array<std::int32_t, 4>> textRect;
  std::vector<double> values;
  std::string error;
  bool broken = false;  // a refused command: the outline would be wrong, so Build fails

  // Records the message and rejects this one call; what was added before still builds.
  HRESULT Refuse(std::string why) {
    error = std::move(why);
    return E_INVALIDARG;
  }
  // Nothing resets the flag, so after this the builder cannot produce an outline any more.
  HRESULT Break(std::string why) {
    broken = true;
    return Refuse(std::move(why));
  }
  bool ValidIndex(std::int32_t i) const { return i >= 0 && static_cast<std::size_t>(i) < formulas.size(); }
  bool ValidOrAbsent(std::int32_t i) const { return i == -1 || ValidIndex(i); }

  // The order decides what a token means: a whole number first, then a guide, then a built-in
  // name. A guide called "w" therefore hides the frame width for the formulas added after it.
  // "3cd4" starts like a number, but its remainder sends it on to the names.
  bool ResolveOperand(std::u16string_view token, bool allowUnits, Operand* out) {
    std::u16string_view rest;
    if (auto n = ParseNumber(token, &rest)) {
      if (rest.empty()) {
        *out = {-1, Base::One, *n};
        return true;
      }
      // Units are accepted in bare values only; as an operand of an operator, "2.5in" has to be a
      // known name.
      if (allowUnits) {
        if (auto emu = UnitEmu(rest)) {
          *out = {-1, Base::One, *n * *emu};
          return true;
        }
      }
    }
    // The name is bound to an index now, so a later guide of the same name does not change this
    // operand.
    if (auto it = byName.find(token); it != byName.end()) {
      *out = {it->second, Base::One, 0};
      return true;
    }
    const auto& builtins = Builtins();
    if (auto it = builtins.find(token); it != builtins.end()) {
      *out = {-1, it->second.base, it->second.factor};
      return true;
    }
    return false;
  }

  // Compiles one formula and appends it. All operands are resolved before anything is stored, so a
  // refusal leaves the guides and their numbering as they were.
  HRESULT Add(std::u16string_view name, std::u16string_view text, std::int32_t* index) {
    if (formulas.size() >= kMaxItems) return Refuse("too many guides");
    auto tokens = Tokens(text);
    if (tokens.empty()) return Refuse("guide '" + base::Utf16ToUtf8(name) + "' has an empty formula");
    Formula f;
    const OpInfo* info = nullptr;
    for (const auto& o : kOps)
      if (o.name == tokens[0]) info = &o;
    auto unresolved = [&](std::u16string_view token) {
      return Refuse("guide '" + base::Utf16ToUtf8(name) + "': '" + base::Utf16ToUtf8(token) +
                    "' is neither a number nor a known name");
    };
    if (!info) {
      // A bare value, as draw commands pass their coordinates.
      if (tokens.size() != 1)
        return Refuse("guide '" + base::Utf16ToUtf8(name) + "': unknown operator '" + base::Utf16ToUtf8(tokens[0]) + "'");
      if (!ResolveOperand(tokens[0], true, &f.a)) return unresolved(tokens[0]);
    } else {
      if (static_cast<int>(tokens.size()) - 1 < info->operands)
        return Refuse("guide '" + base::Utf16ToUtf8(name) + "': '" + base::Utf16ToUtf8(info->name) + "' needs " +
                      std::to_string(info->operands) + " operands");
      f.op = info->op;
      Operand* slots[3] = {&f.a, &f.b, &f.c};
      for (int i = 0; i < info->operands; ++i)  // surplus operands are ignored
        if (!ResolveOperand(tokens[i + 1], false, slots[i])) return unresolved(tokens[i + 1]);
    }
    // The name is registered after its operands were resolved, so a guide "x" with the formula "+-
    // x 1 0" adds 1 to the earlier "x" instead of referring to itself.
    auto at = static_cast<std::int32_t>(formulas.size());
    formulas.push_back(f);
    // An unnamed formula can be reached by its index only.
    if (!name.empty()) {
      auto it = byName.find(name);
      if (it != byName.end()) {
        it->second = at;  // later references see the newer guide
      } else {
        // The key has to view a copy the builder owns, not the caller's text. Growing a deque at
        // its end does not move its strings, whereas a vector would move them, and with them the
        // characters of short strings.
        names.emplace_back(name);
        byName.emplace(names.back(), at);
      }
    }
    *index = at;
    return S_OK;
  }

  // Computes the guides in the order they were added. Operands refer to earlier guides only, so
  // the values they need are ready and no cycle can arise.
  bool Evaluate(double W, double H) {
    // The order must match the enumerators of Base, which index this array.
    const double baseValues[] = {1.0, W, H, std::min(W, H), std::max(W, H)};
    values.resize(formulas.size());
    auto get = [&](const Operand& o) {
      return o.guide >= 0 ? values[o.guide] : baseValues[static_cast<int>(o.base)] * o.factor;
    };
    for (std::size_t i = 0; i < formulas.size(); ++i) {
      const Formula& f = formulas[i];
      double x = get(f.a), y = 0, z = 0;
      if (f.op != Op::Val && f.op != Op::Abs && f.op != Op::Sqrt) y = get(f.b);
      double v = 0;
      switch (f.op) {
        case Op::Val: v = x; break;
        // A division by zero gives 0, as files of other programs expect (a preset at zero width or
        // height divides by it).
        case Op::MulDiv: z = get(f.c); v = z == 0 ? 0 : x * y / z; break;
        case Op::AddSub: v = x + y - get(f.c); break;
        case Op::AddDiv: z = get(f.c); v = z == 0 ? 0 : (x + y) / z; break;
        // Zero counts as not positive: "?: 0 5 7" gives 7.
        case Op::IfElse: v = x > 0 ? y : get(f.c); break;
        case Op::Abs: v = std::fabs(x); break;
        // The horizontal part comes first and the result is an angle in file units: "at2 1 1" is
        // 45 degrees, 2700000.
        case Op::At2: v = std::atan2(y, x) / kRadPerUnit; break;
        // Scales x by the cosine of the direction (y, z): "cat2 10 3 4" gives 6, and its sine
        // partner "sat2 10 3 4" gives 8.
        case Op::Cat2: z = get(f.c); v = x * std::cos(std::atan2(z, y)); break;
        case Op::Cos: v = x * std::cos(y * kRadPerUnit); break;
        case Op::Max: v = std::max(x, y); break;
        case Op::Min: v = std::min(x, y); break;
        // The length of a three-part vector, not a remainder: "mod 2 3 6" gives 7.
        case Op::Mod: z = get(f.c); v = std::sqrt(x * x + y * y + z * z); break;
        // The middle operand is held between the outer two: "pin 0 7 5" gives 5. The lower limit
        // is tested first and wins when the limits cross.
        case Op::Pin: z = get(f.c); v = y < x ? x : (y > z ? z : y); break;
        case Op::Sat2: z = get(f.c); v = x * std::sin(std::atan2(z, y)); break;
        case Op::Sin: v = x * std::sin(y * kRadPerUnit); break;
        // Rounding can leave a square that should be 0 a little below it.
        case Op::Sqrt: v = std::sqrt(std::max(0.0, x)); break;
        case Op::Tan: v = x * std::tan(y * kRadPerUnit); break;
      }
      // Stops at the first overflow or undefined result, before later guides can take it up; the
      // values behind this guide are not updated then.
      if (!std::isfinite(v)) {
        error = "guide " + GuideLabel(i) + " has no finite value";
        return false;
      }
      values[i] = v;
    }
    return true;
  }

  // A guide whose name was taken over by a newer one is no longer in the map under its own index,
  // so it is shown by number, counted from 0, like an unnamed one.
  std::string GuideLabel(std::size_t i) const {
    std::string label;
    for (const auto& [n, at] : byName) {
      if (at != static_cast<std::int32_t>(i)) continue;
      label.append(1, '\'').append(base::Utf16ToUtf8(n)).append(1, '\'');
      return label;
    }
    return label.append(1, '#').append(std::to_string(i));
  }
};

CGBuilder12::CGBuilder12() : impl_(new Impl) {}
CGBuilder12::~CGBuilder12() { delete impl_; }

HRESULT CGBuilder12::AddGuide(const BSTR& name, const BSTR& formula, std::int32_t* index) {
  if (!index) return E_POINTER;
  return impl_->Add(name.Text(), formula.Text(), index);
}

HRESULT CGBuilder12::Reserved(std::int32_t, std::int32_t) { return E_NOTIMPL; }

// Compiles the text as a guide without a name, so a plain coordinate also takes up an index and
// counts towards the limit on guides.
HRESULT CGBuilder12::ResolveText(const BSTR& text, std::int32_t* index) {
  if (!index) return E_POINTER;
  return impl_->Add({}, text.Text(), index);
}

HRESULT CGBuilder12::BeginPath(const double* w, const double* h, std::int32_t fill, bool stroke, bool extrusionOk) {
  // Breaks the builder rather than just refusing, since the commands that follow would otherwise
  // land in the previous path.
  if (impl_->paths.size() >= kMaxItems) return impl_->Break("too many paths");
  PathRec p;
  // A box that is absent, zero, negative or not a number leaves the path in the shape's own space.
  if (w && *w > 0 && std::isfinite(*w)) p.w = *w;
  if (h && *h > 0 && std::isfinite(*h)) p.h = *h;
  // An unknown fill code falls back to the normal fill and is not refused.
  switch (static_cast<FillCode>(fill)) {
    case FillCode::None: p.fill = geom::PathFill::None; break;
    case FillCode::Lighten: p.fill = geom::PathFill::Lighten; break;
    case FillCode::LightenLess: p.fill = geom::PathFill::LightenLess; break;
    case FillCode::Darken: p.fill = geom::PathFill::Darken; break;
    case FillCode::DarkenLess: p.fill = geom::PathFill::DarkenLess; break;
    default: p.fill = geom::PathFill::Normal; break;
  }
  p.stroke = stroke;
  p.extrusionOk = extrusionOk;
  impl_->paths.push_back(std::move(p));
  return S_OK;
}

// Appends a command to the path begun last. Each refusal here breaks the builder, as a skipped
// command would change the outline.
HRESULT CGBuilder12::AddCommand(std::int32_t code, const std::int32_t* indices, std::int32_t count) {
  // Indexed by the command code, so it has to stay in step with the values of DrawCode; the range
  // check below must come first.
  static constexpr int kCounts[] = {4, 0, 6, 2, 2, 4};
  if (code < 0 || code > 5) return impl_->Break("unknown draw command " + std::to_string(code));
  if (count != kCounts[code])
    return impl_->Break("draw command " + std::to_string(code) + " takes " + std::to_string(kCounts[code]) +
                        " values, not " + std::to_string(count));
  if (count > 0 && !indices) return impl_->Break("draw command without its values");
  if (impl_->paths.empty()) return impl_->Break("draw command before any path");
  auto& commands = impl_->paths.back().commands;
  if (commands.size() >= kMaxItems) return impl_->Break("too many draw commands");
  Command c{static_cast<DrawCode>(code), static_cast<std::uint8_t>(count), {}};
  for (int i = 0; i < count; ++i) {
    // Build reads the values at these indexes without checking them again.
    if (!impl_->ValidIndex(indices[i])) return impl_->Break("draw command refers to no guide");
    c.idx[i] = indices[i];
  }
  commands.push_back(c);
  return S_OK;
}

// An index of -1 leaves that edge on the frame's own edge. A second call replaces the rectangle.
HRESULT CGBuilder12::SetTextRect(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) {
  for (auto i : {l, t, r, b})
    if (!impl_->ValidOrAbsent(i)) return impl_->Refuse("text rectangle refers to no guide");
  impl_->textRect = std::array<std::int32_t, 4>{l, t, r, b};
  return S_OK;
}

// The angle may be left out with -1 and counts as 0 then; the position may not.
HRESULT CGBuilder12::AddConnectionSite(std::int32_t angle, std::int32_t x, std::int32_t y) {
  if (!impl_->ValidOrAbsent(angle) || !impl_->ValidIndex(x) || !impl_->ValidIndex(y))
    return impl_->Refuse("connection site refers to no guide");
  if (impl_->sites.size() >= kMaxItems) return impl_->Refuse("too many connection sites");
  impl_->sites.push_back({angle, x, y});
  return S_OK;
}

HRESULT CGBuilder12::AddHandleXY(std::u16string_view refX, std::int32_t minX, std::int32_t maxX,
                                 std::u16string_view refY, std::int32_t minY, std::int32_t maxY, std::int32_t x,
                                 std::int32_t y) {
  for (auto i : {minX, maxX, minY, maxY})
    if (!impl_->ValidOrAbsent(i)) return impl_->Refuse("handle limit refers to no guide");
  if (!impl_->ValidIndex(x) || !impl_->ValidIndex(y)) return impl_->Refuse("handle position refers to no guide");
  if (impl_->handles.size() >= kMaxItems) return impl_->Refuse("too many handles");
  // The references are looked up now, so the adjust guides must have been added already. An
  // unknown name is stored as -1 without an error.
  impl_->handles.push_back({false, FindGuide(refX), minX, maxX, FindGuide(refY), minY, maxY, x, y});
  return S_OK;
}

HRESULT CGBuilder12::AddHandlePolar(std::u16string_view refR, std::int32_t minR, std::int32_t maxR,
                                    std::u16string_view refAng, std::int32_t minAng, std::int32_t maxAng,
                                    std::int32_t x, std::int32_t y) {
  HRESULT hr = AddHandleXY(refR, minR, maxR, refAng, minAng, maxAng, x, y);
  // Set only after success: on a refusal the last handle, if there is one, belongs to an earlier
  // call.
  if (SUCCEEDED(hr)) impl_->handles.back().polar = true;
  return hr;
}

// Finds the newest guide of that name. Built-in names such as "w" are not guides and give -1.
std::int32_t CGBuilder12::FindGuide(std::u16string_view name) const {
  if (name.empty()) return -1;
  auto it = impl_->byName.find(name);
  return it == impl_->byName.end() ? -1 : it->second;
}

// The values are those of the last evaluation; the next Build overwrites them.
const std::vector<double>& CGBuilder12::Values() const { return impl_->values; }
const std::string& CGBuilder12::LastError() const { return impl_->error; }

// Evaluates the guides for the frame from (x1, y1) to (x2, y2) and writes the geometry in the
// frame's own units. It may be called again for other frames, as nothing but the values and the
// message changes. `out` is assigned at the very end, so a failure leaves it untouched.
HRESULT CGBuilder12::Build(double x1, double y1, double x2, double y2, geom::Geometry* out) {
  if (!out) return E_POINTER;
  if (!(std::isfinite(x1) && std::isfinite(y1) && std::isfinite(x2) && std::isfinite(y2))) {
    impl_->error = "the frame is not finite";
    return E_FAIL;
  }
  if (impl_->broken) return E_FAIL;  // the refusal's message stays
  // A second corner left of or above the first mirrors the shape, while the guides still see
  // positive sizes. With x1 = 100 and x2 = 40 the width is 60 points, and a point 10 in from the
  // shape's left lands at 90.
  const double dirX = x2 < x1 ? -1.0 : 1.0, dirY = y2 < y1 ? -1.0 : 1.0;
  const double W = std::fabs(x2 - x1) * kEmuPerPoint, H = std::fabs(y2 - y1) * kEmuPerPoint;
  if (!impl_->Evaluate(W, H)) return E_FAIL;
  const auto& v = impl_->values;

  // Shape space (EMU from the frame's first corner) to the frame.
  auto toFrame = [&](double xs, double ys) {
    return PointF{x1 + dirX * xs / kEmuPerPoint, y1 + dirY * ys / kEmuPerPoint};
  };

  geom::Geometry g;
  g.outline.paths.reserve(impl_->paths.size());
  for (const PathRec& p : impl_->paths) {
    geom::SubPath sub;
    sub.fill = p.fill;
    sub.stroked = p.stroke;
    sub.extrusionOk = p.extrusionOk;
    sub.segments.reserve(p.commands.size() + 1);
    // A path box 21600 wide in a shape 43200 EMU wide doubles each x; without a box the
    // coordinates are taken as EMU.
    const double sx = p.w > 0 ? W / p.w : 1.0, sy = p.h > 0 ? H / p.h : 1.0;
    auto map = [&](PointF q) { return toFrame(q.x * sx, q.y * sy); };
    // Curves are worked out here and mapped when a segment is written, so arc radii are scaled
    // along with the points.
    PointF cur{0, 0}, start{0, 0};  // in path space
    bool needMove = true;
    // Starts a figure at the current point when a command draws without a move, at the beginning
    // of a path or after a close. Without it the segment would have no starting point.
    auto ensureFigure = [&] {
      if (!needMove) return;
      sub.segments.push_back({SegmentKind::MoveTo, {map(cur)}});
      start = cur;
      needMove = false;
    };
    auto cubic = [&](PointF c1, PointF c2, PointF end) {
      sub.segments.push_back({SegmentKind::CubicTo, {map(c1), map(c2), map(end)}});
      cur = end;
    };
    for (const Command& c : p.commands) {
      // Point k takes the values 2k and 2k + 1, so the end of a cubic curve, pt(2), reads slots 4
      // and 5.
      auto pt = [&](int k) { return PointF{v[c.idx[2 * k]], v[c.idx[2 * k + 1]]}; };
      switch (c.code) {
        case DrawCode::MoveTo:
          cur = start = pt(0);
          sub.segments.push_back({SegmentKind::MoveTo, {map(cur)}});
          needMove = false;
          break;
        case DrawCode::LnTo:
          ensureFigure();
          cur = pt(0);
          sub.segments.push_back({SegmentKind::LineTo, {map(cur)}});
          break;
        case DrawCode::QuadBezTo: {
          ensureFigure();
          // The same curve as a cubic: each control point lies two thirds of the way from its end
          // to the quadratic one. For x from 0 over 3 to 6 they are 2 and 4.
          PointF q = pt(0), e = pt(1);
          cubic({cur.x + 2.0 / 3 * (q.x - cur.x), cur.y + 2.0 / 3 * (q.y - cur.y)},
                {e.x + 2.0 / 3 * (q.x - e.x), e.y + 2.0 / 3 * (q.y - e.y)}, e);
          break;
        }
        case DrawCode::CubicBezTo:
          ensureFigure();
          cubic(pt(0), pt(1), pt(2));
          break;
        case DrawCode::ArcTo: {
          ensureFigure();
          const double wR = v[c.idx[0]], hR = v[c.idx[1]];
          const double a1 = v[c.idx[2]] * kRadPerUnit, sweep = v[c.idx[3]] * kRadPerUnit;
          // The angles are those of the ray from the centre; the ellipse's own parameter differs
          // from them when wR != hR, by less than a quarter turn and in the same quadrant.
          auto param = [&](double a) {
            // The point (wR cos t, hR sin t) lies on the ray at angle a when t is this arc
            // tangent. With wR = 2, hR = 1 and 45 degrees, t is about 63.4 degrees.
            double d = std::atan2(wR * std::sin(a), hR * std::cos(a)) - a;
            // Takes out the whole turns atan2 loses, so that a sweep of 360 degrees stays a full
            // turn instead of shrinking to nothing.
            d = std::remainder(d, 2 * kPi);
            return a + d;
          };
          const double t1 = param(a1), t2 = param(a1 + sweep);
          // The centre is not given: it is placed so that the current point is where the arc
          // starts.
          const PointF centre{cur.x - wR * std::cos(t1), cur.y - hR * std::sin(t1)};
          const double total = t2 - t1;
          // One cubic covers at most a quarter turn while the upper limit is not reached; 270
          // degrees take three. The small subtraction keeps rounding from adding a piece to an
          // exact quarter, and a zero sweep still gives one piece.
          const int pieces = std::clamp(static_cast<int>(std::ceil(std::fabs(total) / (kPi / 2) - 1e-9)), 1, 64);
          const double step = total / pieces;
          // The control distance for a unit circle, about 0.5523 for a quarter turn. It takes the
          // sign of the step, so a negative sweep runs backwards.
          const double k = 4.0 / 3.0 * std::tan(step / 4);
          double t = t1;
          for (int i = 0; i < pieces; ++i) {
            const double u = t + step;
            const double c0 = std::cos(t), s0 = std::sin(t), c1 = std::cos(u), s1 = std::sin(u);
            PointF p1{centre.x + wR * (c0 - k * s0), centre.y + hR * (s0 + k * c0)};
            PointF p2{centre.x + wR * (c1 + k * s1), centre.y + hR * (s1 - k * c1)};
            PointF e{centre.x + wR * c1, centre.y + hR * s1};
            cubic(p1, p2, e);
            t = u;
          }
          break;
        }
        case DrawCode::Close:
          // A close without an open figure writes nothing. The current point returns to the
          // figure's start, from where a following line begins a new figure.
          if (!needMove) sub.segments.push_back({SegmentKind::Close, {}});
          cur = start;
          needMove = true;
          break;
      }
    }
    g.outline.paths.push_back(std::move(sub));
  }

  auto value = [&](std::int32_t i, double absent) { return i >= 0 ? v[i] : absent; };
  if (impl_->textRect) {
    const auto& r = *impl_->textRect;
    PointF a = toFrame(value(r[0], 0), value(r[1], 0)), b = toFrame(value(r[2], W), value(r[3], H));
    // Sorted because a mirrored frame swaps the edges.
    g.textRects.push_back({std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)});
  }
  for (const SiteRec& s : impl_->sites) {
    // A mirrored frame mirrors the direction a connector leaves the site.
    double rad = value(s.angle, 0) * kRadPerUnit;
    // With the x axis mirrored, 0 degrees becomes 180 and 90 stays 90.
    double deg = std::atan2(dirY * std::sin(rad), dirX * std::cos(rad)) * 180.0 / kPi;
    if (deg < 0) deg += 360.0;
    // Rounding just beside a full turn would otherwise give almost 360 for a direction of 0.
    if (std::fabs(deg) < 1e-9 || std::fabs(deg - 360.0) < 1e-9) deg = 0;
    g.sites.push_back({toFrame(v[s.x], v[s.y]), deg});
  }
  for (const HandleRec& h : impl_->handles) {
    // This local hides the parameter of the same name until the loop body ends.
    geom::Handle out;
    out.at = toFrame(v[h.x], v[h.y]);
    out.xAdjust = h.refX;
    out.yAdjust = h.refY;
    out.polar = h.polar;
    if (h.polar) out.center = toFrame(W / 2, H / 2);
    // Limits stay plain guide values and are not mapped to the frame, unlike the handle's
    // position; an absent one stays empty.
    auto limit = [&](std::int32_t i) { return i >= 0 ? std::optional<double>(v[i]) : std::nullopt; };
    out.xMin = limit(h.minX);
    out.xMax = limit(h.maxX);
    out.yMin = limit(h.minY);
    out.yMax = limit(h.maxY);
    g.handles.push_back(out);
  }
  *out = std::move(g);
  // Also drops the message of an earlier refusal that did not stop the build.
  impl_->error.clear();
  return S_OK;
}

}  // namespace drawing::dml
