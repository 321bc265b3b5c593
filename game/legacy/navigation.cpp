#include "game/legacy/navigation.h"

#include <cmath>
#include <cstdlib>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/os/data_folders.h"
#include "engine/os/platform.h"
#include "engine/render/camera.h"
#include "engine/render/png.h"
#include "engine/ui/gui.h"
#include "engine/ui/ui_system.h"
#include "game/level/small_crate_drop_off.h"

namespace game {

namespace {

int halfWidth() { return engine::os::screenWidth() / 2; }

void letter(engine::Gui& gui, int x, std::string_view text) {
    gui.label({static_cast<float>(x), static_cast<float>(engine::os::screenHeight() - 50), 180.f, 25.f}, text);
}

/// Points `t`'s forward axis at `target` with `up` as up, then tips it 90 degrees about its own x
/// axis: the arrow meshes lie along their local y.
void aim(engine::Transform& t, const glm::vec3& target, const glm::vec3& up) {
    t.lookAt(target, up);
    t.setRotation(t.rotation() * engine::eulerDegrees({90.f, 0.f, 0.f}));
}

/// A panel over the whole screen (pause, a result, an advert) hides the compasses: they are
/// drawn after every canvas, so they would sit on top of it. A panel shows as something that takes
/// presses at the middle of the screen, where the driving view has nothing.
bool screenCovered() {
    const engine::ui::UiSystem* ui = engine::ui::UiSystem::current();
    if (!ui) return false;
    const glm::vec2 middle{static_cast<float>(halfWidth()), static_cast<float>(engine::os::screenHeight() / 2)};
    return ui->coveredBy(middle) || ui->hitTest(middle).object;
}

}  // namespace

float yawDegrees(const engine::Transform& t) {
    float yaw = engine::toEulerDegrees(t.rotation()).y;
    // A rotation that is not a number (an angle too large for a float, set from outside) has no
    // heading; it reads as north rather than reaching the integer casts below as NaN.
    if (!std::isfinite(yaw)) return 0.f;
    if (const float whole = std::round(yaw); std::abs(yaw - whole) < 1e-3f) yaw = whole;
    yaw = std::fmod(yaw, 360.f);
    if (yaw < 0.f) yaw += 360.f;
    if (yaw >= 360.f) yaw -= 360.f;
    return yaw;
}

void compass01::onStart() { myTransform = &transform(); }

void compass01::onFrame() {
    if (!myTransform) return;
    int a = static_cast<int>(std::abs(yawDegrees(*myTransform)));
    if (a > 360) a %= 360;
    facingDir = a;
    degreeOffset = a > 180 ? a - 360 : a;
}

void compass01::onGui(engine::Gui& gui) {
    if (screenCovered()) return;
    // Bright letters on a see-through box (drawn after them), in this hook's own style only; the
    // box's title in a smaller line than the letters, so that it stays above them.
    const engine::Color color = gui.color, background = gui.backgroundColor;
    const float fontSize = gui.fontSize;
    gui.color = {1.f, 0.85f, 0.25f, 1.f};
    gui.backgroundColor = {0.f, 0.f, 0.f, 0.3f};
    gui.fontSize = 20.f;
    const int half = halfWidth();
    if (degreeOffset >= -84 && degreeOffset <= 89) letter(gui, half - 2 * degreeOffset, "N");
    if (degreeOffset >= 6 && degreeOffset <= 179) letter(gui, half + 180 - 2 * degreeOffset, "E");
    if ((facingDir >= 96 && degreeOffset >= 96) || (degreeOffset <= -91 && facingDir <= 275))
        letter(gui, half + 360 - 2 * facingDir, "S");
    if (facingDir >= 187 && degreeOffset <= -6) letter(gui, half + 540 - 2 * facingDir, "W");
    gui.fontSize = 12.f;
    gui.box({static_cast<float>(half - 180), static_cast<float>(engine::os::screenHeight() - 65), 360.f, 35.f},
            "Heading");
    gui.color = color;
    gui.backgroundColor = background;
    gui.fontSize = fontSize;
}

void compass_144::onStart() {
    const engine::render::Camera* cam = engine::render::Camera::main();
    if (!cam) {
        engine::logError("compass_144 on '" + object().path() + "': the scene has no main camera");
        return;
    }
    const float w = static_cast<float>(engine::os::screenWidth());
    const float aspect = w / static_cast<float>(engine::os::screenHeight());
    texWidth = 360.f / cam->fieldOfView * aspect * w;
    engine::render::Image8 picture;
    std::string error;
    if (!engine::render::readPng(engine::os::contentFolder() / "textures" / compTex, picture, &error) ||
        picture.width <= 0) {
        engine::logError("compass_144 on '" + object().path() + "': compTex: " + error);
        return;
    }
    texHeight = static_cast<float>(picture.height) * texWidth / static_cast<float>(picture.width);
}

void compass_144::onGui(engine::Gui& gui) {
    const engine::render::Camera* cam = engine::render::Camera::main();
    if (!cam || screenCovered()) return;
    const float yaw = yawDegrees(cam->transform());
    camAngle = yaw > 180.f ? yaw - 360.f : yaw;
    const float x = static_cast<float>(halfWidth()) + camAngle / -360.f * texWidth;
    gui.drawTexture({x - texWidth, 0.f, texWidth, texHeight}, compTex);
    gui.drawTexture({x, 0.f, texWidth, texHeight}, compTex);
}

void waypointArrow::onStart() {
    if (!target) engine::logError("waypointArrow on '" + object().path() + "': no target to point at");
}

void waypointArrow::onFrame() {
    if (const engine::SceneObject* t = target.get()) aim(transform(), t->transform().position(), {0.f, 0.f, 1.f});
}

void wayPointArrow::onStart() {
    if (target) return;
    if (SmallCrateDropOff* goal = engine::world().findComponent<SmallCrateDropOff>())
        target = &goal->object();
    else
        engine::logError("SmallCrateDropOff target missing!!!");
}

void wayPointArrow::onFrame() {
    if (const engine::SceneObject* t = target.get()) aim(transform(), t->transform().position(), {0.f, 1.f, 0.f});
}

void noRotate::onFrame() { transform().setRotation(glm::quat(1.f, 0.f, 0.f, 0.f)); }

}  // namespace game
