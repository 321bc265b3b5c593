#pragma once
// Library: the installed content folder, its build list, the templates parsed from it (each file is
// read once per install) and the templates being placed right now. Each engine has its own, in its
// state slots, like the component registry: a new engine has nothing installed or parsed. Internal
// to engine/content.
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/template_asset.h"
#include "engine/content/template_ref.h"

namespace engine {
class Engine;
class SceneObject;
}

namespace engine::content {

class Library {
public:
    /// The engine's library.
    static Library& of(Engine& engine);
    /// The current engine's, or null when no engine runs.
    static Library* current();

    /// Starts over with a new folder and build list; forgets every parsed template.
    void reset(std::filesystem::path folder, std::vector<std::string> buildList);
    [[nodiscard]] bool installed() const { return installed_; }
    [[nodiscard]] const std::filesystem::path& folder() const { return folder_; }

    /// Builds scene `name` detached. Refuses names outside the build list before touching a file.
    bool buildScene(const std::string& name, std::vector<std::unique_ptr<SceneObject>>& roots, std::string& error);

    /// The parsed template, read on first use. Null with `error` set.
    std::shared_ptr<const TemplateAsset> asset(std::string_view name, std::string& error);
    /// The template, parsed and checked once by building it detached (for references to it).
    bool checked(std::string_view name, TemplateRef& out, std::string& error);

    /// The content files this library has read since its install, relative to its folder and
    /// '/'-separated ("build.json", "scenes/Yard.json", "templates/trucks/hauler.json"), in path
    /// order. A recording's content digest covers these and no others.
    [[nodiscard]] const std::set<std::string>& filesRead() const { return filesRead_; }
    /// Notes a file of the content folder as read (`relative` as filesRead() lists it).
    void noteRead(std::string relative) { filesRead_.insert(std::move(relative)); }

    /// The templates being placed (their creation hooks running), outermost first. Kept across
    /// installs: an install from a creation hook does not end the placing under way.
    [[nodiscard]] std::vector<std::string>& placing() { return placing_; }

private:
    enum class Check { Unchecked, Checking, Good };
    struct Entry {
        std::shared_ptr<const TemplateAsset> asset;
        Check check = Check::Unchecked;
    };
    std::filesystem::path folder_;
    std::vector<std::string> buildList_;
    std::map<std::string, Entry, std::less<>> templates_;
    std::vector<std::string> placing_;
    std::set<std::string> filesRead_;
    bool installed_ = false;
};

}  // namespace engine::content
