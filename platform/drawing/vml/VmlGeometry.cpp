/*
 * Turns the textual VML definition of a shape type into a compiled form, then evaluates that form
 * for a given frame to get outlines, text rectangles, connection sites and handles. Compile parses
 * and validates the texts once, so the later stages can index operands without checking them.
 * Build first evaluates the formulas in order, then replays the path commands through a builder
 * that maps points from the shape's coordinate space into the frame. MoveHandle goes the other
 * way, from a dragged point back to adjust values. The built-in types are compiled together on
 * first use and shared afterwards.
 */
#include "platform/drawing/vml/VmlGeometry.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <numbers>

namespace drawing::vml {
namespace {

using geom::PointF;
using Operand = CompiledShapeType::Operand;
using Op = CompiledShapeType::Op;
using Cmd = CompiledShapeType::Cmd;
using Special = CompiledShapeType::Special;

// Definitions longer than this are refused rather than evaluated.
constexpr std::size_t kMaxFormulas = 4096;
constexpr double kFd = 65536.0;  // VML angles: degrees in 16.16 fixed point
constexpr double kPi = std::numbers::pi;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Keeps empty fields, which carry meaning here: "a,,b" gives three fields and an empty text gives
// one empty field. The loop runs one step past the end so that the last field is emitted without a
// separator.
std::vector<std::string_view> Split(std::string_view s, char sep) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || s[i] == sep) {
      out.push_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  return out;
}

// Accepts a text only if the number uses it up entirely, so "12px" fails. from_chars ignores the
// locale but refuses a leading plus, which is why that is removed first.
bool ParseNumber(std::string_view s, double& out) {
  if (s.empty()) return false;
  if (s.front() == '+') s.remove_prefix(1);
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  // from_chars also reads "inf" and "nan"; the finite test keeps those out of the compiled
  // constants.
  return ec == std::errc() && p == s.data() + s.size() && std::isfinite(out);
}

bool ParseIndex(std::string_view s, int& out) {
  if (s.empty()) return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size() && out >= 0;
}

struct Special_ {
  std::string_view name;
  Special value;
};
constexpr Special_ kSpecials[] = {
    {"width", Special::Width},           {"height", Special::Height},
    {"xcenter", Special::XCenter},       {"ycenter", Special::YCenter},
    {"pixelWidth", Special::PixelWidth}, {"pixelHeight", Special::PixelHeight},
    {"pixelLineWidth", Special::PixelLineWidth}, {"lineDrawn", Special::LineDrawn},
};

// One operand of a formula, path, rectangle or handle: a number, #n, @n or a value name.
// `formulaLimit` is the number of formulas that may be referred to.
bool ParseOperand(std::string_view s, std::size_t formulaLimit, Operand& out, int& maxAdjust) {
  s = Trim(s);
  if (s.empty()) {
    // An empty operand is valid and becomes the default one, which counts as 0.
    out = {};
    return true;
  }
  if (s.front() == '#' || s.front() == '@') {
    int n = 0;
    if (!ParseIndex(s.substr(1), n)) return false;
    if (s.front() == '@') {
      // While formulas are compiled the limit is the formula's own index, so formula 2 may use @0
      // and @1 but not @2. That rules out cycles and lets Evaluate work in a single forward pass.
      if (static_cast<std::size_t>(n) >= formulaLimit) return false;
      out = {Operand::Kind::Formula, 0, n};
    } else {
      // Adjust references can't be checked yet, because a caller may supply more values than the
      // defaults. Only the highest index is noted, and Evaluate compares it with the real count.
      maxAdjust = std::max(maxAdjust, n);
      out = {Operand::Kind::Adjust, 0, n};
    }
    return true;
  }
  for (const auto& sp : kSpecials) {
    if (sp.name == s) {
      out = {Operand::Kind::Special, 0, static_cast<int>(sp.value)};
      return true;
    }
  }
  double v = 0;
  if (!ParseNumber(s, v)) return false;
  out = {Operand::Kind::Const, v, 0};
  return true;
}

struct OpName {
  std::string_view name;
  Op op;
};
constexpr OpName kOps[] = {
    {"val", Op::Val},         {"sum", Op::Sum},       {"prod", Op::Prod},         {"mid", Op::Mid},
    {"abs", Op::Abs},         {"min", Op::Min},       {"max", Op::Max},           {"if", Op::If},
    {"mod", Op::Mod},         {"atan2", Op::Atan2},   {"sin", Op::Sin},           {"cos", Op::Cos},
    {"cosatan2", Op::CosAtan2}, {"sinatan2", Op::SinAtan2}, {"sqrt", Op::Sqrt},   {"sumangle", Op::SumAngle},
    {"ellipse", Op::Ellipse}, {"tan", Op::Tan},
};

// Splits a formula into blank-separated words.
std::vector<std::string_view> Words(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && IsBlank(s[i])) ++i;
    std::size_t start = i;
    while (i < s.size() && !IsBlank(s[i])) ++i;
    if (i > start) out.push_back(s.substr(start, i - start));
  }
  return out;
}

bool IsCmdLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool StartsValue(char c) { return c == '@' || c == '#' || c == '-' || c == '+' || c == '.' || (c >= '0' && c <= '9'); }

struct CmdName {
  std::string_view name;
  Cmd cmd;
  std::uint32_t group;  // operands per repetition; 0 takes none
};
// Longest names first, so that "nf" is not read as "n" + "f".
constexpr CmdName kCmds[] = {
    {"nf", Cmd::NF, 0}, {"ns", Cmd::NS, 0}, {"ae", Cmd::AE, 6}, {"al", Cmd::AL, 6}, {"at", Cmd::AT, 8},
    {"ar", Cmd::AR, 8}, {"wa", Cmd::WA, 8}, {"wr", Cmd::WR, 8}, {"qx", Cmd::QX, 2}, {"qy", Cmd::QY, 2},
    {"qb", Cmd::QB, 2}, {"m", Cmd::M, 2},   {"l", Cmd::L, 2},   {"c", Cmd::C, 6},   {"x", Cmd::X, 0},
    {"e", Cmd::E, 0},   {"t", Cmd::T, 2},   {"r", Cmd::R, 2},   {"v", Cmd::V, 6},
};

std::uint32_t GroupOf(Cmd c) {
  for (const auto& k : kCmds)
    if (k.cmd == c) return k.group;
  return 0;
}

// fmod keeps the sign of its argument, so a negative remainder is lifted by a full turn: -90
// becomes 270.
double Normalize360(double a) {
  a = std::fmod(a, 360.0);
  if (a < 0) a += 360.0;
  return a;
}

}  // namespace

ShapeTypeTexts TextsOf(const ShapeTypeRecord& record) {
  ShapeTypeTexts t;
  auto attr = [&](std::span<const Attribute> a, std::string_view n) { return FindAttribute(a, n).value_or(""); };
  // Assigned only when present, so a missing attribute leaves the default of ShapeTypeTexts in
  // place. The other texts become empty when absent.
  if (auto v = FindAttribute(record.attributes, "coordsize")) t.coordsize = *v;
  if (auto v = FindAttribute(record.attributes, "coordorigin")) t.coordorigin = *v;
  t.adj = attr(record.attributes, "adj");
  t.path = attr(record.attributes, "path");
  if (const Child* f = FindChild(record, "v:formulas"))
    for (const auto& item : f->items) t.formulas.push_back(attr(item.attributes, "eqn"));
  if (const Child* p = FindChild(record, "v:path")) {
    t.textboxrect = attr(p->attributes, "textboxrect");
    t.connecttype = attr(p->attributes, "o:connecttype");
    t.connectlocs = attr(p->attributes, "o:connectlocs");
    t.connectangles = attr(p->attributes, "o:connectangles");
  }
  if (const Child* h = FindChild(record, "v:handles")) {
    for (const auto& item : h->items) {
      ShapeTypeTexts::HandleTexts ht;
      ht.position = attr(item.attributes, "position");
      ht.xrange = attr(item.attributes, "xrange");
      ht.yrange = attr(item.attributes, "yrange");
      ht.polar = attr(item.attributes, "polar");
      ht.radiusrange = attr(item.attributes, "radiusrange");
      // Stays optional because a switch attribute with an empty value counts as on, while a
      // missing one counts as off.
      ht.switchValue = FindAttribute(item.attributes, "switch");
      t.handles.push_back(ht);
    }
  }
  return t;
}

// Returns nothing as soon as one part is malformed, so a partly parsed type never gets out.
// Formulas come before the path, rectangles and handles because those may refer to them and need
// their final number as a limit.
std::optional<CompiledShapeType> CompiledShapeType::Compile(const ShapeTypeTexts& texts) {
  CompiledShapeType c;
  // An alias of the member, so that ParseOperand raises the stored maximum from whichever section
  // is being parsed.
  int& maxAdj = c.maxAdjustRef_;

  // Coordinate space.
  auto pair = [](std::string_view s, double& a, double& b) {
    // Exactly one comma is required, but either side may be empty and then counts as 0.
    auto parts = Split(Trim(s), ',');
    if (parts.size() != 2) return false;
    a = 0;
    b = 0;
    auto one = [](std::string_view p, double& v) { p = Trim(p); return p.empty() || ParseNumber(p, v); };
    return one(parts[0], a) && one(parts[1], b);
  };
  // A zero extent is refused because MakePlacement divides by both values.
  if (!pair(texts.coordsize, c.width_, c.height_) || c.width_ == 0 || c.height_ == 0) return std::nullopt;
  if (!Trim(texts.coordorigin).empty() && !pair(texts.coordorigin, c.originX_, c.originY_)) return std::nullopt;

  // Adjust defaults: decimal integers separated by commas; an empty one is 0.
  if (!Trim(texts.adj).empty()) {
    for (auto part : Split(texts.adj, ',')) {
      part = Trim(part);
      double v = 0;
      // The magnitude check comes before the cast, since converting an out-of-range double to an
      // integer is undefined. A fraction is cut towards zero: 10.7 is stored as 10.
      if (!part.empty() && (!ParseNumber(part, v) || std::fabs(v) > 2147483647.0)) return std::nullopt;
      c.defaults_.push_back(static_cast<std::int32_t>(v));
    }
  }

  // Formulas.
  if (texts.formulas.size() > kMaxFormulas) return std::nullopt;
  for (std::size_t i = 0; i < texts.formulas.size(); ++i) {
    auto words = Words(texts.formulas[i]);
    if (words.empty()) return std::nullopt;
    Formula f;
    bool known = false;
    for (const auto& o : kOps) {
      if (o.name == words[0]) {
        f.op = o.op;
        known = true;
      }
    }
    if (!known) return std::nullopt;
    // Missing operands count as 0, spare ones are ignored.
    for (std::size_t k = 1; k < words.size() && k <= 3; ++k)
      if (!ParseOperand(words[k], i, f.a[k - 1], maxAdj)) return std::nullopt;
    c.formulas_.push_back(f);
  }
  // From here on the whole formula list is known, so the later sections may refer to any of it.
  const std::size_t nf = c.formulas_.size();

  // Path: command letters, then operands. Operands are separated by commas or blanks; a value that
  // starts with '@', '#' or '-' may follow the previous one directly; an empty field between
  // commas (or next to a command letter) is 0.
  {
    std::string_view p = texts.path;
    std::size_t i = 0;
    std::optional<PathCmd> cur;
    // Together with sawComma this tells an omitted value from a plain separator: "1 2" holds two
    // values, while "1,,2" holds three with 0 in the middle.
    bool fieldOpen = true;   // no value yet since the command letter or the last comma
    bool sawComma = false;   // the last separator was a comma
    // Completes the pending command before the next letter and at the end of the text. A trailing
    // comma stands for one more 0, so "m10," becomes the point 10,0.
    auto finish = [&]() -> bool {
      if (!cur) return true;
      if (sawComma && fieldOpen) {
        c.operands_.push_back({});
      }
      cur->count = static_cast<std::uint32_t>(c.operands_.size() - cur->first);
      std::uint32_t g = GroupOf(cur->cmd);
      // A command without operands must have none, and the others need a non-zero multiple of
      // their group. Build relies on this when it divides the count into repetitions.
      if (g == 0 ? cur->count != 0 : (cur->count == 0 || cur->count % g != 0)) return false;
      c.path_.push_back(*cur);
      cur.reset();
      return true;
    };
    while (i < p.size()) {
      char ch = p[i];
      if (IsBlank(ch)) {
        ++i;
        continue;
      }
      if (ch == ',') {
        if (!cur) return std::nullopt;
        // A comma closes a field. If no value arrived since the last comma or letter, the field
        // was empty and a zero is stored to keep the later operands in position.
        if (fieldOpen) c.operands_.push_back({});
        fieldOpen = true;
        sawComma = true;
        ++i;
        continue;
      }
      if (IsCmdLetter(ch)) {
        if (!finish()) return std::nullopt;
        const CmdName* found = nullptr;
        for (const auto& k : kCmds) {
          // The first match wins, so the result depends on the table listing two-letter names
          // ahead of one-letter ones.
          if (p.substr(i, k.name.size()) == k.name) {
            found = &k;
            break;
          }
        }
        if (!found) return std::nullopt;
        // Operands of all commands share one array; a command keeps only its first index here, and
        // finish adds the count.
        cur = PathCmd{found->cmd, static_cast<std::uint32_t>(c.operands_.size()), 0};
        i += found->name.size();
        fieldOpen = true;
        sawComma = false;
        continue;
      }
      // Also refuses a value that appears before the first command letter, since it would belong
      // to nothing.
      if (!StartsValue(ch) || !cur) return std::nullopt;
      // The first character is taken unconditionally, which lets a sign start a value while a
      // later sign ends it: "10-20" reads as 10 and -20. Exponents aren't read, because 'e' is a
      // command letter.
      std::size_t start = i++;
      if (ch == '@' || ch == '#') {
        while (i < p.size() && p[i] >= '0' && p[i] <= '9') ++i;
      } else {
        while (i < p.size() && ((p[i] >= '0' && p[i] <= '9') || p[i] == '.')) ++i;
      }
      Operand o;
      if (!ParseOperand(p.substr(start, i - start), nf, o, maxAdj)) return std::nullopt;
      c.operands_.push_back(o);
      fieldOpen = false;
      sawComma = false;
    }
    if (!finish()) return std::nullopt;
  }

  // Rectangles and points: "a,b,c,d;..." and "x,y;...".
  auto list = [&](std::string_view s, std::size_t arity, auto&& sink) -> bool {
    s = Trim(s);
    if (s.empty()) return true;
    for (auto part : Split(s, ';')) {
      auto fields = Split(part, ',');
      if (fields.size() != arity) return false;
      std::array<Operand, 4> ops{};
      for (std::size_t k = 0; k < arity; ++k)
        if (!ParseOperand(fields[k], nf, ops[k], maxAdj)) return false;
      sink(ops);
    }
    return true;
  };
  if (!list(texts.textboxrect, 4, [&](const std::array<Operand, 4>& o) { c.textRects_.push_back(o); }))
    return std::nullopt;

  std::string_view ct = Trim(texts.connecttype);
  if (ct == "rect") {
    c.connect_ = Connect::Rect;
  } else if (ct == "custom") {
    c.connect_ = Connect::Custom;
    if (!list(texts.connectlocs, 2, [&](const std::array<Operand, 4>& o) { c.sites_.push_back({o[0], o[1]}); }))
      return std::nullopt;
    if (!Trim(texts.connectangles).empty()) {
      for (auto a : Split(texts.connectangles, ',')) {
        // Unlike operands, an angle must be a literal number in degrees; an empty entry fails.
        double v = 0;
        if (!ParseNumber(Trim(a), v)) return std::nullopt;
        c.siteAngles_.push_back(v);
      }
    }
  }

  for (const auto& h : texts.handles) {
    HandleDef d;
    auto pos = Split(Trim(h.position), ',');
    if (pos.size() != 2) return std::nullopt;
    for (int k = 0; k < 2; ++k) {
      std::string_view w = Trim(pos[k]);
      if (w == "topLeft") {
        // The keywords are resolved to constants at compile time. Their axes keep posAdjust as it
        // was, so there is no adjust value for a drag to write to.
        d.pos[k] = {Operand::Kind::Const, k == 0 ? c.originX_ : c.originY_, 0};
      } else if (w == "bottomRight") {
        d.pos[k] = {Operand::Kind::Const, k == 0 ? c.originX_ + c.width_ : c.originY_ + c.height_, 0};
      } else if (w == "center") {
        d.pos[k] = {Operand::Kind::Const, k == 0 ? c.originX_ + c.width_ / 2 : c.originY_ + c.height_ / 2, 0};
      } else {
        if (!ParseOperand(w, nf, d.pos[k], maxAdj)) return std::nullopt;
        // Only a direct #n can be written back by a drag. A position given by a formula or a
        // constant is shown but can't be solved for.
        d.posAdjust[k] = d.pos[k].kind == Operand::Kind::Adjust;
      }
    }
    auto range = [&](std::string_view s, int axis) -> bool {
      // An absent range leaves both ends unset, which Build passes on as no limit.
      s = Trim(s);
      if (s.empty()) return true;
      auto f = Split(s, ',');
      if (f.size() != 2) return false;
      for (int k = 0; k < 2; ++k) {
        Operand o;
        if (!ParseOperand(f[k], nf, o, maxAdj)) return false;
        d.range[axis][k] = o;
      }
      return true;
    };
    // For a polar handle the position means radius and angle rather than x and y. The radius range
    // goes into axis 0, and the angle gets no range.
    if (!Trim(h.polar).empty()) {
      d.polar = true;
      auto f = Split(Trim(h.polar), ',');
      if (f.size() != 2) return std::nullopt;
      for (int k = 0; k < 2; ++k)
        if (!ParseOperand(f[k], nf, d.center[k], maxAdj)) return std::nullopt;
      if (!range(h.radiusrange, 0)) return std::nullopt;
    } else {
      if (!range(h.xrange, 0) || !range(h.yrange, 1)) return std::nullopt;
    }
    d.switchable = h.switchValue && Trim(*h.switchValue) != "f" && Trim(*h.switchValue) != "false";
    c.handles_.push_back(d);
  }
  return c;
}

// ---------------------------------------------------------------------------------------------

struct CompiledShapeType::Eval {
  const CompiledShapeType& c;
  const std::vector<double>& adj;
  // Held by reference so that results written during evaluation are visible to the formulas that
  // follow.
  const std::vector<double>& vals;
  // Indexed by the numeric value of Special, in the same way that ParseOperand stores it and
  // FillSpecials writes it.
  double special[8];

  double operator()(const Operand& o) const {
    switch (o.kind) {
      case Operand::Kind::Const: return o.value;
      // Unchecked: Evaluate has already refused a list that is too short for the highest
      // reference. Formula indexes were limited in the same way by ParseOperand.
      case Operand::Kind::Adjust: return adj[o.index];
      case Operand::Kind::Formula: return vals[o.index];
      case Operand::Kind::Special: return special[o.index];
    }
    return 0;
  }
};

void CompiledShapeType::FillSpecials(double* sp, const geom::RectF& frame, const RenderValues& render) const {
  sp[static_cast<int>(Special::Width)] = width_;
  sp[static_cast<int>(Special::Height)] = height_;
  sp[static_cast<int>(Special::XCenter)] = originX_ + width_ / 2;
  sp[static_cast<int>(Special::YCenter)] = originY_ + height_ / 2;
  // Without a pixel size from the caller the frame's own size stands in, made positive because a
  // frame may have its edges reversed.
  sp[static_cast<int>(Special::PixelWidth)] = render.pixelWidth > 0 ? render.pixelWidth : std::fabs(frame.Width());
  sp[static_cast<int>(Special::PixelHeight)] = render.pixelHeight > 0 ? render.pixelHeight : std::fabs(frame.Height());
  sp[static_cast<int>(Special::PixelLineWidth)] = render.lineWidthPixels;
  sp[static_cast<int>(Special::LineDrawn)] = render.lineDrawn ? 1 : 0;
}

std::optional<std::vector<double>> CompiledShapeType::Evaluate(const geom::RectF& frame,
                                                               std::span<const std::int32_t> adjust,
                                                               const RenderValues& render,
                                                               std::vector<double>& adj) const {
  // Supplied values replace defaults by position and the rest keep their default. With defaults
  // 1,2,3 and a supplied 9, the list is 9,2,3.
  std::size_t n = std::max(defaults_.size(), adjust.size());
  // Fails when the definition refers to an adjust that neither the defaults nor the caller
  // provide. This keeps the unchecked lookup in Eval within bounds.
  if (maxAdjustRef_ >= 0 && static_cast<std::size_t>(maxAdjustRef_) >= n) return std::nullopt;
  adj.assign(n, 0);
  for (std::size_t i = 0; i < n; ++i) adj[i] = i < adjust.size() ? adjust[i] : defaults_[i];

  // Sized in full up front, so the results are filled in place while the evaluator reads from the
  // same vector.
  std::vector<double> vals(formulas_.size(), 0);
  Eval ev{*this, adj, vals, {}};
  FillSpecials(ev.special, frame, render);

  constexpr double toRad = kPi / 180.0 / kFd;
  // Must run in ascending order, since a formula may read the results before it.
  for (std::size_t i = 0; i < formulas_.size(); ++i) {
    const Formula& f = formulas_[i];
    double a = ev(f.a[0]), b = ev(f.a[1]), c = ev(f.a[2]);
    double r = 0;
    switch (f.op) {
      case Op::Val: r = a; break;
      case Op::Sum: r = a + b - c; break;
      // A zero divisor gives 0 instead of infinity. The square root and ellipse cases below guard
      // their domains in the same manner.
      case Op::Prod: r = c == 0 ? 0 : a * b / c; break;
      case Op::Mid: r = (a + b) / 2; break;
      case Op::Abs: r = std::fabs(a); break;
      case Op::Min: r = std::min(a, b); break;
      case Op::Max: r = std::max(a, b); break;
      case Op::If: r = a > 0 ? b : c; break;
      // Despite its name this is the length of a three-part vector, not a remainder: 3, 4, 0 gives
      // 5.
      case Op::Mod: r = std::sqrt(a * a + b * b + c * c); break;
      // Angles leave a formula in 16.16 degrees, the unit the trigonometric cases expect as input.
      // For a = b = 1 the result is 45 * 65536 = 2949120.
      case Op::Atan2: r = std::atan2(b, a) * 180.0 / kPi * kFd; break;
      case Op::Sin: r = a * std::sin(b * toRad); break;
      case Op::Cos: r = a * std::cos(b * toRad); break;
      // Scales a by the cosine of the direction (b, c): for 10, 3, 4 that is 10 * 3/5 = 6, and the
      // sine variant gives 8.
      case Op::CosAtan2: r = a * std::cos(std::atan2(c, b)); break;
      case Op::SinAtan2: r = a * std::sin(std::atan2(c, b)); break;
      case Op::Sqrt: r = a > 0 ? std::sqrt(a) : 0; break;
      // The first operand is already in 16.16 form, while the other two are whole degrees and need
      // scaling.
      case Op::SumAngle: r = a + b * kFd - c * kFd; break;
      case Op::Ellipse: {
        // Gives the height of an ellipse at distance a from its centre, with half axes b and c.
        // For 3, 5, 10 this is 10 * sqrt(1 - 0.36) = 8; outside the ellipse it is 0.
        double q = b == 0 ? 0 : 1 - (a / b) * (a / b);
        r = q > 0 ? c * std::sqrt(q) : 0;
        break;
      }
      case Op::Tan: r = a * std::tan(b * toRad); break;
    }
    // One overflow or undefined result becomes 0 here, so it can't spread through later formulas
    // into the outline.
    vals[i] = std::isfinite(r) ? r : 0;
  }
  return vals;
}

std::optional<std::vector<double>> CompiledShapeType::EvaluateFormulas(const geom::RectF& frame,
                                                                       std::span<const std::int32_t> adjust,
                                                                       const RenderValues& render) const {
  std::vector<double> adj;
  return Evaluate(frame, adjust, render, adj);
}

namespace {

// Maps the coordinate space onto the frame, then flips and rotates.
struct Placement {
  // Origin of the coordinate space, then frame units per coordinate unit on each axis.
  double ox, oy, sx, sy;
  geom::RectF frame;
  bool flipH, flipV;
  double cosR, sinR;
  double rotation;

  // Flips by mirroring within the frame's edges. With a frame from 100 to 300 and a width of
  // 21600, x = 5400 lands on 150, and a horizontal flip moves it to 100 + 300 - 150 = 250.
  PointF Unrotated(double x, double y) const {
    double fx = frame.left + (x - ox) * sx;
    double fy = frame.top + (y - oy) * sy;
    if (flipH) fx = frame.left + frame.right - fx;
    if (flipV) fy = frame.top + frame.bottom - fy;
    return {fx, fy};
  }
  // Rotates after the flip, about the frame's centre. Since y grows downwards, a positive angle
  // turns clockwise as seen. Inverse must undo these steps in the opposite order.
  PointF operator()(double x, double y) const {
    PointF p = Unrotated(x, y);
    if (rotation == 0) return p;
    double cx = (frame.left + frame.right) / 2, cy = (frame.top + frame.bottom) / 2;
    double dx = p.x - cx, dy = p.y - cy;
    return {cx + dx * cosR - dy * sinR, cy + dx * sinR + dy * cosR};
  }
  // Back from frame coordinates into the coordinate space.
  std::optional<PointF> Inverse(PointF p) const {
    if (rotation != 0) {
      double cx = (frame.left + frame.right) / 2, cy = (frame.top + frame.bottom) / 2;
      double dx = p.x - cx, dy = p.y - cy;
      p = {cx + dx * cosR + dy * sinR, cy - dx * sinR + dy * cosR};
    }
    if (flipH) p.x = frame.left + frame.right - p.x;
    if (flipV) p.y = frame.top + frame.bottom - p.y;
    // A frame without width or height squeezes the space onto a line, so no point can be mapped
    // back.
    if (sx == 0 || sy == 0) return std::nullopt;
    return PointF{ox + (p.x - frame.left) / sx, oy + (p.y - frame.top) / sy};
  }
  // Turns a direction the way the points are turned: mirrored first, then rotated. A site facing
  // right (0) becomes 180 after a horizontal flip, and 270 with a further rotation of 90.
  double Angle(double a) const {
    if (flipH) a = 180 - a;
    if (flipV) a = -a;
    return Normalize360(a + rotation);
  }
};

// The extents w and h must not be zero, which Compile guarantees for its own types. The sine and
// cosine are computed once, as they are needed for each rotated point.
Placement MakePlacement(double ox, double oy, double w, double h, const geom::RectF& frame, const BuildOptions& o) {
  double rad = o.rotation * kPi / 180.0;
  return {ox, oy, frame.Width() / w, frame.Height() / h, frame, o.flipH, o.flipV, std::cos(rad), std::sin(rad), o.rotation};
}

// Builds one outline in the coordinate space, mapping every point as it goes.
class PathBuilder {
 public:
  // Keeps references to both arguments, so the placement and the outline must outlive the builder.
  PathBuilder(const Placement& place, geom::Outline& out) : place_(place), out_(out) {}

  void MoveTo(PointF p) {
    Push(geom::SegmentKind::MoveTo, p);
    start_ = cur_ = p;
    open_ = true;
  }
  // Drawing may go on after a close or an end without a new move. The figure then starts at the
  // current point, which after a close is the start of the closed figure.
  void EnsureFigure() {
    if (!open_) MoveTo(cur_);
  }
  void LineTo(PointF p) {
    EnsureFigure();
    Push(geom::SegmentKind::LineTo, p);
    cur_ = p;
  }
  void CubicTo(PointF a, PointF b, PointF p) {
    EnsureFigure();
    geom::Segment s;
    s.kind = geom::SegmentKind::CubicTo;
    s.p[0] = place_(a.x, a.y);
    s.p[1] = place_(b.x, b.y);
    s.p[2] = place_(p.x, p.y);
    sub_.segments.push_back(s);
    cur_ = p;
  }
  void QuadTo(PointF q, PointF p) {
    // Raises the quadratic curve to an equal cubic by moving two thirds of the way from each end
    // to the control point. On one axis, 0, 3, 6 gives the inner points 2 and 4.
    PointF a{cur_.x + 2.0 / 3 * (q.x - cur_.x), cur_.y + 2.0 / 3 * (q.y - cur_.y)};
    PointF b{p.x + 2.0 / 3 * (q.x - p.x), p.y + 2.0 / 3 * (q.y - p.y)};
    CubicTo(a, b, p);
  }
  void Close() {
    if (!open_) return;
    geom::Segment s;
    s.kind = geom::SegmentKind::Close;
    sub_.segments.push_back(s);
    // The pen returns to the start of the figure, so a following relative command counts from
    // there.
    cur_ = start_;
    open_ = false;
  }
  void End() {
    if (!sub_.segments.empty()) out_.paths.push_back(std::move(sub_));
    // The reset also clears the fill and stroke flags, so these apply only to the sub-path being
    // ended. The current point survives for relative commands that come next.
    sub_ = {};
    open_ = false;
  }
  void NoFill() { sub_.fill = geom::PathFill::None; }
  void NoStroke() { sub_.stroked = false; }
  PointF Current() const { return cur_; }

  // An arc of the ellipse with centre c and radii rx, ry from parametric angle a0 sweeping d
  // (radians; positive turns clockwise as seen, with y growing downwards). `move` starts a new
  // figure at the arc's start unless a figure is open, which the arc then continues with a line.
  void Arc(PointF c, double rx, double ry, double a0, double d, bool move) {
    PointF s{c.x + rx * std::cos(a0), c.y + ry * std::sin(a0)};
    if (move && !open_) {
      MoveTo(s);
    } else if (!open_ || std::fabs(s.x - cur_.x) > 1e-9 || std::fabs(s.y - cur_.y) > 1e-9) {
      LineTo(s);
    }
    // Splits the arc into pieces of at most a quarter turn, for which a cubic is a close fit; 270
    // degrees gives three. The small subtraction keeps a rounded quarter turn from becoming two
    // pieces.
    int n = std::max(1, static_cast<int>(std::ceil(std::fabs(d) / (kPi / 2) - 1e-9)));
    double step = d / n;
    // Tangent length for one piece, as a fraction of the radius, about 0.5523 for a quarter turn.
    // It takes the sign of the sweep, so the same formulas serve both directions.
    double k = 4.0 / 3.0 * std::tan(step / 4);
    double t = a0;
    for (int i = 0; i < n; ++i) {
      double t1 = t + step;
      PointF p0{c.x + rx * std::cos(t), c.y + ry * std::sin(t)};
      PointF p3{c.x + rx * std::cos(t1), c.y + ry * std::sin(t1)};
      PointF p1{p0.x - k * rx * std::sin(t), p0.y + k * ry * std::cos(t)};
      PointF p2{p3.x + k * rx * std::sin(t1), p3.y - k * ry * std::cos(t1)};
      CubicTo(p1, p2, p3);
      t = t1;
    }
  }

 private:
  void Push(geom::SegmentKind kind, PointF p) {
    geom::Segment s;
    s.kind = kind;
    s.p[0] = place_(p.x, p.y);
    sub_.segments.push_back(s);
  }
  const Placement& place_;
  geom::Outline& out_;
  geom::SubPath sub_;
  // Kept in the coordinate space, unlike the stored segments, which are already mapped. Relative
  // commands can therefore add their offsets without undoing the placement.
  PointF cur_{}, start_{};
  bool open_ = false;
};

// The arc of the ellipse inscribed in (l, t, r, b) between the rays through two points.
void BoxArc(PathBuilder& pb, const double* v, bool clockwise, bool move) {
  // The first four values are the box, in either corner order, then come the points that fix the
  // start and end rays.
  PointF c{(v[0] + v[2]) / 2, (v[1] + v[3]) / 2};
  double rx = std::fabs(v[2] - v[0]) / 2, ry = std::fabs(v[3] - v[1]) / 2;
  if (rx == 0 || ry == 0) {
    // A flat box has no arc: join its two points.
    if (move) pb.MoveTo({v[4], v[5]});
    else pb.LineTo({v[4], v[5]});
    pb.LineTo({v[6], v[7]});
    return;
  }
  // Dividing by the radii gives the parametric angle that Arc expects, not the visual one. With
  // radii 100 and 50, the offset (100, 50) is at 45 degrees.
  double a0 = std::atan2((v[5] - c.y) / ry, (v[4] - c.x) / rx);
  double a1 = std::atan2((v[7] - c.y) / ry, (v[6] - c.x) / rx);
  // The difference is moved by full turns until its sign fits the direction. From 90 to 0 degrees
  // it is -90 counterclockwise but 270 clockwise. Equal points give a whole ellipse, thanks to the
  // small margin around zero.
  double d = a1 - a0;
  if (clockwise) {
    while (d <= 1e-12) d += 2 * kPi;
  } else {
    while (d >= -1e-12) d -= 2 * kPi;
  }
  pb.Arc(c, rx, ry, a0, d, move);
}

// A quarter ellipse from the current point to p, leaving along x (alongX) or along y.
void Quadrant(PathBuilder& pb, PointF p, bool alongX) {
  PointF s = pb.Current();
  // The box corner where the two end tangents meet; both control points lie on the way to it.
  PointF corner = alongX ? PointF{p.x, s.y} : PointF{s.x, p.y};
  constexpr double k = 0.5522847498307936;  // 4/3 (sqrt(2) - 1)
  PointF a{s.x + k * (corner.x - s.x), s.y + k * (corner.y - s.y)};
  PointF b{p.x + k * (corner.x - p.x), p.y + k * (corner.y - p.y)};
  pb.CubicTo(a, b, p);
}

}  // namespace

std::optional<geom::Geometry> CompiledShapeType::Build(const geom::RectF& frame, std::span<const std::int32_t> adjust,
                                                       const BuildOptions& options) const {
  std::vector<double> adj;
  auto valsOpt = Evaluate(frame, adjust, options.render, adj);
  if (!valsOpt) return std::nullopt;
  const std::vector<double>& vals = *valsOpt;
  // A second evaluator over the finished formula results, used for the path and everything after
  // it. Its special values have to be filled again from the same inputs.
  Eval ev{*this, adj, vals, {}};
  FillSpecials(ev.special, frame, options.render);

  const Placement place = MakePlacement(originX_, originY_, width_, height_, frame, options);
  geom::Geometry g;

  // Outline.
  PathBuilder pb(place, g.outline);
  // Eight is the largest operand group in the command table, so one repetition always fits.
  double v[8];
  for (const PathCmd& pc : path_) {
    const std::uint32_t group = GroupOf(pc.cmd);
    // Operands beyond one group repeat the command: a line with six operands draws three lines.
    // Commands without operands run once.
    const std::uint32_t reps = group == 0 ? 1 : pc.count / group;
    // Handled apart from the repetition loop, because the points of this command shape one another
    // and can't be drawn pair by pair.
    if (pc.cmd == Cmd::QB) {
      // Control points with implied on-curve midpoints between them; the last point ends the curve.
      std::vector<PointF> pts;
      for (std::uint32_t k = 0; k + 1 < pc.count; k += 2)
        pts.push_back({ev(operands_[pc.first + k]), ev(operands_[pc.first + k + 1])});
      if (pts.size() == 1) pb.LineTo(pts[0]);
      for (std::size_t j = 0; j + 1 < pts.size(); ++j) {
        // For points A, B, C the first curve uses A as control and ends midway between A and B,
        // and the second uses B and ends at C.
        PointF end = j + 2 == pts.size() ? pts[j + 1] : PointF{(pts[j].x + pts[j + 1].x) / 2, (pts[j].y + pts[j + 1].y) / 2};
        pb.QuadTo(pts[j], end);
      }
      continue;
    }
    for (std::uint32_t r = 0; r < reps; ++r) {
      for (std::uint32_t k = 0; k < group; ++k) v[k] = ev(operands_[pc.first + r * group + k]);
      // Read again for each repetition, so relative steps chain from the previous end. Within one
      // relative curve all three points are offsets from the same start.
      PointF cur = pb.Current();
      switch (pc.cmd) {
        case Cmd::M:
          // Only the first pair moves the pen; further pairs after the same letter are drawn as
          // lines.
          if (r == 0) pb.MoveTo({v[0], v[1]});
          else pb.LineTo({v[0], v[1]});
          break;
        case Cmd::T:
          if (r == 0) pb.MoveTo({cur.x + v[0], cur.y + v[1]});
          else pb.LineTo({cur.x + v[0], cur.y + v[1]});
          break;
        case Cmd::L: pb.LineTo({v[0], v[1]}); break;
        case Cmd::R: pb.LineTo({cur.x + v[0], cur.y + v[1]}); break;
        case Cmd::C: pb.CubicTo({v[0], v[1]}, {v[2], v[3]}, {v[4], v[5]}); break;
        case Cmd::V:
          pb.CubicTo({cur.x + v[0], cur.y + v[1]}, {cur.x + v[2], cur.y + v[3]}, {cur.x + v[4], cur.y + v[5]});
          break;
        case Cmd::X: pb.Close(); break;
        case Cmd::E: pb.End(); break;
        case Cmd::NF: pb.NoFill(); break;
        case Cmd::NS: pb.NoStroke(); break;
        case Cmd::AE:
        case Cmd::AL: {
          // Centre, radii, start angle and sweep (16.16 degrees, clockwise as seen).
          double a0 = v[4] / kFd * kPi / 180, d = v[5] / kFd * kPi / 180;
          pb.Arc({v[0], v[1]}, std::fabs(v[2]), std::fabs(v[3]), a0, d, pc.cmd == Cmd::AL);
          break;
        }
        case Cmd::AT: BoxArc(pb, v, false, false); break;
        case Cmd::AR: BoxArc(pb, v, false, true); break;
        case Cmd::WA: BoxArc(pb, v, true, false); break;
        case Cmd::WR: BoxArc(pb, v, true, true); break;
        case Cmd::QX:
        case Cmd::QY: {
          // Quadrants alternate between leaving along x and along y.
          bool alongX = (pc.cmd == Cmd::QX) == (r % 2 == 0);
          Quadrant(pb, {v[0], v[1]}, alongX);
          break;
        }
        case Cmd::QB: break;  // handled above, as one curve
      }
    }
  }
  // Delivers the last sub-path when the text has no closing end command; with nothing pending it
  // adds nothing.
  pb.End();

  // Text rectangles: mapped and flipped, never rotated.
  for (const auto& r : textRects_) {
    PointF a = place.Unrotated(ev(r[0]), ev(r[1]));
    PointF b = place.Unrotated(ev(r[2]), ev(r[3]));
    // A flip can exchange the corners, so the edges are sorted again.
    g.textRects.push_back({std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)});
  }

  // Connection sites.
  if (connect_ == Connect::Rect) {
    const double w = width_, h = height_, ox = originX_, oy = originY_;
    // Midpoints of the sides in the order top, left, bottom, right. The angles point outwards and
    // run clockwise from the right, so 270 is up.
    const double pts[4][3] = {{ox + w / 2, oy, 270}, {ox, oy + h / 2, 180}, {ox + w / 2, oy + h, 90}, {ox + w, oy + h / 2, 0}};
    for (const auto& p : pts) g.sites.push_back({place(p[0], p[1]), place.Angle(p[2])});
  } else if (connect_ == Connect::Custom) {
    for (std::size_t i = 0; i < sites_.size(); ++i) {
      // The angle list may be shorter than the site list; sites beyond it face right before flip
      // and rotation.
      double angle = i < siteAngles_.size() ? siteAngles_[i] : 0;
      g.sites.push_back({place(ev(sites_[i][0]), ev(sites_[i][1])), place.Angle(angle)});
    }
  }

  // Handles.
  const bool tall = std::fabs(frame.Height()) > std::fabs(frame.Width());
  for (const HandleDef& h : handles_) {
    geom::Handle out;
    // Limits may be formulas or adjust values, so they are evaluated anew for the current
    // adjustments.
    auto bound = [&](int axis, int k) -> std::optional<double> {
      if (!h.range[axis][k]) return std::nullopt;
      return ev(*h.range[axis][k]);
    };
    if (h.polar) {
      double cx = ev(h.center[0]), cy = ev(h.center[1]);
      // Radius and angle are applied in the coordinate space before mapping, so unequal scaling
      // moves the handle along an ellipse.
      double radius = ev(h.pos[0]), angle = ev(h.pos[1]) / kFd * kPi / 180;
      out.polar = true;
      out.center = place(cx, cy);
      out.at = place(cx + radius * std::cos(angle), cy + radius * std::sin(angle));
      out.xAdjust = h.posAdjust[0] ? h.pos[0].index : -1;
      out.yAdjust = h.posAdjust[1] ? h.pos[1].index : -1;
      // The limits stay in coordinate units, while the positions above are in frame units.
      // MoveHandle depends on this when it clamps.
      out.xMin = bound(0, 0);
      out.xMax = bound(0, 1);
    } else {
      // In a frame taller than it is wide, a switchable handle uses its second position for x and
      // its first for y. Adjust indexes and ranges are exchanged along with them.
      const bool swap = h.switchable && tall;
      const int xi = swap ? 1 : 0, yi = swap ? 0 : 1;
      out.at = place(ev(h.pos[xi]), ev(h.pos[yi]));
      out.xAdjust = h.posAdjust[xi] ? h.pos[xi].index : -1;
      out.yAdjust = h.posAdjust[yi] ? h.pos[yi].index : -1;
      out.xMin = bound(xi, 0);
      out.xMax = bound(xi, 1);
      out.yMin = bound(yi, 0);
      out.yMax = bound(yi, 1);
    }
    g.handles.push_back(out);
  }
  return g;
}

std::optional<std::vector<std::int32_t>> CompiledShapeType::MoveHandle(const geom::RectF& frame,
                                                                      std::span<const std::int32_t> adjust,
                                                                      std::size_t index, geom::PointF to,
                                                                      const BuildOptions& options) const {
  // Building the whole geometry first gives the handle's limits and exchanged axes for the current
  // adjustments, so both methods agree on them.
  if (index >= handles_.size()) return std::nullopt;
  auto g = Build(frame, adjust, options);
  if (!g) return std::nullopt;
  const Placement place = MakePlacement(originX_, originY_, width_, height_, frame, options);
  auto p = place.Inverse(to);
  if (!p) return std::nullopt;

  // The result is a full list, defaults included, so values the drag doesn't touch keep their
  // effect.
  std::vector<std::int32_t> result(std::max(defaults_.size(), adjust.size()), 0);
  for (std::size_t i = 0; i < result.size(); ++i) result[i] = i < adjust.size() ? adjust[i] : defaults_[i];

  const geom::Handle& h = g->handles[index];
  auto clamp = [](double v, std::optional<double> lo, std::optional<double> hi) {
    if (lo && hi && *lo > *hi) return v;  // an empty range leaves the value free
    if (lo) v = std::max(v, *lo);
    if (hi) v = std::min(v, *hi);
    return v;
  };
  auto store = [&](int adjIndex, double v) {
    // An index of -1 marks an axis that no adjust value controls; the drag is ignored there.
    if (adjIndex < 0 || static_cast<std::size_t>(adjIndex) >= result.size()) return;
    // Limited to the integer range before the cast, which would otherwise be undefined for a point
    // far away.
    v = std::clamp(std::round(v), -2147483648.0, 2147483647.0);
    result[adjIndex] = static_cast<std::int32_t>(v);
  };
  if (h.polar) {
    // Build returned the centre in frame units. It is mapped back so that the distance is measured
    // in the same units as the radius and its limits.
    auto c = place.Inverse(h.center);
    if (!c) return std::nullopt;
    double dx = p->x - c->x, dy = p->y - c->y;
    store(h.xAdjust, clamp(std::hypot(dx, dy), h.xMin, h.xMax));
    // Stored as 16.16 degrees in 0 to 360, clockwise: a point straight below the centre gives 90 *
    // 65536 = 5898240.
    store(h.yAdjust, Normalize360(std::atan2(dy, dx) * 180 / kPi) * kFd);
  } else {
    // Build has already exchanged the axes of a switched handle.
    store(h.xAdjust, clamp(p->x, h.xMin, h.xMax));
    store(h.yAdjust, clamp(p->y, h.yMin, h.yMax));
  }
  return result;
}

// Gives null for an unknown number and for a definition that failed to compile. Otherwise the
// pointer refers to a shared static cache, so callers must not free it.
const CompiledShapeType* CompiledShapeTypeFor(int number) {
  const ShapeTypeRecord* record = FindShapeTypeRecord(number);
  if (!record) return nullptr;
  struct Cache {
    std::vector<std::optional<CompiledShapeType>> compiled;
    Cache() {
      auto records = ShapeTypeRecords();
      compiled.reserve(records.size());
      // A failed type still takes a slot, which keeps the positions in step with the record table.
      for (const auto& r : records) compiled.push_back(CompiledShapeType::Compile(TextsOf(r)));
    }
  };
  // Built on the first call that finds a record; the language makes this initialisation safe when
  // threads arrive together.
  static const Cache cache;
  // Pointer difference used as an index, which requires the found record to lie in the array that
  // ShapeTypeRecords returns.
  const std::size_t i = static_cast<std::size_t>(record - ShapeTypeRecords().data());
  return cache.compiled[i] ? &*cache.compiled[i] : nullptr;
}

}  // namespace drawing::vml
