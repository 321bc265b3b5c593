/*
 * Sets up a level scene in one pass at creation. The stored truck choice and the level's entry,
 * one number that names both a start point and a goal marker, decide what is spawned and where.
 * The truck comes first, then the camera behind it, the goal marker and the level's road block. A
 * missing piece is logged and the remaining steps still run. Afterwards LevelHud reads the truck
 * and the goal through currentVehicle and goalPoint, either of which may be null.
 */
#include "game/level/level_manager.h"

#include <algorithm>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/store/settings.h"
#include "game/catalogue/level_table.h"
#include "game/catalogue/progress_keys.h"
#include "game/catalogue/vehicle_table.h"
#include "vehicle/spawn.h"
#include "vehicle/vehicle_controller.h"
#include "vehicle/vehicle_settings.h"

namespace game {

namespace {

template <class T>
T* at(const std::vector<engine::Ref<T>>& list, int i) {
    // An index outside the list and an empty reference both come back as null, so callers need a
    // single check.
    return i >= 0 && i < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(i)].get() : nullptr;
}

}  // namespace

int LevelManager::GetLevelInfo(int index) const {
    if (levels.empty()) return 0;
    // Out-of-range numbers take the nearest entry: of five entries, 7 reads the last and -1 the
    // first. An empty list gives 0, which means start point 0 and goal marker 0.
    return levels[static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(levels.size()) - 1))];
}

vehicle::VehicleController* LevelManager::currentVehicle() const { return currentVehiclePrefab.get(); }

void LevelManager::onCreate() {
    const std::string where = "LevelManager " + object().path() + ": ";
    currentSelelectIndex = engine::settings().getInt(keys::kVehicleSelect, keys::kVehicleSelectDefault);
    levelSelect = LevelTable::LocalLevel();

    // The level's inputs are authored together; a gap in them is an authoring fault, said once
    // here, and whatever can still be set up is.
    VehicleTable* table = m_VehicleTable.get();
    const engine::TemplateRef* truck = nullptr;
    if (!table || table->vehicleInfoItems.empty()) {
        engine::logError(where + "no vehicle table with trucks");
    } else {
        // The fallback changes only this copy; currentSelelectIndex keeps the stored number.
        int index = currentSelelectIndex;
        if (index < 0 || index >= static_cast<int>(table->vehicleInfoItems.size())) {
            engine::logError(where + "stored truck index " + std::to_string(index) + " is not in the vehicle table of " +
                             std::to_string(table->vehicleInfoItems.size()) + "; driving truck 0");
            index = 0;
        }
        truck = &table->vehicleInfoItems[static_cast<std::size_t>(index)].prefab;
    }
    if (levels.empty()) engine::logError(where + "no level entries");
    const int entry = this->entry();

    engine::SceneObject* start = startPoint();
    if (!start) engine::logError(where + "entry " + std::to_string(entry) + " names start point " +
                                 std::to_string(entry / 10) + ", but there are " + std::to_string(spawnPoints.size()));
    if (start && truck) {
        const glm::vec3 pos = start->transform().position() + glm::vec3(0.f, kSpawnLift, 0.f);
        currentVehiclePrefab = vehicle::spawn(*truck, pos, start->transform().rotation());
    }

    if (vehicle::VehicleController* v = currentVehiclePrefab.get()) {
        if (engine::render::Camera* cam = engine::render::Camera::main()) {
            const glm::vec3 p = v->transform().position();
            const glm::vec3 f = v->transform().forward();
            engine::Transform& ct = cam->transform();
            // The position has to be set before lookAt, which aims from wherever the camera
            // stands. Subtracting along the truck's forward direction puts it behind the truck.
            ct.setPosition(p + glm::vec3(0.f, kCameraUp, 0.f) - kCameraBack * f);
            ct.lookAt(p);
        }
    }

    if (engine::SceneObject* goal = goalPoint())
        goal->setActive(true);
    else
        engine::logError(where + "entry " + std::to_string(entry) + " names goal marker " + std::to_string(entry % 10) +
                         ", but there are " + std::to_string(targetPoints.size()));

    // A list shorter than the level number is allowed and logs nothing: that level simply has no
    // road block.
    if (static_cast<int>(roadBlocks.size()) > levelSelect)
        if (engine::SceneObject* block = at(roadBlocks, levelSelect)) block->setActive(true);

    vehicle::setController(vehicle::ControllerType::Mobile);
}

// The tens pick the start point: entry 23 is start 2 with goal 3, and entry 7 is start 0 with goal
// 7.
engine::SceneObject* LevelManager::startPoint() const { return at(spawnPoints, entry() / 10); }

// The units pick the goal marker, so an entry can reach only the first ten.
engine::SceneObject* LevelManager::goalPoint() const { return at(targetPoints, entry() % 10); }

}  // namespace game
