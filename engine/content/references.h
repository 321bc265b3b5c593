#pragma once
// Object and component references waiting to be resolved once a whole tree is built, and the
// path lookup they use. Internal to engine/content.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class SceneObject;
class Component;
}  // namespace engine

namespace engine::content::detail {

/// Where a path is looked up: a list of roots (a scene being built, or the live world), or the
/// root of a template instance, addressed by the template's own root name.
struct Scope {
    const std::vector<std::unique_ptr<SceneObject>>* roots = nullptr;
    SceneObject* root = nullptr;
    std::string rootName;
};

/// "/A/B[1]" within the scope; null when it names nothing or is malformed.
[[nodiscard]] SceneObject* findInScope(const Scope& scope, std::string_view path);

struct PendingRef {
    Scope scope;
    std::string path;
    std::string typeName;  // empty: an object reference
    std::function<void(SceneObject*)> assignObject;
    std::function<bool(Component*)> assignComponent;
    std::string where;   // message prefix: origin, object path, component, field
    std::string suffix;  // message tail: where the template holding it was placed
    /// Content: a bare name shared by several siblings is refused as ambiguous. Automation's live
    /// paths take the first of them, as its other commands do.
    bool unique = false;
};

/// Resolves and assigns every reference; false with `error` naming the first that fails.
bool resolveAll(const std::vector<PendingRef>& refs, std::string& error);

}  // namespace engine::content::detail
