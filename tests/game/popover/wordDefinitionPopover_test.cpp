/*
 * Opens the popover in a screen harness against a small dictionary written to disk, then checks
 * the texts it lays out, how it scrolls and how it closes. The fixture registers fonts and writes
 * the word lists before it builds the atlas over that folder. Tests that show an entry go through
 * open(), which replaces the popover and runs one frame, then read the result from its body texts
 * or by looking views up by name. Expected texts keep one order: part of speech, own definition,
 * the reference word's definition, own examples, the reference word's examples.
 */
#include "game/wordDefinitionPopover.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/dictionaryAtlas.h"
#include "platform/runtime.h"
#include "platform/touch.h"
#include "tests/support/screenHarness.h"
#include "ui/twk_bitmapText.h"

namespace {

using game::wordDefinitionPopover;

// A long example, so that one entry's body outgrows the scroll area.
std::string longExample() {
    // Sixty copies of a six-character piece give 360 characters; the scrolling test passes three
    // such examples, 1080 characters in all.
    std::string text;
    for (int k = 0; k < 60; ++k) {
        text += "words ";
    }
    return text;
}
const std::string kLong = longExample();

class PopoverTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const res::Globals& g = h.context().globals;
        // A fatal failure here ends SetUp, and GoogleTest then skips the test body, so no test
        // runs with a null atlas.
        ASSERT_TRUE(ui::twk_bitmapText::registerFonts(g.bitmapFonts, g.paths.bitmapFonts, false));
        const std::filesystem::path data = h.dataFolder() / "lists" / "assets" / "data";
        std::filesystem::create_directories(data);
        // The three words cover different references: "run" has both a definition and an example,
        // "rune" has an example only. The temporary stream closes at the end of the statement, so
        // the text is on disk before the atlas is made.
        std::ofstream(data / "masterDictionary.txt", std::ios::binary)
            << "{\"word\":\"ran\",\"partOfSpeech\":\"verb\",\"referenceWord\":\"run\"}\n"
               "{\"word\":\"run\",\"partOfSpeech\":\"verb\",\"definition\":\"move fast\","
               "\"examples\":[\"she runs\"]}\n"
               "{\"word\":\"rune\",\"partOfSpeech\":\"noun\",\"examples\":[\"old runes\"]}\n";
        std::ofstream(data / "wordListLength7.txt", std::ios::binary) << "";
        atlas = std::make_unique<game::dictionaryAtlas>(
            game::dictionaryAtlasOptions{.resourceDirectory = h.dataFolder() / "lists"});
    }

    // The new popover is built before the assignment releases the old one, so on a repeated call
    // both exist for a moment. References taken from the earlier popover are dead afterwards.
    wordDefinitionPopover& open(nlohmann::json entry) {
        popover = std::make_unique<wordDefinitionPopover>(
            game::wordDefinitionPopoverOptions{.parentView = h.runtime().stagePtr(),
                                               .wordEntry = std::move(entry),
                                               .globals = &h.context().globals,
                                               .atlas = atlas.get(),
                                               .runtime = &h.runtime(),
                                               .scenes = &h.scenes()});
        h.advanceFrames(1);
        return *popover;
    }
    // Returns copies in the order of bodyTexts(), so the result can be compared whole and stays
    // valid after the next open().
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const auto& t : popover->bodyTexts()) {
            out.push_back(t->text());
        }
        return out;
    }
    // Sends one touch under a single id, with a frame before each of ten equal moves. From 600 to
    // 350 the steps are 25 units: 575, 550 and so on down to 350, where the touch also ends.
    void drag(float x, float fromY, float toY) {
        platform::TouchDispatcher& touch = h.context().touch;
        const int64_t id = touch.nextTouchId();
        touch.dispatch(platform::TouchPhase::Began, x, fromY, id);
        for (int k = 1; k <= 10; ++k) {
            h.advanceFrames(1);
            touch.dispatch(platform::TouchPhase::Moved, x, fromY + (toY - fromY) * k / 10, id);
        }
        touch.dispatch(platform::TouchPhase::Ended, x, toY, id);
        h.advanceFrames(1);
    }

    // Members are destroyed in reverse order: the popover goes first, then the atlas and the
    // harness it was given pointers into. Keep this order.
    testsupport::screenHarness h;
    std::unique_ptr<game::dictionaryAtlas> atlas;
    std::unique_ptr<wordDefinitionPopover> popover;
};

TEST_F(PopoverTest, ShowsBothDefinitionsThenBothExampleListsInOneColumn) {
    // The reference is "RUN" while the list holds "run", so finding "move fast" below depends on a
    // lookup that ignores this difference in case.
    open({{"word", "sprint"},
          {"partOfSpeech", "verb"},
          {"definition", "run at full speed"},
          {"referenceWord", "RUN"},
          {"examples", {"he sprinted", "3 laps", "\"quoted\"", "Upper case"}}});
    EXPECT_EQ(static_cast<platform::BitmapText*>(h.find("popoverTitle"))->text(), "SPRINT");
    // Examples gain surrounding quotes and a capital first letter. Those starting with a digit or
    // a quote keep their first character, and "Upper case" is already capitalised.
    EXPECT_EQ(texts(), (std::vector<std::string>{"verb", "run at full speed", "move fast",
                                                 "\"He sprinted\"", "\"3 laps\"", "\"\"quoted\"\"",
                                                 "\"Upper case\"", "\"She runs\""}));
    // Top-down, each below the one before, definitions and examples indented by 20.
    const auto& body = popover->bodyTexts();
    for (size_t k = 1; k < body.size(); ++k) {
        // Half a unit of overlap is tolerated: after a text ending at 100, a start of 99.6 passes
        // and 99.4 fails.
        EXPECT_GT(body[k]->contentBounds().yMin, body[k - 1]->contentBounds().yMax - 0.5f) << k;
        EXPECT_NEAR(body[k]->contentBounds().xMin - body[0]->contentBounds().xMin, 20, 0.5) << k;
    }
}

// The reference word adds no part of speech of its own, and its missing definition leaves no empty
// text, unlike a missing definition of the entry itself.
TEST_F(PopoverTest, AMissingOrEmptyReferenceShowsTheEntryAlone) {
    struct Case {
        const char* reference;
        std::vector<std::string> expected;
    };
    for (const Case& c :
         {Case{"nosuchword", {"noun", "a letter", "\"An example\""}},
          // Found without a definition: no second definition, but its examples follow.
          Case{"rune", {"noun", "a letter", "\"An example\"", "\"Old runes\""}}}) {
        SCOPED_TRACE(c.reference);
        open({{"word", "glyph"},
              {"partOfSpeech", "noun"},
              {"definition", "a letter"},
              {"referenceWord", c.reference},
              {"examples", {"an example"}}});
        EXPECT_EQ(texts(), c.expected);
    }
}

TEST_F(PopoverTest, AnEntryWithoutPartOfSpeechShowsTheWordAlone) {
    open({{"word", "zymurgy"}, {"partOfSpeech", ""}});
    EXPECT_TRUE(popover->bodyTexts().empty());
    // With no texts laid out the content has no height, so there is nothing to scroll.
    EXPECT_EQ(popover->scrollView()->contentHeight(), 0);
    EXPECT_EQ(static_cast<platform::BitmapText*>(h.find("popoverTitle"))->text(), "ZYMURGY");
    open({{"word", "oddity"}});  // every field but the word missing
    EXPECT_TRUE(popover->bodyTexts().empty());
}

// The first two texts are positional: once an entry has something to show, a missing part of
// speech or definition holds its place as an empty text. With nothing usable, the body has no
// texts at all.
TEST_F(PopoverTest, APartialOrWrongTypedEntryShowsWhatItHasWithMissingTextsEmpty) {
    struct Case {
        const char* name;
        nlohmann::json entry;
        std::vector<std::string> expected;
    };
    // Wrongly typed fields count as missing. The braces around "a" and "b" make a JSON array of
    // two strings, not an object, so that definition is not text.
    const Case cases[] = {
        {"definition only", {{"word", "x"}, {"definition", "a mark"}}, {"", "a mark"}},
        {"examples only",
         {{"word", "x"}, {"examples", {"marks the spot"}}},
         {"", "", "\"Marks the spot\""}},
        // A reference word alone still brings its definition and examples.
        {"reference only",
         {{"word", "ran"}, {"referenceWord", "run"}},
         {"", "", "move fast", "\"She runs\""}},
        {"wrong types",
         {{"word", "x"},
          {"partOfSpeech", 3},
          {"definition", {"a", "b"}},
          {"referenceWord", 5},
          {"examples", "not a list"}},
         {}},
        {"not an object", nlohmann::json::array({1, 2}), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.entry);
        EXPECT_EQ(texts(), c.expected);
    }
}

TEST_F(PopoverTest, ATallBodyScrollsVerticallyAndTouchesInsideKeepItOpen) {
    open({{"word", "long"},
          {"partOfSpeech", "adjective"},
          {"definition", "of great length"},
          {"examples", {kLong, kLong, kLong}}});
    platform::ScrollView& scroll = *popover->scrollView();
    // Without room to scroll, the drag below would prove nothing, so the test stops here.
    ASSERT_GT(scroll.maxScroll(), 0);
    // Taken before the drag, to show afterwards that the body moved vertically only.
    const float x = popover->bodyTexts()[0]->contentBounds().xMin;
    drag(320, 600, 350);
    // Gives any movement left after the release a second to play out before the position is read.
    h.advanceMs(1000);
    EXPECT_GT(scroll.scrollY(), 0);
    EXPECT_EQ(popover->bodyTexts()[0]->contentBounds().xMin, x);
    // A tap on the panel's title band: still open.
    h.tapAt(320, 480 - 261 + 10);
    h.advanceFrames(2);
    EXPECT_FALSE(popover->isDestroyed());
    EXPECT_NE(h.find("wordDefinitionPopover"), nullptr);
}

TEST_F(PopoverTest, ClosesOnTheBackgroundOrTheCloseButtonAndDestroyTwiceIsHarmless) {
    for (const bool byButton : {false, true}) {
        SCOPED_TRACE(byButton ? "close button" : "background");
        open({{"word", "run"}, {"partOfSpeech", "verb"}, {"definition", "move fast"}});
        if (byButton) {
            ASSERT_TRUE(h.tap("close"));
        } else {
            h.tapAt(320, 40);  // above the panel
        }
        // The checks below run one frame after the tap, when neither the panel nor its button may
        // be found by name.
        h.advanceFrames(1);
        EXPECT_TRUE(popover->isDestroyed());
        EXPECT_EQ(h.find("wordDefinitionPopover"), nullptr);
        EXPECT_EQ(h.find("close"), nullptr);
        // The fixture still owns the object after it closed itself, so this second call is valid
        // and must leave it destroyed.
        popover->destroy();
        EXPECT_TRUE(popover->isDestroyed());
    }
}

// The first call passes null globals, the second a null atlas. The constructor itself must throw,
// and an exception of an unrelated type would fail the test.
TEST_F(PopoverTest, RefusesToBeMadeWithoutItsCollaborators) {
    EXPECT_THROW(
        wordDefinitionPopover(game::wordDefinitionPopoverOptions{.parentView = {},
                                                                 .wordEntry = {{"word", "a"}},
                                                                 .globals = nullptr,
                                                                 .atlas = atlas.get(),
                                                                 .runtime = &h.runtime(),
                                                                 .scenes = &h.scenes()}),
        std::invalid_argument);
    EXPECT_THROW(
        wordDefinitionPopover(game::wordDefinitionPopoverOptions{.parentView = {},
                                                                 .wordEntry = {{"word", "a"}},
                                                                 .globals = &h.context().globals,
                                                                 .atlas = nullptr,
                                                                 .runtime = &h.runtime(),
                                                                 .scenes = &h.scenes()}),
        std::invalid_argument);
}

}  // namespace
