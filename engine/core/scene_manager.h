#pragma once
// SceneManager: the build list (scene names by build index) and scene loads. A load asked for
// during a frame is carried out at the end of that frame; only names in the build list load.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class SceneObject;
class World;

/// Builds the objects of scene `name` without placing them. Answers false with `error` set (file,
/// object path, field) when the scene cannot be built; nothing is placed then.
using SceneBuilder =
    std::function<bool(const std::string& name, std::vector<std::unique_ptr<SceneObject>>& roots, std::string& error)>;

class SceneManager {
public:
    void setBuildList(std::vector<std::string> names) { buildList_ = std::move(names); }
    [[nodiscard]] const std::vector<std::string>& buildList() const { return buildList_; }
    [[nodiscard]] int buildIndexOf(std::string_view name) const;
    void setBuilder(SceneBuilder b) { builder_ = std::move(b); }

    /// Asks for a load at the end of this frame. False (and an error line) for a name that is not in
    /// the build list; a later request in the same frame replaces an earlier one.
    bool loadScene(std::string_view name);
    bool loadScene(int buildIndex);
    /// Loads now, outside any frame (start-up, tests). False with `error` set when it failed; the
    /// previous scene is then still there.
    bool loadNow(std::string_view name, std::string* error = nullptr);

    [[nodiscard]] const std::string& activeName() const { return activeName_; }
    [[nodiscard]] int activeIndex() const { return activeIndex_; }
    [[nodiscard]] bool loadPending() const { return !pending_.empty(); }
    /// Scene loads carried out so far.
    [[nodiscard]] int loadCount() const { return loads_; }
    /// Why the last load asked for (at the end of a frame or now) did not happen: the build list,
    /// or the file, object path and field its builder named. Empty once a load succeeds.
    [[nodiscard]] const std::string& lastLoadError() const { return lastError_; }
    /// Carries out a pending load (end of frame).
    void processPending();

    void setWorld(World* w) { world_ = w; }

private:
    std::vector<std::string> buildList_;
    SceneBuilder builder_;
    World* world_ = nullptr;
    std::string pending_;
    std::string activeName_;
    int activeIndex_ = -1;
    int loads_ = 0;
    std::string lastError_;
};

}  // namespace engine
