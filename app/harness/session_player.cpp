#include "app/harness/session_player.h"

#include <algorithm>
#include <cmath>

#include "app/replay/game_run.h"
#include "app/harness/session_watch.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_system.h"
#include "game/autopilot/autopilot.h"
#include "game/catalogue/level_table.h"
#include "game/frontend/cargo_main_menu.h"
#include "game/frontend/level_item.h"
#include "game/level/game_menu.h"
#include "game/level/level_hud.h"
#include "sdk/networks.h"

namespace app::session {

namespace {

constexpr const char* kVideoBtn = "/MenuCanvas/Showroom/VideoBtn";
/// Real seconds a press may stay refused (covered by something that does not go) before the
/// player gives up; longer than any advert the networks are set up to show.
constexpr double kPressPatience = 120;
/// Real seconds a scene change may take after the press that asks for it.
constexpr double kLoadPatience = 15;
/// The consent question headless is answered by the networks' set-up; when nobody answers it,
/// the player does after this long.
constexpr double kConsentPatience = 2;

engine::SceneObject* findNamed(engine::SceneObject& o, const std::string& name) {
    if (o.name() == name) return &o;
    for (std::size_t i = 0; i < o.childCount(); ++i)
        if (engine::SceneObject* f = findNamed(*o.child(i), name)) return f;
    return nullptr;
}

bool shown(const engine::Ref<engine::SceneObject>& o) { return o && o->activeInHierarchy(); }

}  // namespace

Player::Player(GameRun& program, SessionWatch& watch, std::uint64_t seed, double endsAt, PlayerHabits habits)
    : program_(program),
      engine_(program.engine()),
      watch_(watch),
      // Mixed so the player's draws never repeat the game's shared generator for the same seed.
      rng_(seed ^ 0x5E55'10A5'D00Dull),
      endsAt_(endsAt),
      habits_(habits) {
    menuEvery_ = rng_.range(habits_.menuEveryMin, habits_.menuEveryMax + 1);
}

void Player::frame() {
    program_.fixedFrame();
    watch_.sample();
    if (progress_) progress_(engine_.clock().realtimeSinceStartup);
    // The clock sums fixed steps, so the last frame of the span may fall a hair short of its end.
    if (engine_.clock().realtimeSinceStartup >= endsAt_ - 1e-6 || program_.stopping())
        throw TimeUp{};
}

void Player::wait(double seconds) {
    const double until = engine_.clock().realtimeSinceStartup + seconds;
    while (engine_.clock().realtimeSinceStartup < until) frame();
}

template <class F>
bool Player::waitFor(F done, double limit) {
    const double until = engine_.clock().realtimeSinceStartup + limit;
    while (!done()) {
        if (engine_.clock().realtimeSinceStartup >= until) return false;
        frame();
    }
    return true;
}

double Player::draw(double lo, double hi) { return lo + (hi - lo) * static_cast<double>(rng_.value()); }

bool Player::covered() const {
    const sdk::AdNetworks* n = sdk::AdNetworks::current();
    return n && (n->onScreen() || n->consentWaiting());
}

engine::SceneObject& Player::at(const std::string& path) const {
    engine::SceneObject* o = engine_.world().findPath(path);
    if (!o) throw PlayerStuck("the player looks for " + path + " in scene '" + engine_.scenes().activeName() + "' and it is not there");
    return *o;
}

void Player::press(const std::string& path) { press(at(path), path); }

void Player::press(engine::SceneObject& object, const std::string& what) {
    const double since = engine_.clock().realtimeSinceStartup;
    double consentSince = -1;
    std::string why;
    engine::Ref<engine::SceneObject> target(&object);
    for (;;) {
        if (!target) throw PlayerStuck(what + " went away before the player could press it");
        sdk::AdNetworks* n = sdk::AdNetworks::current();
        if (n && n->consentWaiting()) {
            if (consentSince < 0) consentSince = engine_.clock().realtimeSinceStartup;
            if (engine_.clock().realtimeSinceStartup - consentSince >= kConsentPatience)
                (void)n->answerConsent(n->config().consentAnswer);
        } else if (!covered() && engine::ui::tap(*target, &why)) {
            return;
        }
        if (engine_.clock().realtimeSinceStartup - since > kPressPatience)
            throw PlayerStuck("the player cannot press " + what + (why.empty() ? "" : ": " + why));
        frame();
    }
}

void Player::play() {
    try {
        frame();
        for (;;) {
            if (engine_.scenes().activeIndex() == 0)
                inMenu();
            else if (game::GameMenu::Instance())
                inLevel();
            else if (!waitFor([&] { return engine_.scenes().activeIndex() == 0 || game::GameMenu::Instance(); }, kLoadPatience))
                throw PlayerStuck("scene '" + engine_.scenes().activeName() + "' is neither the menu nor a level");
        }
    } catch (const TimeUp&) {
    }
    game::Autopilot::disengage();
}

void Player::inMenu() {
    wait(draw(habits_.reactMin, habits_.reactMax) + 1.0);  // a look at the showroom
    if (draw(0, 1) < habits_.videoChance) {
        watchVideo();
        while (draw(0, 1) < habits_.anotherVideoChance) watchVideo();
    }
    chooseLevel();
}

void Player::watchVideo() {
    engine::SceneObject& button = at(kVideoBtn);
    press(button, kVideoBtn);
    watch_.rewardedOffered();
    frame();
    // The advert, when one comes, covers the menu until it is over; the toast says when none is ready.
    frame();
    (void)waitFor([&] { return !covered(); }, kPressPatience);
    wait(draw(habits_.reactMin, habits_.reactMax));
}

void Player::chooseLevel() {
    game::CargoMainMenu* menu = engine_.world().findComponent<game::CargoMainMenu>();
    if (!menu || !menu->m_selectBtn) throw PlayerStuck("the menu has no select button to go to the level pages");
    press(*menu->m_selectBtn, "the select button");
    frame();
    wait(draw(habits_.reactMin, habits_.reactMax));
    // The furthest open level: on through the pages while a page is open to its last button.
    for (;;) {
        const auto& items = menu->m_LevelItems;
        if (items.empty() || !items.back()) throw PlayerStuck("the level pages have no level buttons");
        if (items.back()->isLock || !shown(menu->nextPageBtn)) break;
        press(*menu->nextPageBtn, "the next-page button");
        frame();
        wait(0.4);
    }
    const auto& items = menu->m_LevelItems;
    auto furthest = [&] {
        return std::find_if(items.rbegin(), items.rend(), [](const auto& item) { return item && !item->isLock; });
    };
    // A page whose last level is open can be followed by one with nothing open yet: back one page.
    if (furthest() == items.rend() && shown(menu->prePageBtn)) {
        press(*menu->prePageBtn, "the previous-page button");
        frame();
        wait(0.4);
    }
    auto open = furthest();
    if (open == items.rend()) throw PlayerStuck("no level of the page on show is open");
    const int loads = engine_.scenes().loadCount();
    press((*open)->object(), "level button " + std::to_string((*open)->lv + 1));
    waitForLoad(loads);
}

void Player::waitForLoad(int loadsBefore) {
    if (!waitFor([&] { return engine_.scenes().loadCount() > loadsBefore; }, kLoadPatience))
        throw PlayerStuck("no scene came after the press in '" + engine_.scenes().activeName() + "'");
    frame();  // the new scene's first frame: its components have started
}

void Player::leave(engine::SceneObject& panel, const char* button, const char* why) {
    engine::SceneObject* b = findNamed(panel, button);
    if (!b) throw PlayerStuck(std::string("the panel ") + panel.path() + " has no " + button);
    const int loads = engine_.scenes().loadCount();
    press(*b, panel.path() + "/.../" + button);
    watch_.interstitialAsked(why);
    waitForLoad(loads);
}

void Player::inLevel() {
    ++started_;
    // The level the player picked (or was sent on to), as the level pages number it.
    watch_.levelStarted(game::LevelTable::ChosenLevel() + 1);
    game::Autopilot::engage(static_cast<float>(draw(habits_.careMin, habits_.careMax)));
    const double startedAt = engine_.clock().realtimeSinceStartup;
    double driven = 0;
    float furthest = 0;       // share of the route reached
    double furthestAt = 0;    // driving seconds when it was reached
    double nextPause = -habits_.pauseEvery * std::log(1.0 - draw(0, 0.999));
    for (;;) {
        frame();
        game::GameMenu* menu = game::GameMenu::Instance().get();
        if (!menu) {
            watch_.levelEnded("abandoned");
            return;
        }
        const double since = engine_.clock().realtimeSinceStartup - startedAt;
        const bool complete = shown(menu->levelCompletePanel), failed = shown(menu->levelFailedPanel);
        if (complete || failed) {
            watch_.levelEnded(complete ? "complete" : "failed");
            game::Autopilot::disengage();
            wait(draw(habits_.reactMin, habits_.reactMax));
            menu = game::GameMenu::Instance().get();
            if (!menu) return;
            if (failed) {
                leave(*menu->levelFailedPanel, "RestartBtn", "restart");
            } else if (++completedSinceMenu_ >= menuEvery_) {
                completedSinceMenu_ = 0;
                menuEvery_ = rng_.range(habits_.menuEveryMin, habits_.menuEveryMax + 1);
                leave(*menu->levelCompletePanel, "MenuBtn", "menu");
            } else {
                leave(*menu->levelCompletePanel, "NextBtn", "next");
            }
            return;
        }
        if (menu->levelFinished) continue;  // the failure countdown or the goal's freeze
        if (const game::LevelHud* hud = engine_.world().findComponent<game::LevelHud>(); hud && hud->stuckShown()) {
            // The truck lies over and the level says so: the player restarts from its panel.
            watch_.levelEnded("stuck");
            game::Autopilot::disengage();
            wait(draw(habits_.reactMin, habits_.reactMax));
            if (engine::SceneObject* panel = hud->stuckPanel.get(); panel && panel->activeInHierarchy()) {
                leave(*panel, "RestartBtn", "restart");
                return;
            }
            continue;
        }
        const game::Autopilot* pilot = game::Autopilot::instance();
        const bool lost = since > 5 && !(pilot && pilot->driving());
        if (pilot && pilot->progress() > furthest + 0.005f) {
            furthest = pilot->progress();
            furthestAt = driven;
        }
        const bool stuck = driven - furthestAt > habits_.stuckAfter;
        if (lost || stuck || since > habits_.giveUpAfter) {
            // Nowhere to go, stuck on the way or taking too long: the player pauses and goes back to the menu.
            watch_.levelEnded("abandoned");
            game::Autopilot::disengage();
            if (!menu->pausePanel) throw PlayerStuck("the level has no pause panel");
            press(menu->pauseBtn->object(), "the pause button");
            watch_.interstitialAsked("pause");
            frame();
            wait(draw(habits_.reactMin, habits_.reactMax));
            menu = game::GameMenu::Instance().get();
            if (!menu || !shown(menu->pausePanel)) continue;
            leave(*menu->pausePanel, "MenuBtn", "menu");
            return;
        }
        driven += engine_.clock().deltaTime;
        if (driven >= nextPause) {
            pauseAndResume();
            nextPause = driven - habits_.pauseEvery * std::log(1.0 - draw(0, 0.999));
        }
    }
}

void Player::pauseAndResume() {
    game::GameMenu* menu = game::GameMenu::Instance().get();
    if (!menu || !menu->pauseBtn) throw PlayerStuck("the level has no pause button");
    press(menu->pauseBtn->object(), "the pause button");
    watch_.interstitialAsked("pause");
    frame();
    menu = game::GameMenu::Instance().get();
    if (!menu || !shown(menu->pausePanel)) return;  // the level ended in that frame
    wait(draw(habits_.pauseMin, habits_.pauseMax));
    engine::SceneObject* resume = findNamed(*menu->pausePanel, "ResumeBtn");
    if (!resume) throw PlayerStuck("the pause panel has no ResumeBtn");
    press(*resume, "the resume button");
    frame();
}

}  // namespace app::session
