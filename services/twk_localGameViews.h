#pragma once
// The local game service's own views, drawn in the runtime's top layer above every scene: the
// leaderboards and the achievements of a twk_localGameRecord. A view takes every touch and key
// while it is up; its close button ("localGameServiceClose") and the back key close it.
//
// - "localLeaderboards": a tab per board (buttons "leaderboardTab_<key>", the shown one
//   selected), the board's entries with rank, score and date; the latest score this run
//   submitted to the board is marked ("markedScore"), below the list when it did not enter it;
// - "localAchievements": in a scroll view ("achievementList"), one row per achievement
//   ("achievement_<key>") with its icon, title, description and a progress bar, or "Unlocked"
//   with its date.
// Opening a view closes the one that was up.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/display.h"
#include "platform/scope.h"
#include "services/twk_localGameRecord.h"
#include "services/twk_localGameTexts.h"

namespace platform {
class Runtime;
class SceneManager;
class ScrollView;
}  // namespace platform

namespace ui {
class twk_widget_button;
}

namespace services {

// The look of the views: the skin's fonts and images, the game's colours (0..255).
struct twk_localGameLook {
    std::string fontId = "defaultNormal_medium";
    std::string solidImage = "assets/images/white.png";
    std::string unlockedIcon = "assets/skins/designer/images/star_gold.png";
    std::string lockedIcon = "assets/skins/designer/images/star_gray.png";
    std::vector<double> panelColor{69, 69, 76};     // dark ink
    std::vector<double> accentColor{88, 192, 181};  // teal
    std::vector<double> markColor{246, 178, 30};    // gold
    std::vector<double> quietColor{152, 160, 168};  // grey
};

struct twk_localGameViewsOptions {
    // Required: where the views are shown, the scene manager that hands an open view the back
    // key (a back-key layer), and the record they show. Views built without any of them throw
    // std::invalid_argument. All outlive the views.
    platform::Runtime* runtime = nullptr;
    platform::SceneManager* scenes = nullptr;
    const twk_localGameRecord* record = nullptr;
    // The name under each view's title.
    std::string playerName = "You";
    // The latest score this run submitted to a board (by leaderboard id), for the mark; asked
    // each time a board is shown. Empty, or nothing for a board: nothing is marked.
    std::function<std::optional<twk_localScore>(const std::string& leaderboardId)> latestScore{};
    twk_localGameLook look{};
};

class twk_localGameViews {
  public:
    explicit twk_localGameViews(twk_localGameViewsOptions options);
    ~twk_localGameViews();
    twk_localGameViews(const twk_localGameViews&) = delete;
    twk_localGameViews& operator=(const twk_localGameViews&) = delete;

    // Opens the leaderboards on the board of that key (the first in tab order when empty or
    // unknown), or the achievements. `onClosed` is called once when the view closes, whichever
    // way.
    void showLeaderboards(const std::string& key, std::function<void()> onClosed);
    void showAchievements(std::function<void()> onClosed);

    // The open view ("localLeaderboards" or "localAchievements"), or null.
    platform::Group* view() const { return view_.get(); }
    // The key of the board the leaderboard view shows ("" when it is not up).
    const std::string& shownBoard() const { return shownBoard_; }
    // Closes the open view; harmless when none is up.
    void close();

  private:
    // The board keys in the tab order: all-time first, then the modes, then any others.
    std::vector<std::string> boardKeysInOrder() const;
    void open(const std::string& name, std::function<void()> onClosed);
    void clearButtons();
    void showBoard(const std::string& key);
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

    twk_localGameViewsOptions options_;
    platform::Runtime& runtime_;
    const twk_localGameRecord& record_;
    const twk_localGameLook& look_;
    nlohmann::json labelDefaults_;

    std::shared_ptr<platform::Group> view_;
    std::vector<std::unique_ptr<ui::twk_widget_button>> buttons_;
    std::string shownBoard_;
    std::function<void()> onClosed_;
    platform::Scope viewScope_;  // the open view's input sink, back-key layer and deferred work
    platform::Scope scope_;      // work that outlives a view (closing it); the views' whole life
};

}  // namespace services
