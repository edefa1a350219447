/*
 * Checks a two-state button through its drawn pixels, the visibility of its images and the
 * selection it reports. A test builds the switch from shared options, drives it by direct calls or
 * by dispatched touches, then reads the result back. The selection flag and the look on screen are
 * followed separately: setIsSelected and toggleIsSelected move both together, while a touch
 * changes only the look unless the release handler changes the selection.
 */
#include "ui/twk_widget_actionButtonSwitch.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/ui/buttons/buttons_fixture.h"

namespace buttontest {
namespace {

using ui::twk_widget_actionButton;
using ui::twk_widget_actionButtonSwitch;
using Event = twk_widget_actionButton::Event;
using Look = twk_widget_actionButton::Look;

// A sound switch centred on (200, 300), hit box 100 x 60: a red background for the default look
// and a green (sound on) or blue (sound off) icon.
class SwitchTest : public ButtonTest {
  protected:
    // Only the default look gets a background and only the default and selected looks get an icon,
    // so a selected switch has to combine images from two looks. The parent is the stage itself,
    // so tests can read pixels without inserting the switch.
    twk_widget_actionButtonSwitch::Options options() {
        twk_widget_actionButtonSwitch::Options o;
        o.parentView = runtime.stagePtr();
        o.id = "sound";
        o.x = 200;
        o.y = 300;
        o.width = 100;
        o.height = 60;
        o.defaultAppearance.backgroundImage.file = image(kRed);
        o.defaultAppearance.iconImage = {.file = image(kGreen), .width = 20, .height = 20};
        o.selectedAppearance.iconImage = {.file = image(kBlue), .width = 20, .height = 20};
        o.bitmapTextDefaults = &globals.defaultBitmapTextOptions;
        return o;
    }

    // Which of the four images of a part are visible, default / over / selected / disabled.
    static std::string shown(const twk_widget_actionButton& b, bool icons) {
        std::string s;
        // The order of this list fixes the meaning of each character. With the shared options a
        // selected switch gives "0-1-" for icons: default hidden, no over image, selected visible,
        // no disabled image.
        for (Look l : {Look::defaultLook, Look::overLook, Look::selectedLook, Look::disabledLook}) {
            const platform::Image* image = icons ? b.iconImage(l) : b.backgroundImage(l);
            s += image == nullptr ? '-' : image->isVisible ? '1' : '0';
        }
        return s;
    }

    // Compares channel by channel and adds the coordinates to a failure, since one test probes
    // several points.
    void expectPixel(int x, int y, Rgb want) {
        const auto p = pixelAt(x, y);
        EXPECT_EQ(p[0], want.r) << x << "," << y;
        EXPECT_EQ(p[1], want.g) << x << "," << y;
        EXPECT_EQ(p[2], want.b) << x << "," << y;
    }
};

TEST_F(SwitchTest, TheSelectedIconReplacesTheDefaultIconOverTheDefaultBackground) {
    twk_widget_actionButtonSwitch sw(options());
    // The hit box covers x 150 to 250 and y 270 to 330, the icon only 190 to 210 and 290 to 310.
    // The centre therefore shows the icon, and (160, 280) shows the background beside it.
    expectPixel(200, 300, kGreen);
    expectPixel(160, 280, kRed);

    sw.setIsSelected(true);
    EXPECT_EQ(shown(sw, true), "0-1-");
    // The selected look has no background of its own, so the default one must stay visible or the
    // icon would stand on nothing.
    EXPECT_EQ(shown(sw, false), "1---");
    expectPixel(200, 300, kBlue);
    expectPixel(160, 280, kRed);

    sw.setIsSelected(false);
    EXPECT_EQ(shown(sw, true), "1-0-");
    expectPixel(200, 300, kGreen);
}

TEST_F(SwitchTest, EveryLookTreatsBackgroundsAndIconsAlike) {
    auto o = options();
    // All four looks get both images, so no '-' appears and one expected string serves for
    // backgrounds and icons.
    for (auto* a :
         {&o.defaultAppearance, &o.overAppearance, &o.selectedAppearance, &o.disabledAppearance}) {
        a->backgroundImage.file = image(kRed);
        a->iconImage.file = image(kGreen);
    }
    twk_widget_actionButtonSwitch sw(o);
    struct Step {
        const char* operation;
        const char* want;  // default / over / selected / disabled
    };
    // The steps run on one switch, so each starts from the look the previous one left. Over and
    // disabled are added on top of the default image, but selected replaces it: "over" gives
    // "1100" after the default look and "0110" after the selected one.
    const std::vector<Step> steps = {
        {"new", "1000"},     {"over", "1100"},     {"selected", "0010"}, {"over", "0110"},
        {"default", "1000"}, {"disabled", "1001"}, {"selected", "0010"}, {"deselect", "1000"},
    };
    for (const Step& step : steps) {
        // "new" matches no branch below, so that step checks the look straight after construction.
        const std::string op = step.operation;
        if (op == "over") {
            sw.setToOverAppearance();
        } else if (op == "selected") {
            sw.setToSelectedAppearance();
        } else if (op == "default") {
            sw.setToDefaultAppearance();
        } else if (op == "disabled") {
            sw.setToDisabledAppearance();
        } else if (op == "deselect") {
            sw.setIsSelected(false);
        }
        SCOPED_TRACE(op);
        EXPECT_EQ(shown(sw, false), step.want);
        EXPECT_EQ(shown(sw, true), step.want);
    }
}

TEST_F(SwitchTest, ToggleFlipsTheSelectionAndTheLook) {
    twk_widget_actionButtonSwitch sw(options());
    // The return value is the selection after the flip, not the one before it.
    EXPECT_TRUE(sw.toggleIsSelected());
    EXPECT_TRUE(sw.getIsSelected());
    expectPixel(200, 300, kBlue);
    EXPECT_FALSE(sw.toggleIsSelected());
    EXPECT_FALSE(sw.getIsSelected());
    expectPixel(200, 300, kGreen);
}

TEST_F(SwitchTest, ATouchShowsTheDefaultLookUntilTheOwnerAppliesTheSelection) {
    struct Case {
        const char* name;
        bool startSelected;
        const char* reaction;  // what onRelease does
        bool wantSelected;
        Rgb wantIcon;
    };
    // In the first case the switch stays selected yet shows the green default icon: the release
    // resets the look, and with no call from the handler nothing brings the selected look back.
    for (const Case& c : {
             Case{"owner ignores the release", true, "none", true, kGreen},
             Case{"owner toggles, as settings does", false, "toggle", true, kBlue},
             Case{"owner toggles a selected switch", true, "toggle", false, kGreen},
         }) {
        SCOPED_TRACE(c.name);
        auto o = options();
        // Grey appears in no other look, so finding it beside the icon proves that the press
        // switched to the over look.
        o.overAppearance.backgroundImage.file = image(kGrey);
        std::string targetType;
        o.onRelease = [&](const Event& e) {
            targetType = e.target->objectType;
            if (std::string(c.reaction) == "toggle") {
                e.target->toggleIsSelected();
            }
        };
        twk_widget_actionButtonSwitch sw(o);
        sw.setIsSelected(c.startSelected);
        const int64_t id = touch.nextTouchId();
        touch.dispatch(TouchPhase::Began, 200, 300, id);
        expectPixel(160, 280, kGrey);
        // The finger lifts 40 right and 20 below the centre, still inside the hit box, so this
        // counts as a release although it is off the icon.
        touch.dispatch(TouchPhase::Ended, 240, 320, id);
        EXPECT_EQ(targetType, "twk_widget_actionButtonSwitch");
        EXPECT_EQ(sw.getIsSelected(), c.wantSelected);
        expectPixel(200, 300, c.wantIcon);
        expectPixel(160, 280, kRed);
    }
}

TEST_F(SwitchTest, TheSelectedLookKeepsTheLabelColourWhenItHasNone) {
    // The plain action button turns a bitmap label white here; the switch keeps its colour.
    struct Case {
        std::optional<std::vector<double>> selectedColor;
        std::array<float, 3> want;
    };
    // Label colours are given as 0 to 255 and read back as tints from 0 to 1, so {0, 0, 255} must
    // come back as {0, 0, 1}. Without a selected colour the default red has to remain.
    for (const Case& c : {Case{std::nullopt, {1, 0, 0}}, Case{{{0, 0, 255}}, {0, 0, 1}}}) {
        auto o = options();
        o.label = "AB";
        o.fontId = "tiny";
        o.labelYOffset = 4;
        o.defaultAppearance.labelColor = {{255, 0, 0}};
        o.selectedAppearance.labelColor = c.selectedColor;
        // Differs from the general offset of 4, so the label's y tells which of the two is in
        // force.
        o.selectedAppearance.labelYOffset = -7;
        twk_widget_actionButtonSwitch sw(o);
        sw.setIsSelected(true);
        const platform::Color tint = sw.bitmapLabel()->glyph(0).tint;
        EXPECT_FLOAT_EQ(tint.r, c.want[0]);
        EXPECT_FLOAT_EQ(tint.g, c.want[1]);
        EXPECT_FLOAT_EQ(tint.b, c.want[2]);
        EXPECT_FLOAT_EQ(sw.label()->y(), -7);
        // Deselecting must restore both the colour and the offset, or the label would keep traces
        // of the selected look.
        sw.setIsSelected(false);
        EXPECT_FLOAT_EQ(sw.bitmapLabel()->glyph(0).tint.g, 0);
        EXPECT_FLOAT_EQ(sw.bitmapLabel()->glyph(0).tint.r, 1);
        EXPECT_FLOAT_EQ(sw.label()->y(), 4);
    }
}

TEST_F(SwitchTest, ItsTextFormNamesTheSwitch) {
    twk_widget_actionButtonSwitch sw(options());
    EXPECT_EQ(sw.objectType, "twk_widget_actionButtonSwitch");
    std::ostringstream out;
    out << sw;
    EXPECT_EQ(out.str(), "twk_widget_actionButtonSwitch: id=sound");
}

}  // namespace
}  // namespace buttontest
