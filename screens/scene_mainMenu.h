#pragma once
// The hub: the title, the pulsing play button, the game-service row when the store has one, the
// bottom row (rate, settings, statistics, help) and, with enableTestMenu, a column of shortcuts
// for people and scripts. The back key leaves the program.
#include <memory>
#include <string>
#include <vector>

#include "lib/ui/twk_bitmapText.h"
#include "lib/ui/twk_widget_actionButton.h"
#include "lib/ui/twk_widget_button.h"
#include "platform/image.h"
#include "screens/screenBase.h"
#include "screens/wordDefinitionLink.h"

namespace screens {

class scene_mainMenu : public screenBase {
  public:
    explicit scene_mainMenu(const screenContext& context);
    ~scene_mainMenu() override;

    // The labels of the test menu's buttons, top to bottom.
    static const std::vector<std::string>& testMenuLabels();

  protected:
    void create(const platform::SceneEvent& event) override;
    void onShow(const platform::SceneEvent& event) override;
    void destroy(const platform::SceneEvent& event) override;
    bool onBackKeyPressed(const platform::KeyEvent& event) override;

  private:
    void onRelease(const ui::twk_widget_actionButton::Event& event);
    void onTestButton(const std::string& label);
    void startGameFromTestMenu(const std::string& modeId);
    void clearAll();

    double top_ = 0;
    std::vector<std::shared_ptr<ui::twk_bitmapText>> titleLines_;
    std::vector<std::unique_ptr<ui::twk_widget_actionButton>> buttons_;
    std::shared_ptr<platform::Image> gameServiceLogo_;
    std::vector<std::unique_ptr<ui::twk_widget_button>> testButtons_;
    std::unique_ptr<wordDefinitionView> definition_;
};

}  // namespace screens
