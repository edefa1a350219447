#pragma once
// The store's game service as the game network sees it: one small interface over whichever
// service the store provides (Google Play game services, Apple Game Center, Amazon GameCircle).
//
// A call is a command with optional parameters, sent either as a request (log in, submit a score,
// unlock an achievement, ask whether the player is connected) or as a view (the service's own
// leaderboards and achievements screens). The answer is the service's result, or nothing; a
// listener, where given, receives the service's reply event later.
//
// Commands the game network sends:
//   request: "login" {userInitiated}, "logout", "isConnected",
//            "setHighScore" {leaderboardId, value, gameId (when the caller names the game)},
//            "unlockAchievement" {achievementId, percentComplete, showsCompletionBanner};
//            on GameCircle: "isReady", "setHighScore" {leaderboardId, value},
//            "updateAchievement" {achievementId, percentComplete}
//   show:    "leaderboards" [{leaderboardId, timeScope}], "achievements"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace services {

// A reply of the service.
struct twk_gameServiceEvent {
    // What the reply answers ("login", "setHighScore", ...); a sign-in reply of Game Center may
    // instead be "showSignIn", which asks the app to show the service's sign-in screen.
    std::string type{};
    bool isError = false;
    // The reply's value (for a sign-in: whether the player is signed in).
    std::optional<bool> data{};
    std::string errorMessage{};
};

using twk_gameServiceListener = std::function<void(const twk_gameServiceEvent&)>;

enum class twk_gameServiceProvider { googlePlayGames, gameCenter, gameCircle };

std::string_view twk_gameServiceProviderName(twk_gameServiceProvider provider);

struct twk_gameServiceInitOptions {
    twk_gameServiceProvider provider = twk_gameServiceProvider::googlePlayGames;
    // GameCircle's three services: leaderboards, achievements, saved-game sync.
    bool leaderboards = true;
    bool achievements = true;
    bool savedGames = false;
    // Receives every sign-in reply (Game Center); may be empty.
    twk_gameServiceListener listener{};
};

struct twk_gameServiceCall {
    std::string command{};
    std::optional<nlohmann::json> params{};  // none: the command is sent without parameters
    twk_gameServiceListener listener{};      // may be empty
};

class twk_gameService {
  public:
    virtual ~twk_gameService() = default;
    virtual void init(const twk_gameServiceInitOptions& options) = 0;
    virtual std::optional<bool> request(const twk_gameServiceCall& call) = 0;
    virtual std::optional<bool> show(const twk_gameServiceCall& call) = 0;
};

// The desktop has no game service: every request and view answers false with a log line, the
// player is never connected, and no listener is ever called.
class twk_desktopGameService : public twk_gameService {
  public:
    void init(const twk_gameServiceInitOptions& options) override;
    std::optional<bool> request(const twk_gameServiceCall& call) override;
    std::optional<bool> show(const twk_gameServiceCall& call) override;
};

}  // namespace services
