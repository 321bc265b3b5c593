// How the simulated networks look: the banner strip, the full-screen card with its countdown and
// close button, and the consent dialog, drawn through the UI system's immediate-mode Gui.
#include <cmath>
#include <cstdio>

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/os/platform.h"
#include "engine/ui/gui.h"
#include "engine/ui/ui_system.h"
#include "sdk/networks_access.h"

namespace sdk {

namespace {
constexpr engine::Color kCard{0.08f, 0.09f, 0.12f, 0.96f};
constexpr engine::Color kBanner{0.95f, 0.78f, 0.2f, 1.f};
constexpr engine::Color kDark{0.1f, 0.1f, 0.1f, 1.f};
constexpr engine::Color kWhite{1.f, 1.f, 1.f, 1.f};
constexpr engine::Color kButton{0.25f, 0.45f, 0.85f, 1.f};
constexpr engine::Color kFocusRing{1.f, 0.84f, 0.2f, 1.f};  // as the game's own panels ring a focused button
}  // namespace

void AdNetworks::draw() {
    const bool dialog = consentWaiting() && !consentScheduled_ &&
                        (config_.consent == ConsentMode::Dialog || (config_.consent == ConsentMode::Answer && windowed_));
    if (!screen_ && !dialog) modalFocus_ = -1;  // the next modal screen starts without a focus
    if (!screen_ && !dialog && NetworksAccess::bannerState(*this) == nullptr) return;
    engine::ui::UiSystem* ui = engine::ui::UiSystem::current();
    if (!ui) return;
    ui->runGui();  // once per frame: this drawing goes after the scene's onGui calls, on top
    engine::Gui& gui = ui->gui();
    const float scale = std::max(0.5f, static_cast<float>(engine::os::screenHeight()) / 720.f);
    drawAdverts(gui, scale, !dialog);
    if (dialog) drawConsentDialog(gui, scale);
    // A full-screen advert and the consent question are modal, as on a device: nothing of the game
    // under them takes a press. The banner covers nothing: the game lays out around it.
    const engine::ui::Rect screen{0.f, 0.f, static_cast<float>(engine::os::screenWidth()),
                                  static_cast<float>(engine::os::screenHeight())};
    if (screen_) ui->cover(screen, "the advert on screen");
    else if (dialog) ui->cover(screen, "the tracking-consent question");
}

void AdNetworks::drawAdverts(engine::Gui& gui, float scale, bool keys) {
    const float w = static_cast<float>(engine::os::screenWidth());
    const float h = static_cast<float>(engine::os::screenHeight());
    if (const primary::detail::AdState* b = NetworksAccess::bannerState(*this)) {
        const float bw = std::min(w, 320.f * 2.f * scale), bh = 50.f * 2.f * scale;
        const engine::ui::Rect strip{(w - bw) / 2.f, b->bottom ? h - bh : 0.f, bw, bh};
        gui.backgroundColor = kBanner;
        gui.color = kDark;
        gui.fontSize = 20.f * scale;
        gui.box(strip, "Advertisement");
    }
    if (!screen_) return;
    const OnScreen& s = *screen_;
    gui.backgroundColor = kCard;
    gui.color = kWhite;
    gui.fontSize = 36.f * scale;
    gui.box({0.f, 0.f, w, h}, "Advertisement");

    const bool rewarded = s.kind == "rewarded" || s.kind == "rewardedVideo";
    const double left = s.remaining(now());
    char line[64];
    if (left > 0)
        std::snprintf(line, sizeof line, rewarded ? "Reward in %d s" : "Ends in %d s", static_cast<int>(std::ceil(left)));
    else
        std::snprintf(line, sizeof line, "%s", rewarded ? "Reward earned" : "Finished");
    gui.fontSize = 28.f * scale;
    gui.alignment = engine::ui::TextAlignment::MiddleCenter;
    gui.label({0.f, h * 0.4f, w, 60.f * scale}, line);

    gui.backgroundColor = kButton;
    gui.fontSize = 24.f * scale;
    const engine::ui::Rect close{w - 180.f * scale, 20.f * scale, 160.f * scale, 60.f * scale};
    // Closing before the countdown ends is leaving early: no reward, a video counts it as skipped.
    const int pressed = keys ? modalKeys(1) : -1;
    if (modalButton(gui, close, kCloseButton, keys ? 0 : -1, pressed, scale))
        endAdvert(left > 0 ? EndAction::Close : EndAction::Finish);
}

int AdNetworks::modalKeys(int buttons) {
    // The keys the game's focus rings take (engine/ui/focus.h): the game's panels are all covered
    // while a modal screen is up, so these reach only its buttons.
    using engine::GamepadButton;
    using engine::Key;
    const engine::Input& in = engine::Engine::current().input();
    const bool back = in.keyDown(Key::Left) || in.keyDown(Key::Up) || in.buttonDown(GamepadButton::DpadLeft) ||
                      in.buttonDown(GamepadButton::DpadUp);
    const bool next = in.keyDown(Key::Right) || in.keyDown(Key::Down) || in.keyDown(Key::Tab) ||
                      in.buttonDown(GamepadButton::DpadRight) || in.buttonDown(GamepadButton::DpadDown);
    const bool press = in.keyDown(Key::Return) || in.buttonDown(GamepadButton::A);
    if (!back && !next && !press) return -1;
    if (modalFocus_ < 0 || modalFocus_ >= buttons) {
        modalFocus_ = 0;  // the first key shows where the focus is
        return -1;
    }
    if (press) return modalFocus_;
    modalFocus_ = (modalFocus_ + (next ? 1 : buttons - 1)) % buttons;
    return -1;
}

bool AdNetworks::modalButton(engine::Gui& gui, const engine::ui::Rect& rect, const char* text, int index, int pressed,
                             float scale) {
    if (index >= 0 && index == modalFocus_) {
        const engine::Color fill = gui.backgroundColor;
        const float gap = 5.f * scale;
        gui.backgroundColor = kFocusRing;
        gui.box({rect.x - gap, rect.y - gap, rect.width + 2.f * gap, rect.height + 2.f * gap});
        gui.backgroundColor = fill;
    }
    return gui.button(rect, text) || (index >= 0 && index == pressed);
}

void AdNetworks::drawConsentDialog(engine::Gui& gui, float scale) {
    const float w = static_cast<float>(engine::os::screenWidth());
    const float h = static_cast<float>(engine::os::screenHeight());
    const float dw = std::min(w, 640.f * scale), dh = 260.f * scale;
    const engine::ui::Rect box{(w - dw) / 2.f, (h - dh) / 2.f, dw, dh};
    gui.backgroundColor = kCard;
    gui.color = kWhite;
    gui.fontSize = 24.f * scale;
    gui.box(box, "Allow this app to track your activity across other companies' apps and websites?");
    gui.fontSize = 18.f * scale;
    gui.label({box.x + 20.f * scale, box.y + 70.f * scale, dw - 40.f * scale, 60.f * scale},
              "Your data will be used to deliver personalised ads to you.");
    gui.backgroundColor = kButton;
    gui.fontSize = 20.f * scale;
    const float bw = (dw - 60.f * scale) / 2.f, bh = 56.f * scale, by = box.bottom() - bh - 20.f * scale;
    // The answers are the platform's authorisation states as text: 2 denied, 3 authorised.
    const int pressed = modalKeys(2);
    if (modalButton(gui, {box.x + 20.f * scale, by, bw, bh}, kDenyButton, 0, pressed, scale)) answerConsent("2");
    if (modalButton(gui, {box.x + 40.f * scale + bw, by, bw, bh}, kAllowButton, 1, pressed, scale)) answerConsent("3");
}

}  // namespace sdk
