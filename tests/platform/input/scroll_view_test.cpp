#include "platform/scroll_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input_fixture.h"
#include "platform/touch.h"

using namespace platform;
using testing_support::headlessOptions;

namespace {

class ScrollViewTest : public ::testing::Test {
  protected:
    ScrollViewTest() {
        ScrollView::Options options;
        options.width = 400;
        options.height = 500;
        view = std::make_shared<ScrollView>(options);
        view->setPosition(100, 200);
        runtime.stage().insert(view);
        // Ten rows of 100 units: 1000 units of content in a 500-unit window.
        for (int i = 0; i < 10; ++i) {
            auto row = std::make_shared<Rect>(400, 100);
            row->setAnchor(0, 0);
            row->setY(static_cast<float>(i * 100));
            row->name = "row" + std::to_string(i);
            view->insert(row);
            rows.push_back(row);
        }
    }

    // A drag of the content from `fromY` to `toY` in content units, one step per frame.
    int64_t drag(float fromY, float toY, int frames, bool release = true) {
        int64_t id = touch.nextTouchId();
        touch.dispatch(TouchPhase::Began, 300, fromY, id);
        for (int i = 1; i <= frames; ++i) {
            runtime.advanceFrames(1);
            touch.dispatch(TouchPhase::Moved, 300, fromY + (toY - fromY) * i / frames, id);
        }
        if (release) {
            touch.dispatch(TouchPhase::Ended, 300, toY, id);
        }
        return id;
    }

    Runtime runtime{headlessOptions()};
    TouchDispatcher touch{{}};
    std::shared_ptr<ScrollView> view;
    std::vector<std::shared_ptr<Rect>> rows;
};

TEST_F(ScrollViewTest, ContentGrowsWithInsertsAndScrollsOnlyVerticallyWithinBounds) {
    EXPECT_FLOAT_EQ(view->contentHeight(), 1000);
    EXPECT_FLOAT_EQ(view->maxScroll(), 500);
    auto extra = std::make_shared<Rect>(400, 50);
    extra->setAnchor(0, 0);
    extra->setY(1000);
    view->insert(extra);
    EXPECT_FLOAT_EQ(view->maxScroll(), 550);

    // A slow diagonal drag up by 200: the content follows vertically only.
    int64_t id = touch.nextTouchId();
    touch.dispatch(TouchPhase::Began, 300, 600, id);
    for (int i = 1; i <= 20; ++i) {
        runtime.advanceFrames(1);
        touch.dispatch(TouchPhase::Moved, 300 - i * 5.0f, 600 - i * 10.0f, id);
    }
    EXPECT_FLOAT_EQ(view->scrollY(), 200);
    EXPECT_FLOAT_EQ(rows[0]->contentBounds().yMin, 0);  // 200 (view top) - 200
    EXPECT_FLOAT_EQ(rows[0]->contentBounds().xMin, 100);
    // Held still before release: no momentum.
    runtime.advanceFrames(10);
    touch.dispatch(TouchPhase::Ended, 200, 400, id);
    runtime.advanceMs(1000);
    EXPECT_FLOAT_EQ(view->scrollY(), 200);

    view->scrollToY(10000);
    EXPECT_FLOAT_EQ(view->scrollY(), 550);
    view->scrollToY(-5);
    EXPECT_FLOAT_EQ(view->scrollY(), 0);
}

TEST_F(ScrollViewTest, PastAnEndTheContentFollowsAtHalfAndSpringsBack) {
    drag(300, 500, 10, false);  // 200 down from the top
    EXPECT_FLOAT_EQ(view->scrollY(), -100);
    touch.dispatch(TouchPhase::Ended, 300, 500, touch.nextTouchId() - 1);
    EXPECT_TRUE(view->isMoving());
    runtime.advanceMs(150);
    EXPECT_LT(view->scrollY(), 0);
    EXPECT_GT(view->scrollY(), -100);
    runtime.advanceMs(200);
    EXPECT_FLOAT_EQ(view->scrollY(), 0);
    EXPECT_FALSE(view->isMoving());

    view->scrollToY(500);
    drag(600, 200, 10);  // 400 past the bottom: 200 shown
    runtime.advanceMs(400);
    EXPECT_FLOAT_EQ(view->scrollY(), 500);
}

TEST_F(ScrollViewTest, AFlickKeepsMovingSlowsDownAndStopsAtTheBottom) {
    drag(600, 500, 5);  // 100 units in 5 frames: 1.2 units per ms
    const float atRelease = view->scrollY();
    runtime.advanceFrames(1);
    const float afterOne = view->scrollY();
    runtime.advanceFrames(1);
    const float afterTwo = view->scrollY();
    EXPECT_GT(afterOne, atRelease);
    EXPECT_GT(afterTwo, afterOne);
    EXPECT_LT(afterTwo - afterOne, afterOne - atRelease) << "momentum does not slow down";
    runtime.advanceMs(5000);
    EXPECT_FALSE(view->isMoving());
    EXPECT_FLOAT_EQ(view->scrollY(), 500) << "a fast flick runs to the end and stops there";

    // A new touch stops a running flick where it is.
    view->scrollToY(0);
    drag(600, 500, 5);
    runtime.advanceFrames(3);
    int64_t id = touch.nextTouchId();
    touch.dispatch(TouchPhase::Began, 300, 400, id);
    const float caught = view->scrollY();
    runtime.advanceFrames(10);
    EXPECT_FLOAT_EQ(view->scrollY(), caught);
}

TEST_F(ScrollViewTest, AChildThatSeesAScrollHandsTheTouchOver) {
    // A button in row 3 that takes its touch, and gives it to the view once the finger has
    // moved more than 10 units vertically.
    std::vector<std::string> buttonSaw;
    auto button = rows[3];
    button->touchHandler = [&](const TouchEvent& event) {
        buttonSaw.push_back(touchPhaseName(event.phase));
        if (event.phase == TouchPhase::Began) {
            setFocus(*button, event.id);
        } else if (event.phase == TouchPhase::Moved && std::abs(event.y - event.yStart) > 10) {
            view->takeFocus(event);
        }
        return true;
    };
    // Row 3 is at content y 300..400, on screen 500..600.
    int64_t id = touch.nextTouchId();
    touch.dispatch(TouchPhase::Began, 300, 550, id);
    touch.dispatch(TouchPhase::Moved, 300, 545, id);  // still a press
    EXPECT_FLOAT_EQ(view->scrollY(), 0);
    touch.dispatch(TouchPhase::Moved, 300, 530, id);  // a scroll: handed over here
    EXPECT_FLOAT_EQ(view->scrollY(), 0) << "the content jumped at the hand-over";
    touch.dispatch(TouchPhase::Moved, 300, 430, id);
    touch.dispatch(TouchPhase::Ended, 300, 430, id);
    EXPECT_FLOAT_EQ(view->scrollY(), 100);
    EXPECT_EQ(buttonSaw, (std::vector<std::string>{"began", "moved", "moved", "cancelled"}));

    // A lock keeps the content still and lets children keep their touches.
    buttonSaw.clear();
    view->setLocked(true);
    drag(550, 300, 5);
    EXPECT_FLOAT_EQ(view->scrollY(), 100);
}

TEST_F(ScrollViewTest, ScrollBarShowsThePositionAndTheViewClipsItsContent) {
    DisplayObject* bar = view->findByName("scrollView.scrollBar");
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible);
    EXPECT_FLOAT_EQ(bar->height(), 250);  // half the content is visible
    view->scrollToY(500);
    EXPECT_FLOAT_EQ(bar->contentBounds().yMax, 700);  // the view's bottom edge
    // Rows scrolled out of the window cannot be hit.
    EXPECT_EQ(runtime.stage().hitTest(300, 150), nullptr);
    EXPECT_EQ(runtime.stage().hitTest(300, 250), rows[5].get());

    ScrollView::Options options;
    options.hideScrollBar = true;
    auto quiet = std::make_shared<ScrollView>(options);
    auto tall = std::make_shared<Rect>(100, 5000);
    quiet->insert(tall);
    EXPECT_FALSE(quiet->findByName("scrollView.scrollBar")->isVisible);
}

TEST(ScrollViewLifetime, DestroyedWhileMovingNothingRunsAfterwards) {
    Runtime runtime{headlessOptions()};
    TouchDispatcher touch{{}};
    auto view = std::make_shared<ScrollView>(ScrollView::Options{});
    auto tall = std::make_shared<Rect>(100, 5000);
    tall->setAnchor(0, 0);
    view->insert(tall);
    runtime.stage().insert(view);
    int64_t id = touch.nextTouchId();
    touch.dispatch(TouchPhase::Began, 100, 100, id);
    runtime.advanceFrames(1);
    touch.dispatch(TouchPhase::Moved, 100, 400, id);  // past the top: will spring
    touch.dispatch(TouchPhase::Ended, 100, 400, id);
    ASSERT_TRUE(view->isMoving());
    // The content outlives the view here; a spring step reaching the dead view would move it
    // (and the sanitizer build would report the late call).
    auto content = view->content().shared_from_this();
    view->removeSelf();
    view.reset();
    const float yAtDestruction = content->y();
    runtime.advanceMs(1000);
    EXPECT_EQ(content->y(), yAtDestruction);
}

}  // namespace
