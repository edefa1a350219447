#pragma once
// Decides which of the store's achievements the player has earned, from the statistics record
// and the game just finished, and asks the game network to unlock each earned one. Nothing is
// remembered between evaluations: every earned achievement is sent again each time (the service
// ignores an unlock it already has), so an evaluation made while signed out is caught up by the
// next one.

#include <cstddef>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace lib {
class twk_dataVault;
}

namespace services {
class twk_gameNetwork;
}

namespace game {
class dictionaryAtlas;
class gameSession;
}  // namespace game

namespace services {

struct twk_achievementHelperOptions {
    // The store the build is made for (selectedAppStoreId of the configuration); "google" when
    // absent.
    std::optional<std::string> appStoreId{};
    // Required: the game network that unlocks.
    twk_gameNetwork* twk_gameNetworkRef = nullptr;
    // Required: the statistics vault.
    lib::twk_dataVault* appStatsDataVaultRef = nullptr;
    // Key -> id of the store's achievements (achievementIds of the store's entry of gameNetworks
    // in the configuration); none when absent, so nothing is evaluated.
    std::optional<nlohmann::json> achievementIds{};
    // Required: the word lists whose seven-letter list measures the dictionary share.
    // A helper built without any of the three required ones throws std::invalid_argument.
    const game::dictionaryAtlas* dictionaryAtlasRef = nullptr;
};

struct twk_achievementHelperUpdateAllOptions {
    const game::gameSession* finishedGame = nullptr;  // the finished game, if any
};

struct twk_achievementHelperUpdateByIdOptions {
    std::optional<std::string> achievementName{};  // the achievement's key
    std::optional<std::string> achievementId{};    // the service's id for it
    const game::gameSession* finishedGame = nullptr;
};

class twk_achievementHelper {
  public:
    explicit twk_achievementHelper(twk_achievementHelperOptions options);

    // False for "windowsPhone" and "nook".
    bool isAppStoreSupported() const;
    // Evaluates every achievement of the store's table.
    void updateAchievementProgressAll(const twk_achievementHelperUpdateAllOptions& options = {});
    // Evaluates one achievement: true when it is earned (and its unlock was asked for); false
    // when it is not, or, with an error line naming it, when the key or the id is missing.
    bool updateAchievementProgressById(const twk_achievementHelperUpdateByIdOptions& options);
    // Drops the reference to the game network; later evaluations unlock nothing.
    void destroy() { gameNetwork_ = nullptr; }

    // The share of the seven-letter list the player has ever made, in percent, rounded half up
    // to two decimals; 0 when the list is empty or absent.
    double dictionaryShare() const;

  private:
    bool isEarned(const std::string& key, const game::gameSession* finishedGame) const;
    const nlohmann::json& stats() const;

    std::string appStoreId_;
    twk_gameNetwork* gameNetwork_;
    lib::twk_dataVault* statsVault_;
    std::optional<nlohmann::json> achievementIds_;
    const game::dictionaryAtlas* atlas_;
};

}  // namespace services
