#pragma once
// PNG files through libpng: RGB images written for screenshots, RGBA images read for textures.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace engine::render {

struct Image8 {
    int width = 0, height = 0;
    /// Bytes per pixel: 3 (RGB) or 4 (RGBA).
    int channels = 3;
    /// Rows top first, no padding.
    std::vector<std::uint8_t> pixels;
    [[nodiscard]] const std::uint8_t* at(int x, int y) const {
        return pixels.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) *
                                   static_cast<std::size_t>(channels);
    }
};

/// Writes an RGB or RGBA image; false with a message naming the file and the reason on failure.
/// The picture is written beside `file` and renamed over it only when whole, so a failed write
/// leaves what was there. `file` must be a new name or a regular file (a link to one is replaced,
/// not written through); a folder, device, pipe or socket is refused untouched.
bool writePng(const std::filesystem::path& file, const Image8& image, std::string* error);
/// Reads any PNG as RGBA; false with a message naming the file on failure.
bool readPng(const std::filesystem::path& file, Image8& out, std::string* error);

}  // namespace engine::render
