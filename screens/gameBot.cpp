/*
 * Turns script commands into touches and key presses on the running game screen. start-game waits
 * for the boot, opens a mode and checks that play has begun; solve and misspell then read the
 * board and the word services to choose letters, and enter them as input. expect-games only
 * compares the statistics and needs no game on show. A handler returns nothing on success and the
 * reason as text on failure, so a script must bring a game into play before it solves or
 * misspells.
 */
#include "screens/gameBot.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <stdexcept>
#include <vector>

#include "game/anagramFinder.h"
#include "game/dictionaryAtlas.h"
#include "lib/twk_dataVault.h"
#include "platform/runtime.h"
#include "platform/scenes.h"
#include "screens/sceneRequests.h"
#include "screens/scene_game.h"

namespace screens {

namespace {

// Whether the boot has made every service: a script may run its first commands during the boot.
bool bootIsDone(const screenContext& context) {
    return context.services.missing().empty();
}

// The game screen on show in the play phase, or the reason there is none.
scene_game* playingGame(const screenContext& context, std::string& why) {
    // The name is compared first, so a game scene that exists but is not the current one does not
    // count. `why` is written only when null is returned.
    if (context.scenes.getSceneName(platform::SceneSlot::current) != scene_game::sceneName) {
        why = "the game screen is not on show";
        return nullptr;
    }
    // dynamic_cast gives null both for a null scene and for one of another type, so the test below
    // covers the two cases together.
    auto* game = dynamic_cast<scene_game*>(context.scenes.getScene(scene_game::sceneName));
    if (game == nullptr || game->board() == nullptr || game->phase() != game::gamePhase::play) {
        why = "no game is in play";
        return nullptr;
    }
    if (game->isPaused()) {
        why = "the game is paused";
        return nullptr;
    }
    return game;
}

// Taps the picker tiles spelling `word`, each at the centre of its tile on screen; the letters
// already on the stage are not tapped again.
std::optional<std::string> tapWord(platform::ScriptActions& actions, scene_game& game,
                                   const std::string& word) {
    const game::boardController& board = *game.board();
    const std::string& letters = board.word();
    // Runs parallel to the letters, so that a repeated letter gets a tile of its own: with the
    // letters TTABLES and tile 0 on the stage, a T in the word takes tile 1.
    std::vector<bool> used(letters.size(), false);
    for (int id : board.stage()) {
        // Stage entries that are no index into the letters are skipped; used as an index they
        // would run outside the vector.
        if (id >= 0 && id < static_cast<int>(used.size())) {
            used[static_cast<size_t>(id)] = true;
        }
    }
    for (char letter : word) {
        size_t chosen = 0;
        while (chosen < letters.size() && (used[chosen] || letters[chosen] != letter)) {
            ++chosen;
        }
        // Either no free tile carries the letter or the board has no button at that index. Taps
        // already made for earlier letters are not taken back.
        if (chosen == letters.size() || chosen >= board.pickerLetterButtons().size()) {
            return "the letters do not spell " + word;
        }
        used[chosen] = true;
        const auto& tile = board.pickerLetterButtons()[chosen];
        if (!tile || !tile->view) {
            return std::string("a tile is missing");
        }
        // Read anew for each letter, so the tap goes to where the tile is after the taps before
        // it.
        const platform::Bounds b = tile->view->contentBounds();
        actions.tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
    }
    return std::nullopt;
}

}  // namespace

gameBot::gameBot(gameBotOptions options) : options_(options) {
    // Checked once here, because commands() dereferences the pointer without a test.
    if (options_.context == nullptr) {
        throw std::invalid_argument("the player bot needs the screens' context");
    }
}

std::map<std::string, platform::ScriptCommandHandler> gameBot::commands() const {
    // The handlers capture the context by reference and the wait by value, but not the bot: they
    // may outlive this object, never the context.
    const screenContext& context = *options_.context;
    const double waitMs = options_.verdictWaitMs;
    std::map<std::string, platform::ScriptCommandHandler> out;
    out["start-game"] = [&context](platform::ScriptActions& actions,
                                   const std::string& mode) -> std::optional<std::string> {
        if (context.globals.gameModes.find(mode) == nullptr) {
            return "unknown game mode '" + mode + "'";
        }
        // A run starts with the boot: the game's services exist once it has reached the menu.
        for (int frame = 0;
             frame < 60 * 10 &&
             (!bootIsDone(context) ||
              context.scenes.getSceneName(platform::SceneSlot::current) == "scene_splash" ||
              context.scenes.isChanging());
             ++frame) {
            // One pass waits a sixtieth of a second, so the 600 passes give the boot and the
            // splash scene about ten seconds.
            actions.wait(1000.0 / 60);
        }
        // The loop also ends when its time is up, so the services are tested again before a game
        // is started.
        if (!bootIsDone(context)) {
            return std::string("the boot has not made the game's services");
        }
        // The countdown is skipped because playingGame() below accepts the play phase only.
        if (!startGame(context, mode, {.skipCountdown = true, .fade = false})) {
            return std::string("the game screen is not registered");
        }
        // At least two frames pass before isChanging() can end the wait, so a scene change that
        // has not begun yet is not mistaken for a finished one.
        for (int frame = 0; frame < 600 && (frame < 2 || context.scenes.isChanging()); ++frame) {
            actions.wait(1000.0 / 60);
        }
        std::string why;
        if (playingGame(context, why) == nullptr) {
            return why;
        }
        return std::nullopt;
    };
    out["solve"] = [&context, waitMs](platform::ScriptActions& actions,
                                      const std::string& args) -> std::optional<std::string> {
        // The upper limit of letters to enter; a digit argument lowers it, while no argument and
        // "keys" leave it at the whole word.
        auto count = static_cast<size_t>(game::boardController::numberOfLetters);
        // "keys": the whole word on the keyboard, a letter key each, as a player types it.
        const bool byKeys = args == "keys";
        if (!args.empty() && !byKeys) {
            if (args.size() != 1 || args[0] < '1' || args[0] > '7') {
                return std::string("takes no argument, a number of letters from 1 to 7, or keys");
            }
            count = static_cast<size_t>(args[0] - '0');
        }
        std::string why;
        scene_game* game = playingGame(context, why);
        if (game == nullptr) {
            return why;
        }
        const std::string letters = game->board()->word();
        const auto words = context.services.anagramFinder->findAllWords(letters, 7);
        if (words.empty()) {
            return "no seven-letter word of " + letters + " was found";
        }
        const std::string& word = words.front();
        // Goes on from the letters a partial solve put on the stage.
        std::string staged = game->board()->getStageWord();
        // Cuts at the first space; without one, find() gives npos and the whole text stays.
        staged = staged.substr(0, staged.find(' '));
        // Also fails when the staged text is longer than the word, so the substr() below cannot
        // start past the end.
        if (word.compare(0, staged.size(), staged) != 0) {
            return "the stage holds " + staged + ", not the start of " + word;
        }
        // substr() stops at the word's end: for TRAINED with TRA staged, an argument of 2 gives
        // IN, and no argument gives INED although the count is larger.
        const std::string next = word.substr(staged.size(), count);
        if (byKeys) {
            for (char letter : next) {
                // The cast to unsigned char is needed because std::tolower is undefined for
                // negative values other than EOF.
                actions.key(std::string(
                    1, static_cast<char>(std::tolower(static_cast<unsigned char>(letter)))));
            }
        } else if (auto error = tapWord(actions, *game, next)) {
            return error;
        }
        // A numbered solve returns without waiting, so the script can go on with the partly filled
        // stage.
        if (args.empty() || byKeys) {
            actions.wait(waitMs);
        }
        return std::nullopt;
    };
    out["misspell"] = [&context, waitMs](platform::ScriptActions& actions,
                                         const std::string&) -> std::optional<std::string> {
        std::string why;
        scene_game* game = playingGame(context, why);
        if (game == nullptr) {
            return why;
        }
        std::string order = game->board()->word();
        // next_permutation reaches every order only when it starts from the ascending one;
        // repeated letters do not produce the same order twice.
        std::sort(order.begin(), order.end());
        const game::dictionaryAtlas& atlas = *context.services.dictionaryAtlas;
        bool found = false;
        do {
            // The sorted order itself is tested first. Once an order is found the loop condition
            // stops before next_permutation, so `order` still holds the one that is no word.
            found = !atlas.isWord(game::dictionaryIds::master, order);
        } while (!found && std::next_permutation(order.begin(), order.end()));
        if (!found) {
            return "every order of the letters is a word";
        }
        // The order uses all the letters, so this needs an empty stage: with a tile already
        // placed, tapWord runs out of free tiles and returns its error.
        if (auto error = tapWord(actions, *game, order)) {
            return error;
        }
        actions.wait(waitMs);
        return std::nullopt;
    };
    out["expect-games"] = [&context](platform::ScriptActions&,
                                     const std::string& args) -> std::optional<std::string> {
        const size_t space = args.find(' ');
        const std::string mode = args.substr(0, space);
        int expected = -1;
        try {
            // -1 marks a missing number, and the catch gives the same for text that is no number
            // or is too large for an int. "zen 3" gives the mode zen and 3; "zen" alone is refused
            // below.
            expected = space == std::string::npos ? -1 : std::stoi(args.substr(space + 1));
        } catch (const std::exception&) {
            expected = -1;
        }
        if (expected < 0 || (mode != "all" && context.globals.gameModes.find(mode) == nullptr)) {
            return std::string("takes a mode (or all) and a number of games");
        }
        if (!bootIsDone(context)) {
            return std::string("the boot has not made the game's services");
        }
        const nlohmann::json& stats = context.services.appStatsDataVault->data;
        // The mode has been checked by now, so the path is built from a known id, such as
        // /gameModes/zen/totalGamesPlayed.
        const nlohmann::json::json_pointer path(
            mode == "all" ? "/totalAllGamesPlayed" : "/gameModes/" + mode + "/totalGamesPlayed");
        // A count that is absent or not a number reads as 0, so expecting 0 games also passes on
        // statistics that have no entry for the mode yet.
        const int actual =
            stats.contains(path) && stats[path].is_number() ? stats[path].get<int>() : 0;
        if (actual != expected) {
            return "the statistics count " + std::to_string(actual) + " games of " + mode +
                   ", not " + std::to_string(expected);
        }
        return std::nullopt;
    };
    return out;
}

}  // namespace screens
