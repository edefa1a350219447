#pragma once
// The game's two word lists in memory: the master dictionary that judges the player's words and
// supplies definitions, and the pool of seven-letter puzzle words.
//
// The list files keep their words in lower case; the game spells words in capitals. The atlas is
// where the two meet, and the one place that changes the case: a word handed to it is found in
// any case, and every word it hands out is in capitals (a drawn word, an entry's "word" and
// "referenceWord", and through gameSpelling the anagram finder's words).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "game/wordList.h"

namespace game {

namespace dictionaryIds {
inline constexpr std::string_view master = "master";
inline constexpr std::string_view wordListLength7 = "wordListLength7";
}  // namespace dictionaryIds

struct dictionaryAtlasOptions {
    // The app's read-only resource directory; the lists are under dataPath inside it.
    std::filesystem::path resourceDirectory = ".";
    // Folder of the word lists, relative to the resource directory.
    std::string dataPath = "assets/data/";
    std::string wordListLength7FileName = "wordListLength7.txt";
    std::string masterFileName = "masterDictionary.txt";
    // A uniform whole number from lo to hi inclusive, for every draw; the program's one random
    // generator (tarnwickLib::randomInt) when empty.
    std::function<std::int64_t(std::int64_t lo, std::int64_t hi)> randomInt{};
};

class dictionaryAtlas {
  public:
    // Loads the seven-letter list, then the master list. A list whose file cannot be opened is
    // logged, left absent (its lookups find nothing, its length is 0) and reported by
    // isLoaded() and loadError(); a missing list never throws.
    explicit dictionaryAtlas(dictionaryAtlasOptions options);

    // Whether both lists were loaded.
    bool isLoaded() const { return wordListLength7_.has_value() && master_.has_value(); }
    // Why a list is absent, naming its file ("Could not open file: assets/data/..."), one line
    // per absent list; "" when both loaded.
    const std::string& loadError() const { return loadError_; }

    // The options the atlas loads a list with: the master list is checked for strictly
    // ascending order, the seven-letter list is not; problems go to `onError`. The load
    // benchmark uses the same options, so it measures the game's own load.
    static WordList::LoadOptions loadOptionsFor(std::string_view dictionaryId,
                                                std::function<void(const std::string&)> onError);

    // A list's word as the game spells it, in capitals. The anagram finder hands its words out
    // through this too, so that a word leaves the lists in one case only.
    static std::string gameSpelling(std::string_view listWord);

    // Whether the word (any case) is a word of the list.
    bool isWord(std::string_view dictionaryId, std::string_view word) const;
    // The word, in capitals, of an entry drawn uniformly from the whole list ("" when the list
    // is empty).
    std::string getRandomWord(std::string_view dictionaryId) const;
    // The record of an entry drawn the same way (its fields as in the file, the words in
    // capitals), or nothing when the list is empty.
    std::optional<nlohmann::json> getRandomWordEntry(std::string_view dictionaryId) const;
    // The record of the entry of the word (any case), as above, or nothing.
    std::optional<nlohmann::json> getWordEntry(std::string_view dictionaryId,
                                               std::string_view word) const;
    size_t getDictionaryLength(std::string_view dictionaryId) const;
    // The list itself, shared (nullptr when the id is unknown or the list is absent).
    const WordList* getDictionaryReference(std::string_view dictionaryId) const;

  private:
    const WordList* list(std::string_view dictionaryId) const;
    std::optional<size_t> drawIndex(const WordList& list) const;
    std::optional<WordList> load(const std::string& fileName, std::string_view dictionaryId);

    dictionaryAtlasOptions options_;
    std::optional<WordList> wordListLength7_;
    std::optional<WordList> master_{};
    std::string loadError_{};
};

}  // namespace game
