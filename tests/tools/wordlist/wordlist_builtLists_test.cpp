// Checks the generated word lists that the game loads: their format and the guarantees the
// dictionary lookups and the puzzle draw rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::filesystem::path dataDir() {
    const char* root = std::getenv("BTW_RESOURCE_DIR");
    return std::filesystem::path(root ? root : ".") / "assets" / "data";
}

struct WordList {
    std::string text;
    std::vector<json> entries;  // in file order
};

// Loads a list and records every line that is not one JSON object (nothing is skipped).
WordList load(const std::string& name, std::vector<std::string>& problems) {
    WordList list;
    list.text = readAll(dataDir() / name);
    std::istringstream lines(list.text);
    std::string line;
    std::size_t number = 0;
    while (std::getline(lines, line)) {
        ++number;
        json entry = json::parse(line, nullptr, /*allow_exceptions=*/false);
        if (!entry.is_object()) {
            problems.push_back(name + ":" + std::to_string(number) + " is not a JSON object");
        }
        list.entries.push_back(std::move(entry));
    }
    return list;
}

bool isLowerAz(const std::string& word) {
    return !word.empty() &&
           std::all_of(word.begin(), word.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

class BuiltWordLists : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        master_ = load("masterDictionary.txt", loadProblems_);
        puzzles_ = load("wordListLength7.txt", loadProblems_);
        for (std::size_t i = 0; i < master_.entries.size(); ++i) {
            const json& e = master_.entries[i];
            if (e.is_object() && e.contains("word") && e["word"].is_string()) {
                byWord_[e["word"].get<std::string>()] = i;
            }
        }
    }

    static const json* masterEntry(const std::string& word) {
        auto it = byWord_.find(word);
        return it == byWord_.end() ? nullptr : &master_.entries[it->second];
    }
    static bool isPuzzle(const std::string& word) {
        return std::any_of(puzzles_.entries.begin(), puzzles_.entries.end(),
                           [&](const json& e) { return e.value("word", "") == word; });
    }

    static inline WordList master_;
    static inline WordList puzzles_;
    static inline std::map<std::string, std::size_t> byWord_;
    static inline std::vector<std::string> loadProblems_;
};

TEST_F(BuiltWordLists, EveryLineIsOneJsonObjectAndThereAreNoBlankLines) {
    EXPECT_TRUE(loadProblems_.empty()) << loadProblems_.front();
    for (const WordList* list : {&master_, &puzzles_}) {
        ASSERT_FALSE(list->text.empty());
        EXPECT_NE(list->text.front(), '\n');
        EXPECT_EQ(list->text.find("\n\n"), std::string::npos);
        EXPECT_EQ(list->text.find('\r'), std::string::npos);
        EXPECT_EQ(list->text.back(), '\n');
    }
    // A realistic dictionary, not a stub.
    EXPECT_GT(master_.entries.size(), 70000u);
    EXPECT_GE(puzzles_.entries.size(), 2500u);
}

TEST_F(BuiltWordLists, MasterEntriesHaveOnlyTheKnownFieldsWithTheirTypes) {
    const std::set<std::string> parts = {"noun", "verb", "adjective", "adverb"};
    for (const json& e : master_.entries) {
        ASSERT_TRUE(e.is_object());
        for (const auto& [key, value] : e.items()) {
            EXPECT_TRUE(key == "word" || key == "partOfSpeech" || key == "definition" ||
                        key == "referenceWord" || key == "examples")
                << "unknown field " << key << " in " << e.dump();
        }
        ASSERT_TRUE(e.contains("word") && e["word"].is_string()) << e.dump();
        ASSERT_TRUE(e.contains("partOfSpeech") && e["partOfSpeech"].is_string()) << e.dump();
        if (e.contains("definition")) {
            ASSERT_TRUE(e["definition"].is_string()) << e.dump();
            EXPECT_FALSE(e["definition"].get<std::string>().empty()) << e.dump();
        }
        if (e.contains("referenceWord")) {
            ASSERT_TRUE(e["referenceWord"].is_string()) << e.dump();
        }
        if (e.contains("examples")) {
            ASSERT_TRUE(e["examples"].is_array()) << e.dump();
            EXPECT_FALSE(e["examples"].empty()) << e.dump();
            for (const json& example : e["examples"]) {
                ASSERT_TRUE(example.is_string()) << e.dump();
                EXPECT_FALSE(example.get<std::string>().empty()) << e.dump();
            }
        }
        // The part of speech is named whenever there is something to show, else empty.
        const std::string pos = e["partOfSpeech"];
        if (e.contains("definition") || e.contains("referenceWord")) {
            EXPECT_TRUE(parts.count(pos)) << e.dump();
        } else {
            EXPECT_EQ(pos, "") << e.dump();
        }
    }
}

TEST_F(BuiltWordLists, MasterIsStrictlyAscendingInByteOrderWithLowerCaseWords) {
    std::string previous;
    for (const json& e : master_.entries) {
        const std::string word = e.value("word", "");
        EXPECT_TRUE(isLowerAz(word)) << e.dump();
        // std::string compares bytes as unsigned char: the order of a byte-wise binary search.
        EXPECT_LT(previous, word) << "after '" << previous << "'";
        previous = word;
    }
}

TEST_F(BuiltWordLists, EveryReferenceWordNamesAnotherMasterEntryWithADefinition) {
    std::size_t references = 0;
    for (const json& e : master_.entries) {
        if (!e.contains("referenceWord")) {
            continue;
        }
        ++references;
        const std::string base = e["referenceWord"];
        EXPECT_NE(base, e["word"].get<std::string>());
        const json* target = masterEntry(base);
        ASSERT_NE(target, nullptr) << e.dump();
        EXPECT_TRUE(target->contains("definition")) << e.dump() << " -> " << target->dump();
    }
    EXPECT_GT(references, 0u);
}

TEST_F(BuiltWordLists, PuzzleWordsAreDistinctSevenLetterMasterWordsWithADefinition) {
    std::set<std::string> seen;
    for (const json& e : puzzles_.entries) {
        ASSERT_TRUE(e.is_object());
        ASSERT_EQ(e.size(), 1u) << "a puzzle entry holds only its word: " << e.dump();
        ASSERT_TRUE(e.contains("word") && e["word"].is_string()) << e.dump();
        const std::string word = e["word"];
        EXPECT_EQ(word.size(), 7u) << word;
        EXPECT_TRUE(isLowerAz(word)) << word;
        EXPECT_TRUE(seen.insert(word).second) << "duplicate puzzle word " << word;
        const json* entry = masterEntry(word);
        ASSERT_NE(entry, nullptr) << word;
        EXPECT_TRUE(entry->contains("definition")) << entry->dump();
    }
}

TEST_F(BuiltWordLists, CommonWordsAreAcceptedAndInflectionsPointToTheirBase) {
    struct Case {
        const char* word;
        std::optional<std::string> referenceWord;  // nullopt: must have none
    };
    const Case cases[] = {
        // Regular inflections, through the suffix rules.
        {"players", "player"},
        {"walked", "walk"},
        {"greener", "green"},
        {"boxes", "box"},
        {"cities", "city"},
        {"hoping", "hope"},
        {"tallest", "tall"},
        // Irregular ones, through the exception lists.
        {"went", "go"},
        {"children", "child"},
        {"geese", "goose"},
        {"mice", "mouse"},
        {"ran", "run"},
        // Words with senses of their own are not taken apart.
        {"bed", std::nullopt},
        {"evening", std::nullopt},
        {"news", std::nullopt},
        {"amazing", std::nullopt},
        // Plain words, accented words folded, and both American and British spellings.
        {"house", std::nullopt},
        {"cafe", std::nullopt},
        {"naive", std::nullopt},
        {"color", std::nullopt},
        {"colour", std::nullopt},
        {"theater", std::nullopt},
        {"theatre", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        const json* entry = masterEntry(c.word);
        ASSERT_NE(entry, nullptr) << c.word << " is not accepted";
        if (c.referenceWord) {
            EXPECT_EQ(entry->value("referenceWord", ""), *c.referenceWord) << entry->dump();
        } else {
            EXPECT_FALSE(entry->contains("referenceWord")) << entry->dump();
            EXPECT_TRUE(entry->contains("definition")) << entry->dump();
        }
    }
    // Common seven-letter words, the length the board submits.
    for (const char* word : {"dancing", "players", "walking", "between", "kitchen", "greener"}) {
        EXPECT_NE(masterEntry(word), nullptr) << word;
    }
}

TEST_F(BuiltWordLists, LessCommonWordsThatWordNetKnowsAreAccepted) {
    const struct {
        const char* word;
        const char* referenceWord;  // "" for a word with its own definition
    } cases[] = {
        {"seatbelt", ""}, {"falafel", ""}, {"teahouse", ""},
        {"miso", ""},     {"duffel", ""},  {"compressions", "compression"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        const json* entry = masterEntry(c.word);
        ASSERT_NE(entry, nullptr) << c.word << " is not accepted";
        EXPECT_EQ(entry->value("referenceWord", ""), c.referenceWord) << entry->dump();
        if (!*c.referenceWord) {
            EXPECT_TRUE(entry->contains("definition")) << entry->dump();
        }
    }
}

TEST_F(BuiltWordLists, WordsOnlySpecialistsKnowAreAcceptedButNeverPuzzles) {
    for (const char* word : {"operand", "simplex", "castled", "courser", "sheller", "snuffer",
                             "cogency", "bushing", "securer", "validly"}) {
        EXPECT_NE(masterEntry(word), nullptr) << word;
        EXPECT_FALSE(isPuzzle(word)) << word;
    }
    // Everyday words the rule keeps: names of things that texts seldom use, an inflection of a
    // common verb, and words with tagged uses.
    for (const char* word : {"pumpkin", "gorilla", "toddler", "begging", "kitchen", "balcony"}) {
        EXPECT_TRUE(isPuzzle(word)) << word;
    }
}

TEST_F(BuiltWordLists, EverydaySpokenWordsArePuzzlesAndWordsHardlyEverSpokenAreNot) {
    // Written sources undercount these; people say them every day.
    for (const char* word : {"awesome", "allergy", "lottery", "jackpot", "diploma", "invoice",
                             "measles", "calorie", "freezer", "stapler", "scooter", "surfing"}) {
        EXPECT_TRUE(isPuzzle(word)) << word;
    }
    // Defined in WordNet, but next to never spoken: accepted, never puzzles.
    for (const char* word : {"writhed", "doleful", "jocular", "liturgy", "lexical", "restive"}) {
        EXPECT_NE(masterEntry(word), nullptr) << word;
        EXPECT_FALSE(isPuzzle(word)) << word;
    }
    // Names of things stay puzzles however seldom films name them.
    for (const char* word : {"jackdaw", "conifer"}) {
        EXPECT_TRUE(isPuzzle(word)) << word;
    }
}

TEST_F(BuiltWordLists, DefinitionsAndExamplesAreCleanText) {
    for (const json& e : master_.entries) {
        if (e.contains("definition")) {
            const std::string text = e["definition"];
            EXPECT_EQ(text.find('`'), std::string::npos) << e.dump();
            EXPECT_EQ(text.find('"'), std::string::npos) << e.dump();
            EXPECT_NE(text.front(), ' ') << e.dump();
            EXPECT_EQ(std::string(" ;:,").find(text.back()), std::string::npos) << e.dump();
        }
        if (e.contains("examples")) {
            for (const json& example : e["examples"]) {
                const std::string text = example;
                EXPECT_EQ(text.find('`'), std::string::npos) << e.dump();
                EXPECT_EQ(text.find('"'), std::string::npos) << e.dump();
            }
        }
    }
    // Examples are kept where they show the word itself or one of its forms.
    const json* run = masterEntry("run");
    ASSERT_NE(run, nullptr);
    ASSERT_TRUE(run->contains("examples")) << run->dump();
}

TEST_F(BuiltWordLists, NamesAbbreviationsSlursAndWeakFormsAreNeverPuzzles) {
    const char* words[] = {
        // Proper nouns and their adjectives, and abbreviations (SCOWL lists them with capitals).
        "england", "english", "january", "october", "tuesday", "islamic", "fortran", "wysiwyg",
        // Slurs and insults, whether WordNet marks them by usage domain or in the gloss.
        "niggers", "faggots", "wetback", "honkies", "bastard", "spastic", "mongrel", "retards",
        // The reviewed blocklist.
        "suicide", "genital", "jackass",
        // Inflections of a base that is next to never used in that sense.
        "tinning"};
    for (const char* word : words) {
        EXPECT_FALSE(isPuzzle(word)) << word;
    }
    // The rule that drops "tinning" keeps participles of common verbs.
    EXPECT_TRUE(isPuzzle("dancing"));
}

}  // namespace
