/*
 * Checks a bar with a back button, a title and a row of right-hand buttons: where they are placed,
 * what is drawn and which handler a touch reaches. Layout tests build a bar directly and read its
 * positions, while drawing and touch tests first put its view on the stage. Touches then pass
 * through the bar to the owner's handlers, most of which record into the fixture's list of seen
 * events. Positions inside the bar count from the band's centre, but touches and pixels use screen
 * coordinates.
 */
#include "ui/twk_widget_navigationBar.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/text.h"
#include "tests/ui/buttons/buttons_fixture.h"

namespace buttontest {
namespace {

using ui::twk_widget_navigationBar;
using Bar = twk_widget_navigationBar;
using Event = Bar::Event;

// The runtime is 640 wide: with the default x the bar's origin is at screen x 320.
class NavigationBarTest : public ButtonTest {
  protected:
    Bar::ButtonDescriptor button(std::string id, double width, double height = 70) {
        Bar::ButtonDescriptor d;
        d.id = std::move(id);
        // Reads d.id rather than id, which was moved from on the line above. The copy in data lets
        // a handler show that the descriptor's data reached the widget.
        d.data = {{"name", d.id}};
        d.defaultAppearance.backgroundImage = {
            .file = image(kRed), .width = width, .height = height};
        return d;
    }
    Bar::Options options() {
        Bar::Options o;
        o.contentWidth = 640;
        o.fontId = "tiny";
        auto back = button("back", 80);
        // The layout width is deliberately unlike the 80 wide image: the button is centred at 90 /
        // 2 = 45 from the left edge, so its image covers 5 to 85.
        back.width = 90;
        o.backActionButtonDescriptor = back;
        o.backButtonOnRelease = recorder<Event>(seen, "back");
        o.actionButtonOnRelease = recorder<Event>(seen, "action");
        o.bitmapTextDefaults = &globals.defaultBitmapTextOptions;
        return o;
    }
    std::unique_ptr<Bar> make(Bar::Options o) {
        auto bar = std::make_unique<Bar>(std::move(o));
        // The bar is not given a parent in its options, so its view must be inserted here before
        // it can be seen or touched.
        runtime.stagePtr()->insert(bar->view);
        return bar;
    }
    // A drag whose first and last points are the same: the touch begins and ends in one place.
    void tap(float x, float y, TouchPhase end = TouchPhase::Ended) { drag({{x, y}, {x, y}}, end); }
};

TEST_F(NavigationBarTest, RightHandButtonsStandSideBySideFromTheRightEdge) {
    struct Case {
        double contentWidth;
        std::vector<double> widths;
        double padding;
        std::vector<double> centres;  // relative to the band's centre
        double total;
    };
    // Buttons are placed from the right with padding at both ends and between them. For 640 and
    // widths 60, 80, 100 with padding 10, the last button ends at 310 and is centred at 260, the
    // next ends at 200 and is centred at 160, the first ends at 110 and is centred at 80. The
    // total is 240 plus four paddings, 280. With no buttons a single padding remains, hence 10.
    for (const Case& c : {
             Case{640, {90}, 0, {320 - 45}, 90},
             Case{640, {60, 80, 100}, 10, {320 - 240, 320 - 160, 320 - 60}, 280},
             Case{800, {60, 80, 100}, 10, {400 - 240, 400 - 160, 400 - 60}, 280},
             Case{640, {}, 10, {}, 10},
         }) {
        SCOPED_TRACE(c.contentWidth);
        SCOPED_TRACE(c.widths.size());
        auto o = options();
        o.contentWidth = c.contentWidth;
        o.actionButtonPadding = c.padding;
        for (size_t i = 0; i < c.widths.size(); ++i) {
            o.actionButtonDescriptors.push_back(button("b" + std::to_string(i), c.widths[i]));
        }
        Bar bar(o);
        // The origin follows the content width, not the runtime's: a bar 800 wide sits at 400 on
        // the 640 wide stage.
        EXPECT_FLOAT_EQ(bar.view->x(), c.contentWidth / 2);
        EXPECT_DOUBLE_EQ(bar.totalNonscrollableActionButtonsWidth, c.total);
        ASSERT_EQ(bar.actionButtonXPositions.size(), c.centres.size());
        ASSERT_EQ(bar.actionButtonWidgets.size(), c.centres.size());
        for (size_t i = 0; i < c.centres.size(); ++i) {
            const auto& widget = *bar.actionButtonWidgets[i];
            EXPECT_DOUBLE_EQ(bar.actionButtonXPositions[i], c.centres[i]);
            EXPECT_FLOAT_EQ(widget.group->x(), c.centres[i]);
            // Widgets keep the order of their descriptors, left to right, even though their places
            // are measured from the right edge.
            EXPECT_EQ(widget.id, "b" + std::to_string(i));
            EXPECT_FLOAT_EQ(widget.buttonReference->view->y(), 45);
            EXPECT_FLOAT_EQ(widget.buttonReference->hitBox()->width(), c.widths[i]);
        }
    }
}

TEST_F(NavigationBarTest, TheBandAndTheButtonsAreDrawnWhereTheyAreLaidOut) {
    auto o = options();
    o.actionButtonDescriptors = {button("only", 90)};
    // Blue sets this button apart from the red back button in the pixel checks.
    o.actionButtonDescriptors[0].defaultAppearance.backgroundImage.file = image(kBlue);
    auto bar = make(o);
    const auto expectPixel = [&](int x, int y, std::array<int, 3> want) {
        EXPECT_EQ(pixelAt(x, y), want) << x << "," << y;
    };
    // The band is 90 high by default: 5 and 89 fall inside it, and 91 already shows the black
    // stage beneath.
    expectPixel(320, 5, {247, 247, 247});
    expectPixel(320, 89, {247, 247, 247});
    expectPixel(320, 91, {0, 0, 0});
    expectPixel(639, 45, {0, 0, 255});  // the last button reaches the right edge
    expectPixel(549, 45, {247, 247, 247});
    expectPixel(6, 45, {255, 0, 0});  // the back button, 80 wide, centred at 45
    expectPixel(4, 45, {247, 247, 247});
    expectPixel(86, 45, {247, 247, 247});
}

TEST_F(NavigationBarTest, TheTitleStartsAfterTheBackButtonOrIsCentred) {
    struct Case {
        const char* name;
        bool backButton;
        bool centred;
        float x;        // relative to the band's centre
        float anchorX;  // system-font title: its origin
    };
    for (bool bitmap : {true, false}) {
        // With a back button the title begins 110 from the left edge, which is the 90 wide button
        // plus a gap of 20. Without one it begins at the edge itself. Centring puts it at 0
        // whether or not there is a back button, and the anchor moves from the left end to the
        // middle of the text.
        for (const Case& c : {Case{"after the back button", true, false, -320 + 110, 0},
                              Case{"no back button", false, false, -320, 0},
                              Case{"centred ignores the back button", true, true, 0, 0.5f}}) {
            SCOPED_TRACE(std::string(c.name) + (bitmap ? " bitmap" : " system font"));
            auto o = options();
            o.titleText = "AB";
            o.useBitmapText = bitmap;
            if (!bitmap) {
                o.fontId = platform::kSystemFont;
            }
            // A height other than the default 90 shows that the title's y is half the actual
            // height, 50, and not a fixed 45.
            o.height = 100;
            o.backButtonEnabled = c.backButton;
            o.centerTitleText = c.centred;
            Bar bar(o);
            ASSERT_NE(bar.titleTextObject(), nullptr);
            EXPECT_FLOAT_EQ(bar.titleTextObject()->x(), c.x);
            EXPECT_FLOAT_EQ(bar.titleTextObject()->y(), 50);
            EXPECT_EQ(bar.backActionButton != nullptr, c.backButton);
            if (bitmap) {
                ASSERT_NE(bar.bitmapTitle(), nullptr);
                EXPECT_EQ(bar.bitmapTitle()->glyph(0).tint.r, 0);
            } else {
                ASSERT_NE(bar.textTitle(), nullptr);
                EXPECT_FLOAT_EQ(bar.textTitle()->anchorX(), c.anchorX);
                EXPECT_FLOAT_EQ(bar.textTitle()->anchorY(), 0.5f);
            }
        }
    }
    Bar untitled(options());
    EXPECT_EQ(untitled.titleTextObject(), nullptr);
}

TEST_F(NavigationBarTest, TheBackButtonReleasesToItsOwnHandler) {
    auto bar = make(options());
    ASSERT_NE(bar->backActionButton, nullptr);
    EXPECT_FLOAT_EQ(bar->backActionButton->view->x(), -320 + 45);
    EXPECT_FLOAT_EQ(bar->backActionButton->view->y(), 45);
    // The button covers y 10 to 80, so the first tap hits it. The second, at 200, is below the bar
    // and must add no event.
    tap(40, 20);
    tap(40, 200);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].handler, "back");
    EXPECT_EQ(seen[0].targetId, "back");
}

TEST_F(NavigationBarTest, ReleasingSwitchAndRadioButtonsUpdatesTheirSelectionFirst) {
    // Left to right: a switch, two radios and a plain button, 100 wide each, no padding:
    // centres on screen at 290, 390, 490 and 590.
    auto o = options();
    using Input = Bar::InputType;
    for (auto [id, type] : std::vector<std::pair<const char*, Input>>{{"sw", Input::onOff},
                                                                      {"r1", Input::radio},
                                                                      {"r2", Input::radio},
                                                                      {"plain", Input::plain}}) {
        auto d = button(id, 100);
        d.inputType = type;
        o.actionButtonDescriptors.push_back(d);
    }
    std::string selectionSeen;
    const auto selection = [&](const Bar& bar) {
        std::string s;
        // One character per right-hand button from left to right, so "0100" means that only the
        // first radio is selected.
        for (const auto& w : bar.actionButtonWidgets) {
            s += w->buttonReference->getIsSelected() ? '1' : '0';
        }
        return s;
    };
    // Declared before the handler, which captures it by reference, and filled afterwards. The
    // handler reads it only on a release, when the bar exists.
    std::unique_ptr<Bar> bar;
    std::vector<std::string> data;
    o.actionButtonOnRelease = [&](const Event& e) {
        seen.push_back({"action", e.phaseName(), e.target->id, e.x, e.y});
        data.push_back(e.target->data["name"]);
        // Taken inside the handler, because the state after the drag could not tell whether the
        // selection changed before or after the owner was called.
        selectionSeen = selection(*bar);
    };
    bar = make(o);
    struct Step {
        const char* name;
        std::vector<std::array<float, 2>> points;
        TouchPhase end;
        const char* want;
        const char* released;  // "" when the owner hears nothing
    };
    // One bar goes through all the steps, so each expected string builds on the previous one and
    // the order matters. A switch flips only itself, a radio selects itself and clears the rest,
    // and a plain button changes nothing. The second step lifts at y 80, exactly on the button's
    // lower edge (45 + 35), and still counts as a release. A cancelled touch acts like a release
    // when it began and stayed on the button.
    const std::vector<Step> steps = {
        {"switch on", {{290, 45}, {290, 45}}, TouchPhase::Ended, "1000", "sw"},
        {"switch off", {{290, 45}, {250, 80}}, TouchPhase::Ended, "0000", "sw"},
        {"switch on again", {{290, 45}, {290, 45}}, TouchPhase::Ended, "1000", "sw"},
        // A radio deselects every right-hand button, the switch included.
        {"first radio", {{390, 45}, {390, 45}}, TouchPhase::Ended, "0100", "r1"},
        {"second radio", {{490, 45}, {490, 45}}, TouchPhase::Ended, "0010", "r2"},
        {"same radio again", {{490, 45}, {490, 45}}, TouchPhase::Ended, "0010", "r2"},
        {"released outside", {{390, 45}, {390, 200}}, TouchPhase::Ended, "0010", ""},
        {"cancelled inside", {{390, 45}, {390, 45}}, TouchPhase::Cancelled, "0100", "r1"},
        {"plain", {{590, 45}, {590, 45}}, TouchPhase::Ended, "0100", "plain"},
        {"switch beside a radio", {{290, 45}, {290, 45}}, TouchPhase::Ended, "1100", "sw"},
        // Only a touch that began on a button releases it.
        {"began on the band, ended on a radio",
         {{100, 45}, {490, 45}},
         TouchPhase::Ended,
         "1100",
         ""},
        {"began on a radio, ended on another",
         {{390, 45}, {490, 45}},
         TouchPhase::Ended,
         "1100",
         ""},
        {"began below the bar, cancelled on the switch",
         {{290, 300}, {290, 45}},
         TouchPhase::Cancelled,
         "1100",
         ""},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Cleared before each drag, so that a step in which the handler stays silent cannot pass
        // on the values of an earlier one.
        seen.clear();
        data.clear();
        selectionSeen.clear();
        drag(step.points, step.end);
        EXPECT_EQ(selection(*bar), step.want);
        if (*step.released) {
            ASSERT_EQ(seen.size(), 1u);
            EXPECT_EQ(seen[0].targetId, step.released);
            EXPECT_EQ(data[0], step.released);
            EXPECT_EQ(selectionSeen, step.want);  // the selection changed before the call
        } else {
            EXPECT_TRUE(seen.empty());
        }
    }
}

TEST_F(NavigationBarTest, OnlyTheTouchThatBeganOnAButtonReleasesIt) {
    auto o = options();
    o.actionButtonDescriptors = {button("plain", 100)};  // centred on screen at 590
    auto bar = make(o);
    // A second finger lands beside the bar and lifts over the button, while the first one,
    // which began on the button, is still down; then the first one lifts.
    const int64_t first = touch.nextTouchId();
    touch.dispatch(TouchPhase::Began, 590, 45, first);
    const int64_t second = touch.nextTouchId();
    touch.dispatch(TouchPhase::Began, 300, 45, second);
    touch.dispatch(TouchPhase::Moved, 590, 40, second);
    touch.dispatch(TouchPhase::Ended, 590, 40, second);
    EXPECT_TRUE(seen.empty());
    // The other finger's end must not have used up this press. The first finger lifts a little
    // away from where it began but within 540 to 640, so it still releases the button.
    touch.dispatch(TouchPhase::Ended, 580, 50, first);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].targetId, "plain");
    // That touch is spent: a stray end of it later releases nothing.
    touch.dispatch(TouchPhase::Ended, 590, 45, first);
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(NavigationBarTest, AnEnabledBackButtonNeedsItsDescriptorAndWidth) {
    auto noDescriptor = options();
    noDescriptor.backActionButtonDescriptor.reset();
    EXPECT_THROW(Bar{noDescriptor}, std::invalid_argument);
    auto noWidth = options();
    // The image still has its width of 80, but that does not stand in for the missing layout
    // width.
    noWidth.backActionButtonDescriptor->width.reset();
    EXPECT_THROW(Bar{noWidth}, std::invalid_argument);
    auto noSize = options();
    auto sizeless = button("x", 50);
    // Right-hand buttons need both image dimensions, as there is no other size to build them from.
    sizeless.defaultAppearance.backgroundImage.height.reset();
    noSize.actionButtonDescriptors = {sizeless};
    EXPECT_THROW(Bar{noSize}, std::invalid_argument);

    // The options refused above become valid once the back button is turned off, so the descriptor
    // is required only for an enabled one.
    noDescriptor.backButtonEnabled = false;
    noDescriptor.titleText = "AB";
    noDescriptor.centerTitleText = true;
    Bar tutorial(noDescriptor);
    EXPECT_EQ(tutorial.backActionButton, nullptr);
    EXPECT_FLOAT_EQ(tutorial.titleTextObject()->x(), 0);

    // A title without its font would draw nothing: refused rather than left blank.
    noDescriptor.fontId.reset();
    EXPECT_THROW(Bar{noDescriptor}, std::invalid_argument);
}

TEST_F(NavigationBarTest, DestroyRemovesEverythingAndTheHandlerMayDestroyTheBar) {
    auto o = options();
    o.titleText = "AB";
    // A radio makes the bar update its selection before it calls the handler, so this covers the
    // longer release path as well.
    auto radio = button("r", 100);
    radio.inputType = Bar::InputType::radio;
    o.actionButtonDescriptors = {radio};
    std::unique_ptr<Bar> bar;
    int releases = 0;
    o.actionButtonOnRelease = [&](const Event&) {
        ++releases;
        // Destroys the bar while it is still delivering the release, so the bar must not touch its
        // own members once the handler returns. The count is raised first because the handler's
        // captures may be gone after this.
        bar.reset();  // the screen leaves from the handler
    };
    bar = make(o);
    EXPECT_EQ(runtime.stage().numChildren(), 1u);
    tap(590, 45);
    EXPECT_EQ(releases, 1);
    EXPECT_EQ(bar, nullptr);
    EXPECT_EQ(runtime.stage().numChildren(), 0u);
    // The same spot is tapped again: a bar that is gone must leave no touch listener behind.
    tap(590, 45);
    EXPECT_EQ(releases, 1);

    Bar twice(options());
    std::ostringstream out;
    out << twice;
    EXPECT_EQ(out.str(), "twk_widget_navigationBar");
    // Keeps its own handle to the view, since destroy() clears the bar's. The group can then still
    // be asked whether its children were removed.
    auto view = twice.view;
    runtime.stagePtr()->insert(view);
    twice.destroy();
    // A second call must do nothing, and the destructor later meets a bar that is already
    // destroyed too.
    twice.destroy();
    EXPECT_EQ(twice.view, nullptr);
    EXPECT_EQ(view->numChildren(), 0u);
    EXPECT_EQ(runtime.stage().numChildren(), 0u);
    // This is where the back button was, and its recorder would have added an event had it still
    // been listening.
    tap(40, 45);
    EXPECT_TRUE(seen.empty());
}

}  // namespace
}  // namespace buttontest
