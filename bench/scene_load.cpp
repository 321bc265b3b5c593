// Cost of loading a 500-object scene file through the scene manager (read, parse, build, set
// fields, resolve references, replace the previous scene, creation hooks) against the JSON
// library's own parse of the same text into its document (built, not yet freed). The loader reads
// the text with the same library parser, into a flat document of its own rather than the
// library's tree: the ratio is the whole load against the library's parse alone.
//
//   scene_load [ROUNDS]   41 rounds by default; fewer for a profiler (callgrind)
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "bench/bench_util.h"
#include "engine/content/content.h"
#include "engine/content/registry.h"
#include "engine/core/color.h"
#include "engine/core/core.h"

namespace {

struct Cargo : engine::Component {
    float mass = 0;
    std::string label;
    glm::vec3 size{1.f};
    engine::Color color;
    std::vector<int> slots;
    engine::Ref<engine::SceneObject> target;
    int created = 0;
    void onCreate() override { ++created; }
};
struct Tagger : engine::Component {
    int group = 0;
};

constexpr int kGroups = 50, kPerGroup = 9;  // 50 groups of 1 + 9 children: 500 objects

std::string makeScene() {
    nlohmann::json objects = nlohmann::json::array();
    for (int g = 0; g < kGroups; ++g) {
        nlohmann::json children = nlohmann::json::array();
        for (int c = 0; c < kPerGroup; ++c) {
            nlohmann::json cargo = {{"type", "Cargo"},
                                    {"mass", 12.5 + c},
                                    {"label", "crate " + std::to_string(c)},
                                    {"size", {1, 0.5, 2}},
                                    {"color", {0.5, 0.25, 0.125, 1}},
                                    {"slots", {1, 2, 3, 4}}};
            if (c % 3 == 0)  // a third of them point at a neighbour group
                cargo["target"] = {{"object", "/Group" + std::to_string((g + 1) % kGroups) + "/Item" + std::to_string(c)}};
            children.push_back({{"name", "Item" + std::to_string(c)},
                                {"tag", "Cargo"},
                                {"transform",
                                 {{"position", {c * 1.5, 0.5, g * 2.0}}, {"rotation", {0, c * 10, 0}}, {"scale", {1, 1, 1}}}},
                                {"components", {cargo}}});
        }
        objects.push_back({{"name", "Group" + std::to_string(g)},
                           {"active", true},
                           {"transform", {{"position", {0, 0, g * 10.0}}, {"rotation", {0, 0, 0}}}},
                           {"components", {{{"type", "Tagger"}, {"group", g}}}},
                           {"children", children}});
    }
    return nlohmann::json{{"objects", objects}}.dump(1);
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 41;
    if (argc > 1) {
        char* end = nullptr;
        const long n = std::strtol(argv[1], &end, 10);
        if (argc > 2 || end == argv[1] || *end != '\0' || n < 1 || n > 100000) {
            std::fprintf(stderr, "scene_load: usage: scene_load [ROUNDS], ROUNDS a whole number from 1 to 100000\n");
            return 2;
        }
        rounds = static_cast<int>(n);
    }
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tovren-scene-load-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "scenes");
    const std::string text = makeScene();
    std::ofstream(dir / "build.json") << R"(["Bench"])";
    std::ofstream(dir / "scenes" / "Bench.json") << text;

    int status = 0;
    {
        engine::Engine e;
        e.log().setEcho(false);
        engine::ComponentRegistry& types = engine::registry(e);
        types.add<Cargo>("Cargo", [](engine::FieldList<Cargo>& f) {
            f.field("mass", &Cargo::mass);
            f.field("label", &Cargo::label);
            f.field("size", &Cargo::size);
            f.field("color", &Cargo::color);
            f.field("slots", &Cargo::slots);
            f.field("target", &Cargo::target);
        });
        types.add<Tagger>("Tagger", [](engine::FieldList<Tagger>& f) { f.field("group", &Tagger::group); });
        std::string error;
        if (!engine::content::install(e, dir, &error) || !e.scenes().loadNow("Bench", &error)) {
            std::fprintf(stderr, "scene_load: %s\n", error.c_str());
            status = 1;
        } else {
            // Load and parse take turns, the first of them alternating, so the machine's drift hits
            // both alike; the figure is the median of the per-round ratios.
            std::vector<double> loads, parses, ratios;
            auto load = [&] {
                const double t0 = bench::nowSeconds();
                const bool ok = e.scenes().loadNow("Bench", &error);
                loads.push_back(bench::nowSeconds() - t0);
                return ok;
            };
            auto parse = [&] {
                const double t0 = bench::nowSeconds();
                nlohmann::json doc = nlohmann::json::parse(text);
                bench::keep(doc.size());
                parses.push_back(bench::nowSeconds() - t0);
            };
            for (int r = 0; r < rounds && status == 0; ++r) {
                if (r % 2 == 1) parse();
                if (!load()) {
                    std::fprintf(stderr, "scene_load: %s\n", error.c_str());
                    status = 1;
                }
                if (r % 2 == 0) parse();
                ratios.push_back(loads.back() / parses.back());
            }
            const std::size_t objects = e.world().objectCount();
            std::printf("scene file %zu bytes, %zu objects placed\n", text.size(), objects);
            std::printf("scene_load: %zu objects %.2f ms, parse alone %.2f ms, ratio %.2fx (goal <= 1.5x)\n", objects,
                        bench::median(loads) * 1e3, bench::median(parses) * 1e3, bench::median(ratios));
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return status;
}
