#include "engine/content/document.h"

#include <algorithm>
#include <cstring>

#include "engine/content/json_file.h"

namespace engine::content::detail {

const Node* Node::find(std::string_view k) const {
    if (kind != Kind::Object) return nullptr;
    const Node* end = items + size;
    const Node* at = std::lower_bound(items, end, k, [](const Node& m, std::string_view wanted) { return m.key < wanted; });
    return at != end && at->key == k ? at : nullptr;
}

namespace {

/// Receives the library parser's values. Each value is pushed on a stack as it comes; when an
/// array or object ends, its elements (the top of the stack) move to the document's nodes in one
/// block, the members of an object first put in key order with one per key.
class DocumentBuilder {
public:
    using number_integer_t = nlohmann::json::number_integer_t;
    using number_unsigned_t = nlohmann::json::number_unsigned_t;
    using number_float_t = nlohmann::json::number_float_t;
    using string_t = nlohmann::json::string_t;
    using binary_t = nlohmann::json::binary_t;

    DocumentBuilder(std::vector<Node>& nodes, char* chars) : nodes_(nodes), chars_(chars) {}

    bool null() {
        push(Node::Kind::Null);
        return true;
    }
    bool boolean(bool v) {
        push(Node::Kind::Bool).boolean = v;
        return true;
    }
    bool number_integer(number_integer_t v) {
        push(Node::Kind::Integer).integer = v;
        return true;
    }
    bool number_unsigned(number_unsigned_t v) {
        push(Node::Kind::Unsigned).unsignedInteger = v;
        return true;
    }
    bool number_float(number_float_t v, const string_t&) {
        push(Node::Kind::Float).number = v;
        return true;
    }
    bool string(string_t& v) {
        Node& n = push(Node::Kind::String);
        n.chars = copy(v);
        n.size = v.size();
        return true;
    }
    bool binary(binary_t&) { return null(); }  // JSON text has none
    bool key(string_t& v) {
        key_ = std::string_view(copy(v), v.size());
        return true;
    }
    bool start_object(std::size_t) { return open(Node::Kind::Object); }
    bool start_array(std::size_t) { return open(Node::Kind::Array); }
    bool end_object() { return close(true); }
    bool end_array() { return close(false); }
    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception& e) {
        throw e;  // as the library's own document builder does
    }

    /// The one value left once the text is read.
    [[nodiscard]] const Node& result() const { return stack_.front(); }

private:
    Node& push(Node::Kind kind) {
        Node& n = stack_.emplace_back();
        n.kind = kind;
        n.key = key_;
        key_ = {};
        return n;
    }
    const char* copy(const string_t& s) {
        char* at = chars_;
        std::memcpy(at, s.data(), s.size());
        chars_ += s.size();
        return at;
    }
    bool open(Node::Kind kind) {
        if (starts_.size() >= static_cast<std::size_t>(kMaxDepth)) throw TooDeep{};
        push(kind);
        starts_.push_back(stack_.size());
        return true;
    }
    bool close(bool object) {
        const std::size_t start = starts_.back();
        starts_.pop_back();
        auto first = stack_.begin() + static_cast<std::ptrdiff_t>(start);
        auto last = stack_.end();
        if (object) last = keyOrder(first, last);
        Node& container = stack_[start - 1];
        container.first = nodes_.size();
        container.size = static_cast<std::size_t>(last - first);
        nodes_.insert(nodes_.end(), first, last);
        stack_.resize(start);
        return true;
    }
    /// Sorts the members by key, keeping the last of each key; answers the new end.
    static std::vector<Node>::iterator keyOrder(std::vector<Node>::iterator first, std::vector<Node>::iterator last) {
        auto byKey = [](const Node& a, const Node& b) { return a.key < b.key; };
        if (std::is_sorted(first, last, byKey)) {
            if (std::adjacent_find(first, last, [](const Node& a, const Node& b) { return a.key == b.key; }) == last)
                return last;
        } else if (last - first <= 16) {
            // Insertion sort: stable, and an entry has a handful of members.
            for (auto i = first + 1; i < last; ++i)
                for (auto j = i; j > first && byKey(*j, *(j - 1)); --j) std::iter_swap(j, j - 1);
        } else {
            std::stable_sort(first, last, byKey);
        }
        // Equal keys are now together in file order: the last of each run stays.
        auto out = first;
        for (auto i = first; i < last; ++i) {
            if (i + 1 < last && (i + 1)->key == i->key) continue;
            *out++ = *i;
        }
        return out;
    }

    std::vector<Node>& nodes_;
    char* chars_;
    std::vector<Node> stack_;
    std::vector<std::size_t> starts_;  // where the elements of each open array or object begin
    std::string_view key_;
};

}  // namespace

bool parseDocument(std::string_view text, Document& out, std::string& error) {
    out.root_ = Node();
    out.nodes_.clear();
    if (out.charsRoom_ < text.size()) {
        out.chars_.reset(new char[text.size()]);
        out.charsRoom_ = text.size();
    }
    DocumentBuilder builder(out.nodes_, out.chars_.get());
    if (!parseWith(text, builder, error)) {
        out.nodes_.clear();
        return false;
    }
    // Indices become pointers now that the nodes stay where they are.
    auto place = [&](Node& n) {
        if (n.isStructured()) n.items = out.nodes_.data() + n.first;
    };
    out.root_ = builder.result();
    place(out.root_);
    for (Node& n : out.nodes_) place(n);
    return true;
}

bool readDocumentFile(const std::filesystem::path& file, std::string& text, Document& out, std::string& error) {
    return readTextFile(file, text, error) && parseDocument(text, out, error);
}

}  // namespace engine::content::detail
