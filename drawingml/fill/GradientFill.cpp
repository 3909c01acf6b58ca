/*
 * Converts gradients between a:gradFill elements, the fields of the fill object and drawing
 * properties. The properties hold two colours, a focus and an angle, so a three-stop gradient with
 * equal ends is folded into two colours with a focus, and longer lists also go into a separate
 * shade-colour string. ExtractFrom undoes those steps, including the exchange of the two colours
 * that ApplyTo makes for angles above 180 degrees. The two methods mirror each other, so a change
 * to angle, order or focus in one needs its counterpart in the other.
 */
#include "drawingml/fill/GradientFill.h"

#include <algorithm>
#include <cmath>

#include "drawingml/TokenMap.h"
#include "drawingml/colour/XmlColor.h"
#include "platform/drawing/PropertyIds.h"
#include "platform/xml/generated/msox_dml.h"
#include "platform/xml/generated/msox_vml.h"

namespace a = msox::ooxml::dml::_2006::main;

namespace dgxio {

namespace {

// a:path path words and the drawing library's shade paths.
constexpr std::pair<std::string_view, std::int32_t> kShadePaths[] = {
    {"circle", drawing::prop::kShadePathCircle},
    {"rect", drawing::prop::kShadePathRect},
    {"shape", drawing::prop::kShadePathShape}};

std::optional<std::int32_t> ShadePathOfToken(std::optional<int> token) {
  if (!token) return std::nullopt;
  for (auto [word, kind] : kShadePaths)
    if (EnumToken(a::C_CT_PathShadeProperties::kType, "path", word) == *token) return kind;
  return std::nullopt;
}

// Falls back to "rect" when no path is known, so a path gradient is still written with a valid
// word.
std::string_view ShadePathWord(std::optional<std::int32_t> kind) {
  for (auto [word, k] : kShadePaths)
    if (kind && *kind == k) return word;
  return "rect";
}

}  // namespace

// Brings a finite angle into the range from 0 up to but not including 360: -90 gives 270 and 450
// gives 90.
double NormalizeAngle(double v) {
  if (!std::isfinite(v)) return 0;
  v = std::fmod(v, 360.0);  // the same result as stepping by 360, without a loop
  if (v < 0) v += 360;
  // A tiny negative remainder such as -1e-20 rounds to exactly 360 when 360 is added; that has to
  // count as 0.
  if (static_cast<long long>(v) == 360) return 0;
  return v;
}

void GradientFill::LoadXml(const sbind::Element* element) {
  auto* e = sbind::cast<a::C_CT_GradientFillProperties>(element);
  if (!e) return;
  XML_color reader(GetColorManager());
  if (auto* list = e->get_gsLst())
    for (std::size_t i = 0; i < list->count_gs(); ++i) {
      auto* gs = list->item_gs(i);
      GradientStop s;
      double pos = gs->get_pos().value_or(0);
      s.position = std::isfinite(pos) ? pos : 0;
      reader.LoadChoice(s.color, gs);
      stops.push_back(std::move(s));
    }
  // Kept apart from stops because ApplyTo may fold exactly three stops into a mirrored two-colour
  // shade.
  if (stops.size() == 3) threeStops = stops;
  if (auto r = e->get_rotWithShape()) rotateWithShape = *r != 0;
  if (auto* lin = e->get_lin()) {
    // Stored in degrees, 5400000 becoming 90.
    if (auto ang = lin->get_ang()) angle = *ang / 60000.0;
    if (auto s = lin->get_scaled()) scaled = *s != 0;
  } else if (auto* path = e->get_path()) {
    pathForm = true;
    shadePath = ShadePathOfToken(path->get_path());
    if (auto* r = path->get_fillToRect()) {
      focusLeft = r->get_l();
      focusTop = r->get_t();
      // The element measures right and bottom from the opposite edge, while the fields measure
      // from left and top: a right inset of 0.25 is stored as 0.75. SaveXml turns it round again.
      if (auto v = r->get_r()) focusRight = 1 - *v;
      if (auto v = r->get_b()) focusBottom = 1 - *v;
    }
  }
}

void GradientFill::ApplyTo(ThemeProvider* context, AttrSet& set, color::Value placeholder) {
  // Stops without a colour count as absent.
  std::vector<GradientStop> w;
  // Copies into a working list, so that dropping, sorting and folding stops leaves the fill's own
  // list as it was.
  for (const auto& s : stops)
    if (s.color) w.push_back(s);
  bool mirrorable = threeStops.size() == 3 && threeStops[0].color && threeStops[1].color && threeStops[2].color;
  // Colours are compared after resolving, so a scheme colour and an RGB constant of the same shade
  // match.
  if (mirrorable) {
    color::RGBA c0 = Resolve(context, threeStops[0].color, placeholder);
    color::RGBA c2 = Resolve(context, threeStops[2].color, placeholder);
    double sum = 0;
    for (auto [x, y] : {std::pair{c0.r, c2.r}, {c0.g, c2.g}, {c0.b, c2.b}}) {
      double d = (static_cast<int>(UnitToByte(x)) - static_cast<int>(UnitToByte(y))) / 255.0;
      sum += d * d;
    }
    // The distance is taken over byte values: a difference of one step in all three channels gives
    // about 0.0068 and still counts as equal, three steps in one channel give about 0.0118 and do
    // not.
    if (std::sqrt(sum) < 0.01) {
      // Drops the repeated last colour and puts its effect into the focus: a middle stop at 0.5
      // gives 50, one at 0.3 gives 70.
      w.assign(threeStops.begin(), threeStops.end() - 1);
      focus = (1 - w[1].position) * 100;
    }
  }
  ApplyFilled(set);
  // Written first as a default; the path branch and then an explicit focus may overwrite it, so
  // the order of these writes matters.
  set.Set(pid::kFillFocus, 0);
  if (pathForm) {
    set.Set(pid::kFillType, 6);
    // Centres the focus rectangle; the sides that were given replace these halves further down.
    for (std::int32_t id : {pid::kFillToLeft, pid::kFillToTop, pid::kFillToRight, pid::kFillToBottom})
      set.Set(id, ToFixed(0.5));
    set.Set(pid::kFillFocus, 100);
    if (shadePath) set.Set(drawing::prop::kFillShadePath, *shadePath);
  } else {
    set.Set(pid::kFillType, scaled ? 7 : 4);
  }
  const std::pair<const std::optional<double>*, std::int32_t> rect[] = {
      {&focusLeft, pid::kFillToLeft}, {&focusTop, pid::kFillToTop},
      {&focusRight, pid::kFillToRight}, {&focusBottom, pid::kFillToBottom}};
  for (auto [v, id] : rect)
    if (*v) set.Set(id, ToFixed(**v));
  if (focus && std::isfinite(*focus)) set.Set(pid::kFillFocus, static_cast<std::int32_t>(std::clamp(*focus, -1e9, 1e9)));
  if (rotateWithShape) set.Set(pid::kFillRotateWithShape, *rotateWithShape ? 1 : 0);
  double ang = 0;
  if (angle) {
    // DrawingML and the drawing properties count from different directions: 0 becomes 270, 90
    // becomes 180 and 270 becomes 0.
    ang = NormalizeAngle(270 - *angle);
    set.Set(pid::kFillAngle, ToFixed(ang));
  }
  // Type, focus and angle are already set by now; with fewer than two usable colours the colour
  // properties are left alone.
  if (w.size() < 2) return;
  // More than two colours: the shade's two are its ends in the order of position, and every stop
  // goes into fillShadeColors, laid out from the fill colour's end.
  const bool many = w.size() > 2;
  // Equal positions keep their document order, which preserves hard edges between two colours. A
  // two-stop list is not sorted.
  if (many)
    std::stable_sort(w.begin(), w.end(), [](const GradientStop& a, const GradientStop& b) { return a.position < b.position; });
  // Above 180 degrees the ends change places: an a:lin angle of 0 gives 270, so the last stop
  // becomes the fill colour. ExtractFrom makes the same test to change them back.
  bool reversed = !pathForm && ang > 180;
  const GradientStop& fore = reversed ? w.back() : w.front();
  const GradientStop& back = reversed ? w.front() : w.back();
  ApplyColor(context, fore.color, placeholder, set, pid::kFillColor, pid::kFillOpacity);
  ApplyColor(context, back.color, placeholder, set, pid::kFillBackColor, pid::kFillBackOpacity);
  if (!set) return;
  if (!many) {
    // Removes the list of an earlier gradient, which would no longer belong to these two colours.
    set->Remove(drawing::prop::kFillShadeColors);
    return;
  }
  std::vector<drawing::prop::ShadeStop> shade;
  for (std::size_t i = 0; i < w.size(); ++i) {
    // Walking backwards and taking 1 - p keeps the positions ascending: 0, 0.3, 1 turns into 0,
    // 0.7, 1.
    const GradientStop& g = reversed ? w[w.size() - 1 - i] : w[i];
    const double p = std::isfinite(g.position) ? std::clamp(g.position, 0.0, 1.0) : 0.0;
    shade.push_back({color::ToColorRef(Resolve(context, g.color, placeholder)), reversed ? 1 - p : p});
  }
  set->SetString(drawing::prop::kFillShadeColors, drawing::prop::EncodeShadeStops(std::move(shade)));
}

// Reads the two colours first, then the kind of shade, focus and angle, and from these decides
// whether the result is a mirrored triple, a turned pair or a plain list of stops.
void GradientFill::ExtractFrom(ThemeProvider* context, AttrSet& set) {
  on = true;
  GradientStop s1{Translate(context, set, pid::kFillColor, pid::kFillOpacity, color::kAccent1), 0.0};
  GradientStop s2{Translate(context, set, pid::kFillBackColor, pid::kFillBackOpacity, color::kBg1), 1.0};
  std::int32_t type = 0;
  bool hasType = set.Get(pid::kFillType, true, type);
  // Types 5 and 6 both become path gradients. Otherwise only type 4 is unscaled; a missing type
  // counts as scaled.
  if (hasType && (type == 5 || type == 6)) pathForm = true;
  else scaled = !(hasType && type == 4);
  std::int32_t v = 0;
  if (pathForm && set.Get(drawing::prop::kFillShadePath, true, v) && v >= drawing::prop::kShadePathCircle &&
      v <= drawing::prop::kShadePathShape)
    shadePath = v;
  rotateWithShape = set.Get(pid::kFillRotateWithShape, true, v) ? v != 0 : true;
  if (set.Get(pid::kFillFocus, true, v)) focus = v;
  const std::pair<std::optional<double>*, std::int32_t> rect[] = {
      {&focusLeft, pid::kFillToLeft}, {&focusTop, pid::kFillToTop},
      {&focusRight, pid::kFillToRight}, {&focusBottom, pid::kFillToBottom}};
  for (auto [field, id] : rect)
    if (set.Get(id, true, v)) *field = FromFixed(v);
  double ang = set.Get(pid::kFillAngle, true, v) ? FromFixed(v) : 0.0;

  // A focus of 0 is the plain shade that every imported linear gradient carries: mirroring it would
  // write its first colour again at the end.
  if (!pathForm && focus && *focus != 0) {
    double f = *focus / 100;
    bool nudge = std::fabs(ang) < 0.01;
    // Moves an angle of about 0 off the boundary so that the sign test below is clear. With a
    // focus of -50 it goes 1, 181, -179 and swaps; from exactly 0 it would stop at 180 and not
    // swap. The degree is taken off again afterwards.
    if (nudge) ang += 1;
    if (f < 0) {
      f = -f;
      ang += 180;
      if (ang > 180) ang -= 360;
    }
    bool swap = ang < 0;
    if (nudge) ang -= 1;
    const GradientStop& x = swap ? s2 : s1;
    const GradientStop& y = swap ? s1 : s2;
    // The outer colour is repeated at both ends, with the middle at 1 - f: a focus of 70 puts it
    // at 0.3, which ApplyTo folds back into 70.
    threeStops = {{x.color, 0.0}, {y.color, 1 - f}, {x.color, 1.0}};
  } else if (pathForm && focus && std::fabs(*focus) < 0.1) {
    // Despite its name the list holds two stops here, with the back colour first. SaveXml writes
    // it in place of stops.
    threeStops = {{s2.color, 0.0}, {s1.color, 1.0}};
  }
  // The inverse of the import: a shade whose angle was swapped on the way in is swapped back.
  const bool swapped = !pathForm && threeStops.empty() && NormalizeAngle(ang) > 180;
  // Exchanges just the colours; the positions stay 0 and 1.
  if (swapped) std::swap(s1.color, s2.color);
  stops = {s1, s2};
  // Has to follow the assignment of stops, whose end colours it takes over.
  if (threeStops.empty()) TakeShadeColors(set, swapped);
  // Here angle becomes a count of 60000ths of a degree, the form SaveXml writes unchanged: an
  // angle of 0 gives 270 * 60000 = 16200000. ApplyTo, in contrast, works with the degrees that
  // LoadXml stores.
  double n = std::floor(NormalizeAngle(270 - ang) * 60000);
  while (n >= 21600000) n -= 21600000;
  angle = n;
}

// Replaces the two stops with the full stored list, provided it has at least three entries and its
// ends still equal the current fill colours. If a colour was changed since, or is a flagged one,
// the two plain stops stay.
void GradientFill::TakeShadeColors(AttrSet& set, bool swapped) {
  std::u16string text;
  if (!set || set->GetString(drawing::prop::kFillShadeColors, 1, &text) != S_OK) return;
  const std::vector<drawing::prop::ShadeStop> shade = drawing::prop::DecodeShadeStops(text);
  std::uint32_t first = 0, last = 0;
  // The stops hold while the ends are still the shade's own colours.
  if (shade.size() < 3 || !set.Get(pid::kFillColor, true, first) || !set.Get(pid::kFillBackColor, true, last) ||
      drawing::prop::IsFlaggedColor(first) || drawing::prop::IsFlaggedColor(last) ||
      first != shade.front().color || last != shade.back().color)
    return;
  auto m = GetColorManager();
  if (!m) return;
  std::int32_t v = 0;
  const double o0 = set.Get(pid::kFillOpacity, true, v) ? FixedToOpacity(v) : 1.0;
  const double o1 = set.Get(pid::kFillBackOpacity, true, v) ? FixedToOpacity(v) : 1.0;
  std::vector<GradientStop> out;
  for (std::size_t i = 0; i < shade.size(); ++i) {
    // Undoes the layout made by ApplyTo: for a swapped shade the list is read from its end and
    // each position becomes 1 - position.
    const drawing::prop::ShadeStop& st = swapped ? shade[shade.size() - 1 - i] : shade[i];
    GradientStop g;
    g.position = swapped ? 1 - st.position : st.position;
    // The ends reuse the values that ExtractFrom already translated, instead of building new RGB
    // constants from the list.
    if (i == 0) g.color = stops.front().color;
    else if (i + 1 == shade.size()) g.color = stops.back().color;
    else {
      color::RGBA c;
      color::FromColorRef(c, st.color);
      // The list stores no opacity, so it is interpolated between the two ends: from 1 to 0.5, a
      // stop at 0.4 gets 0.8. The stored position is right even when swapped, because it runs from
      // the fill colour's end, where o0 applies.
      c.a = static_cast<float>(o0 + (o1 - o0) * st.position);
      m->NewRGB(g.color, &c);
    }
    out.push_back(std::move(g));
  }
  // Assigned only at the end, since the loop still reads the old front and back.
  stops = std::move(out);
}

bool GradientFill::HasLocalFill(AttrSet& set) {
  for (std::int32_t id : {pid::kFillColor, pid::kFillBackColor, pid::kFillOpacity, pid::kFillBackOpacity, pid::kFillAngle})
    if (set.Has(id, false)) return true;
  return false;
}

// Extraction has to run first, because the lines after it overrule what it read from the set.
void GradientFill::ExtractThemeStyle(std::int32_t code, ThemeProvider* context, AttrSet& set) {
  ExtractFrom(context, set);
  rotateWithShape = true;
  if (code == 0x202 || code == 0x203) {
    pathForm = true;
    return;
  }
  angle = 270.0;
  scaled = code != 3;
}

std::unique_ptr<sbind::Element> GradientFill::CreateVmlFill() { return NewElement<msox::vml::C_CT_Fill>(scope); }

std::unique_ptr<sbind::Element> GradientFill::SaveXml() {
  auto e = NewElement<a::C_CT_GradientFillProperties>(scope);
  SetDmlName(e.get(), "gradFill");
  sbind::impl::IOSCOPE* io = scope ? scope->GetIoScope() : nullptr;
  auto& list = e->ensure_gsLst();
  // A filled threeStops takes precedence, since it already describes the whole gradient including
  // its repeated or turned ends.
  for (const auto& s : threeStops.empty() ? stops : threeStops) {
    auto& gs = list.append_gs();
    gs.set_pos(s.position);
    // A stop without a colour is still written with its position; otherwise the new element passes
    // into the stop's ownership.
    if (auto c = XML_color::Save(io, s.color)) gs.adopt_node(std::move(c));
  }
  if (rotateWithShape) e->set_rotWithShape(*rotateWithShape);
  if (pathForm) {
    auto& path = e->ensure_path();
    path.set_path(EnumToken(a::C_CT_PathShadeProperties::kType, "path", ShadePathWord(shadePath)));
    auto& r = path.ensure_fillToRect();
    if (focusLeft) r.set_l(*focusLeft);
    if (focusTop) r.set_t(*focusTop);
    // Turns the distance from the left or top back into an inset from the opposite edge, so 0.75
    // is written as 0.25.
    if (focusRight) r.set_r(1 - *focusRight);
    if (focusBottom) r.set_b(1 - *focusBottom);
  } else {
    auto& lin = e->ensure_lin();
    lin.set_scaled(scaled);
    // Limited before the cast, because converting a double outside the integer's range is
    // undefined; an angle that is not finite is left out.
    if (angle && std::isfinite(*angle)) lin.set_ang(static_cast<std::int32_t>(std::clamp(*angle, -2147483648.0, 2147483647.0)));
  }
  return e;
}

}  // namespace dgxio
