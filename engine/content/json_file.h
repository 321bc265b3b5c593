#pragma once
// Reading content files as JSON, with errors that say where (line and column). Internal to
// engine/content: it includes the JSON library, which the public headers keep out.
#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine::content::detail {

/// Content files nest at most this deep (arrays and objects), so about 100 levels of "children":
/// building a tree recurses once per level and must not run out of stack on a damaged file.
inline constexpr int kMaxDepth = 200;

/// Parses `text`; false with `error` set to "parse error at line L, column C: why", or saying that
/// a number does not fit a double or that the text nests deeper than kMaxDepth.
bool parseJson(std::string_view text, nlohmann::json& out, std::string& error);

/// Thrown by a parse handler at an array or object that starts kMaxDepth deep.
struct TooDeep {};
/// The message for what a parse threw, as parseJson gives it (`tooDeep` for TooDeep).
std::string parseFailure(const nlohmann::json::exception* e, bool tooDeep);
/// Runs the JSON library's parser over `text` with `handler` receiving its values (its callbacks
/// as the library's own document builder has them; parse_error throws what it is given, and
/// start_object and start_array throw TooDeep beyond kMaxDepth). False with `error` set as
/// parseJson sets it.
template <class Handler>
bool parseWith(std::string_view text, Handler& handler, std::string& error) {
    try {
        nlohmann::json::sax_parse(text.begin(), text.end(), &handler);
        return true;
    } catch (const TooDeep&) {
        error = parseFailure(nullptr, true);
    } catch (const nlohmann::json::exception& e) {
        error = parseFailure(&e, false);
    }
    return false;
}
/// Reads a whole file; false with `error` set ("the file does not exist", ...).
bool readTextFile(const std::filesystem::path& file, std::string& out, std::string& error);
/// "null", "a boolean", "an integer", ... as Value::describe says it.
[[nodiscard]] const char* describe(const nlohmann::json& v);

}  // namespace engine::content::detail
