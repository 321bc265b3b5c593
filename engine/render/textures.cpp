/*
 * Turns PNG files into GL textures and remembers them by name, so a file is decoded and uploaded
 * at most once between create and destroy. Both lookups answer an empty name with the white texel,
 * then search the cache, then fall back to load. create has to run before the first lookup, with a
 * GL context current, because names that fail are stored under the white texture's handle.
 */
#include "engine/render/textures.h"

#include "engine/core/log.h"
#include "engine/render/png.h"

namespace engine::render {

namespace {
GLuint upload(int w, int h, const std::uint8_t* rgba, bool filtered = true) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    if (filtered) {
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    } else {
        // Sampled nearest: on a software rasteriser filtering costs per pixel even on one texel.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    return t;
}
}  // namespace

void TextureCache::create(std::filesystem::path folder) {
    folder_ = std::move(folder);
    const std::uint8_t white[4] = {255, 255, 255, 255};
    white_ = upload(1, 1, white, false);
}

void TextureCache::destroy() {
    // Names that failed share white_'s handle, so they are skipped here and the white texture is
    // deleted once, below.
    for (auto& [name, t] : loaded_)
        if (t && t != white_) glDeleteTextures(1, &t);
    loaded_.clear();
    if (white_) glDeleteTextures(1, &white_);
    white_ = 0;
}

GLuint TextureCache::get(const std::string& name) {
    if (name.empty()) return white_;
    if (auto it = loaded_.find(name); it != loaded_.end()) return it->second;
    return load(name);
}

GLuint TextureCache::get(std::string_view name) {
    if (name.empty()) return white_;
    for (const auto& [n, t] : loaded_)  // few textures: a scan avoids building a key
        if (n == name) return t;
    return load(std::string(name));
}

GLuint TextureCache::load(const std::string& name) {
    Image8 img;
    std::string error;
    // Stays white on either failure and is stored all the same, so a bad name costs one file
    // attempt and not one per frame.
    GLuint t = white_;
    // Two dots in a row are refused anywhere in the name, so a..b.png is drawn white too.
    if (name.find("..") != std::string::npos)
        logError("render: texture '" + name + "' is outside the textures folder; drawn white");
    else if (!readPng(folder_ / name, img, &error))
        logError("render: texture '" + name + "' not loaded, drawn white (" + error + ")");
    else
        t = upload(img.width, img.height, img.pixels.data());
    loaded_.emplace(name, t);
    return t;
}

}  // namespace engine::render
