/*
 * Finds the closest box a ray enters. castRay() clears the hit and lets Bullet's broadphase pass
 * candidates to process(), which filters them; test() then intersects the boxes exactly and
 * narrows the shared hit as nearer ones turn up.
 */
#include <cmath>

#include "engine/physics/bullet_access.h"

namespace engine::physics::bullet {

namespace {

struct BoxRay : btBroadphaseRayCallback {
    BoxRay(const btVector3& from, const btVector3& to, int group, int mask, const btCollisionObject* exclude,
           bool solidOnly, bool staticOnly, RayHit& hit)
        : from_(from), to_(to), group_(group), mask_(mask), exclude_(exclude), solidOnly_(solidOnly),
          staticOnly_(staticOnly), hit_(hit) {
        btVector3 dir = to - from;
        dir.normalize();
        for (int i = 0; i < 3; ++i) {
            // A zero component gets a huge inverse instead of a division by zero.
            m_rayDirectionInverse[i] = dir[i] == 0.f ? btScalar(BT_LARGE_FLOAT) : 1.f / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0.f;
        }
        // The ray's length, which ends the broadphase search at `to`: 10 for a ray from (0,0,0) to
        // (0,0,10).
        m_lambda_max = dir.dot(to - from);
    }

    bool process(const btBroadphaseProxy* proxy) override {
        // Both sides must agree: the object's group in the ray's mask, and the ray's group in the
        // object's mask.
        if (!(proxy->m_collisionFilterGroup & mask_) || !(group_ & proxy->m_collisionFilterMask)) return true;
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o == exclude_ || (solidOnly_ && !o->hasContactResponse())) return true;
        if (staticOnly_ && !o->isStaticObject()) return true;
        test(*o, o->getWorldTransform(), *o->getCollisionShape(), -1);
        return true;
    }

    void test(const btCollisionObject& o, const btTransform& t, const btCollisionShape& shape, int child) {
        if (shape.isCompound()) {
            const auto& c = static_cast<const btCompoundShape&>(shape);
            for (int i = 0; i < c.getNumChildShapes(); ++i) test(o, t * c.getChildTransform(i), *c.getChildShape(i), i);
            return;
        }
        // The empty shape of a body without solids ends here too.
        if (shape.getShapeType() != BOX_SHAPE_PROXYTYPE) return;
        const btVector3 half = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
        // Slabs in the box's own frame; parameter s runs 0..1 from `from` to `to`.
        const btVector3 p = t.invXform(from_);
        const btVector3 d = t.getBasis().transpose() * (to_ - from_);
        // Starting from the best fraction so far drops boxes that lie behind the current hit.
        float enter = 0.f, leave = hit_.fraction;
        int axis = -1;
        float sign = 0.f;
        for (int i = 0; i < 3; ++i) {
            // Parallel to this pair of faces: outside them the ray can't hit, between them the
            // axis sets no limit.
            if (std::abs(d[i]) < 1e-12f) {
                if (p[i] < -half[i] || p[i] > half[i]) return;
                continue;
            }
            // For half size 1 and a ray from z = 5 to z = -5, a is 0.6 and b 0.4. Swapped, the ray
            // enters at 0.4 through the +z face, at z = 1.
            float a = (-half[i] - p[i]) / d[i], b = (half[i] - p[i]) / d[i];
            float s = -1.f;  // entering through the -half face
            if (a > b) {
                std::swap(a, b);
                s = 1.f;
            }
            if (a > enter) {
                enter = a;
                axis = i;
                sign = s;
            }
            leave = std::min(leave, b);
            if (enter > leave) return;
        }
        if (axis < 0) return;  // starts inside the box: not a hit, as a ray from within a solid
        // On a tie the first box found stays, and a box first touched exactly at `to` is no hit.
        if (enter >= hit_.fraction) return;
        btVector3 n(0, 0, 0);
        n[axis] = sign;
        hit_.object = &o;
        hit_.child = child;
        hit_.fraction = enter;
        hit_.point = from_.lerp(to_, enter);
        hit_.normal = t.getBasis() * n;
    }

    btVector3 from_, to_;
    int group_, mask_;
    const btCollisionObject* exclude_;
    bool solidOnly_, staticOnly_;
    RayHit& hit_;
};

}  // namespace

bool castRay(btCollisionWorld& world, const btVector3& from, const btVector3& to, int group, int mask,
             const btCollisionObject* exclude, bool solidOnly, RayHit& hit, bool staticOnly) {
    hit = RayHit{};
    // A ray without length has no direction to normalize.
    if ((to - from).length2() <= 0.f) return false;
    BoxRay ray(from, to, group, mask, exclude, solidOnly, staticOnly, hit);
    world.getBroadphase()->rayTest(from, to, ray);
    return hit.object != nullptr;
}

}  // namespace engine::physics::bullet
