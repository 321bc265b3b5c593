#include "engine/content/json_file.h"

#include <fstream>
#include <sstream>

#include "engine/content/value.h"
#include "engine/core/quote.h"

namespace engine::content::detail {

namespace {
struct TooDeep {};
}  // namespace

bool parseJson(std::string_view text, nlohmann::json& out, std::string& error) {
    // Drop the library's "[json.exception.parse_error.101] " tag; the rest names line and column.
    auto untagged = [](std::string what) {
        if (const auto tag = what.find("] "); what.rfind("[json.exception", 0) == 0 && tag != std::string::npos)
            what.erase(0, tag + 2);
        return escapeControl(what);  // it quotes what it last read
    };
    try {
        // `depth` counts the arrays and objects around the one that starts.
        using Event = nlohmann::json::parse_event_t;
        out = nlohmann::json::parse(text.begin(), text.end(), [](int depth, Event event, nlohmann::json&) {
            if ((event == Event::object_start || event == Event::array_start) && depth >= kMaxDepth) throw TooDeep{};
            return true;
        });
        return true;
    } catch (const TooDeep&) {
        error = "arrays and objects nest deeper than " + std::to_string(kMaxDepth) + " levels";
    } catch (const nlohmann::json::parse_error& e) {
        error = untagged(e.what());
    } catch (const nlohmann::json::exception& e) {
        // A number no double holds (1e400) is the one other thing the parser refuses.
        error = untagged(e.what()) + " (a number larger than a double holds)";
    }
    return false;
}

bool readTextFile(const std::filesystem::path& file, std::string& out, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        error = "the file does not exist";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot open the file for reading";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        error = "cannot read the file";
        return false;
    }
    out = std::move(text).str();
    return true;
}

bool readJsonFile(const std::filesystem::path& file, nlohmann::json& out, std::string& error) {
    std::string text;
    return readTextFile(file, text, error) && parseJson(text, out, error);
}

const char* describe(const nlohmann::json& v) { return Value(&v).describe(); }

}  // namespace engine::content::detail
