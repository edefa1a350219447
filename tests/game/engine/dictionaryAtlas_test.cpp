/*
 * Tests loading the word lists from disk, looking words up, drawing them at random and reporting
 * what is wrong with the files. The fixture gives each test a temporary resource folder: a test
 * first writes the list files it wants, then calls make(), because the lists are read while the
 * atlas is built. Log output is captured by an object that has to exist before the atlas does, or
 * the messages of loading would be missed. The last test uses no fixture and checks the real lists
 * against an independent JSON reader.
 */
#include "game/dictionaryAtlas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <optional>
#include <random>
#include <set>

#include <nlohmann/json.hpp>

#include "lib/tarnwickLib.h"
#include "tests/support/logCapture.h"

namespace {

namespace fs = std::filesystem;
using game::dictionaryAtlas;
namespace ids = game::dictionaryIds;

class DictionaryAtlasTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The test's name in the path keeps tests of this fixture out of each other's folders when
        // they run at the same time in separate processes.
        root_ = fs::temp_directory_path() /
                ("atlas-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                 "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(root_ / "assets/data");
    }
    void TearDown() override { fs::remove_all(root_); }

    void write(const std::string& name, const std::string& text) {
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before an atlas is built from it.
        std::ofstream(root_ / "assets/data" / name, std::ios::binary) << text;
    }
    // Builds an atlas from whatever files the test has written so far. Its random source captures
    // the fixture and advances random_, so the atlas must not outlive the fixture, and two atlases
    // made in one test share one random sequence.
    dictionaryAtlas make() {
        return dictionaryAtlas(
            {.resourceDirectory = root_, .randomInt = [this](std::int64_t lo, std::int64_t hi) {
                 return std::uniform_int_distribution<std::int64_t>(lo, hi)(random_);
             }});
    }

    fs::path root_;
    std::mt19937 random_{42};
};

TEST_F(DictionaryAtlasTest, LooksWordsUpInAnyCaseAndHandsThemOutInCapitals) {
    write("masterDictionary.txt",
          "{\"word\":\"aardvark\",\"partOfSpeech\":\"noun\",\"definition\":\"an animal\"}\n"
          "{\"word\":\"amazing\",\"partOfSpeech\":\"adjective\",\"definition\":\"wonderful\"}\n"
          "{\"word\":\"zymurgy\",\"partOfSpeech\":\"noun\",\"referenceWord\":\"amazing\"}\n");
    write("wordListLength7.txt", "{\"word\":\"amazing\"}\n{\"word\":\"zymurgy\"}\n");
    const dictionaryAtlas atlas = make();

    for (const char* w : {"AMAZING", "Amazing", "amazing", "aardvark", "ZYMURGY"}) {
        EXPECT_TRUE(atlas.isWord(ids::master, w)) << w;
    }
    // Near misses on both sides: a prefix of a listed word, a listed word with a letter too many,
    // the empty string, and words that sort after the last entry (zzz) and before the first (aaa).
    for (const char* w : {"amazin", "amazings", "", "zzz", "aaa"}) {
        EXPECT_FALSE(atlas.isWord(ids::master, w)) << w;
        EXPECT_FALSE(atlas.getWordEntry(ids::master, w)) << w;
    }
    EXPECT_FALSE(atlas.isWord("noSuchList", "amazing"));

    // The list's lower case stays inside the atlas: every word it hands out is in capitals.
    EXPECT_EQ(
        atlas.getWordEntry(ids::master, "AmAzInG"),
        (nlohmann::json{
            {"word", "AMAZING"}, {"partOfSpeech", "adjective"}, {"definition", "wonderful"}}));
    // The referenceWord is itself a word and so comes out in capitals too, while the part of
    // speech keeps its case.
    EXPECT_EQ(atlas.getWordEntry(ids::master, "ZYMURGY"),
              (nlohmann::json{
                  {"word", "ZYMURGY"}, {"partOfSpeech", "noun"}, {"referenceWord", "AMAZING"}}));
    for (int i = 0; i < 20; ++i) {
        const std::string drawn = atlas.getRandomWord(ids::wordListLength7);
        EXPECT_TRUE(drawn == "AMAZING" || drawn == "ZYMURGY") << drawn;
    }
    EXPECT_EQ(atlas.getDictionaryLength(ids::master), 3u);
    EXPECT_EQ(atlas.getDictionaryLength(ids::wordListLength7), 2u);
    // The list behind the atlas still holds the file's lower case; capitals appear only in what
    // the atlas itself returns.
    EXPECT_EQ(atlas.getDictionaryReference(ids::master)->word(2), "zymurgy");
}

TEST_F(DictionaryAtlasTest, DrawsEveryEntryOfTheListUniformly) {
    write("masterDictionary.txt", "{\"word\":\"a\"}\n");
    write("wordListLength7.txt",
          "{\"word\":\"abandon\"}\n{\"word\":\"ability\"}\n{\"word\":\"absence\"}\n");
    const dictionaryAtlas atlas = make();
    std::map<std::string, int> seen;
    for (int i = 0; i < 3000; ++i)
        ++seen[atlas.getRandomWord(ids::wordListLength7)];
    ASSERT_EQ(seen.size(), 3u);
    // With 3000 draws over three words each is expected 1000 times, with a standard deviation of
    // about 26. The limits of 850 and 1150 are thus more than five deviations away, wide enough
    // for a standard library whose distribution turns the same seed into other draws.
    for (const auto& [word, n] : seen) {
        EXPECT_GT(n, 850) << word;
        EXPECT_LT(n, 1150) << word;
    }
    const auto entry = atlas.getRandomWordEntry(ids::wordListLength7);
    ASSERT_TRUE(entry);
    EXPECT_TRUE(seen.count((*entry)["word"].get<std::string>()));
}

TEST_F(DictionaryAtlasTest, AMissingFileLeavesThatListEmpty) {
    write("wordListLength7.txt", "{\"word\":\"abandon\"}\n");
    // The master list was not written, so its reference is null and its length 0, while the list
    // that does exist loads as usual.
    const dictionaryAtlas atlas = make();
    EXPECT_EQ(atlas.getDictionaryReference(ids::master), nullptr);
    EXPECT_EQ(atlas.getDictionaryLength(ids::master), 0u);
    EXPECT_FALSE(atlas.isWord(ids::master, "abandon"));
    EXPECT_EQ(atlas.getRandomWord(ids::master), "");
    EXPECT_EQ(atlas.getDictionaryLength(ids::wordListLength7), 1u);
}

// A missing list is no programming error: with logging on or off the atlas is built and says
// which file it lacks, so the start of the app can show it.
TEST_F(DictionaryAtlasTest, AMissingFileIsReportedNotRaised) {
    write("wordListLength7.txt", "{\"word\":\"abandon\"}\n");
    for (const bool logging : {false, true}) {
        // A new capture for each round keeps the line counts apart: no line with logging off, one
        // with it on. The error text has to be there either way, which shows that it does not
        // depend on the log.
        btw_test::LogCapture log(logging);
        std::optional<dictionaryAtlas> atlas;
        EXPECT_NO_THROW(atlas.emplace(make())) << logging;
        ASSERT_TRUE(atlas);
        EXPECT_FALSE(atlas->isLoaded());
        // The path in the message is relative to the resource folder, so the temporary folder's
        // name does not appear in it.
        EXPECT_EQ(atlas->loadError(), "Could not open file: assets/data/masterDictionary.txt");
        EXPECT_EQ(log.lines.size(), logging ? 1u : 0u);
    }
    write("masterDictionary.txt", "{\"word\":\"abandon\"}\n");
    const dictionaryAtlas whole = make();
    EXPECT_TRUE(whole.isLoaded());
    EXPECT_EQ(whole.loadError(), "");
}

bool hasLine(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST_F(DictionaryAtlasTest, LogsWhatItDrawsAndWhatItCannotFind) {
    write("masterDictionary.txt", "{\"word\":\"amazing\",\"definition\":\"wonderful\"}\n");
    write("wordListLength7.txt", "{\"word\":\"amazing\"}\n");
    btw_test::LogCapture log;
    // Building the atlas happens under the capture as well, so the exact comparison below also
    // proves that loading good files logs nothing.
    const dictionaryAtlas atlas = make();
    // Each list holds one word, so both draws can only give that word and the expected lines are
    // fixed.
    atlas.getRandomWord(ids::wordListLength7);
    atlas.getRandomWordEntry(ids::master);
    atlas.getWordEntry(ids::master, "AMAZING");
    atlas.getWordEntry(ids::master, "Nowhere");
    // The log shows entries as the list stores them, in lower case, and a failed lookup as the
    // caller typed it. The JSON keys come out in alphabetical order, since nlohmann::json sorts
    // them: definition before word.
    const std::vector<std::string> expected = {
        "INFO: dictionaryAtlas-getRandomWord()-- Selected random word = 'amazing",
        "INFO: dictionaryAtlas-getRandomWordEntry()-- Selected random word entry = "
        "'{\"definition\":\"wonderful\",\"word\":\"amazing\"}",
        "INFO: dictionaryAtlas-getWordEntry()-- wordEntry = "
        "'{\"definition\":\"wonderful\",\"word\":\"amazing\"}",
        "INFO: dictionaryAtlas-getWordEntry()-- Could not find word: 'Nowhere in dictionary with "
        "id: master",
    };
    EXPECT_EQ(log.lines, expected);
}

// Bad lines are skipped with the file and line named; only the master list must be sorted, and
// its disorder is reported once however many places it occurs.
TEST_F(DictionaryAtlasTest, ReportsBadLinesAndAnUnsortedMasterList) {
    write(
        "masterDictionary.txt",
        "{\"word\":\"cat\"}\n{\"word\":\"bat\"}\n{oops}\n{\"word\":\"ant\"}\n{\"word\":\"dog\"}\n");
    write("wordListLength7.txt", "{\"word\":\"zymurgy\"}\n{\"word\":\"abandon\"}\n{}\n");
    btw_test::LogCapture log;
    const dictionaryAtlas atlas = make();
    // Five lines less the one that is not JSON leave four entries. Among them the order breaks
    // twice, at bat after cat and at ant after bat, but only the first break is reported.
    EXPECT_EQ(atlas.getDictionaryLength(ids::master), 4u);
    EXPECT_EQ(atlas.getDictionaryLength(ids::wordListLength7), 2u);
    EXPECT_TRUE(hasLine(log.lines,
                        "ERROR: Entry without a word in wordListLength7.txt at line 3, line "
                        "skipped-dictionaryAtlas-- new()"));
    EXPECT_TRUE(hasLine(log.lines,
                        "ERROR: Not valid JSON in masterDictionary.txt at line 3, line "
                        "skipped-dictionaryAtlas-- new()"));
    const auto unsorted = std::count_if(log.lines.begin(), log.lines.end(), [](const auto& l) {
        return l.find("is not sorted") != std::string::npos;
    });
    EXPECT_EQ(unsorted, 1);
    EXPECT_TRUE(hasLine(log.lines,
                        "ERROR: masterDictionary.txt is not sorted at line 2: 'bat' does not come "
                        "after 'cat'; lookups in it will miss words-dictionaryAtlas-- new()"));
    // Two skipped lines and one report of disorder. The total also shows that the seven-letter
    // list, where abandon follows zymurgy, is not reported for its order.
    EXPECT_EQ(log.lines.size(), 3u);
}

// The shipped lists: every line decodes to what a general JSON reader reads, nothing is
// reported, and the first and last master words are found in any case.
TEST(DictionaryAtlasShippedLists, LoadWholeAndAnswerLookups) {
    const char* dir = std::getenv("BTW_RESOURCE_DIR");
    const fs::path root = dir ? dir : ".";
    btw_test::LogCapture log;
    const dictionaryAtlas atlas({.resourceDirectory = root});
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();

    std::ifstream in(root / "assets/data/masterDictionary.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    ASSERT_GT(lines.size(), 1000u);
    // Equal counts mean that no line was skipped, which is what lets entry i be compared with line
    // i below.
    ASSERT_EQ(atlas.getDictionaryLength(ids::master), lines.size());
    const game::WordList& master = *atlas.getDictionaryReference(ids::master);
    for (size_t i = 0; i < lines.size(); ++i) {
        nlohmann::json expected = nlohmann::json::parse(lines[i]);
        // Fields that the list does not keep are removed from the expected object first. erase
        // returns the next position, so the loop advances only through the assignment at its end.
        for (auto it = expected.begin(); it != expected.end();) {
            const bool kept = it.key() == "word" || it.key() == "partOfSpeech" ||
                              it.key() == "definition" || it.key() == "referenceWord" ||
                              it.key() == "examples";
            it = kept ? std::next(it) : expected.erase(it);
        }
        ASSERT_EQ(master.entry(i).toJson(), expected) << "line " << i + 1;
    }

    auto upper = [](std::string_view w) {
        std::string out(w);
        // The cast matters because std::toupper is undefined for negative values, which a plain
        // char can hold.
        for (char& c : out)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return out;
    };
    // The two ends of the list are where a search with a bound off by one would miss.
    for (size_t i : {size_t{0}, lines.size() - 1}) {
        const std::string word(master.word(i));
        EXPECT_TRUE(atlas.isWord(ids::master, upper(word))) << word;
        const auto entry = atlas.getWordEntry(ids::master, upper(word));
        ASSERT_TRUE(entry) << word;
        EXPECT_EQ((*entry)["word"], upper(word));
    }
    for (const char* w : {"AMAZING", "Amazing", "amazing"}) {
        EXPECT_TRUE(atlas.isWord(ids::master, w)) << w;
    }
    EXPECT_FALSE(atlas.isWord(ids::master, "amazingz"));

    const size_t puzzles = atlas.getDictionaryLength(ids::wordListLength7);
    ASSERT_GT(puzzles, 100u);
    const game::WordList& pool = *atlas.getDictionaryReference(ids::wordListLength7);
    // Puzzles are drawn from this list, so each word in it must have seven letters and be known to
    // the master list.
    for (size_t i = 0; i < puzzles; ++i) {
        ASSERT_EQ(pool.word(i).size(), 7u) << pool.word(i);
        ASSERT_TRUE(atlas.isWord(ids::master, pool.word(i))) << pool.word(i);
    }
}

}  // namespace
