#include "engine/content/content.h"

#include <algorithm>

#include "engine/content/json_file.h"
#include "engine/content/library.h"
#include "engine/content/tree_builder.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/quote.h"

namespace engine::content {

bool install(Engine& engine, const std::filesystem::path& contentFolder, std::string* error) {
    const std::filesystem::path file = contentFolder / "build.json";
    std::string text, why;
    std::vector<std::string> names;
    if (!detail::readTextFile(file, text, why) || !parseBuildList(text, names, why)) {
        if (error) *error = "content: " + file.string() + ": " + why;
        return false;
    }
    // A listed scene without its file could be asked for by name or index and would fail then:
    // said here, when the content is installed.
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::filesystem::path scene = contentFolder / "scenes" / (names[i] + ".json");
        std::error_code ec;
        if (!std::filesystem::is_regular_file(scene, ec)) {
            if (error)
                *error = "content: " + file.string() + ": entry " + std::to_string(i) + ": scene " + quote(names[i]) +
                         " has no file (" + scene.string() + ")";
            return false;
        }
    }
    Library& library = Library::of(engine);
    library.reset(contentFolder, names);
    engine.scenes().setBuildList(std::move(names));
    // The library is in the engine's state slots, which outlive its scene manager.
    engine.scenes().setBuilder(
        [&library](const std::string& name, std::vector<std::unique_ptr<SceneObject>>& roots, std::string& err) {
            return library.buildScene(name, roots, err);
        });
    return true;
}

bool loadTemplate(std::string_view name, TemplateRef& out, std::string* error) {
    std::string why;
    Library* library = Library::current();
    if (!library) {
        why = noEngineRunning("engine::content::loadTemplate(" + quote(name) + ")");
    } else if (library->checked(name, out, why)) {
        return true;
    }
    if (error) *error = why;
    return false;
}

SceneObject* instantiate(const TemplateRef& t, const glm::vec3& position, const glm::quat& rotation,
                         SceneObject* parent) {
    auto refuse = [](const std::string& why) -> SceneObject* {
        logError("content: " + why);
        return nullptr;
    };
    Engine* engine = Engine::tryCurrent();
    if (!engine) {
        logError(noEngineRunning("engine::content::instantiate"));
        return nullptr;
    }
    TemplateRef ref = t;
    std::string why;
    if (!ref.valid()) {
        if (ref.name.empty()) return refuse("instantiate: the template reference is empty");
        if (!loadTemplate(ref.name, ref, &why)) return refuse(why);
    }
    if (parent && (parent->world() != &engine->world() || parent->destroyPending()))
        return refuse("instantiate '" + ref.name + "': the parent is not a live object of the running scene");
    // A creation hook that places its own template (a spawner inside the truck it spawns), directly
    // or through others, would never finish: refuse it with the chain, as the load check does for
    // templates that place themselves.
    Library& library = Library::of(*engine);
    std::vector<std::string>& creating = library.placing();
    if (std::find(creating.begin(), creating.end(), ref.name) != creating.end()) {
        std::string chain;
        for (const auto& n : creating) chain += n + " -> ";
        return refuse("instantiate '" + ref.name + "': the template is created again while it is being created (" +
                      chain + ref.name + "); a creation hook inside it places it");
    }
    TreeBuilder builder(library);
    std::unique_ptr<SceneObject> tree = builder.buildTemplate(*ref.asset, why);
    if (!tree) return refuse(why);
    // The pose is a world pose; under a parent it is stored relative to it.
    Transform& tr = tree->transform();
    if (parent) {
        tr.setLocalPosition(parent->transform().inverseTransformPoint(position));
        tr.setLocalRotation(glm::inverse(parent->transform().rotation()) * rotation);
    } else {
        tr.setLocalPosition(position);
        tr.setLocalRotation(rotation);
    }
    creating.push_back(ref.name);
    struct Done {
        std::vector<std::string>& v;
        ~Done() { v.pop_back(); }
    } done{creating};
    return engine->world().place(std::move(tree), parent);
}

SceneObject* instantiate(std::string_view templateName, const glm::vec3& position, const glm::quat& rotation,
                         SceneObject* parent) {
    TemplateRef ref;
    std::string why;
    if (!loadTemplate(templateName, ref, &why)) {
        logError("content: " + why);
        return nullptr;
    }
    return instantiate(ref, position, rotation, parent);
}

}  // namespace engine::content
