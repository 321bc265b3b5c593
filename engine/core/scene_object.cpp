/*
 * Keeps the scene tree consistent while nodes and components are added, moved and switched on or
 * off. Ownership travels as a unique_ptr between children_ lists or the world's roots, and parent_
 * is the plain pointer back. In a placed tree, links and flags are brought up to date first and
 * the world's syncActivation runs last, because it acts on the result. With no world_ yet, hook
 * work is left until placement.
 */
#include "engine/core/scene_object.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/type_names.h"
#include "engine/core/world.h"

namespace engine {

SceneObject::SceneObject(std::string name) : name_(std::move(name)), transform_(*this) {}

// The explicit clears set the order: left alone, members go in reverse order of declaration, which
// would destroy components_ before children_.
SceneObject::~SceneObject() {
    // Children first, then our components, so nothing outlives what it belongs to.
    children_.clear();
    components_.clear();
}

SceneObject& SceneObject::root() {
    SceneObject* o = this;
    while (o->parent_) o = o->parent_;
    return *o;
}

SceneObject* SceneObject::findChild(std::string_view name) const {
    for (const auto& c : children_)
        if (c->name_ == name) return c.get();
    return nullptr;
}

// Builds from this object upwards, putting segments in front. The index counts earlier siblings of
// the same name, so the third "Row" becomes "Row[2]" and the first stays "Row".
std::string SceneObject::path() const {
    std::string p;
    for (const SceneObject* o = this; o; o = o->parent_) {
        std::string seg = o->name_;
        int same = 0;
        if (o->parent_) {
            for (const auto& s : o->parent_->children_) {
                if (s.get() == o) break;
                same += s->name_ == o->name_;
            }
        } else if (o->world_) {
            for (const auto& s : o->world_->roots()) {
                if (s.get() == o) break;
                same += s->name_ == o->name_;
            }
        }
        if (same > 0) seg += "[" + std::to_string(same) + "]";
        p.insert(0, "/" + seg);
    }
    return p;
}

void SceneObject::setActive(bool on) {
    if (activeSelf_ == on) return;
    activeSelf_ = on;
    if (!world_) return;  // still being built: flags only, hooks come when it is placed
    refreshFlags(parent_ ? parent_->activeInHierarchy_ : true);
    world_->syncActivation(*this);
}

// The children's activeSelf_ is not touched, so a child switched off on its own stays off when its
// parent comes back.
void SceneObject::refreshFlags(bool parentActive) {
    activeInHierarchy_ = parentActive && activeSelf_ && !destroyPending_;
    for (auto& c : children_) c->refreshFlags(activeInHierarchy_);
}

void SceneObject::setParent(SceneObject* newParent, bool keepWorldPose) {
    if (newParent == parent_) return;
    // Walks up from the new parent; meeting this object there would close a loop, with the subtree
    // owning itself.
    for (SceneObject* p = newParent; p; p = p->parent_) {
        if (p == this) {
            logError("scene: cannot move '" + name_ + "' under its own child '" + newParent->name_ + "'");
            return;
        }
    }
    if (!world_) {
        // Still being built: a child may move to another node of a tree; the top of the tree belongs to
        // whoever holds it, and the scene root needs a world.
        if (!parent_ || !newParent) {
            logError("scene: cannot move '" + name_ + "' before it is placed; place it with World::place instead");
            return;
        }
        newParent->adoptChild(parent_->releaseChild(this));
        return;
    }
    if (newParent && newParent->world_ != world_) {
        logError("scene: cannot move '" + name_ + "' under '" + newParent->name_ + "', which is not in its world");
        return;
    }
    // Read while the old parent is still linked: once parent_ is null, these calls return the
    // local values.
    const glm::vec3 pos = transform_.position();
    const glm::quat rot = transform_.rotation();
    std::unique_ptr<SceneObject> self = parent_ ? parent_->releaseChild(this) : world_->releaseRoot(*this);
    if (!self) return;
    if (newParent) {
        parent_ = newParent;
        newParent->children_.push_back(std::move(self));
    } else {
        world_->roots_.push_back(std::move(self));
    }
    // setPose converts through the current parent, so it has to follow the relinking.
    if (keepWorldPose) transform_.setPose(pos, rot);
    refreshFlags(parent_ ? parent_->activeInHierarchy_ : true);
    world_->syncActivation(*this);
}

SceneObject* SceneObject::adoptChild(std::unique_ptr<SceneObject> child) {
    SceneObject* c = child.get();
    c->parent_ = this;
    children_.push_back(std::move(child));
    // A child that already has a world is not attached a second time.
    if (world_ && !c->world_) {
        world_->attach(*c);
        world_->syncActivation(*c);
    }
    return c;
}

// Passes ownership to the caller, or returns null when `child` is not a direct child. The released
// object keeps its world_ and active flags.
std::unique_ptr<SceneObject> SceneObject::releaseChild(SceneObject* child) {
    auto it = std::find_if(children_.begin(), children_.end(), [&](auto& c) { return c.get() == child; });
    if (it == children_.end()) return nullptr;
    std::unique_ptr<SceneObject> out = std::move(*it);
    children_.erase(it);
    out->parent_ = nullptr;
    return out;
}

Component* SceneObject::attachComponent(std::unique_ptr<Component> c, std::uint32_t hooks, const std::type_info& asType) {
    if (!c) return nullptr;
    if (!c->hooksKnown_) {
        // `hooks` was worked out from the pointer's static type. For an object of a derived type
        // the mask would miss its overrides, so the two types must match exactly.
        if (typeid(*c) != asType) {
            logError("scene: component '" + c->typeName() + "' added to '" + name_ + "' as a '" +
                     typeNameOf(asType) + "' pointer, so its hooks cannot be worked out; make it with "
                     "makeComponent<" + c->typeName() + ">() or pass a std::unique_ptr to its own type");
            return nullptr;
        }
        c->hooks_ = hooks;
        c->hooksKnown_ = true;
    }
    // The raw pointer stays valid after the move into components_, and owner_ is set before the
    // world sees the component.
    Component* raw = c.get();
    raw->owner_ = this;
    components_.push_back(std::move(c));
    if (world_) {
        world_->registerComponent(*raw);
        world_->bringUp(*raw);
    }
    return raw;
}

}  // namespace engine
