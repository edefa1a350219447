#pragma once
// The screen a game is played on: the layout and animation of a game session (game/gameSession,
// which holds the rules of play). Opened with a gameRequest (screens/sceneRequests.h: the mode,
// its leaderboard, whether to skip the "PLAY!" wait), it starts a session in that mode when
// shown, steps its clock every frame, hands it every word the letter board reports and every
// skip, shows what it decided (score, speed bonus, the timer bar, the next puzzle), and when time
// runs out shows "TIME'S UP!" and opens the game-over screen with the finished session (through
// the full-screen ad screen when the ads manager allows one). Quitting a zen game records it
// with the end-of-game step (services/endOfGame), as the game-over screen does for a timed one.
//
// A timed game whose time is up is finished: the back key then goes straight to the game-over
// screen, which records it. Everything the screen schedules runs under its scope, so nothing
// fires once the screen is gone.
//
// Beyond the rules: keyboard play (a letter key moves the first picker tile with that letter to
// the stage, Backspace sends the last stage letter back, Space reshuffles the picker, Escape is
// the back key) and a pause: when the window loses its focus or the app goes to the background
// during a timed game, the clock stops, a "PAUSED" panel hides the letters and sound stops; a tap
// or a key resumes.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "game/boardController.h"
#include "game/gameSession.h"
#include "game/timerBar.h"
#include "platform/pictures_ahead.h"
#include "platform/shapes.h"
#include "screens/sceneRequests.h"
#include "screens/screenBase.h"
#include "ui/twk_bitmapText.h"
#include "ui/twk_widget_actionButton.h"

namespace screens {

struct scene_gameOptions {
    // Required: what the screen is handed. It must hold the dictionary atlas, the statistics
    // vault, the sound controller and the particle catalogue (std::invalid_argument otherwise).
    const screenContext* context = nullptr;
    // The longest step of the game clock in one frame, in ms: a longer gap between frames (the
    // program was suspended, the window dragged) counts as this much game time.
    double maxFrameStepMs = 100;
};

class scene_game : public screenBase {
  public:
    static constexpr const char* sceneName = "scene_game";

    explicit scene_game(scene_gameOptions options);
    ~scene_game() override;

    // What tests and the player bot read.
    // The session's phase; starting until the session is made.
    game::gamePhase phase() const;
    bool isPaused() const { return paused_; }
    game::boardController* board() const { return board_.get(); }
    game::timerBar* timer() const { return timerBar_.get(); }
    ui::twk_widget_actionButton* skipButton() const { return skip_.get(); }
    const std::shared_ptr<game::gameSession>& session() const { return session_; }

    // Judges a full stage (the board's word callback).
    void judgeWord(const std::string& word);
    // The pause and its end; pause does nothing outside the play phase of a timed game.
    void pause();
    void resume();

  protected:
    void create(const platform::SceneEvent& event) override;
    void onShow(const platform::SceneEvent& event) override;
    void hide(const platform::SceneEvent& event) override;
    bool onBackKeyPressed(const platform::KeyEvent& event) override;

  private:
    void build(const platform::SceneEvent& event);
    void beginStarting();
    void beginPlay();
    void onFrame(double timeMs);
    void onSkip();
    void quit();
    void timeUp();
    void goToGameOver(bool throughAd);
    bool onKey(const platform::KeyEvent& event);
    void showFloatingText(const std::string& text);
    void pulseScore();
    void pulseStep(size_t step);
    std::shared_ptr<ui::twk_widget_actionButton> makeButton(const std::string& id,
                                                            const std::string& label, double x,
                                                            const std::string& icon,
                                                            double iconSize, double iconYOffset,
                                                            std::function<void()> onRelease);
    void slideOut(ui::twk_widget_actionButton& button, double x);
    void playSound(const std::string& id) const;
    std::vector<double> accent() const;
    // The skin's default fonts by size.
    enum class textSize { medium, large, extraLarge };
    const std::string& fontId(textSize size) const;

    scene_gameOptions options_;
    double top_ = 0, width_ = 0, height_ = 0;
    gameRequest request_;
    bool leaving_ = false;
    bool timeUpShown_ = false;
    bool paused_ = false;
    bool soundWasEnabled_ = true;
    std::optional<double> lastFrameMs_;
    std::shared_ptr<game::gameSession> session_;
    std::shared_ptr<platform::Group> playGroup_;
    std::shared_ptr<ui::twk_widget_actionButton> quit_, skip_;
    std::shared_ptr<ui::twk_bitmapText> scoreLabel_, score_, playText_, timeUpText_;
    std::shared_ptr<platform::Rect> separator_;
    std::shared_ptr<platform::Group> pausePanel_;
    std::unique_ptr<game::timerBar> timerBar_;
    std::unique_ptr<game::boardController> board_;
    // The game over's pictures, decoded while the time up is shown.
    std::shared_ptr<platform::PicturesAhead> gameOverAhead_;  // handed on with the request
    platform::TimerHandle gameOverTimer_;
    // Scope of the "PLAY!" wait, the move after time up, the clock, the keys and the pause
    // events: ended when the screen is left.
    platform::Scope playScope_;
};

}  // namespace screens
