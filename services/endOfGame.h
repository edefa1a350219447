#pragma once
// The one step that ends a game that counts (a timed game whose time is up, a zen game quit): the
// game is folded into the statistics and saved, its score goes to the mode's leaderboard and the
// stored all-time score to the all-time board, and the achievements are evaluated with it. The
// game screen (zen quit) and the game-over screen (timed games) both take this step; a game is
// recorded once, whoever asks first.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace lib {
class twk_dataVault;
}

namespace game {
class gameSession;
}

namespace services {

class twk_achievementHelper;
class twk_gameNetwork;

struct endOfGameOptions {
    // Required: the statistics vault the game is folded into (std::invalid_argument without).
    lib::twk_dataVault* statistics = nullptr;
    // The game network the scores go to; none, or a store it does not support: no score is
    // submitted and no achievement evaluated.
    twk_gameNetwork* gameNetwork = nullptr;
    // The achievement rules evaluated after a game; none: no evaluation.
    twk_achievementHelper* achievements = nullptr;
    // The all-time score's leaderboard; none: that score goes to no named board.
    std::optional<std::string> allTimeLeaderboardId{};
};

class endOfGame {
  public:
    explicit endOfGame(endOfGameOptions options);

    // The all-time board of a game network's record in the configuration (selectedGameNetwork):
    // its leaderboardIds.allTimeScore, or none.
    static std::optional<std::string> allTimeLeaderboardOf(const nlohmann::json& gameNetwork);

    // Records the game: statistics, then (when the network supports the store) the game's score
    // to `leaderboardId`, the all-time score to its board and the achievements. False, doing
    // nothing, when the game was recorded before.
    bool record(game::gameSession& game, const std::optional<std::string>& leaderboardId) const;

    // The stored all-time score as it is submitted: a finite number above 0, else 0 (a stored
    // file may hold anything).
    double storedAllTimeScore() const;

  private:
    endOfGameOptions options_;
};

}  // namespace services
