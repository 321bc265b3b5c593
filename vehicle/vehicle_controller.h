#pragma once
// VehicleController: a truck on a raycast vehicle. The chassis is the Rigidbody on the same object
// (with its colliders: cab, bed, walls); the wheels are the VehicleWheel components below it. Each
// physics step it reads its control value (written by the drivers, see vehicle_control.h) and turns
// it into engine force, brakes and steering. Units: newtons, metres, degrees, m/s.
// Cost per step: one short ray per wheel plus a few multiplications. The player's truck sets the
// engine hum of the mixer each frame.
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/physics/rigidbody.h"
#include "vehicle/vehicle_control.h"

namespace vehicle {

class VehicleWheel;
struct VehicleRig;  // the simulation's vehicle, internal

class VehicleController : public engine::Component {
public:
    /// Drive force at full throttle, shared by the driven wheels; it fades to nothing at maxSpeed.
    float engineForce = 5000.f;
    /// Drive force backwards at full reverse, up to maxReverseSpeed.
    float reverseForce = 2500.f;
    float maxSpeed = 25.f;
    float maxReverseSpeed = 6.f;
    /// Brake force at full brake, shared by all wheels; the handbrake's, shared by its wheels.
    float brakeForce = 9000.f;
    float handbrakeForce = 6000.f;
    /// Resistance when neither driving nor braking, newtons (so a coasting truck slows down).
    float rollingResistance = 300.f;
    /// Steering lock of the steered wheels at full steer, and how fast they turn, degrees per second.
    float maxSteerAngle = 32.f;
    float steerSpeed = 120.f;
    /// Takes its control value from the drivers (keyboard, pads, on-screen controls) when it is
    /// the player vehicle; without it the truck stands with its handbrake on.
    bool controllable = true;
    /// Without a running engine throttle does nothing; brakes still work.
    bool engineRunning = true;

    /// What the drivers wrote last; read every physics step.
    VehicleControl control;

    VehicleController();
    ~VehicleController() override;

    /// Forward speed in m/s (negative backwards), as of the last step.
    [[nodiscard]] float forwardSpeed() const;
    [[nodiscard]] int wheelCount() const;
    [[nodiscard]] int wheelsOnGround() const;
    /// The current steering angle of the steered wheels, degrees.
    [[nodiscard]] float steerAngle() const { return steerAngle_; }
    /// The chassis body (the Rigidbody on this object).
    [[nodiscard]] engine::physics::Rigidbody* body() const;

    void onPhysicsStep() override;
    void onLateFrame() override;
    void onDisable() override;

private:
    void build();
    void release();
    void apply(float dt);
    /// The player's engine hum follows its throttle and speed (engine/audio).
    void hum();

    engine::Ref<engine::physics::Rigidbody> body_;
    std::unique_ptr<VehicleRig> rig_;
    std::vector<engine::Ref<VehicleWheel>> wheels_;
    float steerAngle_ = 0.f;
    bool humming_ = false;
};

}  // namespace vehicle
