/*
 * Translates between effect numbers and gallery command ids in both directions, starting from one
 * constant table. Going from number to id is a direct index into the table; going from id to
 * number uses a map that is built from the same table on first use and then kept.
 */
#include "app/TransitionEffects.h"

#include "platform/base/Resources.h"

namespace transition_effects {
namespace {

// Row n must hold effect n, because GalleryIdOf uses the effect number as the index and does not
// compare it with the number field.
constexpr Effect kTable[kCount] = {
    {0, 40402},  {1, 40452},  {2, 40453},  {3, 40421},  {4, 40422},  {5, 40447},  {6, 40445},  {7, 40446},
    {8, 40444},  {9, 40449},  {10, 40451}, {11, 40450}, {12, 40448}, {13, 40407}, {14, 40439}, {15, 40436},
    {16, 40437}, {17, 40438}, {18, 40428}, {19, 40429}, {20, 40430}, {21, 40431}, {22, 40432}, {23, 40433},
    {24, 40434}, {25, 40435}, {26, 40408}, {27, 40409}, {28, 40410}, {29, 40411}, {30, 40460},
};

std::map<std::uint32_t, std::int32_t> BuildMap() {
  std::map<std::uint32_t, std::int32_t> map;
  // Every id of the range stands for "no effect" (0) unless the table names it; 40423 to 40427 are
  // not gallery items at all.
  for (std::uint32_t id = kFirstGalleryId; id <= kLastGalleryId; ++id)
    if (id < 40423 || id > 40427) map[id] = 0;
  // This must follow the loop, since it overwrites the zeros: 40421 is first 0 and then becomes 3.
  for (const Effect& e : kTable) map[e.galleryId] = e.number;
  return map;
}

}  // namespace

const Effect* Table() { return kTable; }

std::uint32_t GalleryIdOf(std::int32_t effect) {
  return effect >= 0 && effect < kCount ? kTable[effect].galleryId : 0;
}

std::u16string NameOf(std::int32_t effect) {
  const std::uint32_t id = GalleryIdOf(effect);
  return id ? base::LoadStringOrEmpty(id) : std::u16string();
}

const std::map<std::uint32_t, std::int32_t>& GalleryMap() {
  static const std::map<std::uint32_t, std::int32_t> map = BuildMap();
  return map;
}

std::int32_t EffectOfGalleryId(std::uint32_t id) {
  const auto& map = GalleryMap();
  auto it = map.find(id);
  return it == map.end() ? 0 : it->second;
}

std::int32_t FirstGalleryIdOf(std::int32_t effect) {
  if (effect < 0) return -1;
  // Several ids can map to 0, so effect 0 gives the lowest of them, 40402.
  for (const auto& [id, number] : GalleryMap())
    if (number == effect) return static_cast<std::int32_t>(id);
  return -1;
}

}  // namespace transition_effects
