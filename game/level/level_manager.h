#pragma once
// LevelManager: the level setup, one per level scene. A scene hosts several levels; the local level
// (LevelTable::LocalLevel()) picks one entry of `levels`, a two-digit code: its tens select the start
// point, its units the goal marker. On creation it spawns the stored truck 0.8 m above that start
// point, puts the main camera 6.8 m above and 3 m behind it, switches on the goal marker and the
// local level's road block, and asks the vehicle package for its mobile controls.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace vehicle {
class VehicleController;
}

namespace game {

class VehicleTable;

class LevelManager : public engine::Component {
public:
    /// The scene's truck catalogue (the same templates, in the same order, as the menu's).
    engine::Ref<VehicleTable> m_VehicleTable;
    /// The local level this scene is showing.
    int levelSelect = 0;
    /// Start points: their world position and rotation.
    std::vector<engine::Ref<engine::SceneObject>> spawnPoints;
    /// Goal markers, inactive as authored; an entry's units reach the first ten.
    std::vector<engine::Ref<engine::SceneObject>> targetPoints;
    /// One entry per local level: tens = start point, units = goal marker.
    std::vector<int> levels;
    /// One road block per local level, inactive as authored; may be empty.
    std::vector<engine::Ref<engine::SceneObject>> roadBlocks;

    static constexpr float kSpawnLift = 0.8f;
    static constexpr float kCameraUp = 6.8f;
    static constexpr float kCameraBack = 3.f;

    void onCreate() override;

    /// The truck spawned for this level, or null.
    [[nodiscard]] vehicle::VehicleController* currentVehicle() const;
    /// `levels` at `index` clamped to 0 .. length - 1 (0 when there are none).
    [[nodiscard]] int GetLevelInfo(int index) const;
    /// The entry of the local level this scene is showing: GetLevelInfo(levelSelect).
    [[nodiscard]] int entry() const { return GetLevelInfo(levelSelect); }
    /// The start point and the goal marker this level's entry names (its tens and its units), or
    /// null where the entry names none. The one reading of the entry code outside onCreate.
    [[nodiscard]] engine::SceneObject* startPoint() const;
    [[nodiscard]] engine::SceneObject* goalPoint() const;

private:
    engine::Ref<vehicle::VehicleController> currentVehiclePrefab;
    int currentSelelectIndex = 0;
};

}  // namespace game
