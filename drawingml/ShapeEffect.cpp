/*
 * Converts an outer shadow between its a:outerShdw element and the shadow properties of an
 * attribute set. On import a load step keeps a pointer to the element and reads its colour, and
 * ApplyTo then turns distance and direction into x and y offsets. On export ExtractFrom builds a
 * new element from the set, and the save steps hand out clones of it. Both directions meet in
 * element_, which points either to a loaded element or to the one made_ owns. ShapeEffect passes
 * the work on to the effects in its list.
 */
#include "drawingml/ShapeEffect.h"

#include <cmath>
#include <numbers>

#include "drawingml/colour/XmlColor.h"
#include "platform/drawing/PropertyIds.h"
#include "platform/xml/generated/msox_dml.h"

namespace a = msox::ooxml::dml::_2006::main;

namespace dgxio {

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943278;
constexpr double kDegreesPerRadian = 57.29577951308238;

// A float property in points read as a finite double; 0 when absent or not finite.
double OwnPoints(AttrSet& set, std::int32_t id) {
  auto v = set.Find(id, false);
  if (!v) return 0;
  double d = drawing::prop::BitsFloat(*v);
  return std::isfinite(d) ? d : 0;
}

// The nearest whole value: the offsets are float points worked out from the distance and the
// direction, so a value read comes back within a fraction of a unit of itself.
std::int64_t NearestEmu(double v) {
  if (!std::isfinite(v)) return 0;
  // llround has no defined result outside the 64-bit range, so the value is first clamped just
  // inside the limit of about 9.22e18.
  return static_cast<std::int64_t>(std::llround(std::clamp(v, -9.2e18, 9.2e18)));
}

// The 16.16 tangent of a skew angle in 60000ths of a degree, and back.
std::int32_t SkewToFixed(std::int32_t angle) { return ToFixed(std::tan(angle / 60000.0 * kRadiansPerDegree)); }
std::int32_t FixedToSkew(std::int32_t fixed) {
  // atan gives angles between -90 and 90 degrees: a fixed value of 65536, tangent 1.0, comes back
  // as 45 degrees, or 2700000.
  return static_cast<std::int32_t>(std::llround(std::atan(FromFixed(fixed)) * kDegreesPerRadian * 60000.0));
}

}  // namespace

// Defined here because made_ deletes a type that the header only forward-declares.
OuterShadow::~OuterShadow() = default;

void OuterShadow::LoadShadow(const a::C_CT_OuterShadowEffect* shadow) {
  if (!shadow) return;
  // An element without a colour choice leaves the colour read earlier in place.
  if (shadow->kind_ColorChoice()) XML_color(GetColorManager()).LoadChoice(color, shadow);
  element_ = shadow;
}

void OuterShadow::Load(const sbind::Element* element) { LoadShadow(sbind::cast<a::C_CT_OuterShadowEffect>(element)); }

void OuterShadow::ApplyTo(ThemeProvider* context, AttrSet& set, color::Value placeholder) {
  // Without an element the set stays untouched, including shadow properties written to it earlier.
  if (!element_) return;
  if (color) {
    vlo::smart_pointer<color::AScheme> scheme;
    if (context) context->GetColorScheme(scheme);
    color::RGBA c{0, 0, 0, 1};
    color->ResolveWithPlaceholder(c, scheme.get(), placeholder.get());
    SetColorProperty(c, set, pid::kShadowColor);
    color->ResolveWithPlaceholder(c, scheme.get(), placeholder.get());
    set.Set(pid::kShadowOpacity, OpacityToFixed(c.a));
  }
  double theta = 0.0, d = 10.0;
  if (auto dir = element_->get_dir()) theta = -(*dir / 60000.0 * kRadiansPerDegree);
  // The factor is 1/12700, from EMU to points: a dist of 38100 gives 3 points.
  if (auto dist = element_->get_dist()) d = static_cast<double>(*dist) * 7.874015748031496e-05;
  // The two minus signs cancel, so y follows the sine of dir. With dir 5400000 and 3 points, theta
  // is -90 degrees, x is about 0 and y is 3.
  const double x = std::cos(theta) * d, y = -(std::sin(theta) * d);
  set.Set(pid::kShadowOffsetX, drawing::prop::FloatBits(static_cast<float>(x)));
  set.Set(pid::kShadowOffsetY, drawing::prop::FloatBits(static_cast<float>(y)));
  // ExtractFrom makes an element only when it finds this property at 1.
  set.Set(pid::kShadow, 1);
  if (auto kx = element_->get_kx()) set.Set(pid::kShadowScaleXToY, SkewToFixed(*kx));
  if (auto ky = element_->get_ky()) set.Set(pid::kShadowScaleYToX, SkewToFixed(*ky));
  if (auto sx = element_->get_sx()) set.Set(pid::kShadowScaleXToX, ToFixed(*sx));
  if (auto sy = element_->get_sy()) set.Set(pid::kShadowScaleYToY, ToFixed(*sy));
}

void OuterShadow::ExtractFrom(ThemeProvider* context, AttrSet& set) {
  // Cleared before made_ is released, so that it cannot dangle. When the shadow is off, the return
  // below leaves no element and a later save adds no shadow.
  element_ = nullptr;
  made_.reset();
  std::int32_t on = 0;
  if (!set.Get(pid::kShadow, false, on) || on != 1) return;
  made_ = NewElement<a::C_CT_OuterShadowEffect>(scope);
  element_ = made_.get();
  const double x = OwnPoints(set, pid::kShadowOffsetX), y = OwnPoints(set, pid::kShadowOffsetY);
  const double dist = std::sqrt(x * x + y * y) * 12700.0;
  // atan2 gives -180 to 180 degrees, while dir must not be negative. Offsets of x 0 and y -3 give
  // -90, which becomes 270 degrees, or 16200000.
  double angle = std::atan2(y, x) * kDegreesPerRadian;
  while (angle < 0) angle += 360.0;
  std::int64_t dir = std::llround(angle * 60000.0);
  // An angle just under 360 degrees can round up to a full turn, which is written as 0.
  if (dir >= 21600000) dir -= 21600000;
  made_->set_blurRad(0);
  made_->set_rotWithShape(false);
  made_->set_dist(NearestEmu(dist));
  made_->set_dir(static_cast<std::int32_t>(dir));
  if (set.Has(pid::kShadowColor, false)) {
    vlo::smart_pointer<color::DG_color_translator> translator;
    if (context) context->GetColorTranslator(translator);
    color::Value value;
    if (translator) translator->TranslateColorWithOpacity(value, set, pid::kShadowColor, pid::kShadowOpacity);
    if (auto c = XML_color::Save(scope ? scope->GetIoScope() : nullptr, value)) made_->adopt_node(std::move(c));
  }
  std::int32_t v = 0;
  if (set.Get(pid::kShadowScaleXToY, false, v)) made_->set_kx(FixedToSkew(v));
  if (set.Get(pid::kShadowScaleYToX, false, v)) made_->set_ky(FixedToSkew(v));
  if (set.Get(pid::kShadowScaleXToX, false, v)) made_->set_sx(FromFixed(v));
  if (set.Get(pid::kShadowScaleYToY, false, v)) made_->set_sy(FromFixed(v));
}

namespace {
std::unique_ptr<a::C_CT_OuterShadowEffect> CopyOf(const a::C_CT_OuterShadowEffect* e) {
  if (!e) return nullptr;
  return std::unique_ptr<a::C_CT_OuterShadowEffect>(static_cast<a::C_CT_OuterShadowEffect*>(e->Clone().release()));
}
}  // namespace

std::unique_ptr<sbind::Element> OuterShadow::SaveXml() {
  auto e = CopyOf(element_);
  SetDmlName(e.get(), "outerShdw");
  return e;
}

bool OuterShadow::AddToEffectList(sbind::Element* element) {
  auto* list = sbind::cast<a::C_CT_EffectList>(element);
  if (!list) return false;
  if (element_) list->set_outerShdw(CopyOf(element_));
  // Also true when this item has no element but the list already held a shadow.
  return list->has_outerShdw();
}

// Neither the context nor the set is read; only the id matters. 0x302 gets distance 23000 and 35 %
// opacity, any other id 20000 and 38 %.
void OuterShadow::WriteThemeStyle(std::int32_t id, ThemeProvider*, AttrSet&) {
  made_ = NewElement<a::C_CT_OuterShadowEffect>(scope);
  element_ = made_.get();
  made_->set_blurRad(40000);
  made_->set_dist(id == 0x302 ? 23000 : 20000);
  made_->set_dir(5400000);
  made_->set_rotWithShape(false);
  vlo::smart_pointer<color::Manager> manager = GetColorManager();
  // Without a colour manager the element stays, with its distance and direction but no colour.
  if (!manager) return;
  vlo::smart_pointer<color::AMod> alpha;
  manager->CreateMod(alpha, std::string_view("alpha"), id == 0x302 ? 0.35f : 0.38f);
  color::C_mod_list mods;
  mods.Add(alpha);
  const color::RGBA black{0, 0, 0, 1};
  color::Value value;
  manager->NewRGB(value, &black, mods);
  if (auto c = XML_color::Save(scope ? scope->GetIoScope() : nullptr, value)) made_->adopt_node(std::move(c));
}

const sbind::Element* OuterShadow::GetElement() const { return element_; }

void ShapeEffect::Load(const sbind::Element* element) {
  if (sbind::cast<a::C_CT_EffectList>(element)) LoadEffectList(element);
}

void ShapeEffect::LoadEffectList(const sbind::Element* element) {
  auto* list = sbind::cast<a::C_CT_EffectList>(element);
  if (!list || !list->get_outerShdw()) return;
  auto* shadow = new OuterShadow(scope);
  shadow->LoadShadow(list->get_outerShdw());
  effects.push_back(shadow);
}

void ShapeEffect::ApplyTo(ThemeProvider* context, AttrSet& set, color::Value placeholder) {
  for (ConcreteEffect* e : effects) e->ApplyTo(context, set, placeholder);
}

void ShapeEffect::ExtractFrom(ThemeProvider* context, AttrSet& set) {
  // Each call appends another shadow and then rebuilds all held effects from the set. The list is
  // therefore never empty afterwards, and SaveXml gives an a:effectLst even when the shadow is
  // off, just without an a:outerShdw in it.
  effects.push_back(new OuterShadow(scope));
  for (ConcreteEffect* e : effects) e->ExtractFrom(context, set);
}

std::unique_ptr<sbind::Element> ShapeEffect::SaveXml() {
  if (effects.empty()) return nullptr;
  auto list = NewElement<a::C_CT_EffectList>(scope);
  for (ConcreteEffect* e : effects) e->AddToEffectList(list.get());
  SetDmlName(list.get(), "effectLst");
  return list;
}

std::unique_ptr<sbind::Element> ShapeEffect::SaveEffectStyle() {
  auto style = NewElement<a::C_CT_EffectStyleItem>(scope);
  SetDmlName(style.get(), "effectStyle");
  auto list = SaveXml();
  // The downcast holds because SaveXml returns either null or a C_CT_EffectList.
  if (list) style->set_effectLst(std::unique_ptr<a::C_CT_EffectList>(static_cast<a::C_CT_EffectList*>(list.release())));
  return style;
}

void ShapeEffect::ExtractThemeStyle(std::int32_t id, ThemeProvider* context, AttrSet& set) {
  effects.push_back(new OuterShadow(scope));
  for (ConcreteEffect* e : effects) e->WriteThemeStyle(id, context, set);
}

}  // namespace dgxio
