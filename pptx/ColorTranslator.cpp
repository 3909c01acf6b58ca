/*
 * Turns colour values stored in shape property sets into plain RGB, then into colour values built
 * by the dgxio manager. Construction reads the editor's colour scheme into two places: a theme
 * scheme made by the manager, and table_, where references to scheme entries are looked up. The
 * translate methods read a raw property, Resolve reduces it to 24 bits, and NewRGB passes it on as
 * floats. A colour derived from another property makes ResolveAt and Derived call each other, up
 * to a depth limit.
 */
#include "pptx/ColorTranslator.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "objects/CPRectF.h"

namespace msoxie {

namespace {

namespace c = dgxio::color;

// Property ids of the colours a derived colour can start from.
constexpr std::int32_t kFillColor = 385, kFillBackColor = 387, kLineColor = 448, kLineBackColor = 450,
                       kShadowColor = 513, kLineOn = 508;
constexpr std::uint32_t kWhite = 0xFFFFFF, kBlack = 0, kGrey = 0x808080;

// The editor entries that enter the scheme table before the shadow entry.
const std::array<std::int32_t, 7>& TableEntries() {
  static const std::array<std::int32_t, 7> entries{scheme::kBackground, scheme::kText,  scheme::kTitle,
                                                   scheme::kFill,       scheme::kAccent, scheme::kHyperlink,
                                                   scheme::kFollowedHyperlink};
  return entries;
}

std::uint32_t Channel(std::uint32_t color, int shift) { return (color >> shift) & 0xFF; }

// Applies f to the three low bytes and drops the top byte. Results are joined without masking, so
// f must return at most 255 or it would spill into the next channel.
template <typename F>
std::uint32_t EachChannel(std::uint32_t color, F f) {
  return f(Channel(color, 0)) | (f(Channel(color, 8)) << 8) | (f(Channel(color, 16)) << 16);
}

}  // namespace

// Maps the twelve theme slots onto six editor entries, so several slots share a colour: accent 5
// repeats accent 2, for instance. The title and shadow entries have no slot here and are reachable
// only through table_.
const std::map<std::int32_t, std::int32_t>& CPRZ_color_translator::SlotTable() {
  static const std::map<std::int32_t, std::int32_t> table{
      {c::kAccent1, scheme::kFill},      {c::kAccent2, scheme::kAccent},
      {c::kAccent3, scheme::kHyperlink}, {c::kAccent4, scheme::kFollowedHyperlink},
      {c::kAccent5, scheme::kAccent},    {c::kAccent6, scheme::kHyperlink},
      {c::kHlink, scheme::kHyperlink},   {c::kFolHlink, scheme::kFollowedHyperlink},
      {c::kDk1, scheme::kText},          {c::kLt1, scheme::kBackground},
      {c::kDk2, scheme::kText},          {c::kLt2, scheme::kBackground},
  };
  return table;
}

void CPRZ_color_translator::Create(vlo::smart_pointer<CPRZ_color_translator>& out,
                                   const vlo::smart_pointer<c::Manager>& manager, const CPColorScheme& scheme) {
  out.reset();
  // Without a manager the result stays null, since the constructor dereferences it
  // unconditionally.
  if (!manager) return;
  out = vlo::smart_pointer<CPRZ_color_translator>::adopt(vlo::FINAL_ref_count<CPRZ_color_translator>::Create(manager, scheme));
}

CPRZ_color_translator::CPRZ_color_translator(vlo::smart_pointer<c::Manager> manager, const CPColorScheme& scheme)
    : manager_(std::move(manager)) {
  // Must come first: it fills scheme_, which the loop below writes to.
  manager_->NewScheme(scheme_);
  for (const auto& [slot, entry] : SlotTable()) {
    c::Value value;
    NewRGB(value, scheme.GetColor(entry), {});
    scheme_->SetValue(slot, value);
  }
  for (std::int32_t entry : TableEntries())
    table_[static_cast<std::uint32_t>(entry)] = scheme.GetColor(entry) | 0xFF000000u;
  table_[scheme::kShadow] = scheme.GetColor(scheme::kShadow) | 0xFF000000u;
}

CPRZ_color_translator::~CPRZ_color_translator() {
  // The scheme is released before the manager that made it.
  scheme_.reset();
  manager_.reset();
  table_.clear();
}

void CPRZ_color_translator::NewRGB(c::Value& out, std::uint32_t color, const c::C_mod_list& mods) const {
  const c::RGBA rgb{static_cast<float>(Channel(color, 0)) / 255.0f, static_cast<float>(Channel(color, 8)) / 255.0f,
                    static_cast<float>(Channel(color, 16)) / 255.0f, 1.0f};
  manager_->NewRGB(out, &rgb, mods);
}

std::uint32_t CPRZ_color_translator::Resolve(std::uint32_t value, std::int32_t id, const dgxio::AttrSet& set) const {
  return ResolveAt(value, id, set, 0);
}

std::uint32_t CPRZ_color_translator::ResolveAt(std::uint32_t value, std::int32_t id, const dgxio::AttrSet& set,
                                               int depth) const {
  // Has to precede the flag tests: a top byte of 0xFE or 0xFF would otherwise read as a set of
  // flags. For example, 0xFF112233 becomes 0x112233 and leaves through the plain return below.
  if ((value & 0xFE000000u) == 0xFE000000u) value &= 0x00FFFFFFu;  // plain RGB
  const std::uint32_t flags = value >> 24;
  if ((flags & (0x01 | 0x02 | 0x08 | 0x10)) == 0) {
    if ((flags & 0x04) && (value & 0xFFFFF8u) == 0) {
      auto it = table_.find(flags);
      return it == table_.end() ? kBlack : it->second & 0xFFFFFF;
    }
    return value & 0xFFFFFF;
  }
  // Flag 0x08 wins over 0x10 and takes the key from the low 16 bits; with neither set, the flag
  // byte itself is the key. A key missing from table_ falls back to the low 24 bits stored under
  // id, or black. Only 0x10 without 0x08 reaches Derived.
  if ((flags & 0x08) || !(flags & 0x10)) {
    const std::uint32_t key = (flags & 0x08) ? value & 0xFFFF : flags;
    if (auto it = table_.find(key); it != table_.end()) return it->second & 0xFFFFFF;
    std::uint32_t stored = 0;
    return set.Get(id, true, stored) ? stored & 0xFFFFFF : kBlack;
  }
  return Derived(value, set, depth);
}

// Unpacks a base index from the low byte, an operation from the next and its parameter p from the
// third. With 0x108001F0 the base is the fill colour, the function 1 and p 128, so a channel of
// 200 becomes 200 * 128 / 256 = 100.
std::uint32_t CPRZ_color_translator::Derived(std::uint32_t value, const dgxio::AttrSet& set, int depth) const {
  const std::uint32_t index = value & 0xFF;
  const std::uint32_t control = (value >> 8) & 0xFF;
  const std::uint32_t function = control & 0x0F;
  const std::uint32_t p = (value >> 16) & 0xFF;

  // The base colour: the stored colour of the base property, resolved in turn, or its default.
  std::int32_t baseId = 0;
  std::uint32_t color = kWhite;
  switch (index) {
    case 0xF0: case 0xF4: case 0xF7: case 0xFF: baseId = kFillColor; break;
    case 0xF1: {
      std::int32_t lineOn = 0;
      set.Get(kLineOn, true, lineOn);
      baseId = lineOn != 0 ? kLineColor : kFillColor;
      break;
    }
    case 0xF2: baseId = kLineColor; break;
    case 0xF3: baseId = kShadowColor; break;
    case 0xF5: baseId = kFillBackColor; break;
    case 0xF6: baseId = kLineBackColor; break;
    default: break;
  }
  // An unlisted index leaves baseId at 0 and starts from white without reading a property.
  // Otherwise an unset base gives black for the line, grey for the shadow and white for the rest.
  if (baseId != 0) {
    color = baseId == kLineColor ? kBlack : baseId == kShadowColor ? kGrey : kWhite;
    std::uint32_t stored = 0;
    // A base that leads back to derived colours again and again ends in the default.
    if (depth < kMaxDerivedDepth && set.Get(baseId, true, stored)) color = ResolveAt(stored, baseId, set, depth + 1);
  }

  // The lambda ignores its argument and weighs the whole colour, so all three channels get the
  // same value. The assignment happens only after EachChannel returns, so each call still sees the
  // original colour.
  if (control & 0x80)  // grey
    color = EachChannel(color, [&](std::uint32_t) {
      const double grey = 0.212671 * Channel(color, 0) + 0.71516 * Channel(color, 8) + 0.072169 * Channel(color, 16);
      return static_cast<std::uint32_t>(std::min(grey, 255.0));
    });
  // Runs on the grey result if that bit was set. Function 2 blends towards white as p falls:
  // channel 200 with p 128 gives (25600 + 32385) / 256 = 226. Functions 3 to 5 saturate instead of
  // wrapping, and 6 is a threshold at p.
  color = EachChannel(color, [&](std::uint32_t ch) -> std::uint32_t {
    switch (function) {
      case 1: return ch * p / 256;
      case 2: return (ch * p + (255 - p) * 255) / 256;
      case 3: return std::min<std::uint32_t>(ch + p, 255);
      case 4: return ch > p ? ch - p : 0;
      case 5: return p > ch ? p - ch : 0;
      case 6: return ch < p ? 0 : 255;
      default: return ch;
    }
  });
  // Flips the top bit, moving a channel by 128 either way: 0x20 becomes 0xA0.
  if (control & 0x40) color = EachChannel(color, [](std::uint32_t ch) { return ch ^ 0x80; });
  if (control & 0x20) color = EachChannel(color, [](std::uint32_t ch) { return 255 - ch; });
  return color;
}

// An unset property leaves value at 0, which resolves to black.
void CPRZ_color_translator::TranslateColor(c::Value& out, dgxio::AttrSet& set, std::int32_t id) {
  std::uint32_t value = 0;
  set.Get(id, true, value);
  NewRGB(out, Resolve(value, id, set), {});
}

void CPRZ_color_translator::TranslateColorWithOpacity(c::Value& out, dgxio::AttrSet& set, std::int32_t colorId,
                                                      std::int32_t opacityId) {
  std::uint32_t value = 0;
  set.Get(colorId, true, value);
  const std::uint32_t color = Resolve(value, colorId, set);
  // Opaque unless the property set says otherwise.
  std::int32_t fixed = CPFloatToFixed(1.0f);
  set.Get(opacityId, true, fixed);
  // Written as the fraction the file held, as far as 16.16 kept it.
  const float opacity = static_cast<float>(dgxio::FixedToOpacity(fixed));
  c::C_mod_list mods;
  // The alpha modifier is added only when opacity differs visibly from 1. A fixed value of 32768
  // is 0.5 and gets one; values above 1 are clamped for this test and get none.
  if (std::fabs(std::clamp(CPFixedToFloat(fixed), 0.0f, 1.0f) - 1.0f) > 0.001f) {
    vlo::smart_pointer<c::AMod> alpha;
    manager_->CreateMod(alpha, std::string_view("alpha"), opacity);
    mods.Add(alpha);
  }
  NewRGB(out, color, mods);
}

void CPRZ_color_translator::GetColorScheme(vlo::smart_pointer<c::AScheme>& out) { out = scheme_; }

}  // namespace msoxie
