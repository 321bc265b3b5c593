#pragma once
// Names of component types as scene files and automation spell them.
#include <string>
#include <typeinfo>

namespace engine {

void registerTypeName(const std::type_info& type, std::string name);
/// The registered name, or the demangled C++ name when none was registered.
std::string typeNameOf(const std::type_info& type);

}  // namespace engine
