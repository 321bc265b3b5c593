// Guarded integers and salted digests: SafeInt keeps only offset and sum, wraps like a 32-bit int and
// draws a new offset per result; CVMD5 digests bytes and UTF-16 text (as UTF-8) against known MD5s.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "game/services/cvmd5.h"
#include "game/services/safe_int.h"

using game::CVMD5;
using game::SafeInt;

namespace {

TEST(Digest, TextIsDigestedAsItsUtf8Bytes) {
    struct Case {
        std::u16string text;
        const char* md5;  // of the UTF-8 bytes, from an independent MD5
    };
    const std::vector<Case> cases{
        {u"", "d41d8cd98f00b204e9800998ecf8427e"},
        {u"\u00e9", "66ddcd97cfdeabb2f6fb8a999b4bc76f"},                        // C3 A9
        {u"\U0001F600", "2a02eac39d716a70ecf37579185927b6"},                    // a surrogate pair: F0 9F 98 80
        {std::u16string{u'a', char16_t(0xD83D), u'b'}, "ff6405018d5ab2642e35fdba389b7c51"},  // lone high: EF BF BD
        {std::u16string{u'a', char16_t(0xDE00), u'b'}, "ff6405018d5ab2642e35fdba389b7c51"},  // lone low
    };
    for (const Case& c : cases) EXPECT_EQ(CVMD5::MD5Sum(c.text), c.md5) << c.text.size();
}

TEST(Digest, BytesGiveThirtyTwoLowercaseDigits) {
    const std::vector<std::uint8_t> bytes{0xC3, 0xA9};
    EXPECT_EQ(CVMD5::MD5Sum(bytes), "66ddcd97cfdeabb2f6fb8a999b4bc76f");
    EXPECT_EQ(CVMD5::MD5Sum(std::span<const std::uint8_t>{}), "d41d8cd98f00b204e9800998ecf8427e");
    const std::string fox = "The quick brown fox jumps over the lazy dog";
    EXPECT_EQ(CVMD5::MD5Sum(std::span(reinterpret_cast<const std::uint8_t*>(fox.data()), fox.size())),
              "9e107d9d372bb6826bd81d3542a419d6");
    // A digest whose first byte is 0x00 keeps its two leading zeros.
    EXPECT_EQ(CVMD5::MD5Sum(u"mj"), "007de96adfa8b36dc2c8dd268d039129");
}

TEST(Digest, EncodeDigestsTextReversedCopyAndSalt) {
    EXPECT_EQ(CVMD5::MD5Encode(std::nullopt), std::nullopt);
    // Empty text: the salt alone.
    EXPECT_EQ(CVMD5::MD5Encode(u""), "33a713b487b1706265ede064a46abbc3");
    EXPECT_EQ(CVMD5::MD5Encode(u"abc"), "a16a2f8038c60696f2d279f71f670c56");  // "abc" "cba" salt
    // The reversed copy reverses the pair's two halves too, leaving two unpaired surrogates.
    EXPECT_EQ(CVMD5::MD5Encode(u"\U0001F600"), "aa3bfd0fe6961da4e3542623e79afd27");
}

class SafeInts : public ::testing::Test {
protected:
    engine::Engine engine{{1.0 / 60.0, 11}};
};

TEST_F(SafeInts, ReadsBackItsValueEveryWay) {
    for (int v : {5, 0, -7, INT_MAX, INT_MIN}) {
        const SafeInt s(v);
        EXPECT_EQ(s.GetValue(), v);
        EXPECT_EQ(static_cast<int>(s), v);
        EXPECT_EQ(s.ToString(), std::to_string(v));
        EXPECT_GE(s.offset, -100000);
        EXPECT_LT(s.offset, 100000);
    }
    EXPECT_EQ(SafeInt().GetValue(), 0);
}

TEST_F(SafeInts, TheWordsInMemoryAreNotThePlainValue) {
    const SafeInt a(5), b(5);
    EXPECT_NE(a.offset, b.offset);
    EXPECT_NE(a.value, b.value);
    // The offset comes from the shared generator, over the whole range.
    engine.random().queue(-100000);
    engine.random().queue(99999);
    const SafeInt low(5), high(5);
    EXPECT_EQ(low.offset, -100000);
    EXPECT_EQ(low.value, -99995);
    EXPECT_EQ(high.offset, 99999);
    EXPECT_EQ(high.value, 100004);
}

TEST_F(SafeInts, ArithmeticWrapsAndDrawsANewOffset) {
    struct Case {
        int left, right, sum;
    };
    for (const Case& c : {Case{2, 3, 5}, Case{INT_MAX, 1, INT_MIN}, Case{INT_MIN, -1, INT_MAX}, Case{-4, 4, 0}}) {
        engine.random().queue(123);
        engine.random().queue(-77);
        engine.random().queue(-100000);
        const SafeInt sum = SafeInt(c.left) + SafeInt(c.right);
        EXPECT_EQ(sum.GetValue(), c.sum) << c.left << " + " << c.right;
        EXPECT_EQ(sum.offset, -100000);
    }

    SafeInt top(INT_MAX);
    engine.random().queue(99999);
    const SafeInt old = top++;
    EXPECT_EQ(old.GetValue(), INT_MAX);
    EXPECT_EQ(top.GetValue(), INT_MIN);
    EXPECT_EQ(top.offset, 99999);
    --top;
    EXPECT_EQ(top.GetValue(), INT_MAX);
    SafeInt n(0);
    EXPECT_EQ((++n).GetValue(), 1);
    EXPECT_EQ((n--).GetValue(), 1);
    EXPECT_EQ(n.GetValue(), 0);
}

TEST_F(SafeInts, DisposeZeroesBothWords) {
    SafeInt s(4242);
    s.Dispose();
    EXPECT_EQ(s.offset, 0);
    EXPECT_EQ(s.value, 0);
    EXPECT_EQ(s.GetValue(), 0);
    EXPECT_EQ(s.ToString(), "0");
}

}  // namespace
