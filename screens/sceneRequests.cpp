/*
 * Turns a wish to open a screen into the scene name and request that the scene manager is given.
 * Code that already holds typed values goes through startGame or openGameOver, which fill the
 * request and call gotoScene themselves. Values from a script go through readSceneRequest, which
 * opens nothing: it hands back either a filled reading or one whose problem is set, so a caller
 * has to look at the problem first. Both ways to a game check the mode against the configuration
 * before they ask for its leaderboard. Nothing is kept between calls.
 */
#include "screens/sceneRequests.h"

#include "lib/tarnwickLib.h"
#include "platform/scenes.h"
#include "screens/screenKit.h"
#include "services/twk_gameNetwork.h"

namespace screens {

namespace {

constexpr const char* kFile = "sceneRequests";

// The answer is optional: without a board the request carries none, and startGame logs an empty
// text for it.
std::optional<std::string> leaderboardOf(const screenContext& context, const std::string& modeId) {
    return context.services.twk_gameNetwork->getLeaderboardId({.gameModeId = modeId});
}

// The names among `required` that are not texts in `params`, as "a, b".
std::string missingTexts(const nlohmann::json& params,
                         std::initializer_list<const char*> required) {
    std::string missing;
    for (const char* key : required) {
        // The tests stop at the first that fails, so params[key] is read only when the key is
        // there; indexing a const JSON object by a missing key is not allowed. Null parameters
        // report every required name. With {"backTargetScene": "x"} and the three names of the
        // rules screen the result is "ruleDescriptorId, continueTargetScene".
        const bool text = params.is_object() && params.contains(key) && params[key].is_string();
        if (!text) {
            missing += (missing.empty() ? "" : ", ") + std::string(key);
        }
    }
    return missing;
}

// Starts from the defaults of gameRequest and overwrites what the script names, so null parameters
// or an empty object ask for a classic game with its countdown. The first thing refused ends the
// reading, with only the problem filled.
sceneRequestReading readGame(const screenContext& context, const nlohmann::json& params) {
    sceneRequestReading reading;
    gameRequest request;
    if (!params.is_null() && !params.is_object()) {
        reading.problem = "the parameters must be a JSON object";
        return reading;
    }
    if (params.is_object()) {
        for (const auto& [key, value] : params.items()) {
            if (key == "mode" && value.is_string()) {
                request.modeId = value.get<std::string>();
            } else if (key == "skipCountdown" && value.is_boolean()) {
                request.skipCountdown = value.get<bool>();
            } else if (key == "leaderboard" && value.is_string()) {
                request.leaderboardId = value.get<std::string>();
            } else {
                // A known key with a value of the wrong type ends up here too: {"mode": 3} is
                // refused with a text ending in: not "mode": 3.
                reading.problem =
                    "takes \"mode\" (text), \"skipCountdown\" (true or false) and "
                    "\"leaderboard\" (text), not \"" +
                    key + "\": " + value.dump();
                return reading;
            }
        }
    }
    // Checked after the loop, so the default mode has to exist in the configuration as well.
    if (context.globals.gameModes.find(request.modeId) == nullptr) {
        reading.problem = "no game mode \"" + request.modeId + "\"";
        return reading;
    }
    // A board named by the script wins; the mode's own is looked up only when none was given.
    if (!request.leaderboardId) {
        request.leaderboardId = leaderboardOf(context, request.modeId);
    }
    // The any must hold exactly a gameRequest, since requestOf casts to that type and gives null
    // for another.
    reading.request = request;
    return reading;
}

}  // namespace

bool startGame(const screenContext& context, const std::string& modeId,
               const startGameOptions& options) {
    if (context.globals.gameModes.find(modeId) == nullptr) {
        tarnwickLib::printError("no game mode \"" + modeId + "\"", kFile, "startGame");
        return false;
    }
    const gameRequest request{.modeId = modeId,
                              .leaderboardId = leaderboardOf(context, modeId),
                              .skipCountdown = options.skipCountdown};
    tarnwickLib::printInfo(
        "game: mode=" + modeId + " leaderboard=" + request.leaderboardId.value_or(""), kFile,
        "startGame");
    return context.scenes.gotoScene(
        "scene_game",
        {.effect = options.fade ? platform::SceneEffect::Fade : platform::SceneEffect::None,
         .timeMs = options.fade ? kit::kFadeMs : 0,
         .params = nullptr,
         .request = request});
}

void openGameOver(const screenContext& context, gameOverRequest request) {
    context.scenes.gotoScene("scene_gameOver", {.effect = platform::SceneEffect::Fade,
                                                .timeMs = kit::kFadeMs,
                                                .params = nullptr,
                                                .request = std::move(request)});
}

sceneRequestReading readSceneRequest(const screenContext& context, const std::string& sceneName,
                                     const nlohmann::json& params) {
    if (sceneName == "scene_game") {
        return readGame(context, params);
    }
    sceneRequestReading reading;
    if (sceneName == "scene_gameOver") {
        reading.problem =
            "shows a finished game and takes none from parameters: play one (start-game MODE, "
            "then let its clock run out)";
        return reading;
    }
    std::string missing;
    bool known = true;
    if (sceneName == "scene_rules") {
        missing =
            missingTexts(params, {"ruleDescriptorId", "backTargetScene", "continueTargetScene"});
        // The id is read as text only when no name is missing, which also proves that params is an
        // object. While something is missing, known stays true and the missing names are reported
        // instead.
        known = !missing.empty() || context.globals.ruleDescriptors.contains(
                                        params["ruleDescriptorId"].get<std::string>());
    } else if (sceneName == "scene_tutorial") {
        missing = missingTexts(params,
                               {"tutorialDescriptorId", "backTargetScene", "continueTargetScene"});
        if (missing.empty()) {
            const auto found = context.globals.tutorialDescriptors.find(
                params["tutorialDescriptorId"].get<std::string>());
            // A tutorial without steps counts as unknown, the same as an id that is not in the
            // table.
            known =
                found != context.globals.tutorialDescriptors.end() && !found->second.steps.empty();
        }
    }
    if (!missing.empty()) {
        reading.problem = "needs the texts " + missing;
        return reading;
    }
    if (!known) {
        // Reached only with the required texts present, so params is an object, as value()
        // demands. The inner call supplies the tutorial's id when there is no rule id.
        reading.problem = "no descriptor " + params.value("ruleDescriptorId",
                                                          params.value("tutorialDescriptorId", ""));
        return reading;
    }
    reading.params = params;
    return reading;
}

}  // namespace screens
