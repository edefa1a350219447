/*
 * Checks the search for words that a set of letters can spell, and the one-way letter comparison
 * beside it. Small hand-written lists pin down the edge cases; then a large random list is
 * searched both by the finder and by a plain counting routine, and the two answers must agree in
 * content and order. The finder is given only the address of a local word list, so the list has to
 * outlive it.
 */
#include "game/anagramFinder.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

#include "game/dictionaryAtlas.h"
#include "game/wordList.h"

namespace {

using game::anagramFinder;
using game::WordList;

// The words go into the JSON text unescaped, so they must not contain quotes or backslashes.
WordList listOf(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& w : words)
        text += "{\"word\":\"" + w + "\"}\n";
    return WordList::parse(text, "words", {});
}

TEST(AnagramFinder, FindsWhatTheLettersSpell) {
    const WordList list = listOf({"a", "ab", "aba", "abb", "baa", "bad", "dab", "dabs", "stab"});
    anagramFinder finder({.dictionaryRef = &list});
    struct Case {
        std::string letters;
        std::optional<int> length;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"aab", {}, {"ABA", "BAA"}},  // each letter only as often as it occurs, in capitals
        {"AAB", {}, {"ABA", "BAA"}},  // letters in any case
        {"ab", {}, {}},               // nothing under three letters
        {"badsa", {}, {"ABA", "BAA", "BAD", "DAB", "DABS"}},  // list order across lengths
        {"badsa", 4, {"DABS"}},
        {"badsa", 3, {"ABA", "BAA", "BAD", "DAB"}},
        {"badsa", 2, {}},
        {"badsa", 9, {}},
        {"dabs", 4, {"DABS"}},  // the source word itself
        {"", {}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(finder.findAllWords(c.letters, c.length), c.expected) << c.letters;
    }

    const WordList empty = listOf({});
    EXPECT_TRUE(anagramFinder({.dictionaryRef = &empty}).findAllWords("letters").empty());
}

TEST(AnagramFinder, IsSameLettersComparesCountsOneWay) {
    // Each letter of a must occur in b at least as often, and letters left over in b do not
    // matter. So abc against abcd holds and the reverse does not, and aab fails against abb for
    // its second a.
    struct Case {
        std::string a, b;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"abc", "abcd", true}, {"abcd", "abc", false},     {"ABC", "cab", true},
        {"aab", "abb", false}, {"listen", "silent", true}, {"", "x", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(anagramFinder::isSameLetters(c.a, c.b), c.expected) << c.a << " / " << c.b;
    }
}

// The letter-mask index must give exactly what counting every word's letters gives.
TEST(AnagramFinder, MatchesTheCountingPassOnARandomList) {
    // A fixed seed gives the same words and queries on every run, so a failure can be repeated.
    std::mt19937 rng(7);
    std::vector<std::string> words;
    for (int i = 0; i < 3000; ++i) {
        std::string w;
        const int n = 1 + static_cast<int>(rng() % 9);
        for (int k = 0; k < n; ++k)
            w += static_cast<char>('a' + rng() % 8);
        if (rng() % 50 == 0)
            w += '-';  // a character outside a to z
        words.push_back(w);
    }
    // std::unique drops only adjacent duplicates, hence the sort before it.
    std::sort(words.begin(), words.end());
    words.erase(std::unique(words.begin(), words.end()), words.end());
    const WordList list = listOf(words);
    anagramFinder finder({.dictionaryRef = &list});

    auto counting = [&](const std::string& letters, std::optional<int> length) {
        std::map<char, int> have;
        for (char c : letters)
            ++have[c];
        std::vector<std::string> out;
        // Walking the words in list order matters, since ASSERT_EQ on the two vectors also
        // compares order.
        for (const std::string& w : words) {
            if (w.size() > letters.size() || w.size() < 3)
                continue;
            if (length && static_cast<int>(w.size()) != *length)
                continue;
            std::map<char, int> need;
            for (char c : w)
                ++need[c];
            bool ok = true;
            for (auto [c, n] : need)
                ok = ok && have[c] >= n;
            if (ok)
                out.push_back(game::dictionaryAtlas::gameSpelling(w));
        }
        return out;
    };
    for (int q = 0; q < 200; ++q) {
        std::string letters;
        for (int k = 0; k < 7; ++k)
            letters += static_cast<char>('a' + rng() % 8);
        // Every tenth q is even, so a query with the dash runs without a length limit.
        if (q % 10 == 0)
            letters += '-';
        const std::optional<int> length = q % 2 ? std::optional<int>(7) : std::nullopt;
        ASSERT_EQ(finder.findAllWords(letters, length), counting(letters, length)) << letters;
    }
}

}  // namespace
