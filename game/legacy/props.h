#pragma once
// The older scene props: spinners, texture scrollers (a prop's own or the shared settings), the
// clickable marker that rebuilds itself from random parts, a fall damper, a pickup that removes what
// enters it, a speed probe, and two plain records nothing uses.
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/content/template_ref.h"
#include "engine/core/color.h"
#include "engine/core/component.h"

namespace game {

/// What a marker part is drawn with: given to the part's renderer.
struct Material {
    engine::Color color{1.f, 1.f, 1.f, 1.f};
    /// A PNG under the content folder's textures/; empty for the plain colour.
    std::string texture;
};

class demoSpin : public engine::Component {
public:
    /// Degrees per second about the local vertical axis.
    float spinRate = 0.f;
    void onFrame() override;
};

class spin : public engine::Component {
public:
    /// Shared by every spin; the marker's random draw sets it.
    static float& spinRate();
    void onFrame() override;
};

class demoTextureMover : public engine::Component {
public:
    float movementSpeed = 1.f;
    bool pingpong = false;
    float pingPongRange = 0.45f;
    float pingPongOffset = 0.25f;
    void onFrame() override;
};

class textureMover : public engine::Component {
public:
    /// Shared by every textureMover; the marker's random draw sets them.
    static float& movementSpeed();
    static bool& pingPong();
    static float& pingPongRange();
    float pingPongOffset = 0.25f;
    void onFrame() override;
};

class randomizer : public engine::Component {
public:
    std::vector<engine::TemplateRef> markerMesh;
    std::vector<Material> markerMaterial;
    std::vector<engine::TemplateRef> markerDetailMesh;
    std::vector<Material> markerDetailMaterial;
    std::vector<engine::TemplateRef> markerIconMesh;
    std::vector<Material> markerIconMaterial;

    /// Replaces "newMarker", "newMarkerDetail" and "newMarkerIcon" with freshly drawn parts.
    void onMouseUp() override;
};

class blockBehavior : public engine::Component {
public:
    /// Fraction of the vertical speed taken away per physics step.
    float damp = 0.01f;
    void onPhysicsStep() override;
};

class addPoints : public engine::Component {
public:
    void onTriggerEnter(engine::Collider& other) override;
};

class pickupSpeed : public engine::Component {
public:
    /// Speed of the own rigid body, m/s, as last measured.
    float vel = 0.f;
    void onStart() override;
    void onFrame() override;
};

struct Boundary {
    glm::vec2 min{0.f};
    glm::vec2 max{0.f};
};

/// A record whose truth value says whether a reference to one is set.
struct Nullable {
    [[nodiscard]] static bool truth(const Nullable* n) { return n != nullptr; }
};

}  // namespace game
