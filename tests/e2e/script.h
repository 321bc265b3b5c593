#pragma once
// A run's automation commands, each with an id, and its replies looked up by those ids.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <string>

#include "tests/e2e/process.h"

namespace e2e {

class Script {
public:
    Script& add(const std::string& id, nlohmann::json command) {
        command["id"] = id;
        text_ += command.dump() + "\n";
        return *this;
    }
    [[nodiscard]] const std::string& text() const { return text_; }

private:
    std::string text_;
};

/// The automation commands several runs send.
inline nlohmann::json find(const std::string& path) { return {{"cmd", "find"}, {"path", path}}; }
inline nlohmann::json step(int frames = 1) { return {{"cmd", "step"}, {"frames", frames}}; }
inline nlohmann::json pointer(double x, double y, const char* action) {
    return {{"cmd", "pointer"}, {"x", x}, {"y", y}, {"action", action}};
}

class Replies {
public:
    explicit Replies(const std::string& out) {
        for (const auto& l : lines(out)) {
            nlohmann::json j = nlohmann::json::parse(l, nullptr, false);
            if (j.is_object() && j.contains("id") && j["id"].is_string()) byId_[j["id"].get<std::string>()] = j;
        }
    }
    /// The reply to `id`; a failure (and an empty object) when there was none or it was an error.
    const nlohmann::json& operator[](const std::string& id) const {
        static const nlohmann::json none = nlohmann::json::object();
        auto it = byId_.find(id);
        if (it == byId_.end()) {
            ADD_FAILURE() << "no reply to " << id;
            return none;
        }
        EXPECT_EQ(it->second.value("ok", false), true) << id << ": " << it->second.dump();
        return it->second;
    }
    /// The error of the reply to `id`, which must have been refused.
    [[nodiscard]] std::string error(const std::string& id) const {
        auto it = byId_.find(id);
        if (it == byId_.end()) {
            ADD_FAILURE() << "no reply to " << id;
            return {};
        }
        EXPECT_EQ(it->second.value("ok", true), false) << id << ": " << it->second.dump();
        return it->second.value("error", "");
    }

private:
    std::map<std::string, nlohmann::json> byId_;
};

}  // namespace e2e
