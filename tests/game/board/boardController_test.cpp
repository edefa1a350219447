/*
 * Exercises the letter board through touches and harness time, as a player would use it. The
 * fixture builds a board of seven letters on a headless runtime, with a picker circle below a row
 * of stage slots, and records the reported words and the sounds played. Taps are sent at the
 * coordinates the board publishes, so they pass through the real hit testing; the clock is then
 * advanced and the tiles' positions and opacity are read. The tests cover layout, scrambling, the
 * hold before a word is reported, returning letters, the verdicts that bring the next puzzle,
 * reshuffling, and destruction in mid animation. A board has to be made before the tap and state
 * helpers are used, since they read it directly.
 */
#include "game/boardController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "lib/tarnwickLib.h"
#include "lib/twk_soundController.h"
#include "platform/audio.h"
#include "platform/touch.h"
#include "res/res_soundDescriptors.h"
#include "tests/support/logCapture.h"
#include "tests/support/recordingSoundPlayer.h"
#include "tests/ui/text/text_fixture.h"

namespace {

using game::boardController;
using platform::TouchPhase;

// The board as the game screen sets it up, on a 640 x 960 headless runtime.
class BoardTest : public uitest::UiTest {
  protected:
    // The base fixture comes first because the fonts and the runtime belong to it. The sound
    // controller plays into the recording player, which lets tests count and name the sounds.
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_TRUE(registerConfiguredFonts());
        sounds = std::make_unique<lib::twk_soundController>(lib::twk_soundControllerOptions{
            .soundDescriptors = lib::twk_soundDescriptorsFrom(res::res_soundDescriptors()),
            .resourceDirectory = std::filesystem::path(uitest::resourceDir()),
            .player = player});
    }
    // The board goes before the base fixture is torn down, because its views hang on the runtime's
    // stage.
    void TearDown() override {
        board.reset();
        UiTest::TearDown();
    }

    // Builds a board, gives it a word and lets 300 ms pass for the appearance to finish. Called
    // again, it replaces the board: the new one is constructed first and the assignment then
    // destroys the old one. The list of entered words is not cleared here, so tests that loop
    // clear it themselves.
    boardController& make(std::string word = "PLAYERS") {
        game::boardControllerOptions o;
        o.parentView = runtime.stagePtr();
        o.stageY = 150;
        o.pickerY = 600;
        o.pickerRadius = 180;
        o.pickerLetterWidth = o.pickerLetterHeight = 110;
        o.pickerLetterFontSize = 72;
        o.stageLetterWidth = o.stageLetterHeight = 76;
        o.stageLetterSpacingX = 12;
        o.contentCenterX = globals.actualContentCenterX;
        o.imageFolder = globals.selectedSkin.paths.images;
        o.fontId = globals.selectedSkin.bitmapFonts.letterTile.fontId.medium;
        o.bitmapTextDefaults = &globals.defaultBitmapTextOptions;
        o.soundController = sounds.get();
        o.runtime = &runtime;
        // Collects the reports in order, so tests can check both the word and that it came once.
        o.onWordEntered = [this](const game::boardWordEnteredEvent& e) {
            entered.push_back(e.word);
        };
        board = std::make_unique<boardController>(std::move(o));
        board->doCreateAnima();
        EXPECT_TRUE(board->createWord({.word = std::move(word)}));
        runtime.advanceMs(300);
        return *board;
    }

    // Begins and ends the touch at one point with no time between, under a fresh id, so taps in a
    // row do not mix.
    void tap(float x, float y) {
        const int64_t id = touch.nextTouchId();
        touch.dispatch(TouchPhase::Began, x, y, id);
        touch.dispatch(TouchPhase::Ended, x, y, id);
    }
    // Takes a letter's id, which is its index in the word, and taps its place on the circle.
    // Whatever lies there receives the touch, be it the picker tile or its ghost.
    void tapPicker(int id) {
        const auto& p = board->pickerGridCoords()[static_cast<size_t>(id)];
        tap(static_cast<float>(p.x), static_cast<float>(p.y));
    }
    // Takes a slot number counted from the left, not a letter id; the letter hit depends on what
    // the stage holds there.
    void tapSlot(int slot) {
        const auto& p = board->stageGridCoords()[static_cast<size_t>(slot)];
        tap(static_cast<float>(p.x), static_cast<float>(p.y));
    }
    float alphaOf(const boardController::ButtonList& list, int id) const {
        return list[static_cast<size_t>(id)]->view->alpha;
    }
    // Letters in the picker shown there, letters on the stage shown in their slot.
    void expectAtRest() const {
        for (int id = 0; id < boardController::numberOfLetters; ++id) {
            SCOPED_TRACE("letter " + std::to_string(id));
            const auto slot = board->getStageIndexOfLetterButton(id);
            EXPECT_EQ(alphaOf(board->pickerLetterButtons(), id), slot ? 0.0f : 1.0f);
            EXPECT_EQ(alphaOf(board->stageLetterButtons(), id), slot ? 1.0f : 0.0f);
            // Only x is compared, because a letter on the stage may bob up and down around the
            // row.
            if (slot) {
                EXPECT_FLOAT_EQ(board->stageLetterButtons()[static_cast<size_t>(id)]->view->x(),
                                static_cast<float>(board->stageGridCoords()[*slot].x));
            }
        }
        // A slot's background shows when the slot is empty, marked by -1, and is hidden under a
        // letter.
        for (int k = 0; k < boardController::numberOfLetters; ++k) {
            EXPECT_EQ(board->stageLetterBackgrounds()[static_cast<size_t>(k)]->alpha,
                      board->stage()[static_cast<size_t>(k)] == -1 ? 1.0f : 0.0f)
                << "slot " << k;
        }
    }
    // Writes the stage as one character per slot: the letter's id, or a dot for an empty slot.
    // "20....." means letter 2 in the first slot and letter 0 in the second.
    std::string stageIds() const {
        std::string s;
        for (int id : board->stage()) {
            s += id == -1 ? '.' : static_cast<char>('0' + id);
        }
        return s;
    }

    std::shared_ptr<testsupport::recordingSoundPlayer> player =
        std::make_shared<testsupport::recordingSoundPlayer>();
    // Declared before the board, which holds a plain pointer to it, so that it is destroyed after
    // the board.
    std::unique_ptr<lib::twk_soundController> sounds;
    platform::TouchDispatcher touch{{.runtime = &runtime, .root = nullptr, .listen = true}};
    std::vector<std::string> entered;
    std::unique_ptr<boardController> board;
};

TEST_F(BoardTest, LaysOutSlotsAroundTheCentreAndThePickerOnItsCircle) {
    make();
    // A slot is 76 wide with a gap of 12, so the centres lie 88 apart. Slot 3 sits on the centre
    // line at 320, and slot 0 at 320 - 3 * 88 = 56.
    const double offsets[] = {-264, -176, -88, 0, 88, 176, 264};
    for (int k = 0; k < 7; ++k) {
        EXPECT_NEAR(board->stageGridCoords()[k].x, 320 + offsets[k], 1e-9);
        EXPECT_EQ(board->stageGridCoords()[k].y, 150);
    }
    const auto& p = board->pickerGridCoords();
    EXPECT_NEAR(p[6].x, 320, 1e-3);  // the last letter at the top
    EXPECT_NEAR(p[6].y, 600 - 180, 1e-3);
    for (auto [a, b] : {std::pair{0, 5}, {1, 4}, {2, 3}}) {  // mirror pairs
        EXPECT_NEAR(p[a].x - 320, 320 - p[b].x, 0.1) << a << "," << b;
        EXPECT_NEAR(p[a].y, p[b].y, 0.1) << a << "," << b;
    }
    // With a radius of 180 this puts the second letter between y = 600 and y = 636.
    EXPECT_LT(p[1].y, 600 + 180 * 0.2);  // the second just below the centre line
    EXPECT_GT(p[1].y, 600);
    // Shown by the appearance: opaque, slots grown to full size, picker tiles popped in.
    EXPECT_EQ(board->view()->alpha, 1.0f);
    EXPECT_FLOAT_EQ(board->stageLetterBackgrounds()[0]->xScale(), 1.0f);
    EXPECT_FLOAT_EQ(board->pickerLetterButtons()[1]->view->xScale(), 1.0f);
    // The ghost is smaller than its picker tile: 99 is nine tenths of the 110 set in make().
    EXPECT_FLOAT_EQ(board->ghostPickerLetterButtons()[1]->defaultImage()->width(), 99.0f);
    expectAtRest();
}

TEST_F(BoardTest, ANewBoardIsTransparentEnabledAndWithoutTiles) {
    // Leaves the sizes and positions out, so that the board's defaults are what gets checked.
    game::boardControllerOptions o;
    o.parentView = runtime.stagePtr();
    o.imageFolder = globals.selectedSkin.paths.images;
    o.soundController = sounds.get();
    o.runtime = &runtime;
    boardController b(std::move(o));
    EXPECT_EQ(b.view()->alpha, 0.0f);
    EXPECT_TRUE(b.getIsEnabled());
    EXPECT_EQ(b.pickerLetterButtons().size(), 0u);
    // An empty stage reads as seven spaces, one for each slot, so positions in the text match
    // slots.
    EXPECT_EQ(b.getStageWord(), "       ");
    // Defaults: stage slots of 80 with gaps of 10 around the runtime's centre.
    EXPECT_NEAR(b.stageGridCoords()[0].x, 320 - 3 * 90, 1e-9);
    EXPECT_EQ(b.stageGridCoords()[0].y, 200);
    // The default picker has a radius of 100 around y = 480, half the runtime's height of 960, so
    // its top letter lies at 380.
    EXPECT_NEAR(b.pickerGridCoords()[6].y, 480 - 100, 1e-3);
}

TEST_F(BoardTest, ABoardWithoutItsSoundControllerOrRuntimeIsNotBuilt) {
    // Each round leaves out exactly one of the two: first the sound controller, then the runtime.
    for (bool withSounds : {false, true}) {
        game::boardControllerOptions o;
        o.parentView = runtime.stagePtr();
        o.soundController = withSounds ? sounds.get() : nullptr;
        o.runtime = withSounds ? nullptr : &runtime;
        // A constructor that throws gets no destructor call, so a view it had already added would
        // stay on the stage; the count shows that none does.
        const std::size_t before = runtime.stagePtr()->numChildren();
        EXPECT_THROW(boardController{o}, std::invalid_argument) << withSounds;
        EXPECT_EQ(runtime.stagePtr()->numChildren(), before);
    }
}

TEST_F(BoardTest, ScrambleIsAPermutationReproducibleFromTheSeedAndCoversEveryOrder) {
    std::set<std::string> seen;
    const std::string word = "ABC";
    // Three letters have six orders. If these are about equally likely, 600 draws leave
    // practically no chance of missing one.
    for (int i = 0; i < 600; ++i) {
        std::string s = boardController::scrambleLetters(word);
        // Sorting removes the order, so equality with "ABC" proves that no letter was lost,
        // doubled or changed.
        std::string sorted = s;
        std::sort(sorted.begin(), sorted.end());
        ASSERT_EQ(sorted, word) << s;
        seen.insert(s);
    }
    EXPECT_EQ(seen.size(), 6u);  // the unchanged word included

    // Drawn from the runtime's generator, as the program binds it.
    tarnwickLib::RandomIntSourceBinding fromRuntime(runtime);
    runtime.random().seed(42);
    const std::string first = boardController::scrambleLetters("PLAYERS");
    // Seeding again with the same number restarts the sequence, so the second scramble has to
    // repeat the first.
    runtime.random().seed(42);
    EXPECT_EQ(boardController::scrambleLetters("PLAYERS"), first);
}

TEST_F(BoardTest, TappingSevenTilesFillsTheStageInTapOrderAndReportsTheWordOnce) {
    make("PLAYERS");
    // With P L A Y E R S numbered 0 to 6, this order spells A P S L R Y E. It differs from the
    // word's own order, so a stage filled by id would be noticed.
    const int order[] = {2, 0, 6, 1, 5, 3, 4};
    for (int n = 0; n < 7; ++n) {
        tapPicker(order[n]);
        runtime.advanceMs(20);  // faster than a tile lands
    }
    // The stage records a letter at the tap, before its tile has landed.
    EXPECT_EQ(stageIds(), "2061534");
    EXPECT_TRUE(entered.empty()) << "reported before the tiles landed";
    // The last tile lands 150 ms after the seventh tap; the row is then held.
    runtime.advanceMs(130 + boardController::fullRowHoldMs - 20);
    EXPECT_TRUE(entered.empty()) << "reported before the row was held";
    // The advance before ended 20 ms short of the end of the hold; these 40 ms carry the clock 20
    // ms past it.
    runtime.advanceMs(40);
    ASSERT_EQ(entered.size(), 1u);
    EXPECT_EQ(entered[0], "APSLRYE");
    EXPECT_EQ(board->getStageWord(), "APSLRYE");
    // More time with the row still full must not report the word a second time.
    runtime.advanceMs(500);
    EXPECT_EQ(entered.size(), 1u);
    expectAtRest();
    // One sound for each tap; landing and reporting add none.
    EXPECT_EQ(player->plays.size(), 7u);
    EXPECT_EQ(player->plays.front(), "button_push.wav");
}

// However fast the letters come (all in one frame, or one every 20 or 100 ms), every frame
// drawn before the report counts: the whole word stands on the row, each tile fully shown in its
// slot, for the hold before the word is reported. Taking the last letter back during the hold
// and typing it again starts the hold afresh.
TEST_F(BoardTest, TheWholeRowShowsForTheHoldBeforeTheWordIsReported) {
    // True when no slot is empty and each tile is opaque and exactly at its slot's x. The height
    // is left out because staged letters may bob.
    const auto wholeRowShown = [this] {
        for (int k = 0; k < boardController::numberOfLetters; ++k) {
            const int id = board->stage()[static_cast<size_t>(k)];
            if (id == -1) {
                return false;
            }
            const auto& view = board->stageLetterButtons()[static_cast<size_t>(id)]->view;
            if (view->alpha < 1 || view->x() != static_cast<float>(board->stageGridCoords()[k].x)) {
                return false;
            }
        }
        return true;
    };
    // Frames in a row, just before the report, that showed the whole row.
    const auto framesShownBeforeReport = [&] {
        // Looks at the state before advancing, and starts again from zero on a frame that lacks
        // the whole row. The result is thus the unbroken run that ends at the report, not a total.
        // The limit of 120 frames ends the loop if no report comes.
        int shown = 0;
        for (int frame = 0; frame < 120 && entered.empty(); ++frame) {
            shown = wholeRowShown() ? shown + 1 : 0;
            runtime.advanceFrames(1);
        }
        return shown;
    };
    // Converts the hold into frames at 60 per second. The checks below allow one frame less, since
    // the hold need not begin or end on a frame boundary.
    const int holdFrames = static_cast<int>(boardController::fullRowHoldMs * 60 / 1000);
    for (const double gapMs : {0.0, 20.0, 100.0}) {
        SCOPED_TRACE("a letter every " + std::to_string(gapMs) + " ms");
        entered.clear();
        make("PLAYERS");
        for (int id = 0; id < 7; ++id) {
            tapPicker(id);
            // With a gap of 0 the clock stands still, so all seven taps fall into one frame.
            if (gapMs > 0) {
                runtime.advanceMs(gapMs);
            }
        }
        EXPECT_GE(framesShownBeforeReport(), holdFrames - 1);
        ASSERT_EQ(entered.size(), 1u);
        EXPECT_EQ(entered[0], "PLAYERS");
    }
    entered.clear();
    make("PLAYERS");
    for (int id = 0; id < 7; ++id) {
        tapPicker(id);
    }
    // 150 ms for the last tile to land, then half of the hold, so the next tap falls in the middle
    // of it.
    runtime.advanceMs(150 + boardController::fullRowHoldMs / 2);
    tapSlot(6);  // the last letter goes back during the hold
    // A whole hold passes with six letters on the stage. Had the first hold gone on running, its
    // report would have come in this time.
    runtime.advanceMs(boardController::fullRowHoldMs);
    EXPECT_TRUE(entered.empty());
    tapPicker(6);
    // The count starts at the new tap, so time shown during the broken-off hold can't help to
    // reach the required length.
    EXPECT_GE(framesShownBeforeReport(), holdFrames - 1);
    EXPECT_EQ(entered, std::vector<std::string>{"PLAYERS"});
}

TEST_F(BoardTest, TappingAStagedLetterOrItsGhostReturnsItAndClosesTheGap) {
    for (const bool viaGhost : {false, true}) {
        SCOPED_TRACE(viaGhost ? "ghost" : "stage tile");
        entered.clear();
        make("PLAYERS");
        // With the ids of PLAYERS these taps spell E L Y P S and leave two slots empty.
        for (int id : {4, 1, 3, 0, 6}) {
            tapPicker(id);
        }
        runtime.advanceMs(300);
        EXPECT_EQ(board->getStageWord(), "ELYPS  ");
        if (viaGhost) {
            tapPicker(3);  // the picker tile is hidden: the ghost takes the tap
        } else {
            // The third slot holds letter 3, the same letter the other branch taps at its picker
            // place, so both ways must end alike.
            tapSlot(2);
        }
        // Letters 0 and 6 have each moved one slot to the left, and the stage says so at once,
        // before the tiles have travelled.
        EXPECT_EQ(stageIds(), "4106...");
        runtime.advanceMs(300);
        expectAtRest();
        EXPECT_EQ(board->getStageWord(), "ELPS   ");
        // Moves are refused where the letter already is.
        EXPECT_FALSE(board->moveLetterButtonToPicker(3));
        EXPECT_FALSE(board->moveLetterButtonToStage(4));
        EXPECT_TRUE(entered.empty());
    }
}

TEST_F(BoardTest, ADisabledBoardIgnoresTapsWithoutASound) {
    make();
    // Disabling must stop the tap before the sound as well as before the move; both are checked
    // below.
    board->setEnabled(false);
    tapPicker(0);
    runtime.advanceMs(300);
    EXPECT_EQ(stageIds(), ".......");
    EXPECT_TRUE(player->plays.empty());
    expectAtRest();
    board->setEnabled(true);
    // The same tap now works, which shows that the earlier one failed because of the disabled
    // state and not because it missed.
    tapPicker(0);
    EXPECT_EQ(stageIds(), "0......");
}

TEST_F(BoardTest, ALetterSentBackStopsBobbingWhileTheOthersGoOn) {
    make();
    tapPicker(0);
    tapPicker(1);
    runtime.advanceMs(200);
    // Returns letter 0, so letter 1 closes up into the first slot; tapped again, letter 0 goes to
    // the second.
    tapSlot(0);
    runtime.advanceMs(200);
    tapPicker(0);  // back on the stage, in the second slot
    runtime.advanceMs(200);
    EXPECT_EQ(stageIds(), "10.....");
    const auto& tiles = board->stageLetterButtons();
    std::set<float> bobbing, still;
    // Samples both heights 40 times, 70 ms apart, over 2.8 seconds. Sets keep the distinct values:
    // a still tile leaves one, a bobbing one leaves many.
    for (int i = 0; i < 40; ++i) {
        runtime.advanceMs(70);
        still.insert(tiles[0]->view->y());
        bobbing.insert(tiles[1]->view->y());
    }
    // Exactly the row's height: the bobbing begun on the first visit must not go on moving the
    // tile on its second.
    EXPECT_EQ(still, std::set<float>{150});
    EXPECT_GT(bobbing.size(), 10u);
    // The bob stays within 5 units of the row at 150; the extra hundredth is room for rounding.
    EXPECT_LE(*bobbing.rbegin(), 155.01f);
    EXPECT_GE(*bobbing.begin(), 144.99f);
}

TEST_F(BoardTest, VerdictsLayOutTheNextPuzzle) {
    struct Case {
        const char* name;
        void (*verdict)(boardController&);
        bool sameWord;
    };
    // The lambdas capture nothing, so they convert to the plain function pointers in Case. A
    // correct or skipped word brings GRANITE; an incorrect one keeps the old word.
    const Case cases[] = {
        {"correct", [](boardController& b) { b.doCorrectWord("GRANITE"); }, false},
        {"skip", [](boardController& b) { b.doSkipWord("GRANITE"); }, false},
        {"incorrect", [](boardController& b) { b.doIncorrectWord(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        entered.clear();
        make("PLAYERS");
        for (int id = 0; id < 7; ++id) {
            tapPicker(id);
        }
        // 150 ms for the tiles to land, 50 to spare and the hold, so the word is reported before
        // the verdict is given.
        runtime.advanceMs(200 + boardController::fullRowHoldMs);
        ASSERT_EQ(entered.size(), 1u);
        const std::string colour = board->letterTileImageFilename();
        const std::string word = board->word();
        c.verdict(*board);
        // Playable at once: the stage is empty and a tap is honoured.
        EXPECT_EQ(stageIds(), ".......");
        if (c.sameWord) {
            EXPECT_EQ(board->word(), word);
            EXPECT_EQ(board->letterTileImageFilename(), colour);
        } else {
            // The next word may stand in any order on the circle, so its letters are compared
            // sorted: GRANITE becomes AEGINRT.
            std::string sorted = board->word();
            std::sort(sorted.begin(), sorted.end());
            EXPECT_EQ(sorted, "AEGINRT");
        }
        // The old tiles stay on for their own animation while the new puzzle is already playable;
        // they must be gone by the later check.
        EXPECT_GT(board->retiringTileCount(), 0u);
        // A tap before the old stage has cleared keeps its slot covered.
        runtime.advanceMs(60);
        tapPicker(6);
        EXPECT_EQ(stageIds(), "6......");
        runtime.advanceMs(700);
        EXPECT_EQ(board->retiringTileCount(), 0u) << "old tiles left behind";
        expectAtRest();
        // Letter 6 was tapped into the first slot, so the stage must begin with the word's seventh
        // letter.
        EXPECT_EQ(board->getStageWord()[0], board->word()[6]);
        for (int k = 0; k < 7; ++k) {  // the shake ends where it began
            const auto& slot = *board->stageLetterBackgrounds()[static_cast<size_t>(k)];
            EXPECT_FLOAT_EQ(slot.x(), static_cast<float>(board->stageGridCoords()[k].x));
            EXPECT_FLOAT_EQ(slot.xScale(), 1.0f);
        }
        // One view: seven slots and three tiles per letter.
        EXPECT_EQ(board->view()->numChildren(), 7u + 21u);
        // The verdict and the single new letter must not report a word again.
        EXPECT_EQ(entered.size(), 1u);
    }
}

// After any verdict, with the stage full or partly filled, no frame draws a tile of the old
// puzzle on the picker circle (picker tile or ghost) while one of the next puzzle's shows there.
TEST_F(BoardTest, NoFrameShowsTheOldAndTheNextPuzzlesTilesTogether) {
    struct Case {
        const char* name;
        void (*verdict)(boardController&);
        int lettersOnStage;
    };
    const Case cases[] = {
        {"correct", [](boardController& b) { b.doCorrectWord("GRANITE"); }, 7},
        {"incorrect", [](boardController& b) { b.doIncorrectWord(); }, 7},
        {"skip, empty stage", [](boardController& b) { b.doSkipWord("GRANITE"); }, 0},
        {"skip, three letters", [](boardController& b) { b.doSkipWord("GRANITE"); }, 3},
    };
    // A tile counts as shown when it is attached, not fully transparent and larger than a
    // twentieth of its size. The last condition leaves out a tile that has barely begun to pop in.
    const auto shown = [](const std::shared_ptr<boardController::Button>& tile) {
        return tile && tile->view && tile->view->parent() != nullptr && tile->view->alpha > 0 &&
               tile->view->xScale() > 0.05f;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        make("PLAYERS");
        for (int id = 0; id < c.lettersOnStage; ++id) {
            tapPicker(id);
        }
        runtime.advanceMs(400);
        // Copies the shared pointers, because the board's own lists change with the verdict; the
        // old tiles stay readable even after the board lets go of them.
        std::vector<std::shared_ptr<boardController::Button>> old;
        for (const auto* list :
             {&board->pickerLetterButtons(), &board->ghostPickerLetterButtons()}) {
            old.insert(old.end(), list->begin(), list->end());
        }
        c.verdict(*board);
        int framesWithBoth = 0;
        int framesWithNew = 0;
        for (int frame = 0; frame < 40; ++frame) {
            // Checked before the clock moves, so the moment right after the verdict is covered
            // too.
            const bool oldShown = std::any_of(old.begin(), old.end(), shown);
            bool newShown = false;
            for (const auto* list :
                 {&board->pickerLetterButtons(), &board->ghostPickerLetterButtons()}) {
                newShown = newShown || std::any_of(list->begin(), list->end(), shown);
            }
            framesWithBoth += oldShown && newShown ? 1 : 0;
            framesWithNew += newShown ? 1 : 0;
            runtime.advanceFrames(1);
        }
        EXPECT_EQ(framesWithBoth, 0);
        // Without this the check above would also pass on a board that showed nothing.
        EXPECT_GT(framesWithNew, 30);  // the next puzzle does show
    }
}

// A reshuffle moves the letters still on the circle without a jump: each tile draws in towards
// the circle's centre and spreads out to its new place, over a third of a second, never moving
// far between two frames; the letter on the stage stays where it is.
TEST_F(BoardTest, AReshuffleGathersAndSpreadsTheTilesWithoutAJump) {
    make("PLAYERS");
    // Puts letter 0 on the stage, which is why the loops over the circle begin at letter 1.
    tapPicker(0);
    runtime.advanceMs(300);
    const float cx = static_cast<float>(globals.actualContentCenterX);
    const float cy = 600;  // the picker circle's centre in make()
    const auto& tiles = board->pickerLetterButtons();
    // Positions from the frame before; a step is the distance from these to the current ones.
    std::vector<platform::Point> last;
    for (const auto& tile : tiles) {
        last.push_back({tile->view->x(), tile->view->y()});
    }
    const float stageX = board->stageLetterButtons()[0]->view->x();
    ASSERT_TRUE(board->reshuffleLetters());
    float longestStep = 0;
    int framesMoving = 0;
    // Begins far above a real distance, so the first frame's value replaces it; afterwards it
    // keeps the closest approach to the centre.
    std::vector<float> nearest(tiles.size(), 1e9f);
    for (int frame = 0; frame < 60; ++frame) {
        runtime.advanceFrames(1);
        bool moved = false;
        for (size_t id = 1; id < tiles.size(); ++id) {
            const platform::Point at{tiles[id]->view->x(), tiles[id]->view->y()};
            const float step = std::hypot(at.x - last[id].x, at.y - last[id].y);
            longestStep = std::max(longestStep, step);
            moved = moved || step > 0.01f;
            nearest[id] = std::min(nearest[id], std::hypot(at.x - cx, at.y - cy));
            last[id] = at;
        }
        framesMoving += moved ? 1 : 0;
    }
    EXPECT_LT(longestStep, 50) << "a tile jumped";
    // 18 frames at 60 per second make 300 ms.
    EXPECT_GE(framesMoving, 18);  // 300 ms or more
    for (size_t id = 1; id < tiles.size(); ++id) {
        SCOPED_TRACE("letter " + std::to_string(id));
        // 90 units, half the radius. Tiles that merely slid along the circle would stay about 180
        // from the centre and fail.
        EXPECT_LT(nearest[id], 0.5f * 180);  // drawn in towards the centre
        // Each tile must end at the published place of its own id, since tapPicker() finds letters
        // that way after a reshuffle too.
        const auto& place = board->pickerGridCoords()[id];
        EXPECT_FLOAT_EQ(tiles[id]->view->x(), static_cast<float>(place.x));
        EXPECT_FLOAT_EQ(tiles[id]->view->y(), static_cast<float>(place.y));
        // The ghost has to move along, because it takes the tap at that place while the letter is
        // on the stage.
        EXPECT_FLOAT_EQ(board->ghostPickerLetterButtons()[id]->view->x(),
                        static_cast<float>(place.x));
    }
    EXPECT_EQ(board->stageLetterButtons()[0]->view->x(), stageX);
    expectAtRest();
}

TEST_F(BoardTest, NewPuzzlesDrawTheirColourAfresh) {
    make();
    std::set<std::string> colours;
    // If the four colours are equally likely, 40 draws miss a given one about once in 100,000
    // runs.
    for (int i = 0; i < 40; ++i) {
        board->doCorrectWord("GRANITE");
        colours.insert(board->letterTileImageFilename());
        runtime.advanceMs(400);
    }
    // Comparing whole sets also rules out a file name beyond these four.
    EXPECT_EQ(colours, (std::set<std::string>{"letterTile_blue.png", "letterTile_green.png",
                                              "letterTile_red.png", "letterTile_teal.png"}));
}

TEST_F(BoardTest, OldTilesDoNotAnswerForTheNextPuzzle) {
    make("PLAYERS");
    // No time passes between this verdict and the tap below, which lands 50 units right of the
    // centre: inside a full tile's half width of 55, but outside a new tile that is still small.
    board->doCorrectWord("GRANITE");
    // Under the new tile popping in lies the old one of the same place.
    tap(static_cast<float>(board->pickerGridCoords()[0].x) + 50,
        static_cast<float>(board->pickerGridCoords()[0].y));
    runtime.advanceMs(600);
    EXPECT_EQ(stageIds(), ".......");
}

TEST_F(BoardTest, BreakUpLeavesEveryTileTransparent) {
    make();
    tapPicker(2);
    runtime.advanceMs(200);
    // Taps are switched off before the break-up begins, so that no letter can be moved while the
    // tiles scatter.
    board->setEnabled(false);
    board->doDestroyAnima();
    runtime.advanceMs(2500);
    // The board's view itself stays opaque; the tiles and slots each fade on their own.
    EXPECT_EQ(board->view()->alpha, 1.0f);
    for (int id = 0; id < 7; ++id) {
        for (const auto* list : {&board->pickerLetterButtons(), &board->ghostPickerLetterButtons(),
                                 &board->stageLetterButtons()}) {
            EXPECT_EQ(alphaOf(*list, id), 0.0f) << id;
        }
    }
    for (const auto& slot : board->stageLetterBackgrounds()) {
        EXPECT_EQ(slot->alpha, 0.0f);
        // The slots shrink to a tenth of their size while they fade.
        EXPECT_FLOAT_EQ(slot->xScale(), 0.1f);
    }
}

TEST_F(BoardTest, DestroyingTheBoardMidAnimationLeavesNothingToRun) {
    // "moving" does nothing itself: there the board dies with its tiles simply in flight. The
    // others add a verdict or the break-up on top.
    const std::vector<std::pair<const char*, void (*)(boardController&)>> cases = {
        {"moving", [](boardController&) {}},
        {"correct", [](boardController& b) { b.doCorrectWord("GRANITE"); }},
        {"incorrect", [](boardController& b) { b.doIncorrectWord(); }},
        {"break-up", [](boardController& b) { b.doDestroyAnima(); }},
    };
    for (const auto& [name, action] : cases) {
        SCOPED_TRACE(name);
        entered.clear();
        make();
        for (int id = 0; id < 7; ++id) {
            tapPicker(id);
        }
        // 20 ms is less than the 150 a tile takes to land, so the tiles are still under way for
        // what follows.
        runtime.advanceMs(20);
        // Taking one letter back leaves the stage incomplete, so no report may come from this
        // board.
        tapSlot(1);
        action(*board);
        runtime.advanceMs(20);
        board.reset();
        runtime.advanceMs(3000);  // ASan reports a completion that reaches the dead board
        EXPECT_TRUE(entered.empty());
        // Tiles still animating must leave the stage together with the board.
        EXPECT_EQ(runtime.stagePtr()->numChildren(), 0u);
    }
}

TEST_F(BoardTest, LogsTheFullStageAndRefusesWordsOfTheWrongLength) {
    // Begins capturing before the board exists, so its messages from the start on are included.
    btw_test::LogCapture logs{btw_test::kBothLogs};
    make();
    // The board takes words of seven letters. A refused word returns false and leaves the current
    // puzzle as it was.
    EXPECT_FALSE(board->createWord({.word = "SHORT"}));
    EXPECT_EQ(board->word(), "PLAYERS");
    for (int id = 0; id < 7; ++id) {
        tapPicker(id);
    }
    runtime.advanceMs(200 + boardController::fullRowHoldMs);
    // One full stage gives one message, not one for each tile that lands.
    EXPECT_EQ(logs.containing("Stage is full so a word has been entered."), 1u);
}

TEST_F(BoardTest, DestroyIsHarmlessTwiceAndSetVisibleHidesTheBoard) {
    make();
    board->setVisible(false);
    // Visibility works through the alpha of the board's view, so the view stays attached while
    // hidden.
    EXPECT_EQ(board->view()->alpha, 0.0f);
    board->setVisible(true);
    EXPECT_EQ(board->view()->alpha, 1.0f);
    board->destroy();
    // The second call finds the view already gone. TearDown() then runs the destructor on the same
    // board, so that has to cope with a destroyed board as well.
    board->destroy();
    EXPECT_EQ(board->view(), nullptr);
    EXPECT_EQ(runtime.stagePtr()->numChildren(), 0u);
}

}  // namespace
