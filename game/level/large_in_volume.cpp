/*
 * Swaps a large crate's tag between lost and present as it leaves and enters the volume; a
 * collider with neither tag is left alone.
 */
#include "game/level/large_in_volume.h"

#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "game/level/small_in_volume.h"

namespace game {

void largeInVolume::onTriggerEnter(engine::Collider& other) {
    if (other.object().compareTag(kLargeMissingTag)) other.object().setTag(kLargeCrateTag);
}

void largeInVolume::onTriggerExit(engine::Collider& other) {
    if (other.object().compareTag(kLargeCrateTag)) other.object().setTag(kLargeMissingTag);
}

}  // namespace game
