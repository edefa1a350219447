#include "screens/gameBot.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/driver.h"
#include "tests/screens/gameScreenFixture.h"

namespace {

class GameBotTest : public gametest::GameScreenTest {
  protected:
    // Runs the script through the driver with the bot's commands; returns the exit code.
    int run(const std::string& script) {
        bot = std::make_unique<screens::gameBot>(screens::gameBotOptions{.context = &h->context()});
        platform::ScriptRunner::Options o;
        o.runtime = &h->runtime();
        o.out = &out;
        o.err = &err;
        o.commands = bot->commands();
        return platform::ScriptRunner(o).runText(script);
    }
    std::unique_ptr<screens::gameBot> bot;
    std::ostringstream out, err;
};

TEST_F(GameBotTest, SolvesMisspellsAndTypesThroughTheTouchAndKeyPaths) {
    start({.mode = "zen"});
    ASSERT_TRUE(h->open("scene_mainMenu"));
    // start-game opens a fresh game; solve scores, misspell does not.
    EXPECT_EQ(run("start-game timeTrial\nsolve\nmisspell\nsolve\n"), 0) << err.str();
    EXPECT_EQ(current(), "scene_game");
    EXPECT_EQ(record().modeId(), "timeTrial");
    EXPECT_EQ(record().numberOfWordsFound(), 2);
    EXPECT_TRUE(played("incorrectGuess"));
    // type presses the keys of the puzzle word.
    std::string word = puzzle();
    EXPECT_EQ(run("type " + word + "\nwait 500\n"), 0) << err.str();
    EXPECT_EQ(record().numberOfWordsFound(), 3);
}

// "solve N" taps only the next N letters of the word and leaves them on the stage; a later
// solve goes on from them.
TEST_F(GameBotTest, SolvesPartOfAWordAndGoesOnFromIt) {
    start({.mode = "zen"});
    ASSERT_TRUE(h->open("scene_mainMenu"));
    EXPECT_EQ(run("start-game classic\nsolve 3\nwait 200\n"), 0) << err.str();
    const auto* game = dynamic_cast<screens::scene_game*>(h->current());
    ASSERT_NE(game, nullptr);
    const std::string staged = game->board()->getStageWord();
    EXPECT_EQ(staged.substr(0, 3).find(' '), std::string::npos) << staged;
    EXPECT_EQ(staged.substr(3), "    ");
    EXPECT_EQ(run("solve 2\nwait 200\n"), 0) << err.str();
    EXPECT_EQ(game->board()->getStageWord().substr(0, 5).find(' '), std::string::npos);
    EXPECT_EQ(game->board()->getStageWord().substr(5), "  ");
    EXPECT_EQ(record().numberOfWordsFound(), 0);
    EXPECT_EQ(run("solve\n"), 0) << err.str();
    EXPECT_EQ(record().numberOfWordsFound(), 1);
    EXPECT_EQ(run("solve 8\n"), platform::ScriptRunner::kExitFailed);
    EXPECT_NE(err.str().find("from 1 to 7"), std::string::npos);
}

TEST_F(GameBotTest, FailsWithAReasonWhenNoGameIsInPlay) {
    start({.mode = "zen"});
    ASSERT_TRUE(h->open("scene_mainMenu"));
    EXPECT_EQ(run("solve\n"), platform::ScriptRunner::kExitFailed);
    EXPECT_NE(err.str().find("solve: the game screen is not on show"), std::string::npos);
    EXPECT_EQ(run("start-game chess\n"), platform::ScriptRunner::kExitFailed);
    // Unknown words stay malformed; the built-in commands cannot be replaced.
    EXPECT_EQ(run("dance\n"), platform::ScriptRunner::kExitMalformed);
}

}  // namespace
