/*
 * Runs a table of raw strings through engine::quote and checks for each that escaping an escaped
 * string changes nothing.
 */
#include "engine/core/quote.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Quote, ControlCharactersAreEscapedAndEverythingElseKept) {
    struct Case {
        std::string in, out;
    };
    const std::vector<Case> cases = {
        {"/Canvas/PausePanel", "'/Canvas/PausePanel'"},
        {"two\nlines", "'two\\nlines'"},
        {"cr\r tab\t", "'cr\\r tab\\t'"},
        {std::string("/Hauler\0/Chassis", 16), "'/Hauler\\u0000/Chassis'"},
        {"\x1b[2J\x7f", "'\\u001b[2J\\u007f'"},
        {"caf\xc3\xa9 \\n", "'caf\xc3\xa9 \\n'"},  // UTF-8 and a written backslash stay as they are
        {"", "''"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(engine::quote(c.in), c.out);
        // Holds because the escapes are made of printable characters and a written backslash is
        // kept as it is, so a second pass finds nothing to replace.
        EXPECT_EQ(engine::escapeControl(engine::escapeControl(c.in)), engine::escapeControl(c.in)) << "escaping twice is once";
    }
}

}  // namespace
