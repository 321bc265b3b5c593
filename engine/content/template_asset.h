#pragma once
// TemplateAsset: one parsed template file, shared by every TemplateRef to it. Internal to
// engine/content.
#include <filesystem>
#include <string>

#include "engine/content/document.h"

namespace engine::content {

struct TemplateAsset {
    std::string name;             // "trucks/hauler"
    std::filesystem::path file;   // <content>/templates/trucks/hauler.json
    std::string rootName;         // name of the root object; paths inside start at "/" + rootName
    detail::Document doc;         // the parsed file
    const detail::Node* object = nullptr;  // its root object entry, inside `doc`

    /// "template 'trucks/hauler' (<file>)", the origin named in load errors.
    [[nodiscard]] std::string origin() const { return "template '" + name + "' (" + file.string() + ")"; }
};

}  // namespace engine::content
