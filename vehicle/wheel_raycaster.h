#pragma once
// Internal: the rays a raycast vehicle's wheels stand on. Unlike the simulation's default, they pass
// through the vehicle's own chassis and through trigger volumes (a truck driving through a goal
// marker keeps its wheels on the road), and they rest on static, kinematic and dynamic solids.
#include <btBulletDynamicsCommon.h>

namespace vehicle::detail {

class WheelRaycaster : public btVehicleRaycaster {
public:
    WheelRaycaster(btCollisionWorld& world, const btCollisionObject* chassis) : world_(&world), chassis_(chassis) {}
    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override;

private:
    btCollisionWorld* world_;
    const btCollisionObject* chassis_;
};

}  // namespace vehicle::detail
