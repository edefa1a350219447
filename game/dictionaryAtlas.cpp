/*
 * Loads two word lists once, while the atlas is constructed, and then answers lookups and random
 * draws from them. Each query first turns its dictionary id into a list through `list()`, where an
 * unknown id and a list that failed to load both end as null and give the query's empty answer.
 * Searches use a lower-case key, while drawn words and records go out in capitals through
 * `gameSpelling`. The queries leave the lists as they were loaded.
 */
#include "game/dictionaryAtlas.h"

#include "lib/tarnwickLib.h"

namespace game {

namespace {

constexpr const char* kFile = "dictionaryAtlas";

// Changes only the ASCII letters A to Z, whatever the locale; other bytes pass through as they
// are, so "Cat-7" becomes "cat-7".
std::string lowered(std::string_view word) {
    std::string out(word);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// The entry as the game takes it: its words in capitals.
nlohmann::json gameRecord(const WordEntryView& entry) {
    nlohmann::json record = entry.toJson();
    // A field that is missing or holds something other than a string is left alone, so an entry
    // without a referenceWord needs no special case.
    for (const char* key : {"word", "referenceWord"}) {
        if (auto it = record.find(key); it != record.end() && it->is_string()) {
            *it = dictionaryAtlas::gameSpelling(it->get<std::string>());
        }
    }
    return record;
}

}  // namespace

std::string dictionaryAtlas::gameSpelling(std::string_view listWord) {
    std::string out(listWord);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

// `options_` is filled before the body runs because `load` reads the paths from it. The order of
// the two loads is also the order of their lines in `loadError_`.
dictionaryAtlas::dictionaryAtlas(dictionaryAtlasOptions options) : options_(std::move(options)) {
    wordListLength7_ = load(options_.wordListLength7FileName, dictionaryIds::wordListLength7);
    master_ = load(options_.masterFileName, dictionaryIds::master);
}

WordList::LoadOptions dictionaryAtlas::loadOptionsFor(
    std::string_view dictionaryId, std::function<void(const std::string&)> onError) {
    WordList::LoadOptions loadOptions;
    loadOptions.checkSorted = dictionaryId == dictionaryIds::master;
    loadOptions.onError = std::move(onError);
    return loadOptions;
}

std::optional<WordList> dictionaryAtlas::load(const std::string& fileName,
                                              std::string_view dictionaryId) {
    // The strings are simply joined, so dataPath has to end with its separator: "assets/data/" and
    // "masterDictionary.txt" give "assets/data/masterDictionary.txt". The error message below
    // shows this relative path, without the resource directory.
    const std::string relative = options_.dataPath + fileName;
    // Problems the loader reports through this callback are only logged; `loadError_` grows only
    // when no list comes back at all.
    const WordList::LoadOptions loadOptions = loadOptionsFor(
        dictionaryId,
        [](const std::string& message) { tarnwickLib::printError(message, kFile, "new()"); });
    std::optional<WordList> list =
        WordList::load(options_.resourceDirectory / relative, loadOptions);
    if (!list) {
        // A missing list is a fault of the installation, not of the program: it is reported to
        // the caller (see loadError) rather than raised.
        const std::string message = "Could not open file: " + relative;
        tarnwickLib::printError(message, kFile, "new()");
        loadError_ += (loadError_.empty() ? "" : "\n") + message;
    }
    return list;
}

const WordList* dictionaryAtlas::list(std::string_view dictionaryId) const {
    const std::optional<WordList>* slot = nullptr;
    if (dictionaryId == dictionaryIds::master) {
        slot = &master_;
    } else if (dictionaryId == dictionaryIds::wordListLength7) {
        slot = &wordListLength7_;
    }
    // `slot` stays null for an unknown id. Otherwise the first star reaches the optional and the
    // second the list inside it, so the pointer refers to the atlas's own member and must not
    // outlive the atlas.
    return slot != nullptr && slot->has_value() ? &**slot : nullptr;
}

bool dictionaryAtlas::isWord(std::string_view dictionaryId, std::string_view word) const {
    const WordList* l = list(dictionaryId);
    return l != nullptr && l->find(lowered(word)).has_value();
}

// An empty list is turned away first, since the range 1 to 0 holds no number to draw. Draws count
// from 1 and indexes from 0: with five entries a draw of 5 gives index 4. A supplied `randomInt`
// has to stay within 1 to n, as its result is not checked.
std::optional<size_t> dictionaryAtlas::drawIndex(const WordList& l) const {
    if (l.empty())
        return std::nullopt;
    const auto n = static_cast<std::int64_t>(l.size());
    const std::int64_t drawn =
        options_.randomInt ? options_.randomInt(1, n) : tarnwickLib::randomInt(1, n);
    return static_cast<size_t>(drawn - 1);
}

std::string dictionaryAtlas::getRandomWord(std::string_view dictionaryId) const {
    const WordList* l = list(dictionaryId);
    if (l == nullptr)
        return {};
    const std::optional<size_t> index = drawIndex(*l);
    if (!index)
        return {};
    const std::string_view word = l->word(*index);
    tarnwickLib::printInfo("Selected random word = '" + std::string(word), kFile,
                           "getRandomWord()");
    return dictionaryAtlas::gameSpelling(word);
}

std::optional<nlohmann::json> dictionaryAtlas::getRandomWordEntry(
    std::string_view dictionaryId) const {
    const WordList* l = list(dictionaryId);
    if (l == nullptr)
        return std::nullopt;
    const std::optional<size_t> index = drawIndex(*l);
    if (!index)
        return std::nullopt;
    WordEntryView entry = l->entry(*index);
    // The one-line text serves the log alone, so it is not built while logging is off.
    if (tarnwickLib::isLoggingEnabled()) {
        tarnwickLib::printInfo("Selected random word entry = '" + entry.toOneLineText(), kFile,
                               "getRandomWordEntry()");
    }
    return gameRecord(entry);
}

std::optional<nlohmann::json> dictionaryAtlas::getWordEntry(std::string_view dictionaryId,
                                                            std::string_view word) const {
    const WordList* l = list(dictionaryId);
    const std::string key = lowered(word);
    // An index exists only if the list does, so passing the test below also means that `l` is not
    // null.
    const std::optional<size_t> index = l != nullptr ? l->find(key) : std::nullopt;
    if (!index) {
        tarnwickLib::printInfo("Could not find word: '" + std::string(word) +
                                   " in dictionary with id: " + std::string(dictionaryId),
                               kFile, "getWordEntry()");
        return std::nullopt;
    }
    WordEntryView entry = l->entry(*index);
    if (tarnwickLib::isLoggingEnabled()) {
        tarnwickLib::printInfo("wordEntry = '" + entry.toOneLineText(), kFile, "getWordEntry()");
    }
    return gameRecord(entry);
}

size_t dictionaryAtlas::getDictionaryLength(std::string_view dictionaryId) const {
    const WordList* l = list(dictionaryId);
    // 0 can mean an unknown id, an absent list or a list without entries.
    return l != nullptr ? l->size() : 0;
}

const WordList* dictionaryAtlas::getDictionaryReference(std::string_view dictionaryId) const {
    return list(dictionaryId);
}

}  // namespace game
