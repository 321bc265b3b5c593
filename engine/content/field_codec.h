#pragma once
// FieldCodec<T>: how a field of type T is read from a content file and written back out.
// Specialisations for the basic types live in field_codec.cpp; templates here cover references,
// vectors, registered structs and enums.
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/content/template_ref.h"
#include "engine/content/value.h"
#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"

namespace engine {
class SceneObject;
class Component;
}  // namespace engine

namespace engine::content {

/// What a codec may ask of the loader while it reads one field.
class LoadContext {
public:
    virtual ~LoadContext() = default;
    /// Records why the field being read is wrong; answers false so a codec can `return ctx.fail(..)`.
    virtual bool fail(std::string message) = 0;
    /// Pushes a sub-location for messages ("items[3]", ".levelIndex"); pop with leave().
    virtual void enter(std::string part) = 0;
    virtual void leave() = 0;
    /// Object path resolved once the whole scene (or template instance) is built; a path that names
    /// nothing fails the load.
    virtual void deferObject(std::string path, std::function<void(SceneObject*)> assign) = 0;
    /// Component reference: `assign` answers false when the component found has the wrong C++ type.
    virtual void deferComponent(std::string path, std::string typeName, std::function<bool(Component*)> assign) = 0;
    /// Looks up (and checks) a stored template by name.
    virtual bool resolveTemplate(const std::string& name, TemplateRef& out) = 0;
};

// Basic types: defined in field_codec.cpp.
bool readBool(const Value& v, bool& out, LoadContext& ctx);
bool readInt(const Value& v, std::int64_t& out, std::int64_t min, std::int64_t max, LoadContext& ctx);
bool readNumber(const Value& v, double& out, LoadContext& ctx);
/// A number a float holds; a larger magnitude (1e39) is refused with the range, never stored as infinity.
bool readFloat(const Value& v, float& out, LoadContext& ctx);
bool readString(const Value& v, std::string& out, LoadContext& ctx);
bool readFloats(const Value& v, float* out, std::size_t n, std::size_t minN, LoadContext& ctx);
/// readFloats for `n` coordinates, each within ±kMaxCoordinate.
bool readCoordinates(const Value& v, float* out, std::size_t n, LoadContext& ctx);
/// Fails unless each of the `n` parts read is more than 0 (FieldList::positive).
bool requirePositive(const float* parts, std::size_t n, LoadContext& ctx);
/// Coordinates (positions, sizes, offsets: every part of a vector or a transform) stay within
/// ±kMaxCoordinate, a thousand kilometres: far beyond any level, and small enough that distances
/// and their squares stay finite floats.
inline constexpr float kMaxCoordinate = 1e6f;
/// A reference object {"object": p} / {"component": p, "type": t} / {"template": t}; `key` says which.
bool readRefPath(const Value& v, const char* key, std::string& path, std::string* type, LoadContext& ctx);
bool readStruct(const Value& v, void* out, std::type_index type, LoadContext& ctx);
void writeStruct(const void* in, std::type_index type, Writer& w);
bool readEnum(const Value& v, int& out, std::type_index type, LoadContext& ctx);
void writeEnum(int in, std::type_index type, Writer& w);
std::string pathOf(const SceneObject* o);
std::string typeNameOfComponent(const Component* c);

}  // namespace engine::content

namespace engine {

/// Primary template: registered structs and enums.
template <class T, class = void>
struct FieldCodec {
    static bool read(const content::Value& v, T& out, content::LoadContext& ctx) {
        if constexpr (std::is_enum_v<T>) {
            int i = 0;
            if (!content::readEnum(v, i, typeid(T), ctx)) return false;
            out = static_cast<T>(i);
            return true;
        } else {
            return content::readStruct(v, &out, typeid(T), ctx);
        }
    }
    static void write(const T& in, content::Writer& w) {
        if constexpr (std::is_enum_v<T>)
            content::writeEnum(static_cast<int>(in), typeid(T), w);
        else
            content::writeStruct(&in, typeid(T), w);
    }
};

template <>
struct FieldCodec<bool> {
    static bool read(const content::Value& v, bool& out, content::LoadContext& ctx) { return content::readBool(v, out, ctx); }
    static void write(bool in, content::Writer& w) { w.boolean(in); }
};

template <class I>
struct FieldCodec<I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>>> {
    static bool read(const content::Value& v, I& out, content::LoadContext& ctx) {
        std::int64_t i = 0;
        if (!content::readInt(v, i, static_cast<std::int64_t>(std::numeric_limits<I>::min()),
                              static_cast<std::int64_t>(std::numeric_limits<I>::max()), ctx))
            return false;
        out = static_cast<I>(i);
        return true;
    }
    static void write(I in, content::Writer& w) { w.integer(static_cast<std::int64_t>(in)); }
};

template <class F>
struct FieldCodec<F, std::enable_if_t<std::is_floating_point_v<F>>> {
    static bool read(const content::Value& v, F& out, content::LoadContext& ctx) {
        if constexpr (std::is_same_v<F, float>) {
            return content::readFloat(v, out, ctx);
        } else {
            double d = 0;
            if (!content::readNumber(v, d, ctx)) return false;
            out = static_cast<F>(d);
            return true;
        }
    }
    static void write(F in, content::Writer& w) {
        w.number(static_cast<std::conditional_t<std::is_same_v<F, float>, float, double>>(in));
    }
};

template <>
struct FieldCodec<std::string> {
    static bool read(const content::Value& v, std::string& out, content::LoadContext& ctx) { return content::readString(v, out, ctx); }
    static void write(const std::string& in, content::Writer& w) { w.string(in); }
};

template <glm::length_t N>
struct FieldCodec<glm::vec<N, float, glm::defaultp>> {
    using V = glm::vec<N, float, glm::defaultp>;
    static bool read(const content::Value& v, V& out, content::LoadContext& ctx) {
        return content::readCoordinates(v, &out[0], N, ctx);
    }
    static void write(const V& in, content::Writer& w) {
        w.beginArray();
        for (glm::length_t i = 0; i < N; ++i) w.number(in[i]);
        w.endArray();
    }
};

/// Rotations are written as Euler angles in degrees, [x, y, z].
template <>
struct FieldCodec<glm::quat> {
    static bool read(const content::Value& v, glm::quat& out, content::LoadContext& ctx);
    static void write(const glm::quat& in, content::Writer& w);
};

/// Colours are [r, g, b] or [r, g, b, a], each 0..1.
template <>
struct FieldCodec<Color> {
    static bool read(const content::Value& v, Color& out, content::LoadContext& ctx);
    static void write(const Color& in, content::Writer& w);
};

template <>
struct FieldCodec<TemplateRef> {
    static bool read(const content::Value& v, TemplateRef& out, content::LoadContext& ctx);
    static void write(const TemplateRef& in, content::Writer& w);
};

template <>
struct FieldCodec<Ref<SceneObject>> {
    static bool read(const content::Value& v, Ref<SceneObject>& out, content::LoadContext& ctx);
    static void write(const Ref<SceneObject>& in, content::Writer& w);
};

/// A reference to either kind of object: {"object": "/path"} for a scene object, or
/// {"component": "/path", "type": "TypeName"} for a component.
template <>
struct FieldCodec<Ref<Object>> {
    static bool read(const content::Value& v, Ref<Object>& out, content::LoadContext& ctx);
    static void write(const Ref<Object>& in, content::Writer& w);
};

/// A component reference: {"component": "/path", "type": "TypeName"}.
template <class T>
struct FieldCodec<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static bool read(const content::Value& v, Ref<T>& out, content::LoadContext& ctx) {
        out.reset();
        if (v.isNull()) return true;
        std::string path, type;
        if (!content::readRefPath(v, "component", path, &type, ctx)) return false;
        Ref<T>* target = &out;
        ctx.deferComponent(std::move(path), std::move(type), [target](Component* c) {
            T* t = dynamic_cast<T*>(c);
            if (!t) return false;
            *target = t;
            return true;
        });
        return true;
    }
    static void write(const Ref<T>& in, content::Writer& w) {
        T* t = in.get();
        if (!t) return w.null();
        w.beginObject();
        w.key("component");
        w.string(content::pathOf(&static_cast<Component*>(t)->object()));
        w.key("type");
        w.string(content::typeNameOfComponent(t));
        w.endObject();
    }
};

namespace content {

/// The loader as one element of an array sees it: whatever the element's codec reports, defers or
/// enters is placed under "[index]". The index is named only when something asks for a location,
/// so an element read without a fault or a reference costs no message text.
class ElementContext final : public LoadContext {
public:
    ElementContext(LoadContext& outer, std::size_t index) : outer_(outer), index_(index) {}
    bool fail(std::string message) override {
        return inside([&] { return outer_.fail(std::move(message)); });
    }
    void enter(std::string part) override {
        if (depth_++ == 0) enterIndex();
        outer_.enter(std::move(part));
    }
    void leave() override {
        outer_.leave();
        if (--depth_ == 0) outer_.leave();
    }
    void deferObject(std::string path, std::function<void(SceneObject*)> assign) override {
        inside([&] {
            outer_.deferObject(std::move(path), std::move(assign));
            return true;
        });
    }
    void deferComponent(std::string path, std::string typeName, std::function<bool(Component*)> assign) override {
        inside([&] {
            outer_.deferComponent(std::move(path), std::move(typeName), std::move(assign));
            return true;
        });
    }
    bool resolveTemplate(const std::string& name, TemplateRef& out) override {
        return inside([&] { return outer_.resolveTemplate(name, out); });
    }

private:
    void enterIndex() { outer_.enter("[" + std::to_string(index_) + "]"); }
    /// Runs `f` with the index entered, unless an enter() of the element's already holds it.
    template <class F>
    bool inside(F&& f) {
        if (depth_ > 0) return f();
        enterIndex();
        const bool r = f();
        outer_.leave();
        return r;
    }
    LoadContext& outer_;
    std::size_t index_;
    int depth_ = 0;
};

}  // namespace content

template <class T>
struct FieldCodec<std::vector<T>> {
    static bool read(const content::Value& v, std::vector<T>& out, content::LoadContext& ctx) {
        if (!v.isArray()) return ctx.fail(std::string("expected an array, found ") + v.describe());
        // Sized first, so deferred references point at elements that will not move.
        out.clear();
        const std::size_t size = v.size();
        out.resize(size);
        for (std::size_t i = 0; i < size; ++i) {
            content::ElementContext element(ctx, i);
            if (!FieldCodec<T>::read(v.at(i), out[i], element)) return false;
        }
        return true;
    }
    static void write(const std::vector<T>& in, content::Writer& w) {
        w.beginArray();
        for (const auto& e : in) FieldCodec<T>::write(e, w);
        w.endArray();
    }
};

}  // namespace engine
