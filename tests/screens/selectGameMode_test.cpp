/*
 * Drives the mode-selection screen through a simulated world: each case builds a new one, sets up
 * stored data where it needs it, opens the scene, then taps, drags or goes back. After settling,
 * the tests read the result from the display tree, from the scene now current, and from what the
 * world recorded about the scenes opened. Stored data has to be in place before the scene opens.
 */
#include "screens/scene_selectGameMode.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/scroll_view.h"
#include "tests/screens/loopWorld.h"

namespace {

using looptest::world;

// Each mode takes one kind of stored value. The score -5 and the text "lots" both become 0, while
// 17 and 40 stay. Seven stars become three and the text "three" counts as none, giving three gray
// stars. Zen shows no star of either colour.
TEST(SelectGameMode, TilesShowTheStoredBestAndStarsWithBadValuesMended) {
    const nlohmann::json stats = {{"gameModes",
                                   {{"classic", {{"highScore", 17}, {"stars", 2}}},
                                    {"timeTrial", {{"highScore", -5}, {"stars", 7}}},
                                    {"lightning", {{"highScore", "lots"}, {"stars", "three"}}},
                                    {"zen", {{"highScore", 40}, {"stars", -1}}}}}};
    world w({.statsFile = stats});
    ASSERT_TRUE(w.harness.open("scene_selectGameMode"));
    EXPECT_EQ(w.textOf("best_classic"), "Best: 17");
    EXPECT_EQ(w.textOf("best_timeTrial"), "Best: 0");
    EXPECT_EQ(w.textOf("best_lightning"), "Best: 0");
    EXPECT_EQ(w.textOf("best_zen"), "Best: 40");
    // Several stars of a tile share one name, so a lookup by name can't count them; this walks the
    // whole tree under the scene's view instead. The walker is a std::function because a lambda
    // held by auto can't call itself by name.
    const auto count = [&](const std::string& name) {
        int n = 0;
        std::function<void(const platform::DisplayObject&)> walk =
            [&](const platform::DisplayObject& o) {
                n += o.name == name ? 1 : 0;
                if (const auto* g = dynamic_cast<const platform::Group*>(&o)) {
                    for (size_t i = 0; i < g->numChildren(); ++i) {
                        walk(*g->child(i));
                    }
                }
            };
        walk(w.harness.current()->view());
        return n;
    };
    EXPECT_EQ(count("starGold_classic"), 2);
    // The row has three places: two gold stars leave one gray.
    EXPECT_EQ(count("starGray_classic"), 1);
    EXPECT_EQ(count("starGold_timeTrial"), 3);  // 7 clamped to 3
    EXPECT_EQ(count("starGray_lightning"), 3);
    EXPECT_EQ(count("starGold_zen") + count("starGray_zen"), 0);
    EXPECT_EQ(w.textOf("title_timeTrial"), "Time Trial");
}

TEST(SelectGameMode, AModeOpensItsRulesUntilViewedThenTheGame) {
    struct Case {
        std::string mode;
        bool rulesViewed;
        std::string scene;
    };
    // Classic goes straight to the game even with no rules viewed. Each of the other modes goes to
    // its rules first while its flag is false.
    const Case cases[] = {{"classic", false, "scene_game"},  {"lightning", false, "scene_rules"},
                          {"lightning", true, "scene_game"}, {"timeTrial", false, "scene_rules"},
                          {"zen", false, "scene_rules"},     {"zen", true, "scene_game"}};
    for (const Case& c : cases) {
        world w;
        auto& options = w.harness.services().appOptionsDataVault->data;
        // All three flags get the same value, so a case need not say which flag belongs to its
        // mode.
        options["hasViewedLightningRules"] = c.rulesViewed;
        options["hasViewedTimeTrialRules"] = c.rulesViewed;
        options["hasViewedZenRules"] = c.rulesViewed;
        ASSERT_TRUE(w.harness.open("scene_selectGameMode"));
        ASSERT_TRUE(w.harness.tap(c.mode));
        w.settle();
        EXPECT_EQ(w.current(), c.scene) << c.mode;
        if (c.scene == "scene_game") {
            ASSERT_NE(w.gameRequested(), nullptr);
            EXPECT_EQ(w.gameRequested()->modeId, c.mode);
            // The expected id comes from the game network service itself, so the test holds
            // whatever ids are configured.
            EXPECT_EQ(w.gameRequested()->leaderboardId,
                      w.harness.services().twk_gameNetwork->getLeaderboardId({c.mode}));
        }
        if (c.scene == "scene_rules") {
            // The rules screen is told both ways out: back to this screen, or on to the game.
            EXPECT_EQ(w.opened->params["scene_rules"],
                      (nlohmann::json{{"ruleDescriptorId", c.mode},
                                      {"backTargetScene", "scene_selectGameMode"},
                                      {"continueTargetScene", "scene_game"}}));
        }
    }
}

TEST(SelectGameMode, ADragThatStartsOnATileScrollsAndStartsNothing) {
    world w;
    ASSERT_TRUE(w.harness.open("scene_selectGameMode"));
    auto* scroll = dynamic_cast<platform::ScrollView*>(w.harness.find("scrollView"));
    ASSERT_NE(scroll, nullptr);
    const platform::Bounds tile = w.harness.find("zen")->contentBounds();
    const float x = (tile.xMin + tile.xMax) / 2, y = (tile.yMin + tile.yMax) / 2;
    platform::Runtime& runtime = w.harness.runtime();
    auto finger = [&](Uint32 type, float fy) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 7;
        e.tfinger.fingerId = 1;
        // SDL gives finger positions as fractions of the window, so content units are divided by
        // the content size.
        e.tfinger.x = static_cast<float>(x / runtime.contentWidth());
        e.tfinger.y = static_cast<float>(fy / runtime.contentHeight());
        e.tfinger.pressure = 1;
        runtime.pushEvent(e);
        runtime.advanceFrames(1);
    };
    finger(SDL_FINGERDOWN, y);
    // Ten moves of 12 units end at y - 120, where the finger is then lifted, so the release adds
    // no movement of its own.
    for (int step = 1; step <= 10; ++step) {
        finger(SDL_FINGERMOTION, y - 12.0f * step);
    }
    // The grid is shorter than the view, so the drag only pulls it and springs back; what
    // matters is that the scroll view took the touch over from the tile.
    EXPECT_TRUE(scroll->isDragging());
    EXPECT_NE(scroll->scrollY(), 0.0f);
    finger(SDL_FINGERUP, y - 120);
    w.settle();
    EXPECT_EQ(w.current(), "scene_selectGameMode");
    EXPECT_EQ(w.opened->creates.count("scene_game"), 0u) << "no game asked for";
}

TEST(SelectGameMode, BackGoesToTheMenu) {
    for (bool byKey : {false, true}) {
        world w;
        ASSERT_TRUE(w.harness.open("scene_selectGameMode"));
        if (byKey) {
            w.harness.pressKey("back");
        } else {
            ASSERT_TRUE(w.harness.tap("back"));
        }
        w.settle();
        EXPECT_EQ(w.current(), "scene_mainMenu");
    }
}

}  // namespace
