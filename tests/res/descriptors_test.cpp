/*
 * Pins the literal content of the rule, tutorial, sound, ad and cross-promotion tables, so a
 * changed text, number, file name or order fails here. The first three tests ask for their tables
 * directly. The last two load the example build configuration through the fixture, build a table
 * from it and compare the entries with values read back from that same configuration. The fixture
 * looks for the file under BTW_RESOURCE_DIR, or under the working folder when that is unset.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "res/buildConfig.h"
#include "res/res_adConfigurations.h"
#include "res/res_crossPromotionDescriptors.h"
#include "res/res_ruleDescriptors.h"
#include "res/res_soundDescriptors.h"
#include "res/res_tutorialDescriptors.h"
#include "tests/res/res_fixture.h"

using nlohmann::json;
using ::testing::ElementsAre;

TEST(RuleDescriptors, TimeTrialLightningAndZenOnly) {
    const auto& rules = res::res_ruleDescriptors();
    // The classic mode is explained by a tutorial instead: "classic" is the one key of the
    // tutorial table tested below.
    EXPECT_FALSE(rules.contains("classic"));
    // Together with the three at() lookups that follow, the size proves that the keys are exactly
    // timeTrial, lightning and zen.
    ASSERT_EQ(rules.size(), 3u);
    const auto& timeTrial = rules.at("timeTrial");
    EXPECT_EQ(timeTrial.titleText, "Time Trial Rules");
    EXPECT_EQ(timeTrial.objectiveText, "Score as many words as you can before the timer runs out.");
    // ElementsAre checks number and order as well as wording. The figures are literal text here,
    // and the game mode table in the globals test expects the same 120 seconds and 15 skips, so a
    // changed mode means editing both.
    EXPECT_THAT(timeTrial.ruleTexts, ElementsAre("The timer starts at 120 seconds.",
                                                 "Scoring a word does NOT award additional time.",
                                                 "You get 15 skips per game."));
    EXPECT_THAT(rules.at("lightning").ruleTexts,
                ElementsAre("The timer starts at 20 seconds.",
                            "Scoring a word will reset the timer to 20 seconds.",
                            "You get 15 skips per game."));
    const auto& zen = rules.at("zen");
    EXPECT_EQ(zen.objectiveText, "Lay back, relax, and de-stress as you find words.");
    EXPECT_THAT(zen.ruleTexts,
                ElementsAre("There is NO timer.", "You get UNLIMITED skips.",
                            "Your score continues to accumulate over different game sessions."));
    // An entry repeats its map key as its id, so one filed under the wrong key is caught.
    for (const auto& [key, rule] : rules) {
        EXPECT_EQ(rule.id, key);
    }
    // These names also stand as flags in the default app options checked by the globals test, so a
    // rename has to reach both.
    EXPECT_EQ(rules.at("lightning").updateValueOnCompletion, "hasViewedLightningRules");
    EXPECT_EQ(zen.updateValueOnCompletion, "hasViewedZenRules");
}

TEST(TutorialDescriptors, ClassicInFiveSteps) {
    const auto& tutorials = res::res_tutorialDescriptors();
    ASSERT_EQ(tutorials.size(), 1u);
    const auto& classic = tutorials.at("classic");
    EXPECT_EQ(classic.titleText, "Tutorial");
    EXPECT_EQ(classic.updateValueOnCompletion, "hasViewedClassicTutorial");
    // Stops the test on a wrong count, because the loop below indexes five steps without a bounds
    // check.
    ASSERT_EQ(classic.steps.size(), 5u);
    const struct {
        const char* text;
        int width, height;
    } steps[] = {
        {"Make a word from the 7 letters by tapping them.", 500, 486},
        {"Every time you find a word, a new set of letters will appear.", 500, 486},
        {"You will earn additional time and score for each word found. Make as many words as you "
         "can before the timer runs out.",
         450, 46},
        {"If you get stuck, you can use a skip. You get a limited number of skips per game.", 120,
         116},
        {"Make a word quickly to earn a speed score bonus!", 397, 40},
    };
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(classic.steps[i].text, steps[i].text);
        // File names count from 1 while the index counts from 0: i = 0 expects
        // tutorial_classic_step1.png and i = 4 expects tutorial_classic_step5.png.
        EXPECT_EQ(classic.steps[i].image.file,
                  "tutorial_classic_step" + std::to_string(i + 1) + ".png");
        EXPECT_EQ(classic.steps[i].image.width, steps[i].width);
        EXPECT_EQ(classic.steps[i].image.height, steps[i].height);
    }
}

TEST(SoundDescriptors, NineSoundsInLoadOrderPlayedOnce) {
    std::vector<std::string> entries;
    for (const auto& sound : res::res_soundDescriptors()) {
        // Joining id and file name lets one matcher check the pairing and the load order together,
        // and a mismatch prints the whole list.
        entries.push_back(sound.id + " " + sound.soundFilename);
        EXPECT_EQ(sound.options.loops, 0);
    }
    EXPECT_THAT(
        entries,
        ElementsAre("beginGame assets/sounds/beginGame4.wav",
                    "correctGuess assets/sounds/correctGuess5.wav",
                    "earnStar assets/sounds/earnStar.wav",
                    "incorrectGuess assets/sounds/incorrectGuess2.wav",
                    "menuTransition assets/sounds/button_push.wav",
                    "noStar assets/sounds/noStar.wav", "quitRound assets/sounds/quitRound.wav",
                    "skip assets/sounds/skip.wav", "timeUp assets/sounds/timeUp2.wav"));
    // The argument takes the place of the whole "assets/sounds/" prefix and is joined to the file
    // name as it stands, so it has to bring its own trailing slash.
    EXPECT_EQ(res::res_soundDescriptors("skin/")[0].soundFilename, "skin/beginGame4.wav");
}

TEST(AdConfigurations, EveryStoreButNook) {
    const res::BuildConfig config = res::loadBuildConfig(exampleBuildConfigFile());
    const auto table = res::res_adConfigurations(config);
    EXPECT_FALSE(table.contains("nook"));
    const struct {
        const char* store;
        const char* provider;
        // An empty string and no value are different expectations: androidOther has an ad id that
        // is empty, windowsPhone has none.
        std::optional<std::string> banner, interstitial;
    } cases[] = {
        {"google", "admob", config.adUnitIds.at("google").banner,
         config.adUnitIds.at("google").interstitial},
        {"amazon", "admob", config.adUnitIds.at("amazon").banner,
         config.adUnitIds.at("amazon").interstitial},
        {"iOS", "admob", config.adUnitIds.at("iOS").banner,
         config.adUnitIds.at("iOS").interstitial},
        {"androidOther", "admob", "", ""},
        {"windowsPhone", "native", std::nullopt, std::nullopt},
    };
    // The equal size plus an at() lookup for each row rules out any store beyond the five listed.
    ASSERT_EQ(table.size(), std::size(cases));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.store);
        const res::AdConfiguration& ad = table.at(c.store);
        EXPECT_EQ(ad.appStoreId, c.store);
        EXPECT_EQ(ad.bannerAd.providerName, c.provider);
        EXPECT_EQ(ad.interstitialAd.providerName, c.provider);
        // An optional without a value equals only another one without a value, so an empty string
        // for windowsPhone would fail.
        EXPECT_EQ(ad.bannerAd.appId, c.banner);
        EXPECT_EQ(ad.interstitialAd.appId, c.interstitial);
        EXPECT_EQ(ad.bannerAd.defaultHeight, 100);
        EXPECT_EQ(ad.interstitialAd.minimumTimeBetweenAdsShownInMilliseconds, 90000);
        EXPECT_FALSE(ad.videoAd.has_value());
    }
    // The rows above take their ids from the configuration, so they would also pass if two stores
    // were swapped but had the same id. This makes sure the example ids differ.
    EXPECT_NE(table.at("google").bannerAd.appId, table.at("amazon").bannerAd.appId);
}

TEST(CrossPromotionDescriptors, BuiltInWordOrchardOffer) {
    const res::BuildConfig config = res::loadBuildConfig(exampleBuildConfigFile());
    const json descriptors = res::res_crossPromotionDescriptors(config);
    EXPECT_EQ(descriptors["forceDataVaultReset"], false);
    // Only the type is checked, so the version can change without touching this test.
    EXPECT_TRUE(descriptors["version"].is_string());
    const json& app = descriptors["apps"]["briskTileWords"];
    EXPECT_EQ(app["upsellTargetCrossPromotionAppId"], "wordOrchard");
    EXPECT_EQ(app["numberOfSecondsBeforeFirstUpsell"], 1);
    EXPECT_EQ(app["minimumNumberOfSecondsBetweenUpsells"], 1);
    EXPECT_EQ(app["minimumNumberOfRequestsBetweenUpsells"], 1);
    for (const char* store : {"google", "iOS", "amazon", "windowsPhone"}) {
        EXPECT_EQ(app["upsellTargetUrl"][store], config.crossPromotionUpsellTargetUrls.at(store));
    }
    // The nook key is expected with an empty string, not taken from the configuration like the
    // other four stores.
    EXPECT_EQ(app["upsellTargetUrl"]["nook"], "");
    EXPECT_EQ(app["interstitial"]["declineOfferButtonText"], "Later...");
    EXPECT_EQ(app["interstitial"]["acceptOfferButtonText"], "Get It!");
    const struct {
        const char* pointer;
        const char* file;
        int width, height;
    } images[] = {
        {"/interstitial/portrait/image", "word-orchard-interstitial-portrait-1.png", 1280, 1920},
        {"/interstitial/landscape/image", "word-orchard-interstitial-landscape-1.png", 1920, 1280},
        {"/peek/image", "word-orchard-peek-1.png", 512, 512},
    };
    for (const auto& c : images) {
        // The pointer is resolved from the app entry, so "/peek/image" reads app["peek"]["image"].
        const json& image = app[json::json_pointer(c.pointer)];
        // The whole object is compared, so an additional key fails as well as a wrong value.
        EXPECT_EQ(image, json({{"remoteUrl", ""},
                               {"filename", std::string("assets/images/crossPromotion/") + c.file},
                               {"baseDir", res::kResourceDirectoryName},
                               {"width", c.width},
                               {"height", c.height}}))
            << c.pointer;
    }
}
