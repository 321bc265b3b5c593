/*
 * Makes the level components known to the content registry. Each add call pairs a type's name with
 * a callback that ties strings to member pointers, for data fields and for button handlers. No
 * component is created here; the bindings just say which members can be reached by name.
 */
#include "game/level/register.h"

#include "engine/content/registry.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/catalogue/vehicle_table.h"
#include "game/level/beacon.h"
#include "game/level/box_crates.h"
#include "game/level/end_menu.h"
#include "game/level/game_menu.h"
#include "game/level/game_timer.h"
#include "game/level/large_in_volume.h"
#include "game/level/level_hud.h"
#include "game/level/level_manager.h"
#include "game/level/reset.h"
#include "game/level/small_crate_drop_off.h"
#include "game/level/small_in_volume.h"
#include "game/level/spawn_point.h"

namespace game {

// A member missing from these lists keeps its in-class default as far as the registry goes. The
// strings are separate from the C++ names, so renaming a member does not rename its binding.
void registerLevelComponents(engine::ComponentRegistry& r) {
    // The private truck reference and index stay unbound, being the manager's own working state.
    // In levels, an entry of 23 names start point 2 and goal marker 3.
    r.add<LevelManager>("LevelManager", [](engine::FieldList<LevelManager>& f) {
        f.field("m_VehicleTable", &LevelManager::m_VehicleTable);
        f.field("levelSelect", &LevelManager::levelSelect);
        f.field("spawnPoints", &LevelManager::spawnPoints);
        f.field("targetPoints", &LevelManager::targetPoints);
        f.field("levels", &LevelManager::levels);
        f.field("roadBlocks", &LevelManager::roadBlocks);
    });
    r.add<Beacon>("Beacon", [](engine::FieldList<Beacon>& f) { f.field("minPixels", &Beacon::minPixels); });
    r.add<BoxCrates>("BoxCrates", [](engine::FieldList<BoxCrates>& f) { f.field("boxes", &BoxCrates::boxes); });
    r.add<SpawnPoint>("SpawnPoint", [](engine::FieldList<SpawnPoint>& f) { f.field("id", &SpawnPoint::id); });
    // Besides the panels and buttons, levelFinished is bound although it is also live state:
    // levelState() reports it as finished.
    r.add<GameMenu>("GameMenu", [](engine::FieldList<GameMenu>& f) {
        f.field("levelInfo", &GameMenu::levelInfo);
        f.field("pausePanel", &GameMenu::pausePanel);
        f.field("pauseBtn", &GameMenu::pauseBtn);
        f.field("levelFailedPanel", &GameMenu::levelFailedPanel);
        f.field("youFailed", &GameMenu::youFailed);
        f.field("levelCompletePanel", &GameMenu::levelCompletePanel);
        f.field("loadingPanel", &GameMenu::loadingPanel);
        f.field("levelFinished", &GameMenu::levelFinished);
        f.field("controlBtns", &GameMenu::controlBtns);
        f.field("completeResult", &GameMenu::completeResult);
        f.field("completeStars", &GameMenu::completeStars);
        // Handlers bind member functions by name, so a button can call them without code that
        // links the two.
        f.handler("OnPauseBtn", &GameMenu::OnPauseBtn);
        f.handler("OnResumeBtn", &GameMenu::OnResumeBtn);
        f.handler("OnMenuBtn", &GameMenu::OnMenuBtn);
        f.handler("OnNextBtn", &GameMenu::OnNextBtn);
        f.handler("OnRestartBtn", &GameMenu::OnRestartBtn);
    });
    r.add<GameTimer>("GameTimer", [](engine::FieldList<GameTimer>& f) {
        f.field("myTimer", &GameTimer::myTimer);
        f.field("currentSeconds", &GameTimer::currentSeconds);
    });
    // A value given for alarm1 lasts just until onStart, which sets it to kCountdownFrames.
    r.add<smallInVolume>("smallInVolume", [](engine::FieldList<smallInVolume>& f) {
        f.field("failed", &smallInVolume::failed);
        f.field("alarm1", &smallInVolume::alarm1);
    });
    // Registered by name alone, with no fields or handlers bound.
    r.add<largeInVolume>("largeInVolume");
    // The numbers must match the enumerators of Mode, since they are written out here a second
    // time: a new mode needs an entry in both places.
    r.addEnum<Mode>({{"Trigger", 0}, {"Replace", 1}, {"Activate", 2}, {"Enable", 3}, {"Animate", 4}, {"Deactivate", 5}});
    // With triggerCount 3 and repeatTrigger off, the third entry fires the action; with
    // repeatTrigger on, the count no longer matters.
    r.add<SmallCrateDropOff>("SmallCrateDropOff", [](engine::FieldList<SmallCrateDropOff>& f) {
        f.field("action", &SmallCrateDropOff::action);
        f.field("target", &SmallCrateDropOff::target);
        f.field("source", &SmallCrateDropOff::source);
        f.field("triggerCount", &SmallCrateDropOff::triggerCount);
        f.field("repeatTrigger", &SmallCrateDropOff::repeatTrigger);
    });
    // Both entry points are bound; RetryLevel ends by calling resetLevel, so either one reloads
    // the scene.
    r.add<Reset>("Reset", [](engine::FieldList<Reset>& f) {
        f.handler("resetLevel", &Reset::resetLevel);
        f.handler("RetryLevel", &Reset::RetryLevel);
    });
    r.add<endMenu>("endMenu");
    // The last four fields are tuning numbers, in metres or seconds as their names say; the ones
    // before them include the HUD's display parts.
    r.add<LevelHud>("LevelHud", [](engine::FieldList<LevelHud>& f) {
        f.field("crateCounter", &LevelHud::crateCounter);
        f.field("counterBack", &LevelHud::counterBack);
        f.field("goalPointer", &LevelHud::goalPointer);
        f.field("goalDistance", &LevelHud::goalDistance);
        f.field("roadPointer", &LevelHud::roadPointer);
        f.field("roadArrow", &LevelHud::roadArrow);
        f.field("roadDistance", &LevelHud::roadDistance);
        f.field("stuckPanel", &LevelHud::stuckPanel);
        f.field("hint", &LevelHud::hint);
        f.field("hintLabel", &LevelHud::hintLabel);
        f.field("touchHintText", &LevelHud::touchHintText);
        f.field("controlScheme", &LevelHud::controlScheme);
        f.field("offRoadMetres", &LevelHud::offRoadMetres);
        f.field("stuckSeconds", &LevelHud::stuckSeconds);
        f.field("hintSeconds", &LevelHud::hintSeconds);
        f.field("flashSeconds", &LevelHud::flashSeconds);
    });
}

}  // namespace game
