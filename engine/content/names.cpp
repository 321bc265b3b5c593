/*
 * Decides which strings may name scenes and templates, and reads the build list. One rule serves
 * all three public functions: isSceneName tests a single name, isTemplateName applies it to the
 * parts between slashes, and parseBuildList applies it to the entries of a JSON array.
 */
#include <set>

#include "engine/content/content.h"
#include "engine/content/json_file.h"
#include "engine/core/quote.h"

namespace engine::content {

namespace {

// The ranges are spelled out instead of using isalnum, so the locale has no say and the bytes of a
// non-ASCII UTF-8 letter are refused.
bool nameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == ' ';
}

}  // namespace

// Names become file names, so only plain ones pass: no separators, dots, or edge spaces that could
// reach outside the content folder or pick another file.
bool isSceneName(std::string_view name) {
    // The empty test comes first because front() and back() need a character.
    if (name.empty() || name.size() > 128 || name.front() == ' ' || name.back() == ' ') return false;
    for (char c : name)
        if (!nameChar(c)) return false;
    return true;
}

bool isTemplateName(std::string_view name) {
    if (name.empty() || name.size() > 256) return false;
    // For "trucks/hauler" the first pass tests "trucks" and moves `start` to 7, and the second
    // finds no slash and tests "hauler". A leading, trailing or doubled slash leaves an empty
    // part, which isSceneName refuses.
    for (std::size_t start = 0;;) {
        const auto slash = name.find('/', start);
        if (!isSceneName(name.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start)))
            return false;
        if (slash == std::string_view::npos) return true;
        start = slash + 1;
    }
}

bool parseBuildList(std::string_view jsonText, std::vector<std::string>& out, std::string& error) {
    nlohmann::json doc;
    if (!detail::parseJson(jsonText, doc, error)) return false;
    if (!doc.is_array() || doc.empty()) {
        error = std::string("expected a non-empty array of scene names, found ") +
                (doc.is_array() ? "an empty array" : detail::describe(doc));
        return false;
    }
    std::vector<std::string> names;
    // `seen` only finds duplicates; `names` keeps the order of the file. Entries count from 0, so
    // ["Yard", "Dock", "Yard"] fails at entry 2.
    std::set<std::string, std::less<>> seen;
    for (std::size_t i = 0; i < doc.size(); ++i) {
        const auto& v = doc[i];
        const std::string at = "entry " + std::to_string(i) + ": ";
        if (!v.is_string()) {
            error = at + "expected a scene name, found " + detail::describe(v);
            return false;
        }
        const std::string& n = v.get_ref<const std::string&>();
        if (!isSceneName(n)) {
            error = at + quote(n) + " is not a scene name (letters, digits, '_', '-' and inner spaces; no path, no extension)";
            return false;
        }
        if (!seen.insert(n).second) {
            error = at + quote(n) + " is listed twice";
            return false;
        }
        names.push_back(n);
    }
    // Reached only when every entry has passed, so a refused list leaves `out` as it was.
    out = std::move(names);
    return true;
}

}  // namespace engine::content
