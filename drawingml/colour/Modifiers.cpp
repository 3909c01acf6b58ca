// Colour modifiers: the table by name, the shared modifier list and the HSL conversions.
#include <cmath>
#include <cstring>

#include "drawingml/colour/Color.h"

namespace dgxio::color {

namespace {

float Clamp1(float x) {
  if (!(x < 1.0f)) return 1.0f;
  if (x <= 0.0f) return 0.0f;
  return x;
}

// Hue results turn round the colour wheel.
float WrapHue(float h) {
  // NaN and infinity have no place on the wheel and become hue 0.
  if (!std::isfinite(h)) return 0.0f;
  float w = std::fmod(h, 1.0f);
  // fmod keeps the sign of its argument, so -0.25 needs a turn added to become 0.75. A tiny
  // negative value can round to exactly 1 here, which the next line takes back to 0.
  if (w < 0.0f) w += 1.0f;
  return w >= 1.0f ? 0.0f : w;
}

// Both conversions clamp their input, so overshoot left by earlier component modifiers is cut off
// here, and a changed luminance or saturation above 1 counts as 1. Alpha passes through untouched.
template <typename F>
void OnHsl(RGBA* c, F change) {
  HSL hsl;
  RgbToHsl(*c, hsl);
  change(hsl);
  float alpha = c->a;
  HslToRgb(hsl, *c);
  c->a = alpha;
}

// Mod::Apply calls its function without a null check, so an unknown name still needs one to call.
void ModNull(RGBA*, float) {}
// The component modifiers set, scale or shift without clamping, and their order matters: alpha 1
// with alphaMod 0.5 and then alphaOff 0.1 gives 0.6, the other way round 0.55.
void ModAlpha(RGBA* c, float v) { c->a = v; }
void ModAlphaMod(RGBA* c, float v) { c->a *= v; }
void ModAlphaOff(RGBA* c, float v) { c->a += v; }
void ModBlue(RGBA* c, float v) { c->b = v; }
void ModBlueMod(RGBA* c, float v) { c->b *= v; }
void ModBlueOff(RGBA* c, float v) { c->b += v; }
void ModGreen(RGBA* c, float v) { c->g = v; }
void ModGreenMod(RGBA* c, float v) { c->g *= v; }
void ModGreenOff(RGBA* c, float v) { c->g += v; }
void ModRed(RGBA* c, float v) { c->r = v; }
void ModRedMod(RGBA* c, float v) { c->r *= v; }
void ModRedOff(RGBA* c, float v) { c->r += v; }
void ModLum(RGBA* c, float v) { OnHsl(c, [v](HSL& h) { h.l = v; }); }
void ModLumMod(RGBA* c, float v) { OnHsl(c, [v](HSL& h) { h.l *= v; }); }
void ModLumOff(RGBA* c, float v) { OnHsl(c, [v](HSL& h) { h.l += v; }); }
void ModSat(RGBA* c, float v) { OnHsl(c, [v](HSL& h) { h.s = v; }); }
void ModSatMod(RGBA* c, float v) { OnHsl(c, [v](HSL& h) { h.s *= v; }); }
// A grey has hue 0, so raising its saturation turns it red: grey 0.5 with satOff 0.5 becomes
// (0.75, 0.25, 0.25).
void ModSatOff(RGBA* c, float v) { OnHsl(c, [v](HSL& h) { h.s += v; }); }
// Hue and hueOff take degrees, so 120 is stored as 1/3, while hueMod takes a plain factor. The
// results must be wrapped because HslToRgb clamps hue and would turn 1.25 into 1 instead of 0.25.
void ModHue(RGBA* c, float v) { OnHsl(c, [v](HSL& h) { h.h = WrapHue(static_cast<float>(v / 360.0)); }); }
void ModHueMod(RGBA* c, float v) { OnHsl(c, [v](HSL& h) { h.h = WrapHue(h.h * v); }); }
void ModHueOff(RGBA* c, float v) { OnHsl(c, [v](HSL& h) { h.h = WrapHue(static_cast<float>(h.h + v / 360.0)); }); }
// Tint and shade mix with white and black in linear light, as the programs that write them do:
// black tinted to 20 % is E7E7E7, not CCCCCC. The components are sRGB.
double ToLinear(float x) {
  const double v = Clamp1(x);
  return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}
float FromLinear(double v) {
  // Catches NaN and the negative values a tint above 1 can give, before they reach the power
  // function.
  if (!(v > 0)) return 0.0f;
  if (v >= 1) return 1.0f;
  return static_cast<float>(v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1 / 2.4) - 0.055);
}
// v is the share of the colour that is kept: 1 leaves it and 0 gives white. Black at 0.2 becomes 0
// * 0.2 + 0.8 = 0.8 in linear light, which encodes to about 0.906, byte 231 (E7).
void ModTint(RGBA* c, float v) {
  for (float* x : {&c->r, &c->g, &c->b}) *x = FromLinear(ToLinear(*x) * v + (1 - v));
}
// The rest of the mix is black, so v = 0 gives black. White at 0.5 encodes to about 0.735, not
// 0.5.
void ModShade(RGBA* c, float v) {
  for (float* x : {&c->r, &c->g, &c->b}) *x = FromLinear(ToLinear(*x) * v);
}
// The sRGB gamma shift and its inverse. Around tint and shade they make them mix the stored
// components as they stand (the older producers' form: gamma, tint, invGamma).
void ModGamma(RGBA* c, float) {
  // Encoding first cancels the decoding inside tint and shade. Black through gamma, tint 0.2 and
  // invGamma comes out at 0.8 (CC).
  for (float* x : {&c->r, &c->g, &c->b}) *x = FromLinear(Clamp1(*x));
}
void ModInvGamma(RGBA* c, float) {
  for (float* x : {&c->r, &c->g, &c->b}) *x = static_cast<float>(ToLinear(*x));
}
void ModGray(RGBA* c, float) {
  // The weights add up to 1, so white stays white. They apply to the stored components, without
  // conversion to linear light.
  float y = static_cast<float>(0.212671 * c->r + 0.71516 * c->g + 0.072169 * c->b);
  c->r = c->g = c->b = y;
}
// The complement: the hue turned half way round.
void ModComp(RGBA* c, float) { OnHsl(c, [](HSL& h) { h.h = WrapHue(h.h + 0.5f); }); }
void ModInv(RGBA* c, float) {
  for (float* x : {&c->r, &c->g, &c->b}) *x = 1 - *x;
}

struct Entry {
  const char* name;
  ModFunction fn;
};

// A modifier can be found by name only through a row here. Matching is exact, including case, so
// "lummod" falls through to kNullEntry.
const Entry kTable[] = {
    {"alpha", ModAlpha},     {"alphaMod", ModAlphaMod}, {"alphaOff", ModAlphaOff}, {"blue", ModBlue},
    {"blueMod", ModBlueMod}, {"blueOff", ModBlueOff},   {"green", ModGreen},       {"greenMod", ModGreenMod},
    {"greenOff", ModGreenOff}, {"red", ModRed},         {"redMod", ModRedMod},     {"redOff", ModRedOff},
    {"lum", ModLum},         {"lumMod", ModLumMod},     {"lumOff", ModLumOff},     {"sat", ModSat},
    {"satMod", ModSatMod},   {"satOff", ModSatOff},     {"hue", ModHue},           {"hueMod", ModHueMod},
    {"hueOff", ModHueOff},   {"tint", ModTint},         {"shade", ModShade},       {"gray", ModGray},
    {"comp", ModComp},       {"inv", ModInv},           {"gamma", ModGamma},       {"invGamma", ModInvGamma},
};
const Entry kNullEntry = {"null", ModNull};

const Entry& Find(std::string_view name) {
  for (const Entry& e : kTable)
    if (name == e.name) return e;
  return kNullEntry;
}

}  // namespace

const char* ModName(std::string_view name) { return Find(name).name; }

vlo::smart_pointer<AMod> MakeMod(std::string_view name, float value) {
  const Entry& e = Find(name);
  // The modifier keeps the table's name pointer, not the caller's text, which may be a temporary
  // such as the local string in Manager::CreateMod.
  return vlo::smart_pointer<AMod>::adopt(vlo::FINAL_ref_count<Mod>::Create(e.name, e.fn, value));
}

// ---- the list ----

C_mod_list::C_mod_list() : impl_(new IMPL) {}
C_mod_list::C_mod_list(const C_mod_list& o) : impl_(o.impl_) { ++impl_->holders; }
C_mod_list& C_mod_list::operator=(const C_mod_list& o) {
  // Lists that already share, including a list assigned to itself, need no change of count.
  if (impl_ != o.impl_) {
    ++o.impl_->holders;
    Drop();
    impl_ = o.impl_;
  }
  return *this;
}
C_mod_list::~C_mod_list() { Drop(); }

void C_mod_list::Drop() {
  if (--impl_->holders == 0) delete impl_;
  // The list is unusable after this: the other methods use impl_ unchecked, so a caller must
  // assign a new one or be the destructor.
  impl_ = nullptr;
}

void C_mod_list::Add(const vlo::smart_pointer<AMod>& mod) {
  if (!mod) return;
  // Splitting before the change keeps the other holders' lists as they were. Only the pointers are
  // copied, so SetParam on a modifier held by both lists shows in both.
  if (impl_->holders > 1) {
    auto* copy = new IMPL;
    copy->mods = impl_->mods;
    --impl_->holders;
    impl_ = copy;
  }
  impl_->mods.push_back(vlo::smart_pointer<AMod>(mod->GetMod()));
}

void C_mod_list::Apply(RGBA* c) const {
  // AMod itself has no Apply, so a modifier that does not implement AApply is passed over.
  for (const auto& m : impl_->mods)
    if (auto* a = dynamic_cast<const AApply*>(m.get())) a->Apply(c);
}

void C_mod_list::Visit(const C_mod_list& list, AModVisitor& visitor) {
  for (const auto& m : list.impl_->mods) visitor.Modifier(m);
}

// ---- HSL ----

void RgbToHsl(const RGBA& c, HSL& out) {
  float r = Clamp1(c.r), g = Clamp1(c.g), b = Clamp1(c.b);
  float mx = std::max({r, g, b}), mn = std::min({r, g, b});
  float l = static_cast<float>((mx + mn) * 0.5);
  float d = mx - mn;
  float h = 0, s = 0;
  // Near-greys keep hue and saturation 0, which also avoids dividing by a zero spread, or by zero
  // for black and white.
  if (std::fabs(d) >= 1e-05) {
    s = l < 0.5 ? static_cast<float>(d / (mx + mn)) : static_cast<float>(d / (2 - (mx + mn)));
    if (mx == r) h = static_cast<float>(((g - b) / d) / 6.0);
    else if (mx == g) h = static_cast<float>(((b - r) / d + 2) / 6.0);
    else h = static_cast<float>(((r - g) / d + 4) / 6.0);
    // Reds that lean towards blue come out negative: (1, 0, 0.5) gives -0.5 / 6, about -0.083, and
    // wraps to 0.917.
    if (h < 0) h += 1;
  }
  out.h = Clamp1(h);
  out.s = Clamp1(s);
  out.l = Clamp1(l);
}

namespace {
// One channel along the wheel: it rises from p to q in the first sixth of a turn, holds q up to
// one half, falls back to p by two thirds and stays there. The shifts bring h plus or minus a
// third back into one turn.
float Channel(float p, float q, double t) {
  if (t < 0) t += 1;
  if (t > 1) t -= 1;
  if (6 * t < 1) return static_cast<float>(p + (q - p) * 6 * t);
  if (2 * t < 1) return q;
  if (3 * t < 2) return static_cast<float>(p + (q - p) * (2.0 / 3.0 - t) * 6);
  return p;
}
}  // namespace

void HslToRgb(const HSL& c, RGBA& out) {
  float h = Clamp1(c.h), s = Clamp1(c.s), l = Clamp1(c.l);
  if (std::fabs(s) < 1e-05) {
    out.r = out.g = out.b = l;
    return;
  }
  // q is the largest channel and p the smallest. For h = 1/3, s = 1, l = 0.5 they are 1 and 0, and
  // the three look-ups a third of a turn apart give pure green.
  float q = l < 0.5 ? l * (1 + s) : l + s - l * s;
  float p = 2 * l - q;
  out.r = Clamp1(Channel(p, q, static_cast<float>(h + 1.0 / 3.0)));
  out.g = Clamp1(Channel(p, q, h));
  out.b = Clamp1(Channel(p, q, static_cast<float>(h - 1.0 / 3.0)));
}

}  // namespace dgxio::color
