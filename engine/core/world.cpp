/*
 * Drives component lifecycles, per-frame hooks, deferred destruction and coroutine routines for
 * one scene. A tree enters through place or placeScene: attach sets flags and fills the hook
 * lists, then syncActivation walks the tree and calls bringUp or bringDown, which send hooks
 * according to flags kept on each component. bringUp queues components in pendingStart_, and a
 * component gets its frame passes only after runStarts has marked it started. The hook lists hold
 * raw pointers, so tearDown marks a component dying and purgeLists drops it before its memory
 * goes. Hooks can re-enter nearly all of this, hence the snapshots, fixed counts and flags set
 * before calls.
 */
#include "engine/core/world.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/object_path.h"

namespace engine {

// ---- routines ------------------------------------------------------------------------------

RoutineScheduler::~RoutineScheduler() { stopAll(); }

void RoutineScheduler::add(Routine::Handle h, Component* owner) {
    entries_.push_back(Entry{h, owner, false});
}

// Copies the handle out first, because a routine that starts another can make entries_ reallocate
// and leave `e` dangling. The previous running_ and runningStopped_ are saved and put back, so a
// resume nested inside another routine does not lose the outer one's state.
void RoutineScheduler::resume(Entry& e) {
    Routine::Handle h = e.handle;
    const Routine::Handle outer = running_;
    const bool outerStopped = runningStopped_;
    running_ = h;
    runningStopped_ = false;
    h.resume();
    const bool stopped = runningStopped_;
    running_ = outer;
    runningStopped_ = outerStopped;
    if (stopped || h.done()) {
        h.destroy();
        // The vector may have grown while the routine ran: find the entry again by handle.
        for (auto& x : entries_)
            if (x.handle == h) {
                // Only marked here, since a pass may be iterating entries_ by index; compact
                // removes it later.
                x.dead = true;
                x.handle = {};
            }
        needsCompact_ = true;
    }
}

// notBeforeFrame is a floor for each kind of wait: with a floor of 11, a Seconds wait whose time
// has already passed in frame 10 is still held until frame 11.
void RoutineScheduler::resumeWaiting(std::int64_t frame, double gameTime) {
    const std::size_t n = entries_.size();  // routines started during this pass wait for the next
    for (std::size_t i = 0; i < n; ++i) {
        if (entries_[i].dead) continue;
        // This refers into the coroutine's promise, not into entries_, so growth of the vector
        // does not move it.
        const RoutineWait& w = entries_[i].handle.promise().wait;
        if (frame < w.notBeforeFrame) continue;
        bool ready = false;
        switch (w.kind) {
            case WaitKind::NextFrame: ready = true; break;
            case WaitKind::Seconds: ready = gameTime >= w.wakeTime; break;
            case WaitKind::Until: ready = w.predicate(w.predicateContext); break;
            // EndOfFrame waits land here and stay unready; resumeEndOfFrame picks them up.
            default: break;
        }
        if (ready) resume(entries_[i]);
    }
    compact();
}

void RoutineScheduler::resumeEndOfFrame(std::int64_t frame) {
    const std::size_t n = entries_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (entries_[i].dead) continue;
        const RoutineWait& w = entries_[i].handle.promise().wait;
        if (w.kind == WaitKind::EndOfFrame && frame >= w.notBeforeFrame) resume(entries_[i]);
    }
    compact();
}

// A coroutine cannot be destroyed while it is executing, so when a routine causes its own stop
// only a flag is set, and resume destroys the handle after control comes back.
void RoutineScheduler::stopOwnedBy(const Component* owner) {
    for (auto& e : entries_) {
        if (e.dead || e.owner != owner) continue;
        if (e.handle == running_) {
            runningStopped_ = true;  // destroyed once it returns to us
            continue;
        }
        e.handle.destroy();
        e.handle = {};
        e.dead = true;
        needsCompact_ = true;
    }
    if (!running_) compact();
}

// The currently running routine is again only flagged. needsCompact_ stays set in that case, so
// the next compact made with nothing running clears the dead entries.
void RoutineScheduler::stopAll() {
    for (auto& e : entries_) {
        if (e.dead) continue;
        if (e.handle == running_) {
            runningStopped_ = true;
            continue;
        }
        e.handle.destroy();
        e.dead = true;
    }
    needsCompact_ = true;
    if (!running_) compact();
}

// Does nothing while a routine runs, because erasing would shift the indexes of the pass that
// resumed it. The request is kept in needsCompact_ for a later call.
void RoutineScheduler::compact() {
    if (!needsCompact_ || running_) return;
    std::erase_if(entries_, [](const Entry& e) { return e.dead; });
    needsCompact_ = false;
}

// Dead entries awaiting compaction are left out: three entries with one dead give 2.
std::size_t RoutineScheduler::count() const {
    std::size_t n = 0;
    for (const auto& e : entries_) n += !e.dead;
    return n;
}

// ---- world ---------------------------------------------------------------------------------

World::World() {
    for (auto* l : {&frameList_, &lateList_, &physicsList_, &guiList_, &pendingStart_}) l->reserve(256);
    destroyQueue_.reserve(64);
    componentSnapshot_.reserve(64);
    childSnapshot_.reserve(64);
}

// Destroys the objects explicitly while all members still exist. Members are destroyed in reverse
// order of declaration, so routines_ would otherwise be gone before roots_, and tearDown needs it
// to stop routines.
World::~World() { destroyAll(); }

SceneObject* World::createObject(std::string name, SceneObject* parent) {
    return place(std::make_unique<SceneObject>(std::move(name)), parent);
}

SceneObject* World::place(std::unique_ptr<SceneObject> tree, SceneObject* parent) {
    if (parent) return parent->adoptChild(std::move(tree));  // attaches and runs the hooks
    SceneObject* t = tree.get();
    roots_.push_back(std::move(tree));
    attach(*t);
    syncActivation(*t);
    return t;
}

// Hooks run only in the second loop, so a creation hook in the first tree can already find objects
// of the last one. The loop uses `placed` rather than roots_, since hooks may add or remove roots.
void World::placeScene(std::vector<std::unique_ptr<SceneObject>> roots) {
    std::vector<SceneObject*> placed;
    placed.reserve(roots.size());
    for (auto& r : roots) {
        placed.push_back(r.get());
        roots_.push_back(std::move(r));
        attach(*placed.back());
    }
    for (SceneObject* r : placed) syncActivation(*r);
}

// Hands ownership to the caller, or gives null when the object is not a root. No hooks run, and
// the remaining roots keep their order, which the name and path lookups depend on.
std::unique_ptr<SceneObject> World::releaseRoot(SceneObject& root) {
    auto it = std::find_if(roots_.begin(), roots_.end(), [&](auto& r) { return r.get() == &root; });
    if (it == roots_.end()) return nullptr;
    std::unique_ptr<SceneObject> out = std::move(*it);
    roots_.erase(it);
    return out;
}

// ---- lifecycle -----------------------------------------------------------------------------

void World::attach(SceneObject& o) {
    o.world_ = this;
    const SceneObject* p = o.parent_;
    // The parent's flag must be final before its children read it, which the top-down recursion
    // ensures. Under an inactive parent, a child with activeSelf_ set still gets false.
    o.activeInHierarchy_ = o.activeSelf_ && !o.destroyPending_ && (!p || p->activeInHierarchy_);
    for (auto& c : o.components_) registerComponent(*c);
    for (auto& ch : o.children_) attach(*ch);
}

void World::registerComponent(Component& c) {
    c.order_ = nextOrder_++;
    if (c.hasHook(Hook::Frame)) frameList_.push_back(&c);
    if (c.hasHook(Hook::LateFrame)) lateList_.push_back(&c);
    if (c.hasHook(Hook::PhysicsStep)) physicsList_.push_back(&c);
    if (c.hasHook(Hook::Gui)) guiList_.push_back(&c);
}

// Each call owns a slice at the top of the shared snapshot vectors. With 3 components in an outer
// walk, its slice is 0 to 3; a walk started from one of their hooks pushes from 3 on and shrinks
// back to 3 on leaving, so the outer slice is intact. Entries are read by index because a nested
// push may reallocate.
void World::syncActivation(SceneObject& o) {
    if (o.world_ != this) return;
    const std::size_t c0 = componentSnapshot_.size();
    for (auto& c : o.components_) componentSnapshot_.push_back(c.get());
    const std::size_t c1 = componentSnapshot_.size();
    for (std::size_t i = c0; i < c1; ++i) {
        Component& c = *componentSnapshot_[i];
        // Read again for each component, since the hook of an earlier one may have switched the
        // object.
        if (o.activeInHierarchy_) {
            bringUp(c);
        } else {
            bringDown(c);
        }
    }
    componentSnapshot_.resize(c0);
    const std::size_t k0 = childSnapshot_.size();
    for (auto& ch : o.children_) childSnapshot_.push_back(ch.get());
    const std::size_t k1 = childSnapshot_.size();
    for (std::size_t i = k0; i < k1; ++i) {
        SceneObject& ch = *childSnapshot_[i];
        // A child moved elsewhere by an earlier hook was brought in line by that move.
        if (ch.parent_ == &o) syncActivation(ch);
    }
    childSnapshot_.resize(k0);
}

// Each flag is set before its hook is called, so a hook that leads back here does not get the same
// hook sent twice. Creation depends only on the object being active: a disabled component on an
// active object gets onCreate, but neither onEnable nor a place in the start queue until it is
// enabled.
void World::bringUp(Component& c) {
    const SceneObject& o = *c.owner_;
    if (c.dying_ || !o.activeInHierarchy_) return;
    if (!c.created_) {
        c.created_ = true;
        if (c.hasHook(Hook::Create)) c.onCreate();
    }
    // Each step again: the hook before may have switched the object off or the component off.
    if (c.enabled_ && !c.enableSent_ && !c.dying_ && o.activeInHierarchy_) {
        c.enableSent_ = true;
        if (c.hasHook(Hook::Enable)) c.onEnable();
    }
    if (!c.started_ && !c.startQueued_ && !c.dying_ && c.isActiveAndEnabled()) {
        c.startQueued_ = true;
        pendingStart_.push_back(&c);
    }
}

// enableSent_ pairs the hooks, so onDisable goes only to a component whose enable step was taken.
void World::bringDown(Component& c) {
    if (c.enableSent_ && !c.isActiveAndEnabled()) {
        c.enableSent_ = false;
        if (c.hasHook(Hook::Disable)) c.onDisable();
    }
    // Tests the object, not the component: disabling just the component leaves its routines
    // running, while deactivating the object stops them.
    if (!c.owner_->activeInHierarchy()) routines_.stopOwnedBy(&c);
}

// dying_ goes first, so that bringUp and destroy ignore the component from here on. A component
// that was not created gets no onDestroy. Routines are stopped last to catch those added for it
// during these hooks as well.
void World::tearDown(Component& c) {
    c.dying_ = true;
    if (c.enableSent_) {
        c.enableSent_ = false;
        if (c.hasHook(Hook::Disable)) c.onDisable();
    }
    if (c.created_ && c.hasHook(Hook::Destroy)) c.onDestroy();
    routines_.stopOwnedBy(&c);
    purge_ = true;
}

void World::destroy(SceneObject* object) {
    if (!object || object->destroyPending_) return;
    object->destroyPending_ = true;
    destroyQueue_.emplace_back(object);
}

// There is no pending flag for components, so one may be queued twice; flushDestroys skips the
// second entry because its Ref reads null by then.
void World::destroy(Component* component) {
    if (!component || component->dying_) return;
    destroyComponentQueue_.emplace_back(component);
}

// Marks the topmost object because destroySceneObjects looks at keep_ on roots only; the whole
// tree survives with it.
void World::keepAcrossLoads(SceneObject* object) {
    if (object) object->root().keep_ = true;
}

void World::tearDown(SceneObject& o) {
    // Depth first: an object's components, then its children.
    for (std::size_t i = 0; i < o.components_.size(); ++i)
        if (!o.components_[i]->dying_) tearDown(*o.components_[i]);
    // The size is read again at each turn, so a child added by a destroy hook is torn down too.
    for (std::size_t i = 0; i < o.children_.size(); ++i) tearDown(*o.children_[i]);
}

// The order matters: hooks run while the subtree is whole, then the raw pointers leave the hook
// lists, and only then is ownership taken and the memory freed.
void World::destroyNow(SceneObject& o) {
    o.destroyPending_ = true;
    tearDown(o);
    purgeLists();
    std::unique_ptr<SceneObject> owned;
    if (o.parent_) {
        owned = o.parent_->releaseChild(&o);
    } else {
        auto it = std::find_if(roots_.begin(), roots_.end(), [&](auto& r) { return r.get() == &o; });
        if (it != roots_.end()) {
            owned = std::move(*it);
            roots_.erase(it);
        }
    }
    // `owned` goes out of scope here: the subtree is deleted and every Ref to it reads null.
}

// purge_ is set by tearDown, so destroying objects without components does not scan the five
// lists. Erasing keeps the order of the rest.
void World::purgeLists() {
    if (!purge_) return;
    auto dying = [](Component* c) { return c->dying_; };
    for (auto* l : {&frameList_, &lateList_, &physicsList_, &guiList_, &pendingStart_}) std::erase_if(*l, dying);
    purge_ = false;
}

void World::flushDestroys() {
    while (!destroyQueue_.empty() || !destroyComponentQueue_.empty()) {
        // Destroy hooks may destroy more; those are carried out in the same flush.
        if (!destroyComponentQueue_.empty()) {
            // Swapped out so that requests made by hooks go to the member queue and do not disturb
            // this loop; the outer while takes them up.
            std::vector<Ref<Component>> q;
            q.swap(destroyComponentQueue_);
            for (auto& r : q) {
                Component* c = r.get();
                if (!c || c->dying_) continue;
                tearDown(*c);
                purgeLists();
                auto& comps = c->owner_->components_;
                std::erase_if(comps, [&](auto& p) { return p.get() == c; });
            }
            q.clear();
            if (destroyComponentQueue_.empty()) destroyComponentQueue_.swap(q);  // keep the capacity
        }
        if (!destroyQueue_.empty()) {
            // Only the first n entries are handled and erased. With 2 queued and a hook adding a
            // third, the third moves to the front and the while loop goes round again. An object
            // already deleted along with its ancestor reads null and is passed over.
            const std::size_t n = destroyQueue_.size();
            for (std::size_t i = 0; i < n; ++i) {
                if (SceneObject* o = destroyQueue_[i].get()) destroyNow(*o);
            }
            destroyQueue_.erase(destroyQueue_.begin(), destroyQueue_.begin() + static_cast<std::ptrdiff_t>(n));
        }
    }
}

// Collects the roots first because destroyNow erases from roots_. The flush then carries out what
// the destroy hooks asked for, along with requests already waiting.
void World::destroySceneObjects() {
    std::vector<SceneObject*> doomed;
    for (auto& r : roots_)
        if (!r->keep_) doomed.push_back(r.get());
    for (SceneObject* o : doomed) destroyNow(*o);
    flushDestroys();
}

// Takes kept roots too, from last to first, and repeats until none remain, so roots created by
// destroy hooks also go.
void World::destroyAll() {
    while (!roots_.empty()) destroyNow(*roots_.back());
    destroyQueue_.clear();
    destroyComponentQueue_.clear();
    routines_.stopAll();
}

// Searches depth first, parent before children. An inactive object ends the search of its whole
// branch, since nothing below it can be active.
static SceneObject* findByName(SceneObject& o, std::string_view name) {
    if (!o.activeInHierarchy()) return nullptr;
    if (o.name() == name) return &o;
    for (std::size_t i = 0; i < o.childCount(); ++i)
        if (SceneObject* f = findByName(*o.child(i), name)) return f;
    return nullptr;
}

SceneObject* World::find(std::string_view name) const {
    for (auto& r : roots_)
        if (SceneObject* f = findByName(*r, name)) return f;
    return nullptr;
}

static void collectTag(SceneObject& o, std::string_view tag, std::vector<SceneObject*>& out) {
    if (!o.activeInHierarchy()) return;
    if (o.tag() == tag) out.push_back(&o);
    for (std::size_t i = 0; i < o.childCount(); ++i) collectTag(*o.child(i), tag, out);
}

std::vector<SceneObject*> World::findAllWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    for (auto& r : roots_) collectTag(*r, tag, out);
    return out;
}

// For "/Canvas/Row[2]", the first segment is matched among the roots and the second among Canvas's
// children, where `seen` passes over the rows numbered 0 and 1 and takes the third. The path "/"
// alone gives null, as no segment is ever matched.
SceneObject* World::findPath(std::string_view path) const {
    if (path.empty() || path.front() != '/') return nullptr;
    path.remove_prefix(1);
    SceneObject* cur = nullptr;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view seg = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (slash != std::string_view::npos && path.empty()) return nullptr;  // trailing '/'
        std::string_view name;
        std::size_t index;
        if (!parsePathSegment(seg, name, index)) return nullptr;
        SceneObject* next = nullptr;
        std::size_t seen = 0;
        auto visit = [&](SceneObject* c) {
            if (next || c->name() != name) return;
            if (seen++ == index) next = c;
        };
        if (!cur) {
            for (auto& r : roots_) visit(r.get());
        } else {
            for (std::size_t i = 0; i < cur->childCount(); ++i) visit(cur->child(i));
        }
        if (!next) return nullptr;
        cur = next;
    }
    return cur;
}

static std::size_t countTree(const SceneObject& o) {
    std::size_t n = 1;
    for (std::size_t i = 0; i < o.childCount(); ++i) n += countTree(*o.child(i));
    return n;
}

std::size_t World::objectCount() const {
    std::size_t n = 0;
    for (auto& r : roots_) n += countTree(*r);
    return n;
}

// ---- passes --------------------------------------------------------------------------------

void World::runStarts() {
    // Only components that are active and enabled are queued (by bringUp), so this visits work only.
    std::size_t kept = 0;
    // Start hooks may append to the queue, so the count is fixed here. If 5 are queued and hooks
    // add 2, the pass handles 5, moves the 2 to the front and cuts the size from 7 to 2.
    const std::size_t n = pendingStart_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = pendingStart_[i];
        c->startQueued_ = false;
        // Switched off since it was queued: activation queues it again.
        if (c->dying_ || c->started_ || !c->isActiveAndEnabled()) continue;
        // Set before the hook, so a reactivation inside onStart does not queue the component
        // again.
        c->started_ = true;
        if (c->hasHook(Hook::Start)) c->onStart();
    }
    // Components added by start hooks were appended after n; keep them for the next frame.
    for (std::size_t i = n; i < pendingStart_.size(); ++i) pendingStart_[kept++] = pendingStart_[i];
    pendingStart_.resize(kept);
}

namespace {
// Components stay in their lists while disabled, so the state is tested at each visit; this also
// respects a component switched off earlier in the same pass. The started test keeps onFrame and
// the others from running ahead of onStart.
template <class F>
void runList(std::vector<Component*>& list, F&& call) {
    const std::size_t n = list.size();  // components added during the pass join next frame
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        if (c->started() && c->isActiveAndEnabled()) call(c);
    }
}
}  // namespace

void World::runPhysicsStep() { runList(physicsList_, [](Component* c) { c->onPhysicsStep(); }); }
void World::runFrame() { runList(frameList_, [](Component* c) { c->onFrame(); }); }
void World::runLateFrame() { runList(lateList_, [](Component* c) { c->onLateFrame(); }); }
void World::runGui(Gui& gui) { runList(guiList_, [&](Component* c) { c->onGui(gui); }); }

}  // namespace engine
