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

#include "lib/ui/twk_bitmapText.h"
#include "lib/ui/twk_widget_actionButton.h"
#include "lib/ui/twk_widget_navigationBar.h"
#include "platform/scroll_view.h"
#include "screens/infoScreenParts.h"
#include "screens/screenBase.h"

namespace screens {

class scene_help : public screenBase {
  public:
    // Needs the sound controller of the services (std::invalid_argument without it).
    explicit scene_help(const screenContext& context);
    ~scene_help() override;

    static constexpr double kTileHeight = 280;

  protected:
    void create(const platform::SceneEvent& event) override;
    void destroy(const platform::SceneEvent& event) override;
    bool onBackKeyPressed(const platform::KeyEvent&) override;

  private:
    struct Tile {
        std::string modeId;
        std::shared_ptr<platform::Group> group;
        std::unique_ptr<ui::twk_widget_actionButton> button;
        std::vector<std::shared_ptr<ui::twk_bitmapText>> texts;
        tileTouchFilter touches;
    };
    void addTile(const std::string& modeId, const std::string& title, const std::string& icon);
    void onTileEvent(const ui::twk_widget_actionButton::Event& event, Tile& tile);
    void backStep();
    void tearDown();

    std::unique_ptr<ui::twk_widget_navigationBar> navigationBar_;
    std::shared_ptr<platform::ScrollView> scrollView_;
    std::vector<std::unique_ptr<Tile>> tiles_;
};

}  // namespace screens
