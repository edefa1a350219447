/*
 * Checks the text helpers: splitting, capitalising, trimming, replacing one character and encoding
 * for a web query. Each test is a small table or list of calls with exact results, and none needs
 * shared state or a log.
 */
#include <gtest/gtest.h>

#include "lib/tarnwickLib.h"

namespace tl = tarnwickLib;

using Pieces = std::vector<std::string>;

// A separator found n times gives n + 1 pieces, so empty text still gives one empty piece. An
// empty separator gives no list at all.
TEST(Explode, SplitsAtPlainSeparatorKeepingEmptyPieces) {
    const struct {
        const char* separator;
        const char* text;
        std::optional<Pieces> pieces;
    } cases[] = {
        {".", "gameModes.classic.highScore", Pieces{"gameModes", "classic", "highScore"}},
        {".", "a..b", Pieces{"a", "", "b"}},
        {".", ".a.", Pieces{"", "a", ""}},
        {".", "word", Pieces{"word"}},
        {".", "", Pieces{""}},
        {"%d", "1%d2%d", Pieces{"1", "2", ""}},  // not a pattern
        {"--", "a--b-c", Pieces{"a", "b-c"}},
        {"", "abc", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tl::explode(c.separator, c.text), c.pieces) << c.separator << " / " << c.text;
    }
}

// The last case starts with a two-byte UTF-8 letter, which must come back byte for byte.
TEST(Strings, FirstToUpperOnlyRaisesALowerCaseFirstLetter) {
    const std::pair<const char*, const char*> cases[] = {
        {"zen", "Zen"}, {"Zen", "Zen"}, {"1st", "1st"},
        {"", ""},       {"a", "A"},     {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(tl::firstToUpper(in), out) << in;
    }
}

// White space inside the text stays; text made only of white space becomes empty whichever side is
// asked for.
TEST(Strings, TrimRemovesWhiteSpaceOnTheAskedSides) {
    const struct {
        const char* in;
        const char* both;
        const char* left;
        const char* right;
    } cases[] = {
        {"  a b \t\n", "a b", "a b \t\n", "  a b"},
        {" \t \r\n ", "", "", ""},
        {"x", "x", "x", "x"},
        {"", "", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tl::trim(c.in), c.both);
        EXPECT_EQ(tl::triml(c.in), c.left);
        EXPECT_EQ(tl::trimr(c.in), c.right);
    }
}

// Positions run from 1 to the length. 0 and 4 lie outside "abc" and leave it unchanged.
TEST(Strings, ReplaceCharCountsFromOneAndTakesAnyText) {
    EXPECT_EQ(tl::replaceChar("abc", 1, "X"), "Xbc");
    EXPECT_EQ(tl::replaceChar("abc", 3, "XYZ"), "abXYZ");
    EXPECT_EQ(tl::replaceChar("abc", 2, ""), "ac");
    EXPECT_EQ(tl::replaceChar("abc", 0, "X"), "abc");
    EXPECT_EQ(tl::replaceChar("abc", 4, "X"), "abc");
}

// A space becomes "+", so a real plus has to become "%2B" to stay distinct. A lone line feed is
// written as the pair "%0D%0A", and letters beyond ASCII are encoded byte by byte.
TEST(UrlEncode, EncodesForAWebQuery) {
    const std::pair<const char*, const char*> cases[] = {
        {"a b&c", "a+b%26c"},
        {"\n", "%0D%0A"},
        {"line1\nline2", "line1%0D%0Aline2"},
        {"A-z_0.9~", "A-z_0.9~"},
        {"100%+#/?", "100%25%2B%23%2F%3F"},
        {"\xC3\xA9", "%C3%A9"},
        {"", ""},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(tl::urlEncode(in), out) << in;
    }
}
