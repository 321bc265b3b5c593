#pragma once
// Textures by name, loaded from the content folder's textures/ on first use and kept. A name that
// does not load is reported once and drawn as plain white. Internal to engine/render.
#include "engine/render/gl_api.h"

#include <filesystem>
#include <string>
#include <unordered_map>

namespace engine::render {

class TextureCache {
public:
    void create(std::filesystem::path folder);
    void destroy();
    /// The texture called `name`, or the white one. A map lookup once loaded.
    [[nodiscard]] GLuint get(const std::string& name);
    [[nodiscard]] GLuint get(std::string_view name);
    [[nodiscard]] GLuint white() const { return white_; }

private:
    GLuint load(const std::string& name);
    std::filesystem::path folder_;
    std::unordered_map<std::string, GLuint> loaded_;
    GLuint white_ = 0;
};

}  // namespace engine::render
