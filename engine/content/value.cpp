#include "engine/content/value.h"

#include <charconv>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "engine/maths/float_text.h"

namespace engine::content {

using nlohmann::json;

namespace {
const json& j(const void* p) { return *static_cast<const json*>(p); }
}  // namespace

Value::Type Value::type() const {
    if (!json_) return Type::Null;
    switch (j(json_).type()) {
        case json::value_t::boolean: return Type::Bool;
        case json::value_t::number_integer:
        case json::value_t::number_unsigned: return Type::Integer;
        case json::value_t::number_float: return Type::Number;
        case json::value_t::string: return Type::String;
        case json::value_t::array: return Type::Array;
        case json::value_t::object: return Type::Object;
        default: return Type::Null;
    }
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

bool Value::asBool() const { return isBool() && j(json_).get<bool>(); }

std::int64_t Value::asInt() const {
    if (!json_) return 0;
    const json& v = j(json_);
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        return u > static_cast<std::uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<std::int64_t>(u);
    }
    if (v.is_number_integer()) return v.get<std::int64_t>();
    if (v.is_number_float()) return static_cast<std::int64_t>(v.get<double>());
    return 0;
}

double Value::asNumber() const { return isNumber() ? j(json_).get<double>() : 0.0; }

bool Value::number(double& out) const {
    if (!json_ || !j(json_).is_number()) return false;
    out = j(json_).get<double>();
    return true;
}

std::string Value::asString() const { return isString() ? j(json_).get<std::string>() : std::string(); }

std::size_t Value::size() const {
    if (!json_) return 0;
    const json& v = j(json_);
    return v.is_array() || v.is_object() ? v.size() : 0;
}

Value Value::at(std::size_t i) const {
    if (!json_ || !j(json_).is_array() || i >= j(json_).size()) return Value();
    return Value(&j(json_)[i]);
}

Value Value::member(std::string_view key) const {
    if (!isObject()) return Value();
    const json& v = j(json_);
    auto it = v.find(key);
    return it == v.end() ? Value() : Value(&*it);
}

std::vector<std::string> Value::keys() const {
    std::vector<std::string> out;
    if (!isObject()) return out;
    for (auto it = j(json_).begin(); it != j(json_).end(); ++it) out.push_back(it.key());
    return out;
}

// ---- writer --------------------------------------------------------------------------------

struct Writer::Impl {
    json root;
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
    if (!impl_->open.empty()) impl_->open.pop_back();
}
void Writer::endObject() {
    if (!impl_->open.empty()) impl_->open.pop_back();
}

std::string Writer::text() const { return impl_->root.dump(); }
const void* Writer::raw() const { return &impl_->root; }

}  // namespace engine::content
