#include "engine/render/png.h"

#include <png.h>

#include <cstring>

namespace engine::render {

bool writePng(const std::filesystem::path& file, const Image8& image, std::string* error) {
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(image.width);
    img.height = static_cast<png_uint_32>(image.height);
    img.format = image.channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() < static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) *
                                  static_cast<std::size_t>(image.channels)) {
        if (error) *error = "png: no image to write to '" + file.string() + "'";
        return false;
    }
    if (!png_image_write_to_file(&img, file.c_str(), 0, image.pixels.data(), 0, nullptr)) {
        if (error) *error = "png: cannot write '" + file.string() + "': " + img.message;
        png_image_free(&img);
        return false;
    }
    return true;
}

bool readPng(const std::filesystem::path& file, Image8& out, std::string* error) {
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, file.c_str())) {
        if (error) *error = "png: cannot read '" + file.string() + "': " + img.message;
        png_image_free(&img);
        return false;
    }
    img.format = PNG_FORMAT_RGBA;
    out.width = static_cast<int>(img.width);
    out.height = static_cast<int>(img.height);
    out.channels = 4;
    out.pixels.resize(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, out.pixels.data(), 0, nullptr)) {
        if (error) *error = "png: cannot decode '" + file.string() + "': " + img.message;
        png_image_free(&img);
        return false;
    }
    return true;
}

}  // namespace engine::render
