/*
 * Drives levels with the autopilot, from the menu, and prints a result line for each.
 * runAutopilot() checks the request, runs one frame and then loops over the levels: Runner::play()
 * loads a level, engages the autopilot and steps frames until an outcome is reached, and leave()
 * taps through to the menu before the next one. Game time, events and level state are read again
 * after each frame, so nothing advances unless Runner::frame() is called. A level that does not
 * reach its end panel stops the whole run, because the way back leads through that panel.
 */
#include "app/harness/autopilot_run.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <thread>

#include "app/replay/game_run.h"
#include "engine/core/engine.h"
#include "engine/render/renderer.h"
#include "game/autopilot/autopilot.h"
#include "engine/core/scene_object.h"
#include "engine/ui/ui_system.h"
#include "game/catalogue/level_table.h"
#include "game/level/game_menu.h"
#include "game/level/level_state.h"

namespace app {

namespace {

// Only Complete and Failed count as a level that ended. NoPanel replaces either of them when the
// end panel does not show, and Quit means the program was stopping before an outcome was reached.
enum class Outcome { Complete, Failed, Stuck, NoPanel, NoRoute, OutOfTime, Quit };

const char* describe(Outcome o) {
    switch (o) {
        case Outcome::Complete: return "complete";
        case Outcome::Failed: return "failed";
        case Outcome::Stuck: return "stuck (the truck lies over)";
        case Outcome::NoPanel: return "ended without its panel";
        case Outcome::NoRoute: return "no route to follow";
        case Outcome::OutOfTime: return "out of time";
        case Outcome::Quit: return "stopped";
    }
    return "?";
}

std::string fixed1(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

// Keeps references to the program, the run and the progress stream, so all three must outlive it.
// Whether there is a window is settled once, at construction.
class Runner {
public:
    Runner(GameRun& p, const AutopilotRun& run, std::ostream& progress)
        : program_(p), run_(run), progress_(progress), windowed_(p.window() != nullptr) {}

    /// One frame: headless flat out, in a window at the display's pace so it can be watched.
    void frame() {
        if (!windowed_) {
            program_.fixedFrame();
            return;
        }
        program_.frame();
        // The deadline moves on by a fixed step and not from the present time, so a slow frame is
        // made up for by a shorter sleep: after a 20 ms frame the next wait is about 3 ms shorter.
        next_ += std::chrono::microseconds(16667);
        const auto now = std::chrono::steady_clock::now();
        // After a long stall, such as a load of half a second, the schedule starts again from now.
        // Otherwise about 30 frames would run without a pause to catch up.
        if (next_ < now - std::chrono::milliseconds(100)) next_ = now;
        std::this_thread::sleep_until(next_);
    }
    [[nodiscard]] bool stopping() const { return program_.stopping(); }

    struct Result {
        Outcome outcome = Outcome::Quit;
        int kept = 0, carried = 0;
        double seconds = 0.0;
        /// It was complete before the truck had moved a metre along its route (a drop-off laid
        /// over the start point).
        bool atStart = false;
    };

    /// Starts global level `lv` as its level button does and drives it to its end.
    Result play(int lv) {
        engine::Engine& e = program_.engine();
        Result r;
        const std::string scene = game::LevelTable::ChooseLevel(lv);
        // A scene that cannot be loaded is reported as NoRoute too, before the autopilot is
        // engaged.
        if (!e.scenes().loadScene(scene)) {
            r.outcome = Outcome::NoRoute;
            return r;
        }
        game::Autopilot::engage(run_.care);
        // The event count runs on across levels, so the level is stuck only when the count rises
        // above this starting value.
        const std::size_t stuck = e.events().count("levelStuck");
        frame();  // the load happens at the end of this frame
        int shownTenth = -1;
        float driven = 0.f;  // metres along the route
        while (!stopping()) {
            frame();
            // Fetched anew each frame, since the instance may be absent until the level has
            // loaded.
            const game::Autopilot* a = game::Autopilot::instance();
            const double t = e.clock().timeSinceLevelLoad;
            // Updated only while it drives, so the last good figures survive when the autopilot
            // stops before the level's outcome is seen.
            if (a && a->driving()) {
                driven = a->progress() * a->routeLength();
                r.carried = a->cratesCarried();
                r.kept = a->cratesRiding();
            }
            const game::LevelState level = game::levelState();
            // The outcomes are tested in order of weight: a level completed in the same frame in
            // which the time limit passes still counts as complete.
            if (level.outcome == game::LevelOutcome::Complete) {
                r.outcome = Outcome::Complete;
                r.kept = level.cratesDelivered;
                // Every crate delivered was carried, even those the autopilot had no step to count.
                r.carried = std::max(r.carried, r.kept);
                // Written as a negated comparison so that a NaN distance, from a route of no sane
                // length, also counts as not having moved.
                r.atStart = !(driven >= 1.f);
                r.seconds = t;
                break;
            }
            if (level.outcome == game::LevelOutcome::Failed) {
                r.outcome = Outcome::Failed;
                // A failed level keeps no crates, but carried stays, so the line reads for example
                // "0 of 6 crates kept".
                r.kept = 0;
                r.seconds = t;
                break;
            }
            if (e.events().count("levelStuck") > stuck) {
                // The level tells the player to restart; waiting out the clock would show nothing more.
                r.outcome = Outcome::Stuck;
                r.seconds = t;
                break;
            }
            // The autopilot has three seconds of game time to start driving. After that, a frame
            // in which it is not driving ends the level, even if it drove before. The seconds stay
            // 0, and runAutopilot() prints none for this outcome.
            if (t > 3.0 && !(a && a->driving())) {
                r.outcome = Outcome::NoRoute;
                break;
            }
            if (t > run_.timeLimit) {
                r.outcome = Outcome::OutOfTime;
                r.seconds = t;
                break;
            }
            const int tenth = a ? static_cast<int>(std::floor(a->progress() * 10.f)) : 0;
            if (tenth != shownTenth && !(shownTenth < 0 && tenth == 0 && !run_.progressInPlace)) {
                shownTenth = tenth;
                showProgress(lv, *a);
            } else if (run_.progressInPlace && e.clock().frameCount % 15 == 0) {
                showProgress(lv, *a);
            }
        }
        // Returns to the start of the line and erases it, so that the result line does not run
        // into the indicator.
        if (run_.progressInPlace) progress_ << "\r\033[K" << std::flush;
        // The result counts only as the player sees it: the level's end panel is up.
        if (r.outcome == Outcome::Complete || r.outcome == Outcome::Failed) {
            // The outcome can be set before the panel is up, so it gets up to three more frames.
            for (int i = 0; i < 3 && !stopping(); ++i) frame();
            const game::GameMenu* menu = game::GameMenu::Instance().get();
            engine::SceneObject* panel = !menu ? nullptr
                                         : r.outcome == Outcome::Complete ? menu->levelCompletePanel.get()
                                                                          : menu->levelFailedPanel.get();
            if (!panel || !panel->activeInHierarchy()) r.outcome = Outcome::NoPanel;
        }
        return r;
    }

    void showProgress(int lv, const game::Autopilot& a) {
        // The autopilot may report NaN or a share outside 0 to 1. Both are tamed before rounding,
        // because lround() has no defined result for NaN; the length gets the same care and shows
        // as 0 m.
        const float share = std::isnan(a.progress()) ? 0.f : std::clamp(a.progress(), 0.f, 1.f);
        const float length = a.routeLength();
        progress_ << (run_.progressInPlace ? "\r\033[K" : "") << "  level " << lv + 1 << " " << progressBar(share)
                  << " " << std::lround(share * 100.f) << "% of "
                  << (std::isfinite(length) ? std::lround(length) : 0L) << " m, " << a.cratesRiding()
                  << " crates on board";
        if (run_.progressInPlace)
            progress_ << std::flush;
        else
            progress_ << std::endl;
    }

    /// Back to the menu as a player would from the level's end panel: its menu button.
    bool leave() {
        engine::Engine& e = program_.engine();
        const game::GameMenu* menu = game::GameMenu::Instance().get();
        engine::SceneObject* button = nullptr;
        // Only a panel that is showing is searched, so a button under the hidden panel is not
        // tapped.
        for (engine::SceneObject* panel : {menu ? menu->levelCompletePanel.get() : nullptr,
                                           menu ? menu->levelFailedPanel.get() : nullptr})
            if (panel && panel->activeInHierarchy()) button = findButton(*panel, "MenuBtn");
        std::string error;
        if (!button || !engine::ui::tap(*button, &error)) {
            progress_ << "cannot leave the level through its menu button" << (error.empty() ? "" : ": " + error) << '\n';
            return false;
        }
        // Read after the tap but before the next frame. A load is carried out at the end of a
        // frame, so the one the tap asks for still raises the count above this value.
        const int loads = e.scenes().loadCount();
        // Waits at most 600 frames, 10 seconds at 60 a second. A new load alone is not enough: the
        // active scene must also be the first of the build list, which is the menu.
        for (int i = 0; i < 600 && !stopping(); ++i) {
            frame();
            if (e.scenes().loadCount() > loads && e.scenes().activeName() == e.scenes().buildList().front()) return true;
        }
        progress_ << "the menu did not come back after leaving the level\n";
        return false;
    }

    // Depth first, starting with the object itself. The first match wins, and null means that the
    // name is nowhere below.
    static engine::SceneObject* findButton(engine::SceneObject& o, std::string_view name) {
        if (o.name() == name) return &o;
        for (std::size_t i = 0; i < o.childCount(); ++i)
            if (engine::SceneObject* f = findButton(*o.child(i), name)) return f;
        return nullptr;
    }

    /// A few frames so the finish panel is drawn, then the picture. A program that draws only its
    /// captures draws the last of them, in its drawing step as every frame would be.
    bool shoot(std::ostream& out) {
        constexpr int kFrames = 20;
        for (int i = 0; i < kFrames && !stopping(); ++i) {
            // Asked for just before the last of the 20 frames, so the drawn picture is the one the
            // screenshot then takes.
            if (i == kFrames - 1) program_.drawNextFrame();
            frame();
        }
        std::string error;
        int w = 0, h = 0;
        if (!engine::render::screenshot(run_.finishShot, &w, &h, &error)) {
            out << "no picture of the finish: " << error << '\n';
            return false;
        }
        out << "picture of the finish: " << run_.finishShot << '\n';
        return true;
    }

private:
    GameRun& program_;
    const AutopilotRun& run_;
    std::ostream& progress_;
    bool windowed_;
    std::chrono::steady_clock::time_point next_ = std::chrono::steady_clock::now();
};

}  // namespace

std::string progressBar(float share, int width) {
    const float s = std::isnan(share) ? 0.f : std::clamp(share, 0.f, 1.f);
    // Clamping first keeps done between 0 and width, so the unsigned subtraction below cannot
    // wrap. With a width of 20, a share of 0.37 gives 7.4, so 7 marks and 13 dots. The width must
    // not be negative.
    const auto done = static_cast<std::size_t>(std::lround(s * static_cast<float>(width)));
    return "[" + std::string(done, '#') + std::string(static_cast<std::size_t>(width) - done, '.') + "]";
}

std::string checkAutopilotRun(const AutopilotRun& run) {
    const int count = game::LevelTable::LevelCount();
    // An empty table passes here, so that runAutopilot() can report it in its own words with
    // status 1 instead of 2.
    if (run.level && count > 0 && *run.level > count)
        return "--level " + std::to_string(*run.level) + ": there is no such level; the level table lists " +
               std::to_string(count) + " (1 to " + std::to_string(count) + ")";
    return {};
}

int runAutopilot(GameRun& program, const AutopilotRun& run, std::ostream& out, std::ostream& progress) {
    if (const std::string why = checkAutopilotRun(run); !why.empty()) {
        progress << why << '\n';
        return 2;
    }
    Runner runner(program, run, progress);
    runner.frame();  // the menu's first frame
    const int count = game::LevelTable::LevelCount();
    if (count == 0) {
        out << "the level table lists no levels\n";
        return 1;
    }
    // Levels count from 0 in here and from 1 for the user: level 5 makes first and last both 4,
    // and the result line adds the 1 back.
    int first = 0, last = count - 1;
    if (run.level) first = last = *run.level - 1;
    int status = 0;
    for (int lv = first; lv <= last && !runner.stopping(); ++lv) {
        const auto r = runner.play(lv);
        // A stopped program is no failure: no line is printed for the unfinished level and the
        // status stays as it was.
        if (r.outcome == Outcome::Quit) break;
        out << "level " << lv + 1 << ": " << describe(r.outcome);
        if (r.atStart && r.outcome == Outcome::Complete) out << " at the start (its drop-off covers the start point)";
        if (r.outcome != Outcome::NoRoute)
            out << ", " << r.kept << " of " << r.carried << " crates kept, " << fixed1(r.seconds) << " s";
        out << std::endl;
        // A lost level is still an ended one, so a run in which every level fails returns 0.
        const bool ended = r.outcome == Outcome::Complete || r.outcome == Outcome::Failed;
        if (!ended) status = 1;
        // After the last level the run stays on the end panel, which the picture needs, and does
        // not return to the menu.
        if (lv == last) {
            if (!run.finishShot.empty() && !runner.stopping() && !runner.shoot(out)) status = 1;
            break;
        }
        // The next level starts from the menu, the way a player gets there.
        if (!ended || !runner.leave()) {
            status = 1;
            break;
        }
    }
    // Reached on every way out of the loop, so the autopilot does not stay engaged after the run.
    game::Autopilot::disengage();
    return status;
}

}  // namespace app
