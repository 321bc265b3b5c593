#pragma once
// RaycastVehicle: a body carried on wheels that are rays, not solids. Each physics step every wheel
// casts one short ray down from its mount; where it meets the ground the suspension pushes the chassis
// up and the tyre's grip drives, brakes and steers it. The rays pass through the chassis's own
// colliders and through trigger volumes (a truck driving through a goal marker keeps its wheels on the
// road) and rest on static, kinematic and dynamic solids. Units: metres, newtons, radians.
// Cost per step: one ray per wheel plus a few multiplications.
#include <memory>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine::physics {

class Rigidbody;

/// One wheel, in the chassis body's frame (the object's frame moved by the centre of mass offset).
struct WheelDef {
    /// Top of the suspension, chassis body frame; the wheel hangs below it along -Y.
    glm::vec3 mount{0.f};
    float radius = 0.45f;
    /// Suspension travel below the mount at rest.
    float restLength = 0.35f;
    /// Spring rate per kilogram of chassis (N/m/kg), damping while compressing and extending.
    float stiffness = 30.f;
    float dampingCompression = 4.f;
    float dampingRelaxation = 5.f;
    /// Grip: sideways and driving force at most this times the wheel's load.
    float frictionSlip = 1.6f;
    /// How much of the sideways force reaches the chassis as roll (0 none .. 1 all).
    float rollInfluence = 0.1f;
    float maxSuspensionForce = 60000.f;
    /// Turned by setSteering (front wheels).
    bool steered = false;
};

struct WheelPose {
    glm::vec3 position{0.f};
    glm::quat rotation{1.f, 0.f, 0.f, 0.f};
};

class RaycastVehicle {
public:
    /// A vehicle on `chassis`'s body, stepped with its physics world (forward +Z, up +Y, right +X).
    /// Null when the body is not simulated (no physics world, or the Rigidbody is not in it).
    [[nodiscard]] static std::unique_ptr<RaycastVehicle> create(Rigidbody& chassis);
    ~RaycastVehicle();
    RaycastVehicle(const RaycastVehicle&) = delete;
    RaycastVehicle& operator=(const RaycastVehicle&) = delete;

    /// Still stepping on the body it was made for: false once that body was rebuilt or removed (the
    /// Rigidbody disabled, its world gone). Make a new one then.
    [[nodiscard]] bool valid() const;
    /// From the chassis object's origin to its body's centre of mass, in the object's local space.
    [[nodiscard]] glm::vec3 centerOfMassOffset() const;

    /// Returns the wheel's index. Add every wheel before the first step.
    int addWheel(const WheelDef& wheel);
    [[nodiscard]] int wheelCount() const;
    /// Drive force on a wheel for the coming steps, newtons (negative backwards).
    void setEngineForce(int wheel, float newtons);
    /// Braking impulse per step, newton seconds.
    void setBrake(int wheel, float impulse);
    void setSteering(int wheel, float radians);
    void setFrictionSlip(int wheel, float slip);
    /// Its ray met the ground on the last step.
    [[nodiscard]] bool inContact(int wheel) const;
    /// Where the wheel is drawn now (world space), spun and steered; the contact state is kept.
    [[nodiscard]] WheelPose wheelPose(int wheel);

private:
    struct Rig;
    explicit RaycastVehicle(std::unique_ptr<Rig> rig);
    std::unique_ptr<Rig> rig_;
};

}  // namespace engine::physics
