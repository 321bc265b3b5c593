#include "engine/core/scene_object.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

SceneObject::SceneObject(std::string name) : name_(std::move(name)), transform_(*this) {}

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
    refreshActive(parent_ ? parent_->activeInHierarchy_ : true, true);
}

void SceneObject::refreshActive(bool parentActive, bool notify) {
    const bool now = parentActive && activeSelf_ && !destroyPending_;
    const bool was = activeInHierarchy_;
    activeInHierarchy_ = now;
    if (now && !was) {
        if (notify && world_) {
            // Creation and enable hooks for this object's components, then the children's.
            for (std::size_t i = 0; i < components_.size(); ++i) {
                Component* c = components_[i].get();
                if (!c->created_) {
                    c->created_ = true;
                    if (c->hasHook(Hook::Create)) c->onCreate();
                }
                if (c->enabled_ && !c->enableSent_ && activeInHierarchy_) {
                    c->enableSent_ = true;
                    if (c->hasHook(Hook::Enable)) c->onEnable();
                }
            }
        }
    } else if (!now && was && notify && world_) {
        for (auto& c : components_) world_->onDeactivated(*c);
    }
    for (std::size_t i = 0; i < children_.size(); ++i)
        children_[i]->refreshActive(activeInHierarchy_, notify);
}

void SceneObject::setParent(SceneObject* newParent, bool keepWorldPose) {
    if (newParent == parent_) return;
    for (SceneObject* p = newParent; p; p = p->parent_) {
        if (p == this) {
            logError("scene: cannot move '" + name_ + "' under its own child '" + newParent->name_ + "'");
            return;
        }
    }
    const glm::vec3 pos = transform_.position();
    const glm::quat rot = transform_.rotation();
    std::unique_ptr<SceneObject> self;
    if (parent_) {
        self = parent_->releaseChild(this);
    } else if (world_) {
        auto& roots = const_cast<std::vector<std::unique_ptr<SceneObject>>&>(world_->roots());
        auto it = std::find_if(roots.begin(), roots.end(), [&](auto& r) { return r.get() == this; });
        if (it == roots.end()) return;
        self = std::move(*it);
        roots.erase(it);
    } else {
        logError("scene: cannot reparent '" + name_ + "' before it is placed");
        return;
    }
    World* w = world_;
    if (newParent) {
        newParent->adoptChild(std::move(self));
    } else {
        parent_ = nullptr;
        auto& roots = const_cast<std::vector<std::unique_ptr<SceneObject>>&>(w->roots());
        roots.push_back(std::move(self));
    }
    if (keepWorldPose) transform_.setPose(pos, rot);
    refreshActive(parent_ ? parent_->activeInHierarchy_ : true, true);
}

SceneObject* SceneObject::adoptChild(std::unique_ptr<SceneObject> child) {
    SceneObject* c = child.get();
    c->parent_ = this;
    children_.push_back(std::move(child));
    if (world_ && !c->world_) world_->attach(*c);
    return c;
}

std::unique_ptr<SceneObject> SceneObject::releaseChild(SceneObject* child) {
    auto it = std::find_if(children_.begin(), children_.end(), [&](auto& c) { return c.get() == child; });
    if (it == children_.end()) return nullptr;
    std::unique_ptr<SceneObject> out = std::move(*it);
    children_.erase(it);
    out->parent_ = nullptr;
    return out;
}

Component* SceneObject::addComponent(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->owner_ = this;
    components_.push_back(std::move(c));
    if (world_) {
        world_->registerComponent(*raw);
        if (activeInHierarchy_) {
            raw->created_ = true;
            if (raw->hasHook(Hook::Create)) raw->onCreate();
            if (raw->enabled_ && !raw->enableSent_ && activeInHierarchy_) {
                raw->enableSent_ = true;
                if (raw->hasHook(Hook::Enable)) raw->onEnable();
            }
        }
    }
    return raw;
}

}  // namespace engine
