#pragma once
// Which dictionary words a set of letters spells, and whether one word's letters all occur in
// another's.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

class WordList;

struct anagramFinderOptions {
    // The list searched, shared and not copied (the master list). Only each entry's word is read.
    const WordList* dictionaryRef = nullptr;
};

class anagramFinder {
  public:
    explicit anagramFinder(anagramFinderOptions options);

    // Every word of the list, in list order, of 3 or more characters and no longer than the
    // letters, that the letters (any case) spell using each letter at most as often as it occurs;
    // only words of exactly specificWordLength characters when it is given. The words are spelled
    // as the dictionary atlas hands words out (dictionaryAtlas::gameSpelling: capitals).
    std::vector<std::string> findAllWords(std::string_view letters,
                                          std::optional<int> specificWordLength = {}) const;

    // Whether every character of a occurs in b at least as often (case ignored). For two words of
    // equal length: whether they are anagrams of each other, the same word included.
    static bool isSameLetters(std::string_view a, std::string_view b);

  private:
    // The words of one length: their letter masks and their positions in the list, in list
    // order. A mask has bit i set when the word holds the letter 'a' + i, and bit 26 when it holds
    // any other character. A word whose mask is not inside the letters' mask cannot be spelled,
    // which rules out nearly every word before its letters are counted.
    struct LengthBucket {
        std::vector<uint32_t> masks;
        std::vector<uint32_t> positions;
    };

    const WordList* list_;
    std::vector<LengthBucket> byLength_;  // index = word length
};

}  // namespace game
