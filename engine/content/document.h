#pragma once
// Document: a content file's JSON, parsed into one flat block of values for the loader to read once
// and let go. The JSON library's own parser reads the text (the same lexer, numbers and error
// messages as parseJson), but the values go into a few arrays instead of a tree of allocated nodes:
// a scene holds tens of thousands of values, and allocating and freeing each of them cost the
// loader as much as reading them. Internal to engine/content.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine::content::detail {

/// One value. An object's members are in key order (bytewise), one member per key, the last of
/// those a file gives winning: the order and values the JSON library's own document has, so
/// whatever walks a document visits the same keys in the same order either way.
struct Node {
    enum class Kind : std::uint8_t { Null, Bool, Integer, Unsigned, Float, String, Array, Object };

    std::string_view key;  // the member's key, inside an object
    union {
        bool boolean;
        std::int64_t integer;
        std::uint64_t unsignedInteger;
        double number;
        const char* chars;   // a string's text, `size` bytes
        const Node* items;   // an array's elements or an object's members, `size` of them
        std::size_t first;   // while parsing: where `items` will start
    };
    std::size_t size = 0;
    Kind kind = Kind::Null;

    Node() : integer(0) {}
    [[nodiscard]] bool isObject() const { return kind == Kind::Object; }
    [[nodiscard]] bool isArray() const { return kind == Kind::Array; }
    [[nodiscard]] bool isString() const { return kind == Kind::String; }
    [[nodiscard]] bool isBool() const { return kind == Kind::Bool; }
    [[nodiscard]] bool isStructured() const { return kind == Kind::Array || kind == Kind::Object; }
    /// A string's text; empty for anything else.
    [[nodiscard]] std::string_view text() const { return kind == Kind::String ? std::string_view(chars, size) : std::string_view(); }
    /// An array's elements or an object's members (each with its key); empty for anything else.
    [[nodiscard]] std::span<const Node> children() const {
        return isStructured() ? std::span<const Node>(items, size) : std::span<const Node>();
    }
    /// The member named `k` of an object, or null. O(log members).
    [[nodiscard]] const Node* find(std::string_view k) const;
};

class Document {
public:
    Document() = default;
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    /// The parsed value; null before a parse and after a refused one.
    [[nodiscard]] const Node& root() const { return root_; }

private:
    friend bool parseDocument(std::string_view text, Document& out, std::string& error);
    Node root_;
    std::vector<Node> nodes_;           // the elements and members of every array and object
    std::unique_ptr<char[]> chars_;     // every string and key, unescaped (never longer than the text)
    std::size_t charsRoom_ = 0;
};

/// Parses `text` into `out`, whatever it held before (its room is kept for the next parse); false
/// with `error` set as parseJson sets it, and `out` left null.
bool parseDocument(std::string_view text, Document& out, std::string& error);
/// Reads and parses a whole file as readJsonFile does, into `out`; `text` holds the file's text
/// afterwards (a buffer the caller may keep for the next read).
bool readDocumentFile(const std::filesystem::path& file, std::string& text, Document& out, std::string& error);

}  // namespace engine::content::detail
