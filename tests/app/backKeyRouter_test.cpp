/*
 * Feeds key events straight to the router and checks three things: the returned handled flag, the
 * exact log lines and which handlers ran. The fixture joins a headless runtime, a scene manager
 * and the router, whose log goes into a list. A test opens scenes or overlays, runs a frame so
 * that the change takes effect, attaches handlers and then sends keys. Both recording lists live
 * as long as one test, so a test clears the log before a press whose lines it compares in full,
 * while the handler calls add up across presses.
 */
#include "app/backKeyRouter.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime.h"
#include "platform/scenes.h"

namespace {

using platform::KeyEvent;
using Lines = std::vector<std::string>;

// Whole lines are compared, so a change to this prefix or to the router's wording fails these
// tests.
std::string info(const std::string& message) {
    return "INFO: main.cpp-onKeyEvent()-- " + message;
}

class BackKeyRouterTest : public ::testing::Test {
  protected:
    // Static, because it runs in a member initialiser, before the fixture is fully built. With the
    // virtual clock, time moves with the frames a test runs and not with real time.
    static platform::Runtime::Options headless() {
        platform::Runtime::Options options;
        options.clock = std::make_shared<platform::VirtualClock>();
        options.headless = true;
        return options;
    }
    BackKeyRouterTest() {
        for (const char* name : {"scene_menu", "scene_popup", "scene_deeper"}) {
            // Bare scenes start without a back key handler; a test that wants one sets it through
            // answer().
            scenes.registerScene(name, [] { return std::make_unique<platform::Scene>(); });
        }
        app::backKeyRouter::Options options;
        options.sceneManager = &scenes;
        // The members are already constructed when the constructor body runs, so the logger can
        // write to the list even though it is declared after the router.
        options.log = [this](const std::string& line) { lines.push_back(line); };
        router = std::make_unique<app::backKeyRouter>(options);
    }
    // Returns the scene manager's own object, not owned by the caller. The frame in between lets
    // the scene change happen before the lookup.
    platform::Scene* open(const std::string& name) {
        scenes.gotoScene(name);
        runtime.advanceFrames(1);
        return scenes.getScene(name);
    }
    // Makes the scene answer the back key with `answer`, counting the calls in `calls`.
    static void answer(platform::Scene* scene, bool answer, std::vector<std::string>& calls) {
        // Assigning replaces any earlier handler, so a test can change a scene's answer midway.
        // The list is captured by reference and must outlive every press.
        scene->onBackKey = [scene, answer, &calls](const KeyEvent& event) {
            calls.push_back(scene->name() + " " + platform::keyPhaseName(event.phase));
            return answer;
        };
    }

    // Declared before the scene manager, which keeps its address, and so destroyed after it; the
    // router in turn comes after the scene manager it points to.
    platform::Runtime runtime{headless()};
    platform::SceneManager scenes{{.runtime = &runtime}};
    std::unique_ptr<app::backKeyRouter> router;
    Lines lines;
    std::vector<std::string> calls;
};

TEST_F(BackKeyRouterTest, TheBackKeyGoesToTheCurrentScenesHandler) {
    platform::Scene* menu = open("scene_menu");
    for (bool handled : {true, false}) {
        answer(menu, handled, calls);
        lines.clear();
        // The scene's answer comes back unchanged, and the log is the same for true and false.
        EXPECT_EQ(router->onKeyEvent({"back", platform::KeyPhase::down}), handled);
        EXPECT_EQ(lines, (Lines{info("Key 'back' was pressed down"),
                                info("The current scene is: scene_menu"),
                                info("Calling the scene's onBackKey method...")}));
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"scene_menu down", "scene_menu down"}));
}

TEST_F(BackKeyRouterTest, WithoutAHandlerOrAnySceneTheKeyIsLeftToThePlatform) {
    // No scene is open yet, so the logged name is empty and the lookup fails. With a scene but no
    // handler, the result is also false but the last line differs.
    EXPECT_FALSE(router->onKeyEvent({"back", platform::KeyPhase::down}));
    EXPECT_EQ(lines, (Lines{info("Key 'back' was pressed down"), info("The current scene is: "),
                            info("Couldn't get the current scene object!")}));
    open("scene_menu");
    lines.clear();
    EXPECT_FALSE(router->onKeyEvent({"back", platform::KeyPhase::down}));
    EXPECT_EQ(lines,
              (Lines{info("Key 'back' was pressed down"), info("The current scene is: scene_menu"),
                     info("No scene onBackKey() handler, returning false without doing "
                          "anything.")}));
}

TEST_F(BackKeyRouterTest, TheTopmostOverlayOrLayerTakesTheKeyAndAloneDecides) {
    platform::Scene* menu = open("scene_menu");
    answer(menu, true, calls);
    scenes.showOverlay("scene_popup");
    runtime.advanceFrames(1);
    platform::Scene* popup = scenes.getScene("scene_popup");
    ASSERT_NE(popup, nullptr);

    // The overlay offers no handler: not handled, and the scene below is not asked either.
    lines.clear();
    EXPECT_FALSE(router->onKeyEvent({"back", platform::KeyPhase::down}));
    EXPECT_EQ(lines,
              (Lines{info("Key 'back' was pressed down"), info("The current scene is: scene_menu"),
                     info("The active overlay scene is: scene_popup"),
                     info("No scene onBackKey() handler, returning false without doing "
                          "anything.")}));
    // The menu's handler would have returned true, so the false result and the empty list together
    // show that it was not asked.
    EXPECT_TRUE(calls.empty());

    // A second overlay above the first takes it; closed, the first is the topmost again.
    answer(popup, true, calls);
    scenes.showOverlay("scene_deeper");
    runtime.advanceFrames(1);
    answer(scenes.getScene("scene_deeper"), true, calls);
    EXPECT_TRUE(router->onKeyEvent({"back", platform::KeyPhase::down}));
    scenes.hideOverlay();
    runtime.advanceFrames(1);
    EXPECT_TRUE(router->onKeyEvent({"back", platform::KeyPhase::down}));
    // Most recent overlay first: scene_deeper took the first press, and scene_popup the second
    // once the upper one was hidden.
    EXPECT_EQ(calls, (std::vector<std::string>{"scene_deeper down", "scene_popup down"}));

    // A layer added after the overlay (a popover in it) comes first, under its own name.
    {
        // The layer lasts as long as this scope object: the closing brace ends both, and the next
        // press reaches scene_popup again.
        platform::Scope popover;
        scenes.addBackKeyLayer(popover, "popover", [&](const KeyEvent&) {
            calls.push_back("popover");
            return true;
        });
        lines.clear();
        EXPECT_TRUE(router->onKeyEvent({"back", platform::KeyPhase::down}));
        EXPECT_EQ(calls.back(), "popover");
        // Index 2 is the third line, after the key and the current scene; for an overlay the same
        // place holds its name.
        EXPECT_EQ(lines[2], info("The back key goes to: popover"));
    }
    // Its scope gone, the layer is too.
    EXPECT_TRUE(router->onKeyEvent({"back", platform::KeyPhase::down}));
    EXPECT_EQ(calls.back(), "scene_popup down");

    // No overlay left: the scene below answers again.
    scenes.hideOverlay();
    runtime.advanceFrames(1);
    EXPECT_TRUE(router->onKeyEvent({"back", platform::KeyPhase::down}));
    EXPECT_EQ(calls.back(), "scene_menu down");
}

TEST_F(BackKeyRouterTest, OtherKeysAndTheBackKeysReleaseAreNeverPassedToAScene) {
    platform::Scene* menu = open("scene_menu");
    answer(menu, true, calls);
    // The release of the back key stands beside presses of other keys, so both the name and the
    // phase have to match.
    const KeyEvent others[] = {
        {"back", platform::KeyPhase::up},         {"volumeUp", platform::KeyPhase::down},
        {"volumeDown", platform::KeyPhase::down}, {"menu", platform::KeyPhase::down},
        {"deleteBack", platform::KeyPhase::down}, {"a", platform::KeyPhase::up},
    };
    for (const KeyEvent& event : others) {
        lines.clear();
        EXPECT_FALSE(router->onKeyEvent(event))
            << event.keyName << " " << platform::keyPhaseName(event.phase);
        // Just two lines: the router gives up before it looks for a current scene.
        EXPECT_EQ(lines, (Lines{info("Key '" + event.keyName + "' was pressed " +
                                     platform::keyPhaseName(event.phase)),
                                info("Default key handler: returning false")}));
    }
    EXPECT_TRUE(calls.empty());
}

TEST_F(BackKeyRouterTest, EachPressFollowsTheSceneOnScreenNow) {
    platform::Scene* menu = open("scene_menu");
    answer(menu, false, calls);
    router->onKeyEvent({"back", platform::KeyPhase::down});
    platform::Scene* popup = open("scene_popup");
    answer(popup, true, calls);
    // True can only come from scene_popup, as the menu's handler answers false; a router that held
    // on to the first scene would fail here.
    EXPECT_TRUE(router->onKeyEvent({"back", platform::KeyPhase::down}));
    EXPECT_EQ(calls, (std::vector<std::string>{"scene_menu down", "scene_popup down"}));
}

}  // namespace
