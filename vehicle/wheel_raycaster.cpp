/*
 * Adapts the engine's filtered ray cast to Bullet's vehicle interface, handing over the chassis as
 * the object to ignore.
 */
#include "vehicle/wheel_raycaster.h"

#include "engine/physics/bullet_access.h"

namespace vehicle::detail {

void* WheelRaycaster::castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) {
    namespace bullet = engine::physics::bullet;
    bullet::RayHit hit;
    // Null tells the vehicle that the wheel has no ground; result is then left untouched.
    if (!bullet::castRay(*world_, from, to, bullet::kDynamic, bullet::kSolid, chassis_, true, hit)) return nullptr;
    result.m_hitPointInWorld = hit.point;
    result.m_hitNormalInWorld = hit.normal;
    result.m_distFraction = hit.fraction;
    return const_cast<btCollisionObject*>(hit.object);
}

}  // namespace vehicle::detail
