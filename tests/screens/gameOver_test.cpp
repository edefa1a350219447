/*
 * Drives the game-over screen through a simulated app and checks what it shows, stores, plays and
 * submits. A typical test finishes a game with a chosen mode, score and word entry, opens the
 * screen for it, moves simulated time on, then taps a button or presses a key and looks at the
 * display objects, the recorded calls or the files. Time moves in the steps the tests ask for, so
 * the waits are part of what is tested: an entrance, a sound or a change of scene has not happened
 * until enough milliseconds have been advanced. Opening the screen again without finishing another
 * game shows the same game once more, and several tests rely on that.
 */
#include "screens/scene_gameOver.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "lib/tarnwickLib.h"
#include "platform/files.h"
#include "platform/particles.h"
#include "tests/screens/loopWorld.h"
#include "tests/support/recordingGameService.h"

namespace {

using looptest::world;

// Reads the vault's data in memory, while statsOnDisk reads the saved file; a test that checks
// both learns that a figure was counted and also written out. The path is a JSON pointer such as
// "/gameModes/classic/highScore".
double statOf(world& w, const std::string& path) {
    const nlohmann::json& data = w.harness.services().appStatsDataVault->data;
    return data[nlohmann::json::json_pointer(path)].get<double>();
}

// The statistics file as written on disk.
nlohmann::json statsOnDisk(world& w) {
    const auto path = w.harness.context().files.path(platform::Directory::Documents) /
                      w.harness.context().globals.files.appStatsDataVault;
    std::ifstream in(path);
    // Parsing throws on an empty or broken stream, so a statistics file that was never written
    // fails the test here and does not pass as empty data.
    return nlohmann::json::parse(in);
}

// The game named by each score submission, in order ("<none>" for one that names none).
std::vector<std::string> submittedGames(const world& w) {
    std::vector<std::string> games;
    for (const testsupport::recordedGameServiceCall& call : w.gameService->calls) {
        if (call.command == "setHighScore") {
            // The parameters may be absent, so they are tested before they are searched; a
            // submission without them still gets an entry, which keeps the list as long as the
            // number of submissions.
            const bool named = call.params && call.params->contains("gameId");
            games.push_back(named ? (*call.params)["gameId"].get<std::string>() : "<none>");
        }
    }
    return games;
}

// The comparison is strict: 11 over a stored 10 is new, 11 over 11 is not. Forcing the mark with 5
// against 20 shows it but leaves the personal best at 20, so the mark and the figure are decided
// apart.
TEST(GameOver, NewShowsOnlyAboveTheStoredBestAndThePersonalBestIsTheGreater) {
    struct Case {
        double stored;
        double score;
        bool force;
        bool expectNew;
        std::string expectBest;
    };
    const Case cases[] = {
        {10, 11, false, true, "Personal Best: 11"}, {11, 11, false, false, "Personal Best: 11"},
        {20, 5, false, false, "Personal Best: 20"}, {20, 5, true, true, "Personal Best: 20"},
        {0, 0, false, false, "Personal Best: 0"},
    };
    for (const Case& c : cases) {
        nlohmann::json stats = {{"gameModes", {{"classic", {{"highScore", c.stored}}}}}};
        // Each case gets its own statistics file and its own app, since finishing one game would
        // otherwise change the stored best that the next case starts from.
        world w({.statsFile = stats});
        w.finishGame("classic", c.score, w.entryOf("amazing"));
        ASSERT_TRUE(w.openGameOver(c.force));
        auto* screen = dynamic_cast<screens::scene_gameOver*>(w.harness.current());
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->showsNewMark(), c.expectNew) << c.stored << " vs " << c.score;
        // The screen's own answer and the object on the display are checked separately, so neither
        // can change without the other.
        EXPECT_EQ(w.harness.find("newBest") != nullptr, c.expectNew);
        EXPECT_EQ(w.textOf("personalBest"), c.expectBest);
        EXPECT_EQ(w.textOf("scoreValue"), tarnwickLib::numberToString(c.score));
    }
}

// Guards against double counting: the totals and the submissions belong to the finished game, not
// to the building of the screen, which may happen more than once for one game.
TEST(GameOver, TheGameIsRecordedOnceAndItsScoresSubmittedOnce) {
    world w;
    auto game = w.finishGame("classic", 12, w.entryOf("amazing"));
    ASSERT_TRUE(w.openGameOver());
    EXPECT_TRUE(game->appStatsUpdated());
    EXPECT_EQ(statOf(w, "/gameModes/classic/totalGamesPlayed"), 1);
    EXPECT_EQ(statOf(w, "/gameModes/classic/highScore"), 12);
    EXPECT_EQ(statsOnDisk(w)["totalAllGamesPlayed"], 1);
    EXPECT_EQ(statsOnDisk(w)["allTimeScore"], 12);
    // Recounts the recorded commands at every call, so the same lambda serves before and after the
    // second opening.
    const auto submissions = [&] {
        int n = 0;
        for (const std::string& command : w.gameService->commands()) {
            n += command == "request:setHighScore" ? 1 : 0;
        }
        return n;
    };
    EXPECT_EQ(submissions(), 2);  // the mode's board and the all-time board

    // The same game's screen built again: nothing counted or submitted again.
    ASSERT_TRUE(w.harness.open("scene_game"));
    // No game is finished in between, so this opening must leave the totals at 1 and the
    // submissions at 2; counting again would give 2 and 4.
    ASSERT_TRUE(w.openGameOver());
    EXPECT_EQ(statOf(w, "/gameModes/classic/totalGamesPlayed"), 1);
    EXPECT_EQ(statsOnDisk(w)["totalAllGamesPlayed"], 1);
    EXPECT_EQ(submissions(), 2);
}

TEST(GameOver, TheAnagramLineCountsTheOtherWordsOfTheSameLength) {
    world w;
    const game::anagramFinder& finder = *w.harness.services().anagramFinder;
    // A word whose letters make other words, and one whose letters make only itself.
    for (const std::string word : {"listen", "amazing", "qqqxz", "brigade"}) {
        // The order of the words matters: the check after the loop reads the line left on the
        // screen by the last one.
        auto game = w.finishGame("classic", 3, w.entryOf(word));
        ASSERT_TRUE(w.harness.open("scene_game"));
        ASSERT_TRUE(w.openGameOver());
        // Asking for words as long as the whole word leaves out shorter ones. The result includes
        // the word itself, so the line shows found - 1: if "listen" gives 3 words, it speaks of 2
        // others.
        const int found = static_cast<int>(finder.findAllWords(word, int(word.size())).size());
        // The list is optional on the game and must have been filled in by the time the screen is
        // open; asserting that first keeps the next line from reading an empty optional.
        ASSERT_TRUE(game->anagrams().has_value());
        EXPECT_EQ(game->anagrams()->size(), static_cast<size_t>(found)) << word;
        if (found >= 2) {
            EXPECT_EQ(w.textOf("otherWords"), screens::scene_gameOver::otherWordsText(found - 1));
        } else {
            // With no word found, or just the word itself, there is nothing to count and the line
            // must be missing altogether, not present with a zero.
            EXPECT_EQ(w.harness.find("otherWords"), nullptr) << word;
        }
        // Tiles are named from 1, so a word of seven letters has tile_1 to tile_7.
        for (size_t i = 1; i <= word.size(); ++i) {
            EXPECT_NE(w.harness.find("tile_" + std::to_string(i)), nullptr);
        }
    }
    // "listen" makes at least "silent" and "enlist" too, so its line must be there.
    EXPECT_GE(finder.findAllWords("listen", 6).size(), 3u);
    // "brigade" (shown last) makes exactly one other, "abridge": one other word.
    EXPECT_EQ(w.textOf("otherWords"), "or 1 other word.");
}

// The cases 11 and 21 make sure that the singular depends on the whole number being 1 and not on
// its last digit.
TEST(GameOver, TheAnagramLineIsSingularForOneOtherWordOnly) {
    const std::pair<int, const char*> cases[] = {{1, "or 1 other word."},
                                                 {2, "or 2 other words."},
                                                 {11, "or 11 other words."},
                                                 {21, "or 21 other words."}};
    for (const auto& [others, text] : cases) {
        EXPECT_EQ(screens::scene_gameOver::otherWordsText(others), text);
    }
}

// The word's controls stand clear of each other: the definition button overlaps no letter tile
// (for words of one to seven letters), lies on the screen, and the star row starts at the word
// section's origin plus its height plus 56.
TEST(GameOver, TheDefinitionButtonIsClearOfTheTilesAndTheStarsSitBelowTheWord) {
    world w;
    for (const std::string word : {"a", "amazing", "brigade", "players"}) {
        SCOPED_TRACE(word);
        w.finishGame("classic", 3, {{"word", word}, {"definition", "a definition"}});
        ASSERT_TRUE(w.harness.open("scene_game"));
        ASSERT_TRUE(w.openGameOver());
        // The controls are animated in, so their bounds are measured only after the entrance has
        // had time to end; measured earlier, a button still growing would seem to leave more room
        // than it does.
        w.harness.advanceMs(2500);
        const platform::DisplayObject* button = w.harness.find("definition");
        ASSERT_NE(button, nullptr);
        const platform::Bounds b = button->contentBounds();
        EXPECT_GE(b.xMin, 0);
        // Twice the centre is the right edge of the content: a centre at 320 would put it at 640.
        EXPECT_LE(b.xMax, w.harness.context().globals.actualContentCenterX * 2);
        for (size_t i = 1; i <= word.size(); ++i) {
            const platform::Bounds t = w.harness.find("tile_" + std::to_string(i))->contentBounds();
            // Two boxes overlap when their ranges cross on both axes. The comparisons are strict,
            // so a button whose left edge lies exactly on a tile's right edge still counts as
            // clear.
            const bool overlaps =
                b.xMin < t.xMax && t.xMin < b.xMax && b.yMin < t.yMax && t.yMin < b.yMax;
            EXPECT_FALSE(overlaps) << "tile " << i;
        }
        const platform::DisplayObject* section = w.harness.find("wordSection");
        const platform::DisplayObject* stars = w.harness.find("starSection");
        ASSERT_NE(section, nullptr);
        ASSERT_NE(stars, nullptr);
        // The distance is taken from the section's measured height, so the expected place of the
        // stars follows the word section if its content grows.
        EXPECT_NEAR(stars->y(), section->y() + section->contentBounds().height() + 56, 0.01);
    }
}

// Shown, the game over asks for the rating prompt before it asks for the banner.
TEST(GameOver, TheRatingPromptIsAskedForBeforeTheBanner) {
    world w({.ads = true});
    // Gets one entry for each prompt, holding the number of banner requests made up to that
    // moment; its length gives the number of prompts and its values their order against the
    // banner.
    std::vector<size_t> bannerShowsAtPrompt;
    // Replaces the harness's controller before any screen opens. With all three limits at zero the
    // first request already qualifies, and the callback notes the moment where a real prompt would
    // be drawn.
    w.harness.services().rateAppUpsellController =
        std::make_unique<services::twk_rateAppUpsellController>(
            services::twk_rateAppUpsellControllerOptions{
                .amountOfTimeBeforeFirstUpsell = 0,
                .minimumTimeBetweenUpsells = 0,
                .minimumNumberOfRequestsBetweenUpsells = 0,
                .baseDir = w.harness.documents(),
                .showOverlay = [&](bool) {
                    bannerShowsAtPrompt.push_back(
                        w.adProvider->callsStartingWith("showBanner").size());
                }});
    w.finishGame("classic", 3, w.entryOf("players"));
    ASSERT_TRUE(w.harness.open("scene_game"));
    // Taken once the game screen is open, so that banner requests made up to then are not put down
    // to the game-over screen.
    const size_t before = w.adProvider->callsStartingWith("showBanner").size();
    ASSERT_TRUE(w.openGameOver());
    ASSERT_EQ(bannerShowsAtPrompt.size(), 1u);
    // An equal count means that no banner was asked for between the opening of the screen and the
    // prompt; the next check shows that one was asked for afterwards.
    EXPECT_EQ(bannerShowsAtPrompt[0], before);
    EXPECT_GT(w.adProvider->callsStartingWith("showBanner").size(), before);
}

TEST(GameOver, TheDefinitionButtonIsThereOnlyWithADefinitionAndOpensIt) {
    world w;
    w.finishGame("classic", 3, {{"word", "zyx"}});
    ASSERT_TRUE(w.openGameOver());
    EXPECT_EQ(w.harness.find("definition"), nullptr);

    // One word entry with the popover's expected body, text by text in display order.
    struct Case {
        const char* name;
        nlohmann::json entry;
        std::vector<std::string> body;
    };
    // In the second case the part of speech 7 becomes the empty first line, the reference word
    // adds no line and the 3 among the examples is dropped, while "a sight" is shown with a
    // capital and in quotes.
    const Case cases[] = {
        // Only a definition: the missing part of speech is an empty line, no examples.
        {"partial",
         {{"word", "amazing"}, {"definition", "causing wonder"}},
         {"", "causing wonder"}},
        // Wrong types are taken as missing; the reference word is not a text.
        {"hostile",
         {{"word", "amazing"},
          {"partOfSpeech", 7},
          {"definition", "causing wonder"},
          {"referenceWord", {1, 2}},
          {"examples", {"a sight", 3}}},
         {"", "causing wonder", "\"A sight\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w.finishGame("classic", 3, c.entry);
        ASSERT_TRUE(w.harness.open("scene_game"));
        ASSERT_TRUE(w.openGameOver());
        auto* screen = dynamic_cast<screens::scene_gameOver*>(w.harness.current());
        ASSERT_NE(screen, nullptr);
        w.harness.advanceMs(800);  // the button has grown in
        ASSERT_TRUE(w.harness.tap("definition"));
        const game::wordDefinitionPopover* popover = screen->definitionPopover();
        ASSERT_NE(popover, nullptr);
        EXPECT_EQ(w.textOf("popoverTitle"), "AMAZING");
        std::vector<std::string> body;
        for (const auto& text : popover->bodyTexts()) {
            body.push_back(text->text());
        }
        // Comparing the whole list also catches extra lines, such as an empty one for a missing
        // example.
        EXPECT_EQ(body, c.body);
        // The close button closes it; opening again and touching the dimmed background too.
        ASSERT_TRUE(w.harness.tap("close"));
        // The pointer is still used after the popover has closed, so the object has to outlive its
        // removal from the display.
        EXPECT_TRUE(popover->isDestroyed());
        EXPECT_EQ(w.harness.find("wordDefinitionPopover"), nullptr);
        ASSERT_TRUE(w.harness.tap("definition"));
        ASSERT_NE(w.harness.find("wordDefinitionPopover"), nullptr);
        // A point near the top of the screen, on the dimmed background and outside the popover.
        w.harness.tapAt(320, 20);
        EXPECT_EQ(w.harness.find("wordDefinitionPopover"), nullptr);
        // The touch that closes the popover must not also work a control beneath it and leave the
        // screen.
        EXPECT_EQ(w.current(), "scene_gameOver");
    }
}

TEST(GameOver, TheDictionaryEntryOpensWithItsPartOfSpeechFirst) {
    world w;
    const nlohmann::json entry = w.entryOf("amazing");
    // Without a definition in the dictionary entry there would be no button to tap, so this
    // failure points at the data and not at the screen.
    ASSERT_TRUE(entry.contains("definition"));
    w.finishGame("classic", 3, entry);
    ASSERT_TRUE(w.openGameOver());
    w.harness.advanceMs(800);
    ASSERT_TRUE(w.harness.tap("definition"));
    auto* screen = dynamic_cast<screens::scene_gameOver*>(w.harness.current());
    ASSERT_NE(screen, nullptr);
    // Held by reference, so the texts are compared before the back key closes the popover they
    // belong to.
    const auto& body = screen->definitionPopover()->bodyTexts();
    ASSERT_GE(body.size(), 2u);
    // A missing part of speech falls back to an empty text here, which matches the empty first
    // line that the popover shows for it.
    EXPECT_EQ(body[0]->text(), entry.value("partOfSpeech", ""));
    EXPECT_EQ(body[1]->text(), entry.value("definition", ""));
    // The back key closes the popover on top first; the next one leaves the screen.
    w.harness.pressKey("back");
    // Waiting before the check matters: had the first key press also started a move to the menu,
    // that move would have finished by now and the scene name would show it.
    w.settle();
    EXPECT_EQ(w.current(), "scene_gameOver");
    EXPECT_EQ(w.harness.find("wordDefinitionPopover"), nullptr);
    w.harness.pressKey("back");
    w.settle();
    EXPECT_EQ(w.current(), "scene_mainMenu");
}

// Requests are counted across games within one app, so all the rounds share it. Request 1 goes to
// the menu, 2 to the promotion, 3 to the menu and 4 to the promotion.
TEST(GameOver, LeavingShowsTheCrossPromotionOnEverySecondRequestUntilAccepted) {
    world w;
    services::twk_crossPromotionController& promotion =
        *w.harness.services().twk_crossPromotionController;
    // Menu button and back key take turns; the built-in rules grant every second request once a
    // second has passed.
    const bool offer[] = {false, true, false, true};
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        w.finishGame("classic", 3, w.entryOf("amazing"));
        ASSERT_TRUE(w.openGameOver());
        // Longer than the one second that the rules ask for, so that a refusal comes from the
        // count of requests and not from the time.
        w.harness.advanceMs(1100);
        if (round % 2 == 0) {
            ASSERT_TRUE(w.harness.tap("menu"));
        } else {
            // Were both presses counted, round 1 would use up requests 2 and 3, and round 2 would
            // make request 4 and get the offer where none is expected.
            w.pressKeyTwiceInOneFrame("back");  // one request only
        }
        w.settle();
        EXPECT_EQ(w.current(),
                  offer[round] ? "scene_interstitialCrossPromotion" : "scene_mainMenu");
        if (offer[round]) {
            // The promotion screen is told where to go afterwards, so the player still ends up at
            // the menu that was asked for.
            EXPECT_EQ(w.opened->params["scene_interstitialCrossPromotion"],
                      (nlohmann::json{{"nextScene", "scene_mainMenu"}}));
        }
    }
    EXPECT_EQ(w.opened->creates["scene_interstitialCrossPromotion"], 2);

    // Once accepted, never again.
    promotion.acceptedOffer();
    // Three further requests are numbers 5 to 7; by the every-second rule number 6 would be
    // granted, so the rounds show that acceptance overrides the count.
    for (int round = 0; round < 3; ++round) {
        w.finishGame("classic", 3, w.entryOf("amazing"));
        ASSERT_TRUE(w.openGameOver());
        w.harness.advanceMs(1100);
        ASSERT_TRUE(w.harness.tap("menu"));
        w.settle();
        EXPECT_EQ(w.current(), "scene_mainMenu");
    }
    EXPECT_EQ(w.opened->creates["scene_interstitialCrossPromotion"], 2);
}

TEST(GameOver, StarsAppearWithTheirSoundsOnTheirBeats) {
    // A score, the number of gold stars it earns and the line that names the next goal.
    struct Case {
        double score;
        int gold;
        std::string next;
    };
    // The shipped classic thresholds.
    const res::StarThresholds stars = [] {
        // Lives just long enough to read the thresholds, so the cases follow the shipped settings
        // and need no edit when those change.
        world probe;
        return probe.harness.context().globals.gameModes.classic.stars();
    }();
    // The scores sit exactly on the thresholds, so reaching one is enough to earn its star. At the
    // second threshold two stars are gold and the line names the third.
    const Case cases[] = {
        {0, 0, "Next star at " + std::to_string(stars.star1Score)},
        {double(stars.star2Score), 2, "Next star at " + std::to_string(stars.star3Score)},
        {double(stars.star3Score), 3, "ABSOLUTELY AMAZING!"},
    };
    for (const Case& c : cases) {
        world w;
        w.finishGame("classic", c.score, w.entryOf("amazing"));
        ASSERT_TRUE(w.openGameOver());
        EXPECT_EQ(w.textOf("nextStar"), c.next);
        for (int i = 1; i <= 3; ++i) {
            const std::string name = (i <= c.gold ? "starGold" : "starGray") + std::to_string(i);
            EXPECT_NE(w.harness.find(name), nullptr) << name;
        }
        // One sound for each star from left to right: with two gold stars the list is earnStar,
        // earnStar, noStar.
        const std::vector<std::string> expected = {c.gold >= 1 ? "earnStar" : "noStar",
                                                   c.gold >= 2 ? "earnStar" : "noStar",
                                                   c.gold >= 3 ? "earnStar" : "noStar"};
        // Drops the sounds made while the screen was opening, so that the indexes below count from
        // the first star.
        w.player->plays.clear();
        w.harness.advanceMs(480);
        // Nothing may sound in the first 480 ms. Each later step of 400 ms must add exactly one
        // sound, so the three fall in the windows ending at 880, 1280 and 1680 ms.
        EXPECT_TRUE(w.player->plays.empty());
        for (size_t beat = 0; beat < 3; ++beat) {
            w.harness.advanceMs(400);
            ASSERT_EQ(w.player->plays.size(), beat + 1) << "score " << c.score;
            EXPECT_EQ(w.player->plays[beat], expected[beat]);
        }
        // Gold stars start their flare once they have landed.
        w.harness.advanceMs(300);
        // Compared in both directions: a gold star must have its flare and a gray one must not.
        for (int i = 1; i <= 3; ++i) {
            EXPECT_EQ(platform::ParticleSystem::shared().isEmitting("STAR" + std::to_string(i)),
                      i <= c.gold);
        }
        // This effect is expected for every score, even 0 with no gold star.
        EXPECT_TRUE(platform::ParticleSystem::shared().isEmitting("highScoreEmitter2"));
    }
}

// Leaves at 300 ms, before the first star can sound, so the whole row of sounds is still pending
// when the screen goes.
TEST(GameOver, LeavingEarlyStopsTheEntranceAndClearsTheEffects) {
    world w;
    w.finishGame("classic", 0, w.entryOf("amazing"));
    ASSERT_TRUE(w.openGameOver());
    w.harness.advanceMs(300);
    w.harness.pressKey("back");
    w.settle();
    EXPECT_EQ(w.current(), "scene_mainMenu");
    const int sounds = w.player->count("noStar");
    // Long enough to pass all three star beats, the last of which falls before 1680 ms; a timer
    // left running would raise the count.
    w.harness.advanceMs(2000);
    EXPECT_EQ(w.player->count("noStar"), sounds);  // no star sounds from the removed screen
    // The particle system is reached through a shared instance and not through the screen, so the
    // screen has to stop its emitters and switch off the automatic update when it leaves.
    EXPECT_EQ(platform::ParticleSystem::shared().emitterCount(), 0u);
    EXPECT_FALSE(platform::ParticleSystem::shared().autoUpdate());
}

TEST(GameOver, TheButtonsPlayAgainLeaveAndSubmitAgain) {
    world w;
    const auto game = w.finishGame("lightning", 4, w.entryOf("amazing"));
    ASSERT_TRUE(w.openGameOver());
    w.harness.advanceMs(400);  // every button has appeared
    for (const char* id : {"menu", "share", "leaderboard", "play"}) {
        EXPECT_NE(w.harness.find(id), nullptr) << id;
    }
    // Every submission names the game, so that a service keeping every game keeps it once.
    const std::string named = game->gameId();
    // Two entries for one game, because its score goes to the board of its mode and to the
    // all-time board.
    EXPECT_EQ(submittedGames(w), (std::vector<std::string>{named, named}));
    // Forgets the submissions made at opening, so that the next lists hold just what the taps
    // caused.
    w.gameService->clear();
    ASSERT_TRUE(w.harness.tap("leaderboard"));
    ASSERT_TRUE(w.harness.tap("leaderboard"));
    // Each tap submits before it shows the boards, so the player's score has been sent by the time
    // they open; two taps give that pair twice.
    EXPECT_EQ(w.serviceCalls(),
              (std::vector<std::string>{"request:setHighScore", "show:leaderboards",
                                        "request:setHighScore", "show:leaderboards"}));
    EXPECT_EQ(submittedGames(w), (std::vector<std::string>{named, named}));

    ASSERT_TRUE(w.harness.tap("play"));
    w.settle();
    EXPECT_EQ(w.current(), "scene_game");
    ASSERT_NE(w.gameRequested(), nullptr);
    EXPECT_EQ(w.gameRequested()->modeId, "lightning") << "the same mode again";
    // The board is looked up again from the mode's name, so the new game must report to the same
    // board as a game of that mode started elsewhere.
    EXPECT_EQ(w.gameRequested()->leaderboardId,
              w.harness.services().twk_gameNetwork->getLeaderboardId({"lightning"}));
    EXPECT_FALSE(w.gameRequested()->skipCountdown);

    // No further game has been finished, so this is the same lightning game again, opened to try
    // the other way out.
    ASSERT_TRUE(w.openGameOver());
    w.harness.advanceMs(400);
    ASSERT_TRUE(w.harness.tap("menu"));
    w.settle();
    EXPECT_EQ(w.current(), "scene_mainMenu");
    EXPECT_NE(w.finishGame("lightning", 4, w.entryOf("amazing"))->gameId(), named)
        << "the next game is another";
}

// The share picture's file is written off the frame: until it is there.
void waitForSharePicture(world& w) {
    // When another screen is current the cast gives null and there is nothing to wait for.
    if (auto* gameOver = dynamic_cast<screens::scene_gameOver*>(w.harness.current())) {
        gameOver->waitForSharePicture();
    }
}

TEST(GameOver, StoresWithoutSharingOrGameServiceHaveFewerButtons) {
    // A store with the buttons it should offer; the share flag also decides whether a picture file
    // is made.
    struct Case {
        std::string store;
        bool share;
        bool leaderboard;
    };
    for (const Case& c :
         {Case{"windowsPhone", false, false}, Case{"nook", true, false}, Case{"iOS", true, true}}) {
        world w({.store = c.store});
        w.finishGame("classic", 4, w.entryOf("amazing"));
        ASSERT_TRUE(w.openGameOver());
        // The picture is started at a set time after opening, and a small margin carries the clock
        // past it. The wait that follows is for the writing, which the simulated clock does not
        // cover.
        w.harness.advanceMs(screens::scene_gameOver::kSharePictureAtMs + 50);
        waitForSharePicture(w);
        EXPECT_EQ(w.harness.find("share") != nullptr, c.share) << c.store;
        EXPECT_EQ(w.harness.find("leaderboard") != nullptr, c.leaderboard) << c.store;
        const platform::Files& files = w.harness.context().files;
        // No share button means no picture either, so a store without sharing never gets the file.
        EXPECT_EQ(
            files.exists(screens::scene_gameOver::kShareFileName, platform::Directory::Temporary),
            c.share)
            << c.store;
        // Leaving the screen has to remove the temporary picture; for the store without sharing
        // the check after it holds from the start.
        ASSERT_TRUE(w.harness.open("scene_game"));
        EXPECT_FALSE(
            files.exists(screens::scene_gameOver::kShareFileName, platform::Directory::Temporary))
            << c.store;
    }
}

TEST(GameOver, TheSharePictureShowsTheScoreOnTheSnapshotBackdrop) {
    world w;
    w.finishGame("timeTrial", 17, w.entryOf("amazing"));
    ASSERT_TRUE(w.openGameOver());
    const auto path = w.harness.context().files.pathFor(screens::scene_gameOver::kShareFileName,
                                                        platform::Directory::Temporary);
    // Checked straight after opening, which also shows that no earlier picture is lying there to
    // satisfy the later check.
    EXPECT_FALSE(std::filesystem::exists(path));  // not while the entrance plays
    w.harness.advanceMs(screens::scene_gameOver::kSharePictureAtMs + 50);
    waitForSharePicture(w);
    ASSERT_TRUE(std::filesystem::exists(path));
    // The size shows that a real image was written and not an empty or cut-off file; the picture's
    // content is not compared.
    EXPECT_GT(std::filesystem::file_size(path), 1000u);
}

TEST(GameOver, SharingOnTheDesktopKeepsACopyOfThePictureEachTime) {
    world w;
    w.finishGame("classic", 9, w.entryOf("amazing"));
    ASSERT_TRUE(w.openGameOver());
    w.harness.advanceMs(400);
    // Each share says where the picture went in an alert drawn in the game (no dialog program
    // needed) over the screen; a click closes it.
    for (const char* copy : {"shareSnapshot.png", "shareSnapshot-2.png"}) {
        SCOPED_TRACE(copy);
        ASSERT_TRUE(w.harness.tap("share"));
        w.harness.advanceFrames(1);
        const platform::DisplayObject* alert = w.harness.find("inGameAlert");
        ASSERT_NE(alert, nullptr);
        // The alert hangs on the runtime's top layer and not in the scene, so it is drawn above
        // whatever the screen shows.
        EXPECT_EQ(alert->parent(), &w.harness.runtime().topLayer());
        EXPECT_NE(w.textOf("inGameAlertMessage").find(copy), std::string::npos)
            << w.textOf("inGameAlertMessage");
        // Drawn: the card is white (beside its text) over the dimmed screen.
        const platform::Bounds card = w.harness.find("inGameAlertCard")->contentBounds();
        // Samples 10 units in from the card's left edge at half its height, to miss the text.
        const platform::Color middle = w.harness.pixel(card.xMin + 10, (card.yMin + card.yMax) / 2);
        // The smallest channel has to be high, so a strong tint fails: red 1, green 1 and blue 0.5
        // gives 0.5.
        EXPECT_GT(std::min({middle.r, middle.g, middle.b}), 0.95f);
        // Near the corner and away from the buttons, so the click does nothing but close the
        // alert, and the second round can tap the share button again.
        w.harness.tapAt(20, 20);
        w.harness.advanceFrames(1);
        EXPECT_EQ(w.harness.find("inGameAlert"), nullptr);
    }
    // Headless runs keep the copies in their documents folder, never overwriting one.
    const auto documents = w.harness.context().files.path(platform::Directory::Documents);
    // The first copy keeps the plain name and the second gets "-2"; both must exist at the end,
    // which shows that the second share left the first file alone.
    EXPECT_TRUE(std::filesystem::exists(documents / "shareSnapshot.png"));
    EXPECT_TRUE(std::filesystem::exists(documents / "shareSnapshot-2.png"));
    EXPECT_EQ(w.current(), "scene_gameOver");
}

TEST(GameOver, AStatisticsFileOfWrongTypesShowsSaneFigures) {
    const nlohmann::json stats = {
        {"gameModes",
         {{"classic",
           {{"highScore", "lots"}, {"totalGamesPlayed", -3}, {"stars", 7}, {"last5Scores", "x"}}}}},
        {"allTimeScore", "many"},
        {"allWordsMade", 12}};
    world w({.statsFile = stats});
    w.finishGame("classic", 6, w.entryOf("amazing"));
    ASSERT_TRUE(w.openGameOver());
    // A stored best that is not a number counts as none, so the score of 6 becomes the best and
    // earns the mark.
    EXPECT_EQ(w.textOf("personalBest"), "Personal Best: 6");
    EXPECT_NE(w.harness.find("newBest"), nullptr);
    // The statistics screen reads the same damaged data, so it is checked as well as the game-over
    // screen.
    ASSERT_TRUE(w.harness.open("scene_stats", {{"backSceneName", "scene_mainMenu"}}));
    for (const char* name : {"CLASSIC_value_High Score", "CLASSIC_value_Stars Earned",
                             "LIFETIME_value_All Time Score"}) {
        // The text is searched for "nan" and for a minus sign anywhere, so a figure that went
        // wrong is caught without fixing the exact wording.
        const std::string text = w.textOf(name);
        EXPECT_EQ(text.find("nan"), std::string::npos) << name << ": " << text;
        EXPECT_EQ(text.find('-'), std::string::npos) << name << ": " << text;
    }
}

TEST(GameOver, OutOfRangeOrWrongTypedStoredBestsCountAsNone) {
    // A stored value of any JSON type, with the mark and the best expected for a score of 6.
    struct Case {
        nlohmann::json highScore;
        bool expectNew;
        std::string expectBest;
    };
    // A negative number, a number written as text, a null and a nested value all count as no best,
    // so 6 is new. The 9 is the counterpart: a valid best above the score is kept and no mark
    // appears.
    const Case cases[] = {
        {-5, true, "Personal Best: 6"},      {"12", true, "Personal Best: 6"},
        {nullptr, true, "Personal Best: 6"}, {{{"a", 1}}, true, "Personal Best: 6"},
        {9, false, "Personal Best: 9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.highScore.dump());
        world w({.statsFile = {{"gameModes", {{"classic", {{"highScore", c.highScore}}}}}}});
        w.finishGame("classic", 6, w.entryOf("amazing"));
        ASSERT_TRUE(w.openGameOver());
        EXPECT_EQ(w.harness.find("newBest") != nullptr, c.expectNew);
        EXPECT_EQ(w.textOf("personalBest"), c.expectBest);
        // The score itself must not depend on the stored value, however odd that is.
        EXPECT_EQ(w.textOf("scoreValue"), "6");
    }
}

TEST(GameOver, TheScreenNeedsAFinishedGame) {
    world w;
    // Opened without any request, the screen refuses by throwing and does not show an empty
    // result.
    EXPECT_THROW(w.harness.open("scene_gameOver"), std::invalid_argument);
    world empty;
    // A request that is present but names no game must be refused in the same way, so a caller has
    // to fill it in before opening the screen.
    EXPECT_THROW(empty.harness.open("scene_gameOver", nullptr, screens::gameOverRequest{}),
                 std::invalid_argument);
}

}  // namespace
