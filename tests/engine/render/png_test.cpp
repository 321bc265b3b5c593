// PNG files: a picture takes the target's name only once it is whole, so a write that fails
// part-way leaves what was there; a target that is not a file is refused and left as it was.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "engine/render/png.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;
namespace render = engine::render;

namespace {

/// A picture of noise, which does not compress: its PNG is about as large as its pixels.
render::Image8 noise(int width, int height) {
    render::Image8 img;
    img.width = width;
    img.height = height;
    // Three bytes to a pixel, with no padding between rows; the casts make the product a size_t,
    // not an int that could overflow.
    img.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    std::uint32_t x = 12345;
    for (std::uint8_t& p : img.pixels) {
        x = x * 1664525u + 1013904223u;
        // Multiplier and increment are both odd, so the lowest bit of x merely alternates; the top
        // byte mixes far better and keeps the picture hard to compress.
        p = static_cast<std::uint8_t>(x >> 24);
    }
    return img;
}

// Reads the file byte for byte. A file that cannot be opened gives an empty string, just as an
// empty one does, so the callers compare with text that is not empty.
std::string contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Directory order is unspecified, hence the sort. Subfolders are listed by name but not entered,
// and a leftover temporary file shows up whatever it is called.
std::vector<std::string> namesIn(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// The ASSERT macros return from this helper alone, so a caller goes on after a mismatch here; the
// failure is still recorded.
void expectSamePixels(const fs::path& file, const render::Image8& img) {
    render::Image8 back;
    std::string error;
    ASSERT_TRUE(render::readPng(file, back, &error)) << error;
    ASSERT_EQ(back.width, img.width);
    ASSERT_EQ(back.height, img.height);
    for (int y = 0; y < img.height; y += 7)
        for (int x = 0; x < img.width; x += 5)
            for (int c = 0; c < 3; ++c) ASSERT_EQ(back.at(x, y)[c], img.at(x, y)[c]) << x << "," << y;
}

TEST(Png, AWriteThatFailsPartWayLeavesWhatWasAtTheTarget) {
    testsupport::TempDir dir{"tovren-png"};
    const fs::path kept = dir.path() / "shot.png", fresh = dir.path() / "new.png";
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // the first writePng.
    std::ofstream(kept) << "the picture taken yesterday";
    const render::Image8 img = noise(128, 128);  // about 48 KB of PNG
    std::string keptError, freshError;
    {
        // 4096 bytes is far below the 49152 bytes of raw pixels, so the file cannot be written
        // whole. The block ends the limit before the picture is written again.
        const testsupport::FileSizeLimit fullDisk(4096);
        EXPECT_FALSE(render::writePng(kept, img, &keptError));
        EXPECT_FALSE(render::writePng(fresh, img, &freshError));
    }
    EXPECT_EQ(contents(kept), "the picture taken yesterday");
    EXPECT_NE(keptError.find("'" + kept.string() + "'"), std::string::npos) << keptError;
    // The system's text for EFBIG, which shows that the cause of the failure reaches the message.
    EXPECT_NE(keptError.find("File too large"), std::string::npos) << "the reason: " << keptError;
    EXPECT_NE(freshError.find("'" + fresh.string() + "'"), std::string::npos) << freshError;
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"shot.png"}) << "no part-written file is left";

    // With room again the same call replaces the old file whole.
    std::string error;
    ASSERT_TRUE(render::writePng(kept, img, &error)) << error;
    expectSamePixels(kept, img);
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"shot.png"});
}

TEST(Png, ANewNameAFileOrALinkToOneTakesThePicture) {
    testsupport::TempDir dir{"tovren-png"};
    const render::Image8 img = noise(40, 30);
    const fs::path elsewhere = dir.path() / "elsewhere.txt";
    std::ofstream(elsewhere) << "not a picture";
    struct Case {
        const char* name;
        void (*make)(const fs::path& at, const fs::path& elsewhere);
    };
    const Case cases[] = {
        {"new.png", [](const fs::path&, const fs::path&) {}},
        {"old.png", [](const fs::path& at, const fs::path&) { std::ofstream(at) << "stale"; }},
        {"read-only.png",
         [](const fs::path& at, const fs::path&) {
             // Opening this file for writing would be denied to an ordinary user, yet the write
             // must succeed: the old file is replaced, not opened and refilled.
             std::ofstream(at) << "stale";
             fs::permissions(at, fs::perms::owner_read);
         }},
        {"link.png", [](const fs::path& at, const fs::path& to) { fs::create_symlink(to, at); }},
        {"dangling.png", [](const fs::path& at, const fs::path& to) { fs::create_symlink(to.string() + ".gone", at); }},
    };
    for (const Case& c : cases) {
        const fs::path at = dir.path() / c.name;
        c.make(at, elsewhere);
        std::string error;
        EXPECT_TRUE(render::writePng(at, img, &error)) << c.name << ": " << error;
        // symlink_status does not follow links, so a link left in place would be reported as a
        // symlink and fail here.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(at))) << c.name << ": the link itself is replaced";
        expectSamePixels(at, img);
    }
    EXPECT_EQ(contents(elsewhere), "not a picture") << "a link is not written through";
    // Five cases and elsewhere.txt make six names; a dangling link that was written through would
    // add elsewhere.txt.gone as a seventh.
    EXPECT_EQ(namesIn(dir.path()).size(), std::size(cases) + 1) << "no part-written file is left";
}

TEST(Png, ATargetThatIsNotAFileIsRefusedAndLeftAsItWas) {
    testsupport::TempDir dir{"tovren-png"};
    const render::Image8 img = noise(16, 16);
    struct Case {
        const char* name;
        fs::file_type type;  // of the target, followed through a link
        const char* reason;
        void (*make)(const fs::path& at);
    };
    const Case cases[] = {
        {"folder.png", fs::file_type::directory, "it is a folder",
         [](const fs::path& at) {
             fs::create_directory(at);
             std::ofstream(at / "inside.txt") << "kept";
         }},
        {"device.png", fs::file_type::character, "it is a device",
         [](const fs::path& at) { fs::create_symlink("/dev/null", at); }},
        {"socket.png", fs::file_type::socket, "it is a socket",
         [](const fs::path& at) {
             const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un addr{};
             addr.sun_family = AF_UNIX;
             // Strictly less leaves a byte for the terminator that strcpy adds. A failed ASSERT
             // leaves only this lambda, and the loop goes on with the case.
             ASSERT_LT(at.string().size(), sizeof addr.sun_path);
             std::strcpy(addr.sun_path, at.c_str());
             // bind creates the socket's entry in the folder, and the entry outlives the
             // descriptor closed next.
             ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
             ::close(s);
         }},
        // Last: before refusing, opening a pipe to write waits for a reader that never comes.
        {"pipe.png", fs::file_type::fifo, "it is a pipe", [](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }},
    };
    for (const Case& c : cases) {
        const fs::path at = dir.path() / c.name;
        c.make(at);
        std::string error;
        EXPECT_FALSE(render::writePng(at, img, &error)) << c.name;
        EXPECT_NE(error.find("'" + at.string() + "'"), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        // status follows links, unlike symlink_status above, so device.png counts as the character
        // device behind it; had a picture replaced the link, the type would be regular.
        EXPECT_EQ(fs::status(at).type(), c.type) << c.name << " is still there";
    }
    EXPECT_EQ(contents(dir.path() / "folder.png" / "inside.txt"), "kept");
    // Four cases, four names: inside.txt is a level down and is not listed.
    EXPECT_EQ(namesIn(dir.path()).size(), std::size(cases)) << "no part-written file is left";
}

}  // namespace
