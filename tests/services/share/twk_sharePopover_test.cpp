/*
 * Drives the share popover the way a finger would: synthetic touches go through a dispatcher to
 * the laid-out buttons, and recording services show which share each one started. The fixture owns
 * the services, scene manager and dispatcher, and each test opens its own popover on the shared
 * stage. Together the tests cover the four targets, the grid's geometry, telling a tap from a
 * scroll, closing by a touch outside, and refusal of incomplete options. Button positions are read
 * from the live layout, so gestures keep hitting their targets if the panel moves.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/native.h"
#include "platform/scenes.h"
#include "platform/touch.h"
#include "services/twk_sharePopover.h"
#include "tests/support/recordingNativeServices.h"
#include "tests/ui/text/text_fixture.h"

namespace {

using platform::TouchPhase;
using services::twk_sharePopover;
using testsupport::NativeCall;
using testsupport::NativeCallLog;

const std::string kShareMessage = "Can you beat my score? Get the app now! #BriskTileWords";

class SharePopoverTest : public uitest::UiTest {
  protected:
    // The base set-up runs first and the fonts are registered before any popover is built, since
    // its labels are bitmap text. The social services and the share sheet are made available so
    // that a tapped target records its share instead of an alert.
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_TRUE(registerConfiguredFonts());
        native.social.availableServices = {"facebook", "twitter"};
        native.share.available = true;
    }

    // Builds a fully configured popover on the stage. The native services, globals and scenes are
    // borrowed from the fixture, so the popover must not outlive the test body.
    std::unique_ptr<twk_sharePopover> open(const std::string& store = "iOS") {
        twk_sharePopover::Options o;
        o.parentView = runtime.stagePtr();
        o.appStoreId = store;
        o.message = kShareMessage;
        o.image = {{"shareSnapshot.png", platform::Directory::Temporary}};
        o.url = {"https://example.invalid/brisk-tile-words"};
        o.native = &native.services;
        o.globals = &globals;
        o.scenes = &scenes;
        o.bitmapTextDefaults = &globals.defaultBitmapTextOptions;
        return std::make_unique<twk_sharePopover>(std::move(o));
    }

    // Plays one gesture through the given points: the first begins it, the last ends it and those
    // between are moves. Three points give Began, Moved, Ended. A single point would give only
    // Began and leave the touch held down, so callers pass at least two.
    void drag(const std::vector<std::array<float, 2>>& points) {
        // One id is used for the whole gesture, which is how the dispatcher can tell that the
        // phases belong to the same finger.
        const int64_t id = touch.nextTouchId();
        for (size_t i = 0; i < points.size(); ++i) {
            const TouchPhase phase = i == 0                   ? TouchPhase::Began
                                     : i + 1 == points.size() ? TouchPhase::Ended
                                                              : TouchPhase::Moved;
            touch.dispatch(phase, points[i][0], points[i][1], id);
        }
    }
    // The same point twice gives Began and then Ended with no move between them.
    void tap(float x, float y) { drag({{x, y}, {x, y}}); }

    // The centre of a target button on the stage.
    std::array<float, 2> centreOf(const twk_sharePopover& popover, size_t index) {
        // The bounds are in stage coordinates, the same space the touches are dispatched in, so
        // the midpoint can be passed straight to tap.
        const platform::Bounds b = popover.buttons()[index]->hitBox()->contentBounds();
        return {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
    }

    testsupport::RecordingNativeServices native;
    // Its layer off the stage, which the tests count the children of.
    platform::SceneManager scenes{
        {.runtime = &runtime, .root = std::make_shared<platform::Group>()}};
    platform::TouchDispatcher touch{{.runtime = &runtime, .root = nullptr, .listen = true}};
};

TEST_F(SharePopoverTest, EachTargetStartsItsShareAndThePopoverStaysOpen) {
    auto popover = open();
    ASSERT_EQ(popover->buttons().size(), 4u);
    const std::vector<std::string> ids = {"instagram", "facebook", "twitter", "more"};
    const std::vector<std::string> labels = {"INSTAGRAM", "FACEBOOK", "TWITTER", "MORE"};
    // Listed in button order, so index i matches ids and labels. Only the sheet behind "more"
    // shows the picture and link in its record; a social record holds just the service and
    // message.
    const std::vector<NativeCall> expected = {
        {"openUrl",
         {"instagram://library?AssetPath=999999999&InstagramCaption=" +
          tarnwickLib::urlEncode(kShareMessage)}},
        {"social", {"facebook", kShareMessage}},
        {"social", {"twitter", kShareMessage}},
        {"share",
         {"image:shareSnapshot.png", "text:" + kShareMessage,
          "url:https://example.invalid/brisk-tile-words"}},
    };
    for (size_t i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(ids[i]);
        EXPECT_EQ(popover->buttons()[i]->id, ids[i]);
        EXPECT_EQ(popover->buttons()[i]->bitmapLabel()->text(), labels[i]);
        // The popover stays open across all four taps, so earlier calls must be dropped for each
        // comparison to see only its own.
        native.clearCalls();
        const auto c = centreOf(*popover, i);
        tap(c[0], c[1]);
        EXPECT_EQ(native.calls(), NativeCallLog{expected[i]});
        EXPECT_FALSE(popover->isDestroyed());
    }
}

TEST_F(SharePopoverTest, APopoverWithoutItsParentNativeConfigurationOrScenesIsNotBuilt) {
    // Each pass leaves out exactly one of the four required pointers. The options are rebuilt
    // every time because the constructor call below moves from them.
    for (int missing = 0; missing < 4; ++missing) {
        twk_sharePopover::Options o;
        o.parentView = runtime.stagePtr();
        o.native = &native.services;
        o.globals = &globals;
        o.scenes = &scenes;
        if (missing == 0)
            o.parentView = nullptr;
        if (missing == 1)
            o.native = nullptr;
        if (missing == 2)
            o.globals = nullptr;
        if (missing == 3)
            o.scenes = nullptr;
        // Counting the stage's children before and after shows that a refused popover leaves no
        // half-built views behind. With the parent itself missing, the count is still taken from
        // the stage.
        const std::size_t before = runtime.stagePtr()->numChildren();
        EXPECT_THROW(twk_sharePopover{std::move(o)}, std::invalid_argument)
            << "missing #" << missing;
        EXPECT_EQ(runtime.stagePtr()->numChildren(), before);
    }
}

TEST_F(SharePopoverTest, GridIsTwoColumnsOfRows200Apart) {
    auto popover = open();
    // Buttons 0 and 1 form the first row and button 2 starts the second. So 0 to 1 measures the
    // column step, half the scroll width, and 0 to 2 measures the row step.
    const auto a = centreOf(*popover, 0), b = centreOf(*popover, 1), c = centreOf(*popover, 2);
    const float scrollWidth = popover->scrollView()->width();
    EXPECT_FLOAT_EQ(b[0] - a[0], scrollWidth / 2);
    EXPECT_FLOAT_EQ(c[0], a[0]);
    EXPECT_FLOAT_EQ(c[1] - a[1], 200);
    EXPECT_FLOAT_EQ(popover->panel()->width(), 640 - 70);
    EXPECT_EQ(popover->title()->text(), "SHARE VIA...");
}

TEST_F(SharePopoverTest, DraggingAcrossTheTargetsScrollsAndSharesNothing) {
    auto popover = open();
    const auto c = centreOf(*popover, 2);
    const int64_t id = touch.nextTouchId();
    touch.dispatch(TouchPhase::Began, c[0], c[1], id);
    // Five units of travel is still within the tap tolerance, so scrolling must not have started;
    // the later moves to 60 and 120 units go well past it.
    touch.dispatch(TouchPhase::Moved, c[0], c[1] - 5, id);
    EXPECT_FALSE(popover->scrollView()->isDragging());
    touch.dispatch(TouchPhase::Moved, c[0], c[1] - 60, id);
    touch.dispatch(TouchPhase::Moved, c[0], c[1] - 120, id);
    // Both rows fit, so the area follows the finger past its end and springs back afterwards.
    EXPECT_TRUE(popover->scrollView()->isDragging());
    EXPECT_GT(popover->scrollView()->scrollY(), 0);
    // Once the scroll takes over, the button under the finger must also drop its pressed look.
    EXPECT_EQ(popover->buttons()[2]
                  ->backgroundImage(ui::twk_widget_actionButton::Look::overLook)
                  ->isVisible,
              false);
    // The finger is lifted where it went down, so the missing share is due to the drag and not to
    // a release away from the button.
    touch.dispatch(TouchPhase::Ended, c[0], c[1], id);
    EXPECT_TRUE(native.calls().empty());
    // A small wobble is still a tap.
    const auto d = centreOf(*popover, 1);
    native.clearCalls();
    // Eight units on each axis stays below the point where a drag begins, so this gesture still
    // counts as a tap on facebook.
    drag({{d[0], d[1]}, {d[0] + 8, d[1] - 8}, {d[0] + 8, d[1] - 8}});
    EXPECT_EQ(native.calls(), (NativeCallLog{{"social", {"facebook", kShareMessage}}}));
    // The next gesture goes 30 units sideways and comes back to its starting point. Having strayed
    // too far once is enough to cancel the tap, even though the release is on the button.
    native.clearCalls();
    // Sideways too.
    drag({{d[0], d[1]}, {d[0] + 30, d[1]}, {d[0], d[1]}});
    EXPECT_TRUE(native.calls().empty());
    EXPECT_FALSE(popover->isDestroyed());
}

TEST_F(SharePopoverTest, TouchingOutsideThePanelClosesItButThePanelDoesNot) {
    auto popover = open();
    bool belowTouched = false;
    auto below = std::make_shared<platform::Rect>(640.f, 960.f);
    below->setAnchor(0, 0);
    // The assignment yields true, so this handler records the touch and claims it in one
    // expression. Any touch leaking through the popover would therefore be noticed.
    below->touchHandler = [&](const platform::TouchEvent&) { return belowTouched = true; };
    // Index 0 places the rectangle beneath the popover already on the stage, where the game's own
    // views would be.
    runtime.stagePtr()->insert(0, below);

    const platform::Bounds panel = popover->panel()->contentBounds();
    tap(panel.xMin + 5, panel.yMax - 5);                       // the panel's empty part
    // The sum works out to yMin + 40, the middle of an 80-unit band at the panel's top edge.
    tap(panel.xMin + 30, (panel.yMin + panel.yMin + 80) / 2);  // the title band
    EXPECT_FALSE(popover->isDestroyed());
    // Forty units above the panel's top edge. The touch that closes the popover must also be
    // swallowed, which the belowTouched check confirms.
    tap(320, panel.yMin - 40);  // the dimmed background
    EXPECT_TRUE(popover->isDestroyed());
    EXPECT_FALSE(belowTouched);
    EXPECT_TRUE(native.calls().empty());
    // The one child left is the test's own rectangle, so closing took everything the popover had
    // added off the stage.
    EXPECT_EQ(runtime.stagePtr()->numChildren(), 1u);
    popover->destroy();  // a second time is harmless
}

}  // namespace
