#pragma once
// scene_help: the index of the explanations, a two-by-two grid of tiles under a bar titled
// "Help", one tile per game mode. Classic opens the tutorial, the other modes their rules; both
// come back here ("scene_help" as their back and continue targets). The back button and the back
// key open the main menu. A tile opens its screen once: its button is disabled on release, and the
// screen is built anew (all tiles enabled) whenever it is shown again. A touch that moves more than
// 10 units from where it began on a tile becomes a scroll and opens nothing.
#include <memory>
#include <string>
#include <vector>

#include "platform/scroll_view.h"
#include "screens/listScreenParts.h"
#include "screens/screenBase.h"
#include "ui/twk_bitmapText.h"
#include "ui/twk_widget_actionButton.h"
#include "ui/twk_widget_navigationBar.h"

namespace screens {

class scene_help : public screenBase {
  public:
    // Needs the sound controller of the services (std::invalid_argument without it).
    explicit scene_help(const screenContext& context);
    ~scene_help() override;

    static constexpr double kTileHeight = 280;

  protected:
    void create(const platform::SceneEvent& event) override;
    bool onBackKeyPressed(const platform::KeyEvent&) override;

  private:
    void addTile(const std::string& modeId, const std::string& title, const std::string& icon);
    // Opens the tile's tutorial or rules, once.
    void open(kit::tileGrid::tile& tile);
    void backStep();

    std::unique_ptr<ui::twk_widget_navigationBar> navigationBar_;
    std::shared_ptr<platform::ScrollView> scrollView_;
    std::unique_ptr<kit::tileGrid> tiles_;
    std::vector<std::shared_ptr<ui::twk_bitmapText>> texts_;
};

}  // namespace screens
