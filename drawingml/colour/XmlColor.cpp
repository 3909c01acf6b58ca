/*
 * Converts DrawingML colour elements to colour values and back, and copies colour-map attributes
 * into a mapping. Loading picks the element's type by trying casts in turn, builds the base colour
 * and attaches the transform children as modifiers in document order. Saving sends a visitor
 * through the value; it makes one element for the kind of colour it is given, then visits the
 * modifiers and keeps just the alpha. RGB components are stored gamma-encoded, so the linear
 * scrgbClr components are converted on the way in and again on the way out.
 */
#include "drawingml/colour/XmlColor.h"

#include <cmath>
#include <string_view>

#include "drawingml/Item.h"
#include "drawingml/TokenMap.h"
#include "platform/xml/generated/msox_dml.h"

namespace a = msox::ooxml::dml::_2006::main;

namespace dgxio {

namespace {

using color::RGBA;

// Selects how a transform's val is read: as a double, as an integer angle in 60000ths of a degree,
// or not at all, which leaves the modifier's parameter at 0.
enum class Arg { Fraction, Angle, None };

struct TransformReader {
  const char* name;
  Arg arg;
};

// The transform children, by local name; the modifier takes the child's own name.
const TransformReader kTransforms[] = {
    {"tint", Arg::Fraction},     {"shade", Arg::Fraction},    {"alpha", Arg::Fraction},
    {"comp", Arg::None},         {"inv", Arg::None},          {"gray", Arg::None},
    {"alphaOff", Arg::Fraction}, {"alphaMod", Arg::Fraction}, {"hueMod", Arg::Fraction},
    {"hue", Arg::Angle},         {"hueOff", Arg::Angle},      {"sat", Arg::Fraction},
    {"satOff", Arg::Fraction},   {"satMod", Arg::Fraction},   {"lum", Arg::Fraction},
    {"lumOff", Arg::Fraction},   {"lumMod", Arg::Fraction},   {"red", Arg::Fraction},
    {"redOff", Arg::Fraction},   {"redMod", Arg::Fraction},   {"green", Arg::Fraction},
    {"greenOff", Arg::Fraction}, {"greenMod", Arg::Fraction}, {"blue", Arg::Fraction},
    {"blueOff", Arg::Fraction},  {"blueMod", Arg::Fraction},  {"gamma", Arg::None},
    {"invGamma", Arg::None},
};

// Finds the slot by searching the element's attribute table, so one reader serves every transform
// type; -1 when the element has no type information or no val.
int ValSlot(const sbind::Element& e) {
  const sbind::TypeInfo* t = e.type();
  if (!t) return -1;
  for (std::uint16_t i = 0; i < t->attr_count; ++i)
    if (std::string_view(t->attrs[i].local) == "val") return i;
  return -1;
}

// Turns NaN and the infinities into 0 so that they do not enter colour arithmetic.
float Finite(double v) { return std::isfinite(v) ? static_cast<float>(v) : 0.0f; }

// Keeps the modifiers in the order of the child elements. Text, children of other namespaces and
// names not in kTransforms are skipped, and a known transform without a val still gives a
// modifier, with parameter 0.
color::C_mod_list ReadMods(const sbind::Element& e, color::Manager& manager) {
  color::C_mod_list mods;
  for (std::size_t i = 0; i < e.node_count(); ++i) {
    const sbind::Element* child = e.node(i);
    if (!child || child->is_text() || child->ns() != sbind::ns::dml) continue;
    for (const TransformReader& r : kTransforms) {
      if (child->local_name() != r.name) continue;
      float value = 0;
      int slot = ValSlot(*child);
      if (slot >= 0 && r.arg == Arg::Fraction) value = Finite(child->attr_double(slot).value_or(0));
      // A val of 5400000 becomes 90 degrees.
      if (slot >= 0 && r.arg == Arg::Angle) value = Finite(child->attr_i32(slot).value_or(0) / 60000.0);
      vlo::smart_pointer<color::AMod> mod;
      manager.CreateMod(mod, std::string_view(r.name), value);
      mods.Add(mod);
      break;
    }
  }
  return mods;
}

// x to the power 1/2.2 in single precision; components outside the schema's range count as 0 or 1.
float FromLinear(double x) {
  // Written as a negated comparison so that NaN also ends up as 0; it also keeps the logarithm
  // below away from zero and negative input.
  if (!(x > 0)) return 0.0f;
  if (x >= 1) return 1.0f;
  const float p = 0.45454544f;
  // A linear 0.5 comes out as about 0.73.
  return std::exp(p * std::log(static_cast<float>(x)));
}

// The inverse of FromLinear, 0.5 giving about 0.218. Only the lower end is cut off here; a
// component above 1 stays above 1.
float ToLinear(float x) {
  if (!(x > 0)) return 0.0f;
  return std::pow(x, 2.2f);
}

// Holds the state of one save: the value calls back with its kind, that method makes the element,
// and Finish adds the alpha and publishes it in element. Use a new visitor for each value, since
// alpha_ is not cleared between visits.
class SaveVisitor final : public color::AValueVisitor, public color::AModVisitor {
public:
  explicit SaveVisitor(sbind::impl::IOSCOPE* io) : io_(io) {}

  void SchemeEntry(std::int32_t index, const color::C_mod_list& mods) override {
    auto e = Make<a::C_CT_SchemeColor>("schemeClr");
    // An index without a token leaves val unset; the element is written all the same.
    if (auto token = maps::SchemeColor().FindByValue(index)) e->set_val(*token);
    Finish(std::move(e), mods);
  }
  void RGBConstant(const RGBA* c, const color::C_mod_list& mods) override {
    auto e = Make<a::C_CT_ScRgbColor>("scrgbClr");
    e->set_r(ToLinear(c->r));
    e->set_g(ToLinear(c->g));
    e->set_b(ToLinear(c->b));
    Finish(std::move(e), mods);
  }
  void SystemColor(std::int32_t index, const color::C_mod_list& mods) override {
    auto e = Make<a::C_CT_SystemColor>("sysClr");
    if (auto token = maps::SystemColor().FindByValue(index)) e->set_val(*token);
    Finish(std::move(e), mods);
  }
  void Modifier(const vlo::smart_pointer<color::AMod>& mod) override {
    // Later alphas replace earlier ones, so at most one a:alpha is written; the other modifiers
    // are dropped.
    if (mod && mod->GetName() == color::ModName("alpha")) alpha_ = mod;
  }

  std::unique_ptr<sbind::Element> element;

private:
  template <typename T>
  std::unique_ptr<T> Make(std::string_view local) {
    // The cast relies on MakeElement building a T for T::kType. Releasing the base pointer passes
    // ownership to the typed one.
    std::unique_ptr<T> e = io_ ? io_->Create<T>() : std::unique_ptr<T>(static_cast<T*>(sbind::MakeElement(T::kType).release()));
    SetDmlName(e.get(), local);
    return e;
  }
  template <typename T>
  void Finish(std::unique_ptr<T> e, const color::C_mod_list& mods) {
    // The visit has to come before the test of alpha_, because it is what fills alpha_ through
    // Modifier.
    color::C_mod_list::Visit(mods, *this);
    if (alpha_) e->append_alpha().set_val(alpha_->GetParam(0));
    element = std::move(e);
  }

  sbind::impl::IOSCOPE* io_;
  vlo::smart_pointer<color::AMod> alpha_;
};

}  // namespace

// Clears out first, so a null element, a missing manager or an unknown type leaves it empty. A
// missing component counts as 0, and the base colour is always opaque because transparency is
// carried by the alpha modifier.
void XML_color::Load(color::Value& out, const sbind::Element* e) const {
  out.reset();
  if (!e || !manager_) return;
  color::Manager& m = *manager_;
  if (auto* c = sbind::cast<a::C_CT_ScRgbColor>(e)) {
    RGBA rgb{FromLinear(c->get_r().value_or(0)), FromLinear(c->get_g().value_or(0)), FromLinear(c->get_b().value_or(0)), 1};
    m.NewRGB(out, &rgb, ReadMods(*e, m));
  } else if (auto* c = sbind::cast<a::C_CT_SRgbColor>(e)) {
    std::uint32_t v = c->get_val().value_or(0);
    // The value is 0xRRGGBB with red on top, so 0xFF8000 gives 1, 128/255 and 0. These components
    // are used as they are, without the gamma step of scrgbClr.
    RGBA rgb{static_cast<float>(((v >> 16) & 0xFF) / 255.0), static_cast<float>(((v >> 8) & 0xFF) / 255.0),
             static_cast<float>((v & 0xFF) / 255.0), 1};
    m.NewRGB(out, &rgb, ReadMods(*e, m));
  } else if (auto* c = sbind::cast<a::C_CT_HslColor>(e)) {
    // A full turn is 360 * 60000 = 21600000, so a hue of 10800000 becomes 0.5.
    color::HSL hsl{Finite(c->get_hue_attr().value_or(0) / 21600000.0), Finite(c->get_sat_attr().value_or(0)),
                   Finite(c->get_lum_attr().value_or(0))};
    RGBA rgb;
    color::HslToRgb(hsl, rgb);
    rgb.a = 1;
    m.NewRGB(out, &rgb, ReadMods(*e, m));
  } else if (auto* c = sbind::cast<a::C_CT_SystemColor>(e)) {
    // A missing or unknown token falls back to index 0 here and for scheme colours.
    m.NewSystemColor(out, maps::SystemColor().FindByToken(c->get_val()).value_or(0), ReadMods(*e, m));
  } else if (auto* c = sbind::cast<a::C_CT_SchemeColor>(e)) {
    m.NewSchemeEntry(out, maps::SchemeColor().FindByToken(c->get_val()).value_or(0), ReadMods(*e, m));
  } else if (auto* c = sbind::cast<a::C_CT_PresetColor>(e)) {
    // Red is what remains when the preset token is not found.
    RGBA rgb{1, 0, 0, 1};
    if (auto ref = maps::PresetColor().FindByToken(c->get_val()))
      color::FromColorRef(rgb, static_cast<std::uint32_t>(*ref));
    m.NewRGB(out, &rgb, ReadMods(*e, m));
  }
}

void XML_color::LoadChoice(color::Value& out, const sbind::Element* parent) const {
  out.reset();
  if (!parent) return;
  // Children that are no colour leave out empty, so the loop runs on until one gives a value.
  for (std::size_t i = 0; i < parent->node_count() && !out; ++i) Load(out, parent->node(i));
}

std::unique_ptr<sbind::Element> XML_color::Save(sbind::impl::IOSCOPE* io, const color::Value& value) {
  if (!value) return nullptr;
  SaveVisitor v(io);
  value->Accept(v);
  return std::move(v.element);
}

void ColorMapLoad(const a::C_CT_ColorMapping* e, color::Mapping* mapping) {
  if (!e || !mapping) return;
  // The position in this array is the slot number passed to SetMapping, so the order must not
  // change.
  const std::optional<int> slots[12] = {e->get_bg1(),     e->get_tx1(),     e->get_bg2(),     e->get_tx2(),
                                        e->get_accent1(), e->get_accent2(), e->get_accent3(), e->get_accent4(),
                                        e->get_accent5(), e->get_accent6(), e->get_hlink(),   e->get_folHlink()};
  // A slot whose token is not found keeps whatever the mapping already held.
  for (int i = 0; i < 12; ++i)
    if (auto index = maps::ColorSchemeIndex().FindByToken(slots[i])) mapping->SetMapping(i, *index);
}

}  // namespace dgxio
