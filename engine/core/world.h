#pragma once
// World: the live scene. It owns the root objects, keeps one list per per-frame hook (so a pass
// visits only components with work), defers destroys to the end of the frame and runs routines.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "engine/core/state_slots.h"

namespace engine {

class Gui;

/// Routines started by components, resumed by the frame at the points their waits name.
class RoutineScheduler {
public:
    ~RoutineScheduler();
    void add(Routine::Handle h, Component* owner);
    /// Resumes every routine whose wait (next frame, seconds, until) is over. Frame step 7.
    void resumeWaiting(std::int64_t frame, double gameTime);
    /// Resumes routines waiting for the end of this frame. Frame step 10.
    void resumeEndOfFrame(std::int64_t frame);
    void stopOwnedBy(const Component* owner);
    void stopAll();
    [[nodiscard]] std::size_t count() const;

private:
    struct Entry {
        Routine::Handle handle;
        Component* owner;
        bool dead;
    };
    void resume(Entry& e);
    void compact();
    std::vector<Entry> entries_;
    Routine::Handle running_{};
    bool runningStopped_ = false;
    bool needsCompact_ = false;
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    /// A new, active, empty object at the root (or under `parent`). Live at once.
    SceneObject* createObject(std::string name, SceneObject* parent = nullptr);
    /// Places a tree built elsewhere (a template instance) at the root or under `parent`; creation
    /// hooks of its active components run, in tree order, before this returns.
    SceneObject* place(std::unique_ptr<SceneObject> tree, SceneObject* parent = nullptr);
    /// Places a whole scene: every tree is attached first, then creation hooks run in file order.
    void placeScene(std::vector<std::unique_ptr<SceneObject>> roots);

    /// Deferred to the end of the frame: the object and its subtree stay usable until then.
    void destroy(SceneObject* object);
    void destroy(Component* component);
    /// Marks the object's root to survive scene loads.
    void keepAcrossLoads(SceneObject* object);
    /// Destroys every root not kept across loads, now (onDestroy runs). Used by scene loads.
    void destroySceneObjects();
    /// Destroys everything, now.
    void destroyAll();

    // Finding. Name and tag lookups see active objects only; paths see every object.
    [[nodiscard]] SceneObject* find(std::string_view name) const;
    [[nodiscard]] std::vector<SceneObject*> findAllWithTag(std::string_view tag) const;
    /// "/Canvas/PausePanel"; "name[2]" is the third sibling of that name. Null when absent.
    [[nodiscard]] SceneObject* findPath(std::string_view path) const;
    /// First component of type T on an active object, in scene order.
    template <class T>
    [[nodiscard]] T* findComponent() const {
        for (const auto& r : roots_)
            if (T* t = r->getComponentInChildren<T>(false)) return t;
        return nullptr;
    }
    template <class T>
    [[nodiscard]] std::vector<T*> findComponents(bool includeInactive = false) const {
        std::vector<T*> out;
        for (const auto& r : roots_) collect<T>(*r, includeInactive, out);
        return out;
    }
    [[nodiscard]] const std::vector<std::unique_ptr<SceneObject>>& roots() const { return roots_; }
    [[nodiscard]] std::size_t objectCount() const;

    // Frame passes, called by the Engine in frame order.
    void runStarts();
    void runPhysicsStep();
    void runFrame();
    void runLateFrame();
    void runGui(Gui& gui);
    /// Carries out the deferred destroys (and any they cause).
    void flushDestroys();

    [[nodiscard]] RoutineScheduler& routines() { return routines_; }
    /// What a module keeps for this scene (the canvases, the renderers, cameras and lights): one T,
    /// made on first use and destroyed with the world, after its objects.
    template <class T>
    [[nodiscard]] T& state() {
        return state_.get<T>();
    }

    /// Number of components in the per-frame hook lists (for benchmarks and tests).
    [[nodiscard]] std::size_t frameListSize() const { return frameList_.size(); }

private:
    // The one lifecycle path, reached only through SceneObject and Component (setActive, setParent,
    // addComponent, setEnabled) and the placing calls above. Placing a tree, activating or re-parenting
    // an object, adding or enabling a component all end here. attach() joins a built tree to this
    // world (flags and hook lists, no hooks); syncActivation() then brings every component of the
    // subtree in line with its object's flags: created, enabled and queued to start when active,
    // disabled (routines stopped) when not. It walks a snapshot of each object's components and
    // children, so hooks may add, move or deactivate objects (a sibling that moves itself away does
    // not make the next one be skipped); it is idempotent.
    void attach(SceneObject& tree);
    void registerComponent(Component& c);
    void syncActivation(SceneObject& tree);
    void bringUp(Component& c);
    void bringDown(Component& c);

    template <class T>
    static void collect(SceneObject& o, bool includeInactive, std::vector<T*>& out) {
        if (!includeInactive && !o.activeInHierarchy()) return;
        for (const auto& c : o.components())
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (std::size_t i = 0; i < o.childCount(); ++i) collect<T>(*o.child(i), includeInactive, out);
    }
    friend class SceneObject;
    friend class Component;  // setEnabled brings the component up or down
    std::unique_ptr<SceneObject> releaseRoot(SceneObject& root);
    void destroyNow(SceneObject& object);
    void tearDown(SceneObject& object);
    void tearDown(Component& c);
    void purgeLists();

    StateSlots state_;  // first: its lists outlive the objects whose disable hooks leave them
    std::vector<std::unique_ptr<SceneObject>> roots_;
    std::vector<Component*> frameList_, lateList_, physicsList_, guiList_, pendingStart_;
    std::vector<Ref<SceneObject>> destroyQueue_;
    std::vector<Ref<Component>> destroyComponentQueue_;
    // Snapshots for syncActivation, used as stacks by nested walks (kept to avoid allocating per walk).
    std::vector<Component*> componentSnapshot_;
    std::vector<SceneObject*> childSnapshot_;
    RoutineScheduler routines_;
    std::uint64_t nextOrder_ = 1;
    bool purge_ = false;
};

}  // namespace engine
