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
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// One call as the recording service saw it.
struct twk_recordedGameServiceCall {
    std::string kind{};     // "init", "request" or "show"
    std::string command{};  // for "init": the provider's name
    std::optional<nlohmann::json> params{};
    bool hasListener = false;
    bool operator==(const twk_recordedGameServiceCall&) const = default;
};

// A scripted service for tests: records every call, answers from its script, and delivers reply
// events when the test says so.
class twk_recordingGameService : public twk_gameService {
  public:
    // What "isConnected" and "isReady" answer.
    bool connected = false;
    // Answers of the other commands (requests and views alike); true when a command has none.
    std::map<std::string, std::optional<bool>> results{};

    std::vector<twk_recordedGameServiceCall> calls{};

    void init(const twk_gameServiceInitOptions& options) override;
    std::optional<bool> request(const twk_gameServiceCall& call) override;
    std::optional<bool> show(const twk_gameServiceCall& call) override;

    // Delivers the event to the listener of the latest call of that command ("init" for the
    // latest initialisation's sign-in listener); false when there is no such call or it had no
    // listener.
    bool reply(std::string_view command, const twk_gameServiceEvent& event);
    // The calls of one kind with their commands, in order ("request:login", "show:leaderboards").
    std::vector<std::string> commands() const;
    void clear();

  private:
    std::optional<bool> record(std::string kind, const twk_gameServiceCall& call);

    std::vector<twk_gameServiceListener> listeners_{};
};

}  // namespace services
