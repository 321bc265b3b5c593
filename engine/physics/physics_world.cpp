/*
 * Mirrors enabled Rigidbody and Collider components into Bullet objects, steps them and reports
 * trigger overlaps. The world owns a state record per component, and the component points back to
 * it. Changes to a body's solids only mark it dirty; flush() rebuilds it before the next step or
 * query. A step takes in poses the game changed, simulates, writes poses back, then compares
 * trigger overlaps with the last step's and calls the hooks. While Bullet steps, locked_ holds
 * back adding and removing, and reconcileDeferred() catches up afterwards.
 */
#include "engine/physics/physics_world.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/physics/physics_state.h"

namespace engine::physics {

using bullet::toBt;
using bullet::toGlm;

namespace detail {

// Bullet fills a ghost object's own pair list through this callback; without it
// collectTriggerEvents() would find no pairs.
BulletWorld::BulletWorld() { broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghostPairs); }
BulletWorld::~BulletWorld() = default;

// Climbing to the root makes a moved parent count as a move of its children. Callers only compare
// sums for equality, so the unsigned sum may wrap.
std::uint32_t chainVersion(const SceneObject& o) {
    std::uint32_t v = 0;
    for (const SceneObject* p = &o; p; p = p->parent()) v += p->transform().version();
    return v;
}

}  // namespace detail

namespace {

// Orders by index, then generation. The sort, the merge walk and the choice of which trigger
// speaks for a pair in collectTriggerEvents() must share this one order.
bool handleLess(Handle a, Handle b) { return a.index != b.index ? a.index < b.index : a.generation < b.generation; }

btTransform makeTransform(const glm::vec3& p, const glm::quat& q) { return btTransform(toBt(q), toBt(p)); }

/// The body's own frame: the object's pose moved to the centre of mass.
btTransform bodyFrame(const SceneObject& o, const glm::vec3& com) {
    // An unrotated object at (0,1,0) with com (0,-0.5,0) has its body frame at (0,0.5,0). The
    // offset turns with the object but is not scaled; writeOut() does the reverse.
    const glm::quat r = o.transform().rotation();
    return makeTransform(o.transform().position() + r * com, r);
}

/// A collider's shape frame in the world: the object's pose moved to the (scaled) centre.
btTransform colliderFrame(const Collider& c) {
    // The scale keeps its sign here, so a mirrored object mirrors the centre, while makeShape()
    // takes the absolute value for the size.
    const Transform& t = c.object().transform();
    const glm::quat r = t.rotation();
    return makeTransform(t.position() + r * (c.center * t.lossyScale()), r);
}

std::unique_ptr<btCollisionShape> makeShape(const Collider& c) {
    const glm::vec3 scale = glm::abs(c.object().transform().lossyScale());
    switch (c.shape()) {
        case Collider::Shape::Box: {
            const auto& box = static_cast<const BoxCollider&>(c);
            // Half sizes have a floor of 0.005, so a flat box keeps some thickness: size (2,0,1)
            // at scale 1 gives (1,0.005,0.5).
            const glm::vec3 half = glm::max(0.5f * box.size * scale, glm::vec3(0.005f));
            return std::make_unique<btBoxShape>(toBt(half));
        }
    }
    // addCollider() needs a shape, so a new Shape value must get its own case above.
    return nullptr;
}

/// The body's damping from its component's drag fields.
void applyDamping(btRigidBody& body, const Rigidbody& rb) {
    body.setDamping(std::clamp(rb.drag, 0.f, 1.f), std::clamp(rb.angularDrag, 0.f, 1.f));
}

/// Whether the world's gravity pulls the body, from its component's flags. Before the body joins
/// the world the flag decides what joining gives it; the gravity set after that is what it keeps.
bool pulledByGravity(btRigidBody& body, const Rigidbody& rb) {
    const bool gravity = rb.useGravity && !rb.isKinematic;
    body.setFlags(gravity ? body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY : body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    return gravity;
}

// The origin may be off by 1e-5, the root of the squared limit. A quaternion and its negative are
// the same rotation, hence the absolute value of w.
bool nearIdentity(const btTransform& t) {
    return t.getOrigin().length2() < 1e-10f && std::abs(std::abs(t.getRotation().w()) - 1.f) < 1e-6f;
}

}  // namespace

// ---- life --------------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : Module(ModulePhase::Physics), bullet_(std::make_unique<detail::BulletWorld>()) {
    bullet_->world.setGravity(toBt(gravity_));
    // Stacked cargo on an accelerating bed creeps with the default friction solving; cached friction
    // directions in two axes hold it.
    bullet_->world.getSolverInfo().m_solverMode |= SOLVER_USE_2_FRICTION_DIRECTIONS | SOLVER_ENABLE_FRICTION_DIRECTION_CACHING;
    events_.reserve(64);
    scratch_.reserve(64);
    deferred_.reserve(8);
}

PhysicsWorld::~PhysicsWorld() {
    if (Engine* e = Engine::tryCurrent()) e->removeModule(this);
    // Components may outlive the world (the engine tears its scene down later): cut them loose.
    while (!colliders_.empty()) {
        // Colliders go before bodies, because detachCollider() still edits the lists of the owner
        // body. Taking from the back leaves the other indexes valid.
        detail::ColliderState& s = *colliders_.back();
        Collider* c = s.c;
        detachCollider(s);
        c->state_ = nullptr;
        colliders_.pop_back();
    }
    while (!bodies_.empty()) {
        detail::BodyState& b = *bodies_.back();
        Rigidbody* rb = b.rb;
        destroyBody(b);
        rb->state_ = nullptr;
        bodies_.pop_back();
    }
}

PhysicsWorld* PhysicsWorld::find() {
    Engine* e = Engine::tryCurrent();
    return e ? e->module<PhysicsWorld>() : nullptr;
}

void PhysicsWorld::setGravity(const glm::vec3& g) {
    gravity_ = g;
    bullet_->world.setGravity(toBt(g));
    // Bullet's own setGravity passes over sleeping bodies, so they are set here; they are not
    // woken. Bodies still to be built take gravity_ in rebuildBody().
    for (auto& b : bodies_)
        if (b->inWorld && b->rb->useGravity && !b->rb->isKinematic) b->body->setGravity(toBt(g));
}

void PhysicsWorld::refuseWhileLocked(const char* what, Component& c) {
    logError(std::string("physics: cannot ") + what + " on '" + c.object().name() +
             "' while the world steps; it is done once the step ends");
    // Only the component is queued, not what was asked of it: reconcileDeferred() goes by its
    // state once the step is over.
    deferred_.emplace_back(&c);
}

void PhysicsWorld::reconcileDeferred() {
    if (deferred_.empty()) return;
    std::vector<Ref<Component>> q;
    // The queue is emptied before the work, so a component queued meanwhile would go to a fresh
    // list and not disturb this loop.
    q.swap(deferred_);
    for (auto& r : q) {
        Component* c = r.get();
        if (!c || c->dying()) continue;
        // A component switched off and on again during the step ends up wanted; adding it then
        // does nothing, as its state is still there.
        const bool want = c->isActiveAndEnabled();
        if (auto* rb = dynamic_cast<Rigidbody*>(c)) {
            if (want) addBody(*rb);
            else removeBody(*rb);
        } else if (auto* col = dynamic_cast<Collider*>(c)) {
            if (want) addCollider(*col);
            else removeCollider(*col);
        }
    }
}

// ---- bodies ------------------------------------------------------------------------------------

void PhysicsWorld::addBody(Rigidbody& rb) {
    if (rb.state_) return;
    if (locked_) return refuseWhileLocked("add a Rigidbody", rb);
    auto owned = std::make_unique<detail::BodyState>();
    detail::BodyState& b = *owned;
    b.world = this;
    b.rb = &rb;
    b.com = rb.centerOfMass;
    b.generation = ++bodyGeneration_;
    // Mass 0 and the empty shape are placeholders until rebuildBody() gives the body its real
    // ones.
    btRigidBody::btRigidBodyConstructionInfo info(0.f, nullptr, &b.empty);
    b.body = std::make_unique<btRigidBody>(info);
    b.body->setWorldTransform(bodyFrame(rb.object(), b.com));
    b.body->setInterpolationWorldTransform(b.body->getWorldTransform());
    bullet::setHandle(*b.body, rb.handle());
    b.seenVersion = detail::chainVersion(rb.object());
    b.index = bodies_.size();
    bodies_.push_back(std::move(owned));
    rb.state_ = &b;
    b.dirty = true;
    dirtyBodies_.push_back(&b);
    // Colliders at or below this object may have been static or part of a body higher up. They
    // move over only now, since nearestBody() sees a Rigidbody only once it has state.
    rehome(rb.object());
}

void PhysicsWorld::removeBody(Rigidbody& rb) {
    detail::BodyState* b = rb.state_;
    if (!b) return;
    if (locked_) return refuseWhileLocked("remove a Rigidbody", rb);
    // Its colliders stay enabled: they pass to the next body up, or become static.
    std::vector<detail::ColliderState*> orphans = b->solids;
    orphans.insert(orphans.end(), b->triggers.begin(), b->triggers.end());
    // The loop runs over a copy because detachCollider() erases from the body's own lists.
    for (detail::ColliderState* s : orphans) detachCollider(*s);
    // Must follow the detaching, which can put the body back on the dirty list; destroyBody()
    // takes it off, so flush() never meets a body that is gone.
    destroyBody(*b);
    // Cleared before the colliders are attached again, so that nearestBody() passes over this
    // Rigidbody.
    rb.state_ = nullptr;
    const std::size_t i = b->index;
    bodies_.erase(bodies_.begin() + static_cast<std::ptrdiff_t>(i));  // keep scene order for write-out
    for (std::size_t k = i; k < bodies_.size(); ++k) bodies_[k]->index = k;
    for (detail::ColliderState* s : orphans) attachCollider(*s);
}

void PhysicsWorld::refreshBody(Rigidbody& rb) {
    detail::BodyState* b = rb.state_;
    if (!b) return;
    if (!b->dirty) {
        b->dirty = true;
        dirtyBodies_.push_back(b);
    }
    // Rebuilds at once, except during a step, when the body stays queued for the next flush().
    flush();
}

// Applies drag and gravity in place, without taking the body out of the world. Mass, shape and the
// collision group are set in rebuildBody(), so changing those needs refreshBody().
void PhysicsWorld::refreshMotion(Rigidbody& rb) {
    detail::BodyState* b = rb.state_;
    if (!b || !b->inWorld) return;  // a body still to be built reads the fields when it is
    btRigidBody& body = *b->body;
    applyDamping(body, rb);
    body.setGravity(pulledByGravity(body, rb) ? toBt(gravity_) : btVector3(0, 0, 0));
    // A sleeping body would not react to its new gravity until something else woke it.
    body.activate(true);
}

// Only unhooks the body from the simulation; its memory goes when the caller drops the BodyState
// from bodies_.
void PhysicsWorld::destroyBody(detail::BodyState& b) {
    for (btActionInterface* a : b.actions) bullet_->world.removeAction(a);
    b.actions.clear();
    if (b.inWorld) bullet_->world.removeRigidBody(b.body.get());
    b.inWorld = false;
    std::erase(dirtyBodies_, &b);
}

void PhysicsWorld::rebuildBody(detail::BodyState& b) {
    b.dirty = false;
    btRigidBody& body = *b.body;
    const Rigidbody& rb = *b.rb;
    // The group and mask are given when a body is added, and Bullet sorts static bodies from
    // moving ones at that point, so the body leaves first and joins again at the end.
    if (b.inWorld) bullet_->world.removeRigidBody(&body);

    // One solid collider at the body's frame needs no compound around it.
    btCollisionShape* shape = &b.empty;
    std::unique_ptr<btCompoundShape> compound;
    // local is measured from the centre of mass: a centred box on a body with com (0,-0.5,0) sits
    // at (0,0.5,0) and does need a compound.
    if (b.solids.size() == 1 && nearIdentity(b.solids[0]->local)) {
        shape = b.solids[0]->shape.get();
    } else if (!b.solids.empty()) {
        compound = std::make_unique<btCompoundShape>(false, static_cast<int>(b.solids.size()));
        for (detail::ColliderState* s : b.solids) compound->addChildShape(s->local, s->shape.get());
        shape = compound.get();
    }
    body.setCollisionShape(shape);
    // The old compound is freed only now that the body points to the new shape.
    b.compound = std::move(compound);

    // Bullet treats mass 0 as static, so a dynamic body gets at least 0.001.
    const float mass = std::max(rb.mass, 0.001f);
    btVector3 inertia(0, 0, 0);
    if (b.solids.empty()) {
        // The empty shape has no inertia to compute, so each axis gets a tenth of the mass: mass
        // 10 gives 1.
        inertia.setValue(0.1f * mass, 0.1f * mass, 0.1f * mass);
    } else {
        shape->calculateLocalInertia(mass, inertia);
    }
    int flags = body.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    int group = bullet::kDynamic, mask = btBroadphaseProxy::AllFilter;
    if (rb.isKinematic) {
        // Mass 0 makes Bullet add the static flag. The flags are therefore written after it,
        // leaving only the kinematic one; otherwise rays for static objects would hit this body.
        body.setMassProps(0.f, btVector3(0, 0, 0));
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        body.setCollisionFlags(flags);
        // A kinematic body never falls asleep, so moves made by the game always reach what it
        // touches.
        body.forceActivationState(DISABLE_DEACTIVATION);
        group = bullet::kKinematic;
        mask = bullet::kDynamic | bullet::kTrigger;
    } else {
        body.setCollisionFlags(flags);
        body.setMassProps(mass, inertia);
        // A body that was kinematic may sleep again. One with an action attached keeps its state.
        if (body.getActivationState() == DISABLE_DEACTIVATION && b.actions.empty()) body.forceActivationState(ACTIVE_TAG);
    }
    body.updateInertiaTensor();
    applyDamping(body, rb);
    body.setSleepingThresholds(0.2f, 0.2f);
    if (!b.solids.empty()) {
        body.setFriction(b.solids[0]->c->friction);
        body.setRestitution(b.solids[0]->c->restitution);
    }
    const bool gravity = pulledByGravity(body, rb);
    bullet_->world.addRigidBody(&body, group, mask);
    body.setGravity(gravity ? toBt(gravity_) : btVector3(0, 0, 0));
    body.activate(true);
    b.inWorld = true;
}

void PhysicsWorld::flush() {
    // During a step the list is left as it is for the next flush(), since bodies can't leave and
    // re-enter the world under Bullet.
    if (locked_ || dirtyBodies_.empty()) return;
    for (std::size_t i = 0; i < dirtyBodies_.size(); ++i) rebuildBody(*dirtyBodies_[i]);
    dirtyBodies_.clear();
}

// ---- colliders ---------------------------------------------------------------------------------

detail::BodyState* PhysicsWorld::nearestBody(const SceneObject& o) {
    // The search starts at the object itself. A Rigidbody without state, such as a disabled one,
    // is passed over in favour of the next one up.
    for (const SceneObject* p = &o; p; p = p->parent())
        for (const auto& c : p->components())
            if (auto* rb = dynamic_cast<Rigidbody*>(c.get()); rb && rb->state_) return rb->state_;
    return nullptr;
}

void PhysicsWorld::addCollider(Collider& c) {
    if (c.state_) return;
    if (locked_) return refuseWhileLocked("add a collider", c);
    auto owned = std::make_unique<detail::ColliderState>();
    detail::ColliderState& s = *owned;
    s.world = this;
    s.c = &c;
    s.shape = makeShape(c);
    // Contacts and rays find their way back to the Collider through this handle
    // (bullet::colliderOf).
    bullet::setHandle(*s.shape, c.handle());
    // A copy, because detachCollider() must undo what attachCollider() did even if isTrigger has
    // changed since.
    s.trigger = c.isTrigger;
    s.index = colliders_.size();
    colliders_.push_back(std::move(owned));
    c.state_ = &s;
    attachCollider(s);
}

void PhysicsWorld::removeCollider(Collider& c) {
    detail::ColliderState* s = c.state_;
    if (!s) return;
    // A dying collider can't wait: reconcileDeferred() skips dying components, and the state would
    // keep pointing to it.
    if (locked_ && !c.dying()) return refuseWhileLocked("remove a collider", c);
    detachCollider(*s);
    c.state_ = nullptr;
    const std::size_t i = s->index;
    // The last collider fills the gap, so the order is not kept: removing index 1 of 4 moves
    // number 3 to slot 1. Removing the last one needs no move.
    if (i + 1 != colliders_.size()) {
        colliders_[i] = std::move(colliders_.back());
        colliders_[i]->index = i;
    }
    colliders_.pop_back();
}

// Takes one of three ways: a trigger gets a ghost object of its own, a solid under a body only
// joins that body's list, and any other solid becomes a static object.
void PhysicsWorld::attachCollider(detail::ColliderState& s) {
    const Collider& c = *s.c;
    s.owner = nearestBody(c.object());
    s.seenVersion = detail::chainVersion(c.object());
    const btTransform world = colliderFrame(c);
    // With the body frame at (0,1,0) and the collider at (0,1,2), both unrotated, local is
    // (0,0,2).
    if (s.owner) s.local = bodyFrame(s.owner->rb->object(), s.owner->com).inverse() * world;

    if (s.trigger) {
        auto ghost = std::make_unique<btPairCachingGhostObject>();
        ghost->setCollisionShape(s.shape.get());
        ghost->setCollisionFlags(ghost->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        ghost->setWorldTransform(world);
        bullet::setHandle(*ghost, c.handle());
        int mask = bullet::kDynamic | bullet::kKinematic | bullet::kTrigger;
        if (s.owner) {
            // Only a trigger that belongs to a body looks for static colliders; a static trigger
            // would never report them.
            mask |= bullet::kStatic;
            s.owner->triggers.push_back(&s);
            ghost->setIgnoreCollisionCheck(s.owner->body.get(), true);  // its own body is never reported
        }
        bullet_->world.addCollisionObject(ghost.get(), bullet::kTrigger, mask);
        s.object = std::move(ghost);
        triggers_.push_back(&s);
    } else if (s.owner) {
        s.owner->solids.push_back(&s);
        // The flag keeps a body on the list once, so attaching five solids costs one rebuild.
        if (!s.owner->dirty) {
            s.owner->dirty = true;
            dirtyBodies_.push_back(s.owner);
        }
    } else {
        auto object = std::make_unique<btCollisionObject>();
        object->setCollisionShape(s.shape.get());
        object->setWorldTransform(world);
        object->setFriction(c.friction);
        object->setRestitution(c.restitution);
        bullet::setHandle(*object, c.handle());
        bullet_->world.addCollisionObject(object.get(), bullet::kStatic, bullet::kDynamic | bullet::kTrigger);
        s.object = std::move(object);
    }
}

void PhysicsWorld::detachCollider(detail::ColliderState& s) {
    // Other triggers forget the collider without an exit event. If it is attached again while
    // still inside one, that trigger reports it as entering anew.
    forgetOverlaps(s.c->handle());
    if (s.trigger) {
        std::erase(triggers_, &s);
        s.overlaps.clear();
        if (s.owner) std::erase(s.owner->triggers, &s);
    } else if (s.owner) {
        std::erase(s.owner->solids, &s);
        if (!s.owner->dirty) {
            s.owner->dirty = true;
            dirtyBodies_.push_back(s.owner);
        }
    }
    // Solids inside a body have no object of their own. The shape stays in the state, ready for
    // attachCollider().
    if (s.object) {
        bullet_->world.removeCollisionObject(s.object.get());
        s.object.reset();
    }
    s.owner = nullptr;
}

void PhysicsWorld::rehome(SceneObject& o) {
    for (const auto& comp : o.components()) {
        auto* c = dynamic_cast<Collider*>(comp.get());
        if (!c || !c->state_) continue;
        detail::ColliderState& s = *c->state_;
        // A collider whose body has not changed is left alone and so keeps its overlaps; this
        // covers colliders under another Rigidbody further down.
        if (nearestBody(c->object()) == s.owner) continue;
        detachCollider(s);
        attachCollider(s);
    }
    for (std::size_t i = 0; i < o.childCount(); ++i) rehome(*o.child(i));
}

void PhysicsWorld::forgetOverlaps(Handle collider) {
    for (detail::ColliderState* t : triggers_) std::erase(t->overlaps, collider);
}

// ---- the step ----------------------------------------------------------------------------------

void PhysicsWorld::physicsStep(float dt) {
    // Bodies are built first because syncIn() skips those not in the world yet.
    flush();
    syncIn();
    locked_ = true;
    // With 0 substeps Bullet advances once by exactly dt, carrying no time over and interpolating
    // nothing.
    bullet_->world.stepSimulation(dt, 0, dt);
    locked_ = false;
    ++steps_;
    // Comes before the poses and triggers are read, so components switched off during the step no
    // longer take part in either.
    reconcileDeferred();
    writeOut();
    collectTriggerEvents();
    dispatchTriggerEvents();
}

void PhysicsWorld::syncIn() {
    for (auto& bp : bodies_) {
        detail::BodyState& b = *bp;
        if (!b.inWorld) continue;
        const SceneObject& o = b.rb->object();
        const std::uint32_t v = detail::chainVersion(o);
        // writeOut() records the version it leaves behind, so a difference means that something
        // else moved the object or a parent.
        if (v == b.seenVersion) continue;
        b.seenVersion = v;
        const btTransform t = bodyFrame(o, b.com);
        b.body->setWorldTransform(t);
        // For a kinematic body the interpolation pose stays at the old place: Bullet derives its
        // velocity from the distance between the two poses.
        if (!b.rb->isKinematic) {
            // Game code moved a dynamic body: a teleport, velocity kept.
            b.body->setInterpolationWorldTransform(t);
            b.body->activate(true);
        }
    }
    for (auto& sp : colliders_) {
        detail::ColliderState& s = *sp;
        if (s.owner) {
            // A trigger has its own object and must be carried along; solids move with the body's
            // shape. local is fixed on attaching, so moving a child relative to its body needs a
            // rebuild().
            if (s.trigger) s.object->setWorldTransform(s.owner->body->getWorldTransform() * s.local);
            continue;
        }
        const std::uint32_t v = detail::chainVersion(s.c->object());
        if (v == s.seenVersion) continue;
        s.seenVersion = v;
        s.object->setWorldTransform(colliderFrame(*s.c));
        // The broadphase has to learn the new place, or rays would look for the collider at the
        // old one.
        bullet_->world.updateSingleAabb(s.object.get());
    }
}

void PhysicsWorld::writeOut() {
    for (auto& bp : bodies_) {
        detail::BodyState& b = *bp;
        // Kinematic bodies follow their object, not the other way round, and a sleeping body has
        // not moved.
        if (!b.inWorld || b.rb->isKinematic || !b.body->isActive()) continue;
        const btTransform& t = b.body->getWorldTransform();
        const glm::quat r = toGlm(t.getRotation());
        SceneObject& o = b.rb->object();
        // Reverses bodyFrame(): a body at (0,0.5,0) with com (0,-0.5,0) puts its unrotated object
        // at (0,1,0).
        o.transform().setPose(toGlm(t.getOrigin()) - r * b.com, r);
        // Read after setPose(), or syncIn() would take this write for a teleport by the game.
        b.seenVersion = detail::chainVersion(o);
    }
}

void PhysicsWorld::collectTriggerEvents() {
    btDiscreteDynamicsWorld& w = bullet_->world;
    btManifoldArray& manifolds = bullet_->manifolds;
    for (detail::ColliderState* t : triggers_) {
        auto* ghost = static_cast<btPairCachingGhostObject*>(t->object.get());
        scratch_.clear();
        btBroadphasePairArray& pairs = ghost->getOverlappingPairCache()->getOverlappingPairArray();
        for (int i = 0; i < pairs.size(); ++i) {
            // The ghost's own list only says which bounding boxes overlap. The contacts hang on
            // the world's pair for the same two proxies, which has no algorithm until it has been
            // through the narrow phase.
            btBroadphasePair* pair = w.getPairCache()->findPair(pairs[i].m_pProxy0, pairs[i].m_pProxy1);
            if (!pair || !pair->m_algorithm) continue;
            manifolds.resize(0);
            pair->m_algorithm->getAllContactManifolds(manifolds);
            for (int m = 0; m < manifolds.size(); ++m) {
                const btPersistentManifold& mf = *manifolds[m];
                const bool ghostFirst = mf.getBody0() == ghost;
                const btCollisionObject& other = *(ghostFirst ? mf.getBody1() : mf.getBody0());
                for (int p = 0; p < mf.getNumContacts(); ++p) {
                    const btManifoldPoint& pt = mf.getContactPoint(p);
                    // Bullet also keeps contacts for shapes that are merely close. Only a negative
                    // distance means that they overlap.
                    if (pt.getDistance() >= 0.f) continue;
                    Collider* oc = bullet::colliderOf(other, ghostFirst ? pt.m_index1 : pt.m_index0);
                    if (!oc || !oc->state_) continue;
                    const detail::BodyState* ob = oc->state_->owner;
                    if (!ob && !t->owner) continue;  // two static colliders never meet
                    // Colliders of the trigger's own body, its other triggers included, are not
                    // reported.
                    if (ob && ob == t->owner) continue;
                    scratch_.push_back(oc->handle());
                }
            }
        }
        std::sort(scratch_.begin(), scratch_.end(), handleLess);
        // A collider touching at several points is listed once.
        scratch_.erase(std::unique(scratch_.begin(), scratch_.end()), scratch_.end());

        // Two triggers see each other: the one with the lower handle speaks for the pair.
        const Handle self = t->c->handle();
        auto report = [&](Handle other, bool enter) {
            auto* oc = static_cast<Collider*>(Object::resolve(other));
            // For triggers with indexes 3 and 7, the first reports the second, and the second
            // stops here.
            if (oc && oc->state_ && oc->state_->trigger && handleLess(other, self)) return;
            // Events are only queued here, since a hook could remove colliders and change
            // triggers_ under this loop.
            events_.push_back({self, other, enter});
        };
        std::size_t a = 0, b = 0;
        const std::vector<Handle>& was = t->overlaps;
        // Walks both sorted lists together. With {2,5} before and {5,9} now, 2 leaves, 5 is in
        // both and says nothing, and 9 enters.
        while (a < scratch_.size() || b < was.size()) {
            if (b == was.size() || (a < scratch_.size() && handleLess(scratch_[a], was[b]))) {
                report(scratch_[a++], true);
            } else if (a == scratch_.size() || handleLess(was[b], scratch_[a])) {
                report(was[b++], false);
            } else {
                ++a;
                ++b;
            }
        }
        t->overlaps.assign(scratch_.begin(), scratch_.end());
    }
}

namespace {
void deliver(SceneObject& o, Collider& other, bool enter) {
    const Hook hook = enter ? Hook::TriggerEnter : Hook::TriggerExit;
    const std::size_t n = o.components().size();  // components added by a hook join next step
    // The live size is checked as well, because a hook may remove components.
    for (std::size_t i = 0; i < n && i < o.components().size(); ++i) {
        Component* c = o.components()[i].get();
        if (!c->hasHook(hook) || c->dying() || !c->isActiveAndEnabled()) continue;
        if (enter)
            c->onTriggerEnter(other);
        else
            c->onTriggerExit(other);
    }
}
}  // namespace

// Runs with the world unlocked, so colliders that hooks add or remove change at once. Both handles
// are therefore resolved again for each event.
void PhysicsWorld::dispatchTriggerEvents() {
    for (std::size_t i = 0; i < events_.size(); ++i) {
        const TriggerEvent e = events_[i];
        auto* t = static_cast<Collider*>(Object::resolve(e.trigger));
        auto* o = static_cast<Collider*>(Object::resolve(e.other));
        // A hook earlier in this pass may have switched either side off: then it says nothing more.
        if (!t || !o || !t->state_ || !o->state_) continue;
        // The two colliders' objects hear of it first, then the objects of their bodies where
        // those differ. A trigger on a child of a car thus reaches both the child and the car's
        // root.
        SceneObject* targets[4] = {&t->object(), &o->object(), nullptr, nullptr};
        Collider* args[4] = {o, t, o, t};
        if (Rigidbody* rb = t->attachedRigidbody(); rb && &rb->object() != targets[0]) targets[2] = &rb->object();
        if (Rigidbody* rb = o->attachedRigidbody(); rb && &rb->object() != targets[1]) targets[3] = &rb->object();
        for (int k = 0; k < 4; ++k) {
            if (!targets[k]) continue;
            bool seen = false;
            for (int j = 0; j < k; ++j) seen = seen || targets[j] == targets[k];
            // An object that fills two places is told once. The states are tested again because
            // the delivery before may have removed a collider.
            if (seen || !t->state_ || !o->state_) continue;
            deliver(*targets[k], *args[k], e.enter);
        }
    }
    events_.clear();
}

// ---- queries -----------------------------------------------------------------------------------

std::optional<RaycastHit> PhysicsWorld::raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance) {
    // Triggers and moving bodies count as hits here.
    return castFiltered(origin, direction, maxDistance, false);
}

std::optional<RaycastHit> PhysicsWorld::raycastStatic(const glm::vec3& origin, const glm::vec3& direction,
                                                      float maxDistance) {
    // Leaves out triggers and everything dynamic or kinematic.
    return castFiltered(origin, direction, maxDistance, true);
}

std::optional<RaycastHit> PhysicsWorld::castFiltered(const glm::vec3& origin, const glm::vec3& direction,
                                                     float maxDistance, bool solidStaticOnly) {
    const float len = glm::length(direction);
    // Written as a negation so that a NaN distance is refused too.
    if (len <= 0.f || !(maxDistance > 0.f)) return std::nullopt;
    // Bodies waiting to be built are included, but poses changed since the last step are not: only
    // syncIn() brings those in.
    flush();
    // direction may have any length: (0,0,2) with maxDistance 10 is scaled by 5 and ends 10 away.
    // A hit at fraction 0.4 then has distance 4.
    const btVector3 from = toBt(origin), to = toBt(origin + direction * (maxDistance / len));
    bullet::RayHit hit;
    if (!bullet::castRay(bullet_->world, from, to, btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter, nullptr,
                         solidStaticOnly, hit, solidStaticOnly))
        return std::nullopt;
    Collider* c = bullet::colliderOf(*hit.object, hit.child);
    if (!c) return std::nullopt;
    RaycastHit out;
    out.collider = c;
    out.rigidbody = c->attachedRigidbody();
    out.point = toGlm(hit.point);
    out.normal = toGlm(hit.normal);
    out.distance = hit.fraction * maxDistance;
    return out;
}

std::optional<RaycastHit> PhysicsWorld::pick(const glm::mat4& viewProjection, glm::vec2 screenPoint,
                                             glm::vec2 screenSize, float maxDistance) {
    return raycast(screenRay(viewProjection, screenPoint, screenSize), maxDistance);
}

Ray screenRay(const glm::mat4& viewProjection, glm::vec2 screenPoint, glm::vec2 screenSize) {
    // Pixels count down from the top left while the target range -1..1 counts up: (640,180) on
    // 1280x720 becomes (0,0.5). The lower limit of 1 avoids dividing by an empty screen.
    const glm::vec2 ndc{2.f * screenPoint.x / std::max(screenSize.x, 1.f) - 1.f,
                        1.f - 2.f * screenPoint.y / std::max(screenSize.y, 1.f)};
    const glm::mat4 inv = glm::inverse(viewProjection);
    glm::vec4 n = inv * glm::vec4(ndc, -1.f, 1.f);
    glm::vec4 f = inv * glm::vec4(ndc, 1.f, 1.f);
    // The two points have different w under perspective, so both are divided before they are
    // subtracted.
    n /= n.w;
    f /= f.w;
    Ray r;
    // The ray starts at depth -1 and not at the eye, so distances found along it count from there.
    r.origin = glm::vec3(n);
    r.direction = glm::normalize(glm::vec3(f - n));
    return r;
}

}  // namespace engine::physics
