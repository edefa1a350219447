/*
 * Checks the four-look button along the whole path of a touch: the hit box accepts it, the focus
 * holds it, the look follows the finger and the owner's handlers hear of it. Tests build a button
 * from shared options and send phases through the fixture's dispatcher, or call the setters
 * directly, then compare the handlers' records in `seen` with a short string telling which images
 * show. A touch keeps its id from Began to its end, and the same id must be used to ask who holds
 * the focus. Other tests cover deletion in the middle of an event, option defaults, refused
 * options and real SDL mouse events.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "lib/tarnwickLib.h"
#include "tests/support/logCapture.h"
#include "tests/ui/buttons/buttons_fixture.h"
#include "ui/twk_widget_button.h"

namespace buttontest {
namespace {

using ui::twk_widget_button;
using Event = twk_widget_button::Event;

// The button most tests use: centred on (200, 300), 100 x 60, one colour per look.
class WidgetButtonTest : public ButtonTest {
  protected:
    // Sets no handlers, because a press or release handler silences onEvent; a test chooses which
    // kind it wants. Each look has a colour of its own, so a pixel tells which image is on top.
    twk_widget_button::Options options(std::string id = "tile") {
        twk_widget_button::Options o;
        o.parentView = runtime.stagePtr();
        o.id = std::move(id);
        o.x = 200;
        o.y = 300;
        o.width = 100;
        o.height = 60;
        o.defaultAppearance.imageFile = image(kRed);
        o.overAppearance.imageFile = image(kBlue);
        o.selectedAppearance.imageFile = image(kGreen);
        o.disabledAppearance.imageFile = image(kGrey);
        o.fontId = "tiny";
        o.bitmapTextDefaults = &globals.defaultBitmapTextOptions;
        return o;
    }
    // Takes the options by value, so the caller's set stays without handlers and can be used
    // again.
    twk_widget_button::Options withPressAndRelease(twk_widget_button::Options o) {
        o.onPress = recorder<Event>(seen, "press");
        o.onRelease = recorder<Event>(seen, "release");
        return o;
    }
    // Which of the four images show: default, over, selected, disabled.
    static std::string shown(const twk_widget_button& b) {
        // A '-' marks a look that has no image object, as opposed to '0' for one that exists but
        // is hidden.
        std::string s;
        for (const platform::Image* i :
             {b.defaultImage(), b.overImage(), b.selectedImage(), b.disabledImage()}) {
            s += i == nullptr ? '-' : i->isVisible ? '1' : '0';
        }
        return s;
    }
    // Reads glyph 0, so the button must have a label with at least one character.
    static platform::Color labelColor(const twk_widget_button& b) {
        return b.label()->glyph(0).tint;
    }
};

TEST_F(WidgetButtonTest, ReleaseCountsOnlyWhereTheTouchEndsOnTheDefaultImage) {
    struct Case {
        const char* name;
        std::vector<std::array<float, 2>> path;
        TouchPhase end;
        size_t releases;
    };
    // The default image covers x 150 to 250 and y 270 to 330. Its corner (250, 330) still counts,
    // while x = 250.5 does not. A cancelled touch is judged by its position just like an ended
    // one, so cancelling on the button gives a release.
    const std::vector<Case> cases = {
        {"tap inside", {{200, 300}, {200, 300}}, TouchPhase::Ended, 1},
        {"slide off and release outside",
         {{200, 300}, {400, 300}, {400, 300}},
         TouchPhase::Ended,
         0},
        {"slide off and back", {{200, 300}, {400, 300}, {210, 310}}, TouchPhase::Ended, 1},
        {"release on the image's corner", {{200, 300}, {250, 330}}, TouchPhase::Ended, 1},
        {"release just past its edge", {{200, 300}, {250.5f, 300}}, TouchPhase::Ended, 0},
        {"cancelled on the button", {{200, 300}, {220, 290}}, TouchPhase::Cancelled, 1},
        {"cancelled off the button", {{200, 300}, {20, 20}}, TouchPhase::Cancelled, 0},
        {"began elsewhere, ended on it", {{400, 600}, {200, 300}}, TouchPhase::Ended, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seen.clear();
        twk_widget_button button(withPressAndRelease(options()));
        drag(c.path, c.end);
        EXPECT_EQ(count(seen, "release"), c.releases);
        // Paths that begin on the button start at x = 200; the one that begins elsewhere starts at
        // 400 and must give no press.
        EXPECT_EQ(count(seen, "press"), c.path.front()[0] == 200 ? 1u : 0u);
        EXPECT_FALSE(button.getIsFocus());
        EXPECT_EQ(shown(button), "1000");
        for (const Seen& s : seen) {
            EXPECT_EQ(s.targetId, "tile");
        }
    }
}

TEST_F(WidgetButtonTest, TheLookFollowsTheFingerWhileTheFocusStaysWithTheButton) {
    twk_widget_button button(withPressAndRelease(options()));
    twk_widget_button neighbour(withPressAndRelease(options("neighbour")));
    // Moves the neighbour's centre to 400, so it covers x 350 to 450. The touch at x = 400 is then
    // off the first button and right on this one.
    neighbour.setX(400);

    const int64_t id = touch.nextTouchId();
    std::vector<std::string> looks;
    // Notes the look after each phase, so that the whole sequence can be compared at once below.
    const auto step = [&](TouchPhase phase, float x) {
        touch.dispatch(phase, x, 300, id);
        looks.push_back(shown(button));
    };
    step(TouchPhase::Began, 200);
    EXPECT_EQ(touch.focusOf(id), button.hitBox());
    EXPECT_TRUE(button.getIsFocus());
    step(TouchPhase::Moved, 400);  // over the neighbour: it sees nothing
    EXPECT_EQ(touch.focusOf(id), button.hitBox());
    step(TouchPhase::Moved, 190);
    step(TouchPhase::Moved, 400);
    step(TouchPhase::Ended, 400);
    // Pressed, off, back on, off, and released outside: the over image comes and goes with the
    // finger, yet one press and no release are recorded.
    EXPECT_EQ(looks, (std::vector<std::string>{"1100", "1000", "1100", "1000", "1000"}));
    EXPECT_EQ(count(seen, "press"), 1u);
    EXPECT_EQ(count(seen, "release"), 0u);
    for (const Seen& s : seen) {
        EXPECT_EQ(s.targetId, "tile");
    }
    EXPECT_EQ(shown(neighbour), "1000");
}

TEST_F(WidgetButtonTest, ASecondFingerDoesNotEndTheTouchTheButtonTracks) {
    twk_widget_button button(withPressAndRelease(options()));
    // Two ids taken up front stand for two fingers down at the same time; the button must tell
    // their events apart by id.
    const int64_t first = touch.nextTouchId(), second = touch.nextTouchId();
    touch.dispatch(TouchPhase::Began, 200, 300, first);
    // A finger that went down beside the button slides onto it and lifts there.
    touch.dispatch(TouchPhase::Began, 500, 800, second);
    // The second finger did not begin on the button, so neither its slide nor its lift may end the
    // first finger's touch, even though both happen over the hit box.
    touch.dispatch(TouchPhase::Moved, 200, 300, second);
    touch.dispatch(TouchPhase::Ended, 200, 300, second);
    EXPECT_EQ(count(seen, "release"), 0u);
    EXPECT_TRUE(button.getIsFocus());
    EXPECT_EQ(touch.focusOf(first), button.hitBox());
    touch.dispatch(TouchPhase::Ended, 205, 300, first);
    EXPECT_EQ(count(seen, "release"), 1u);
}

TEST_F(WidgetButtonTest, OnEventAloneGetsEveryPhaseOnceAndIsSilencedByPressOrRelease) {
    auto o = options();
    o.data = {{"letter", 3}};
    std::vector<nlohmann::json> data;
    // Stores the event in the form the recorder uses and also copies the target's data, to show
    // that the owner's data arrives with the event.
    o.onEvent = [&](const Event& e) {
        seen.push_back({"event", e.phaseName(), e.target->id, e.x, e.y});
        data.push_back(e.target->data);
    };
    {
        twk_widget_button button(o);
        // The last two points are far off the button. They still arrive because the press took the
        // focus, and their coordinates are those of the finger.
        drag({{200, 300}, {210, 300}, {600, 900}, {600, 900}});
        ASSERT_EQ(seen.size(), 4u);
        EXPECT_EQ(seen[0].phase, "began");
        EXPECT_EQ(seen[1].phase, "moved");
        EXPECT_EQ(seen[2].phase, "moved");
        EXPECT_EQ(seen[3].phase, "ended");
        EXPECT_EQ(seen[2].x, 600);
        EXPECT_EQ(data.back(), (nlohmann::json{{"letter", 3}}));

        // A touch that began elsewhere and slides across still reaches onEvent.
        seen.clear();
        // Began at (600, 900) misses the button and gives no record, so of the three phases just
        // the last two are seen.
        drag({{600, 900}, {200, 300}, {200, 300}});
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[0].phase, "moved");
        EXPECT_EQ(seen[1].phase, "ended");
    }
    seen.clear();
    // `o` still carries onEvent; adding a release handler is enough to stop it from being called.
    // The earlier button has gone with its block, so this tap reaches a single button.
    o.onRelease = recorder<Event>(seen, "release");
    twk_widget_button button(o);
    drag({{200, 300}, {200, 300}});
    EXPECT_EQ(count(seen, "event"), 0u);
    EXPECT_EQ(count(seen, "release"), 1u);
}

TEST_F(WidgetButtonTest, AHiddenOrDisabledButtonLetsTheTouchReachTheOneBelow) {
    for (const char* how : {"hidden", "disabled"}) {
        SCOPED_TRACE(how);
        seen.clear();
        // Built first, so it lies under `above`, which has the same position and size.
        twk_widget_button below(withPressAndRelease(options("below")));
        twk_widget_button above(withPressAndRelease(options("above")));
        if (std::string(how) == "hidden") {
            above.setVisibility(false);
        } else {
            above.setEnabled(false);
        }
        drag({{200, 300}, {200, 300}});
        // Two records mean one press and one release, with nothing added by the other button.
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[0].targetId, "below");
        EXPECT_EQ(seen[1].targetId, "below");

        // Shown or enabled again, it takes the touch itself.
        seen.clear();
        above.setVisibility(true);
        above.setEnabled(true);
        drag({{200, 300}, {200, 300}});
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[1].targetId, "above");
    }
}

TEST_F(WidgetButtonTest, DisablingWhileTrackingDropsTheTouchAtTheNextEvent) {
    twk_widget_button button(withPressAndRelease(options()));
    const int64_t id = touch.nextTouchId();
    touch.dispatch(TouchPhase::Began, 200, 300, id);
    button.setEnabled(false);
    EXPECT_EQ(shown(button), "1001");  // the disabled image covers the rest

    // setEnabled(false) does not end the touch by itself. The next event finds the button
    // disabled, gives up the focus and goes unhandled, so the later Ended has no holder and gives
    // no release.
    EXPECT_FALSE(touch.dispatch(TouchPhase::Moved, 205, 300, id));
    EXPECT_EQ(touch.focusOf(id), nullptr);
    EXPECT_FALSE(button.getIsFocus());
    EXPECT_FALSE(touch.dispatch(TouchPhase::Ended, 205, 300, id));
    EXPECT_EQ(count(seen, "release"), 0u);
    EXPECT_EQ(shown(button), "1001");
}

TEST_F(WidgetButtonTest, EachLookShowsItsImagesTintAndLabelColour) {
    auto o = options();
    o.label = "AB";
    // The fourth number is the opacity out of 255: 51 / 255 = 0.2, the alpha expected of the
    // image.
    o.defaultAppearance.color = std::vector<double>{255, 0, 0, 51};
    o.overAppearance.labelColor = std::vector<double>{0, 0, 255};
    o.selectedAppearance.labelColor = std::vector<double>{0, 255, 0};
    o.disabledAppearance.labelColor = std::vector<double>{128, 128, 128, 255};
    twk_widget_button button(o);
    EXPECT_FLOAT_EQ(button.defaultImage()->alpha, 0.2f);
    const auto expectLabel = [&](float r, float g, float b) {
        const platform::Color c = labelColor(button);
        EXPECT_FLOAT_EQ(c.r, r);
        EXPECT_FLOAT_EQ(c.g, g);
        EXPECT_FLOAT_EQ(c.b, b);
    };
    expectLabel(1, 1, 1);  // no default label colour: white

    button.setToOverAppearance();
    EXPECT_EQ(shown(button), "1100");
    expectLabel(0, 0, 1);
    // Selecting adds the green image without hiding the over one, and the label takes the selected
    // colour.
    button.setIsSelected(true);
    EXPECT_EQ(shown(button), "1110");
    expectLabel(0, 1, 0);
    button.setToDefaultAppearance();  // the selected image stays
    EXPECT_EQ(shown(button), "1010");
    expectLabel(1, 1, 1);
    // The toggle returns the new state, here false, and takes the selected image away.
    EXPECT_FALSE(button.toggleIsSelected());
    EXPECT_EQ(shown(button), "1000");
    button.setEnabled(false);
    EXPECT_EQ(shown(button), "1001");
    EXPECT_FALSE(button.getIsEnabled());
    // Label colours are given from 0 to 255 but read back from 0 to 1, hence the division.
    expectLabel(128 / 255.0f, 128 / 255.0f, 128 / 255.0f);
    button.setEnabled(true);
    EXPECT_EQ(shown(button), "1000");
}

TEST_F(WidgetButtonTest, DisablingWithoutADisabledLookKeepsTheLookAndTheLabelColour) {
    auto o = options();
    o.label = "AB";
    o.disabledAppearance = {};
    o.defaultAppearance.labelColor = std::vector<double>{255, 0, 0};
    twk_widget_button button(o);
    // Green is the channel that tells the two colours apart: 0 in the default look's red, 1 in
    // white.
    EXPECT_FLOAT_EQ(labelColor(button).g, 0);
    button.setToOverAppearance();
    button.setEnabled(false);
    EXPECT_EQ(shown(button), "110-");
    EXPECT_FLOAT_EQ(labelColor(button).g, 1);  // the over look's white, unchanged

    // A look may have a label colour without an image. Disabling then turns the label black, while
    // the default image stays and the disabled place remains '-'.
    o.disabledAppearance.labelColor = std::vector<double>{0, 0, 0};
    twk_widget_button another(o);
    another.setEnabled(false);
    EXPECT_EQ(shown(another), "100-");
    EXPECT_FLOAT_EQ(labelColor(another).r, 0);
}

TEST_F(WidgetButtonTest, TheLooksAreDrawnInTheirStackingOrder) {
    twk_widget_button button(withPressAndRelease(options()));
    // Draws a new frame for each reading, so the pixel shows the state left by the last setter or
    // touch.
    const auto at = [&](int x, int y) {
        const auto p = pixelAt(x, y);
        return Rgb{uint8_t(p[0]), uint8_t(p[1]), uint8_t(p[2])};
    };
    const auto expectColor = [&](Rgb want, const char* when) {
        SCOPED_TRACE(when);
        const Rgb got = at(200, 300);
        EXPECT_EQ(got.r, want.r);
        EXPECT_EQ(got.g, want.g);
        EXPECT_EQ(got.b, want.b);
        const Rgb outside = at(148, 300);  // just left of the button: the black stage
        EXPECT_EQ(outside.r + outside.g + outside.b, 0);
        // (151, 271) is one point inside the upper left corner at (150, 270). Together with the
        // black pixel at x = 148 it shows that the image fills the button's area and does not
        // spill over.
        const Rgb edge = at(151, 271);
        EXPECT_EQ(edge.r, want.r);
        EXPECT_EQ(edge.b, want.b);
    };
    expectColor(kRed, "at rest");
    const int64_t id = touch.nextTouchId();
    touch.dispatch(TouchPhase::Began, 200, 300, id);
    expectColor(kBlue, "pressed");
    // Selected is drawn above over, and disabled above both, so the colour changes even though the
    // lower images remain visible.
    button.setIsSelected(true);
    expectColor(kGreen, "selected while pressed");
    touch.dispatch(TouchPhase::Ended, 200, 300, id);
    expectColor(kGreen, "selected");
    button.setEnabled(false);
    expectColor(kGrey, "disabled");
    button.setVisibility(false);
    // With the whole view hidden, the black stage shows at the button's centre.
    const auto hidden = pixelAt(200, 300);
    EXPECT_EQ(hidden[0] + hidden[1] + hidden[2], 0);
}

TEST_F(WidgetButtonTest, ATouchCountsAsBeganOnlyOnTheHitBoxWhileTheReleaseIsJudgedByTheImage) {
    auto o = withPressAndRelease(options());
    o.defaultAppearance.width = 200;  // the image reaches 50 beyond the hit box on each side
    o.label = "WWWWWWWWWW";           // and so does the label
    o.fontSize = 64;
    twk_widget_button button(o);
    // Confirms the set-up: the label must reach past x = 300, or the tap at 280 would not prove
    // that label and image are ignored when a touch begins.
    ASSERT_GT(button.label()->contentBounds().xMax, 300);

    drag({{280, 300}, {280, 300}});  // on the image and the label, outside the hit box
    EXPECT_TRUE(seen.empty());
    // The hit box ends at x = 250 and the 200-wide image at 300. Beginning at 245 is a press, and
    // ending at 290 is a release because the image decides there.
    drag({{245, 300}, {290, 300}});  // began in the hit box, ended on the wider image
    EXPECT_EQ(count(seen, "press"), 1u);
    EXPECT_EQ(count(seen, "release"), 1u);
}

TEST_F(WidgetButtonTest, AFocusHandedOverStaysWithItsNewHolder) {
    twk_widget_button button(withPressAndRelease(options()));
    auto scroller = std::make_shared<platform::Rect>(10, 10);
    // A handler that accepts every event lets the rectangle act as the new holder. It is inserted
    // at the back of the stage, so the button still gets the first touch.
    scroller->touchHandler = [](const platform::TouchEvent&) { return true; };
    runtime.stage().insert(0, scroller);
    const int64_t id = touch.nextTouchId();
    touch.dispatch(TouchPhase::Began, 200, 300, id);
    // The hand-over is made with the same id, which is how the dispatcher knows which touch
    // changes hands.
    platform::TouchEvent e;
    e.id = id;
    e.x = 200;
    e.y = 310;
    touch.handOver(*scroller, e);
    EXPECT_EQ(touch.focusOf(id), scroller.get());
    // Losing the focus must also reset the button: it stops tracking and its over image goes away
    // without a release.
    EXPECT_FALSE(button.getIsFocus());
    EXPECT_EQ(shown(button), "1000");
}

TEST_F(WidgetButtonTest, TheFocusIsTakenInTheDispatcherThatDeliveredTheTouch) {
    twk_widget_button button(withPressAndRelease(options()));
    const int64_t id = touch.nextTouchId();
    touch.dispatch(TouchPhase::Began, 200, 300, id);
    EXPECT_EQ(touch.focusOf(id), button.hitBox());
    touch.dispatch(TouchPhase::Ended, 200, 300, id);
    EXPECT_EQ(count(seen, "release"), 1u);

    // An event no dispatcher delivered has no focus to take: it is refused, with a line.
    btw_test::LogCapture logs{btw_test::kBothLogs};
    platform::TouchEvent stray;
    stray.id = touch.nextTouchId();
    stray.x = 200;
    stray.y = 300;
    stray.target = button.hitBox();
    // Calls the handler directly, past the dispatcher. The press count stays at the 1 from the tap
    // above, and the refusal leaves a single log line.
    EXPECT_FALSE(button.hitBox()->touchHandler(stray));
    EXPECT_EQ(count(seen, "press"), 1u);
    EXPECT_FALSE(button.getIsFocus());
    EXPECT_EQ(logs.containing("without its dispatcher"), 1u);
}

TEST_F(WidgetButtonTest, DestroyingOrDeletingTheButtonFromItsOwnHandlersIsSafe) {
    struct Case {
        const char* name;
        bool deleteIt;  // else destroy()
        const char* in;
    };
    for (const Case& c :
         {Case{"destroy in onPress", false, "press"}, Case{"delete in onPress", true, "press"},
          Case{"destroy in onRelease", false, "release"},
          Case{"delete in onRelease", true, "release"}, Case{"delete in onEvent", true, "event"}}) {
        SCOPED_TRACE(c.name);
        const size_t before = runtime.stage().numChildren();
        std::unique_ptr<twk_widget_button> button;
        int calls = 0;
        // Compares the target with the button before ending it, since the pointer is of no use
        // after the reset. The counter shows whether later phases still reach a handler.
        const twk_widget_button::Handler end = [&](const Event& e) {
            ++calls;
            EXPECT_EQ(e.target, button.get());
            if (c.deleteIt) {
                button.reset();
            } else {
                e.target->destroy();
            }
        };
        auto o = options();
        if (std::string(c.in) == "press") {
            o.onPress = end;
        } else if (std::string(c.in) == "release") {
            o.onRelease = end;
        } else {
            o.onEvent = end;
        }
        button = std::make_unique<twk_widget_button>(o);
        ASSERT_EQ(runtime.stage().numChildren(), before + 1);
        // Three points give Began, Moved and Ended. Ending the button during Began means that the
        // other two must find no handler, so the count stays at 1 for press and event as well as
        // for release.
        const int64_t id = drag({{200, 300}, {205, 300}, {205, 300}});
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(runtime.stage().numChildren(), before);
        EXPECT_EQ(touch.focusOf(id), nullptr);
        // After destroy() the object is still alive but has no view. A second destroy() and the
        // setters must cope with that; after a deletion there is nothing left to call.
        if (button) {
            EXPECT_EQ(button->view, nullptr);
            button->destroy();  // a second time
            button->setEnabled(false);
            button->setToOverAppearance();
        }
        // Draws once more, to show that rendering does not depend on the removed view.
        runtime.advanceFrames(1);
    }
}

TEST_F(WidgetButtonTest, DeletingTheButtonWhileItHoldsATouchEndsTheTouchQuietly) {
    auto button = std::make_unique<twk_widget_button>(withPressAndRelease(options()));
    // A second owner keeps the view alive after the button is gone, so the hit box can outlive the
    // object its handler belonged to.
    auto keep = button->view;  // someone else still holds the view
    const int64_t id = touch.nextTouchId();
    touch.dispatch(TouchPhase::Began, 200, 300, id);
    button.reset();
    EXPECT_EQ(keep->parent(), nullptr);
    // The deleted button gave up the touch, so the remaining phases report that nobody handled
    // them, and no release is recorded.
    EXPECT_FALSE(touch.dispatch(TouchPhase::Moved, 201, 300, id));
    EXPECT_FALSE(touch.dispatch(TouchPhase::Ended, 201, 300, id));
    EXPECT_EQ(count(seen, "release"), 0u);
    runtime.stage().insert(keep);  // put back by mistake: its hit box answers nothing
    EXPECT_FALSE(touch.dispatch(TouchPhase::Began, 200, 300, touch.nextTouchId()));
}

TEST_F(WidgetButtonTest, LabelSizeDefaultsPositionAndTextForm) {
    auto o = options("letter7");
    o.label = "A";
    o.fontId.reset();  // the default bitmap text's font
    o.fontSize = 32;
    o.labelHorizontalOffset = 10;
    o.labelVerticalOffset = -5;
    // The fonts must be registered before the button is built, as the label looks up the default
    // font while fontId is unset.
    ASSERT_TRUE(registerConfiguredFonts());
    twk_widget_button button(o);
    ASSERT_NE(button.label(), nullptr);
    EXPECT_EQ(button.label()->options().fontId, globals.defaultBitmapTextOptions["fontId"]);
    EXPECT_DOUBLE_EQ(button.label()->fontScale(), 0.5);
    EXPECT_FLOAT_EQ(button.label()->x(), 10);
    EXPECT_FLOAT_EQ(button.label()->y(), -5);
    // Children are drawn in this order: the hit box first, then the images, and the label last so
    // that it stays on top.
    EXPECT_EQ(button.view->numChildren(), 6u);  // hit box, four images, label
    EXPECT_EQ(button.view->child(0), button.hitBox());
    EXPECT_EQ(button.view->child(5), button.label());
    EXPECT_EQ(button.toString(), "twk_widget_button: id=letter7");

    button.setPosition(50, 60);
    EXPECT_FLOAT_EQ(button.view->x(), 50);
    button.setY(70);
    EXPECT_FLOAT_EQ(button.view->y(), 70);
    EXPECT_DOUBLE_EQ(button.x(), 50);
    // The position is the centre, so at (50, 70) a 100 x 60 hit box starts at x = 50 - 50 = 0 and
    // ends at y = 70 + 30 = 100.
    const platform::Bounds b = button.hitBox()->contentBounds();
    EXPECT_FLOAT_EQ(b.xMin, 0);
    EXPECT_FLOAT_EQ(b.yMax, 100);

    auto bare = options();
    bare.selectedAppearance = {};
    bare.overAppearance = {};
    bare.disabledAppearance = {};
    twk_widget_button plain(bare);
    // Looks without an image create no child, which leaves the hit box and the default image.
    EXPECT_EQ(plain.view->numChildren(), 2u);
    EXPECT_EQ(plain.label(), nullptr);
}

TEST_F(WidgetButtonTest, MissingSizeOrDefaultImageIsRefused) {
    auto noWidth = options(), noHeight = options(), noImage = options();
    noWidth.width.reset();
    noHeight.height.reset();
    noImage.defaultAppearance.imageFile.reset();
    // Each set lacks exactly one required field, so each throw can be put down to that field.
    for (const auto& o : {noWidth, noHeight, noImage}) {
        EXPECT_THROW(twk_widget_button{o}, std::invalid_argument);
    }
    auto badColor = options();
    // 300 is beyond the 0 to 255 range. The constructor accepts it, because the colour of a look
    // is read when that look is applied; the error comes from setToOverAppearance().
    badColor.overAppearance.color = std::vector<double>{300, 0, 0};
    twk_widget_button button(badColor);
    EXPECT_THROW(button.setToOverAppearance(), tarnwickLib::ColorError);
}

TEST_F(WidgetButtonTest, ATapThroughTheWindowReachesTheButtonOnce) {
    twk_widget_button button(withPressAndRelease(options()));
    // Zeroed first so that unused fields hold no stray values; `up` is then copied from `down`,
    // which keeps both at the same point.
    SDL_Event down{}, up{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    down.button.which = 0;
    down.button.x = 200;
    down.button.y = 300;
    up = down;
    up.type = SDL_MOUSEBUTTONUP;
    runtime.pushEvent(down);
    // Each event needs a frame to be processed. Pushing the release after this frame lets the test
    // see the pressed look in between.
    runtime.advanceFrames(1);
    EXPECT_EQ(shown(button), "1100");
    runtime.pushEvent(up);
    runtime.advanceFrames(1);
    EXPECT_EQ(count(seen, "press"), 1u);
    EXPECT_EQ(count(seen, "release"), 1u);
    EXPECT_EQ(shown(button), "1000");
}

TEST_F(WidgetButtonTest, TheViewAndHitBoxAreNamedAfterTheIdSoAScriptCanTapThem) {
    twk_widget_button play(withPressAndRelease(options("play")));
    auto other = options("stats");
    other.x = 400;
    // Records under a name of its own, so that a tap on the wrong button would show up in the
    // "release" count instead.
    other.onRelease = recorder<Event>(seen, "stats");
    twk_widget_button stats(other);
    ASSERT_EQ(runtime.stage().findByName("play"), play.view.get());
    ASSERT_NE(runtime.stage().findByName("stats.hitBox"), nullptr);
    EXPECT_EQ(runtime.stage().findByName("stats.hitBox")->parent(), stats.view.get());

    // The centre of the named view's bounds is where a script taps.
    const platform::Bounds b = runtime.stage().findByName("stats")->contentBounds();
    // For the view centred on x = 400 this gives (350 + 450) / 2 = 400 and (270 + 330) / 2 = 300,
    // a point inside the hit box.
    const float cx = (b.xMin + b.xMax) / 2, cy = (b.yMin + b.yMax) / 2;
    drag({{cx, cy}, {cx, cy}});
    EXPECT_EQ(count(seen, "stats"), 1u);
    EXPECT_EQ(count(seen, "release"), 0u);
}

}  // namespace
}  // namespace buttontest
