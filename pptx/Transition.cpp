/*
 * Translates between a slide's p:transition element and the editor's animation settings. On import
 * ApplyTo merges the bound element into a copy of the page's settings and stores the copy back,
 * with ReadEffect choosing the effect number. On export ExtractFrom must run first, since Save
 * builds the new element from the settings it copied, and WriteEffect adds the child for the
 * effect. The two effect switches mirror each other, so a number changed in one has to change in
 * the other.
 */
#include "pptx/Transition.h"

#include <algorithm>
#include <string_view>

#include "document/CPAnimationSettings.h"
#include "document/CPSlide.h"
#include "platform/xml/generated/msox_pml.h"

namespace msoxie {

namespace pml = msox::ooxml::pml::_2006::main;

namespace {
// Enumerated attributes arrive as 1-based positions in their schema's list of words.
// ST_Direction: horz 1, vert 2; ST_TransitionInOutDirectionType: out 1, in 2.
constexpr int kVert = 2, kIn = 2;
constexpr int kLeft = 1, kUp = 2, kRight = 3, kDown = 4;  // ST_TransitionSideDirectionType
constexpr int kLeftUp = 1, kRightUp = 2, kLeftDown = 3, kRightDown = 4;  // ST_TransitionCornerDirectionType
constexpr int kSlow = 1, kMedium = 2, kFast = 3;     // ST_TransitionSpeed

// The editor's speeds.
constexpr std::int32_t kSpeedSlow = 0, kSpeedMedium = 1, kSpeedFast = 2;

std::optional<std::int32_t> CoverEffect(const pml::C_CT_EightDirectionTransition& cover) {
  const auto dir = cover.get_dir();
  // A cover without a direction moves left, the same effect as "l"; WriteEffect relies on this
  // when it writes effect 6 with no direction.
  if (!dir) return 6;
  // Compared as written, exactly: any other text has no editor effect.
  static constexpr struct {
    std::u16string_view text;
    std::int32_t effect;
  } kCover[] = {{u"u", 5}, {u"l", 6}, {u"r", 7}, {u"d", 8}, {u"lu", 9}, {u"ru", 10}, {u"rd", 11}, {u"ld", 12}};
  for (const auto& c : kCover)
    if (*dir == c.text) return c.effect;
  return std::nullopt;
}
}  // namespace

Transition::Transition(PartRoot* root) : PItem(root) {}
Transition::~Transition() = default;

// Zero is a real effect (cut), so "no editor effect" is an empty optional and callers must test
// for presence, not for a non-zero value.
std::optional<std::int32_t> Transition::ReadEffect(const Element& e) {
  switch (e.kind_choice0()) {
    case pml::C_CT_SlideTransition::kchoice0_cut:
      return 0;
    case pml::C_CT_SlideTransition::kchoice0_blinds:
      return e.get_blinds()->get_dir() == kVert ? 2 : 1;
    case pml::C_CT_SlideTransition::kchoice0_checker:
      // Checker shares effects 1 and 2 with blinds, so a checker that is read in is written back
      // as blinds.
      return e.get_checker()->get_dir() == kVert ? 2 : 1;
    case pml::C_CT_SlideTransition::kchoice0_zoom:
      return e.get_zoom()->get_dir() == kIn ? 3 : 4;
    case pml::C_CT_SlideTransition::kchoice0_cover:
      return CoverEffect(*e.get_cover());
    case pml::C_CT_SlideTransition::kchoice0_dissolve:
      return 13;
    case pml::C_CT_SlideTransition::kchoice0_newsflash:
      return 14;
    case pml::C_CT_SlideTransition::kchoice0_circle:
      return 15;
    case pml::C_CT_SlideTransition::kchoice0_diamond:
      return 16;
    case pml::C_CT_SlideTransition::kchoice0_plus:
      return 17;
    case pml::C_CT_SlideTransition::kchoice0_split: {
      const pml::C_CT_SplitTransition* split = e.get_split();
      const bool vertical = split->get_orient() == kVert;
      const bool in = split->get_dir() == kIn;
      // Horizontal in and out are 18 and 19, vertical in and out 20 and 21. A split with neither
      // vert nor in set falls to 19, the case written back with no attributes.
      return vertical ? (in ? 20 : 21) : (in ? 18 : 19);
    }
    case pml::C_CT_SlideTransition::kchoice0_strips:
      // An absent direction counts as left-up and gives 23. The numbers do not follow the schema
      // order: right-up is position 2 but effect 25.
      switch (e.get_strips()->get_dir().value_or(kLeftUp)) {
        case kLeftDown: return 22;
        case kRightDown: return 24;
        case kRightUp: return 25;
        default: return 23;
      }
    case pml::C_CT_SlideTransition::kchoice0_wipe:
      switch (e.get_wipe()->get_dir().value_or(kLeft)) {
        case kDown: return 26;
        case kRight: return 28;
        case kUp: return 29;
        default: return 27;
      }
    case pml::C_CT_SlideTransition::kchoice0_random:
      return 30;
    default:  // none, or comb, fade, pull, push, randomBar, wedge, wheel
      return std::nullopt;
  }
}

// Directions that ReadEffect assumes for a missing attribute are not written: effect 27 is a bare
// wipe, while 28 needs its direction set to right.
void Transition::WriteEffect(Element& e, std::int32_t effect) {
  switch (effect) {
    case 0: e.ensure_cut(); break;
    case 1: e.ensure_blinds(); break;
    case 2: e.ensure_blinds().set_dir(kVert); break;
    case 3: e.ensure_zoom().set_dir(kIn); break;
    case 4: e.ensure_zoom(); break;
    case 5: e.ensure_cover().set_dir(u"u"); break;
    case 6: e.ensure_cover(); break;
    case 7: e.ensure_cover().set_dir(u"r"); break;
    case 8: e.ensure_cover().set_dir(u"d"); break;
    case 9: e.ensure_cover().set_dir(u"lu"); break;
    case 10: e.ensure_cover().set_dir(u"ru"); break;
    case 11: e.ensure_cover().set_dir(u"rd"); break;
    case 12: e.ensure_cover().set_dir(u"ld"); break;
    case 13: e.ensure_dissolve(); break;
    case 14: e.ensure_newsflash(); break;
    case 15: e.ensure_circle(); break;
    case 16: e.ensure_diamond(); break;
    case 17: e.ensure_plus(); break;
    // Only the direction is set, because a split without an orientation is read as horizontal.
    case 18: e.ensure_split().set_dir(kIn); break;
    case 19: e.ensure_split(); break;
    case 20: {
      pml::C_CT_SplitTransition& split = e.ensure_split();
      split.set_orient(kVert);
      split.set_dir(kIn);
      break;
    }
    case 21: e.ensure_split().set_orient(kVert); break;
    case 22: e.ensure_strips().set_dir(kLeftDown); break;
    case 23: e.ensure_strips(); break;
    case 24: e.ensure_strips().set_dir(kRightDown); break;
    case 25: e.ensure_strips().set_dir(kRightUp); break;
    case 26: e.ensure_wipe().set_dir(kDown); break;
    case 27: e.ensure_wipe(); break;
    case 28: e.ensure_wipe().set_dir(kRight); break;
    case 29: e.ensure_wipe().set_dir(kUp); break;
    case 30: e.ensure_random(); break;
    default: break;
  }
}

// Settings are stored twice: first with just the hidden flag, so a page without a transition
// element still gets it, then again with the element's values added to the same copy.
void Transition::ApplyTo(CPSlide* page, bool isShown) {
  if (!page) return;
  CPAnimationSettings copy = page->GetAnimationSettings();
  shown = isShown;
  copy.SetHidden(!isShown);
  page->SetAnimationSettings(copy);
  if (!element) return;

  const std::optional<std::int32_t> effect = ReadEffect(*element);
  // An absent advClick means a click advances. An absent advTm leaves the page's advance time as
  // it was; a present one loses its fraction, so 2500 ms becomes 2 s. The largest unsigned 32-bit
  // value gives 4294967 s, which fits the signed result.
  copy.SetAdvanceOnClick(element->get_advClick().value_or(1) != 0);
  // Milliseconds in the file, whole seconds in the editor. A value that is no unsigned 32-bit
  // number reads as absent.
  if (const auto ms = element->get_advTm())
    copy.SetAdvanceTime(static_cast<std::int32_t>(*ms / 1000));
  switch (element->get_spd().value_or(kFast)) {
    case kSlow: copy.speed = kSpeedSlow; break;
    case kMedium: copy.speed = kSpeedMedium; break;
    default: copy.speed = kSpeedFast; break;
  }
  // Without a matching editor effect the page keeps the one it had, though the timing and speed
  // above still apply.
  if (effect) copy.effect = *effect;
  page->SetAnimationSettings(copy);
}

void Transition::ExtractFrom(CPSlide* page) {
  if (!page) return;
  // Save works from this copy, so later changes to the page do not reach the written element until
  // ExtractFrom runs again.
  settings = std::make_unique<CPAnimationSettings>(page->GetAnimationSettings());
  shown = !settings->IsHidden();
}

std::unique_ptr<Transition::Element> Transition::Save() {
  if (!settings) return nullptr;
  auto e = GetIoScope()->Create<pml::C_CT_SlideTransition>();
  if (!settings->IsAdvanceOnClick()) e->set_advClick(false);
  if (settings->IsAdvanceOnTime()) {
    // Negative times count as 0, and the product is formed in 64 bits before it is capped:
    // 5,000,000 s would be 5,000,000,000 ms, above the unsigned 32-bit limit, and is written as
    // 4294967295.
    const std::int64_t ms = std::int64_t{std::max(0, settings->GetAdvanceTime())} * 1000;
    e->set_advTm(static_cast<std::uint32_t>(std::min<std::int64_t>(ms, 0xFFFFFFFF)));
  }
  // Fast is left out, as ApplyTo reads a missing speed as fast; any value other than slow or
  // medium is treated the same way.
  if (settings->speed == kSpeedSlow)
    e->set_spd(kSlow);
  else if (settings->speed == kSpeedMedium)
    e->set_spd(kMedium);
  // An effect number outside 0 to 30 adds no child, and the element is still returned with its
  // timing and speed.
  WriteEffect(*e, settings->effect);
  return e;
}

}  // namespace msoxie
