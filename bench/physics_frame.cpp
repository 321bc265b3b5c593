// Cost of a headless frame of a level-like world (ground, 30 static boxes, a truck driving with 12
// crates on its bed, the bed's trigger volume) against stepping the same simulation directly: the
// same shapes, bodies, vehicle, wheel rays and trigger query built straight on the physics library,
// stepped as many times per frame as the engine stepped. Both run side by side, frame by frame, so
// the ratio is the engine's overhead (frame passes, hooks, pose sync, trigger dispatch).
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include <BulletCollision/CollisionDispatch/btGhostObject.h>

#include "bench/bench_util.h"
#include "engine/content/content.h"
#include "engine/content/registry.h"
#include "engine/core/core.h"
#include "engine/physics/bullet_access.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "tests/support/inert_cargo_types.h"
#include "vehicle/vehicle.h"
#include "tests/support/alloc_count/alloc_count.h"

// C++ allocations are counted (the physics library allocates through malloc, and pools its own).

namespace {

namespace bullet = engine::physics::bullet;
using bullet::toBt;

// The warm-up frames run on both sides but are not sampled; the throttle is shared so that both
// trucks are driven alike.
constexpr int kWarmFrames = 60, kFrames = 1200;
constexpr float kThrottle = 0.35f;

// Keeps a running count from the enter and exit events, which also gives the engine's trigger
// dispatch a real hook to call during the timed frames.
struct BedCount : engine::Component {
    int inside = 0;
    void onTriggerEnter(engine::Collider&) override { ++inside; }
    void onTriggerExit(engine::Collider&) override { --inside; }
};

void staticBox(engine::World& w, glm::vec3 at, glm::vec3 size) {
    auto* o = w.createObject("Block");
    o->transform().setPosition(at);
    auto c = engine::makeComponent<engine::physics::BoxCollider>();
    c->size = size;
    o->addComponent(std::move(c));
}

// Odd boxes stand on the right and even ones on the left, 5 m apart along z: i = 0 gives (-6, 0.5,
// 5) and i = 29 gives (6, 0.5, 150). Both worlds take their positions from here, so they cannot
// drift apart.
glm::vec3 blockPosition(int i) { return {i % 2 ? 6.f : -6.f, 0.5f, 5.f + 5.f * static_cast<float>(i)}; }

/// The same world built directly on the physics library, from the engine scene's description.
struct Direct {
    // Declaration order matters: the world keeps pointers to the dispatcher, broadphase, solver
    // and configuration, so these must be built before it and destroyed after it.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btGhostPairCallback ghostPairs;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    // Owns every shape, declared ahead of the objects so that the objects, which hold plain shape
    // pointers, are destroyed first.
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    // Not owning: the body itself lives in `objects`, as does the ghost behind `bed`.
    btRigidBody* chassis = nullptr;
    std::unique_ptr<bullet::WheelRaycaster> raycaster;
    btRaycastVehicle::btVehicleTuning tuning;
    std::unique_ptr<btRaycastVehicle> vehicle;
    btPairCachingGhostObject* bed = nullptr;
    // The bed volume's pose relative to the chassis body, whose origin is its centre of mass.
    btTransform bedLocal;
    btManifoldArray manifolds;
    std::vector<const btCollisionObject*> inside;
    float engineForce = 0, maxSpeed = 1;

    // Takes half extents, while the engine's colliders and addStatic use full sizes; callers halve
    // first.
    btBoxShape* box(glm::vec3 half) {
        shapes.push_back(std::make_unique<btBoxShape>(toBt(half)));
        return static_cast<btBoxShape*>(shapes.back().get());
    }
    void addStatic(glm::vec3 at, glm::vec3 size) {
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(box(size * 0.5f));
        o->setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(at)));
        o->setFriction(0.6f);
        // Statics are masked against other statics, so the ground and the 30 boxes standing on it
        // form no pairs among themselves.
        world.addCollisionObject(o.get(), bullet::kStatic, bullet::kDynamic | bullet::kTrigger);
        objects.push_back(std::move(o));
    }
    // There is no motion state, so the body's own transform is the only pose. It is set before the
    // body joins the world, so the broadphase places it correctly from the start.
    btRigidBody* addBody(btCollisionShape* shape, float mass, const btTransform& t) {
        btVector3 inertia;
        shape->calculateLocalInertia(mass, inertia);
        auto b = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(mass, nullptr, shape, inertia));
        b->setWorldTransform(t);
        b->setDamping(0.f, 0.05f);
        b->setSleepingThresholds(0.2f, 0.2f);
        b->setFriction(0.6f);
        world.addRigidBody(b.get(), bullet::kDynamic, btBroadphaseProxy::AllFilter);
        btRigidBody* raw = b.get();
        objects.push_back(std::move(b));
        return raw;
    }

    Direct(vehicle::VehicleController& truck, const std::vector<engine::SceneObject*>& crates) {
        // Bullet fills a ghost object's own pair list only through this callback; without it the
        // bed would find nothing in step().
        broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghostPairs);
        world.setGravity(btVector3(0, -9.81f, 0));
        world.getSolverInfo().m_solverMode |= SOLVER_USE_2_FRICTION_DIRECTIONS | SOLVER_ENABLE_FRICTION_DIRECTION_CACHING;
        addStatic({0, -0.5f, 0}, {1000, 1, 1000});
        for (int i = 0; i < 30; ++i) addStatic(blockPosition(i), {1, 1, 2});

        // Chassis: a copy of the engine body's compound, at the engine body's pose.
        btRigidBody& engineBody = *bullet::body(*truck.body());
        // The casts are unchecked: the truck's shape must be a compound whose children are all
        // boxes.
        const auto& engineShape = static_cast<const btCompoundShape&>(*engineBody.getCollisionShape());
        auto compound = std::make_unique<btCompoundShape>(false, engineShape.getNumChildShapes());
        for (int i = 0; i < engineShape.getNumChildShapes(); ++i) {
            const auto& child = static_cast<const btBoxShape&>(*engineShape.getChildShape(i));
            // btBoxShape subtracts the collision margin from the extents it is given, so the copy
            // needs the extents with the margin included; otherwise each box would come out
            // smaller than its source.
            compound->addChildShape(engineShape.getChildTransform(i), box(bullet::toGlm(child.getHalfExtentsWithMargin())));
        }
        btCompoundShape* cs = compound.get();
        shapes.push_back(std::move(compound));
        chassis = addBody(cs, truck.body()->mass, engineBody.getWorldTransform());

        raycaster = std::make_unique<bullet::WheelRaycaster>(world, chassis);
        vehicle = std::make_unique<btRaycastVehicle>(tuning, chassis, raycaster.get());
        // Right is x, up is y and forward is z, which is why step() reads the forward direction
        // from basis column 2.
        vehicle->setCoordinateSystem(0, 1, 2);
        const glm::vec3 com = bullet::centerOfMassOffset(*truck.body());
        for (auto* w : wheelsOf(truck)) {
            // Wheel mounts are measured from the centre of mass, not the truck's origin. With an
            // offset of 1 in y, a wheel at local height 0.4 is mounted at -0.6.
            const glm::vec3 mount = truck.transform().inverseTransformPoint(w->transform().position()) - com;
            // The last argument is Bullet's front-wheel flag. It is set from `steer`, and step()
            // later treats every wheel without it as driven.
            btWheelInfo& info = vehicle->addWheel(toBt(mount), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                                                  w->suspensionRestLength, w->radius, tuning, w->steer);
            info.m_suspensionStiffness = w->suspensionStiffness;
            info.m_wheelsDampingCompression = w->dampingCompression;
            info.m_wheelsDampingRelaxation = w->dampingRelaxation;
            info.m_frictionSlip = w->frictionSlip;
            info.m_rollInfluence = w->rollInfluence;
            info.m_maxSuspensionForce = w->maxSuspensionForce;
            // Bullet wants centimetres here: a rest length of 0.3 m allows 30 cm of travel.
            info.m_maxSuspensionTravelCm = w->suspensionRestLength * 100.f;
        }
        // Keeps Bullet from putting the chassis to sleep when it is slow or at rest.
        chassis->setActivationState(DISABLE_DEACTIVATION);
        world.addAction(vehicle.get());
        engineForce = truck.engineForce;
        maxSpeed = truck.maxSpeed;

        engine::SceneObject* volume = truck.object().findChild("BedVolume");
        const glm::vec3 size = volume->getComponent<engine::physics::BoxCollider>()->size;
        auto ghost = std::make_unique<btPairCachingGhostObject>();
        ghost->setCollisionShape(box(size * 0.5f));
        // The ghost reports overlaps but pushes nothing, and the chassis is excluded so that the
        // truck does not count as its own cargo.
        ghost->setCollisionFlags(ghost->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        ghost->setIgnoreCollisionCheck(chassis, true);
        const glm::vec3 local = volume->transform().localPosition() - com;
        bedLocal = btTransform(btQuaternion::getIdentity(), toBt(local));
        ghost->setWorldTransform(chassis->getWorldTransform() * bedLocal);
        world.addCollisionObject(ghost.get(), bullet::kTrigger,
                                 bullet::kDynamic | bullet::kKinematic | bullet::kStatic | bullet::kTrigger);
        bed = ghost.get();
        objects.push_back(std::move(ghost));

        // All crates share one shape; the half extent of 0.3 and the mass of 25 must match the
        // crates that main() builds.
        btBoxShape* crateShape = box(glm::vec3(0.3f));
        for (auto* c : crates)
            addBody(crateShape, 25.f, btTransform(bullet::toBt(c->transform().rotation()), toBt(c->transform().position())));
        // Room for the crates and some other bodies, so that filling the list does not allocate
        // inside the timed steps.
        inside.reserve(32);
    }

    // The world holds plain pointers, so the vehicle and all objects are taken out while they
    // still exist. Bullet's dynamics world recognises rigid bodies in removeCollisionObject, so
    // one loop serves every kind.
    ~Direct() {
        world.removeAction(vehicle.get());
        for (auto& o : objects) world.removeCollisionObject(o.get());
    }

    static std::vector<vehicle::VehicleWheel*> wheelsOf(vehicle::VehicleController& truck) {
        std::vector<vehicle::VehicleWheel*> out;
        for (std::size_t i = 0; i < truck.object().childCount(); ++i)
            if (auto* w = truck.object().child(i)->getComponent<vehicle::VehicleWheel>()) out.push_back(w);
        return out;
    }

    // One fixed step: wheel forces, bed pose, simulation, then the trigger query on the contacts
    // that step produced.
    void step() {
        const btVector3 forward = chassis->getWorldTransform().getBasis().getColumn(2);
        const float speed = chassis->getLinearVelocity().dot(forward);
        // Drive fades linearly with forward speed: at half of maxSpeed it is 0.175 of engineForce,
        // at maxSpeed or above it is zero, and when rolling backwards it stays at the full 0.35.
        const float drive = kThrottle * engineForce * std::max(0.f, 1.f - std::max(speed, 0.f) / maxSpeed);
        for (int i = 0; i < vehicle->getNumWheels(); ++i) {
            const bool driven = vehicle->getWheelInfo(i).m_bIsFrontWheel == false;
            vehicle->applyEngineForce(driven ? drive / 2.f : 0.f, i);
            vehicle->setBrake(0.f, i);
            if (!driven) vehicle->setSteeringValue(0.f, i);
        }
        // The ghost is not attached to the chassis, so it is moved by hand. This comes before the
        // step because Bullet detects collisions at the poses the step starts with.
        bed->setWorldTransform(chassis->getWorldTransform() * bedLocal);
        // With zero substeps allowed, Bullet advances exactly once by the given 0.02 s, with no
        // accumulator or interpolation.
        world.stepSimulation(0.02f, 0, 0.02f);
        inside.clear();
        btBroadphasePairArray& pairs = bed->getOverlappingPairCache()->getOverlappingPairArray();
        for (int i = 0; i < pairs.size(); ++i) {
            // The ghost's own list only says which bounding boxes overlap; the contact algorithm
            // hangs on the world's matching pair, so each one is looked up there.
            btBroadphasePair* pair = world.getPairCache()->findPair(pairs[i].m_pProxy0, pairs[i].m_pProxy1);
            if (!pair || !pair->m_algorithm) continue;
            // getAllContactManifolds appends, so the array is emptied for each pair; resize(0)
            // keeps its memory.
            manifolds.resize(0);
            pair->m_algorithm->getAllContactManifolds(manifolds);
            for (int m = 0; m < manifolds.size(); ++m) {
                const btPersistentManifold& mf = *manifolds[m];
                const btCollisionObject* other = mf.getBody0() == bed ? mf.getBody1() : mf.getBody0();
                for (int p = 0; p < mf.getNumContacts(); ++p)
                    if (mf.getContactPoint(p).getDistance() < 0.f) {
                        // Only a penetrating point counts as inside, and one is enough. The search
                        // keeps a body with several manifolds from being listed twice.
                        if (std::find(inside.begin(), inside.end(), other) == inside.end()) inside.push_back(other);
                        break;
                    }
            }
        }
    }
};

}  // namespace

int main() {
    engine::Engine e;
    e.log().setEcho(false);
    engine::physics::PhysicsWorld physics;
    e.addModule(&physics);
    engine::ComponentRegistry& r = engine::registry(e);
    engine::physics::registerComponents(r);
    engine::ui::registerComponents(r);
    engine::render::registerComponents(r);
    vehicle::registerComponents(r);
    testsupport::registerInertCargoTypes(r);
    std::string error;
    if (!engine::content::install(e, TOVREN_CONTENT_DIR, &error)) {
        std::fprintf(stderr, "physics_frame: %s\n", error.c_str());
        return 1;
    }

    // The ground is 1 m thick and centred at -0.5, so its top is at y = 0. Direct's constructor
    // repeats these sizes, and a change here must be made there too.
    staticBox(e.world(), {0, -0.5f, 0}, {1000, 1, 1000});
    for (int i = 0; i < 30; ++i) staticBox(e.world(), blockPosition(i), {1, 1, 2});
    vehicle::VehicleController* truck = vehicle::spawn("trucks/hauler", {0, 0.05f, 0}, glm::quat(1, 0, 0, 0));
    if (!truck) return 1;
    // The direct side builds one bed trigger; the template's second bed volume is the game's.
    if (engine::SceneObject* second = truck->object().findChild("LargeBedVolume")) second->setActive(false);
    engine::SceneObject* volume = truck->object().findChild("BedVolume");
    auto* count = volume->addComponent<BedCount>();
    const glm::vec3 c = volume->transform().localPosition();
    std::vector<engine::SceneObject*> crates;
    for (int layer = 0; layer < 2; ++layer)
        for (int ix = 0; ix < 2; ++ix)
            for (int iz = -1; iz <= 1; ++iz) {
                auto* o = e.world().createObject("Crate");
                // Crates are 0.6 m cubes, placed with small gaps so that they start without
                // overlap: 0.1 across, 0.05 along and 0.01 between layers. Relative to the
                // volume's centre, the layers sit at -0.34 and +0.27.
                o->transform().setPosition(truck->transform().transformPoint(
                    {ix ? 0.35f : -0.35f, c.y - 0.65f + 0.31f + 0.61f * static_cast<float>(layer), c.z + 0.65f * static_cast<float>(iz)}));
                auto rb = engine::makeComponent<engine::physics::Rigidbody>();
                rb->mass = 25;
                o->addComponent(std::move(rb));
                auto box = engine::makeComponent<engine::physics::BoxCollider>();
                box->size = glm::vec3(0.6f);
                o->addComponent(std::move(box));
                crates.push_back(o);
            }
    // Must precede Direct, whose constructor reads the truck's Bullet body, its compound shape and
    // its pose.
    physics.flush();
    Direct direct(*truck, crates);

    vehicle::drive(kThrottle, 0, 0);
    std::vector<double> engineTimes, directTimes;
    engineTimes.reserve(kFrames);
    directTimes.reserve(kFrames);
    long allocations = 0;
    for (int f = 0; f < kWarmFrames + kFrames; ++f) {
        const std::size_t before = testsupport::allocationCount();
        double t0 = bench::nowSeconds();
        e.frame();
        const double engineCost = bench::nowSeconds() - t0;
        if (f >= kWarmFrames) allocations += static_cast<long>(testsupport::allocationCount() - before);
        // A frame may run no physics step or several. Repeating the same number keeps both worlds
        // at the same simulated time and compares equal amounts of simulation.
        const int steps = e.lastPhysicsSteps();
        t0 = bench::nowSeconds();
        for (int s = 0; s < steps; ++s) direct.step();
        const double directCost = bench::nowSeconds() - t0;
        // Warm-up frames are dropped only here, after both sides have stepped, so the two worlds
        // stay in step.
        if (f < kWarmFrames) continue;
        engineTimes.push_back(engineCost);
        directTimes.push_back(directCost);
    }
    const double eng = bench::median(engineTimes), raw = bench::median(directTimes);
    std::printf("physics_frame: %d frames; ground, 30 static boxes, a truck, 12 crates, the bed trigger\n", kFrames);
    // Printed for both worlds as a check that they ran the same course; a large gap in distance or
    // crate count would make the ratio meaningless.
    std::printf("truck at z %.1f m, %d crates in the bed volume (direct world: z %.1f m, %zu)\n",
                truck->transform().position().z, count->inside, direct.chassis->getWorldTransform().getOrigin().z(),
                direct.inside.size());
    std::printf("heap allocations in %d engine frames: %ld\n", kFrames, allocations);
    std::printf("median frame: engine %.1f us, same simulation stepped directly %.1f us\n", eng * 1e6, raw * 1e6);
    std::printf("physics_frame: ratio %.2fx (goal <= 1.15x)\n", eng / raw);
    return 0;
}
