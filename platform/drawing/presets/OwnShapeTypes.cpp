// Shape-type records of our own, in the catalogue's record form, for the types import produces that
// the catalogue does not cover, and the text-art frames. Where a type draws exactly as a catalogued
// one (the balloon as the rounded-rectangle wedge callout, the perpendicular-line callouts as the
// one-segment callouts), its record takes the catalogued record's children and differs only in its
// id and number, so that the data stays in one place.
#include <deque>
#include <string>
#include <vector>

#include "platform/drawing/presets/ShapeGeometry.h"

namespace drawing::presets {
namespace {

using vml::Attribute;
using vml::Child;
using vml::Item;
using vml::ShapeTypeRecord;

constexpr Attribute kStrokeMiter[] = {{"joinstyle", "miter"}};

// 12: the five-pointed star, its points on an ellipse stretched so that the star fills the frame.
constexpr Attribute kA12[] = {
    {"id", "_x0000_t12"}, {"coordsize", "21600,21600"}, {"o:spt", "12"},
    {"path", "m10800,l13349,8250,21600,8250,14925,13349,17475,21600,10800,16501,4125,21600,6675,13349,,8250,8251,8250xe"}};
constexpr Attribute kA12_1[] = {{"textboxrect", "6675,8250,14925,16501"},
                                {"gradientshapeok", "t"},
                                {"o:connecttype", "custom"},
                                {"o:connectlocs", "10800,0;0,8250;4125,21600;17475,21600;21600,8250"},
                                {"o:connectangles", "270,180,90,90,0"}};
constexpr Child kC12[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:path", kA12_1, {}, {}}};

// 74: the heart, two cubic lobes meeting at the top notch and at the bottom point.
constexpr Attribute kA74[] = {{"id", "_x0000_t74"}, {"coordsize", "21600,21600"}, {"o:spt", "74"},
                              {"path", "m10800,5400c15300,-7200,32850,5400,10800,21600c-11250,5400,6300,-7200,10800,5400xe"}};
constexpr Attribute kA74_1[] = {{"textboxrect", "3600,5400,18000,14400"},
                                {"gradientshapeok", "t"},
                                {"o:connecttype", "custom"},
                                {"o:connectlocs", "10800,5400;10800,21600"},
                                {"o:connectangles", "270,90"}};
constexpr Child kC74[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:path", kA74_1, {}, {}}};

// Text art: the frame the text is set in.
constexpr Attribute kTextArtPath[] = {{"textpathok", "t"}, {"o:connecttype", "rect"}};
constexpr Attribute kTextArtTextPath[] = {{"on", "t"}, {"fitshape", "t"}};
constexpr Child kTextArtChildren[] = {{"v:path", kTextArtPath, {}, {}}, {"v:textpath", kTextArtTextPath, {}, {}}};
constexpr std::string_view kFramePath = "m,l,21600r21600,l21600,xe";

// Types drawn as a catalogued type: {type, catalogued type}.
constexpr int kDerived[][2] = {{17, 62}, {178, 41}, {179, 44}, {180, 47}, {181, 50}};

class OwnRecords {
 public:
  OwnRecords() {
    for (int n = 1; n <= 202; ++n) {
      if (n == 12) records_.push_back({12, kA12, kC12});
      if (n == 74) records_.push_back({74, kA74, kC74});
      for (const auto& d : kDerived)
        if (d[0] == n) Derive(n, d[1]);
      if (IsTextArtType(n)) TextArt(n);
    }
  }
  std::span<const ShapeTypeRecord> All() const { return records_; }

 private:
  std::string_view Keep(std::string s) { return texts_.emplace_back(std::move(s)); }

  // The catalogued record's attributes with this type's id and number.
  void Derive(int n, int from) {
    const ShapeTypeRecord* base = vml::FindShapeTypeRecord(from);
    if (!base) return;
    auto& attrs = attributes_.emplace_back();
    for (Attribute a : base->attributes) {
      if (a.name == "id") a.value = Keep("_x0000_t" + std::to_string(n));
      else if (a.name == "o:spt") a.value = Keep(std::to_string(n));
      attrs.push_back(a);
    }
    records_.push_back({n, attrs, base->children});
  }

  void TextArt(int n) {
    auto& attrs = attributes_.emplace_back();
    attrs = {{"id", Keep("_x0000_t" + std::to_string(n))},
             {"coordsize", "21600,21600"},
             {"o:spt", Keep(std::to_string(n))},
             {"path", kFramePath}};
    records_.push_back({n, attrs, kTextArtChildren});
  }

  std::deque<std::string> texts_;
  std::deque<std::vector<Attribute>> attributes_;
  std::vector<ShapeTypeRecord> records_;
};

const OwnRecords& Own() {
  static const OwnRecords own;
  return own;
}

}  // namespace

std::span<const vml::ShapeTypeRecord> OwnShapeTypeRecords() { return Own().All(); }

const vml::ShapeTypeRecord* FindOwnShapeTypeRecord(int type) {
  for (const auto& r : Own().All())
    if (r.number == type) return &r;
  return nullptr;
}

}  // namespace drawing::presets
