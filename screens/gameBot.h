#pragma once
// The player bot: driver commands that play the game screen through the same touch path as a
// person (taps at the tiles' places on screen), never by calling the board.
//
//   start-game MODE      opens the game screen in that mode ("classic", "timeTrial",
//                        "lightning", "zen") without the "PLAY!" wait, and waits until it shows
//   solve [N]            taps, one by one, the tiles of a seven-letter word the letters spell
//                        (found with the anagram finder), then waits for the verdict; with N
//                        (1 to 7), only its next N letters, without the wait; letters a
//                        partial solve put on the stage are not tapped again
//   misspell             taps the letters in an order that spells no word, then waits
//   expect-games MODE N  fails unless the saved statistics count N finished games of the mode
//                        ("all": of every mode)
//
// Each fails (with its reason) when no game is in play.
#include <map>
#include <string>

#include "game/boardController.h"
#include "platform/driver.h"
#include "screens/screenContext.h"

namespace screens {

struct gameBotOptions {
    // Required: the screens' context (scene manager, state, services); std::invalid_argument
    // without it.
    const screenContext* context = nullptr;
    // Time left for the board to report a full stage and for the verdict's animation.
    double verdictWaitMs = 250 + game::boardController::fullRowHoldMs;
};

class gameBot {
  public:
    explicit gameBot(gameBotOptions options);

    // The commands, by name, for the script driver.
    std::map<std::string, platform::ScriptCommandHandler> commands() const;

  private:
    gameBotOptions options_;
};

}  // namespace screens
