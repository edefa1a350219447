#pragma once
// The choice of a game mode: a bar titled "Select Game Mode" over a scrolling two-by-two grid of
// mode tiles (name, icon, stars earned, best score). A tile starts the mode's game, or first its
// rules while they have not been viewed; a drag that starts on a tile scrolls the grid instead.
#include <memory>
#include <string>
#include <vector>

#include "platform/image.h"
#include "platform/scroll_view.h"
#include "screens/listScreenParts.h"
#include "screens/screenBase.h"
#include "ui/twk_bitmapText.h"
#include "ui/twk_widget_actionButton.h"
#include "ui/twk_widget_navigationBar.h"

namespace screens {

class scene_selectGameMode : public screenBase {
  public:
    explicit scene_selectGameMode(const screenContext& context);
    ~scene_selectGameMode() override;

    // Mode ids in grid order.
    static const std::vector<std::string>& modeIds();

  protected:
    void create(const platform::SceneEvent& event) override;
    bool onBackKeyPressed(const platform::KeyEvent& event) override;

  private:
    void choose(ui::twk_widget_actionButton& tile);
    void back();

    std::unique_ptr<ui::twk_widget_navigationBar> bar_;
    std::shared_ptr<platform::ScrollView> scroll_;
    std::unique_ptr<kit::tileGrid> tiles_;
};

}  // namespace screens
