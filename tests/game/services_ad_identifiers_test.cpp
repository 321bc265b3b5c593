// Scrambled identifiers: descrambling, caching, the lengths of the stored values, and that no plain
// identifier is written anywhere in the built program.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <set>
#include <string_view>

#include "engine/core/engine.h"
#include "game/ads/ad_conf.h"
#include "game/ads/encrypt_bytes.h"
#include "game/services/const_string_conf.h"

using game::AdConf;
using game::EncryptBytes;

namespace {

std::vector<std::uint8_t> scramble(const std::string& plain) {
    std::vector<std::uint8_t> out;
    for (char c : plain) out.push_back(static_cast<std::uint8_t>(static_cast<unsigned char>(c) ^ EncryptBytes::kScrambleKey));
    return out;
}

TEST(EncryptBytes, DecodesOnFirstReadAndReturnsTheCachedStringAfter) {
    EncryptBytes e(scramble("unit-42"), std::nullopt);
    EXPECT_FALSE(e.rawVal().has_value()) << "nothing is decoded before the first read";
    const std::string& first = e.RawValue();
    EXPECT_EQ(first, "unit-42");
    EXPECT_EQ(&e.RawValue(), &first) << "the same string object";
    EXPECT_EQ(*e.encryptVal(), scramble("unit-42")) << "the scrambled bytes never change";
}

TEST(EncryptBytes, NullEmptyAndEmptyCacheCases) {
    EncryptBytes none;
    EXPECT_EQ(none.RawValue(), "");
    EncryptBytes empty(std::vector<std::uint8_t>{}, std::nullopt);
    EXPECT_EQ(empty.RawValue(), "");
    EXPECT_EQ(empty.RawValue(), "");
    // An empty cache counts as not yet decoded; a non-empty one is returned as it is.
    EncryptBytes emptyCache(scramble("abc"), std::string());
    EXPECT_EQ(emptyCache.RawValue(), "abc");
    EncryptBytes given(scramble("abc"), std::string("given"));
    EXPECT_EQ(given.RawValue(), "given");
}

TEST(EncryptBytes, HighBytesAreTakenUnsigned) {
    // 0xFF ^ key = 0xA5 and 0x80 ^ key = 0xDA: character codes 165 and 218, never negative.
    const std::uint8_t k = EncryptBytes::kScrambleKey;
    EncryptBytes e(std::vector<std::uint8_t>{0xFF, 0x80, static_cast<std::uint8_t>('A' ^ k), k}, std::nullopt);
    EXPECT_EQ(e.RawValue(), std::string("\xC2\xA5\xC3\x9A" "A") + std::string(1, '\0'));
}

bool allDigits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

/// The publisher's 16 digits of "tvr-app-<16 digits><sep><10 to 13 digits>"; empty for any other shape.
std::string publisherOf(std::string_view id, char sep) {
    constexpr std::string_view prefix = "tvr-app-";
    if (!id.starts_with(prefix) || id.size() < prefix.size() + 17) return {};
    const std::string_view rest = id.substr(prefix.size());
    const std::string_view publisher = rest.substr(0, 16), unit = rest.substr(17);
    if (rest[16] != sep || !allDigits(publisher) || !allDigits(unit) || unit.size() < 10 || unit.size() > 13) return {};
    return std::string(publisher);
}

// The identifiers by the shapes the SDKs need, not a restatement of their table: the app id and the
// three ad units belong to one publisher (the unit ids say so after the app's prefix, with "/" where
// the app id has "~"), no two are the same (a table copied into the wrong member shows), and the video
// SDK's game id is a number. A wrong key or a table cut short breaks the shapes.
TEST(AdConf, OneInstanceWhoseIdentifiersHaveTheShapesTheSdksNeed) {
    engine::Engine engine;  // the instance is the engine's
    AdConf& conf = AdConf::Instance();
    EXPECT_EQ(&AdConf::Instance(), &conf);
    const std::string& app = conf.appId.RawValue();
    const std::string publisher = publisherOf(app, '~');
    ASSERT_FALSE(publisher.empty()) << app;
    std::set<std::string> seen{app};
    for (EncryptBytes* unit : {&conf.adBarUnitId, &conf.adInterstitialUnitId, &conf.adRewardVideoUnitId}) {
        const std::string& id = unit->RawValue();
        EXPECT_EQ(publisherOf(id, '/'), publisher) << id << ": not an ad unit of the app's publisher";
        EXPECT_TRUE(seen.insert(id).second) << id << " is given twice";
    }
    const std::string& game = conf.gameId.RawValue();
    EXPECT_TRUE(allDigits(game) && game.size() >= 5 && game.size() <= 10) << game;
    EXPECT_EQ(game::ConstStringConf::Instance().sample.RawValue().size(), 6u);
}

std::string readAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    std::string bytes(static_cast<std::size_t>(std::max<std::streamoff>(0, in.tellg())), '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

bool contains(const std::string& bytes, const std::string& needle) {
    return std::search(bytes.begin(), bytes.end(), std::boyer_moore_horspool_searcher(needle.begin(), needle.end())) !=
           bytes.end();
}

TEST(AdConf, NoPlainIdentifierIsStoredInTheBuiltProgram) {
    engine::Engine engine;
    AdConf& conf = AdConf::Instance();
    std::vector<std::filesystem::path> files{"/proc/self/exe",
                                             std::filesystem::path(TOVREN_BINARY_DIR) / "game" / "libtovren_game.a"};
    if (std::filesystem::exists(std::filesystem::path(TOVREN_BINARY_DIR) / "bin" / "tovren"))
        files.push_back(std::filesystem::path(TOVREN_BINARY_DIR) / "bin" / "tovren");
    for (const auto& file : files) {
        const std::string bytes = readAll(file);
        ASSERT_FALSE(bytes.empty()) << file;
        for (EncryptBytes* v : {&conf.appId, &conf.adBarUnitId, &conf.adInterstitialUnitId, &conf.adRewardVideoUnitId,
                                &conf.gameId})
            EXPECT_FALSE(contains(bytes, v->RawValue())) << file << " holds a plain identifier";
    }
    // The scan itself works: this test program holds the scrambled table, and the scan finds it.
    const auto& table = *conf.adBarUnitId.encryptVal();
    EXPECT_TRUE(contains(readAll("/proc/self/exe"), std::string(table.begin(), table.end())));
}

}  // namespace
