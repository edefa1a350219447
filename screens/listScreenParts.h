#pragma once
// The parts of the list screens (mode selection, statistics, settings, help, rules): the
// translucent navigation bar with its back button, the scroll view under it, and the grid of
// tiles two to a row that some of them show in that scroll view.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/scroll_view.h"
#include "screens/screenContext.h"
#include "ui/twk_scrollViewTouchFilter.h"
#include "ui/twk_widget_actionButton.h"
#include "ui/twk_widget_navigationBar.h"

namespace screens::kit {

// The navigation bar's height on every list screen.
inline constexpr double kListBarHeight = 90;

// The bar at `top`: 90 high, white at alpha 30, the title in the medium font at size 48 in white,
// and the back button (id "back"): 90 x 90, a white image fully transparent, (0, 0, 0, 25) while
// pressed, with the back icon at 60 x 60. The caller adds its handlers.
ui::twk_widget_navigationBar::Options listBarOptions(const screenContext& context,
                                                     const std::string& title, double top);
// The same bar made, its back button calling `onBack`.
std::unique_ptr<ui::twk_widget_navigationBar> makeListBar(const screenContext& context, double top,
                                                          const std::string& title,
                                                          std::function<void()> onBack);

// A full-width scroll view from top + 90 (under the bar) down to `bottomMargin` above the bottom
// of the content: vertical only, no scroll bar, no background, named "scrollView".
std::shared_ptr<platform::ScrollView> makeListScroll(const screenContext& context, double top,
                                                     double bottomMargin = 0);

// The look of the list tiles: the shared transparent image, pressed the shared half-white image
// tinted (100, 100, 100, 255).
ui::twk_widget_actionButton::Appearance tileDefaultAppearance(const screenContext& context);
ui::twk_widget_actionButton::Appearance tilePressedAppearance(const screenContext& context);

// Tiles two to a row in a list screen's scroll view, left to right, then row by row. Each tile is
// a cell half the content width wide and `tileHeight` high: a group centred in the cell holding
// the tile's action button (the whole cell) and whatever the screen adds. A touch that moves more
// than 10 units from where it began on a tile becomes a scroll (ui::twk_scrollViewTouchFilter);
// a release on a tile calls onRelease with it. The grid owns its tiles; clear() or its end
// destroys their buttons and removes their groups.
class tileGrid {
  public:
    struct tile {
        std::string id;
        std::shared_ptr<platform::Group> group;
        std::unique_ptr<ui::twk_widget_actionButton> button;
        ui::twk_scrollViewTouchFilter touches;
    };
    struct Options {
        const screenContext* context = nullptr;            // required
        std::shared_ptr<platform::ScrollView> scrollView;  // required: the tiles go into it
        double tileHeight = 280;
        std::function<void(tile&)> onRelease;  // required
    };
    // std::invalid_argument without a context, a scroll view or onRelease.
    explicit tileGrid(Options options);
    ~tileGrid();
    tileGrid(const tileGrid&) = delete;
    tileGrid& operator=(const tileGrid&) = delete;

    double tileWidth() const;
    // The button options of a tile: its id, the cell's size, the list tiles' looks with the skin
    // icon at 80 x 80, the configuration's text defaults. The screen adds the rest.
    ui::twk_widget_actionButton::Options buttonOptions(const std::string& id,
                                                       const std::string& icon) const;
    // Adds the next tile, its group named `groupName`; with isSwitch the button is an action
    // button switch. The options' parent view and onEvent are the grid's.
    tile& add(ui::twk_widget_actionButton::Options options, const std::string& groupName,
              bool isSwitch = false);
    // The tile of that id, or null.
    tile* find(const std::string& id) const;
    void clear();

  private:
    void onEvent(const ui::twk_widget_actionButton::Event& event, tile& target);

    Options options_;
    std::vector<std::unique_ptr<tile>> tiles_;
};

}  // namespace screens::kit
