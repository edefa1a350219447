/*
 * Finds the dictionary words that a set of letters can spell. The constructor sorts the list's
 * words into buckets by length and stores a letter mask for each; findAllWords() walks the buckets
 * in range, drops words by mask, and counts letters just for those left. The buckets hold
 * positions and not text, so the list must outlive the finder and keep its order.
 */
#include "game/anagramFinder.h"

#include <algorithm>
#include <array>

#include "game/dictionaryAtlas.h"
#include "game/wordList.h"

namespace game {

namespace {

// The first bit above the 26 letter bits 0 to 25.
constexpr uint32_t kOtherBit = 1u << 26;

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// "cab" gives bits 0, 1 and 2, that is 7; repeats add nothing. A capital sets kOtherBit, which is
// why findAllWords() lowers its letters first.
uint32_t letterMask(std::string_view word) {
    uint32_t mask = 0;
    for (char c : word) {
        mask |= c >= 'a' && c <= 'z' ? 1u << (c - 'a') : kOtherBit;
    }
    return mask;
}

using Counts = std::array<uint16_t, 256>;

// Whether the characters of `word` all occur in `available` often enough.
bool fits(std::string_view word, const Counts& available) {
    Counts used{};
    for (char c : word) {
        // char may be signed, and a negative value would index outside the table.
        const auto b = static_cast<unsigned char>(c);
        if (++used[b] > available[b])
            return false;
    }
    return true;
}

Counts countLowered(std::string_view text) {
    Counts counts{};
    for (char c : text)
        ++counts[static_cast<unsigned char>(lowerAscii(c))];
    return counts;
}

}  // namespace

anagramFinder::anagramFinder(anagramFinderOptions options) : list_(options.dictionaryRef) {
    if (list_ == nullptr)
        return;
    for (size_t i = 0; i < list_->size(); ++i) {
        const std::string_view word = list_->word(i);
        if (word.size() < 3)
            continue;  // never returned
        // The index is the length itself, so a word of 9 characters needs 10 buckets; lengths
        // without words keep empty ones.
        if (byLength_.size() <= word.size())
            byLength_.resize(word.size() + 1);
        LengthBucket& bucket = byLength_[word.size()];
        bucket.masks.push_back(letterMask(word));
        bucket.positions.push_back(static_cast<uint32_t>(i));
    }
}

std::vector<std::string> anagramFinder::findAllWords(std::string_view letters,
                                                     std::optional<int> specificWordLength) const {
    std::vector<std::string> result;
    if (list_ == nullptr)
        return result;

    std::string lower(letters);
    for (char& c : lower)
        c = lowerAscii(c);
    const Counts available = countLowered(lower);
    const uint32_t allowed = letterMask(lower);

    size_t minLength = 3;
    // With no buckets this is 0, below minLength, so the loop does not run.
    size_t maxLength = std::min(lower.size(), byLength_.empty() ? 0 : byLength_.size() - 1);
    if (specificWordLength) {
        if (*specificWordLength < 3)
            return result;
        // A length beyond the range leaves minLength above maxLength: 9 asked of 7 letters gives 9
        // and 7, and so no words.
        minLength = std::max(minLength, static_cast<size_t>(*specificWordLength));
        maxLength = std::min(maxLength, static_cast<size_t>(*specificWordLength));
    }

    std::vector<uint32_t> found;
    for (size_t length = minLength; length <= maxLength; ++length) {
        const LengthBucket& bucket = byLength_[length];
        const uint32_t* masks = bucket.masks.data();
        const size_t n = bucket.masks.size();
        for (size_t k = 0; k < n; ++k) {
            // With the letters "abc" allowed is 7; "bad" has mask 11, and 11 & ~7 leaves bit 3, so
            // it is skipped. "abba" passes here and fails in fits(), which sees the second 'a'.
            if ((masks[k] & ~allowed) != 0)
                continue;
            const uint32_t position = bucket.positions[k];
            if (fits(list_->word(position), available))
                found.push_back(position);
        }
    }
    // Buckets are walked length by length; the callers expect list order.
    std::sort(found.begin(), found.end());
    result.reserve(found.size());
    for (uint32_t position : found)
        result.push_back(dictionaryAtlas::gameSpelling(list_->word(position)));
    return result;
}

bool anagramFinder::isSameLetters(std::string_view a, std::string_view b) {
    std::string lowerA(a);
    for (char& c : lowerA)
        c = lowerAscii(c);
    // The test runs one way: "ab" fits into "abc", but "abc" does not fit into "ab".
    return fits(lowerA, countLowered(b));
}

}  // namespace game
