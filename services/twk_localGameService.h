#pragma once
// The desktop's game service: leaderboards and achievements kept on this computer, for a local
// player, with views of our own in place of a store's.
//
// Sign-in always succeeds at once for the local player (named after the system user, or "You"):
// the player is signed in from the service's start, a "login" request (silent or user-initiated)
// signs in again, "logout" signs out. Replies go to the call's listener between frames, as a
// store service's arrive later than the call; a reply whose service is gone is dropped.
//
// Requests: "login", "logout", "isConnected" / "isReady" (signed in), "setHighScore"
// {leaderboardId, value, gameId (optional: the game the score is of)}, "unlockAchievement" /
// "updateAchievement" {achievementId, percentComplete (100 when absent)}. Scores and progress are
// kept by twk_localGameRecord: each game once per board (the same game submitted again changes
// nothing), the player's one total on the all-time board. A call with missing or bad parameters,
// or made while signed out, answers false.
//
// Views: "leaderboards" [{leaderboardId}] and "achievements" open twk_localGameViews' overlay;
// the view's listener gets its reply when it closes.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/display.h"
#include "platform/scope.h"
#include "services/twk_gameService.h"
#include "services/twk_localGameRecord.h"
#include "services/twk_localGameViews.h"

namespace platform {
class Runtime;
class SceneManager;
}  // namespace platform

namespace services {

// A player name made safe to show: printable ASCII kept, at most 24 characters, trimmed; "You"
// when nothing is left or there is no candidate.
std::string twk_localPlayerName(const char* candidate);
// The system user's name ($USER, then $LOGNAME, then $USERNAME), made safe.
std::string twk_systemPlayerName();

struct twk_localGameServiceOptions {
    // Required: where the views are shown and the replies delivered.
    platform::Runtime* runtime = nullptr;
    // Required: the back key reaches an open view through it (a back-key layer), before the
    // scenes below. Without either the service throws std::invalid_argument.
    platform::SceneManager* scenes = nullptr;
    // The selected game network's record ({"leaderboardIds": {...}, "achievementIds": {...}}):
    // the boards and achievements kept and shown. None: nothing is kept.
    std::optional<nlohmann::json> gameNetworkData{};
    // The record's file and its folder: the app's documents folder (platform::Files'
    // Documents directory); the process-wide documents directory when absent.
    std::string filename = "localGameServiceData.json";
    std::optional<std::filesystem::path> baseDir{};
    // The record's saves are written off the UI thread (twk_localGameRecordOptions).
    bool saveInBackground = false;
    // The local player's name; the system user's when absent.
    std::optional<std::string> playerName{};
    // The views' font (the skin's); the rest of their look is twk_localGameLook's default.
    std::string fontId = twk_localGameLook{}.fontId;
};

class twk_localGameService : public twk_gameService {
  public:
    explicit twk_localGameService(twk_localGameServiceOptions options);
    ~twk_localGameService() override;
    twk_localGameService(const twk_localGameService&) = delete;
    twk_localGameService& operator=(const twk_localGameService&) = delete;

    void init(const twk_gameServiceInitOptions& options) override;
    std::optional<bool> request(const twk_gameServiceCall& call) override;
    std::optional<bool> show(const twk_gameServiceCall& call) override;

    const std::string& playerName() const { return playerName_; }
    bool isSignedIn() const { return signedIn_; }
    twk_localGameRecord& record() { return record_; }
    const twk_localGameRecord& record() const { return record_; }

    // The open view ("localLeaderboards" or "localAchievements"), or null.
    platform::Group* view() const { return views_.view(); }
    // The key of the board the leaderboard view shows ("" when it is not up).
    const std::string& shownBoard() const { return views_.shownBoard(); }
    // Closes the open view (its listener gets the reply); harmless when none is up.
    void closeView() { views_.close(); }

  private:
    void reply(const twk_gameServiceListener& listener, twk_gameServiceEvent event);
    std::optional<bool> setHighScore(const twk_gameServiceCall& call);
    std::optional<bool> updateAchievement(const twk_gameServiceCall& call);
    // What the view's listener hears when the view closes.
    std::function<void()> replyOnClose(const twk_gameServiceCall& call);

    twk_localGameServiceOptions options_;
    platform::Runtime* runtime_;
    twk_localGameRecord record_;
    std::string playerName_;
    bool signedIn_ = true;
    // The latest submission of this run to each board: the entry (for the mark) and the game.
    struct submission {
        twk_localScore entry;
        std::optional<std::string> game;
    };
    std::map<std::string, submission> lastSubmitted_;
    platform::Scope scope_;  // replies; the service's whole life
    twk_localGameViews views_;
};

// The game service the desktop build uses: the local one.
std::shared_ptr<twk_gameService> makeDesktopGameService(twk_localGameServiceOptions options);

}  // namespace services
