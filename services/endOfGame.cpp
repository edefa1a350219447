/*
 * Ends a counted game in a fixed order: the game is folded into the statistics vault, then its
 * score and the stored all-time score go to the game network, and last the achievements are
 * evaluated. The options hold borrowed pointers, and everything after the statistics needs a
 * network that supports the store.
 */
#include "services/endOfGame.h"

#include <cmath>
#include <stdexcept>

#include "game/gameSession.h"
#include "lib/twk_dataVault.h"
#include "services/twk_achievementHelper.h"
#include "services/twk_gameNetwork.h"

namespace services {

endOfGame::endOfGame(endOfGameOptions options) : options_(std::move(options)) {
    if (options_.statistics == nullptr) {
        throw std::invalid_argument("the end of a game needs the statistics vault");
    }
}

// Each level is type-checked first, because get<std::string>() throws on a value of another type;
// a misshapen record yields no board instead of an exception.
std::optional<std::string> endOfGame::allTimeLeaderboardOf(const nlohmann::json& gameNetwork) {
    if (!gameNetwork.is_object()) {
        return std::nullopt;
    }
    const auto ids = gameNetwork.find("leaderboardIds");
    if (ids == gameNetwork.end() || !ids->is_object()) {
        return std::nullopt;
    }
    const auto board = ids->find("allTimeScore");
    if (board == ids->end() || !board->is_string()) {
        return std::nullopt;
    }
    return board->get<std::string>();
}

double endOfGame::storedAllTimeScore() const {
    const nlohmann::json& stats = options_.statistics->data;
    if (!stats.is_object()) {
        return 0;
    }
    const auto found = stats.find("allTimeScore");
    if (found == stats.end() || !found->is_number()) {
        return 0;
    }
    const double value = found->get<double>();
    // NaN, infinity and negatives become 0: a stored -5 is submitted as 0, a stored 1250 as 1250.
    return std::isfinite(value) && value > 0 ? value : 0;
}

bool endOfGame::record(game::gameSession& game,
                       const std::optional<std::string>& leaderboardId) const {
    if (game.appStatsUpdated()) {
        return false;
    }
    // Must come before the submissions: storedAllTimeScore() reads the vault and has to see this
    // game already folded in.
    game.updateAppStatsWithGameData(*options_.statistics);
    twk_gameNetwork* network = options_.gameNetwork;
    if (network == nullptr || !network->isAppStoreSupported()) {
        // True means the statistics took the game, not that a score was submitted.
        return true;
    }
    // Each submission names the game: a service that keeps every game keeps it once.
    network->setHighScore(
        {.leaderboardId = leaderboardId, .value = game.getScore(), .gameId = game.gameId()});
    network->setHighScore({.leaderboardId = options_.allTimeLeaderboardId,
                           .value = storedAllTimeScore(),
                           .gameId = game.gameId()});
    if (options_.achievements != nullptr) {
        options_.achievements->updateAchievementProgressAll({.finishedGame = &game});
    }
    return true;
}

}  // namespace services
