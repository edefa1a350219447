/*
 * Checks word lists that are loaded from files holding one JSON object per line. Each test writes
 * its files into a temporary directory first and then builds the atlas, since the constructor
 * reads them. Lookups, random draws and missing files are then checked through the atlas alone.
 */
#include "game/dictionaryAtlas.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include <random>
#include "lib/tarnwickLib.h"

namespace {

namespace fs = std::filesystem;
using game::dictionaryAtlas;
namespace ids = game::dictionaryIds;

class DictionaryAtlasTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The test name is part of the path, so tests running side by side do not share files.
        root_ = fs::temp_directory_path() /
                ("atlas-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                 "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(root_ / "assets/data");
    }
    void TearDown() override { fs::remove_all(root_); }

    void write(const std::string& name, const std::string& text) {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // an atlas reads it. Binary mode keeps the line ends as written.
        std::ofstream(root_ / "assets/data" / name, std::ios::binary) << text;
    }
    dictionaryAtlas make() {
        return dictionaryAtlas(
            {.resourceDirectory = root_, .randomInt = [this](std::int64_t lo, std::int64_t hi) {
                 // Both bounds are inclusive, so a list of three needs a range that spans exactly
                 // three values. The generator belongs to the fixture and starts from a fixed
                 // seed, which makes the draws repeatable.
                 return std::uniform_int_distribution<std::int64_t>(lo, hi)(random_);
             }});
    }

    fs::path root_;
    std::mt19937 random_{42};
};

TEST_F(DictionaryAtlasTest, LooksWordsUpInAnyCase) {
    write("masterDictionary.txt",
          "{\"word\":\"aardvark\",\"partOfSpeech\":\"noun\",\"definition\":\"an animal\"}\n"
          "{\"word\":\"amazing\",\"partOfSpeech\":\"adjective\",\"definition\":\"wonderful\"}\n"
          "{\"word\":\"zymurgy\",\"partOfSpeech\":\"noun\"}\n");
    write("wordListLength7.txt", "{\"word\":\"amazing\"}\n{\"word\":\"zymurgy\"}\n");
    const dictionaryAtlas atlas = make();

    for (const char* w : {"AMAZING", "Amazing", "amazing", "aardvark", "ZYMURGY"}) {
        EXPECT_TRUE(atlas.isWord(ids::master, w)) << w;
    }
    // The misses cover a prefix, a longer word, an empty one, and words sorting before the first
    // entry and after the last, where a search could run off either end.
    for (const char* w : {"amazin", "amazings", "", "zzz", "aaa"}) {
        EXPECT_FALSE(atlas.isWord(ids::master, w)) << w;
        EXPECT_FALSE(atlas.getWordEntry(ids::master, w)) << w;
    }
    EXPECT_FALSE(atlas.isWord("noSuchList", "amazing"));

    const auto entry = atlas.getWordEntry(ids::master, "AmAzInG");
    ASSERT_TRUE(entry);
    // The entry carries the spelling from the file, not the mixed case of the query.
    EXPECT_EQ(entry->word, "amazing");
    EXPECT_EQ(entry->definition, "wonderful");
    EXPECT_EQ(atlas.getDictionaryLength(ids::master), 3u);
    EXPECT_EQ(atlas.getDictionaryLength(ids::wordListLength7), 2u);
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
    // Each word is expected 1000 times with a standard deviation of about 26, so the margin of 150
    // is nearly six deviations wide.
    for (const auto& [word, n] : seen) {
        EXPECT_GT(n, 850) << word;
        EXPECT_LT(n, 1150) << word;
    }
    const auto entry = atlas.getRandomWordEntry(ids::wordListLength7);
    ASSERT_TRUE(entry);
    EXPECT_TRUE(seen.count(std::string(entry->word)));
}

TEST_F(DictionaryAtlasTest, AMissingFileLeavesThatListEmpty) {
    write("wordListLength7.txt", "{\"word\":\"abandon\"}\n");
    const dictionaryAtlas atlas = make();
    // A list without a file has no reference, a length of 0 and an empty random word, while the
    // other list still loads.
    EXPECT_EQ(atlas.getDictionaryReference(ids::master), nullptr);
    EXPECT_EQ(atlas.getDictionaryLength(ids::master), 0u);
    EXPECT_FALSE(atlas.isWord(ids::master, "abandon"));
    EXPECT_EQ(atlas.getRandomWord(ids::master), "");
    EXPECT_EQ(atlas.getDictionaryLength(ids::wordListLength7), 1u);
}

TEST_F(DictionaryAtlasTest, AMissingFileRaisesOnlyWhileLoggingIsOn) {
    write("wordListLength7.txt", "{\"word\":\"abandon\"}\n");
    tarnwickLib::setLoggingEnabled(true);
    try {
        make();
        ADD_FAILURE() << "expected the developer error";
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()),
                  "ERROR: Could not open file: assets/data/masterDictionary.txt");
    }
    // The flag is global and would otherwise stay on for later tests. ADD_FAILURE does not leave
    // the function, so this line is reached even when no error was raised.
    tarnwickLib::setLoggingEnabled(false);
}

}  // namespace
