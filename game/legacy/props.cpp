/*
 * Per-frame and event behaviours for scene props, linked by values in the shared game state. A
 * click on a randomizer replaces its marker parts and writes a new scroll speed, perhaps the swing
 * flag, and a new spin rate. Each spin and textureMover reads those values when its frame hook
 * runs, so one click affects them all, while the demo variants use the same helpers with their own
 * fields.
 */
#include "game/legacy/props.h"

#include <cmath>

#include "engine/content/content.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/maths/maths.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh_renderer.h"
#include "game/game_state.h"

namespace game {

float& spin::spinRate() { return gameState().spinRate; }
float& textureMover::movementSpeed() { return gameState().movementSpeed; }
bool& textureMover::pingPong() { return gameState().pingPong; }
float& textureMover::pingPongRange() { return gameState().pingPongRange; }

namespace {

// Multiplying on the right turns the object about its own axis, so a tilted prop spins about its
// tilted vertical. At 90 degrees per second, a 0.02 s frame turns it 1.8 degrees.
void turnAboutLocalY(engine::Transform& t, float degrees) {
    t.setLocalRotation(t.localRotation() * glm::angleAxis(glm::radians(degrees), glm::vec3(0.f, 1.f, 0.f)));
}

void scrollTexture(engine::SceneObject& o, float speed, bool pingPong, float range, float offset) {
    auto* mesh = o.getComponent<engine::render::MeshRenderer>();
    if (!mesh) return;
    // The offset comes from total time, not a running sum, so a new speed shifts the picture at
    // once: at 10 s, going from 1 to 2 takes v from 10 to 20.
    float v = static_cast<float>(engine::time().time) * speed;
    // With range 0.45 and offset 0.25 the swing runs from -0.20 to 0.70.
    if (pingPong) v = engine::maths::sin(v) * range + offset;
    mesh->mainTextureOffset.y = v;
}

/// One marker part: destroyed old part gone, a drawn template placed at `at`, a drawn material and
/// a random colour. Null (and a log line) when the lists cannot be drawn from.
engine::SceneObject* placePart(engine::SceneObject& at, const std::vector<engine::TemplateRef>& meshes,
                               const std::vector<Material>& materials, const char* name) {
    if (meshes.empty() || materials.empty()) {
        engine::logError("randomizer on '" + at.path() + "': nothing to draw " + name + " from");
        return nullptr;
    }
    engine::Random& random = engine::random();
    // The index relies on the integer range leaving out its upper bound, since size() itself is
    // past the end.
    const auto i = static_cast<std::size_t>(random.range(0, static_cast<int>(meshes.size())));
    engine::SceneObject* part =
        engine::content::instantiate(meshes[i], at.transform().position(), at.transform().rotation());
    const auto j = static_cast<std::size_t>(random.range(0, static_cast<int>(materials.size())));
    const int r = random.range(0, 255), g = random.range(0, 255), b = random.range(0, 255);
    // Tested after the draws, so a failed instantiate uses up as many random numbers as a good
    // one.
    if (!part) return nullptr;
    part->setName(name);
    if (auto* mesh = part->getComponentInChildren<engine::render::MeshRenderer>(true)) {
        mesh->texture = materials[j].texture;
        mesh->color = engine::Color{static_cast<float>(r) / 255.f, static_cast<float>(g) / 255.f,
                                    static_cast<float>(b) / 255.f, 1.f};
    }
    return part;
}

}  // namespace

void demoSpin::onFrame() { turnAboutLocalY(transform(), spinRate * engine::time().deltaTime); }

void spin::onFrame() { turnAboutLocalY(transform(), spinRate() * engine::time().deltaTime); }

void demoTextureMover::onFrame() { scrollTexture(object(), movementSpeed, pingpong, pingPongRange, pingPongOffset); }

void textureMover::onFrame() {
    const GameState& shared = gameState();
    scrollTexture(object(), shared.movementSpeed, shared.pingPong, shared.pingPongRange, pingPongOffset);
}

void randomizer::onMouseUp() {
    engine::World& world = engine::world();
    // Old parts go first because the new ones take the same names.
    for (const char* name : {"newMarker", "newMarkerDetail", "newMarkerIcon"})
        if (engine::SceneObject* old = world.find(name)) world.destroy(old);

    engine::Random& random = engine::random();
    if (!placePart(object(), markerMesh, markerMaterial, "newMarker")) return;
    textureMover::movementSpeed() = static_cast<float>(random.range(-3, 3));
    // A draw of 6 or less leaves the flag as it was; nothing here clears it.
    if (random.range(0, 9) > 6) textureMover::pingPong() = true;

    if (!placePart(object(), markerDetailMesh, markerDetailMaterial, "newMarkerDetail")) return;
    spin::spinRate() = static_cast<float>(random.range(-180, 180));

    engine::SceneObject* icon = placePart(object(), markerIconMesh, markerIconMaterial, "newMarkerIcon");
    if (!icon) return;
    // One draw serves both x and z, which keeps the icon's proportions.
    const float s = random.range(0.75f, 1.25f);
    icon->transform().setLocalScale({s, 1.f, s});
}

void blockBehavior::onPhysicsStep() {
    auto* body = object().getComponent<engine::physics::Rigidbody>();
    if (!body) return;
    glm::vec3 v = body->velocity();
    // Works per physics step, not per second, and on rising as well as falling: at 0.01, a speed
    // of 10 becomes 9.9, then 9.801.
    v.y *= 1.f - damp;
    body->setVelocity(v);
}

void addPoints::onTriggerEnter(engine::Collider& other) { engine::world().destroy(&other.object()); }

void pickupSpeed::onStart() { onFrame(); }

void pickupSpeed::onFrame() {
    if (const auto* body = object().getComponent<engine::physics::Rigidbody>()) vel = glm::length(body->velocity());
}

}  // namespace game
