/*
 * Checks how a build configuration is read from JSON and how its errors are worded. The first test
 * loads the example file and confirms that it covers the keys the program knows. The second
 * damages one entry of that same document at a time and parses it directly, while the third passes
 * unusable files to the loader. Both expect a BuildConfigError whose text names the file and the
 * exact problem, so that someone editing the configuration can find it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "res/buildConfig.h"
#include "tests/res/res_fixture.h"

using nlohmann::json;
using ::testing::AllOf;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

TEST(BuildConfig, TheCommittedExampleLoadsWithEveryKey) {
    const res::BuildConfig config = res::loadBuildConfig(exampleBuildConfigFile());
    EXPECT_EQ(config.supportEmail, "support@example.invalid");
    ASSERT_EQ(config.gameNetworks.size(), 3u);
    // The sizes are compared with the program's own key lists, so a key added there but not to the
    // example fails here, with the store named.
    for (const auto& [store, ids] : config.gameNetworks) {
        EXPECT_EQ(ids["leaderboardIds"].size(), res::kLeaderboardKeys.size()) << store;
        EXPECT_EQ(ids["achievementIds"].size(), res::kAchievementKeys.size()) << store;
        for (const auto& [key, id] : ids["achievementIds"].items()) {
            EXPECT_EQ(id.get<std::string>().size(), 18u) << store << "." << key;
        }
    }
    EXPECT_EQ(config.adUnitIds.at("amazon").interstitial, "ca-app-pub-0000000000000000/0000000004");
    EXPECT_EQ(config.crossPromotionHost, "https://cross-promotion.example.invalid");
    EXPECT_EQ(config.moreFromPublisherLinkIds.size(), 6u);
    EXPECT_EQ(config.crossPromotionUpsellTargetUrls.size(), 4u);
}

// The example is valid as it stands, so the one entry changed in each case is the only possible
// cause of the error.
TEST(BuildConfig, AMissingOrMistypedKeyIsNamedWithItsPath) {
    const json example = exampleBuildConfigDocument();
    const struct {
        const char* pointer;  // the entry removed, or replaced when `replacement` is set
        std::optional<json> replacement;
        const char* message;
    } cases[] = {
        {"/supportEmail", {}, "missing key \"supportEmail\""},
        {"/supportEmail", json(5), "key \"supportEmail\" must be a text"},
        {"/gameNetworks/iOS", {}, "missing key \"gameNetworks.iOS\""},
        {"/gameNetworks/amazon/achievementIds/zen200Score",
         {},
         "missing key \"gameNetworks.amazon.achievementIds.zen200Score\""},
        {"/gameNetworks/google/leaderboardIds/zen",
         {},
         "missing key \"gameNetworks.google.leaderboardIds.zen\""},
        {"/gameNetworks/google/leaderboardIds/classic", json::array(),
         "key \"gameNetworks.google.leaderboardIds.classic\" must be a text or a map"},
        {"/gameNetworks/google/leaderboardIds/classic", json{{"easy", 1}},
         "key \"gameNetworks.google.leaderboardIds.classic.easy\" must be a text"},
        {"/urls", json("x"), "key \"urls\" must be an object"},
        {"/urls/crossPromotionHost", {}, "missing key \"urls.crossPromotionHost\""},
        {"/moreFromPublisherLinkIds/samsung",
         {},
         "missing key \"moreFromPublisherLinkIds.samsung\""},
        {"/moreFromPublisherStoreHosts/nook", json(nullptr),
         "key \"moreFromPublisherStoreHosts.nook\" must be a text"},
        {"/adUnitIds/iOS/interstitial", {}, "missing key \"adUnitIds.iOS.interstitial\""},
        {"/crossPromotionUpsellTargetUrls/windowsPhone",
         {},
         "missing key \"crossPromotionUpsellTargetUrls.windowsPhone\""},
    };
    for (const auto& c : cases) {
        // Each case works on its own copy; damage from an earlier case would otherwise be reported
        // first and hide the one under test.
        json document = example;
        const json::json_pointer pointer(c.pointer);
        // An empty replacement removes the entry, while json(nullptr) is a real value that stores
        // null. The two give different errors: "missing key" and "must be a text".
        if (c.replacement) {
            document[pointer] = *c.replacement;
        } else {
            // Erasing needs the enclosing object and the last part of the path. For
            // "/gameNetworks/iOS" that is "gameNetworks" and "iOS"; for "/supportEmail" the parent
            // is the document itself.
            document[pointer.parent_pointer()].erase(pointer.back());
        }
        // ADD_FAILURE records the failure without throwing or returning, so the remaining cases
        // still run.
        try {
            res::parseBuildConfig(document, "cfg.json");
            ADD_FAILURE() << "accepted without " << c.pointer;
        } catch (const res::BuildConfigError& e) {
            EXPECT_THAT(e.what(), AllOf(HasSubstr("\"cfg.json\""), HasSubstr(c.message)));
        }
    }
    // A document that is no object at the top level must give the same error type, not an
    // exception of the JSON library.
    EXPECT_THROW(res::parseBuildConfig(json::array(), "cfg.json"), res::BuildConfigError);
}

TEST(BuildConfig, AMissingOrMalformedFileIsNamed) {
    // A random number in the name keeps runs from sharing a folder.
    const fs::path dir =
        fs::temp_directory_path() / ("btw_config_" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // loader opens the file.
    std::ofstream(dir / "broken.json") << "{\"supportEmail\": ";
    // Valid JSON, but far larger than any build configuration: refused before it is decoded.
    std::ofstream(dir / "huge.json")
        << "{\"x\": \"" << std::string(res::kMaxBuildConfigBytes, 'x') << "\"}";
    // The directory itself and a device are refused by file type. The text around the padding in
    // huge.json adds 9 bytes, which puts the file just over the limit.
    const struct {
        fs::path file;
        const char* message;
    } cases[] = {
        {dir / "absent.json", "the file is missing or cannot be read"},
        {dir / "broken.json", "not valid JSON"},
        {dir, "a regular file is needed"},
        {"/dev/zero", "a regular file is needed"},  // used to read until memory ran out
        {dir / "huge.json", "larger than 262144 bytes"},
    };
    for (const auto& c : cases) {
        try {
            res::loadBuildConfig(c.file);
            ADD_FAILURE() << "accepted " << c.file;
        } catch (const res::BuildConfigError& e) {
            EXPECT_THAT(e.what(),
                        AllOf(HasSubstr("\"" + c.file.string() + "\""), HasSubstr(c.message)));
        }
    }
    // The checks above do not end the test when they fail, so the folder is removed in that case
    // too.
    fs::remove_all(dir);
}
