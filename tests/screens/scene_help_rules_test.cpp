// The help screen and the rules screen it opens, and the rules screen on its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screens/scene_rules.h"
#include "tests/screens/listScreens_fixture.h"
#include "ui/twk_bitmapText.h"
#include "ui/twk_widget_actionButton.h"

namespace listscreens {
namespace {

using HelpTest = listScreenTest;

// The visits run in this order for a reason: backing out comes first, while the option can still
// be unset, and completing comes second, because it sets the option for good. Each case has an
// option of its own, so an earlier round cannot make a later check pass.
TEST_F(HelpTest, EachTileOpensItsExplanationWhichComesBackHere) {
    struct Case {
        const char* tile;
        const char* opens;
        const char* option;  // set by completing it
        // Name of the control on the opened screen that finishes it: the tutorial has "skip", the
        // rules have "continue".
        const char* complete;
    };
    for (const Case& c : {Case{"classic", "scene_tutorial", "hasViewedClassicTutorial", "skip"},
                          Case{"timeTrial", "scene_rules", "hasViewedTimeTrialRules", "continue"},
                          Case{"lightning", "scene_rules", "hasViewedLightningRules", "continue"},
                          Case{"zen", "scene_rules", "hasViewedZenRules", "continue"}}) {
        SCOPED_TRACE(c.tile);
        ASSERT_TRUE(h.open("scene_help"));
        // One harness serves all four rounds and the count keeps growing, so the tap is measured
        // against the count just before it.
        const size_t clicksBefore = clicks();
        ASSERT_TRUE(h.tap(c.tile));
        EXPECT_EQ(clicks(), clicksBefore + 1);
        settle();
        ASSERT_EQ(currentName(), c.opens);
        // The tutorial is another class without these body texts, so only the rules cases are
        // looked into. The tile's name is also the key of its descriptor, and index 1 is the
        // objective's text because index 0 holds its heading.
        if (std::string(c.opens) == "scene_rules") {
            auto* rules = dynamic_cast<screens::scene_rules*>(h.current());
            ASSERT_NE(rules, nullptr);
            EXPECT_EQ(rules->bodyTexts().at(1)->text(),
                      h.context().globals.ruleDescriptors.at(c.tile).objectiveText);
        }

        // Backing out returns here without marking it.
        h.pressKey("back");
        settle();
        ASSERT_EQ(currentName(), "scene_help");
        // Compares with true instead of expecting false, so an option that was never written
        // passes as well as one that is false.
        EXPECT_NE(h.services().appOptionsDataVault->data[c.option], true);

        // Built afresh: the tile is enabled again; completing marks it and returns here.
        ASSERT_TRUE(h.tap(c.tile));
        settle();
        ASSERT_EQ(currentName(), c.opens);
        ASSERT_TRUE(h.tap(c.complete));
        settle();
        EXPECT_EQ(currentName(), "scene_help");
        EXPECT_EQ(storedOption(c.option), true);
    }
}

// The click count is what tells a drag from a press here: it must stay at 0 after the drag and
// reach 1 with the back button. Plain totals will do because each test gets a fresh fixture.
TEST_F(HelpTest, ADragThatBeginsOnATileOpensNothingAndBackGoesToTheMenu) {
    ASSERT_TRUE(h.open("scene_help"));
    drag("zen.title", 0, -80);
    settle();
    EXPECT_EQ(currentName(), "scene_help");
    EXPECT_EQ(clicks(), 0u);

    ASSERT_TRUE(h.tap("back"));
    settle();
    EXPECT_EQ(currentName(), "scene_mainMenu");
    EXPECT_EQ(clicks(), 1u);
}

TEST_F(HelpTest, TheTilesShowTheirModeAndStandTwoByTwo) {
    ASSERT_TRUE(h.open("scene_help"));
    // The centre's x is half the content width, so the columns stand at a quarter and three
    // quarters of it: with a centre of 320 they are at 160 and 480. The rows are centred at 90 +
    // 140 = 230 and 90 + 420 = 510.
    const double half = h.context().globals.actualContentCenterX;
    struct Case {
        const char* mode;
        const char* title;
        double x, y;
    };
    for (const Case& c : {Case{"classic", "Classic", half / 2, 90 + 140},
                          Case{"timeTrial", "Time Trial", half * 1.5, 90 + 140},
                          Case{"lightning", "Lightning", half / 2, 90 + 420},
                          Case{"zen", "Zen", half * 1.5, 90 + 420}}) {
        SCOPED_TRACE(c.mode);
        auto* title = dynamic_cast<ui::twk_bitmapText*>(h.find(std::string(c.mode) + ".title"));
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->text(), c.title);
        const platform::Bounds t = title->contentBounds();
        // A title is centred 100 units above the middle of its tile, so at 130 in the first row
        // and 410 in the second.
        EXPECT_NEAR((t.yMin + t.yMax) / 2, c.y - 100, 0.5);
        EXPECT_NEAR((t.xMin + t.xMax) / 2, c.x, 0.5);
        const platform::Bounds tile = h.find(c.mode)->contentBounds();
        EXPECT_NEAR((tile.xMin + tile.xMax) / 2, c.x, 0.5);
        EXPECT_NEAR((tile.yMin + tile.yMax) / 2, c.y, 0.5);
    }
}

class RulesTest : public listScreenTest {
  protected:
    // Opens the rules of one descriptor and returns the screen on show. A reference from an
    // earlier call must not be used after the next call, which may remove that scene.
    screens::scene_rules& openRules(const std::string& id) {
        // The stand-ins keep the scenes below them: leave and remove the one on show.
        if (currentName() == "scene_rules") {
            EXPECT_TRUE(h.open("scene_game"));
            h.scenes().removeScene("scene_rules");
            h.advanceFrames(1);
        }
        // The two targets differ so that a test can tell from the current scene whether the screen
        // was left by back or by continue.
        EXPECT_TRUE(h.open("scene_rules", {{"ruleDescriptorId", id},
                                           {"backTargetScene", "scene_selectGameMode"},
                                           {"continueTargetScene", "scene_game"}}));
        auto* rules = dynamic_cast<screens::scene_rules*>(h.current());
        EXPECT_NE(rules, nullptr);
        return *rules;
    }
};

TEST_F(RulesTest, TheBodyIsTheDescriptorsTextsStackedTopDownWithinTheWrapWidth) {
    const double width = h.context().globals.actualContentCenterX * 2;
    for (const auto& [id, descriptor] : h.context().globals.ruleDescriptors) {
        SCOPED_TRACE(id);
        screens::scene_rules& rules = openRules(id);
        // The expected order is heading, objective, heading, then one text per rule, so a
        // descriptor with four rules gives seven texts and the headings are always at 0 and 2.
        std::vector<std::string> expected = {"Objective", descriptor.objectiveText, "Rules"};
        expected.insert(expected.end(), descriptor.ruleTexts.begin(), descriptor.ruleTexts.end());
        const auto& body = rules.bodyTexts();
        ASSERT_EQ(body.size(), expected.size());
        const platform::DisplayObject& content = rules.scrollView()->content();
        // Running top edge of the next text: it starts at the margin of 15 and grows by each
        // text's measured height plus the gap after it. A wrapped text therefore pushes down all
        // that follow.
        double offset = 15;
        for (size_t i = 0; i < body.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(body[i]->text(), expected[i]);
            const bool heading = i == 0 || i == 2;
            const platform::Bounds b = body[i]->contentBounds();
            // Positions are compared in the scroll content's own coordinates, so the place of the
            // scroll area on the screen does not enter into them.
            const platform::Point topLeft = content.contentToLocal(b.xMin, b.yMin);
            EXPECT_NEAR(topLeft.x, heading ? 15 : 30, 0.5);
            EXPECT_NEAR(topLeft.y, offset, 0.5);
            // The indent counts on both sides: in a width of 640 a heading may take 610 units and
            // any other text 580.
            EXPECT_LE(b.xMax - b.xMin, width - (heading ? 30 : 60) + 0.5);
            // The gap belongs to the text above it. If the first heading were 20 high, the
            // objective would start at 15 + 20 + 24 = 59.
            const double gap = i == 0 ? 24 : i == 1 ? 44 : i == 2 ? 34 : 50;
            offset += (b.yMax - b.yMin) + gap;
        }
        // The scroll area lies between the two bars.
        EXPECT_NEAR(rules.scrollView()->y(), 90, 1e-3);
        // The full height is taken as one and a half widths: 640 wide gives 960, and less the bars
        // of 90 and 100 that leaves 770.
        EXPECT_NEAR(rules.scrollView()->height(), width * 1.5 - 90 - 100, 1e-3);
    }
    // Zen's last rule is longer than a line: it wraps and the offsets above account for it.
    screens::scene_rules& zen = openRules("zen");
    EXPECT_GT(zen.bodyTexts().back()->numLines(), 1u);
}

TEST_F(RulesTest, ContinueMarksTheRulesViewedOnceAndBackLeavesThemUnviewed) {
    openRules("lightning");
    h.pressKey("back");
    settle();
    EXPECT_EQ(currentName(), "scene_selectGameMode");
    EXPECT_NE(storedOption("hasViewedLightningRules"), true);

    // The game mode screen is on show now, so openRules skips its removal step and opens the rules
    // directly.
    openRules("lightning");
    const size_t before = clicks();
    ASSERT_TRUE(h.tap("continue"));
    // A second press while the screen fades out does nothing more.
    ASSERT_TRUE(h.tap("continue"));
    // Both taps found their button, yet only the first may count as a click.
    EXPECT_EQ(clicks(), before + 1);
    settle();
    EXPECT_EQ(currentName(), "scene_game");
    EXPECT_EQ(storedOption("hasViewedLightningRules"), true);
    // Completing one set of rules must leave the options of the others alone.
    EXPECT_NE(storedOption("hasViewedZenRules"), true);
}

TEST_F(RulesTest, TheBodyScrollsWhenDragged) {
    screens::scene_rules& rules = openRules("zen");
    // The content is shorter than the area: a drag moves it and it springs back.
    drag("rules.objective", 0, -120);
    // Has to be read before the second that follows, in which the content springs back to 0.
    EXPECT_GT(rules.scrollView()->scrollY(), 10);
    h.advanceMs(1000);
    EXPECT_NEAR(rules.scrollView()->scrollY(), 0, 0.5);
    // Guards the premise of this test: if the text outgrew the area, the content could rest at an
    // offset other than 0.
    EXPECT_LT(rules.scrollView()->contentHeight(), rules.scrollView()->height());
}

}  // namespace
}  // namespace listscreens
