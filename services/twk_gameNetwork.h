#pragma once
// The store's online game service: sign-in, score submission, achievement unlocks and the
// service's own leaderboard and achievement views. One build targets one store, and the store
// decides the service: Google Play game services on "google", Apple Game Center on "iOS", Amazon
// GameCircle on "amazon". "nook" and "windowsPhone" have none, and every operation does nothing
// there; "androidOther" is supported but has no service, so its operations find nothing to do.
//
// Results are the service's answer: true or false, or nothing (std::nullopt) where the service
// gives none. Replies that arrive after the object is gone are dropped.

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "services/twk_gameService.h"

namespace platform {
class Alerts;
}

namespace services {

struct twk_gameNetworkOptions {
    // The store the build is made for (selectedAppStoreId of the configuration); "google" when
    // absent.
    std::optional<std::string> appStoreId{};
    // {"leaderboardIds": {...}, "achievementIds": {...}} of that store (its entry of gameNetworks
    // in the configuration); none when absent.
    std::optional<nlohmann::json> gameNetworkData{};
    // The game service; the desktop's, which has no service to offer, when null.
    std::shared_ptr<twk_gameService> service{};
    // Where the "Feature Unavailable" alerts are shown; without one the alert is only logged.
    platform::Alerts* alerts = nullptr;
};

struct twk_gameNetworkLeaderboardIdOptions {
    std::string gameModeId{};
    std::optional<std::string> gameModeFlavorId{};
};

struct twk_gameNetworkLoginOptions {
    bool userInitiated = false;
    twk_gameServiceListener listener{};
};

struct twk_gameNetworkShowLeaderboardsOptions {
    std::optional<std::string> leaderboardId{};  // none: the general view
    std::string timeScope = "Week";
    twk_gameServiceListener listener{};
};

struct twk_gameNetworkShowAchievementsOptions {
    twk_gameServiceListener listener{};
};

struct twk_gameNetworkUnlockAchievementOptions {
    std::optional<std::string> achievementId{};
    double percentComplete = 100;
    bool showsCompletionBanner = true;
    twk_gameServiceListener listener{};
};

struct twk_gameNetworkSetHighScoreOptions {
    std::optional<std::string> leaderboardId{};
    double value = 0;
    twk_gameServiceListener listener{};
    // The game the score is of, passed on to the service as "gameId": a service that keeps every
    // game (the local one) keeps each once, however often it is submitted. None: not passed.
    std::optional<std::string> gameId{};
};

class twk_gameNetwork {
  public:
    explicit twk_gameNetwork(twk_gameNetworkOptions options = {});
    twk_gameNetwork(const twk_gameNetwork&) = delete;
    twk_gameNetwork& operator=(const twk_gameNetwork&) = delete;

    const std::string& appStoreId() const { return appStoreId_; }
    const nlohmann::json& gameNetworkData() const { return gameNetworkData_; }
    // Game Center only: the last sign-in reply said the player is signed in.
    bool loggedIntoGameCenter() const { return state_->loggedIntoGameCenter; }

    // False for "windowsPhone" and "nook".
    bool isAppStoreSupported() const;
    // leaderboardIds[gameModeId], or its entry for the flavour when one is given; nothing on an
    // unsupported store, without game-network data, or when the entry is not there.
    std::optional<std::string> getLeaderboardId(
        const twk_gameNetworkLeaderboardIdOptions& options) const;

    std::optional<bool> login(const twk_gameNetworkLoginOptions& options = {});
    std::optional<bool> logout();
    bool isConnected();
    std::optional<bool> showLeaderboards(
        const twk_gameNetworkShowLeaderboardsOptions& options = {});
    std::optional<bool> showAchievements(
        const twk_gameNetworkShowAchievementsOptions& options = {});
    std::optional<bool> unlockAchievement(const twk_gameNetworkUnlockAchievementOptions& options);
    std::optional<bool> setHighScore(const twk_gameNetworkSetHighScoreOptions& options);
    // Pass a command to the service's request or view operation.
    std::optional<bool> request(const twk_gameServiceCall& call);
    std::optional<bool> show(const twk_gameServiceCall& call);

    // Game Center asks again for the player every time the application starts; the app calls
    // this when it is started again.
    void onApplicationStart();

    void destroy() {}

  private:
    enum class Kind { none, googlePlayGames, gameCenter, gameCircle };
    struct State {
        bool loggedIntoGameCenter = false;
    };

    bool supportedOrLog(const char* method) const;
    void initGameCenter(twk_gameServiceListener listener);
    void showUnavailableAlert(const std::string& message) const;
    // Google Play: signs the player in, then opens the view again (`method` names it in the
    // log line of a failed sign-in). Dropped when the network is gone before the answer.
    std::optional<bool> loginThenShow(const char* method, void (twk_gameNetwork::*show)());
    void showLeaderboardsAgain() { showLeaderboards({}); }
    void showAchievementsAgain() { showAchievements({}); }

    std::string appStoreId_;
    nlohmann::json gameNetworkData_;
    std::shared_ptr<twk_gameService> service_;
    platform::Alerts* alerts_;
    Kind kind_ = Kind::none;
    // Shared with the service's callbacks, which hold it weakly: a reply after this object is
    // gone finds nothing.
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace services
