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
    ASSERT_TRUE(h->open("scene_gameOver"));
    // start-game opens a fresh game; solve scores, misspell does not.
    EXPECT_EQ(run("start-game timeTrial\nsolve\nmisspell\nsolve\n"), 0) << err.str();
    EXPECT_EQ(current(), "scene_game");
    EXPECT_EQ(record().modeId(), "timeTrial");
    EXPECT_EQ(record().numberOfWordsFound, 2);
    EXPECT_TRUE(played("incorrectGuess"));
    // type presses the keys of the puzzle word.
    std::string word = puzzle();
    EXPECT_EQ(run("type " + word + "\nwait 200\n"), 0) << err.str();
    EXPECT_EQ(record().numberOfWordsFound, 3);
}

TEST_F(GameBotTest, FailsWithAReasonWhenNoGameIsInPlay) {
    start({.mode = "zen"});
    ASSERT_TRUE(h->open("scene_gameOver"));
    EXPECT_EQ(run("solve\n"), platform::ScriptRunner::kExitFailed);
    EXPECT_NE(err.str().find("solve: the game screen is not on show"), std::string::npos);
    EXPECT_EQ(run("start-game chess\n"), platform::ScriptRunner::kExitFailed);
    // Unknown words stay malformed; the built-in commands cannot be replaced.
    EXPECT_EQ(run("dance\n"), platform::ScriptRunner::kExitMalformed);
}

}  // namespace
