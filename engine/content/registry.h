#pragma once
// The component registry: every component type registers its scene-file name and its editor-set
// fields into the engine, once the engine is made (the program registers everything it uses right
// after making its engine; so do test fixtures). Loading a scene checks each field against this
// list; automation reads and writes fields through it. Each engine has its own (held in its state
// slots, with the type-name table the registry fills): a new engine knows no types.
//
//   void describe(engine::FieldList<LevelTable>& f) {
//       f.field("levelNames", &LevelTable::levelNames);
//       f.field("items", &LevelTable::items);
//   }
//   engine::registry().add<LevelTable>("LevelTable", describe);
//   engine::registry().addStruct<LevelTableItem>("LevelTableItem", [](auto& f) { ... });
//
// A component type may also name its button handlers (public member functions without arguments),
// so a scene can bind a Button's clicks to them: f.handler("OnPauseBtn", &GameMenu::OnPauseBtn).
//
// Field types understood (JSON form in brackets): bool, int, std::int64_t, float, double [number],
// std::string, glm::vec2/vec3/vec4 [array of numbers], glm::quat [Euler degrees, [x, y, z]],
// engine::Color [[r, g, b, a] or [r, g, b], 0..1], registered enums [string or integer],
// Ref<SceneObject> [{"object": "/path"} or null], Ref<T> for a component T
// [{"component": "/path", "type": "T"} or null], engine::TemplateRef [{"template": "name"} or null],
// registered structs [object], and std::vector of any of these [array].
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/content/field_codec.h"
#include "engine/core/component.h"
#include "engine/core/type_names.h"

namespace engine {

class Engine;

/// One editor-set field of a registered type: reads JSON into a live instance, writes it out.
struct FieldBinding {
    std::string name;
    std::function<bool(void* owner, const content::Value&, content::LoadContext&)> read;
    std::function<void(const void* owner, content::Writer&)> write;
};

/// A button handler of a registered component type: a public member function without arguments.
struct HandlerBinding {
    std::string name;
    std::function<void(Component&)> call;
};

template <class Owner>
class FieldList {
public:
    explicit FieldList(std::vector<FieldBinding>& out, std::vector<HandlerBinding>* handlers = nullptr)
        : out_(&out), handlers_(handlers) {}
    template <class M>
    FieldList& field(const char* name, M Owner::*member) {
        out_->push_back(FieldBinding{
            name,
            [member](void* o, const content::Value& v, content::LoadContext& ctx) {
                return FieldCodec<M>::read(v, static_cast<Owner*>(o)->*member, ctx);
            },
            [member](const void* o, content::Writer& w) {
                FieldCodec<M>::write(static_cast<const Owner*>(o)->*member, w);
            }});
        return *this;
    }
    /// A field that only works above 0 (a mass, a size, a radius; each part of a vector): content
    /// or automation giving 0 or less is refused with the field named, never used.
    template <class M>
    FieldList& positive(const char* name, M Owner::*member) {
        out_->push_back(FieldBinding{
            name,
            [member](void* o, const content::Value& v, content::LoadContext& ctx) {
                M& value = static_cast<Owner*>(o)->*member;
                if (!FieldCodec<M>::read(v, value, ctx)) return false;
                if constexpr (std::is_same_v<M, float>) {
                    return content::requirePositive(&value, 1, ctx);
                } else {
                    return content::requirePositive(&value[0], static_cast<std::size_t>(M::length()), ctx);
                }
            },
            [member](const void* o, content::Writer& w) {
                FieldCodec<M>::write(static_cast<const Owner*>(o)->*member, w);
            }});
        return *this;
    }
    /// A field of a component that reads it only when it is enabled, with a setter that applies a
    /// change at once: content and automation write through `set`, so a write to a running component
    /// takes effect (Rigidbody's drag and gravity flag). A float is checked as `positive` does when
    /// `mustBePositive`.
    template <class M, class S>
    FieldList& field(const char* name, M Owner::*member, void (Owner::*set)(S), bool mustBePositive = false) {
        static_assert(std::is_base_of_v<Component, Owner>, "only components have setters");
        out_->push_back(FieldBinding{
            name,
            [member, set, mustBePositive](void* o, const content::Value& v, content::LoadContext& ctx) {
                Owner& owner = *static_cast<Owner*>(o);
                M value = owner.*member;
                if (!FieldCodec<M>::read(v, value, ctx)) return false;
                if (mustBePositive) {
                    if constexpr (std::is_same_v<M, float>) {
                        if (!content::requirePositive(&value, 1, ctx)) return false;
                    }
                }
                (owner.*set)(value);
                return true;
            },
            [member](const void* o, content::Writer& w) {
                FieldCodec<M>::write(static_cast<const Owner*>(o)->*member, w);
            }});
        return *this;
    }
    /// A field of a component that reads it only when it is enabled and has no setter: a write to a
    /// component that is running is refused with one line saying so, instead of being kept unused.
    template <class M>
    FieldList& readWhenEnabled(const char* name, M Owner::*member) {
        static_assert(std::is_base_of_v<Component, Owner>, "only components are enabled");
        out_->push_back(FieldBinding{
            name,
            [member](void* o, const content::Value& v, content::LoadContext& ctx) {
                Owner& owner = *static_cast<Owner*>(o);
                if (owner.isActiveAndEnabled())
                    return ctx.fail("is read when the component is enabled; disable it (or its object), set the "
                                    "field and enable it again");
                return FieldCodec<M>::read(v, owner.*member, ctx);
            },
            [member](const void* o, content::Writer& w) {
                FieldCodec<M>::write(static_cast<const Owner*>(o)->*member, w);
            }});
        return *this;
    }
    /// Names a handler that scenes may bind button clicks to (components only; structs have none).
    FieldList& handler(const char* name, void (Owner::*fn)()) {
        static_assert(std::is_base_of_v<Component, Owner>, "only components have handlers");
        if (handlers_) handlers_->push_back(HandlerBinding{name, [fn](Component& c) { (static_cast<Owner&>(c).*fn)(); }});
        return *this;
    }

private:
    std::vector<FieldBinding>* out_;
    std::vector<HandlerBinding>* handlers_;
};

struct ComponentType {
    std::string name;
    std::type_index type;
    std::function<std::unique_ptr<Component>()> make;
    std::vector<FieldBinding> fields;
    std::vector<HandlerBinding> handlers;
    [[nodiscard]] const FieldBinding* field(std::string_view n) const {
        for (const auto& f : fields)
            if (f.name == n) return &f;
        return nullptr;
    }
    [[nodiscard]] const HandlerBinding* handler(std::string_view n) const {
        for (const auto& h : handlers)
            if (h.name == n) return &h;
        return nullptr;
    }
};

struct StructType {
    std::string name;
    std::type_index type;
    std::vector<FieldBinding> fields;
    [[nodiscard]] const FieldBinding* field(std::string_view n) const {
        for (const auto& f : fields)
            if (f.name == n) return &f;
        return nullptr;
    }
};

class ComponentRegistry {
public:
    template <class T>
    void add(std::string name, void (*describe)(FieldList<T>&) = nullptr) {
        ComponentType t{name, std::type_index(typeid(T)), [] { return std::unique_ptr<Component>(makeComponent<T>()); }, {}, {}};
        if (describe) {
            FieldList<T> list(t.fields, &t.handlers);
            describe(list);
        }
        registerTypeName(typeid(T), name);
        addType(std::move(t));
    }
    template <class S, class F>
    void addStruct(std::string name, F describe) {
        StructType t{name, std::type_index(typeid(S)), {}};
        FieldList<S> list(t.fields);
        describe(list);
        addStructType(std::move(t));
    }
    /// Enum values by name; the scene file may give the name or the integer.
    template <class E>
    void addEnum(std::vector<std::pair<std::string, int>> values) {
        addEnumType(std::type_index(typeid(E)), std::move(values));
    }

    [[nodiscard]] const ComponentType* find(std::string_view name) const;
    [[nodiscard]] const ComponentType* find(std::type_index type) const;
    [[nodiscard]] const StructType* findStruct(std::type_index type) const;
    [[nodiscard]] const std::vector<std::pair<std::string, int>>* findEnum(std::type_index type) const;
    [[nodiscard]] std::vector<std::string> names() const;

    void addType(ComponentType t);
    void addStructType(StructType t);
    void addEnumType(std::type_index type, std::vector<std::pair<std::string, int>> values);

private:
    std::vector<ComponentType> types_;
    std::vector<StructType> structs_;
    std::vector<std::pair<std::type_index, std::vector<std::pair<std::string, int>>>> enums_;
};

/// The engine's registry.
ComponentRegistry& registry(Engine& engine);
/// The current engine's registry. With no engine running there is none: that is reported and the
/// program stops (register types after making the engine).
ComponentRegistry& registry();

}  // namespace engine
