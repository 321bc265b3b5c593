#pragma once
// Read-only view of one JSON value of a content file, and a JSON writer. Both keep the JSON library
// out of the headers that components include (it is slow to compile).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine::content {

namespace detail {
struct Node;
}

class Value {
public:
    enum class Type { Null, Bool, Integer, Number, String, Array, Object };
    Value() = default;
    explicit Value(const detail::Node* node) : node_(node) {}

    [[nodiscard]] Type type() const;
    [[nodiscard]] bool isNull() const { return type() == Type::Null; }
    [[nodiscard]] bool isBool() const { return type() == Type::Bool; }
    /// Integer or floating point.
    [[nodiscard]] bool isNumber() const { return type() == Type::Integer || type() == Type::Number; }
    [[nodiscard]] bool isInteger() const { return type() == Type::Integer; }
    [[nodiscard]] bool isString() const { return type() == Type::String; }
    [[nodiscard]] bool isArray() const { return type() == Type::Array; }
    [[nodiscard]] bool isObject() const { return type() == Type::Object; }
    /// "null", "a boolean", "an integer", "a number", "a string", "an array", "an object".
    [[nodiscard]] const char* describe() const;

    [[nodiscard]] bool asBool() const;
    [[nodiscard]] std::int64_t asInt() const;
    [[nodiscard]] double asNumber() const;
    /// The number, when this is one (integer or floating point): asNumber() with its check in one
    /// call, for the loops that read every coordinate of a scene.
    [[nodiscard]] bool number(double& out) const;
    [[nodiscard]] std::string asString() const;
    /// The string's text, valid as long as the document it comes from; empty for anything else.
    [[nodiscard]] std::string_view text() const;

    /// Array length or number of object members.
    [[nodiscard]] std::size_t size() const;
    [[nodiscard]] Value at(std::size_t i) const;
    /// Object member, or an absent value (valid() false).
    [[nodiscard]] Value member(std::string_view key) const;
    [[nodiscard]] std::vector<std::string> keys() const;
    [[nodiscard]] bool valid() const { return node_ != nullptr; }

private:
    const detail::Node* node_ = nullptr;
};

/// Builds one JSON value; fields write themselves through it (automation `get`).
class Writer {
public:
    Writer();
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    void null();
    void boolean(bool b);
    void integer(std::int64_t i);
    void number(double d);
    /// A float as the shortest decimal that reads back as the same float (0.1f writes 0.1).
    void number(float f);
    void string(std::string_view s);
    void beginArray();
    void endArray();
    void beginObject();
    /// Names the next value inside an object.
    void key(std::string_view k);
    void endObject();

    /// The value written, as JSON text.
    [[nodiscard]] std::string text() const;
    /// The value written, as a nlohmann::json* (for code that includes the JSON library itself).
    [[nodiscard]] const void* raw() const;

private:
    struct Impl;
    Impl* impl_;
};

}  // namespace engine::content
