/*
 * Checks scene and overlay changes by comparing whole step logs. Each scene the tests register
 * writes a line for every step it is given into one shared log, so a wrong order, a missing step
 * or a step too many fails the same comparison. Requests to the manager are only queued; a test
 * must advance the runtime's frames before it looks at the log. Touches mostly go straight to the
 * dispatcher, and show up in the log as the line written by the rectangle each scene inserts into
 * its view.
 */
#include "platform/scenes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input_fixture.h"
#include "platform/log.h"
#include "platform/touch.h"

using namespace platform;
using testing_support::headlessOptions;

namespace {

using Log = std::vector<std::string>;

// Records every step as "<name>:<step>[:<phase>][ <params>][ request=<text>]".
class RecordingScene : public Scene {
  public:
    // The log is held by reference and written to as late as the destroy step, so it has to
    // outlive the scene.
    explicit RecordingScene(Log& log) : log_(log) {}
    std::function<void(RecordingScene&, const SceneEvent&)> onShowDid;
    std::function<void(RecordingScene&)> onHideDid;
    // Null until create has run. It is kept so that a test can shrink it or swap its handler
    // afterwards and so decide which touches the scene takes.
    std::shared_ptr<Rect> area;

  protected:
    void create(const SceneEvent& event) override {
        record("create", event, false);
        area = std::make_shared<Rect>(640, 960);
        area->setAnchor(0, 0);
        // Only the began phase is logged, so a tap of two events leaves one line. The handler
        // returns true for both phases, which keeps the touch from objects further down: where two
        // overlays overlap, a tap logs the upper one alone.
        area->touchHandler = [this](const TouchEvent& touch) {
            if (touch.phase == TouchPhase::Began) {
                log_.push_back(name() + ":touched");
            }
            return true;
        };
        view().insert(area);
    }
    void show(const SceneEvent& event) override {
        record("show", event, true);
        if (event.phase == ScenePhase::Did && onShowDid) {
            onShowDid(*this, event);
        }
    }
    // The step is recorded before the callback runs, so its line is in the log even when the
    // callback asks for the scene's own removal.
    void hide(const SceneEvent& event) override {
        record("hide", event, true);
        if (event.phase == ScenePhase::Did && onHideDid) {
            onHideDid(*this);
        }
    }
    void destroy(const SceneEvent& event) override { record("destroy", event, false); }
    // Told to whatever lies directly below the overlay, so the line starts with the receiver and
    // ends with the overlay: "a:overlayShown o" is scene a hearing about o. These two steps bypass
    // record, so parameters and requests never show in their lines.
    void overlayShown(const SceneEvent& event) override {
        log_.push_back(name() + ":overlayShown " + event.overlayName);
    }
    void overlayHidden(const SceneEvent& event) override {
        log_.push_back(name() + ":overlayHidden " + event.overlayName);
    }

  private:
    // Builds one log line from left to right. For scene b shown with parameters it gives
    // b:show:will {"mode":"zen"}; create and destroy pass false and get no phase. The expected
    // logs are compared as exact text, so a change of format here breaks nearly every test.
    void record(const char* step, const SceneEvent& event, bool withPhase) {
        std::string line = name() + ":" + step;
        if (withPhase) {
            line += std::string(":") + event.phaseName();
        }
        // Null parameters add nothing, not even a space. dump() without arguments gives compact
        // JSON, which is why the expected strings have no spaces inside the braces.
        if (!event.params.is_null()) {
            line += " " + event.params.dump();
        }
        // The pointer form of any_cast gives null instead of throwing when the request is empty or
        // holds another type, so such steps simply get no suffix.
        if (const auto* text = std::any_cast<std::string>(&event.request)) {
            line += " request=" + *text;
        }
        log_.push_back(line);
    }
    Log& log_;
};

class ScenesTest : public ::testing::Test {
  protected:
    ScenesTest() {
        // A factory is registered, not a scene: a scene that was destroyed and is opened again is
        // a new object with no handlers set and a new area.
        for (const char* name : {"a", "b", "o", "p"}) {
            scenes.registerScene(name, [this] { return std::make_unique<RecordingScene>(log); });
        }
    }
    // Null when the scene does not exist at the moment, which the tests use to see that it was
    // destroyed. The cast holds because every name registered here makes a RecordingScene.
    RecordingScene* scene(const std::string& name) {
        return static_cast<RecordingScene*>(scenes.getScene(name));
    }
    // Opens `name` without effect and forgets the log.
    void startAt(const std::string& name) {
        // The request is carried out at the end of the next frame, and without an effect that one
        // frame also completes it. Clearing the log afterwards lets each test list only the steps
        // it caused itself.
        scenes.gotoScene(name);
        runtime.advanceFrames(1);
        log.clear();
    }
    // The point (320, 480) is the centre of the 640 by 960 area, so it hits as long as the area is
    // higher than 480. Both phases carry the same id, so the touch is finished and does not linger
    // into the next one.
    void tapMiddle() {
        int64_t id = touch.nextTouchId();
        touch.dispatch(TouchPhase::Began, 320, 480, id);
        touch.dispatch(TouchPhase::Ended, 320, 480, id);
    }

    Log log;  // outlives the scenes, whose destroy steps write to it
    Runtime runtime{headlessOptions()};
    TouchDispatcher touch{{}};
    // Declared last and so destroyed first, while the runtime it points to and the log its scenes
    // write to still exist.
    SceneManager scenes{{.runtime = &runtime}};
};

// The parameters belong to the scene being opened: its create and both show phases carry them,
// while the steps of the scene being left have none. The old scene gets hide:did and destroy
// before the new one gets show:did.
TEST_F(ScenesTest, GotoWithoutEffectRunsEveryStepBetweenFramesAndPassesTheParameters) {
    startAt("a");
    ASSERT_TRUE(scenes.gotoScene("b", {SceneEffect::None, 0, {{"mode", "zen"}}}));
    EXPECT_TRUE(log.empty()) << "applied before the frame ended";
    EXPECT_EQ(scenes.getSceneName(platform::SceneSlot::current), "a");
    runtime.advanceFrames(1);
    EXPECT_EQ(log,
              (Log{"a:hide:will", R"(b:create {"mode":"zen"})", R"(b:show:will {"mode":"zen"})",
                   "a:hide:did", "a:destroy", R"(b:show:did {"mode":"zen"})"}));
    EXPECT_EQ(scenes.getSceneName(platform::SceneSlot::current), "b");
    EXPECT_EQ(scenes.getSceneName(platform::SceneSlot::previous), "a");
    EXPECT_EQ(scene("a"), nullptr) << "the old scene goes once it is off screen";
    EXPECT_TRUE(scene("b")->view().isVisible);
    EXPECT_EQ(scene("b")->view().alpha, 1.0f);

    // Back to the first: it is made afresh.
    log.clear();
    // Opened without parameters, so the expected lines also show that those of the previous change
    // are not carried over.
    scenes.gotoScene("a");
    runtime.advanceFrames(1);
    EXPECT_EQ(log, (Log{"b:hide:will", "a:create", "a:show:will", "b:hide:did", "b:destroy",
                        "a:show:did"}));
}

// The request travels as a std::any beside the parameters, and must survive the wait between
// show:will and show:did.
TEST_F(ScenesTest, ATypedRequestReachesCreateAndShowAlsoAfterAFadeAndInAnOverlay) {
    startAt("a");
    scenes.gotoScene("b", {.effect = SceneEffect::Fade,
                           .timeMs = 100,
                           .params = nullptr,
                           .request = std::string("x")});
    // The fade starts after the first frame, at about 17 ms, and takes 100 ms, so 150 ms covers it
    // to the end.
    runtime.advanceMs(150);
    EXPECT_EQ(log, (Log{"a:hide:will", "b:create request=x", "b:show:will request=x", "a:hide:did",
                        "a:destroy", "b:show:did request=x"}));
    // A scene made again is created and shown with the new request; steps without one see none.
    log.clear();
    scenes.gotoScene(
        "a",
        {.effect = SceneEffect::None, .timeMs = 0, .params = nullptr, .request = std::string("y")});
    // Asked for while the change to a is still waiting. Requests are carried out in the order they
    // were made, so the overlay opens over a and not over b, and each step gets the request of its
    // own change.
    scenes.showOverlay("o", {.effect = SceneEffect::None,
                             .timeMs = 0,
                             .params = nullptr,
                             .isModal = true,
                             .request = std::string("z")});
    runtime.advanceFrames(2);
    EXPECT_EQ(log, (Log{"b:hide:will", "a:create request=y", "a:show:will request=y", "b:hide:did",
                        "b:destroy", "a:show:did request=y", "o:create request=z",
                        "a:overlayShown o", "o:show:will request=z", "o:show:did request=z"}));
}

// The given time is split in two: of 250 ms the old scene fades out during the first 125 and the
// new one fades in during the last 125. Between them, at 125 ms, the old scene is destroyed and
// the new one becomes visible.
TEST_F(ScenesTest, FadeOutThenInOverTheGivenTimeAndSwallowsTouchesMeanwhile) {
    startAt("a");
    scenes.gotoScene("b", {SceneEffect::Fade, 250, nullptr});
    runtime.advanceFrames(1);  // applied after this frame, at t = 16.7 ms
    EXPECT_EQ(log, (Log{"a:hide:will", "b:create", "b:show:will"}));
    const double start = runtime.getTimer();
    // This reference dangles once a is destroyed, so it may be used only before the time is moved
    // past 125 ms.
    Group& a = scene("a")->view();  // alive until the fade-out ends
    Group& b = scene("b")->view();

    runtime.advanceMs(62.5);  // half of the fade-out
    // The tolerance allows for time moving in frames: one frame of 16.7 ms is about 0.13 of a 125
    // ms fade.
    EXPECT_NEAR(a.alpha, 0.5f, 0.15f);
    EXPECT_FALSE(b.isVisible);
    tapMiddle();
    EXPECT_EQ(log.back(), "b:show:will") << "a touch reached a scene during the change";

    // The step is worked out from the timer rather than added up from earlier steps, so any
    // rounding to whole frames does not pile up. The extra millisecond takes it just past the end
    // of the fade-out.
    runtime.advanceMs(start + 125 - runtime.getTimer() + 1);
    EXPECT_EQ(log.back(), "a:destroy") << "the old scene goes when its fade ends";
    EXPECT_EQ(log[log.size() - 2], "a:hide:did");
    EXPECT_EQ(scene("a"), nullptr);
    EXPECT_TRUE(b.isVisible);
    EXPECT_LT(b.alpha, 0.2f);

    runtime.advanceMs(62.5);
    EXPECT_NEAR(b.alpha, 0.5f, 0.15f);
    EXPECT_TRUE(scenes.isChanging());

    runtime.advanceMs(start + 250 - runtime.getTimer() + 1);
    EXPECT_EQ(log.back(), "b:show:did");
    // Compared exactly, not within a tolerance: the fade must end on full opacity whatever the
    // last frame's time was.
    EXPECT_EQ(b.alpha, 1.0f);
    EXPECT_FALSE(scenes.isChanging());
    tapMiddle();
    EXPECT_EQ(log.back(), "b:touched");
}

TEST_F(ScenesTest, UnknownNamesAndTheCurrentSceneChangeNothing) {
    std::vector<std::string> errors;
    setLoggingEnabled(true);
    setLogSink([&](LogLevel level, const std::string& line) {
        if (level == LogLevel::Error) {
            errors.push_back(line);
        }
    });
    startAt("a");
    EXPECT_FALSE(scenes.gotoScene("nowhere"));
    EXPECT_FALSE(scenes.showOverlay("nowhere"));
    // Going to the scene that is already current is ignored without an error, which is why exactly
    // two errors are expected below, one for each unknown name.
    scenes.gotoScene("a");
    runtime.advanceFrames(2);
    // The sink writes into a local vector by reference, so it must be taken out before the test
    // returns. It also stands before the ASSERT, which would leave the function on failure.
    setLogSink({});
    setLoggingEnabled(false);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(scenes.getSceneName(platform::SceneSlot::current), "a");
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("nowhere"), std::string::npos);
}

TEST_F(ScenesTest, TheSceneLeftIsDestroyedAndItsPendingWorkNeverRuns) {
    startAt("a");
    bool timerFired = false;
    // The timer is tied to the scene's scope. It is due at 100 ms, while the scene is gone after
    // two frames, about 33 ms; the later wait of 200 ms would bring it to light if it had
    // survived.
    runtime.timers().after(*scene("a")->scopePtr(), 100, [&] { timerFired = true; });
    // A weak pointer, so that the test itself does not keep the view alive.
    std::weak_ptr<Group> view = scene("a")->viewPtr();
    scenes.gotoScene("b");
    runtime.advanceFrames(2);
    EXPECT_EQ(scenes.getScene("a"), nullptr);
    EXPECT_TRUE(view.expired()) << "the scene object and its view are freed";
    runtime.advanceMs(200);
    EXPECT_FALSE(timerFired);
    // The current scene stays.
    EXPECT_FALSE(scenes.removeScene("b"));
    EXPECT_NE(scenes.getScene("b"), nullptr);
}

TEST_F(ScenesTest, ASceneMayRemoveItselfFromItsOwnStep) {
    startAt("a");
    // The callback is stored in the very scene it removes, so the scene must not be freed until
    // the callback has returned. The expected log has a single a:destroy, and the fade still goes
    // on to b:show:did.
    scene("a")->onHideDid = [](RecordingScene& self) { self.manager()->removeScene("a"); };
    scenes.gotoScene("b", {SceneEffect::Fade, 100, nullptr});
    runtime.advanceMs(200);
    EXPECT_EQ(log, (Log{"a:hide:will", "b:create", "b:show:will", "a:hide:did", "a:destroy",
                        "b:show:did"}));
    EXPECT_EQ(scenes.getScene("a"), nullptr);
}

TEST_F(ScenesTest, OverlayOpensAboveTheSceneWhichIsToldAndGetsNoTouches) {
    startAt("a");
    scenes.showOverlay("o", {SceneEffect::Fade, 100, {{"word", "example"}}, true});
    runtime.advanceFrames(1);
    // The scene below hears of the overlay after its create but before its show:will. The show:did
    // is absent because the fade has only begun.
    EXPECT_EQ(log, (Log{R"(o:create {"word":"example"})", "a:overlayShown o",
                        R"(o:show:will {"word":"example"})"}));
    EXPECT_EQ(scenes.getSceneName(platform::SceneSlot::topOverlay), "o");
    EXPECT_EQ(scenes.getSceneName(platform::SceneSlot::current), "a");
    runtime.advanceMs(120);
    EXPECT_EQ(log.back(), R"(o:show:did {"word":"example"})");
    EXPECT_TRUE(scene("a")->view().isVisible) << "the scene below stays on screen";

    // The overlay covers only its top half: touches elsewhere are swallowed, not passed below.
    scene("o")->area->setHeight(400);
    log.clear();
    tapMiddle();
    int64_t id = touch.nextTouchId();
    touch.dispatch(TouchPhase::Began, 100, 100, id);
    touch.dispatch(TouchPhase::Ended, 100, 100, id);
    // The middle tap at y 480 lies below the 400 units the overlay still covers and leaves no
    // line, from o or from a. The tap at (100, 100) gives the only one.
    EXPECT_EQ(log, (Log{"o:touched"}));

    log.clear();
    scenes.hideOverlay({SceneEffect::Fade, 100});
    runtime.advanceMs(150);
    // The scene below is told last, when the overlay is already destroyed.
    EXPECT_EQ(log, (Log{"o:hide:will", "o:hide:did", "o:destroy", "a:overlayHidden o"}));
    EXPECT_EQ(scenes.getSceneName(platform::SceneSlot::topOverlay), "");
    EXPECT_EQ(scenes.getScene("o"), nullptr);
    log.clear();
    tapMiddle();
    EXPECT_EQ(log, (Log{"a:touched"}));
}

TEST_F(ScenesTest, OverlaysStackAndGotoClosesThemAllTopmostFirst) {
    startAt("a");
    scenes.showOverlay("o");
    scenes.showOverlay("p", {SceneEffect::None, 0, nullptr, false});
    runtime.advanceFrames(1);
    // Both overlays open within one frame, one completely before the other starts. Only the
    // topmost receiver is told, so p is announced to o and not to a.
    EXPECT_EQ(log, (Log{"o:create", "a:overlayShown o", "o:show:will", "o:show:did", "p:create",
                        "o:overlayShown p", "p:show:will", "p:show:did"}));
    EXPECT_EQ(scenes.overlayNames(), (std::vector<std::string>{"o", "p"}));
    EXPECT_EQ(scenes.getSceneName(platform::SceneSlot::topOverlay), "p");
    // Neither the current scene nor an open overlay opens again.
    scenes.showOverlay("a");
    scenes.showOverlay("o");
    runtime.advanceFrames(1);
    EXPECT_EQ(scenes.overlayNames(), (std::vector<std::string>{"o", "p"}));

    // The lower overlay is modal: a touch that misses both reaches nothing; one that misses the
    // non-modal top one reaches the overlay below it.
    scene("o")->area->setHeight(500);
    scene("p")->area->setHeight(200);
    log.clear();
    // With o 500 high and p 200 high on top of it, y 350 misses p and hits o, y 600 misses both
    // and is swallowed, and y 100 hits p, which keeps it from o. Two lines result from three taps.
    for (float y : {350.0f, 600.0f, 100.0f}) {
        const int64_t id = touch.nextTouchId();
        touch.dispatch(TouchPhase::Began, 100, y, id);
        touch.dispatch(TouchPhase::Ended, 100, y, id);
    }
    EXPECT_EQ(log, (Log{"o:touched", "p:touched"}));

    // An overlay closed by name leaves the others; the one below it is told.
    log.clear();
    // Here o lies below p, so its closing is told to a, the next one down, and p hears nothing.
    scenes.hideOverlay({.name = "o"});
    runtime.advanceFrames(1);
    EXPECT_EQ(log, (Log{"o:hide:will", "o:hide:did", "o:destroy", "a:overlayHidden o"}));
    EXPECT_EQ(scenes.overlayNames(), (std::vector<std::string>{"p"}));
    // Opened again, o now goes on top of p, which turns the order of closing round in the next
    // check.
    scenes.showOverlay("o");
    runtime.advanceFrames(1);

    log.clear();
    scenes.gotoScene("b");
    runtime.advanceFrames(1);
    // Each overlay runs through its whole closing, including the notice to what lies below, before
    // the next one starts. Only then does a itself begin to hide, so a still receives the notice
    // about p.
    EXPECT_EQ(log,
              (Log{"o:hide:will", "o:hide:did", "o:destroy", "p:overlayHidden o", "p:hide:will",
                   "p:hide:did", "p:destroy", "a:overlayHidden p", "a:hide:will", "b:create",
                   "b:show:will", "a:hide:did", "a:destroy", "b:show:did"}));
    EXPECT_TRUE(scenes.overlayNames().empty());
}

TEST_F(ScenesTest, TheBackKeyGoesToWhatOpenedLastOfLayersAndOverlaysElseTheScene) {
    startAt("a");
    std::vector<std::string> calls;
    // Makes a handler that notes its name and claims the key. The name is copied into the handler
    // because the parameter is gone by the time the key arrives; the list is shared by reference.
    auto answer = [&](const std::string& who) {
        return [&calls, who](const KeyEvent&) {
            calls.push_back(who);
            return true;
        };
    };
    scene("a")->onBackKey = answer("a");
    EXPECT_EQ(scenes.backKeyTarget().kind, BackKeyTarget::Kind::Scene);
    EXPECT_TRUE(scenes.dispatchBackKey({"back", KeyPhase::down}));

    Scope below;  // a popover of the scene
    scenes.addBackKeyLayer(below, "below", answer("below"));
    scenes.showOverlay("o");
    runtime.advanceFrames(1);
    // The overlay opened after the scene's popover: it is on top, and offers no handler.
    EXPECT_EQ(scenes.backKeyTarget().kind, BackKeyTarget::Kind::Overlay);
    EXPECT_EQ(scenes.backKeyTarget().name, "o");
    // The key is not passed further down when the topmost target has no handler: the result is
    // false and "below" is not called.
    EXPECT_FALSE(scenes.dispatchBackKey({"back", KeyPhase::down}));
    scene("o")->onBackKey = answer("o");

    Scope above;  // a popover of the overlay
    const ListenerHandle handle = scenes.addBackKeyLayer(above, "above", answer("above"));
    EXPECT_EQ(scenes.backKeyTarget().name, "above");
    EXPECT_TRUE(scenes.dispatchBackKey({"back", KeyPhase::down}));
    // The handle works once; a second removal finds nothing and says so.
    EXPECT_TRUE(scenes.removeBackKeyLayer(handle));
    EXPECT_FALSE(scenes.removeBackKeyLayer(handle));
    EXPECT_TRUE(scenes.dispatchBackKey({"back", KeyPhase::down}));
    scenes.hideOverlay();
    runtime.advanceFrames(1);
    EXPECT_TRUE(scenes.dispatchBackKey({"back", KeyPhase::down}));
    // Cancelling the scope takes its layer out without the handle, so the next key reaches the
    // scene again.
    below.cancelAll();
    EXPECT_TRUE(scenes.dispatchBackKey({"back", KeyPhase::down}));
    // Six keys were sent but five names are listed, since the one that met the overlay without a
    // handler left none.
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "above", "o", "below", "a"}));
}

TEST_F(ScenesTest, AChangeAskedForInsideAHandlerWaitsForTheEndOfTheFrame) {
    startAt("a");
    std::string currentInsideHandler;
    // Replaces the handler made in create, so no a:touched line appears in this test. The checks
    // inside run during the request itself: a is still current and b has not been created.
    scene("a")->area->touchHandler = [&](const TouchEvent& event) {
        if (event.phase == TouchPhase::Began) {
            scenes.gotoScene("b", {SceneEffect::Fade, 250, nullptr});
            currentInsideHandler = scenes.getSceneName(platform::SceneSlot::current);
            EXPECT_EQ(scenes.getScene("b"), nullptr);
        }
        return true;
    };
    // Through the frame's input step, as a real tap arrives.
    runtime.pushEvent(testing_support::mouseButton(SDL_MOUSEBUTTONDOWN, 240, 360));
    runtime.pushEvent(testing_support::mouseButton(SDL_MOUSEBUTTONUP, 240, 360));
    runtime.advanceFrames(1);
    EXPECT_EQ(currentInsideHandler, "a");
    EXPECT_EQ(log, (Log{"a:hide:will", "b:create", "b:show:will"}));

    // A second change asked for during the fade waits for it.
    scenes.gotoScene("a");
    // The second request was made while a was still fading out, and it is kept rather than
    // dropped. 300 ms finish the 250 ms fade, and the change back, having no effect, then
    // completes at once.
    runtime.advanceMs(300);
    EXPECT_EQ(log, (Log{"a:hide:will", "b:create", "b:show:will", "a:hide:did", "a:destroy",
                        "b:show:did", "b:hide:will", "a:create", "a:show:will", "b:hide:did",
                        "b:destroy", "a:show:did"}));
}

TEST(ScenesLifetime, DestroyingTheManagerMidFadeEndsEverythingQuietly) {
    Runtime runtime{headlessOptions()};
    Log log;
    {
        // Lives in an inner block so that it ends before the runtime, which the fixture could not
        // show: the stage and the timers must still be there to be examined afterwards.
        SceneManager scenes{{.runtime = &runtime}};
        scenes.registerScene("a", [&] { return std::make_unique<RecordingScene>(log); });
        scenes.registerScene("b", [&] { return std::make_unique<RecordingScene>(log); });
        scenes.gotoScene("a");
        runtime.advanceFrames(1);
        scenes.gotoScene("b", {SceneEffect::Fade, 250, nullptr});
        // Within the first half of the fade, so a and b both exist and each owes a destroy step.
        runtime.advanceMs(50);
        log.clear();
    }
    EXPECT_EQ(log.size(), 2u);  // the two destroy steps
    // Both views have left the stage, and the log holds no hide:did or show:did for the change
    // that was cut off.
    EXPECT_EQ(runtime.stage().numChildren(), 0u);
    // Well past the end of the 250 ms fade: a step of it still registered with the runtime would
    // now run on scenes that are gone.
    runtime.advanceMs(500);
    EXPECT_EQ(log.size(), 2u);
}

}  // namespace
