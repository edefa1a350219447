#include "screens/scene_mainMenu.h"

#include <gtest/gtest.h>

#include "screens/scene_gameOver.h"
#include "screens/screenKit.h"
#include "tests/screens/loopWorld.h"
#include "tests/support/pixelCompare.h"
#include "ui/twk_widgetBase.h"

namespace {

using looptest::world;

// The centre of the object of that name on screen.
platform::Point centreOf(world& w, const std::string& name) {
    // A missing object fails the test and yields the origin. ADD_FAILURE is used because the
    // ASSERT macros cannot return from a function that gives a value. The centre comes from the
    // bounds, so it does not depend on where the object's anchor lies.
    const platform::DisplayObject* object = w.harness.find(name);
    if (object == nullptr) {
        ADD_FAILURE() << "no " << name;
        return {};
    }
    const platform::Bounds b = object->contentBounds();
    return {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
}

TEST(MainMenu, PlayLeadsToTheTutorialUntilItHasBeenViewedAndOpensOnce) {
    world w;
    ASSERT_TRUE(w.harness.open("scene_mainMenu"));
    ASSERT_TRUE(w.harness.tap("play"));
    ASSERT_TRUE(w.harness.tap("play"));  // during the fade: the button is disabled
    w.settle();
    EXPECT_EQ(w.current(), "scene_tutorial");
    // One creation for two taps shows that the second did not queue another scene change. The tap
    // itself still returned true, so a true result alone does not prove that a button acted.
    EXPECT_EQ(w.opened->creates["scene_tutorial"], 1);
    EXPECT_EQ(w.opened->params["scene_tutorial"],
              (nlohmann::json{{"tutorialDescriptorId", "classic"},
                              {"backTargetScene", "scene_mainMenu"},
                              {"continueTargetScene", "scene_selectGameMode"}}));
    EXPECT_EQ(w.player->count("button_push"), 1);

    // The flag goes into the live vault before the menu is opened again, so the result does not
    // depend on whether the scene reads it when made or when tapped.
    w.harness.services().appOptionsDataVault->data["hasViewedClassicTutorial"] = true;
    ASSERT_TRUE(w.harness.open("scene_mainMenu"));
    ASSERT_TRUE(w.harness.tap("play"));
    w.settle();
    EXPECT_EQ(w.current(), "scene_selectGameMode");
}

TEST(MainMenu, AnOptionsFileWithAWrongTypedTutorialFlagStillLeadsToTheTutorial) {
    // A string, a number and a null: none is a boolean, and nlohmann's conversion to bool throws
    // on them. The menu must count just a real true as viewed and must not fail on the rest.
    for (const nlohmann::json& flag :
         {nlohmann::json("true"), nlohmann::json(1), nlohmann::json()}) {
        SCOPED_TRACE(flag.dump());
        world w({.optionsFile = {{"hasViewedClassicTutorial", flag}}});
        ASSERT_TRUE(w.harness.open("scene_mainMenu"));
        ASSERT_TRUE(w.harness.tap("play"));
        w.settle();
        EXPECT_EQ(w.current(), "scene_tutorial");
    }
}

TEST(MainMenu, TheServiceButtonsStayEnabledAndCallTheirServiceOnEveryTap) {
    world w;
    ASSERT_TRUE(w.harness.open("scene_mainMenu"));
    w.gameService->clear();
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(w.harness.tap("leaderboards"));
        ASSERT_TRUE(w.harness.tap("achievements"));
    }
    // The game service's logo between them, which looks like a button, opens its leaderboards.
    ASSERT_TRUE(w.harness.tap("gameServiceLogo"));
    EXPECT_EQ(w.serviceCalls(), (std::vector<std::string>{"show:leaderboards", "show:achievements",
                                                          "show:leaderboards", "show:achievements",
                                                          "show:leaderboards"}));
    EXPECT_EQ(w.player->count("button_push"), 5);
    // The rate button marks the app as rated, so the periodic prompt never comes again, but only
    // once the rating page could be shown.
    w.nativeCalls.clear();
    dynamic_cast<testsupport::RecordingLinkOpener&>(*w.harness.context().native.links).result =
        false;
    ASSERT_TRUE(w.harness.tap("rate"));
    EXPECT_EQ(w.openedLinks(),
              std::vector<std::string>{w.harness.context().globals.urls.appLandingPage});
    EXPECT_FALSE(w.harness.services().rateAppUpsellController->savedData().hasRatedApp);
    dynamic_cast<testsupport::RecordingLinkOpener&>(*w.harness.context().native.links).result =
        true;
    ASSERT_TRUE(w.harness.tap("rate"));
    EXPECT_TRUE(w.harness.services().rateAppUpsellController->savedData().hasRatedApp);
    EXPECT_EQ(w.current(), "scene_mainMenu");
}

TEST(MainMenu, TheGameServiceRowFollowsTheStore) {
    // The row and the logo are separate flags because androidOther has the two service buttons
    // without the logo.
    struct Case {
        std::string store;
        bool row;
        bool logo;
    };
    for (const Case& c : {Case{"google", true, true}, Case{"iOS", true, true},
                          Case{"androidOther", true, false}, Case{"nook", false, false}}) {
        world w({.store = c.store});
        ASSERT_TRUE(w.harness.open("scene_mainMenu"));
        EXPECT_EQ(w.harness.find("leaderboards") != nullptr, c.row) << c.store;
        EXPECT_EQ(w.harness.find("achievements") != nullptr, c.row) << c.store;
        EXPECT_EQ(w.harness.find("gameServiceLogo") != nullptr, c.logo) << c.store;
        // Heights are measured up from the bottom edge. The bottom row stands at height - 85 and
        // rows are 140 apart, so with the service row at height - 225 Play is at height - 365;
        // without that row Play moves down to height - 225.
        const double height = w.harness.runtime().contentHeight();
        // Play sits one row pitch above the highest row (the pulse keeps its centre).
        EXPECT_NEAR(centreOf(w, "play").y, height - 85 - (c.row ? 280 : 140), 0.5) << c.store;
        const float cx = static_cast<float>(w.harness.context().globals.actualContentCenterX);
        const char* bottom[] = {"rate", "settings", "stats", "help"};
        // The four buttons are 150 apart and symmetric about the centre: with a centre of 320 they
        // stand at 95, 245, 395 and 545.
        const float offsets[] = {-225, -75, 75, 225};
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(centreOf(w, bottom[i]).x, cx + offsets[i], 0.5) << bottom[i];
            EXPECT_NEAR(centreOf(w, bottom[i]).y, height - 85, 0.5) << bottom[i];
        }
    }
}

TEST(MainMenu, TheListScreensOpenWithTheirBackScene) {
    struct Case {
        const char* button;
        const char* scene;
        // Null means that the row makes no claim about the params.
        nlohmann::json params;
    };
    const Case cases[] = {
        {"settings", "scene_settings", {{"backSceneName", "scene_mainMenu"}}},
        {"stats", "scene_stats", nullptr},
        {"help", "scene_help", nullptr},
    };
    for (const Case& c : cases) {
        world w;
        ASSERT_TRUE(w.harness.open("scene_mainMenu"));
        ASSERT_TRUE(w.harness.tap(c.button));
        w.settle();
        EXPECT_EQ(w.current(), c.scene);
        if (!c.params.is_null()) {
            EXPECT_EQ(w.opened->params[c.scene], c.params);
        }
    }
}

TEST(MainMenu, OnAndroidStoresTheBackKeyShowsTheOfferUntilAcceptedElseLeavesElsewhereNothing) {
    struct Case {
        const char* store;
        bool accepted;
        bool offer;
        bool leaves;
    };
    for (const Case& c :
         {Case{"google", false, true, false}, Case{"google", true, false, true},
          Case{"amazon", true, false, true}, Case{"androidOther", false, true, false},
          Case{"iOS", false, false, false}, Case{"iOS", true, false, false},
          Case{"windowsPhone", true, false, false}}) {
        SCOPED_TRACE(std::string(c.store) + (c.accepted ? ", offer accepted" : ""));
        world w({.store = c.store});
        if (c.accepted) {
            w.harness.services().twk_crossPromotionController->acceptedOffer();
        }
        ASSERT_TRUE(w.harness.open("scene_mainMenu"));
        w.pressKeyTwiceInOneFrame("back");  // one interstitial only
        w.settle();
        EXPECT_EQ(w.harness.runtime().quitRequested(), c.leaves);
        EXPECT_EQ(w.current(), c.offer ? "scene_interstitialCrossPromotion" : "scene_mainMenu");
        EXPECT_EQ(w.opened->creates["scene_interstitialCrossPromotion"], c.offer ? 1 : 0);
        if (c.offer) {
            EXPECT_EQ(w.opened->params["scene_interstitialCrossPromotion"],
                      (nlohmann::json{{"nextScene", "quit"}}));
        }
        const bool android = c.offer || c.leaves;
        EXPECT_EQ(w.player->count("button_push"), android ? 2 : 0);

        // Closing the window leaves on every store.
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        w.harness.runtime().pushEvent(quit);
        w.harness.advanceFrames(1);
        EXPECT_TRUE(w.harness.runtime().quitRequested());
    }
}

TEST(MainMenu, ThePeekImageSitsTopLeftWithinItsBoundsAndItsTouchAcceptsTheOffer) {
    world w;
    ASSERT_TRUE(w.harness.open("scene_mainMenu"));
    const platform::DisplayObject* peek = w.harness.find("crossPromotionPeek");
    ASSERT_NE(peek, nullptr);
    const platform::Bounds b = peek->contentBounds();
    EXPECT_NEAR(b.xMin, 0, 0.5);
    EXPECT_NEAR(b.yMin, 0, 0.5);  // no banner here
    // The built-in peek is square: it fills the bounds exactly.
    EXPECT_NEAR(b.xMax - b.xMin, screens::scene_mainMenu::kPeekBounds, 0.5);
    EXPECT_NEAR(b.yMax - b.yMin, screens::scene_mainMenu::kPeekBounds, 0.5);

    // Only the drawn card takes the touch: beside it, within its bounds, the first title letters
    // and the empty corner below the card are not the offer.
    w.player->plays.clear();
    const platform::Bounds title = w.harness.find("title1")->contentBounds();
    ASSERT_LT(title.xMin, b.xMax);
    for (const platform::Point p :
         {platform::Point{title.xMin + 8, (title.yMin + title.yMax) / 2},
          platform::Point{b.xMax - 20, b.yMax - 20}, platform::Point{20, b.yMax - 20}}) {
        w.harness.tapAt(p.x, p.y);
        EXPECT_FALSE(w.harness.services().twk_crossPromotionController->hasAcceptedOffer())
            << p.x << ", " << p.y;
    }
    EXPECT_EQ(w.player->count("button_push"), 0);
    EXPECT_TRUE(w.openedLinks().empty());
    w.harness.tapAt(b.xMin + 40, b.yMin + 40);
    EXPECT_EQ(w.player->count("button_push"), 1);
    EXPECT_TRUE(w.harness.services().twk_crossPromotionController->hasAcceptedOffer());
    EXPECT_EQ(w.openedLinks(),
              (std::vector<std::string>{
                  w.harness.services().twk_crossPromotionController->getUpsellTargetUrl()}));
    w.settle();
    EXPECT_EQ(w.current(), "scene_mainMenu");
    // Accepted: the back key now leaves at once.
    w.harness.pressKey("back");
    EXPECT_TRUE(w.harness.runtime().quitRequested());
}

// The corner picture leaves every letter of the title uncovered: with the title hidden, the
// screen drawn with the peek and without it is the same wherever a title line stands (its
// bounds widened by its wobble), for every store, with and without a banner, on a small, the
// default and a tall window. One case per store, so that the parts of a sharded run share the work.
class MainMenuPeek : public ::testing::TestWithParam<std::string_view> {};

TEST_P(MainMenuPeek, CoversNoTitleLetterOnAnyWindow) {
    struct Size {
        int width;
        int height;
    };
    const std::string_view store = GetParam();
    for (const bool ads : {false, true}) {
        for (const Size size : {Size{360, 640}, Size{480, 720}, Size{720, 1280}}) {
            SCOPED_TRACE(std::string(store) + (ads ? " with ads " : " without ads ") +
                         std::to_string(size.width) + "x" + std::to_string(size.height));
            world w({.store = std::string(store),
                     .ads = ads,
                     .windowWidth = size.width,
                     .windowHeight = size.height});
            ASSERT_TRUE(w.harness.open("scene_mainMenu"));
            w.harness.advanceMsDrawingLast(1500);  // the title has flown in
            std::vector<platform::Bounds> lines;
            for (int i = 1; w.harness.find("title" + std::to_string(i)) != nullptr; ++i) {
                platform::DisplayObject* line = w.harness.find("title" + std::to_string(i));
                platform::Bounds b = line->contentBounds();
                const float slack = 0.05f * (b.xMax - b.xMin);
                lines.push_back({b.xMin - slack, b.yMin - slack, b.xMax + slack, b.yMax + slack});
                line->isVisible = false;
            }
            ASSERT_EQ(lines.size(), 3u);
            platform::DisplayObject* peek = w.harness.find("crossPromotionPeek");
            ASSERT_NE(peek, nullptr);
            // It overlaps the first line's box: the check below is not empty.
            EXPECT_GT(peek->contentBounds().xMax, lines[0].xMin);
            EXPECT_GT(peek->contentBounds().yMax, lines[0].yMin);
            auto draw = [&] {
                w.harness.advanceFrames(1);
                const testsupport::screenHarness::frame frame = w.harness.readFrame();
                std::vector<platform::Color> colours;
                for (const platform::Bounds& b : lines) {
                    for (float y = b.yMin; y <= b.yMax; y += 2) {
                        for (float x = std::max(b.xMin, 0.0f); x <= b.xMax; x += 2) {
                            colours.push_back(frame.at(x, y));
                        }
                    }
                }
                return colours;
            };
            const auto withPeek = draw();
            peek->isVisible = false;
            const auto withoutPeek = draw();
            ASSERT_EQ(withPeek.size(), withoutPeek.size());
            int covered = 0;
            for (size_t i = 0; i < withPeek.size(); ++i) {
                const platform::Color a = withPeek[i];
                const platform::Color b = withoutPeek[i];
                covered +=
                    std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 0.03f ? 1 : 0;
            }
            EXPECT_EQ(covered, 0);
        }
    }
}
INSTANTIATE_TEST_SUITE_P(EveryStore, MainMenuPeek, ::testing::ValuesIn(res::appStoreIds.all()),
                         [](const ::testing::TestParamInfo<std::string_view>& info) {
                             return std::string(info.param);
                         });

// The menu's animations (the title's wobble, the play button's pulse, the floating tiles) are
// drawn by redrawing only their damaged parts, over the background without clearing under it:
// every frame must still be the one a whole redraw with every clear gives.
TEST(MainMenu, ItsFramesDrawnByDamagedPartsMatchAWholeRedraw) {
    world w({.windowWidth = 480, .windowHeight = 720});
    ASSERT_TRUE(w.harness.open("scene_mainMenu"));
    platform::Renderer::Options o;
    o.headless = true;
    o.windowWidth = 480;
    o.windowHeight = 720;
    o.content = app::displaySettings();
    o.redrawDamageOnly = false;
    o.leaveOutCoveredClears = false;
    platform::Renderer reference(o);
    platform::Renderer& drawn = w.harness.runtime().renderer();
    const uint64_t clearsBefore = drawn.clearsLeftOut();
    int partial = 0;
    // Four seconds from the end of the title's entrance (its letters fly in stretched across the
    // window's edge, a part's clip then rounds SDL's stretch differently for a frame): every
    // animation's cycle.
    w.harness.advanceFrames(60);
    for (int frame = 1; frame <= 240; ++frame) {
        w.harness.advanceFrames(1);
        partial += drawn.lastRedrawn().area() < 480LL * 720 ? 1 : 0;
        if (frame % 20 == 0) {
            reference.draw(w.harness.runtime().stage());
            const long at =
                btw_test::firstDifferingPixel(drawn.readPixels(), reference.readPixels());
            EXPECT_EQ(at, -1) << "frame " << frame << ": first difference at (" << at % 480 << ", "
                              << at / 480 << ")";
        }
    }
    EXPECT_GT(partial, 200);
    EXPECT_GT(drawn.clearsLeftOut(), clearsBefore + 200);
}

TEST(MainMenu, TheTestMenuIsThereOnlyWhenAskedForAndItsGameOverShowsANewBest) {
    {
        world w;
        ASSERT_TRUE(w.harness.open("scene_mainMenu"));
        EXPECT_EQ(w.harness.find("test_1"), nullptr);
    }
    world w({.enableTestMenu = true});
    ASSERT_TRUE(w.harness.open("scene_mainMenu"));
    const auto& labels = screens::scene_mainMenu::testMenuLabels();
    for (size_t i = 1; i <= labels.size(); ++i) {
        EXPECT_NE(w.harness.find("test_" + std::to_string(i)), nullptr);
    }
    ASSERT_TRUE(w.harness.tap("test_1"));  // "Classic Game"
    w.settle();
    EXPECT_EQ(w.current(), "scene_game");
    ASSERT_NE(w.gameRequested(), nullptr);
    EXPECT_EQ(w.gameRequested()->modeId, "classic");
    EXPECT_TRUE(w.gameRequested()->skipCountdown);

    ASSERT_TRUE(w.harness.open("scene_mainMenu"));
    ASSERT_TRUE(w.harness.tap("test_3"));  // "Game Over"
    w.settle();
    ASSERT_EQ(w.current(), "scene_gameOver");
    auto* over = dynamic_cast<screens::scene_gameOver*>(w.harness.current());
    ASSERT_NE(over, nullptr);
    EXPECT_TRUE(over->showsNewMark());
    EXPECT_EQ(w.textOf("scoreValue"), "21");
    EXPECT_EQ(w.textOf("couldHaveMade"), "You could have made");
    EXPECT_NE(w.harness.find("tile_7"), nullptr) << "AMAZING";

    ASSERT_TRUE(w.harness.open("scene_mainMenu"));
    ASSERT_TRUE(w.harness.tap("test_7"));  // "WORD DEFINITION"
    auto* menu = dynamic_cast<screens::scene_mainMenu*>(w.harness.current());
    ASSERT_NE(menu, nullptr);
    const game::wordDefinitionPopover* popover = menu->definitionPopover();
    ASSERT_NE(popover, nullptr);
    ASSERT_NE(w.harness.find("wordDefinitionPopover"), nullptr);
    // A seven-letter word of the lists, in capitals, with its entry's body.
    const std::string title = w.textOf("popoverTitle");
    EXPECT_EQ(title.size(), 7u) << title;
    EXPECT_EQ(title, screens::kit::upper(title));
    EXPECT_FALSE(popover->bodyTexts().empty()) << title;
    ASSERT_TRUE(w.harness.tap("close"));
    EXPECT_TRUE(popover->isDestroyed());
    EXPECT_EQ(w.harness.find("wordDefinitionPopover"), nullptr);
}

}  // namespace
