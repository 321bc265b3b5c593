/*
 * Resolves the object paths of pending references and passes what they lead to, an object or one
 * of its components, to the reference's own assign callback. resolveAll takes the references in
 * order; findInScope walks a path one segment at a time, and for a reference marked unique
 * ambiguousStep walks it again to see whether a bare name had several candidates. Both walks share
 * pick and countNamed, which reach scene roots and child objects through a getter.
 */
#include "engine/content/references.h"

#include <utility>

#include "engine/content/content.h"
#include "engine/content/registry.h"
#include "engine/core/object_path.h"
#include "engine/core/quote.h"
#include "engine/core/scene_object.h"

namespace engine::content::detail {

namespace {

// `index` counts only the siblings called `name`. Among crate, barrel, crate, asking for crate
// with index 1 passes the first crate (`seen` goes from 0 to 1), skips the barrel without counting
// it and returns the third object. Null when there are too few.
template <class List, class Get>
SceneObject* pick(const List& list, std::size_t n, Get get, std::string_view name, std::size_t index) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < n; ++i) {
        SceneObject* c = get(list, i);
        if (c->name() == name && seen++ == index) return c;
    }
    return nullptr;
}

template <class List, class Get>
std::size_t countNamed(const List& list, std::size_t n, Get get, std::string_view name) {
    std::size_t same = 0;
    for (std::size_t i = 0; i < n; ++i) same += get(list, i)->name() == name;
    return same;
}

/// The first segment of `path` (found in `scope`) that is a bare name shared by several siblings,
/// with how many share it; empty when every step names one object.
std::pair<std::string, std::size_t> ambiguousStep(const Scope& scope, std::string_view path) {
    // Called after findInScope has found the path, so there is a leading '/' to drop. With two
    // crates below /yard, "/yard/crate/lid" stops at the second step and gives {"/yard/crate", 2},
    // from which resolveAll offers the indexes [0] .. [1].
    SceneObject* cur = nullptr;
    std::string walked;
    for (std::string_view rest = path.substr(1); !rest.empty();) {
        const auto slash = rest.find('/');
        const std::string_view seg = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
        walked += "/" + std::string(seg);
        std::string_view name;
        std::size_t index = 0;
        if (!parsePathSegment(seg, name, index)) return {};
        std::size_t same = 1;
        // A segment ending in ']' carries an index and so already picks one of its namesakes; only
        // a bare one can be ambiguous.
        const bool bare = seg.back() != ']';
        // A template has a single root without siblings, so `same` stays 1 for this step. Its name
        // was already compared in findInScope.
        if (!cur && scope.root) {
            cur = scope.root;
        } else if (!cur && scope.roots) {
            auto get = [](auto& l, std::size_t i) { return l[i].get(); };
            same = countNamed(*scope.roots, scope.roots->size(), get, name);
            cur = pick(*scope.roots, scope.roots->size(), get, name, index);
        } else if (cur) {
            auto get = [](auto& o, std::size_t i) { return o.child(i); };
            same = countNamed(*cur, cur->childCount(), get, name);
            cur = pick(*cur, cur->childCount(), get, name, index);
        }
        if (bare && same > 1) return {walked, same};
        if (!cur) return {};
    }
    return {};
}

}  // namespace

SceneObject* findInScope(const Scope& scope, std::string_view path) {
    // The trailing slash has to be refused here: the loop ends as soon as nothing is left of the
    // path, so "/a/" would otherwise pass as "/a".
    if (path.size() < 2 || path.front() != '/' || path.back() == '/') return nullptr;
    path.remove_prefix(1);
    SceneObject* cur = nullptr;
    bool first = true;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view seg = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        std::string_view name;
        std::size_t index;
        if (!parsePathSegment(seg, name, index)) return nullptr;
        if (first) {
            first = false;
            if (scope.root) {
                // Compared with the scope's rootName and not with the object's own name, so the
                // template's paths do not depend on what the root object is called. An index other
                // than 0 finds nothing, as there is just one root.
                if (name != scope.rootName || index != 0) return nullptr;
                cur = scope.root;
            } else if (scope.roots) {
                cur = pick(*scope.roots, scope.roots->size(), [](auto& l, std::size_t i) { return l[i].get(); }, name,
                           index);
            }
        } else {
            cur = pick(*cur, cur->childCount(), [](auto& o, std::size_t i) { return o.child(i); }, name, index);
        }
        // Also guards the next pass, which dereferences `cur`. A scope with neither a root nor a
        // list of roots ends here on its first segment.
        if (!cur) return nullptr;
    }
    return cur;
}

// Stops at the first reference that fails. Those before it have been assigned by then and stay so;
// the caller gets one message, made of the reference's `where`, the reason and its `suffix`.
bool resolveAll(const std::vector<PendingRef>& refs, std::string& error) {
    for (const PendingRef& r : refs) {
        // Returns false so that a failing step can set the message and leave in one statement.
        auto fail = [&](const std::string& why) {
            error = escapeControl(r.where + ": " + why + r.suffix);
            return false;
        };
        if (r.path.empty() || r.path.front() != '/')
            return fail(quote(r.path) + " is not an object path; paths start with '/' at the " +
                        (r.scope.root ? "template's root, /" + r.scope.rootName + "/..." : std::string("scene root")));
        SceneObject* o = findInScope(r.scope, r.path);
        if (!o) {
            if (r.scope.root)
                return fail("no object at " + escapeControl(r.path) + " in this template (paths inside a template start at its root, /" +
                            r.scope.rootName + ")");
            return fail("no object at " + escapeControl(r.path));
        }
        // A reference names one object: a bare name that several siblings share could mean any.
        if (const auto [step, same] = r.unique ? ambiguousStep(r.scope, r.path) : std::pair<std::string, std::size_t>{};
            !step.empty())
            return fail(escapeControl(r.path) + " is ambiguous: " + std::to_string(same) + " objects are at " +
                        escapeControl(step) + "; name one with an index (" + escapeControl(step) + "[0] .. [" +
                        std::to_string(same - 1) + "]) or give them names of their own");
        // An empty type name means that the field holds the object itself, so no component is
        // looked up.
        if (r.typeName.empty()) {
            r.assignObject(o);
            continue;
        }
        // Asked before the object is searched, so that a misspelt type is reported as unknown and
        // not as a component the object lacks.
        if (!registry().find(r.typeName)) return fail("unknown component type " + quote(r.typeName));
        Component* c = findComponent(*o, r.typeName);
        if (!c) return fail(escapeControl(r.path) + " has no " + escapeControl(r.typeName) + " component");
        // The name lookup gives a plain Component; the callback has the last word on whether it
        // fits the field, and false from it becomes an error here.
        if (!r.assignComponent(c))
            return fail("the " + escapeControl(r.typeName) + " component at " + escapeControl(r.path) + " is not of the type this field holds");
    }
    return true;
}

}  // namespace engine::content::detail
