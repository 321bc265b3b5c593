/*
 * Binds the older components to the strings by which the content registry knows them, together
 * with the fields and click handlers it may reach. One entry function runs five private groups,
 * each covering a related set of types. A member that is not listed keeps its in-class default or
 * whatever its component's own code gives it. The strings are separate from the C++ names, so
 * renaming a class or field leaves its string as it was, and content that uses a string depends on
 * its exact spelling.
 */
#include "game/legacy/register.h"

#include "engine/content/registry.h"
#include "game/legacy/level_chain.h"
#include "game/legacy/navigation.h"
#include "game/legacy/props.h"
#include "game/legacy/raise_volume.h"
#include "game/legacy/score_keeper.h"
#include "game/legacy/small_buttons.h"
#include "game/legacy/timers.h"
#include "game/level/small_crate_drop_off.h"

namespace game {

namespace {

// The scoreKeeper's three time thresholds are left out because its start hook fills them from the
// scene name. The crate counters are left out too: they are static accessors into the game state,
// so there is no member to point at.
void registerScoring(engine::ComponentRegistry& r) {
    r.add<scoreKeeper>("scoreKeeper", [](engine::FieldList<scoreKeeper>& f) {
        f.field("myCurrentTime", &scoreKeeper::myCurrentTime);
        f.field("freezeTimer", &scoreKeeper::freezeTimer);
        f.field("smallScore", &scoreKeeper::smallScore);
        f.field("largeScore", &scoreKeeper::largeScore);
        f.field("timeBonus", &scoreKeeper::timeBonus);
    });
    r.add<LevelDisplay>("LevelDisplay", [](engine::FieldList<LevelDisplay>& f) { f.field("level1", &LevelDisplay::level1); });
    r.add<SpaceBarContinue>("SpaceBarContinue");
    r.add<UIButtonNextRoom>("UIButtonNextRoom",
                            [](engine::FieldList<UIButtonNextRoom>& f) { f.handler("OnClick", &UIButtonNextRoom::OnClick); });
    r.add<MainMenu>("MainMenu", [](engine::FieldList<MainMenu>& f) { f.handler("OnPlayBtn", &MainMenu::OnPlayBtn); });
    r.add<resultsLabels>("resultsLabels");
}

void registerTimers(engine::ComponentRegistry& r) {
    // A value given to myTimer does not outlast onCreate, which sets it back to 0.
    r.add<newTimer>("newTimer", [](engine::FieldList<newTimer>& f) { f.field("myTimer", &newTimer::myTimer); });
    // The medal limits are not listed, so they stay at their defaults of 10, 20 and 30.
    // CountDownSeconds is read both at creation and on each frame, and the two readings must agree
    // for the clock to run evenly.
    r.add<TimeKeeper>("TimeKeeper", [](engine::FieldList<TimeKeeper>& f) {
        f.field("CountDownSeconds", &TimeKeeper::CountDownSeconds);
        f.field("noGoal", &TimeKeeper::noGoal);
    });
    r.add<TimerBar>("TimerBar", [](engine::FieldList<TimerBar>& f) { f.field("timerOne", &TimerBar::timerOne); });
    r.add<VitalBarBasic>("VitalBarBasic");
}

// The compasses work out their headings and sizes themselves, so the strip picture's name is the
// one compass value listed.
void registerNavigation(engine::ComponentRegistry& r) {
    r.add<compass01>("compass01");
    r.add<compass_144>("compass_144", [](engine::FieldList<compass_144>& f) { f.field("compTex", &compass_144::compTex); });
    r.add<waypointArrow>("waypointArrow",
                         [](engine::FieldList<waypointArrow>& f) { f.field("target", &waypointArrow::target); });
    // This name differs from the one before it in a single capital letter, so the two stay apart
    // only while names are compared with case. Swapping them changes which arrow falls back to the
    // scene's first goal.
    r.add<wayPointArrow>("wayPointArrow",
                         [](engine::FieldList<wayPointArrow>& f) { f.field("target", &wayPointArrow::target); });
    r.add<noRotate>("noRotate");
}

void registerProps(engine::ComponentRegistry& r) {
    // Material is a plain struct rather than a component, hence addStruct. The randomizer's three
    // material lists are made of it.
    r.addStruct<Material>("Material", [](engine::FieldList<Material>& f) {
        f.field("color", &Material::color);
        f.field("texture", &Material::texture);
    });
    r.add<demoSpin>("demoSpin", [](engine::FieldList<demoSpin>& f) { f.field("spinRate", &demoSpin::spinRate); });
    // No fields here: the spin rate lives in the game state, shared by all spins. textureMover
    // below likewise takes its speed, swing flag and range from there.
    r.add<spin>("spin");
    // pingPongOffset is not listed, so the swing stays centred on its default of 0.25.
    r.add<demoTextureMover>("demoTextureMover", [](engine::FieldList<demoTextureMover>& f) {
        f.field("movementSpeed", &demoTextureMover::movementSpeed);
        f.field("pingpong", &demoTextureMover::pingpong);
        f.field("pingPongRange", &demoTextureMover::pingPongRange);
    });
    r.add<textureMover>("textureMover");
    r.add<randomizer>("randomizer", [](engine::FieldList<randomizer>& f) {
        f.field("markerMesh", &randomizer::markerMesh);
        f.field("markerMaterial", &randomizer::markerMaterial);
        f.field("markerDetailMesh", &randomizer::markerDetailMesh);
        f.field("markerDetailMaterial", &randomizer::markerDetailMaterial);
        f.field("markerIconMesh", &randomizer::markerIconMesh);
        f.field("markerIconMaterial", &randomizer::markerIconMaterial);
    });
    r.add<blockBehavior>("blockBehavior", [](engine::FieldList<blockBehavior>& f) { f.field("damp", &blockBehavior::damp); });
    r.add<addPoints>("addPoints");
    r.add<pickupSpeed>("pickupSpeed");
}

void registerButtons(engine::ComponentRegistry& r) {
    // Nothing to set: the fade direction is a shared level value and the two step sizes are
    // compile-time constants.
    r.add<raiseVolume>("raiseVolume");
    r.add<toggleAudio>("toggleAudio", [](engine::FieldList<toggleAudio>& f) {
        f.field("label", &toggleAudio::label);
        // OnAudioClick already calls OnClick, so a button should be bound to one of the two. Bound
        // to both, a single click would toggle twice and end where it began.
        f.handler("OnClick", &toggleAudio::OnClick);
        f.handler("OnAudioClick", &toggleAudio::OnAudioClick);
    });
    r.add<AudioBackOn>("AudioBackOn");
    r.add<BackgroundAudio>("BackgroundAudio",
                           [](engine::FieldList<BackgroundAudio>& f) { f.field("target", &BackgroundAudio::target); });
    // The button's text and its four flags are not listed, so they start from the defaults in the
    // class and change through OnClick.
    r.add<instructionsButton>("instructionsButton", [](engine::FieldList<instructionsButton>& f) {
        f.field("PlayButton", &instructionsButton::PlayButton);
        f.field("TitleDisplay", &instructionsButton::TitleDisplay);
        f.field("PlayMoreGamesButton", &instructionsButton::PlayMoreGamesButton);
        f.field("InstructionText", &instructionsButton::InstructionText);
        f.handler("OnClick", &instructionsButton::OnClick);
    });
    r.add<StartMenu>("StartMenu");
    r.add<Driver1>("Driver1", [](engine::FieldList<Driver1>& f) { f.handler("OnClick", &Driver1::OnClick); });
    r.add<goToURL>("goToURL", [](engine::FieldList<goToURL>& f) { f.handler("OnClick", &goToURL::OnClick); });
    r.add<isOnURL>("isOnURL", [](engine::FieldList<isOnURL>& f) { f.handler("OnClick", &isOnURL::OnClick); });
    r.add<DontDestory>("DontDestory");
}

}  // namespace

// A new group has to be called from here, or its components stay unknown to the registry.
void registerLegacyComponents(engine::ComponentRegistry& r) {
    registerScoring(r);
    registerTimers(r);
    registerNavigation(r);
    registerProps(r);
    registerButtons(r);
}

}  // namespace game
