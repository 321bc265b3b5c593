#pragma once
// Component: a piece of behaviour on a scene object. The engine calls the hooks a component type
// overrides, and only those: the set is worked out from the type when the component is made with
// makeComponent, or when it is added (hooks must be public overrides for that to see them).
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {

class SceneObject;
class Transform;
class Gui;
class Collider;

enum class Hook : std::uint32_t {
    Create = 1u << 0,
    Start = 1u << 1,
    Frame = 1u << 2,
    LateFrame = 1u << 3,
    PhysicsStep = 1u << 4,
    Gui = 1u << 5,
    TriggerEnter = 1u << 6,
    TriggerExit = 1u << 7,
    MouseUp = 1u << 8,
    Destroy = 1u << 9,
    Enable = 1u << 10,
    Disable = 1u << 11,
};

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    // Hooks, in the order a frame calls them (see the frame order in the architecture notes).
    virtual void onCreate() {}
    virtual void onEnable() {}
    virtual void onStart() {}
    virtual void onPhysicsStep() {}
    virtual void onTriggerEnter(Collider&) {}
    virtual void onTriggerExit(Collider&) {}
    virtual void onMouseUp() {}
    virtual void onFrame() {}
    virtual void onLateFrame() {}
    virtual void onGui(Gui&) {}
    virtual void onDisable() {}
    virtual void onDestroy() {}

    [[nodiscard]] SceneObject& object() const { return *owner_; }
    [[nodiscard]] Transform& transform() const;
    /// The registered type name ("LevelTable"), or the C++ name when the type was never registered.
    [[nodiscard]] std::string typeName() const;

    [[nodiscard]] bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    /// Enabled, and its object active in the hierarchy: the condition for receiving hooks.
    [[nodiscard]] bool isActiveAndEnabled() const;
    [[nodiscard]] bool hasHook(Hook h) const { return (hooks_ & static_cast<std::uint32_t>(h)) != 0; }
    [[nodiscard]] std::uint32_t hooks() const { return hooks_; }
    [[nodiscard]] bool created() const { return created_; }
    [[nodiscard]] bool started() const { return started_; }
    /// Its destroy has been carried out (only visible from destroy hooks).
    [[nodiscard]] bool dying() const { return dying_; }

    /// Runs `r` at once up to its first wait, then keeps it until it ends, this component's object
    /// is deactivated or destroyed, or stopAllRoutines() is called.
    void startRoutine(Routine r);
    void stopAllRoutines();

private:
    friend class SceneObject;
    friend class World;
    template <class T>
    friend std::unique_ptr<T> makeComponent();

    SceneObject* owner_ = nullptr;
    std::uint64_t order_ = 0;  // creation sequence: scene order within a pass
    std::uint32_t hooks_ = 0;
    bool hooksKnown_ = false;  // hooks_ worked out from the component's own type
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    bool startQueued_ = false;  // waiting in the World's start list
    bool enableSent_ = false;   // onEnable delivered and onDisable not yet
    bool dying_ = false;        // being destroyed: dropped from every list
};


/// The hooks type T overrides, as a mask of Hook bits.
template <class T>
constexpr std::uint32_t hookMaskOf() {
    static_assert(std::is_base_of_v<Component, T>);
    std::uint32_t m = 0;
    auto bit = [&](bool on, Hook h) {
        if (on) m |= static_cast<std::uint32_t>(h);
    };
    bit(!std::is_same_v<decltype(&T::onCreate), void (Component::*)()>, Hook::Create);
    bit(!std::is_same_v<decltype(&T::onStart), void (Component::*)()>, Hook::Start);
    bit(!std::is_same_v<decltype(&T::onFrame), void (Component::*)()>, Hook::Frame);
    bit(!std::is_same_v<decltype(&T::onLateFrame), void (Component::*)()>, Hook::LateFrame);
    bit(!std::is_same_v<decltype(&T::onPhysicsStep), void (Component::*)()>, Hook::PhysicsStep);
    bit(!std::is_same_v<decltype(&T::onGui), void (Component::*)(Gui&)>, Hook::Gui);
    bit(!std::is_same_v<decltype(&T::onTriggerEnter), void (Component::*)(Collider&)>, Hook::TriggerEnter);
    bit(!std::is_same_v<decltype(&T::onTriggerExit), void (Component::*)(Collider&)>, Hook::TriggerExit);
    bit(!std::is_same_v<decltype(&T::onMouseUp), void (Component::*)()>, Hook::MouseUp);
    bit(!std::is_same_v<decltype(&T::onDestroy), void (Component::*)()>, Hook::Destroy);
    bit(!std::is_same_v<decltype(&T::onEnable), void (Component::*)()>, Hook::Enable);
    bit(!std::is_same_v<decltype(&T::onDisable), void (Component::*)()>, Hook::Disable);
    return m;
}

/// Makes a component of type T with its hook set worked out. Attach it with SceneObject::addComponent.
template <class T>
std::unique_ptr<T> makeComponent() {
    auto c = std::make_unique<T>();
    c->hooks_ = hookMaskOf<T>();
    c->hooksKnown_ = true;
    return c;
}

}  // namespace engine
