#pragma once
// What the game screen and the game-over screen are opened with, typed, and the one way to start
// a game. Scenes are still named by their scene names (scripts, back targets, the scene
// manager); a request travels beside the name as the scene event's `request`. The JSON
// parameters a script gives `open-scene` are read into the same requests at that edge
// (readSceneRequest), so a script cannot open a screen with parameters it would not accept.
#include <any>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "game/gameSession.h"
#include "platform/pictures_ahead.h"
#include "screens/screenContext.h"

namespace screens {

// Opens the game screen ("scene_game").
struct gameRequest {
    std::string modeId = "classic";  // a key of the configuration's game modes
    // The leaderboard of the mode on the game network; a zen game quit and the game over submit
    // the score there.
    std::optional<std::string> leaderboardId{};
    bool skipCountdown = false;  // play begins at once, without the "PLAY!" wait
};

// Opens the game-over screen ("scene_gameOver").
struct gameOverRequest {
    // Required: the finished game.
    std::shared_ptr<game::gameSession> session{};
    // How that game was started: playing again starts the same, and its leaderboard is shown.
    gameRequest game{};
    bool forceNewHighScore = false;  // "New" whatever the stored best (the test menu's sample)
    // The game over's pictures, asked for ahead at the time up (platform/pictures_ahead.h): held
    // with the request, so they survive a screen between (the interstitial ad) and the game over
    // finds them decoded; it lets them go once shown.
    std::shared_ptr<platform::PicturesAhead> picturesAhead{};
};

// The request of a scene event, when it is of that type; null otherwise.
template <class Request>
const Request* requestOf(const platform::SceneEvent& event) {
    return std::any_cast<Request>(&event.request);
}

struct startGameOptions {
    bool skipCountdown = false;
    bool fade = true;  // the screens' usual 250 ms fade; false: at once (the player bot)
};

// Starts a game of the mode: the game screen with a request naming the mode and its leaderboard
// on the game network (none without a network). False, with an error line, for a mode the
// configuration does not have or a game screen that is not registered.
bool startGame(const screenContext& context, const std::string& modeId,
               const startGameOptions& options = {});

// Opens the game-over screen for a finished game, with the usual fade.
void openGameOver(const screenContext& context, gameOverRequest request);

// A scene's JSON parameters from a script, read into what the scene is opened with.
struct sceneRequestReading {
    nlohmann::json params = nullptr;       // passed on as the event's params
    std::any request{};                    // passed on as the event's request
    std::optional<std::string> problem{};  // why the parameters are refused
};
// scene_game: {"mode": a game mode (default "classic"), "skipCountdown": true or false,
// "leaderboard": a board id (default: the mode's on the game network)}; other keys are refused.
// scene_gameOver: refused (it shows a finished game, which no parameters make). scene_rules and
// scene_tutorial: their descriptor id and both targets must be texts. Any other scene: the
// parameters as they are.
sceneRequestReading readSceneRequest(const screenContext& context, const std::string& sceneName,
                                     const nlohmann::json& params);

}  // namespace screens
