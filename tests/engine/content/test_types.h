#pragma once
// Components the content tests load from scene files: one with a field of every codec kind, a
// marker, a hook logger, and one that keeps its object across loads.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/content/template_ref.h"
#include "engine/core/color.h"
#include "engine/core/core.h"

namespace contenttest {

enum class Mode { Idle = 0, Drive = 3 };

struct Item {
    int n = 0;
    std::string label;
};

class Marker : public engine::Component {
public:
    int id = 0;
};

/// Logs onCreate / onDestroy as "<label>.create" to journal().
class HookLog : public engine::Component {
public:
    std::string label;
    void onCreate() override;
    void onDestroy() override;
};

/// Marks its object to survive scene loads when created.
class Keeper : public engine::Component {
public:
    void onCreate() override;
};

/// Places its template at its own position when created, as a truck spawner does.
class Spawns : public engine::Component {
public:
    engine::TemplateRef prefab;
    void onCreate() override;
};

class Fields : public engine::Component {
public:
    int i = 0;
    std::uint8_t small = 0;
    float f = 0.f;
    double d = 0.0;
    bool b = false;
    std::string s;
    glm::vec2 v2{0.f};
    glm::vec3 v3{0.f};
    glm::quat q{1.f, 0.f, 0.f, 0.f};
    engine::Color color;
    Mode mode = Mode::Idle;
    std::vector<Item> items;
    std::vector<std::string> names;
    engine::Ref<engine::SceneObject> target;
    std::vector<engine::Ref<engine::SceneObject>> targets;
    engine::Ref<engine::Component> anyComponent;
    engine::Ref<Marker> marker;
    engine::TemplateRef prefab;
};

/// A body's numbers: `mass` and `size` are registered as positive, `path` as plain coordinates.
class Sized : public engine::Component {
public:
    float mass = 1.f;
    glm::vec3 size{1.f};
    std::vector<glm::vec3> path;
};

/// Stands in for the UI's RectTransform, so the "rect" shorthand has a type to land in.
class RectTransform : public engine::Component {
public:
    glm::vec2 anchorMin{0.f};
    glm::vec2 anchorMax{1.f};
};

std::vector<std::string>& journal();
/// Registers the types above into the current engine.
void registerTypes();
/// tests/engine/content/data: build list, scenes and templates of these tests.
std::filesystem::path fixtureFolder();
/// Makes `folder` a content folder with one empty scene, "Menu", and no templates yet.
void writeEmptyContent(const std::filesystem::path& folder);

}  // namespace contenttest
