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
// {leaderboardId, value}, "unlockAchievement" / "updateAchievement" {achievementId,
// percentComplete (100 when absent)}. Scores and progress are kept by twk_localGameRecord;
// a call with missing or bad parameters, or made while signed out, answers false.
//
// Views: "leaderboards" [{leaderboardId}] and "achievements" open an overlay in the runtime's top
// layer, above every scene, which takes every touch and key while it is up:
// - "localLeaderboards": a tab per board (buttons "leaderboardTab_<key>", the shown one
//   selected), the board's ten best with rank, score and date; the latest score this run
//   submitted to the board is marked ("markedScore"), below the list when it did not enter it;
// - "localAchievements": in a scroll view ("achievementList"), one row per achievement
//   ("achievement_<key>") with its icon, title, description and a progress bar, or "Unlocked"
//   with its date.
// The close button ("localGameServiceClose") and the back key close the view; the view's
// listener then gets its reply. Opening a view closes the one that was up.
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

namespace platform {
class Runtime;
class ScrollView;
}  // namespace platform

namespace ui {
class twk_widget_button;
}

namespace services {

// Our words for one achievement of the game network.
struct twk_localAchievementText {
    std::string_view key;
    std::string_view title;
    std::string_view description;
};

// The texts of the 21 achievements, in the order the achievement view lists them.
const std::vector<twk_localAchievementText>& twk_localAchievementTexts();

// A player name made safe to show: printable ASCII kept, at most 24 characters, trimmed; "You"
// when nothing is left or there is no candidate.
std::string twk_localPlayerName(const char* candidate);
// The system user's name ($USER, then $LOGNAME, then $USERNAME), made safe.
std::string twk_systemPlayerName();

struct twk_localGameServiceOptions {
    // Where the views are shown and the replies delivered; default: Runtime::current(). A
    // service without one throws std::invalid_argument.
    platform::Runtime* runtime = nullptr;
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
    // The look: the skin's fonts and images, the game's colours (0..255).
    std::string fontId = "defaultNormal_medium";
    std::string solidImage = "assets/images/white.png";
    std::string unlockedIcon = "assets/skins/designer/images/star_gold.png";
    std::string lockedIcon = "assets/skins/designer/images/star_gray.png";
    std::vector<double> panelColor{69, 69, 76};     // dark ink
    std::vector<double> accentColor{88, 192, 181};  // teal
    std::vector<double> markColor{246, 178, 30};    // gold
    std::vector<double> quietColor{152, 160, 168};  // grey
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
    platform::Group* view() const { return view_.get(); }
    // The key of the board the leaderboard view shows ("" when it is not up).
    const std::string& shownBoard() const { return shownBoard_; }
    // Closes the open view (its listener gets the reply); harmless when none is up.
    void closeView();

  private:
    void reply(const twk_gameServiceListener& listener, twk_gameServiceEvent event);
    std::optional<bool> setHighScore(const twk_gameServiceCall& call);
    std::optional<bool> updateAchievement(const twk_gameServiceCall& call);
    // The board keys in the tab order: all-time first, then the modes, then any others.
    std::vector<std::string> boardKeysInOrder() const;
    void openView(const std::string& name, twk_gameServiceListener listener);
    void showBoard(const std::string& key);
    void showAchievements();
    void addFrame(const std::string& title);
    std::shared_ptr<platform::DisplayObject> text(const std::string& value, double size,
                                                  const std::vector<double>& color, double x,
                                                  double y, bool alignLeft,
                                                  std::optional<double> wrapWidth = std::nullopt);
    std::shared_ptr<platform::DisplayObject> rect(double x, double y, double width, double height,
                                                  const std::vector<double>& color);
    ui::twk_widget_button& button(const std::string& id, const std::string& label, double x,
                                  double y, double width, double height,
                                  const std::vector<double>& color, double fontSize,
                                  std::function<void()> onTap);
    void addLeaderboardRows(const std::string& key, double top);
    void addAchievementRow(platform::ScrollView& list, const twk_localAchievementText& text,
                           const std::string& id, double top, double width);

    twk_localGameServiceOptions options_;
    platform::Runtime* runtime_;
    twk_localGameRecord record_;
    std::string playerName_;
    bool signedIn_ = true;
    nlohmann::json labelDefaults_;
    // The latest submission of this run to each board, for the mark.
    std::map<std::string, twk_localScore> lastSubmitted_;

    std::shared_ptr<platform::Group> view_;
    std::vector<std::unique_ptr<ui::twk_widget_button>> buttons_;
    std::string shownBoard_;
    twk_gameServiceListener viewListener_;
    std::string viewCommand_;
    platform::Scope viewScope_;  // the open view's input sink and deferred work
    platform::Scope scope_;      // replies; the service's whole life
};

// The game service the desktop build uses: the local one.
std::shared_ptr<twk_gameService> makeDesktopGameService(twk_localGameServiceOptions options);

}  // namespace services
