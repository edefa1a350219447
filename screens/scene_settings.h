#pragma once
// scene_settings: the sound switch, the maker's other apps and a message to support, under a bar
// titled "Settings". Parameter: backSceneName (required), the scene the back button and the back
// key open.
//
// The items stand in a grid of cells half the content width wide and 200 high: "Sound" and "More
// Games" in the first row, "Contact Us" alone at the left of the second. The sound switch is
// selected while sound is off. Toggling it tells the sound controller at once and sets
// isSoundEnabled in the options vault in memory; the vault is written to its file when the
// screen is hidden. A touch that moves more than 10 units from where it began on an item becomes
// a scroll and does nothing else.
#include <memory>
#include <string>
#include <vector>

#include "platform/scroll_view.h"
#include "screens/listScreenParts.h"
#include "screens/screenBase.h"
#include "ui/twk_widget_actionButton.h"
#include "ui/twk_widget_navigationBar.h"

namespace screens {

class scene_settings : public screenBase {
  public:
    // Needs the options vault, the sound controller and the more-games linker of the services
    // (std::invalid_argument naming the one missing).
    explicit scene_settings(const screenContext& context);
    ~scene_settings() override;

    // Cell of the grid of items.
    static constexpr double kCellHeight = 200;

    // The button of an item ("sound", "moreGames", "contactUs"), or null.
    ui::twk_widget_actionButton* item(const std::string& id) const;

  protected:
    void create(const platform::SceneEvent& event) override;
    void hide(const platform::SceneEvent& event) override;
    bool onBackKeyPressed(const platform::KeyEvent&) override;

  private:
    void addItem(const std::string& id, const std::string& label, const std::string& icon,
                 bool isSwitch);
    void onItemReleased(kit::tileGrid::tile& item);
    void backStep();

    std::string backSceneName_;
    std::unique_ptr<ui::twk_widget_navigationBar> navigationBar_;
    std::shared_ptr<platform::ScrollView> scrollView_;
    std::unique_ptr<kit::tileGrid> items_;
};

}  // namespace screens
