#pragma once
// Names of component types as scene files and automation spell them. The table is the current
// engine's (Engine::state<TypeNames>()): its component registry fills it as types register, and a
// new engine starts with none. With no engine running, or for a type never registered, a type
// answers its demangled C++ name.
#include <map>
#include <string>
#include <typeindex>
#include <typeinfo>

namespace engine {

class TypeNames {
public:
    void add(const std::type_info& type, std::string name) { names_[std::type_index(type)] = std::move(name); }
    /// The registered name, or null.
    [[nodiscard]] const std::string* find(const std::type_info& type) const {
        const auto it = names_.find(std::type_index(type));
        return it == names_.end() ? nullptr : &it->second;
    }

private:
    std::map<std::type_index, std::string> names_;
};

/// Names `type` in the current engine's table (the engine must be running).
void registerTypeName(const std::type_info& type, std::string name);
/// The name registered in the current engine, or the demangled C++ name when none was registered.
std::string typeNameOf(const std::type_info& type);

}  // namespace engine
