/*
 * Turns presses and drags on the on-screen controls into one VehicleControl for the player
 * vehicle. onCreate finds the scheme groups, caches their controls and shows the right group;
 * after that onFrame follows changes of controller or scheme, takes in the tilt sensor and reads
 * the visible group through held. The groups, the cached parts and kGroupNames share one index,
 * the numeric value of MobileControl, so their orders must agree. A steady touch state is not
 * written again, which leaves values from other drivers in place.
 */
#include "vehicle/controls.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/os/platform.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_system.h"
#include "vehicle/player.h"
#include "vehicle/vehicle_controller.h"

namespace vehicle {

namespace {
bool pressed(const engine::Component& c) {
    const auto* b = c.object().getComponent<engine::ui::Button>();
    return b && b->pressed();
}

template <class T>
void collect(engine::SceneObject& o, std::vector<engine::Ref<T>>& out) {
    // An object's own components come before those of its children. Results are appended, so the
    // caller has to empty the list first.
    for (const auto& c : o.components())
        if (auto* t = dynamic_cast<T*>(c.get())) out.emplace_back(t);
    for (std::size_t i = 0; i < o.childCount(); ++i) collect(*o.child(i), out);
}

/// Calls `f` for each of the controls that is enabled on an active object, in tree order.
template <class T, class F>
void eachActive(const std::vector<engine::Ref<T>>& parts, F&& f) {
    // The refs are cached, so a control may have been destroyed since; the null check has to come
    // before the other two.
    for (const auto& r : parts)
        if (T* t = r.get(); t && t->enabled() && t->object().activeInHierarchy()) f(*t);
}

/// How far the pointer or finger holding the control's button has dragged it since it pressed.
glm::vec2 drag(const engine::Component& c) {
    const auto* b = c.object().getComponent<engine::ui::Button>();
    // A hold belongs to this one button, so two fingers on two controls drag independently. The
    // shared pointer is only the fallback.
    if (const auto* ui = engine::ui::UiSystem::current(); ui && b)
        if (const auto hold = ui->holdOf(*b)) return hold->position - hold->pressPosition;
    const engine::Input& in = engine::input();
    return in.pointerPosition() - in.pressPosition();
}
}  // namespace

bool ControlButton::held() const { return pressed(*this); }

float SteeringWheel::steer() const {
    if (!pressed(*this)) return 0.f;
    // With 160 pixels for full lock, an 80 pixel drag gives 0.5 and a 240 pixel drag clamps to 1.
    // The lower limit of 1 prevents a division by zero.
    return std::clamp(drag(*this).x / std::max(fullLockPixels, 1.f), -1.f, 1.f);
}

glm::vec2 Joystick::stick() const {
    if (!pressed(*this)) return glm::vec2(0.f);
    glm::vec2 d = drag(*this) / std::max(radiusPixels, 1.f);
    d.y = -d.y;  // screen y grows downwards
    const float len = glm::length(d);
    // Dividing by the length limits the deflection but keeps its direction: 90 pixels right and 90
    // down at radius 90 give (1, -1), then about (0.71, -0.71).
    return len > 1.f ? d / len : d;
}

void VehicleControls::onCreate() {
    for (int i = 0; i < 4; ++i) groups_[i] = object().findChild(kGroupNames[i]);
    collectParts();
    refresh();
}

void VehicleControls::collectParts() {
    for (int i = 0; i < 4; ++i) {
        parts_[i] = {};
        if (engine::SceneObject* g = groups_[i].get()) {
            collect(*g, parts_[i].buttons);
            collect(*g, parts_[i].wheels);
            collect(*g, parts_[i].tilts);
            collect(*g, parts_[i].sticks);
        }
    }
}

engine::SceneObject* VehicleControls::group(MobileControl scheme) const {
    const int i = static_cast<int>(scheme);
    // A scheme value outside the four groups yields null instead of reading past the array.
    return i >= 0 && i < 4 ? groups_[i].get() : nullptr;
}

void VehicleControls::refresh() {
    shownMobile_ = controller() == ControllerType::Mobile;
    shownScheme_ = static_cast<int>(settings().mobileController);
    for (int i = 0; i < 4; ++i)
        if (engine::SceneObject* g = groups_[i].get()) g->setActive(shownMobile_ && i == shownScheme_);
    last_ = {};
}

VehicleControl VehicleControls::held() const {
    VehicleControl c;
    engine::SceneObject* g = shownMobile_ ? group(static_cast<MobileControl>(shownScheme_)) : nullptr;
    if (!g || !g->activeInHierarchy()) return c;
    // A non-null group means the index has passed the range check in group, so this access is in
    // bounds.
    const Parts& p = parts_[shownScheme_];
    float left = 0.f, right = 0.f;
    eachActive(p.buttons, [&](const ControlButton& b) {
        if (!b.held()) return;
        switch (b.action) {
            case DriveAction::Throttle: c.throttle = 1.f; break;
            case DriveAction::Brake: c.brake = 1.f; break;
            case DriveAction::SteerLeft: left = 1.f; break;
            case DriveAction::SteerRight: right = 1.f; break;
            case DriveAction::Handbrake: c.handbrake = true; break;
        }
    });
    // Left and right held together cancel out. An active wheel, tilt control or stick in the same
    // group then replaces this value, and a stick replaces both pedals as well.
    c.steer = right - left;
    eachActive(p.wheels, [&](const SteeringWheel& w) { c.steer = w.steer(); });
    eachActive(p.tilts, [&](const TiltSteering& t) { c.steer = std::clamp(t.tilt, -1.f, 1.f); });
    eachActive(p.sticks, [&](const Joystick& j) {
        const glm::vec2 s = j.stick();
        c.steer = s.x;
        c.throttle = std::max(s.y, 0.f);
        c.brake = std::max(-s.y, 0.f);
    });
    return c;
}

void VehicleControls::onFrame() {
    if (shownMobile_ != (controller() == ControllerType::Mobile) ||
        shownScheme_ != static_cast<int>(settings().mobileController))
        refresh();
    if (!shownMobile_) return;
    // A device with a tilt sensor steers the tilt controls; elsewhere their value stays as set.
    if (const auto tilt = engine::os::deviceTilt())
        if (group(MobileControl::Tilt))
            eachActive(parts_[static_cast<int>(MobileControl::Tilt)].tilts, [&](TiltSteering& t) { t.tilt = *tilt; });
    // Read after the tilt update, so that this frame's sensor value is used.
    const VehicleControl c = held();
    if (engine::SceneObject* g = group(MobileControl::SteeringWheel); g && g->activeInHierarchy())
        eachActive(parts_[static_cast<int>(MobileControl::SteeringWheel)].wheels, [&](SteeringWheel& w) {
            // Steering 0.5 to the right with turnDegrees at 180 sets the picture to -90 degrees
            // about z.
            w.transform().setLocalEulerAngles({0.f, 0.f, -c.steer * w.turnDegrees});
        });
    if (c == last_) return;
    last_ = c;
    if (VehicleController* v = playerVehicle()) v->control = c;
}

}  // namespace vehicle
