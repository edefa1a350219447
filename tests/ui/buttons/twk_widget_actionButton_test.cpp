/*
 * Drives the action button with synthetic touches and direct setter calls, then checks what the
 * owner's handlers receive, which images show, what is drawn and where the label sits. A test
 * takes a set of options, changes the fields it cares about and builds a button on the stage.
 * Touches go through the fixture's dispatcher, and the handlers append to the shared `seen` list,
 * which a test clears when it runs several cases. A button leaves the stage when it is destroyed,
 * so loops build theirs inside the body to keep one case's touches away from the next.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "platform/text.h"
#include "tests/ui/buttons/buttons_fixture.h"
#include "ui/twk_widget_actionButton.h"

namespace buttontest {
namespace {

using ui::twk_widget_actionButton;
using ActionEvent = twk_widget_actionButton::Event;
using Look = twk_widget_actionButton::Look;

// Centred on (200, 300), hit box 100 x 60.
class ActionButtonTest : public ButtonTest {
  protected:
    // The handlers set here hold a reference to the fixture's `seen`, so buttons built from these
    // options must not receive touches after the fixture is gone. Tests that need more than a
    // record replace onPress or onRelease before building the button.
    twk_widget_actionButton::Options options(std::string id = "quit") {
        twk_widget_actionButton::Options o;
        o.parentView = runtime.stagePtr();
        o.id = std::move(id);
        o.x = 200;
        o.y = 300;
        o.width = 100;
        o.height = 60;
        o.fontId = "tiny";
        o.bitmapTextDefaults = &globals.defaultBitmapTextOptions;
        o.textDefaults = &textDefaults;
        o.onPress = recorder<ActionEvent>(seen, "press");
        o.onRelease = recorder<ActionEvent>(seen, "release");
        return o;
    }
    // The configured defaults name the app's typeface; the tests draw with the system font.
    nlohmann::json textDefaults = {
        {"font", platform::kSystemFont}, {"fontColor", {10, 20, 30, 255}}, {"fontSize", 12}};

    // Needs a button that has a label, and for the bitmap kind at least one glyph, because the
    // colour is read from glyph 0. The label kind is told by whether bitmapLabel() is null.
    static platform::Color labelColor(const twk_widget_actionButton& b) {
        return b.bitmapLabel() ? b.bitmapLabel()->glyph(0).tint : b.textLabel()->color();
    }
};

TEST_F(ActionButtonTest, ATouchReleasedAnywhereInTheHitBoxReleasesTheButton) {
    struct Case {
        const char* name;
        std::array<float, 2> end;
        size_t releases;
    };
    // No image at all, and an icon far smaller than the hit box: the hit box alone decides.
    for (bool withIcon : {false, true}) {
        // The hit box spans x 150 to 250 and y 270 to 330, edges included. Both corners therefore
        // count as inside, while y = 331 is one point past the lower edge.
        for (const Case& c : {Case{"centre", {200, 300}, 1}, Case{"corner", {150, 270}, 1},
                              Case{"opposite corner", {250, 330}, 1},
                              Case{"just outside", {200, 331}, 0}, Case{"far off", {600, 50}, 0}}) {
            SCOPED_TRACE(std::string(c.name) + (withIcon ? " with icon" : ""));
            seen.clear();
            auto o = options();
            o.data = {{"modeId", "zen"}};
            if (withIcon) {
                o.defaultAppearance.iconImage = {.file = image(kGreen), .width = 10, .height = 10};
            }
            std::vector<nlohmann::json> data;
            // Replaces the recorder so that the target's data can be copied while the event is
            // being delivered; `e.target` is a pointer to the button, which lives for just one
            // pass of the loop.
            o.onRelease = [&](const ActionEvent& e) {
                seen.push_back({"release", e.phaseName(), e.target->id, e.x, e.y});
                data.push_back(e.target->data);
                EXPECT_EQ(e.target->objectType, "twk_widget_actionButton");
            };
            twk_widget_actionButton button(o);
            // The touch begins near a corner of the hit box, well outside the 10 x 10 icon that
            // covers 195 to 205 by 295 to 305. It then leaves the button before the final point,
            // so a release at the end also shows that sliding off does not lose the touch.
            drag({{245, 325}, {40, 40}, c.end});
            EXPECT_EQ(count(seen, "press"), 1u);
            EXPECT_EQ(count(seen, "release"), c.releases);
            if (c.releases) {
                EXPECT_EQ(data.at(0)["modeId"], "zen");
                EXPECT_EQ(seen.back().targetId, "quit");
            }
        }
    }
}

TEST_F(ActionButtonTest, AnOverLookWithOnlyABackgroundKeepsTheDefaultIconOnTop) {
    auto o = options();
    o.defaultAppearance.backgroundImage.file = image(kRed);
    o.defaultAppearance.iconImage = {.file = image(kGreen), .width = 20, .height = 20};
    // A white tint leaves the blue of the file unchanged, so the pixel can be compared with pure
    // blue.
    o.overAppearance.backgroundImage = {.file = image(kBlue), .color = {{255, 255, 255}}};
    twk_widget_actionButton button(o);
    const auto expectAt = [&](int x, int y, Rgb want) {
        const auto p = pixelAt(x, y);
        EXPECT_EQ(p[0], want.r) << x << "," << y;
        EXPECT_EQ(p[1], want.g) << x << "," << y;
        EXPECT_EQ(p[2], want.b) << x << "," << y;
    };
    expectAt(200, 300, kGreen);
    // (160, 280) lies on the 100 x 60 background but outside the 20 x 20 icon, which covers 190 to
    // 210 by 290 to 310. The centre pixel shows the icon and this one shows the background.
    expectAt(160, 280, kRed);
    const int64_t id = touch.nextTouchId();
    touch.dispatch(TouchPhase::Began, 200, 300, id);
    expectAt(200, 300, kGreen);
    expectAt(160, 280, kBlue);
    // The over background is laid on top of the default one, which stays visible beneath it.
    EXPECT_TRUE(button.backgroundImage(Look::defaultLook)->isVisible);
    touch.dispatch(TouchPhase::Ended, 200, 300, id);
    expectAt(160, 280, kRed);
    EXPECT_FALSE(button.backgroundImage(Look::overLook)->isVisible);
}

TEST_F(ActionButtonTest, EachLookPlacesAndColoursTheLabelByItsKind) {
    // Only the over look has a label colour; the bitmap label falls back to white where the
    // look's rule says so, the system-font label keeps what it has.
    struct Step {
        const char* operation;
        std::array<float, 3> bitmap, text;
        float labelY;
    };
    constexpr std::array<float, 3> white{1, 1, 1}, blue{0, 0, 1},
        initialText{10 / 255.0f, 20 / 255.0f, 30 / 255.0f};
    // The order matters, since a step can inherit the colour of the one before. The system-font
    // label turns blue at the first "over" and stays blue, as no later look names a colour. The
    // bitmap label returns to white for default, selected and notSelected, but "disabled" follows
    // an "over" and keeps its blue. A look without its own labelYOffset uses the button's 4.
    const std::vector<Step> steps = {
        {"new", white, initialText, 4},  {"over", blue, blue, 10},
        {"default", white, blue, 4},     {"selected", white, blue, -7},
        {"notSelected", white, blue, 4}, {"over", blue, blue, 10},
        {"disabled", blue, blue, 4},
    };
    for (bool bitmap : {true, false}) {
        SCOPED_TRACE(bitmap ? "bitmap label" : "system-font label");
        auto o = options();
        o.label = "AB";
        o.useBitmapFont = bitmap;
        if (!bitmap) {
            o.fontId.reset();
        }
        o.labelXOffset = 3;
        o.labelYOffset = 4;
        o.overAppearance.labelColor = std::vector<double>{0, 0, 255};
        o.overAppearance.labelYOffset = 10;
        o.selectedAppearance.labelYOffset = -7;
        twk_widget_actionButton button(o);
        ASSERT_NE(button.label(), nullptr);
        EXPECT_EQ(button.useBitmapFont, bitmap);
        EXPECT_EQ(bitmap, button.bitmapLabel() != nullptr);
        for (const Step& s : steps) {
            SCOPED_TRACE(s.operation);
            // "new" matches no branch below, so that step checks the label exactly as the
            // constructor left it.
            const std::string op = s.operation;
            if (op == "over") {
                button.setToOverAppearance();
            } else if (op == "default") {
                button.setToDefaultAppearance();
            } else if (op == "selected") {
                button.setToSelectedAppearance();
            } else if (op == "notSelected") {
                button.setToNotSelectedAppearance();
            } else if (op == "disabled") {
                button.setToDisabledAppearance();
            }
            const platform::Color c = labelColor(button);
            const auto& want = bitmap ? s.bitmap : s.text;
            EXPECT_FLOAT_EQ(c.r, want[0]);
            EXPECT_FLOAT_EQ(c.g, want[1]);
            EXPECT_FLOAT_EQ(c.b, want[2]);
            // No look sets a horizontal offset of its own, so x keeps the button's 3 through every
            // step.
            EXPECT_FLOAT_EQ(button.label()->x(), 3);
            EXPECT_FLOAT_EQ(button.label()->y(), s.labelY);
        }
    }
}

TEST_F(ActionButtonTest, TheLabelJumpsToTheOverOffsetWhilePressed) {
    auto o = options();
    o.label = "A";
    // The button's own labelYOffset is left unset, which puts the label at 0 outside the over
    // look. The two values 12 and 0 thus tell whether the finger is on the button.
    o.overAppearance.labelYOffset = 12;
    twk_widget_actionButton button(o);
    const int64_t id = touch.nextTouchId();
    touch.dispatch(TouchPhase::Began, 200, 300, id);
    EXPECT_FLOAT_EQ(button.label()->y(), 12);
    // x = 500 is off the button, so the label drops back although the touch is still down.
    // Returning to 201 restores the over look without a new press.
    touch.dispatch(TouchPhase::Moved, 500, 300, id);
    EXPECT_FLOAT_EQ(button.label()->y(), 0);
    touch.dispatch(TouchPhase::Moved, 201, 300, id);
    EXPECT_FLOAT_EQ(button.label()->y(), 12);
    touch.dispatch(TouchPhase::Ended, 201, 300, id);
    EXPECT_FLOAT_EQ(button.label()->y(), 0);
    EXPECT_EQ(count(seen, "release"), 1u);
}

TEST_F(ActionButtonTest, ImagesTakeTheirSizesAndOffsetsAndEveryLookTreatsBothPartsAlike) {
    auto o = options();
    o.iconImageXOffset = -30;
    o.iconImageYOffset = 5;
    // Pointers, not copies, so that the loop changes the appearances inside `o`. All four looks
    // get both images, which lets the visibility strings below be compared for backgrounds and
    // icons alike.
    for (auto* a :
         {&o.defaultAppearance, &o.overAppearance, &o.selectedAppearance, &o.disabledAppearance}) {
        a->backgroundImage.file = image(kRed);
        a->iconImage.file = image(kGreen);
    }
    o.overAppearance.iconImage.xOffset = 30;
    o.overAppearance.iconImage.width = 16;
    o.selectedAppearance.backgroundImage.height = 80;
    twk_widget_actionButton button(o);

    // Sizes and offsets fall back one by one: an icon without a width takes the button's 100, and
    // the over icon's own width of 16 leaves its height at the button's 60.
    const platform::Image* icon = button.iconImage(Look::defaultLook);
    EXPECT_FLOAT_EQ(icon->x(), -30);
    EXPECT_FLOAT_EQ(icon->y(), 5);
    EXPECT_FLOAT_EQ(icon->width(), 100);
    EXPECT_FLOAT_EQ(button.iconImage(Look::overLook)->x(), 30);
    EXPECT_FLOAT_EQ(button.iconImage(Look::overLook)->width(), 16);
    EXPECT_FLOAT_EQ(button.iconImage(Look::overLook)->height(), 60);
    EXPECT_FLOAT_EQ(button.backgroundImage(Look::selectedLook)->height(), 80);
    ASSERT_EQ(button.view->numChildren(), 3u);  // backgrounds, icons, hit box
    EXPECT_EQ(button.view->child(0), button.backgroundGroup());
    EXPECT_EQ(button.view->child(1), button.iconGroup());
    EXPECT_EQ(button.view->child(2), button.hitBox());

    // Gives one digit per look, in the order default, over, selected, disabled; "1010" means that
    // the default and selected images show.
    const auto shown = [&](bool icons) {
        std::string s;
        for (Look l : {Look::defaultLook, Look::overLook, Look::selectedLook, Look::disabledLook}) {
            s += (icons ? button.iconImage(l) : button.backgroundImage(l))->isVisible ? '1' : '0';
        }
        return s;
    };
    const auto expectBoth = [&](const char* want) {
        EXPECT_EQ(shown(false), want);
        EXPECT_EQ(shown(true), want);
    };
    expectBoth("1000");
    button.setToOverAppearance();
    expectBoth("1100");
    button.setIsSelected(true);
    expectBoth("1110");
    // Disabling hides the over image but leaves the selected one, since being selected is kept
    // separately from the look. The over look then hides the disabled image in turn, and enabling
    // again ends with default plus selected.
    button.setEnabled(false);
    expectBoth("1011");
    button.setToOverAppearance();
    expectBoth("1110");
    button.setEnabled(true);
    expectBoth("1010");
    EXPECT_TRUE(button.getIsSelected());
    EXPECT_FALSE(button.toggleIsSelected());
    expectBoth("1000");
}

// An empty set of label options clears the text but keeps the label object. A button built without
// a label does not gain one through setLabel.
TEST_F(ActionButtonTest, SetLabelReplacesTheTextAndAnAbsentLabelShowsNothing) {
    for (bool bitmap : {true, false}) {
        SCOPED_TRACE(bitmap ? "bitmap label" : "system-font label");
        auto o = options();
        o.label = "AB";
        o.useBitmapFont = bitmap;
        if (!bitmap) {
            o.fontId.reset();
        }
        twk_widget_actionButton button(o);
        const auto text = [&] {
            return bitmap ? button.bitmapLabel()->options().text : button.textLabel()->text();
        };
        button.setLabel({.label = "BA"});
        EXPECT_EQ(text(), "BA");
        button.setLabel({});
        EXPECT_EQ(text(), "");
    }
    twk_widget_actionButton unlabelled(options());
    unlabelled.setLabel({.label = "A"});
    EXPECT_EQ(unlabelled.label(), nullptr);
}

TEST_F(ActionButtonTest, HiddenDisabledOrDestroyedButtonsLetTheTouchThrough) {
    // Both buttons cover the same area, and the one built later lies on top, so the touch is
    // offered to `above` first.
    twk_widget_actionButton below(options("below"));
    auto above = std::make_unique<twk_widget_actionButton>(options("above"));
    // Returns the id of the button that recorded the last event of a tap, or an empty string if
    // none did.
    const auto tapTarget = [&] {
        seen.clear();
        drag({{200, 300}, {200, 300}});
        return seen.empty() ? std::string() : seen.back().targetId;
    };
    EXPECT_EQ(tapTarget(), "above");
    above->setVisibility(false);
    EXPECT_EQ(tapTarget(), "below");
    above->setVisibility(true);
    above->setEnabled(false);
    EXPECT_EQ(tapTarget(), "below");
    above->setEnabled(true);
    above->destroy();
    // A second destroy() must do nothing. The object itself still exists with a null view, and
    // toString() still works from its id.
    above->destroy();
    EXPECT_EQ(above->view, nullptr);
    EXPECT_EQ(tapTarget(), "below");
    EXPECT_EQ(above->toString(), "twk_widget_button: id=above");
}

TEST_F(ActionButtonTest, DeletingTheButtonInItsReleaseHandlerIsSafe) {
    const size_t before = runtime.stage().numChildren();
    // Declared before the options so that the handler can capture it by reference and reset it;
    // the button is thus deleted in the middle of the dispatch of its own Ended event.
    std::unique_ptr<twk_widget_actionButton> button;
    auto o = options();
    o.label = "AB";
    o.defaultAppearance.backgroundImage.file = image(kRed);
    o.onRelease = [&](const ActionEvent&) { button.reset(); };
    button = std::make_unique<twk_widget_actionButton>(o);
    drag({{200, 300}, {200, 300}});
    EXPECT_EQ(button, nullptr);
    EXPECT_EQ(runtime.stage().numChildren(), before);
    // Draws a frame after the deletion, so that anything still pointing at the removed view would
    // be touched here.
    runtime.advanceFrames(1);

    // A width is required: without one the constructor throws instead of choosing a size.
    auto noWidth = options();
    noWidth.width.reset();
    EXPECT_THROW(twk_widget_actionButton{noWidth}, std::invalid_argument);
}

}  // namespace
}  // namespace buttontest
