#include "engine/render/png.h"

#include <png.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace engine::render {

namespace {

std::string quoted(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

/// Why `file` cannot be replaced by a picture, or "" when it can: it is a new name, a regular file,
/// or a link to one (the link itself is replaced, not written through).
std::string refusal(const std::filesystem::path& file) {
    std::error_code ec;
    const std::filesystem::file_status own = std::filesystem::symlink_status(file, ec);
    if (own.type() == std::filesystem::file_type::not_found) return "";
    if (ec) return ec.message();
    std::filesystem::file_type type = own.type();
    if (type == std::filesystem::file_type::symlink) {
        type = std::filesystem::status(file, ec).type();
        if (type == std::filesystem::file_type::not_found) return "";
        if (ec) return ec.message();
    }
    switch (type) {
        case std::filesystem::file_type::regular: return "";
        case std::filesystem::file_type::directory: return "it is a folder";
        case std::filesystem::file_type::fifo: return "it is a pipe";
        case std::filesystem::file_type::socket: return "it is a socket";
        case std::filesystem::file_type::block:
        case std::filesystem::file_type::character: return "it is a device";
        default: return "it is not a regular file";
    }
}

/// Opens a new file beside `file` that nobody else has, for writing; null with errno set on failure.
std::FILE* openBeside(const std::filesystem::path& file, std::filesystem::path& temp) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = file;
        temp.replace_filename("." + file.filename().string() + "." + std::to_string(::getpid()) + "-" +
                              std::to_string(counter++) + ".part");
        // "x": fails if the name exists, so a file or link someone placed there is never written through.
        if (std::FILE* f = std::fopen(temp.c_str(), "wbx")) return f;
        if (errno != EEXIST) return nullptr;
    }
    return nullptr;
}

}  // namespace

bool writePng(const std::filesystem::path& file, const Image8& image, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = "png: cannot write " + quoted(file) + ": " + why;
        return false;
    };
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() < static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) *
                                  static_cast<std::size_t>(image.channels)) {
        if (error) *error = "png: no image to write to " + quoted(file);
        return false;
    }
    if (const std::string why = refusal(file); !why.empty()) return fail(why + "; give the name of a file");

    // The picture goes to a file of its own first and takes the target's name only once it is whole:
    // a write that fails part-way (a full disk) leaves whatever was at the target untouched.
    std::filesystem::path temp;
    std::FILE* out = openBeside(file, temp);
    if (!out) return fail(std::strerror(errno));

    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(image.width);
    img.height = static_cast<png_uint_32>(image.height);
    img.format = image.channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    std::string why;
    errno = 0;
    if (!png_image_write_to_stdio(&img, out, 0, image.pixels.data(), 0, nullptr)) {
        why = img.message;
        if (errno != 0) why += std::string(" (") + std::strerror(errno) + ")";
    } else if (std::fflush(out) != 0 || std::ferror(out) || ::fsync(::fileno(out)) != 0) {
        why = std::strerror(errno);
    }
    png_image_free(&img);
    if (std::fclose(out) != 0 && why.empty()) why = std::strerror(errno);

    std::error_code ec;
    if (why.empty()) {
        std::filesystem::rename(temp, file, ec);
        if (!ec) return true;
        why = ec.message();
    }
    std::filesystem::remove(temp, ec);
    return fail(why);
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
