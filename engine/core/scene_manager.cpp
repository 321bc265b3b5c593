/*
 * Splits a scene change in two: loadScene checks the request and records a name in pending_, and
 * processPending later hands that name to loadNow. loadNow builds the new objects completely
 * before the old ones are destroyed, so a failed build leaves the running scene in place. Failures
 * from either stage end up in lastError_.
 */
#include "engine/core/scene_manager.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace engine {

int SceneManager::buildIndexOf(std::string_view name) const {
    auto it = std::find(buildList_.begin(), buildList_.end(), name);
    return it == buildList_.end() ? -1 : static_cast<int>(it - buildList_.begin());
}

// A refused request leaves an earlier pending one in place.
bool SceneManager::loadScene(std::string_view name) {
    if (buildIndexOf(name) < 0) {
        lastError_ = "scene: '" + std::string(name) +
                     "' is not in the build list (data/build.json); only listed scenes can be loaded";
        logError(lastError_);
        return false;
    }
    pending_ = std::string(name);
    return true;
}

bool SceneManager::loadScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(buildList_.size())) {
        lastError_ = "scene: build index " + std::to_string(buildIndex) + " is out of range (the build list has " +
                     std::to_string(buildList_.size()) + " scenes)";
        logError(lastError_);
        return false;
    }
    pending_ = buildList_[static_cast<std::size_t>(buildIndex)];
    return true;
}

void SceneManager::processPending() {
    if (pending_.empty()) return;
    std::string name = std::move(pending_);
    // Emptied before the load, so a loadScene call made while the scene is being placed is kept
    // for the next pass. The clear() is needed because a moved-from string has unspecified
    // content.
    pending_.clear();
    std::string error;
    if (!loadNow(name, &error)) logError(error);
}

bool SceneManager::loadNow(std::string_view name, std::string* error) {
    const int index = buildIndexOf(name);
    auto fail = [&](std::string msg) {
        lastError_ = msg;
        if (error) *error = std::move(msg);
        return false;
    };
    if (index < 0) return fail("scene: '" + std::string(name) + "' is not in the build list (data/build.json)");
    if (!builder_ || !world_) return fail("scene: no scene builder is installed");
    std::vector<std::unique_ptr<SceneObject>> roots;
    std::string why;
    if (!builder_(std::string(name), roots, why)) return fail(why);
    // Built in full: only now does the previous scene go.
    world_->destroySceneObjects();
    // Name, index and count change before placeScene, so code that runs during placing already
    // reads the new scene.
    lastError_.clear();
    activeName_ = std::string(name);
    activeIndex_ = index;
    ++loads_;
    // Without a current engine the load still goes through; the clock reset, event and
    // notification are skipped.
    if (Engine* e = Engine::tryCurrent()) {
        e->clock().timeSinceLevelLoad = 0;
        e->events().emit("scene", {{"name", activeName_}, {"index", std::int64_t{index}}});
    }
    world_->placeScene(std::move(roots));
    if (Engine* e = Engine::tryCurrent()) e->notifySceneLoaded();
    return true;
}

}  // namespace engine
