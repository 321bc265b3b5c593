/*
 * Holds one engine's descriptions of components, structs and enums in three plain vectors that are
 * searched front to back. Adding an entry first erases those it replaces, so a lookup has at most
 * one match. The find functions return pointers into the vectors; a later add can move or erase
 * entries, so such a pointer must not be kept across registrations.
 */
#include "engine/content/registry.h"

#include <algorithm>
#include <cstdlib>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine {

ComponentRegistry& registry(Engine& engine) { return engine.state<ComponentRegistry>(); }

ComponentRegistry& registry() { return registry(Engine::current("engine::registry")); }

const ComponentType* ComponentRegistry::find(std::string_view name) const {
    for (const auto& t : types_)
        if (t.name == name) return &t;
    return nullptr;
}

const ComponentType* ComponentRegistry::find(std::type_index type) const {
    for (const auto& t : types_)
        if (t.type == type) return &t;
    return nullptr;
}

const StructType* ComponentRegistry::findStruct(std::type_index type) const {
    for (const auto& t : structs_)
        if (t.type == type) return &t;
    return nullptr;
}

const std::vector<std::pair<std::string, int>>* ComponentRegistry::findEnum(std::type_index type) const {
    for (const auto& e : enums_)
        if (e.first == type) return &e.second;
    return nullptr;
}

// In order of registration; registering A again after A, B and C gives B, C, A.
std::vector<std::string> ComponentRegistry::names() const {
    std::vector<std::string> out;
    out.reserve(types_.size());
    for (const auto& t : types_) out.push_back(t.name);
    return out;
}

// Registering a name or type again replaces the earlier entry: the last description wins.
void ComponentRegistry::addType(ComponentType t) {
    // One call can remove two entries: with A for type T and B for type U registered, adding A for
    // type U erases both.
    std::erase_if(types_, [&](const ComponentType& e) { return e.name == t.name || e.type == t.type; });
    types_.push_back(std::move(t));
}

void ComponentRegistry::addStructType(StructType t) {
    std::erase_if(structs_, [&](const StructType& e) { return e.type == t.type; });
    structs_.push_back(std::move(t));
}

void ComponentRegistry::addEnumType(std::type_index type, std::vector<std::pair<std::string, int>> values) {
    std::erase_if(enums_, [&](const auto& e) { return e.first == type; });
    enums_.emplace_back(type, std::move(values));
}

}  // namespace engine
