#pragma once
// The hub: the title, the pulsing play button, the game-service row when the store has one, the
// bottom row (rate, settings, statistics, help), the cross-promotion peek image in the top-left
// corner (below the banner) and, with enableTestMenu, a column of shortcuts for people and
// scripts. The back key shows the cross-promotion interstitial (which then leaves) while its
// offer has not been accepted, and otherwise leaves the program. Without a cross-promotion
// controller (an error line) there is no peek image and the back key leaves at once.
#include <memory>
#include <string>
#include <vector>

#include "game/wordDefinitionPopover.h"
#include "platform/image.h"
#include "platform/pictures_ahead.h"
#include "screens/screenBase.h"
#include "ui/twk_bitmapText.h"
#include "ui/twk_widget_actionButton.h"
#include "ui/twk_widget_button.h"

namespace screens {

class scene_mainMenu : public screenBase {
  public:
    explicit scene_mainMenu(const screenContext& context);
    ~scene_mainMenu() override;

    // The test menu's buttons (test_1 to test_7 from the top).
    enum class testMenuItem {
        classicGame,
        lightningGame,
        gameOver,  // a sample finished game of 21 points
        rateUpsell,
        interstitialAd,
        crossPromotion,
        wordDefinition,  // of a random word
    };
    // The pictures and fonts the menu shows, to be decoded ahead while the splash waits
    // (platform/pictures_ahead.h).
    static platform::PicturesAhead::Options picturesAhead(const screenContext& context);
    // Their labels, top to bottom.
    static const std::vector<std::string>& testMenuLabels();
    // The peek image fits inside this square.
    static constexpr double kPeekBounds = 256;
    // The definition popover opened last from the test menu (it may have closed since), or null.
    const game::wordDefinitionPopover* definitionPopover() const { return definition_.get(); }

  protected:
    void create(const platform::SceneEvent& event) override;
    void onShow(const platform::SceneEvent& event) override;
    bool onBackKeyPressed(const platform::KeyEvent& event) override;

  private:
    void onRelease(const ui::twk_widget_actionButton::Event& event);
    void onTestButton(testMenuItem item);
    void openSampleGameOver();
    void openRandomDefinition();
    void startGameFromTestMenu(const std::string& modeId);
    void addPeekImage();

    double top_ = 0;
    std::vector<std::shared_ptr<ui::twk_bitmapText>> titleLines_;
    std::vector<std::unique_ptr<ui::twk_widget_actionButton>> buttons_;
    std::shared_ptr<platform::Image> gameServiceLogo_;
    std::shared_ptr<platform::Image> peek_;
    std::vector<std::unique_ptr<ui::twk_widget_button>> testButtons_;
    std::unique_ptr<game::wordDefinitionPopover> definition_;
};

}  // namespace screens
