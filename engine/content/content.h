#pragma once
// Content: scenes and templates read from JSON files, built into scene objects.
//
// <content>/build.json lists the scene names in build order (index 0 is the main menu, "Menu"):
//     ["Menu", "level_builder_1", "level_builder_2"]
// Only names from that list ever become file names: <content>/scenes/<name>.json.
//
// A scene file is a tree of object entries:
//     {"objects": [
//       {"name": "Canvas", "tag": "Untagged", "active": true,
//        "transform": {"position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1]},
//        "rect": {"anchorMin": [0, 0]},
//        "components": [{"type": "LevelTable", "levelNames": ["level_builder_1"],
//                        "items": [{"levelIndex": 0, "localLevel": 0}]}],
//        "children": [ ... ]},
//       {"template": "vehicle/controls", "name": "Controls", "active": true, "transform": {...}}
//     ]}
// - "name" is required; "tag" (default "Untagged"), "active" (default true), "transform" (each
//   part optional; rotation is Euler degrees [x, y, z]), "components" and "children" are optional.
// - "rect" is short for a first component of type "RectTransform" with those fields.
// - A component entry names its registered "type"; every other key is one of its registered fields,
//   or "enabled" (bool) when the type has no field of that name.
// - An entry with "template" places <content>/templates/<name>.json; it may also give "name",
//   "tag", "active" and "transform" (each transform part replaces the template's own).
// - References: {"object": "/Canvas/PausePanel"}, {"component": "/Canvas/Title", "type": "Text"},
//   {"template": "trucks/hauler"}. Paths start at the scene root; "name[2]" is the third
//   same-named sibling. Objects inside a placed template are addressed by their placed path.
//
// A template file holds one root object: {"object": {"name": "Hauler", ...}}. Paths inside it start
// at its root, "/Hauler/Body", whatever name the instance is given. Templates may place templates.
//
// Any unknown key, unknown component type or field, wrong value type, or reference that names
// nothing stops the load with one message naming the file, the object path and the field; nothing
// is placed then, and the scene already running stays.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/content/template_ref.h"

namespace engine {
class Engine;
class SceneObject;
class Component;
}  // namespace engine

namespace engine::content {

/// Reads <contentFolder>/build.json into engine.scenes() and installs the scene builder, which reads
/// <contentFolder>/scenes/<name>.json; templates come from <contentFolder>/templates/<name>.json.
/// Forgets templates parsed from an earlier install. False with *error set on a bad build list.
bool install(Engine& engine, const std::filesystem::path& contentFolder, std::string* error = nullptr);

/// Parses a build list (a JSON array of distinct scene names). False with `error` set.
bool parseBuildList(std::string_view jsonText, std::vector<std::string>& out, std::string& error);

/// A scene name that may become a file name: letters, digits, '_', '-' and inner spaces.
[[nodiscard]] bool isSceneName(std::string_view name);
/// A template name: scene-name parts joined by '/', as "trucks/hauler".
[[nodiscard]] bool isTemplateName(std::string_view name);

/// Builds a template instance, sets its world pose and places it at the root or under `parent`;
/// the creation hooks of its active components run before this returns. Null, and an error line in
/// the log, when it cannot be built. The file is read once per install; later calls reuse it.
SceneObject* instantiate(const TemplateRef& t, const glm::vec3& position, const glm::quat& rotation,
                         SceneObject* parent = nullptr);
SceneObject* instantiate(std::string_view templateName, const glm::vec3& position, const glm::quat& rotation,
                         SceneObject* parent = nullptr);

/// Looks up a template by name and checks that it builds (once; cached). False with *error set.
bool loadTemplate(std::string_view name, TemplateRef& out, std::string* error = nullptr);

/// The first component on `object` of the registered type `typeName`, or null. O(components).
[[nodiscard]] Component* findComponent(SceneObject& object, std::string_view typeName);

/// A registered field of `c` as JSON text, in the scene-file form. False with `error` set.
bool getField(const Component& c, std::string_view field, std::string& json, std::string& error);
/// Sets a registered field of `c` from JSON text in the scene-file form. Object and component
/// references resolve against the live world at once. On any error the field is left unchanged.
bool setField(Component& c, std::string_view field, std::string_view json, std::string& error);

}  // namespace engine::content
