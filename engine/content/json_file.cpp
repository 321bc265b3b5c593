#include "engine/content/json_file.h"

#include <cstdio>
#include <memory>

#include "engine/content/document.h"
#include "engine/content/value.h"
#include "engine/core/quote.h"

namespace engine::content::detail {

namespace {

/// Builds the document as the library's own parser does, refusing arrays and objects nested deeper
/// than kMaxDepth as they start. Cheaper than the library's callback parser, which does the same
/// with a filter it asks about every value: scene files are read on every load.
class DepthLimitedBuilder {
public:
    explicit DepthLimitedBuilder(nlohmann::json& out) : dom_(out, true) {}
    using number_integer_t = nlohmann::json::number_integer_t;
    using number_unsigned_t = nlohmann::json::number_unsigned_t;
    using number_float_t = nlohmann::json::number_float_t;
    using string_t = nlohmann::json::string_t;
    using binary_t = nlohmann::json::binary_t;

    bool null() { return dom_.null(); }
    bool boolean(bool v) { return dom_.boolean(v); }
    bool number_integer(number_integer_t v) { return dom_.number_integer(v); }
    bool number_unsigned(number_unsigned_t v) { return dom_.number_unsigned(v); }
    bool number_float(number_float_t v, const string_t& s) { return dom_.number_float(v, s); }
    bool string(string_t& v) { return dom_.string(v); }
    bool binary(binary_t& v) { return dom_.binary(v); }
    bool key(string_t& v) { return dom_.key(v); }
    bool start_object(std::size_t n) { return deeper() && dom_.start_object(n); }
    bool end_object() { return shallower() && dom_.end_object(); }
    bool start_array(std::size_t n) { return deeper() && dom_.start_array(n); }
    bool end_array() { return shallower() && dom_.end_array(); }
    // A template, as the library's own: it throws what it is given as its own type (a parse error
    // passed on as the base exception would be thrown as that, and read as a number out of range).
    template <class Exception>
    bool parse_error(std::size_t at, const std::string& token, const Exception& e) {
        return dom_.parse_error(at, token, e);
    }

private:
    // `depth_` counts the arrays and objects around the one that starts.
    bool deeper() {
        if (depth_ >= kMaxDepth) throw TooDeep{};
        ++depth_;
        return true;
    }
    bool shallower() {
        --depth_;
        return true;
    }
    nlohmann::detail::json_sax_dom_parser<nlohmann::json> dom_;
    int depth_ = 0;
};

}  // namespace

std::string parseFailure(const nlohmann::json::exception* e, bool tooDeep) {
    if (tooDeep || !e) return "arrays and objects nest deeper than " + std::to_string(kMaxDepth) + " levels";
    // Drop the library's "[json.exception.parse_error.101] " tag; the rest names line and column.
    std::string what = e->what();
    if (const auto tag = what.find("] "); what.rfind("[json.exception", 0) == 0 && tag != std::string::npos)
        what.erase(0, tag + 2);
    what = escapeControl(what);  // it quotes what it last read
    // A number no double holds (1e400) is the one other thing the parser refuses.
    if (!dynamic_cast<const nlohmann::json::parse_error*>(e)) what += " (a number larger than a double holds)";
    return what;
}

bool parseJson(std::string_view text, nlohmann::json& out, std::string& error) {
    nlohmann::json doc;
    DepthLimitedBuilder builder(doc);
    if (!parseWith(text, builder, error)) return false;
    out = std::move(doc);  // `out` is left as it was when the text is refused
    return true;
}

bool readTextFile(const std::filesystem::path& file, std::string& out, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        error = "the file does not exist";
        return false;
    }
    // A C stream without a buffer of its own: the reads below go straight into the string, and a
    // stream buffer (or a file stream's locale and buffer set-up) would only be made and freed.
    struct Close {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    const std::unique_ptr<std::FILE, Close> in(std::fopen(file.c_str(), "rb"));
    if (!in) {
        error = "cannot open the file for reading";
        return false;
    }
    std::setvbuf(in.get(), nullptr, _IONBF, 0);
    // Read in blocks: the size on disk is only a first guess (a file may change while it is read),
    // so reading goes on to the end whatever it said.
    out.clear();
    const auto size = std::filesystem::file_size(file, ec);
    std::size_t have = 0;
    out.resize(ec ? std::size_t{1} << 16 : static_cast<std::size_t>(size) + 1);
    while (const std::size_t got = std::fread(out.data() + have, 1, out.size() - have, in.get())) {
        have += got;
        if (have == out.size()) out.resize(out.size() * 2);
    }
    if (std::ferror(in.get())) {
        error = "cannot read the file";
        return false;
    }
    out.resize(have);
    return true;
}

const char* describe(const nlohmann::json& v) {
    using K = Node::Kind;
    Node n;
    switch (v.type()) {
        case nlohmann::json::value_t::boolean: n.kind = K::Bool; break;
        case nlohmann::json::value_t::number_integer: n.kind = K::Integer; break;
        case nlohmann::json::value_t::number_unsigned: n.kind = K::Unsigned; break;
        case nlohmann::json::value_t::number_float: n.kind = K::Float; break;
        case nlohmann::json::value_t::string: n.kind = K::String; break;
        case nlohmann::json::value_t::array: n.kind = K::Array; break;
        case nlohmann::json::value_t::object: n.kind = K::Object; break;
        default: break;
    }
    return Value(&n).describe();
}

}  // namespace engine::content::detail
