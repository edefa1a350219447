#pragma once
// The end of a timed game, opened with a gameOverRequest (screens/sceneRequests.h: the finished
// game session and how it was started): the word that was on the board with the other words its
// letters make and its definition, the stars earned, the score with "New" above the stored best and
// the personal best, and the row of menu, share, leaderboard and play buttons. Building it records
// the game with the end-of-game step (services/endOfGame: statistics, scores, achievements; once
// per game); showing it runs the entrance, then renders the share picture. Leaving it (menu
// button or back key) asks the cross-promotion controller whether its interstitial comes before
// the main menu; without a controller (an error line) it goes straight to the menu.
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "game/wordDefinitionPopover.h"
#include "platform/image.h"
#include "platform/pictures_ahead.h"
#include "platform/shapes.h"
#include "screens/sceneRequests.h"
#include "screens/screenBase.h"
#include "services/twk_sharePopover.h"
#include "ui/twk_bitmapText.h"
#include "ui/twk_widget_actionButton.h"
#include "ui/twk_widget_button.h"

namespace screens {

class scene_gameOver : public screenBase {
  public:
    explicit scene_gameOver(const screenContext& context);
    ~scene_gameOver() override;

    static constexpr const char* kShareFileName = "shareSnapshot.png";
    // When the share picture is rendered, after the screen is shown: the entrance is over. Its
    // file is encoded and written off the frame; sharing and leaving wait for it.
    static constexpr double kSharePictureAtMs = 1700;
    // Waits until the share picture's file, once rendered, is written (logging why not, when it
    // was not); at once when none is being written.
    void waitForSharePicture();
    static constexpr const char* kShareMessage =
        "Can you beat my score? Get the app now! #BriskTileWords";

    // The pictures, particle pictures and fonts the screen shows, to be decoded ahead while the
    // game's time up is shown (platform/pictures_ahead.h).
    static platform::PicturesAhead::Options picturesAhead(const screenContext& context);
    // The line under the word: "or 1 other word.", "or 2 other words.", ...
    static std::string otherWordsText(int others);

    // Whether this build of the screen showed "New".
    bool showsNewMark() const { return newText_ != nullptr; }
    // The definition popover opened last (it may have closed since), or null.
    const game::wordDefinitionPopover* definitionPopover() const { return definition_.get(); }

  protected:
    void create(const platform::SceneEvent& event) override;
    void onShow(const platform::SceneEvent& event) override;
    void hide(const platform::SceneEvent& event) override;
    void destroy(const platform::SceneEvent& event) override;
    bool onBackKeyPressed(const platform::KeyEvent& event) override;

  private:
    void buildButtonRow();
    void buildWordSection();
    void buildStars();
    void buildScore(bool forceNew);
    void startScoreEffects();
    void recordStatistics();
    void renderSharePicture();
    // The pictures the share picture draws from their pixels (its backdrop, the large font's
    // atlas), which the window freed once it had made their textures.
    std::vector<std::shared_ptr<platform::Picture>> sharePicturePixels() const;
    void hideForEntrance();
    // The name the particle catalogue registers the entry of that key under.
    std::string particleType(const std::string& key) const;
    void runEntrance();
    void onRelease(const ui::twk_widget_actionButton::Event& event);
    void leave();
    void share();
    void openDefinition();

    void fadeIn(const std::shared_ptr<platform::DisplayObject>& object, double atMs, double timeMs,
                float fromDy = 0, double moveMs = 0);
    void growIn(const std::shared_ptr<platform::DisplayObject>& object, double atMs,
                float fromScale, double timeMs, std::function<void()> then = nullptr);

    gameOverRequest request_;
    std::shared_ptr<game::gameSession> game_;
    std::string modeId_;
    double top_ = 70;
    bool sharing_ = false;
    bool gameService_ = false;
    bool sharePictureRendered_ = false;
    std::future<std::string> sharePictureWritten_;
    bool leaving_ = false;

    std::shared_ptr<platform::Group> particleLayer_, buttonRow_, wordSection_, starSection_,
        scoreSection_;
    std::vector<std::unique_ptr<ui::twk_widget_actionButton>> buttons_;
    std::vector<std::unique_ptr<ui::twk_widget_button>> tiles_;
    std::unique_ptr<ui::twk_widget_actionButton> definitionButton_;
    std::shared_ptr<ui::twk_bitmapText> couldHaveMade_, otherWords_, nextStar_, scoreLabel_,
        scoreText_, newText_, personalBest_;
    std::vector<std::shared_ptr<platform::Image>> stars_;
    std::shared_ptr<platform::Image> shareBackdrop_;  // held from the build: decoded ahead
    int starsEarned_ = 0;

    std::unique_ptr<game::wordDefinitionPopover> definition_;
    std::unique_ptr<services::twk_sharePopover> sharePopover_;
};

}  // namespace screens
