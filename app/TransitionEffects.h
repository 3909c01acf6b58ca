#pragma once
// The transition effects as the user interface offers them: one table of the 31 effect numbers a
// slide stores (0-29, 30 a random pick each time), the command id of each effect's gallery item,
// whose string is also the effect's name, and the map from every gallery command id to its effect.
// The gallery and the transition dialog both name effects through this table, so an effect has one
// name wherever it is shown.
#include <cstdint>
#include <map>
#include <string>

namespace transition_effects {

constexpr std::int32_t kCount = 31;
constexpr std::int32_t kRandom = 30;
/// The range of the gallery's command ids.
constexpr std::uint32_t kFirstGalleryId = 40402, kLastGalleryId = 40460;

struct Effect {
  std::int32_t number;
  /// The gallery item that stands for the effect; its string is the effect's name.
  std::uint32_t galleryId;
};

/// The effects in number order (the transition dialog's list order).
const Effect* Table();
/// The gallery item of an effect; 0 for a number outside 0..30.
std::uint32_t GalleryIdOf(std::int32_t effect);
/// The effect's name (the string of its gallery item); empty for a number outside 0..30.
std::u16string NameOf(std::int32_t effect);
/// The map of gallery command ids to effects, in id order. Ids of the range that are not in it
/// (40423 to 40427) have no entry.
const std::map<std::uint32_t, std::int32_t>& GalleryMap();
/// The effect of a gallery command id; 0 for an id without an entry.
std::int32_t EffectOfGalleryId(std::uint32_t id);
/// The first gallery id in id order whose effect is `effect`; -1 for none (also for -1, "mixed").
std::int32_t FirstGalleryIdOf(std::int32_t effect);

}  // namespace transition_effects
