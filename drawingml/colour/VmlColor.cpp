/*
 * Turns a VML colour text and its opacity text into a colour value, and writes such a value back
 * as two texts. Reading tests the colour text in a fixed order: a leading "#" means hexadecimal, a
 * trailing "]" a scheme entry, and what is left is looked up by name. The opacity is read first,
 * because the modifier list has to be ready when the value is made. For writing, the value is
 * handed a visitor, which receives the kind of colour with its modifier list and gathers both
 * texts.
 */
#include "drawingml/colour/VmlColor.h"

#include <limits>
#include <map>

#include "platform/base/Utf.h"

namespace dgxio {

namespace {

// The sixteen colour names of VML, with the colours of the HTML basic colour names (COLORREF).
const std::map<std::u16string, std::uint32_t>& ColorNames() {
  // The bytes run blue, green, red from the top, so red is 0x0000FF and blue 0xFF0000.
  static const std::map<std::u16string, std::uint32_t> names = {
      {u"aqua", 0xFFFF00},   {u"teal", 0x808000},  {u"blue", 0xFF0000},    {u"navy", 0x800000},
      {u"yellow", 0x00FFFF}, {u"olive", 0x008080}, {u"lime", 0x00FF00},    {u"green", 0x008000},
      {u"fuchsia", 0xFF00FF}, {u"purple", 0x800080}, {u"red", 0x0000FF},    {u"maroon", 0x000080},
      {u"white", 0xFFFFFF},  {u"gray", 0x808080},  {u"silver", 0xC0C0C0}, {u"black", 0x000000}};
  return names;
}

// The leading decimal digits of a text, saturated at the largest 32-bit value; 0 without digits.
std::int32_t LeadingDigits(std::u16string_view s) {
  std::int64_t n = 0;
  for (char16_t c : s) {
    if (c < u'0' || c > u'9') break;
    // Capping at each step keeps n at or below 2147483647, so n * 10 + 9 fits in 64 bits however
    // long the text is; "99999999999" gives 2147483647.
    n = std::min<std::int64_t>(n * 10 + (c - u'0'), std::numeric_limits<std::int32_t>::max());
  }
  return static_cast<std::int32_t>(n);
}

class SaveVmlVisitor final : public color::AValueVisitor, public color::AModVisitor {
public:
  // The index is ignored and black written in its place, but the modifiers are still visited so
  // that an alpha reaches the opacity text.
  void SchemeEntry(std::int32_t, const color::C_mod_list& mods) override {
    texts.color = u"#000000";
    color::C_mod_list::Visit(mods, *this);
  }
  void SystemColor(std::int32_t, const color::C_mod_list& mods) override {
    texts.color = u"#000000";
    color::C_mod_list::Visit(mods, *this);
  }
  void RGBConstant(const color::RGBA* c, const color::C_mod_list& mods) override {
    static const char16_t kHex[] = u"0123456789abcdef";
    std::u16string text = u"#";
    for (float v : {c->r, c->g, c->b}) {
      std::uint8_t b = UnitToByte(v);
      text.push_back(kHex[b >> 4]);
      text.push_back(kHex[b & 0xF]);
    }
    texts.color = text;
    color::C_mod_list::Visit(mods, *this);
  }
  void Modifier(const vlo::smart_pointer<color::AMod>& mod) override {
    // Each alpha overwrites the one before, which is how the last one wins; without any the
    // opacity stays unset.
    if (mod && mod->GetName() == color::ModName("alpha")) texts.opacity = FormatVmlNumber(mod->GetParam(0));
  }

  VML_color::Texts texts;
};

}  // namespace

std::optional<std::uint32_t> FindVmlColorName(std::u16string_view name) {
  const auto& names = ColorNames();
  auto it = names.find(std::u16string(name));
  if (it == names.end()) return std::nullopt;
  return it->second;
}

std::u16string FormatVmlNumber(double v) { return base::Latin1ToUtf16(sbind::utils::FormatVmlNumber(v)); }

std::optional<double> VML_color::ParseNumber(sbind::impl::IOSCOPE*, std::u16string_view text) {
  if (text.empty()) return std::nullopt;
  return sbind::utils::ParseVmlNumber(base::Utf16ToUtf8(text));
}

void VML_color::ParseOpacity(color::C_mod_list& out, sbind::impl::IOSCOPE* io, std::u16string_view opacity) const {
  out = color::C_mod_list();
  auto x = ParseNumber(io, opacity);
  if (!x || !manager_) return;
  vlo::smart_pointer<color::AMod> mod;
  manager_->CreateMod(mod, std::string_view("alpha"), static_cast<float>(*x));
  out.Add(mod);
}

void VML_color::Parse(color::Value& out, sbind::impl::IOSCOPE* io, std::u16string_view t,
                      std::u16string_view opacity) const {
  out.reset();
  if (!manager_) return;
  color::C_mod_list mods;
  ParseOpacity(mods, io, opacity);
  if (t.empty()) return;
  if (t.front() == u'#') {
    std::u16string digits;
    // The short form doubles each digit, "#f80" becoming "ff8800"; any other length is passed on
    // as it stands after the "#".
    if (t.size() == 4)
      for (char16_t c : t.substr(1)) digits.append(2, c);
    else
      digits = t.substr(1);
    // The hexadecimal converter gives a number for any text: what it cannot read is 0 (black).
    std::uint32_t v = sbind::utils::ParseHex(base::Utf16ToUtf8(digits)).value_or(0);
    // Red is the high byte here, the reverse of a COLORREF: "ff8000" gives 1, 128/255 and 0. The
    // masks drop anything above 24 bits, and alpha stays 1 because the opacity travels in mods.
    color::RGBA c{((v >> 16) & 0xFF) / 255.0f, ((v >> 8) & 0xFF) / 255.0f, (v & 0xFF) / 255.0f, 1.0f};
    manager_->NewRGB(out, &c, mods);
    return;
  }
  // "fill [3]" gives entry 3: the digits are read from after the first "[", and the word before it
  // is not looked at.
  if (t.back() == u']') {
    std::size_t open = t.find(u'[');
    if (open == std::u16string_view::npos) return;
    manager_->NewSchemeEntry(out, LeadingDigits(t.substr(open + 1)));
    return;
  }
  // A name missing from the table keeps this black, so an unknown word still yields a colour.
  color::RGBA c{0, 0, 0, 1};
  if (auto ref = FindVmlColorName(t)) color::FromColorRef(c, *ref);
  manager_->NewRGB(out, &c, mods);
}

VML_color::Texts VML_color::Save(sbind::impl::IOSCOPE*, const color::Value& value) {
  SaveVmlVisitor visitor;
  if (value) value->Accept(visitor);
  return visitor.texts;
}

}  // namespace dgxio
