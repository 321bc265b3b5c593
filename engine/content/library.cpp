/*
 * Turns scene and template names into files below the installed folder and hands the parsed
 * documents to a TreeBuilder. A name is checked before it becomes part of a path, and the path is
 * noted in filesRead_ before the file is opened. Scenes are read again on every build, while
 * templates are cached by name: asset() parses and stores one, and checked() goes through asset()
 * and then builds the template detached, once. Until reset() has run, the build list is empty and
 * no folder counts as installed, so neither scenes nor templates can be loaded.
 */
#include "engine/content/library.h"

#include <algorithm>

#include "engine/content/content.h"
#include "engine/content/document.h"
#include "engine/content/tree_builder.h"
#include "engine/core/engine.h"
#include "engine/core/quote.h"
#include "engine/core/scene_object.h"

namespace engine::content {

Library& Library::of(Engine& engine) { return engine.state<Library>(); }

Library* Library::current() {
    Engine* e = Engine::tryCurrent();
    return e ? &of(*e) : nullptr;
}

void Library::reset(std::filesystem::path folder, std::vector<std::string> buildList) {
    folder_ = std::move(folder);
    buildList_ = std::move(buildList);
    templates_.clear();
    // The set starts with the build list's own file, because the list arrives here already parsed
    // and no method of this class opens that file.
    filesRead_ = {"build.json"};
    installed_ = true;
}

bool Library::buildScene(const std::string& name, std::vector<std::unique_ptr<SceneObject>>& roots, std::string& error) {
    // Checked here too, not only by the scene manager: this is the one place a name becomes a path.
    if (!isSceneName(name) || std::find(buildList_.begin(), buildList_.end(), name) == buildList_.end()) {
        error = "scene: " + quote(name) + " is not a scene of the build list (" + (folder_ / "build.json").string() + ")";
        return false;
    }
    const std::filesystem::path file = folder_ / "scenes" / (name + ".json");
    // Noted before the read, so a scene whose file turns out to be missing or malformed is listed
    // too. A name refused above is not.
    noteRead("scenes/" + name + ".json");
    const std::string origin = "scene '" + name + "' (" + file.string() + ")";
    detail::Document doc;
    std::string text, why;
    if (!detail::readDocumentFile(file, text, doc, why)) {
        error = origin + ": " + why;
        return false;
    }
    TreeBuilder builder(*this);
    return builder.buildScene(doc.root(), origin, roots, error);
}

std::shared_ptr<const TemplateAsset> Library::asset(std::string_view name, std::string& error) {
    if (!isTemplateName(name)) {
        error = quote(name) +
                " is not a template name (parts of letters, digits, '_', '-' and inner spaces joined by '/', "
                "no extension)";
        return nullptr;
    }
    // A hit needs no second noteRead(): the file was noted when it was parsed, and reset() clears
    // the cache and the set together.
    if (auto it = templates_.find(name); it != templates_.end()) return it->second.asset;
    if (!installed_) {
        error = "template " + quote(name) + ": no content folder is installed";
        return nullptr;
    }
    auto a = std::make_shared<TemplateAsset>();
    a->name = std::string(name);
    a->file = folder_ / "templates" / (a->name + ".json");
    noteRead("templates/" + a->name + ".json");
    std::error_code ec;
    if (!std::filesystem::is_regular_file(a->file, ec)) {
        error = "unknown template '" + a->name + "' (there is no " + a->file.string() + ")";
        return nullptr;
    }
    std::string text, why;
    if (!detail::readDocumentFile(a->file, text, a->doc, why)) {
        error = a->origin() + ": " + why;
        return nullptr;
    }
    // `a->object` points into `a->doc`, so the asset has to keep its document for as long as the
    // node is used.
    const detail::Node& doc = a->doc.root();
    a->object = doc.find("object");
    if (!doc.isObject() || doc.size != 1 || !a->object || !a->object->isObject()) {
        error = a->origin() + ": expected {\"object\": {...}} with one root object";
        return nullptr;
    }
    // findInScope splits paths at '/', so a root named "a/b" would be looked up as "a" with a
    // child "b".
    const detail::Node* n = a->object->find("name");
    if (!n || !n->isString() || n->text().empty() || n->text().find('/') != std::string_view::npos ||
        n->text().back() == ']') {
        error = a->origin() +
                ": field 'object.name': the root object needs a name (a non-empty string without '/' that does not "
                "end in ']', so a path can reach it)";
        return nullptr;
    }
    if (a->object->find("template")) {
        error = a->origin() + ": field 'object.template': a template's root is a plain object, not a placed template";
        return nullptr;
    }
    a->rootName = std::string(n->text());
    // Stored only after every test has passed; a refused file leaves no entry and is read again on
    // the next request. A new entry starts as Unchecked.
    auto& entry = templates_[a->name];
    entry.asset = std::move(a);
    return entry.asset;
}

bool Library::checked(std::string_view name, TemplateRef& out, std::string& error) {
    auto a = asset(name, error);
    if (!a) return false;
    // The lookup cannot miss, since asset() returns non-null only for a template that is in the
    // map.
    Entry& e = templates_.find(name)->second;
    if (e.check == Check::Unchecked) {
        // A reference may lead back to a template being checked (a spawner naming its own template):
        // that one is taken as good here, its own check decides.
        e.check = Check::Checking;
        TreeBuilder builder(*this);
        if (!builder.buildTemplate(*a, error)) {
            templates_.erase(templates_.find(name));  // not kept: a fixed file is read again next time
            return false;
        }
        e.check = Check::Good;  // map nodes stay put while nested checks add entries
    }
    // `out` is filled only on success, and `a` is moved last because both names are read through
    // it.
    out.name = a->name;
    out.rootName = a->rootName;
    out.asset = std::move(a);
    return true;
}

}  // namespace engine::content
