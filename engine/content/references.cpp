#include "engine/content/references.h"

#include "engine/content/content.h"
#include "engine/content/registry.h"
#include "engine/core/object_path.h"
#include "engine/core/scene_object.h"

namespace engine::content::detail {

namespace {

template <class List, class Get>
SceneObject* pick(const List& list, std::size_t n, Get get, std::string_view name, std::size_t index) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < n; ++i) {
        SceneObject* c = get(list, i);
        if (c->name() == name && seen++ == index) return c;
    }
    return nullptr;
}

}  // namespace

SceneObject* findInScope(const Scope& scope, std::string_view path) {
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
                if (name != scope.rootName || index != 0) return nullptr;
                cur = scope.root;
            } else if (scope.roots) {
                cur = pick(*scope.roots, scope.roots->size(), [](auto& l, std::size_t i) { return l[i].get(); }, name,
                           index);
            }
        } else {
            cur = pick(*cur, cur->childCount(), [](auto& o, std::size_t i) { return o.child(i); }, name, index);
        }
        if (!cur) return nullptr;
    }
    return cur;
}

bool resolveAll(const std::vector<PendingRef>& refs, std::string& error) {
    for (const PendingRef& r : refs) {
        auto fail = [&](const std::string& why) {
            error = r.where + ": " + why + r.suffix;
            return false;
        };
        if (r.path.empty() || r.path.front() != '/')
            return fail("'" + r.path + "' is not an object path; paths start with '/' at the " +
                        (r.scope.root ? "template's root, /" + r.scope.rootName + "/..." : std::string("scene root")));
        SceneObject* o = findInScope(r.scope, r.path);
        if (!o) {
            if (r.scope.root)
                return fail("no object at " + r.path + " in this template (paths inside a template start at its root, /" +
                            r.scope.rootName + ")");
            return fail("no object at " + r.path);
        }
        if (r.typeName.empty()) {
            r.assignObject(o);
            continue;
        }
        if (!registry().find(r.typeName)) return fail("unknown component type '" + r.typeName + "'");
        Component* c = findComponent(*o, r.typeName);
        if (!c) return fail(r.path + " has no " + r.typeName + " component");
        if (!r.assignComponent(c))
            return fail("the " + r.typeName + " component at " + r.path + " is not of the type this field holds");
    }
    return true;
}

}  // namespace engine::content::detail
