// The loader's document against the JSON library's own: the same values, kinds and key order for
// every text, and the same message for every text refused.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "engine/content/document.h"
#include "engine/content/json_file.h"
#include "engine/content/value.h"

namespace {

using engine::content::detail::Node;

// Both documents written out the same way: kinds spelt out (an unsigned integer is not a signed
// one), members in the order a walk meets them.
std::string show(const nlohmann::json& v) {
    using T = nlohmann::json::value_t;
    switch (v.type()) {
        case T::null: return "null";
        case T::boolean: return v.get<bool>() ? "true" : "false";
        case T::number_integer: return "i" + std::to_string(v.get<std::int64_t>());
        case T::number_unsigned: return "u" + std::to_string(v.get<std::uint64_t>());
        case T::number_float: return "f" + nlohmann::json(v.get<double>()).dump();
        case T::string: return "s" + nlohmann::json(v.get<std::string>()).dump();
        case T::array: {
            std::string s = "[";
            for (const auto& e : v) s += show(e) + ",";
            return s + "]";
        }
        case T::object: {
            std::string s = "{";
            for (auto it = v.begin(); it != v.end(); ++it) s += nlohmann::json(it.key()).dump() + ":" + show(*it) + ",";
            return s + "}";
        }
        default: return "?";
    }
}

std::string show(const Node& v) {
    switch (v.kind) {
        case Node::Kind::Null: return "null";
        case Node::Kind::Bool: return v.boolean ? "true" : "false";
        case Node::Kind::Integer: return "i" + std::to_string(v.integer);
        case Node::Kind::Unsigned: return "u" + std::to_string(v.unsignedInteger);
        case Node::Kind::Float: return "f" + nlohmann::json(v.number).dump();
        case Node::Kind::String: return "s" + nlohmann::json(std::string(v.text())).dump();
        case Node::Kind::Array: {
            std::string s = "[";
            for (const Node& e : v.children()) s += show(e) + ",";
            return s + "]";
        }
        case Node::Kind::Object: {
            std::string s = "{";
            for (const Node& m : v.children()) s += nlohmann::json(std::string(m.key)).dump() + ":" + show(m) + ",";
            return s + "}";
        }
    }
    return "?";
}

std::string nested(int depth) { return std::string(static_cast<std::size_t>(depth), '[') + std::string(static_cast<std::size_t>(depth), ']'); }

class SameAsTheLibrary : public ::testing::TestWithParam<std::string> {};

TEST_P(SameAsTheLibrary, ValuesKindsAndKeyOrder) {
    const std::string& text = GetParam();
    nlohmann::json expected;
    std::string expectedError, error;
    ASSERT_TRUE(engine::content::detail::parseJson(text, expected, expectedError)) << expectedError;
    engine::content::detail::Document doc;
    ASSERT_TRUE(engine::content::detail::parseDocument(text, doc, error)) << error;
    EXPECT_EQ(show(doc.root()), show(expected));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SameAsTheLibrary,
    ::testing::Values(
        // Members in key order, bytewise (an upper-case letter before a lower-case one, a UTF-8
        // lead byte after both), nested objects and arrays.
        R"({"b": 1, "a": {"z": [1, 2, {"y": null, "x": true}], "Z": false}, "\u00e9": "", "c": []})",
        // The last of a repeated key wins, in its key's place, whatever it held before.
        R"({"a": 1, "b": 2, "a": 3})", R"({"k": {"x": 1}, "j": 0, "k": [2, {"k": 1, "k": 2}]})",
        // More members than the small sort takes, out of order, with repeats.
        R"({"q":1,"p":2,"o":3,"n":4,"m":5,"l":6,"k":7,"j":8,"i":9,"h":10,"g":11,"f":12,"e":13,"d":14,"c":15,"b":16,"a":17,"p":18,"a":19})",
        // Numbers as the library reads them: signed, unsigned past the signed range, doubles.
        R"([0, -1, 9223372036854775807, -9223372036854775808, 9223372036854775808, 18446744073709551615, 1.5, -0.0, 1E2, 1e308, 2.5e-310, 0.1])",
        // Strings with escapes, a surrogate pair, an empty one; keys with escapes.
        R"(["a\"b\\c\/\b\f\n\r\t", "\u00e9\ud83d\ude00", "", {"\n": 1, "": 2, "a\u0000b": 3}])",
        // Empty containers and plain values at the top.
        "{}", "[]", "[[], {}, [[]]]", "\"text\"", "42", "null", "true", " \n 3.25 \t",
        // As deep as a document may go.
        nested(200)));

struct Refused {
    const char* name;
    std::string text;
};

class RefusedAsTheLibrary : public ::testing::TestWithParam<Refused> {};

TEST_P(RefusedAsTheLibrary, WithTheSameMessage) {
    const std::string& text = GetParam().text;
    nlohmann::json unused;
    std::string expected, error;
    ASSERT_FALSE(engine::content::detail::parseJson(text, unused, expected));
    engine::content::detail::Document doc;
    EXPECT_FALSE(engine::content::detail::parseDocument(text, doc, error));
    EXPECT_EQ(error, expected);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(doc.root().kind, Node::Kind::Null) << "nothing half-read is left";
}

INSTANTIATE_TEST_SUITE_P(
    Texts, RefusedAsTheLibrary,
    ::testing::Values(Refused{"MissingValue", R"({"a": })"}, Refused{"Unclosed", "[1, 2"},
                      Refused{"TrailingText", R"({"a": 1} x)"}, Refused{"Empty", ""},
                      Refused{"ControlInString", "[\"a\nb\"]"}, Refused{"HugeNumber", "[1e400]"},
                      Refused{"TooDeep", nested(201)}, Refused{"BadEscape", R"(["\x"])"},
                      Refused{"LoneSurrogate", R"(["\ud83d"])"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(Document, AReusedDocumentHoldsOnlyTheLastText) {
    // One document read again and again (a longer text, then a shorter, then a refused one): each
    // parse starts from nothing, whatever the last one left.
    engine::content::detail::Document doc;
    std::string error;
    ASSERT_TRUE(engine::content::detail::parseDocument(R"({"long key here": ["a string longer than some", 1, 2, 3]})", doc, error));
    ASSERT_TRUE(engine::content::detail::parseDocument(R"({"b": "x", "a": [true]})", doc, error));
    EXPECT_EQ(show(doc.root()), R"({"a":[true,],"b":s"x",})");
    EXPECT_FALSE(engine::content::detail::parseDocument("[1,", doc, error));
    EXPECT_EQ(doc.root().kind, Node::Kind::Null);
    ASSERT_TRUE(engine::content::detail::parseDocument("[\"z\"]", doc, error));
    EXPECT_EQ(show(doc.root()), R"([s"z",])");
}

TEST(Document, ValueReadsItAsCodecsSeeIt) {
    engine::content::detail::Document doc;
    std::string error;
    ASSERT_TRUE(engine::content::detail::parseDocument(
        R"({"big": 18446744073709551615, "neg": -7, "f": 2.75, "s": "hi", "list": [1, "two"], "o": {"b": 1, "a": 2}})", doc,
        error));
    const engine::content::Value v(&doc.root());
    EXPECT_EQ(v.member("big").asInt(), INT64_MAX) << "an unsigned past the signed range is held at its top";
    EXPECT_TRUE(v.member("big").isInteger());
    EXPECT_EQ(v.member("neg").asInt(), -7);
    EXPECT_DOUBLE_EQ(v.member("neg").asNumber(), -7.0);
    EXPECT_TRUE(v.member("f").isNumber());
    EXPECT_FALSE(v.member("f").isInteger());
    EXPECT_EQ(v.member("f").asInt(), 2);
    EXPECT_EQ(v.member("s").asString(), "hi");
    EXPECT_EQ(v.member("list").size(), 2u);
    EXPECT_EQ(v.member("list").at(1).asString(), "two");
    EXPECT_FALSE(v.member("list").at(2).valid());
    EXPECT_FALSE(v.member("missing").valid());
    EXPECT_FALSE(v.member("list").member("x").valid()) << "an array has no members";
    EXPECT_EQ(v.member("o").keys(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(v.size(), 6u);
}

}  // namespace
