#pragma once
// TreeBuilder: turns scene and template entries into detached scene objects (not in any world, no
// hooks run), sets their fields and resolves their references. The first error stops it with one
// message naming the file, object path, component and field. Internal to engine/content.
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/content/document.h"
#include "engine/content/field_codec.h"
#include "engine/content/references.h"

namespace engine::content {

class Library;
struct TemplateAsset;

class TreeBuilder final : public LoadContext {
public:
    explicit TreeBuilder(Library& library) : library_(library) {}

    /// `doc` is a parsed scene file; `origin` names it in messages ("scene 'Menu' (<file>)").
    bool buildScene(const detail::Node& doc, std::string origin, std::vector<std::unique_ptr<SceneObject>>& roots,
                    std::string& error);
    /// One detached instance of the template, references resolved; null with `error` set.
    std::unique_ptr<SceneObject> buildTemplate(const TemplateAsset& asset, std::string& error);

    bool fail(std::string message) override;
    void enter(std::string part) override { parts_.push_back(std::move(part)); }
    void leave() override {
        if (!parts_.empty()) parts_.pop_back();
    }
    void deferObject(std::string path, std::function<void(SceneObject*)> assign) override;
    void deferComponent(std::string path, std::string typeName, std::function<bool(Component*)> assign) override;
    bool resolveTemplate(const std::string& name, TemplateRef& out) override;

private:
    struct Frame {
        std::string origin;        // the file being read
        std::string suffix;        // "; placed at /X by scene 'Y' (...)" for a template inside another file
        detail::Scope scope;       // where its references are looked up
        std::string templateName;  // empty for a scene
    };
    using Roots = std::vector<std::unique_ptr<SceneObject>>;
    struct Members;  // an object entry's members, found in one pass

    SceneObject* buildEntry(const detail::Node& entry, SceneObject* parent, Roots* roots, const std::string& slot);
    SceneObject* placeTemplate(const detail::Node& entry, SceneObject* parent, Roots* roots, const std::string& slot);
    /// Builds a template's root object with its own frame pushed; null with the error recorded.
    std::unique_ptr<SceneObject> buildTemplateRoot(const TemplateAsset& asset, std::string suffix);
    bool fillObject(SceneObject& o, const Members& m);
    bool readTransform(SceneObject& o, const detail::Node& t);
    bool addComponent(SceneObject& o, std::string_view type, const detail::Node& fields, bool typeKey);
    bool checkKeys(const detail::Node& entry, std::initializer_list<std::string_view> allowed, const char* what);
    /// Fails naming `key` as unknown in `what`, and the keys it may have.
    bool unknownKey(std::string_view key, std::span<const std::string_view> allowed, const char* what);
    /// The field being read is `part` alone ("transform.position"), or "array[index]".
    void setPart(std::string_view part);
    void setIndexedPart(std::string_view array, std::size_t index);
    SceneObject* adopt(std::unique_ptr<SceneObject> o, SceneObject* parent, Roots* roots);

    /// The path of `o` as the current file names it; its sibling index within `parent`/roots.
    [[nodiscard]] std::string pathOf(const SceneObject* o) const;
    void appendPath(const SceneObject* o, std::string& out) const;
    [[nodiscard]] std::string nextPath(const SceneObject* parent, const Roots* roots, const std::string& name) const;
    [[nodiscard]] std::string where() const;

    Library& library_;
    std::vector<Frame> frames_;
    std::vector<detail::PendingRef> refs_;
    SceneObject* current_ = nullptr;  // object whose entry is being read
    std::string component_;           // type of the component being read
    std::vector<std::string> parts_;  // field being read: "items", "[2]", ".levelIndex"
    std::string error_;
    bool failed_ = false;
};

}  // namespace engine::content
