#pragma once
// SceneObject: a named, tagged node of the scene tree with a Transform and components in order.
// Objects are owned by their parent (roots by the World); destroy is deferred to the end of a frame.
#include <memory>
#include <string>
#include <concepts>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

namespace engine {

class World;

class SceneObject final : public Object {
public:
    explicit SceneObject(std::string name = "Object");
    ~SceneObject() override;

    [[nodiscard]] const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    [[nodiscard]] const std::string& tag() const { return tag_; }
    void setTag(std::string t) { tag_ = std::move(t); }
    [[nodiscard]] bool compareTag(std::string_view t) const { return tag_ == t; }

    /// This object's own flag.
    [[nodiscard]] bool activeSelf() const { return activeSelf_; }
    /// Active itself and every ancestor active: the condition for its components' hooks.
    [[nodiscard]] bool activeInHierarchy() const { return activeInHierarchy_; }
    /// Activating runs deferred creation hooks and onEnable; deactivating stops the subtree's routines.
    void setActive(bool on);

    [[nodiscard]] Transform& transform() { return transform_; }
    [[nodiscard]] const Transform& transform() const { return transform_; }

    [[nodiscard]] SceneObject* parent() const { return parent_; }
    [[nodiscard]] SceneObject& root();
    [[nodiscard]] std::size_t childCount() const { return children_.size(); }
    [[nodiscard]] SceneObject* child(std::size_t i) const { return children_[i].get(); }
    /// First direct child with this name, active or not.
    [[nodiscard]] SceneObject* findChild(std::string_view name) const;
    /// Moves this object under `newParent` (null: to the scene root), keeping its world pose. Allowed
    /// from any hook, creation hooks included: a pass that is walking the old parent still visits every
    /// sibling, and the moved object is brought up or down to match its new place.
    void setParent(SceneObject* newParent, bool keepWorldPose = true);
    /// Path from the scene root, "/Canvas/PausePanel"; same-named siblings after the first get "[i]".
    [[nodiscard]] std::string path() const;

    /// Adds a component. On a live, active object its creation hook runs before this returns. Its hook
    /// set is worked out from T unless makeComponent already did; a component handed over as a pointer to
    /// a base it was not made as is refused with an error (its overrides cannot be seen) and null returned:
    /// make it with makeComponent<T>() or pass std::unique_ptr<T>.
    template <class T>
        requires std::derived_from<T, Component>
    T* addComponent(std::unique_ptr<T> c) {
        return static_cast<T*>(attachComponent(std::move(c), hookMaskOf<T>(), typeid(T)));
    }
    template <class T>
    T* addComponent() {
        return addComponent(makeComponent<T>());
    }
    /// First component of type T (or derived) on this object, in any state; null when there is none.
    template <class T>
    [[nodiscard]] T* getComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    /// First component of type T on this object or below it, depth first (inactive ones included
    /// only when `includeInactive`).
    template <class T>
    [[nodiscard]] T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (T* t = getComponent<T>()) return t;
        for (const auto& ch : children_)
            if (T* t = ch->getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    [[nodiscard]] const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    /// The world this object lives in, or null while it is being built and not yet placed.
    [[nodiscard]] World* world() const { return world_; }
    [[nodiscard]] bool destroyPending() const { return destroyPending_; }
    /// Kept across scene loads (a flag of the root; set on a child, it marks the child's root).
    [[nodiscard]] bool keepAcrossLoads() const { return keep_; }

    /// Adds a child built elsewhere (a template instance, a scene subtree). Under a live object the
    /// child joins the world at once and its creation hooks run before this returns.
    SceneObject* adoptChild(std::unique_ptr<SceneObject> child);
    std::unique_ptr<SceneObject> releaseChild(SceneObject* child);

private:
    friend class World;
    Component* attachComponent(std::unique_ptr<Component> c, std::uint32_t hooks, const std::type_info& asType);
    /// Recomputes activeInHierarchy for this subtree; no hooks (the World's activation pass runs those).
    void refreshFlags(bool parentActive);

    std::string name_;
    std::string tag_ = "Untagged";
    Transform transform_;
    SceneObject* parent_ = nullptr;
    World* world_ = nullptr;
    std::vector<std::unique_ptr<SceneObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;  // becomes true when placed in a world
    bool destroyPending_ = false;
    bool keep_ = false;
};

}  // namespace engine
