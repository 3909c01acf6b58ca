/*
 * Turns a preset's XML definition into polylines in points and measures how far two sets of
 * polylines lie apart. Definitions owns the parsed document, and the presets it hands out hold
 * nodes of it, so it must outlive their use. Evaluator does its work in its constructor: adjust
 * values, then guides, then paths, with one table of names filled along the way, so a formula can
 * only use names computed before it. An unknown name or operator is reported as a test failure and
 * counts as zero, which ties the code to a running googletest. Apart then compares the polylines
 * with another outline.
 */
#pragma once
// An evaluator of the standard's preset shape definitions written for the tests, independently of the
// product's guide engine: its own reading of presetShapeDefinitions.xml (pugixml), its own formula
// interpreter and its own path walker, which flattens every path into polylines in a frame given in
// points (the shape's space is EMU, 12700 per point). The product's outlines are checked against it.
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <pugixml.hpp>

namespace presettest {

struct Pt {
  double x = 0, y = 0;
};
using Polyline = std::vector<Pt>;

// Position and size in points, not edges: the edges 10, 20, 210, 120 are passed as 10, 20, 200,
// 100.
struct Frame {
  double left = 0, top = 0, width = 0, height = 0;
};

/// One preset as the standard defines it: its adjust values (name and default formula) and its node.
struct Preset {
  std::string name;
  std::vector<std::pair<std::string, std::string>> adjust;  // avLst in order
  // A handle into the document held by Definitions, valid only as long as that document.
  pugi::xml_node node;
  bool mirrorOf = false;  // upArrow: the vertical mirror of downArrow (the file lacks it)
};

// Drops a namespace prefix, so "a:avLst" and "avLst" compare equal and the reader does not depend
// on the prefix a file declares.
inline std::string LocalName(const char* qname) {
  std::string n = qname;
  const auto colon = n.find(':');
  return colon == std::string::npos ? n : n.substr(colon + 1);
}

inline pugi::xml_node Child(pugi::xml_node n, const char* local) {
  for (pugi::xml_node c : n.children())
    if (LocalName(c.name()) == local) return c;
  // The empty node has no children and its attributes read as empty text, so callers loop over a
  // missing avLst or gdLst without a check.
  return {};
}

/// The definitions file, read once.
class Definitions {
public:
  // Returns false when the file cannot be read or parsed. Call it once per object, since loading
  // replaces the document that stored presets point into.
  bool Load(const std::string& file) {
    if (!doc_.load_file(file.c_str())) return false;
    for (pugi::xml_node n : doc_.document_element().children()) {
      if (n.type() != pugi::node_element) continue;
      Preset p;
      p.name = LocalName(n.name());
      p.node = n;
      for (pugi::xml_node gd : Child(n, "avLst").children())
        p.adjust.emplace_back(gd.attribute("name").value(), gd.attribute("fmla").value());
      // The first definition of a repeated name wins here; later ones are dropped.
      if (!index_.count(p.name)) {
        index_[p.name] = presets_.size();
        presets_.push_back(std::move(p));
      }
    }
    if (!index_.count("upArrow") && index_.count("downArrow")) {
      // A copy rather than a reference, because the push_back below may move the vector's
      // elements. The copy keeps downArrow's node and adjust values; only the name and the mirror
      // flag differ.
      Preset up = presets_[index_["downArrow"]];
      up.name = "upArrow";
      up.mirrorOf = true;
      index_["upArrow"] = presets_.size();
      presets_.push_back(std::move(up));
    }
    return true;
  }
  const std::vector<Preset>& All() const { return presets_; }
  // Returns null for an unknown name. The pointer leads into the vector, so it lasts no longer
  // than this object.
  const Preset* Find(const std::string& name) const {
    auto it = index_.find(name);
    return it == index_.end() ? nullptr : &presets_[it->second];
  }

private:
  pugi::xml_document doc_;
  std::vector<Preset> presets_;
  std::map<std::string, std::size_t> index_;
};

/// Evaluates one preset in a frame with the given adjust formulas (by name; missing ones take the
/// definition's). The result: every path flattened, in points.
class Evaluator {
public:
  Evaluator(const Preset& preset, const Frame& frame, const std::map<std::string, std::string>& adjust)
      : frame_(frame) {
    W_ = frame.width * 12700.0;
    H_ = frame.height * 12700.0;
    // Runs before the guides, whose formulas refer to these values. A given formula replaces the
    // default; names in the map that the preset lacks are ignored.
    for (const auto& [name, fmla] : preset.adjust) {
      auto it = adjust.find(name);
      vars_[name] = Formula(it != adjust.end() ? it->second : fmla);
    }
    // Document order matters: a guide sees only the guides above it. A repeated name overwrites
    // the earlier value, and the paths see the last one.
    for (pugi::xml_node gd : Child(preset.node, "gdLst").children())
      vars_[gd.attribute("name").value()] = Formula(gd.attribute("fmla").value());
    for (pugi::xml_node path : Child(preset.node, "pathLst").children()) Walk(path);
    // Reflects about the frame's horizontal middle line: with top 20 and height 100, y 30 becomes
    // 110. The x values stay.
    if (preset.mirrorOf)
      for (auto& line : lines_)
        for (auto& p : line) p.y = frame_.top + frame_.height - (p.y - frame_.top);
  }
  const std::vector<Polyline>& Lines() const { return lines_; }

private:
  static constexpr double kPi = 3.14159265358979323846;
  // From 60000ths of a degree to radians: 5400000 is 90 degrees, about 1.5708.
  static double Rad(double a) { return a / 60000.0 * kPi / 180.0; }

  // Resolves a token as a number first, then as a computed name, then as a built-in one, so a
  // definition's own name hides a built-in of the same spelling.
  double Value(const std::string& token) const {
    char* end = nullptr;
    const double number = std::strtod(token.c_str(), &end);
    // The whole token must be consumed: for "3cd4" the parse stops at the c, so it falls through
    // to the angle table.
    if (end && *end == 0 && !token.empty()) return number;
    auto it = vars_.find(token);
    if (it != vars_.end()) return it->second;
    const double ss = std::min(W_, H_), ls = std::max(W_, H_);
    static const std::map<std::string, double> angles = {
        {"cd2", 10800000}, {"cd4", 5400000}, {"cd8", 2700000}, {"3cd4", 16200000},
        {"3cd8", 8100000}, {"5cd8", 13500000}, {"7cd8", 18900000}};
    if (auto a = angles.find(token); a != angles.end()) return a->second;
    if (token == "l" || token == "t") return 0;
    if (token == "r" || token == "w") return W_;
    if (token == "b" || token == "h") return H_;
    if (token == "hc") return W_ / 2;
    if (token == "vc") return H_ / 2;
    if (token == "ss") return ss;
    if (token == "ls") return ls;
    // Handles names made of a prefix and a divisor: "wd2" is half the width, "ssd8" an eighth of
    // the shorter side.
    auto fraction = [&](const char* prefix, double of) -> std::optional<double> {
      const std::string p = prefix;
      if (token.rfind(p, 0) != 0 || token.size() == p.size()) return std::nullopt;
      return of / std::atof(token.c_str() + p.size());
    };
    if (auto v = fraction("wd", W_)) return *v;
    if (auto v = fraction("hd", H_)) return *v;
    if (auto v = fraction("ssd", ss)) return *v;
    ADD_FAILURE() << "unknown name " << token;
    return 0;
  }

  double Formula(const std::string& text) const {
    std::vector<std::string> t;
    std::size_t i = 0;
    while (i < text.size()) {
      while (i < text.size() && text[i] == ' ') ++i;
      std::size_t j = i;
      while (j < text.size() && text[j] != ' ') ++j;
      if (j > i) t.push_back(text.substr(i, j - i));
      i = j;
    }
    if (t.empty()) return 0;
    // An operand that is absent reads as 0, and one beyond those the operator uses is never looked
    // at, so a spare operand does no harm.
    auto a = [&](std::size_t k) { return k < t.size() ? Value(t[k]) : 0.0; };
    const std::string& op = t[0];
    if (op == "val") return a(1);
    // A zero divisor gives 0 instead of infinity, which would spread into the later guides.
    if (op == "*/") return a(3) == 0 ? 0 : a(1) * a(2) / a(3);
    if (op == "+-") return a(1) + a(2) - a(3);
    if (op == "+/") return a(3) == 0 ? 0 : (a(1) + a(2)) / a(3);
    // Strictly greater than zero: a condition of exactly 0 takes the third operand.
    if (op == "?:") return a(1) > 0 ? a(2) : a(3);
    if (op == "abs") return std::fabs(a(1));
    // The x operand comes first and the result is in 60000ths of a degree: "at2 1 1" is 45
    // degrees, 2700000.
    if (op == "at2") return std::atan2(a(2), a(1)) * 180.0 / kPi * 60000.0;
    // Scales by the cosine of the angle of the point (second, third operand): "cat2 10 3 4" gives
    // 6, and sat2 with the same operands gives 8.
    if (op == "cat2") return a(1) * std::cos(std::atan2(a(3), a(2)));
    if (op == "sat2") return a(1) * std::sin(std::atan2(a(3), a(2)));
    if (op == "cos") return a(1) * std::cos(Rad(a(2)));
    if (op == "sin") return a(1) * std::sin(Rad(a(2)));
    if (op == "tan") return a(1) * std::tan(Rad(a(2)));
    if (op == "max") return std::max(a(1), a(2));
    if (op == "min") return std::min(a(1), a(2));
    if (op == "mod") return std::sqrt(a(1) * a(1) + a(2) * a(2) + a(3) * a(3));
    // Clamps the middle operand between the outer two: "pin 0 60000 50000" gives 50000.
    if (op == "pin") return a(2) < a(1) ? a(1) : (a(2) > a(3) ? a(3) : a(2));
    if (op == "sqrt") return std::sqrt(std::max(0.0, a(1)));
    // A lone token that is no operator is taken as a plain number or name.
    if (t.size() == 1) return Value(op);
    ADD_FAILURE() << "unknown formula " << text;
    return 0;
  }

  void Walk(pugi::xml_node path) {
    const double pw = path.attribute("w").as_double(0), ph = path.attribute("h").as_double(0);
    // A path may have its own coordinate size, scaled to the shape per axis: with w 100 in a frame
    // 200 points wide, x 50 lands 100 points from the left. Without a size the coordinates are
    // already EMU.
    const double sx = pw > 0 ? W_ / pw : 1, sy = ph > 0 ? H_ / ph : 1;
    auto out = [&](double x, double y) {
      return Pt{frame_.left + x * sx / 12700.0, frame_.top + y * sy / 12700.0};
    };
    Polyline line;
    double cx = 0, cy = 0, startX = 0, startY = 0;
    auto flush = [&] {
      // A moveTo that nothing follows leaves a single point and draws nothing, so it is dropped.
      if (line.size() > 1) lines_.push_back(line);
      line.clear();
    };
    auto pointOf = [&](pugi::xml_node pt) {
      return std::pair<double, double>{Value(pt.attribute("x").value()), Value(pt.attribute("y").value())};
    };
    // After a close the line is empty but the current point is the subpath's start; a drawing
    // command that follows without a moveTo continues from there.
    auto begin = [&] {
      if (line.empty()) line.push_back(out(cx, cy));
    };
    for (pugi::xml_node c : path.children()) {
      const std::string kind = LocalName(c.name());
      if (kind == "moveTo") {
        flush();
        std::tie(cx, cy) = pointOf(Child(c, "pt"));
        startX = cx, startY = cy;
        line.push_back(out(cx, cy));
      } else if (kind == "lnTo") {
        begin();
        std::tie(cx, cy) = pointOf(Child(c, "pt"));
        line.push_back(out(cx, cy));
      } else if (kind == "close") {
        if (!line.empty()) line.push_back(out(startX, startY));
        flush();
        cx = startX, cy = startY;
      } else if (kind == "cubicBezTo" || kind == "quadBezTo") {
        begin();
        std::vector<std::pair<double, double>> p{{cx, cy}};
        for (pugi::xml_node pt : c.children()) p.push_back(pointOf(pt));
        // Starts at 1 because the curve's first point is already in the line.
        for (int k = 1; k <= 40; ++k) {
          const double u = k / 40.0, v = 1 - u;
          double x, y;
          // Four points, the current one included, make a cubic; otherwise the quadratic formula
          // uses the first three.
          if (p.size() == 4) {
            x = v * v * v * p[0].first + 3 * v * v * u * p[1].first + 3 * v * u * u * p[2].first + u * u * u * p[3].first;
            y = v * v * v * p[0].second + 3 * v * v * u * p[1].second + 3 * v * u * u * p[2].second + u * u * u * p[3].second;
          } else {
            x = v * v * p[0].first + 2 * v * u * p[1].first + u * u * p[2].first;
            y = v * v * p[0].second + 2 * v * u * p[1].second + u * u * p[2].second;
          }
          line.push_back(out(x, y));
        }
        cx = p.back().first, cy = p.back().second;
      } else if (kind == "arcTo") {
        begin();
        const double wR = Value(c.attribute("wR").value()), hR = Value(c.attribute("hR").value());
        const double st = Rad(Value(c.attribute("stAng").value())), sw = Rad(Value(c.attribute("swAng").value()));
        // The angles are those of rays from the ellipse's centre: the ellipse's own parameter follows
        // them, continued past each turn.
        auto param = [&](double a) {
          // Maps a ray's angle to the ellipse's parameter: with wR 2, hR 1 and 45 degrees it gives
          // about 63.4 degrees, whose point (0.894, 0.894) does lie on the 45 degree ray.
          const double e = std::atan2(wR * std::sin(a), hR * std::cos(a));
          // atan2 stays within half a turn, so the whole turns nearest the input angle are added
          // back. Without this a full sweep from 0 would end at parameter 0 and draw nothing.
          return e + 2 * kPi * std::round((a - e) / (2 * kPi));
        };
        const double t1 = param(st), t2 = param(st + sw);
        // The file gives no centre; it follows from the current point lying on the ellipse at the
        // start angle.
        const double ox = cx - wR * std::cos(t1), oy = cy - hR * std::sin(t1);
        // Steps of about one degree, at least two. The sweep's sign stays in t2 - t1, so a
        // negative sweep runs backwards.
        const int n = std::max(2, static_cast<int>(std::fabs(t2 - t1) / (kPi / 180)));
        for (int k = 1; k <= n; ++k) {
          const double t = t1 + (t2 - t1) * k / n;
          line.push_back(out(ox + wR * std::cos(t), oy + hR * std::sin(t)));
        }
        cx = ox + wR * std::cos(t2), cy = oy + hR * std::sin(t2);
      }
    }
    flush();
  }

  Frame frame_;
  // The frame's size in EMU, the unit in which formulas are computed; only the path walker's
  // output is in points.
  double W_ = 0, H_ = 0;
  std::map<std::string, double> vars_;
  std::vector<Polyline> lines_;
};

inline double SegmentDistance(const Pt& p, const Pt& a, const Pt& b) {
  const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
  // Clamping keeps the nearest point on the segment: for p (7, 4) and the segment (0, 0) to (4,
  // 0), t is cut from 1.75 to 1 and the distance is 5. A segment of no length counts as its first
  // point.
  const double t = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

inline double DistanceTo(const Pt& p, const std::vector<Polyline>& lines) {
  // Stays infinite when there are no points to measure against, so an empty outline never looks
  // close.
  double best = INFINITY;
  for (const auto& line : lines) {
    if (line.size() == 1) best = std::min(best, std::hypot(p.x - line[0].x, p.y - line[0].y));
    for (std::size_t i = 1; i < line.size(); ++i) best = std::min(best, SegmentDistance(p, line[i - 1], line[i]));
  }
  return best;
}

/// The largest distance from points every `step` along `from` to the lines of `to`.
inline double OneWay(const std::vector<Polyline>& from, const std::vector<Polyline>& to, double step) {
  double worst = 0;
  for (const auto& line : from)
    for (std::size_t i = 0; i < line.size(); ++i) {
      worst = std::max(worst, DistanceTo(line[i], to));
      if (i + 1 == line.size()) break;
      const double len = std::hypot(line[i + 1].x - line[i].x, line[i + 1].y - line[i].y);
      // Corners are measured above, so this adds only inner points: a length of 5 with step 2
      // gives 2 and 4. A segment of no length skips the loop and its division. The step must be
      // above zero or the loop never ends.
      for (double s = step; s < len; s += step) {
        const double u = s / len;
        worst = std::max(worst, DistanceTo({line[i].x + u * (line[i + 1].x - line[i].x),
                                            line[i].y + u * (line[i + 1].y - line[i].y)}, to));
      }
    }
  return worst;
}

/// The symmetric distance of two outlines (both ways, sampled every `step`).
inline double Apart(const std::vector<Polyline>& a, const std::vector<Polyline>& b, double step) {
  // Two empty outlines agree; one empty outline against a drawn one is infinitely far apart and
  // fails any finite limit.
  if (a.empty() || b.empty()) return a.empty() && b.empty() ? 0 : INFINITY;
  // Both directions are needed: a path present only in b lies far from a, but measuring from a
  // alone would not notice it.
  return std::max(OneWay(a, b, step), OneWay(b, a, step));
}

}  // namespace presettest
