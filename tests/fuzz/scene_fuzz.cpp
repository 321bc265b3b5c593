// Fuzz target: the scene and template loader. Each input is written as a scene file and as a
// template of a small content folder beside the shipped templates; the scene is loaded as the game
// would load it (creation hooks included) and the template instantiated. Any input must either
// load or be refused with one line naming the file, and never crash.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/shell/program.h"
#include "engine/content/content.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "tests/support/temp_dir.h"

namespace {

struct Loader {
    testsupport::TempDir content{"tovren-fuzz-content"};
    testsupport::TempDir data{"tovren-fuzz-data"};
    std::unique_ptr<app::Program> program;

    void start() {
        namespace fs = std::filesystem;
        fs::create_directories(content.path() / "scenes");
        fs::create_directories(content.path() / "templates");
        std::ofstream(content.path() / "build.json") << R"(["Start", "Fuzz"])";
        std::ofstream(content.path() / "scenes" / "Start.json") << R"({"objects": []})";
        std::ofstream(content.path() / "scenes" / "Fuzz.json") << R"({"objects": []})";  // each input replaces it
        // The shipped templates, so a scene may place or reference them.
        for (const auto& e : fs::directory_iterator(fs::path(TOVREN_CONTENT_DIR) / "templates"))
            fs::create_directory_symlink(e.path(), content.path() / "templates" / e.path().filename());
        fs::create_directories(content.path() / "templates" / "fuzz");
        app::ProgramConfig config;
        config.contentFolder = content.path();
        config.dataFolder = data.path();
        config.beforeFirstScene = [](app::GameRun& p) { p.engine().log().setEcho(false); };
        app::StartError error;
        program = app::Program::start(config, error);
        if (!program) __builtin_trap();
    }
};

Loader& loader() {
    static Loader l;
    return l;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    loader().start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Loader& l = loader();
    const std::string text(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream(l.content.path() / "scenes" / "Fuzz.json", std::ios::binary | std::ios::trunc) << text;
        std::ofstream(l.content.path() / "templates" / "fuzz" / "t.json", std::ios::binary | std::ios::trunc) << text;
    }
    engine::Engine& e = l.program->engine();
    std::string error;
    // A fresh install forgets the templates read before, so this input's template is read anew.
    if (!engine::content::install(e, l.content.path(), &error)) __builtin_trap();
    if (!e.scenes().loadNow("Fuzz", &error)) {
        // One line, with whatever the file held quoted escaped: no control character in it.
        if (error.empty()) __builtin_trap();
        for (const char c : error)
            if (static_cast<unsigned char>(c) < 0x20) __builtin_trap();
        if (error.find("Fuzz.json") == std::string::npos && error.find("templates/") == std::string::npos) __builtin_trap();
    }
    (void)engine::content::instantiate("fuzz/t", {0, 0, 0}, {1, 0, 0, 0});
    e.world().destroyAll();
    engine::log().clear();
    return 0;
}
