#include "screens/scene_game.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <set>
#include <stdexcept>

#include "game/anagramFinder.h"
#include "tests/screens/gameScreenFixture.h"

namespace {

using gametest::GameScreenTest;

TEST(GameScreenServices, RefusesToBeMadeWithoutItsContext) {
    EXPECT_THROW(screens::scene_game(screens::scene_gameOptions{}), std::invalid_argument);
}

TEST_F(GameScreenTest, StartsWithPlayThenLetsTheBoardIn) {
    start({.mode = "classic", .skipCountdown = false});
    EXPECT_EQ(game().phase(), game::gamePhase::starting);
    ASSERT_NE(h->find("playText"), nullptr);
    EXPECT_TRUE(played("beginGame"));
    EXPECT_EQ(h->find("skip")->alpha, 0.0f);
    h->advanceMs(900);
    EXPECT_EQ(game().phase(), game::gamePhase::starting);
    h->advanceMs(200);
    EXPECT_EQ(game().phase(), game::gamePhase::play);
    EXPECT_EQ(h->find("playText"), nullptr);
    h->advanceMs(400);
    EXPECT_EQ(h->find("skip")->alpha, 1.0f);
    EXPECT_NEAR(h->find("skip")->x(), 640 - 50, 0.5);
    EXPECT_NEAR(h->find("quit")->x(), 50, 0.5);
    EXPECT_EQ(game().board()->word().size(), 7u);
    EXPECT_FALSE(puzzle().empty());
    // The "PLAY!" wait counts as elapsed time but not as game time.
    EXPECT_NEAR(record().elapsedGameTimeInSeconds(), 1.5, 0.05);
    EXPECT_NEAR(record().gameTimeInSeconds(), 80 - 0.5, 0.05);
}

// Game time after `seconds` of play without a word, per mode.
TEST_F(GameScreenTest, TheClockRunsPerMode) {
    struct Case {
        const char* mode;
        double after10s;
        bool hasBar;
    };
    // Classic decays: 80 - (10 + 0.005 * 10^2 / 2).
    for (const Case& c : {Case{"classic", 69.75, true}, Case{"timeTrial", 110, true},
                          Case{"lightning", 10, true}, Case{"zen", -1, false}}) {
        SCOPED_TRACE(c.mode);
        start({.mode = c.mode});
        h->advanceMs(10000);
        EXPECT_NEAR(record().gameTimeInSeconds(), c.after10s, 0.05);
        EXPECT_EQ(game().timer() != nullptr, c.hasBar);
        EXPECT_EQ(game().phase(), game::gamePhase::play);
    }
}

// The session's rules for added time (every mode, the cap) are tested on the session; here the
// screen hands it the word and the timer bar shows the clock that results.
TEST_F(GameScreenTest, AcceptedWordsAddTimePerMode) {
    struct Case {
        const char* mode;
        double left;
        double expected;
    };
    for (const Case& c :
         {Case{"classic", 70, 80}, Case{"lightning", 14, 20}, Case{"timeTrial", 115, 115}}) {
        SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.left));
        start({.mode = c.mode});
        while (record().gameTimeInSeconds() > c.left) {
            h->advanceFrames(1);
        }
        spell(puzzle());
        EXPECT_EQ(record().numberOfWordsFound(), 1);
        // The clock ran for the typing and the held full row (about 0.65 s in all) after it
        // read `left`.
        EXPECT_NEAR(record().gameTimeInSeconds(), c.expected, 0.75);
        EXPECT_NEAR(game().timer()->barUnits(),
                    record().gameTimeInSeconds() * game().timer()->barUnitsToSecondsRatio(), 0.5);
    }
}

TEST_F(GameScreenTest, SpeedBonusWithinFiveSecondsDespiteWrongTries) {
    start({.mode = "timeTrial"});
    // A wrong try: the letters scrambled into no word (every order of GRANITE but two is none).
    std::string wrong = game().board()->word();
    while (h->services().dictionaryAtlas->isWord("master", wrong)) {
        std::next_permutation(wrong.begin(), wrong.end());
    }
    spell(wrong);
    EXPECT_TRUE(played("incorrectGuess"));
    EXPECT_EQ(record().getScore(), 0);
    h->advanceMs(3500);
    spell(puzzle());
    EXPECT_TRUE(played("correctGuess"));
    EXPECT_EQ(record().getScore(), 2);
    EXPECT_EQ(record().numberOfTimesSpeedBonusEarned(), 1);
    platform::DisplayObject* bonus = h->find("floatingText");
    ASSERT_NE(bonus, nullptr);
    EXPECT_EQ(static_cast<platform::BitmapText*>(bonus)->text(), "SPEED BONUS +1");
    // Drawn by the screen's own view, and gone once its animation has played.
    EXPECT_EQ(bonus->parent(), &game().view());
    h->advanceMs(1500);
    EXPECT_EQ(h->find("floatingText"), nullptr);
    EXPECT_EQ(h->find("score")->isVisible, true);
    EXPECT_EQ(static_cast<platform::BitmapText*>(h->find("score"))->text(), "2");

    h->advanceMs(5100);
    spell(puzzle());
    EXPECT_EQ(record().getScore(), 3);
    EXPECT_EQ(record().numberOfTimesSpeedBonusEarned(), 1);
}

TEST_F(GameScreenTest, AnotherArrangementOfTheLettersScoresLikeThePuzzleWord) {
    start({.mode = "zen"});
    while (otherAnagram().empty()) {
        ASSERT_TRUE(h->tap("skip"));
        h->advanceMs(200);
    }
    const std::string puzzleWord = puzzle();
    const std::string other = otherAnagram();
    spell(other);
    EXPECT_EQ(record().getScore(), 2);
    EXPECT_EQ(record().wordsFound().count(other), 1u);
    EXPECT_NE(puzzle(), puzzleWord);
}

TEST_F(GameScreenTest, TheNextPuzzleNeverHasTheSameLetters) {
    start({.mode = "zen"});
    // Even rounds skip and odd rounds solve, so both ways to a new puzzle are held to the rule.
    // Thirty draws make a chance pass unlikely.
    for (int k = 0; k < 30; ++k) {
        // Copied before acting, because puzzle() gives the new word afterwards.
        const std::string before = puzzle();
        if (k % 2 == 0) {
            ASSERT_TRUE(h->tap("skip"));
            h->advanceMs(200);
        } else {
            spell(before);
        }
        EXPECT_FALSE(game::anagramFinder::isSameLetters(before, puzzle()))
            << before << " then " << puzzle();
    }
}

TEST_F(GameScreenTest, ANextPuzzleIsDrawnFromAListOfOneLetterSet) {
    start({.mode = "zen",
           .master = "{\"word\":\"parsley\"}\n{\"word\":\"players\"}\n",
           .list7 = "{\"word\":\"parsley\"}\n{\"word\":\"players\"}\n"});
    ASSERT_TRUE(h->tap("skip"));
    h->advanceMs(200);
    EXPECT_EQ(record().skipWordCount(), 1);
    EXPECT_TRUE(game::anagramFinder::isSameLetters(puzzle(), "PLAYERS"));
    EXPECT_EQ(game().board()->word().size(), 7u);
}

TEST_F(GameScreenTest, TheFifteenthSkipRetiresTheSkipButton) {
    start({.mode = "classic"});
    auto label = [&] { return game().skipButton()->bitmapLabel()->text(); };
    EXPECT_EQ(label(), "15 skips");
    for (int k = 0; k < 14; ++k) {
        ASSERT_TRUE(h->tap("skip"));
        h->advanceMs(100);
    }
    EXPECT_EQ(label(), "1 skip");
    ASSERT_TRUE(h->tap("skip"));
    EXPECT_EQ(label(), "0 skips");
    EXPECT_TRUE(played("skip"));
    h->advanceMs(400);
    EXPECT_FALSE(game().skipButton()->getIsEnabled());
    EXPECT_NEAR(h->find("skip")->x(), 640 + 40, 0.5);
    // Out of reach and disabled: the button takes no more.
    h->tapAt(590, 65);
    h->tap("skip");
    h->advanceMs(100);
    EXPECT_EQ(record().skipWordCount(), 15);
}

TEST_F(GameScreenTest, ZenSkipsWithoutEnd) {
    start({.mode = "zen"});
    for (int k = 0; k < 20; ++k) {
        ASSERT_TRUE(h->tap("skip"));
        h->advanceMs(100);
    }
    EXPECT_EQ(record().skipWordCount(), 20);
    EXPECT_EQ(game().skipButton()->bitmapLabel()->text(), "Skip");
    EXPECT_TRUE(game().skipButton()->getIsEnabled());
}

TEST_F(GameScreenTest, ZenGoesOnFromItsTotalAndSavesWhenQuit) {
    start({.mode = "zen", .stats = {{"gameModes", {{"zen", {{"highScore", 40}}}}}}});
    EXPECT_EQ(record().getScore(), 40);
    EXPECT_EQ(static_cast<platform::BitmapText*>(h->find("score"))->text(), "40");
    h->advanceMs(120000);
    EXPECT_EQ(game().phase(), game::gamePhase::play);
    spell(puzzle());
    EXPECT_EQ(record().getScore(), 41);
    gameService->clear();
    ASSERT_TRUE(h->tap("quit"));
    EXPECT_TRUE(played("quitRound"));
    settle();
    EXPECT_EQ(current(), "scene_mainMenu");
    const nlohmann::json saved = savedStats();
    EXPECT_EQ(saved["gameModes"]["zen"]["highScore"], 41);
    EXPECT_EQ(saved["gameModes"]["zen"]["totalGamesPlayed"], 1);
    EXPECT_EQ(saved["allTimeScore"], 1);
    // Both scores posted: the mode's leaderboard and the all-time one.
    const auto commands = gameService->commands();
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "request:setHighScore"), 2);
}

TEST_F(GameScreenTest, QuittingATimedGameSavesNothing) {
    start({.mode = "classic"});
    spell(puzzle());
    ASSERT_TRUE(h->tap("quit"));
    settle();
    EXPECT_EQ(current(), "scene_mainMenu");
    EXPECT_EQ(savedGames("classic"), 0);
    EXPECT_FALSE(record().appStatsUpdated());
}

TEST_F(GameScreenTest, BackDuringPlayQuitsBeforeTheGameStarts) {
    for (const char* mode : {"classic", "zen"}) {
        SCOPED_TRACE(mode);
        start({.mode = mode, .skipCountdown = false});
        // 300 ms is well inside the one-second wait, so the phase is still "starting".
        h->advanceMs(300);
        h->pressKey("back");
        EXPECT_TRUE(played("quitRound"));
        // Escape and the back key alike; a second press changes nothing more.
        h->pressKey("back");
        settle();
        EXPECT_EQ(current(), "scene_mainMenu");
        // Leaving zen counts as a finished game even before play began; a timed game that is
        // abandoned is not counted.
        EXPECT_EQ(savedGames(mode), std::string(mode) == "zen" ? 1 : 0);
    }
}

TEST_F(GameScreenTest, TimeUpShowsTimesUpThenTheGameOverScreen) {
    start({.mode = "lightning"});
    h->advanceMs(20100);
    EXPECT_EQ(game().phase(), game::gamePhase::timeUp);
    EXPECT_NE(h->find("timeUpText"), nullptr);
    EXPECT_TRUE(played("timeUp"));
    EXPECT_FALSE(game().board()->getIsEnabled());
    EXPECT_FALSE(game().skipButton()->getIsEnabled());
    h->advanceMs(1800);
    EXPECT_EQ(current(), "scene_game");
    h->advanceMs(600);
    EXPECT_EQ(current(), "scene_gameOver");
    EXPECT_EQ(savedGames("lightning"), 1);
}

TEST_F(GameScreenTest, TimeUpGoesThroughTheAdWhenOneMayBeShown) {
    start({.mode = "lightning", .adsEnabled = true, .interstitialDue = true});
    const game::gameSession* played = &record();
    EXPECT_EQ(ads->preloads(), 1);
    h->advanceMs(20100 + 2400);
    ASSERT_EQ(current(), "scene_interstitialAd");
    auto* ad = dynamic_cast<gametest::plainScene*>(h->current());
    ASSERT_NE(ad, nullptr);
    EXPECT_EQ(ad->params["nextScene"], "scene_gameOver");
    // The ad screen hands the finished game on to the game over.
    const auto* next = std::any_cast<screens::gameOverRequest>(&ad->request);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->session.get(), played);
    EXPECT_EQ(next->game.modeId, "lightning");
    EXPECT_EQ(next->game.leaderboardId, "board_lightning");
    // And the game over's pictures decoded during the time up, which outlive the game screen.
    EXPECT_EQ(h->scenes().getScene("scene_game"), nullptr);
    ASSERT_NE(next->picturesAhead, nullptr);
    EXPECT_FALSE(next->picturesAhead->pictures().empty());
}

TEST_F(GameScreenTest, BackAfterTimeUpGoesStraightToGameOverOnce) {
    start({.mode = "lightning", .adsEnabled = true, .interstitialDue = true});
    h->advanceMs(20100 + 500);
    ASSERT_EQ(game().phase(), game::gamePhase::timeUp);
    h->pressKey("back");
    settle();
    EXPECT_EQ(current(), "scene_gameOver");
    EXPECT_EQ(savedGames("lightning"), 1);
    // The pending move died with the screen: nothing moves on afterwards.
    h->advanceMs(3000);
    EXPECT_EQ(current(), "scene_gameOver");
    EXPECT_EQ(h->scenes().getScene("scene_interstitialAd"), nullptr);
}

TEST_F(GameScreenTest, ALongGapBetweenFramesIsNotGameTime) {
    start({.mode = "classic"});
    h->advanceMs(1000);
    const double left = record().gameTimeInSeconds();
    const double elapsed = record().elapsedGameTimeInSeconds();
    // The machine slept for ten minutes between two frames: the next frame reads the clock.
    h->clock().advance(600000);
    h->runtime().stepFrame();
    EXPECT_EQ(game().phase(), game::gamePhase::play);
    EXPECT_LE(left - record().gameTimeInSeconds(), 0.11);
    EXPECT_LE(record().elapsedGameTimeInSeconds() - elapsed, 0.11);
}

TEST_F(GameScreenTest, KeyboardPlaysTheBoard) {
    start({.mode = "zen"});
    game::boardController& board = *game().board();
    const std::string letters = board.word();
    // A letter key takes the first picker tile with that letter; any case.
    h->pressKey(std::string(1, static_cast<char>(std::tolower(letters[3]))));
    EXPECT_TRUE(played("menuTransition"));
    const int first = static_cast<int>(letters.find(letters[3]));
    EXPECT_EQ(board.stage()[0], first);
    h->pressKey(std::string(1, static_cast<char>(std::tolower(letters[5]))));
    EXPECT_EQ(board.getStageWord().substr(0, 2), (std::string{letters[3], letters[5]}));
    // A letter not on the picker any more does nothing.
    h->pressKey("q");
    EXPECT_EQ(board.getStageWord().substr(2, 1), " ");
    // Backspace sends the last one back.
    h->pressKey("deleteBack");
    EXPECT_EQ(board.getStageWord().substr(0, 2), (std::string{letters[3], ' '}));
    h->advanceMs(300);

    // Space reshuffles the picker letters among their places; the stage letter stays.
    std::multiset<std::pair<int, int>> placesBefore;
    for (size_t id = 0; id < 7; ++id) {
        if (id != static_cast<size_t>(first)) {
            const auto& p = board.pickerGridCoords()[id];
            placesBefore.insert({static_cast<int>(p.x), static_cast<int>(p.y)});
        }
    }
    const auto firstPlace = board.pickerGridCoords()[static_cast<size_t>(first)];
    bool moved = false;
    for (int tries = 0; tries < 5 && !moved; ++tries) {
        const auto before = board.pickerGridCoords();
        h->pressKey("space");
        h->advanceMs(400);  // the tiles gather and spread in 370 ms
        for (size_t id = 0; id < 7; ++id) {
            const auto& p = board.pickerGridCoords()[id];
            moved = moved || p.x != before[id].x;
            EXPECT_NEAR(board.pickerLetterButtons()[id]->view->x(), p.x, 0.5);
        }
    }
    EXPECT_TRUE(moved);
    std::multiset<std::pair<int, int>> placesAfter;
    for (size_t id = 0; id < 7; ++id) {
        if (id != static_cast<size_t>(first)) {
            const auto& p = board.pickerGridCoords()[id];
            placesAfter.insert({static_cast<int>(p.x), static_cast<int>(p.y)});
        }
    }
    EXPECT_EQ(placesBefore, placesAfter);
    EXPECT_EQ(board.pickerGridCoords()[static_cast<size_t>(first)].x, firstPlace.x);

    // Typing the rest of the puzzle word enters it.
    h->pressKey("deleteBack");
    h->advanceMs(300);
    spell(puzzle());
    EXPECT_EQ(record().numberOfWordsFound(), 1);
}

TEST_F(GameScreenTest, FocusLossPausesATimedGameUntilATapOrAKey) {
    start({.mode = "classic"});
    h->advanceMs(500);
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    h->runtime().pushEvent(focus);
    h->advanceFrames(1);
    ASSERT_TRUE(game().isPaused());
    ASSERT_NE(h->find("pausePanel"), nullptr);
    EXPECT_EQ(game().board()->view()->alpha, 0.0f);
    EXPECT_FALSE(h->services().twk_soundController->isSoundEnabled());
    EXPECT_FALSE(sounds->stops.empty());
    const double left = record().gameTimeInSeconds();
    h->advanceMs(5000);
    EXPECT_EQ(record().gameTimeInSeconds(), left);
    // Letters cannot be typed while paused; the key resumes instead.
    h->pressKey(std::string(1, static_cast<char>(std::tolower(game().board()->word()[0]))));
    EXPECT_FALSE(game().isPaused());
    EXPECT_EQ(game().board()->stage()[0], -1);
    EXPECT_EQ(h->find("pausePanel"), nullptr);
    EXPECT_TRUE(h->services().twk_soundController->isSoundEnabled());
    h->advanceMs(1000);
    EXPECT_LT(record().gameTimeInSeconds(), left - 0.9);

    // The app going to the background pauses too; a tap anywhere resumes, on the panel's texts
    // too, which say how to go on.
    for (const char* where : {"", "pausedText", "pausedHint"}) {
        SCOPED_TRACE(where);
        SDL_Event background{};
        background.type = SDL_APP_WILLENTERBACKGROUND;
        h->runtime().pushEvent(background);
        h->advanceFrames(1);
        ASSERT_TRUE(game().isPaused());
        const auto* hint = dynamic_cast<const platform::BitmapText*>(h->find("pausedHint"));
        ASSERT_NE(hint, nullptr);
        EXPECT_EQ(hint->text(), "Tap or press any key to go on");
        if (*where == '\0') {
            h->tapAt(320, 700);
        } else {
            ASSERT_TRUE(h->tap(where));
        }
        h->advanceFrames(1);
        EXPECT_FALSE(game().isPaused());
        EXPECT_EQ(game().board()->view()->alpha, 1.0f);
        EXPECT_EQ(game().board()->stage()[0], -1);
    }
}

// A verdict shows its mark over the picker's centre: a tick for a right word, a cross for a
// wrong one, drawn so that they differ in lightness alone (a player who sees no colour, or
// other colours, still tells them apart), and gone again a moment later.
TEST_F(GameScreenTest, RightAndWrongWordsShowMarksThatDifferWithoutColour) {
    start({.mode = "timeTrial", .windowWidth = 480, .windowHeight = 720});
    // Lightness (0..1) on a grid over the mark's box.
    platform::Bounds box{};
    const auto lightness = [&] {
        const testsupport::screenHarness::frame frame = h->readFrame();
        std::vector<float> grid;
        for (float y = box.yMin; y < box.yMax; y += 4) {
            for (float x = box.xMin; x < box.xMax; x += 4) {
                const platform::Color c = frame.at(x, y);
                grid.push_back(0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b);
            }
        }
        return grid;
    };
    const auto meanDifference = [](const std::vector<float>& a, const std::vector<float>& b) {
        float sum = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
            sum += std::abs(a[i] - b[i]);
        }
        return a.empty() ? 0.0f : sum / static_cast<float>(a.size());
    };
    spell(puzzle());
    ASSERT_EQ(record().numberOfWordsFound(), 1);
    const platform::DisplayObject* tick = h->find("verdictRight");
    ASSERT_NE(tick, nullptr);
    box = tick->contentBounds();
    const auto right = lightness();
    h->advanceMs(1000);
    EXPECT_EQ(h->find("verdictRight"), nullptr);
    const auto none = lightness();

    std::string wrong = game().board()->word();
    while (h->services().dictionaryAtlas->isWord("master", wrong)) {
        std::next_permutation(wrong.begin(), wrong.end());
    }
    spell(wrong);
    ASSERT_NE(h->find("verdictWrong"), nullptr);
    const auto cross = lightness();
    EXPECT_GT(meanDifference(right, none), 0.1f) << "no tick drawn";
    EXPECT_GT(meanDifference(cross, none), 0.1f) << "no cross drawn";
    EXPECT_GT(meanDifference(right, cross), 0.05f) << "the marks differ only in hue";
    h->advanceMs(1000);
    EXPECT_EQ(h->find("verdictWrong"), nullptr);
}

TEST_F(GameScreenTest, ZenDoesNotPause) {
    start({.mode = "zen"});
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    h->runtime().pushEvent(focus);
    h->advanceFrames(1);
    // Zen has no countdown to stop, so the same event leaves it running.
    EXPECT_FALSE(game().isPaused());
    EXPECT_EQ(h->find("pausePanel"), nullptr);
}

}  // namespace
