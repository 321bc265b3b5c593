#pragma once
// TemplateRef: a reference to a stored template ("trucks/hauler" is data/templates/trucks/hauler.json),
// checked when the referring scene loads. Instantiate it with engine::instantiate.
#include <memory>
#include <string>

namespace engine::content {
struct TemplateAsset;  // the parsed file, shared by every reference to it
}

namespace engine {

struct TemplateRef {
    /// Template name relative to data/templates, without ".json"; empty when unset.
    std::string name;
    /// Object name of the template's root object.
    std::string rootName;
    std::shared_ptr<const content::TemplateAsset> asset;
    [[nodiscard]] bool valid() const { return asset != nullptr; }
};

}  // namespace engine
