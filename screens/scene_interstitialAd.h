#pragma once
// A short waiting screen between the end of a game and the next screen, behind which the
// interstitial ad is shown.
//
// Parameter `nextScene`: the scene to move to (no effect) when the wait is over, with the typed
// request this screen was opened with (the game over's finished game). Without ads the
// screen continues at once. With ads it counts down "CONTINUE IN ... 7" to 0, one step a second,
// asks for the interstitial 200 ms after it is shown, and continues at once when the ad reports
// itself on screen. Opened without `nextScene` it logs "Can't continue, no next scene was
// specified!" and moves to the main menu rather than stay on a screen that cannot be left. The
// back key is consumed and does nothing.
#include <any>
#include <memory>
#include <optional>
#include <string>

#include "platform/timers.h"
#include "screens/screenBase.h"

namespace ui {
class twk_bitmapText;
}

namespace screens {

class scene_interstitialAd : public screenBase {
  public:
    static constexpr int kCountdownStart = 7;
    static constexpr double kTickMs = 1000;
    static constexpr double kAdDelayMs = 200;
    // Where the screen goes when it was given no next scene.
    static constexpr const char* kFallbackScene = "scene_mainMenu";

    explicit scene_interstitialAd(const screenContext& context);
    ~scene_interstitialAd() override;

    int count() const { return count_; }

  protected:
    void create(const platform::SceneEvent& event) override;
    void onShow(const platform::SceneEvent& event) override;
    void hide(const platform::SceneEvent& event) override;
    void destroy(const platform::SceneEvent& event) override;
    bool onBackKeyPressed(const platform::KeyEvent&) override { return true; }

  private:
    void continueOn();
    services::adsManager* ads() const;

    std::optional<std::string> nextScene_;
    std::any nextRequest_;  // handed on to the next scene
    std::shared_ptr<ui::twk_bitmapText> countdownText_;
    platform::TimerHandle countdown_{};
    int count_ = kCountdownStart;
    bool continued_ = false;
};

}  // namespace screens
