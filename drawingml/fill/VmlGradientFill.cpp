/*
 * Turns a v:fill gradient into two stops plus angle, focus and focus point, moves those to and
 * from an attribute set, and builds a v:fill again. LoadVml or ExtractFrom fills the fields first;
 * ApplyTo and CreateVmlFill then work from them. For a linear shade the sign of the folded angle
 * decides which stop becomes the fill colour, so ApplyTo and ExtractFrom must fold and swap by the
 * same rule or colours change ends on a round trip.
 */
#include "drawingml/fill/VmlGradientFill.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "drawingml/TokenMap.h"
#include "drawingml/colour/VmlColor.h"
#include "platform/xml/generated/msox_vml.h"

namespace v = msox::vml;

namespace dgxio {

std::int32_t LeadingInteger(std::u16string_view s) {
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) negative = s[i++] == u'-';
  std::int64_t n = 0;
  // The magnitude of the smallest 32-bit integer, 2147483648, does not fit in 32 bits itself,
  // hence the 64-bit limit.
  const std::int64_t limit = negative ? -static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::min())
                                      : std::numeric_limits<std::int32_t>::max();
  // Clamping after every digit keeps n * 10 far from 64-bit overflow however long the digit run
  // is; "-99999999999" ends at -2147483648.
  for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i) n = std::min<std::int64_t>(n * 10 + (s[i] - u'0'), limit);
  return static_cast<std::int32_t>(negative ? -n : n);
}

double LeadingNumber(std::u16string_view s) {
  // The longest prefix that may form a number, in ASCII; from_chars reads what it can of it.
  std::string text;
  // Reading stops after 64 characters, so a very long text costs no more than a short one.
  for (char16_t c : s.substr(0, 64)) {
    if (c > 0x7F || !(std::isdigit(static_cast<unsigned char>(c)) || c == u'.' || c == u'-' || c == u'+' || c == u'e' || c == u'E'))
      break;
    text.push_back(static_cast<char>(c));
  }
  std::size_t lead = 0;
  // from_chars does not accept a leading plus, so it is taken off first.
  if (!text.empty() && text[0] == '+') text.erase(0, 1);
  if (!text.empty() && text[0] == '-') lead = 1;
  // A bare leading point gets a zero: ".5" becomes "0.5" and "-.5" becomes "-0.5".
  if (text.size() > lead && text[lead] == '.') text = text.substr(0, lead) + "0" + text.substr(lead);
  double v = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
  // A value beyond the range of double, such as "1e999", also ends as 0.
  if (r.ec != std::errc() || !std::isfinite(v)) return 0;
  return v;
}

namespace {

// An angle in degrees brought into [-180, 180).
double FoldAngle(double a) {
  a = NormalizeAngle(a);
  if (a > 180) a -= 360;
  // The test above leaves exactly 180 in place; it moves to -180 here, because the range is closed
  // at its lower end only.
  if (static_cast<long long>(a) == 180) a = -180;
  return a;
}

std::int32_t TruncatedInt(double v) {
  // Casting a NaN or an out-of-range double to an integer is undefined, so such values are caught
  // or clamped before the cast. The fraction is dropped towards zero: -1.9 gives -1.
  if (!std::isfinite(v)) return 0;
  return static_cast<std::int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
}

}  // namespace

void VmlGradientFill::LoadVml(const sbind::Element* element) {
  auto* e = sbind::cast<v::C_CT_Fill>(element);
  // An element of another type leaves the fields as they were.
  if (!e) return;
  sbind::impl::IOSCOPE* io = scope->GetIoScope();
  vlo::smart_pointer<color::Manager> manager = GetColorManager();
  VML_color reader(manager);
  if (auto o = e->get_on()) on = *o != 0;
  else on.reset();
  std::u16string opacityText = e->get_opacity().value_or(u""), opacity2Text = e->get_opacity2().value_or(u"");
  opacity = VML_color::ParseNumber(io, opacityText);
  secondOpacity = VML_color::ParseNumber(io, opacity2Text);
  const color::RGBA white{1, 1, 1, 1};
  GradientStop first, second{{}, 1.0};
  reader.Parse(first.color, io, e->get_color().value_or(u""), opacityText);
  // A colour that is missing or unreadable becomes opaque white. Without a manager the stop stays
  // colourless, and ApplyTo then leaves the colours out.
  if (!first.color && manager) manager->NewRGB(first.color, &white);
  reader.Parse(second.color, io, e->get_color2().value_or(u""), opacity2Text);
  if (!second.color && manager) manager->NewRGB(second.color, &white);
  stops = {first, second};
  if (auto f = e->get_focus()) focus = LeadingInteger(*f);
  // An empty text still sets the point to 0,0. "0.5,0.25" gives X 0.5 and Y 0.25, while "0.5"
  // alone leaves Y at 0.
  if (auto p = e->get_focusposition()) {
    focusX = 0.0;
    focusY = 0.0;
    if (!p->empty()) {
      focusX = LeadingNumber(*p);
      std::size_t comma = p->find(u',');
      if (comma != std::u16string::npos) focusY = LeadingNumber(std::u16string_view(*p).substr(comma + 1));
    }
  }
  if (auto a = e->get_angle(); a && std::isfinite(*a)) angle = *a;
  // An absent attribute counts as false, so after a load rotate holds a value, unlike "on", which
  // is reset.
  rotate = e->get_rotate().value_or(0) != 0;
  scaled = true;
  radial = e->get_type() == EnumToken(v::C_CT_Fill::kType, "type", "gradientRadial");
}

void VmlGradientFill::ApplyTo(ThemeProvider* context, AttrSet& set, color::Value placeholder) {
  ApplyFilled(set);
  // The focus may be written three times and the last write wins: 0 here, 100 for a radial fill,
  // then the fill's own focus if it has one.
  set.Set(pid::kFillFocus, 0);
  if (radial) {
    set.Set(pid::kFillType, 6);
    for (std::int32_t id : {pid::kFillToLeft, pid::kFillToTop, pid::kFillToRight, pid::kFillToBottom})
      set.Set(id, ToFixed(0.5));
    set.Set(pid::kFillFocus, 100);
  } else {
    set.Set(pid::kFillType, scaled ? 7 : 4);
  }
  // The target rectangle shrinks to a point, left equal to right and top equal to bottom, and
  // needs both coordinates.
  if (focusX && focusY) {
    set.Set(pid::kFillToLeft, ToFixed(*focusX));
    set.Set(pid::kFillToTop, ToFixed(*focusY));
    set.Set(pid::kFillToRight, ToFixed(*focusX));
    set.Set(pid::kFillToBottom, ToFixed(*focusY));
  }
  if (focus) set.Set(pid::kFillFocus, TruncatedInt(*focus));
  if (rotate) set.Set(pid::kFillRotateWithShape, *rotate ? 1 : 0);
  double a = 0;
  if (angle) {
    a = FoldAngle(*angle);
    set.Set(pid::kFillAngle, ToFixed(a));
  }
  // Stops without a colour count as absent.
  std::vector<const GradientStop*> w;
  for (const auto& s : stops)
    if (s.color) w.push_back(&s);
  // With fewer than two coloured stops the type, focus and angle written above stay in the set,
  // without colours.
  if (w.size() < 2) return;
  if (radial) {
    ApplyColor(context, w.front()->color, placeholder, set, pid::kFillColor, pid::kFillOpacity);
    ApplyColor(context, w.back()->color, placeholder, set, pid::kFillBackColor, pid::kFillBackOpacity);
    return;
  }
  // The margin keeps an angle that rounding has pushed just under zero from swapping the colours.
  // An angle of 270 folds to -90, so the first stop goes to the back colour.
  const bool reversed = a < -0.01;
  const std::int32_t firstColor = reversed ? pid::kFillBackColor : pid::kFillColor;
  const std::int32_t firstOpacity = reversed ? pid::kFillBackOpacity : pid::kFillOpacity;
  const std::int32_t lastColor = reversed ? pid::kFillColor : pid::kFillBackColor;
  const std::int32_t lastOpacity = reversed ? pid::kFillOpacity : pid::kFillBackOpacity;
  ApplyColor(context, w.front()->color, placeholder, set, firstColor, firstOpacity);
  ApplyColor(context, w.back()->color, placeholder, set, lastColor, lastOpacity);
  // These follow ApplyColor so that an explicit opacity replaces whatever was put under the same
  // id; each goes to the end its stop was given.
  if (opacity) set.Set(firstOpacity, ToFixed(*opacity));
  if (secondOpacity) set.Set(lastOpacity, ToFixed(*secondOpacity));
}

void VmlGradientFill::ExtractFrom(ThemeProvider* context, AttrSet& set) {
  on = true;
  GradientStop s1{Translate(context, set, pid::kFillColor, pid::kFillOpacity, color::kAccent1), 0.0};
  GradientStop s2{Translate(context, set, pid::kFillBackColor, pid::kFillBackOpacity, color::kBg1), 1.0};
  std::int32_t v = 0;
  if (set.Get(pid::kFillType, true, v) && (v == 5 || v == 6)) radial = true;
  // A set that says nothing about rotation counts as rotating with the shape.
  rotate = set.Get(pid::kFillRotateWithShape, true, v) ? v != 0 : true;
  if (set.Get(pid::kFillFocus, true, v)) focus = v;
  // The exact inverse of ApplyTo: the angle is taken in [-180, 180), and a linear shade whose angle
  // is negative there was swapped on the way in, so it is swapped back.
  double a = FoldAngle(set.Get(pid::kFillAngle, true, v) ? FromFixed(v) : 0.0);
  bool swap = false;
  if (!radial) {
    // Near zero the angle is moved up by one degree, so rounding noise cannot decide the sign, and
    // moved back after the test.
    const bool nudge = std::fabs(a) < 0.01;
    if (nudge) a += 1;
    // A negative focus is the positive one seen from the other end. Focus -50 at angle 0 goes 1,
    // 181, folded to -179; that swaps the stops, and the nudge taken back leaves -180.
    if (focus && *focus < 0) {
      focus = -*focus;
      a = FoldAngle(a + 180);
    }
    swap = a < 0;
    if (nudge) a -= 1;
  }
  // Positions are given anew on a swap, so the list still runs from 0 to 1.
  stops = swap ? std::vector<GradientStop>{{s2.color, 0.0}, {s1.color, 1.0}} : std::vector<GradientStop>{s1, s2};
  angle = NormalizeAngle(a);
  if (set.Get(pid::kFillToLeft, true, v)) focusX = FromFixed(v);
  if (set.Get(pid::kFillToTop, true, v)) focusY = FromFixed(v);
}

bool VmlGradientFill::HasLocalFill(AttrSet& set) {
  // One property of the set's own is enough; inherited values do not count, and neither does a
  // type or focus alone.
  for (std::int32_t id : {pid::kFillColor, pid::kFillBackColor, pid::kFillOpacity, pid::kFillBackOpacity, pid::kFillAngle})
    if (set.Has(id, false)) return true;
  return false;
}

std::unique_ptr<sbind::Element> VmlGradientFill::CreateVmlFill() {
  auto e = NewElement<v::C_CT_Fill>(scope);
  WriteVmlFillCommon(*e);
  e->set_type(EnumToken(v::C_CT_Fill::kType, "type", radial ? "gradientRadial" : "gradient"));
  if (focus) e->set_focus(FormatVmlNumber(*focus) + u"%");
  if (focusX && focusY) e->set_focusposition(FormatVmlNumber(*focusX) + u"," + FormatVmlNumber(*focusY));
  if (rotate) e->set_rotate(*rotate);
  // The angle is written in whole degrees: 45.7 becomes 45.
  if (angle) e->set_angle(TruncatedInt(*angle));
  sbind::impl::IOSCOPE* io = scope ? scope->GetIoScope() : nullptr;
  if (!stops.empty()) {
    VML_color::Texts first = VML_color::Save(io, stops.front().color);
    if (first.color) e->set_color(*first.color);
    if (first.opacity) e->set_opacity(*first.opacity);
    VML_color::Texts last = VML_color::Save(io, stops.back().color);
    if (last.color) e->set_color2(*last.color);
    if (last.opacity) e->set_opacity2(*last.opacity);
  }
  return e;
}

}  // namespace dgxio
