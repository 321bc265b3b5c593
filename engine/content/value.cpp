/*
 * Gives read access to one node of a parsed content document, and builds JSON values for output. A
 * Value is just a pointer to a document node, so it owns nothing; without a node, reads give null,
 * zero, false or empty results. The Writer goes the other way: calls arrive in document order, a
 * stack tracks the containers still open, and each new value lands in the innermost one, under the
 * last key given if that is an object.
 */
#include "engine/content/value.h"

#include <charconv>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "engine/content/document.h"
#include "engine/maths/float_text.h"

namespace engine::content {

using nlohmann::json;

using detail::Node;

Value::Type Value::type() const {
    if (!node_) return Type::Null;
    switch (node_->kind) {
        case Node::Kind::Bool: return Type::Bool;
        case Node::Kind::Integer:
        // Both integer storage kinds report as Integer, so callers need not care which one holds
        // the number.
        case Node::Kind::Unsigned: return Type::Integer;
        case Node::Kind::Float: return Type::Number;
        case Node::Kind::String: return Type::String;
        case Node::Kind::Array: return Type::Array;
        case Node::Kind::Object: return Type::Object;
        case Node::Kind::Null: break;
    }
    return Type::Null;
}

const char* Value::describe() const {
    switch (type()) {
        case Type::Null: return "null";
        case Type::Bool: return "a boolean";
        case Type::Integer: return "an integer";
        case Type::Number: return "a number";
        case Type::String: return "a string";
        case Type::Array: return "an array";
        case Type::Object: return "an object";
    }
    return "null";
}

bool Value::asBool() const { return isBool() && node_->boolean; }

std::int64_t Value::asInt() const {
    if (!node_) return 0;
    switch (node_->kind) {
        case Node::Kind::Unsigned:
            // An unsigned value above INT64_MAX is clamped: 9223372036854775808 gives
            // 9223372036854775807, where a plain cast would turn it negative.
            return node_->unsignedInteger > static_cast<std::uint64_t>(INT64_MAX)
                       ? INT64_MAX
                       : static_cast<std::int64_t>(node_->unsignedInteger);
        case Node::Kind::Integer: return node_->integer;
        case Node::Kind::Float: return static_cast<std::int64_t>(node_->number);
        default: return 0;
    }
}

double Value::asNumber() const {
    double d = 0.0;
    return number(d) ? d : 0.0;
}

// Leaves `out` untouched when it returns false, so a caller can preset a default. Integers beyond
// 2^53 may be rounded in the conversion to double.
bool Value::number(double& out) const {
    if (!node_) return false;
    switch (node_->kind) {
        case Node::Kind::Float: out = node_->number; return true;
        case Node::Kind::Integer: out = static_cast<double>(node_->integer); return true;
        case Node::Kind::Unsigned: out = static_cast<double>(node_->unsignedInteger); return true;
        default: return false;
    }
}

std::string Value::asString() const { return std::string(text()); }

std::string_view Value::text() const { return node_ ? node_->text() : std::string_view(); }

std::size_t Value::size() const { return node_ ? node_->children().size() : 0; }

Value Value::at(std::size_t i) const {
    // The kind is tested before the index, so an object gives an absent value here even though
    // size() counts its members.
    if (!node_ || !node_->isArray() || i >= node_->size) return Value();
    return Value(&node_->items[i]);
}

Value Value::member(std::string_view key) const { return Value(node_ ? node_->find(key) : nullptr); }

std::vector<std::string> Value::keys() const {
    std::vector<std::string> out;
    if (!isObject()) return out;
    for (const Node& m : node_->children()) out.emplace_back(m.key);
    return out;
}

// ---- writer --------------------------------------------------------------------------------

struct Writer::Impl {
    json root;
    // These pointers stay good because only the innermost container grows; a parent gets its next
    // element after the child is closed.
    std::vector<json*> open;  // arrays and objects being filled, innermost last
    std::string key;

    void put(json v) {
        if (open.empty()) {
            root = std::move(v);
            return;
        }
        json& top = *open.back();
        if (top.is_array()) {
            top.push_back(std::move(v));
        } else {
            // Writing the same key twice in one object keeps the later value.
            top[key] = std::move(v);
            key.clear();
        }
    }
    void begin(json v) {
        if (open.empty()) {
            root = std::move(v);
            open.push_back(&root);
            return;
        }
        json& top = *open.back();
        // Must point at the stored element, since `v` is moved from and later values have to land
        // inside the tree.
        json* added;
        if (top.is_array()) {
            top.push_back(std::move(v));
            added = &top.back();
        } else {
            added = &(top[key] = std::move(v));
            key.clear();
        }
        open.push_back(added);
    }
};

Writer::Writer() : impl_(new Impl) {}
Writer::~Writer() { delete impl_; }

void Writer::null() { impl_->put(nullptr); }
void Writer::boolean(bool b) { impl_->put(b); }
void Writer::integer(std::int64_t i) { impl_->put(i); }
void Writer::number(double d) { impl_->put(d); }
void Writer::number(float f) {
    char buf[32];
    // The float's shortest decimal, read as a double: the text shows 0.1, not 0.100000001490116.
    const auto r = engine::maths::formatFloat(buf, buf + sizeof buf, f);
    double d = 0;
    engine::maths::parseFloat(buf, r.ptr, d);
    impl_->put(d);
}
void Writer::string(std::string_view s) { impl_->put(std::string(s)); }
void Writer::beginArray() { impl_->begin(json::array()); }
void Writer::beginObject() { impl_->begin(json::object()); }
void Writer::key(std::string_view k) { impl_->key = std::string(k); }
void Writer::endArray() {
    // The container already sits in its parent, so closing it only drops the pointer; with nothing
    // open this does nothing.
    if (!impl_->open.empty()) impl_->open.pop_back();
}
void Writer::endObject() {
    if (!impl_->open.empty()) impl_->open.pop_back();
}

// dump() throws if a string written is not valid UTF-8.
std::string Writer::text() const { return impl_->root.dump(); }
// Points into this Writer, so it must not be used after the Writer is destroyed.
const void* Writer::raw() const { return &impl_->root; }

}  // namespace engine::content
