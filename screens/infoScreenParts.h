#pragma once
// What the list-style screens (settings, help, rules, tutorial) build the same way: image paths of
// the skin and of the shared images, the skin's medium bitmap font, the translucent navigation bar
// with its back button, the scroll view under it, the fade between screens, the click sound and
// the hand-over of a drag that began on a tile to the scroll view.
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "lib/ui/twk_widget_actionButton.h"
#include "lib/ui/twk_widget_navigationBar.h"
#include "platform/scroll_view.h"
#include "screens/screenContext.h"

namespace screens {

// The navigation bar's height on every list-style screen.
inline constexpr double kListBarHeight = 90;
// The fade between screens, ms.
inline constexpr double kScreenFadeMs = 250;
// How far (in x or in y) a touch that began on a tile may move before it becomes a scroll.
inline constexpr double kDragToScrollDistance = 10;

// The actual content width and height.
double contentWidth(const screenContext& context);
double contentHeight(const screenContext& context);

// "<skin images folder><name>" and "<shared images folder><name>".
std::string skinImage(const screenContext& context, const std::string& name);
std::string sharedImage(const screenContext& context, const std::string& name);
// The skin's default normal medium bitmap font id.
std::string mediumFontId(const screenContext& context);

// A service the screen cannot work without: the service, or std::invalid_argument naming it.
template <class Service>
Service& requiredService(const std::unique_ptr<Service>& service, const char* what) {
    if (!service) {
        throw std::invalid_argument(std::string("this screen needs the service ") + what);
    }
    return *service;
}

// A scene parameter that must be a string: its value, or std::invalid_argument naming it.
std::string requiredTextParameter(const nlohmann::json& params, const std::string& key);

// The bar of the list-style screens: 90 high, white at alpha 30, the title in the medium font at
// size 48 in white, and the back button (id "back"): 90 x 90, a white image fully transparent,
// (0, 0, 0, 25) while pressed, with the back icon at 60 x 60. The caller adds its handlers.
ui::twk_widget_navigationBar::Options listNavigationBarOptions(const screenContext& context,
                                                               const std::string& title,
                                                               double topOffset);

// A scroll view from `top` down by `height`, full width, vertical only, no scroll bar, no
// background, at (0, top).
std::shared_ptr<platform::ScrollView> makeListScrollView(const screenContext& context, double top,
                                                         double height);

// The look of the grid tiles: the shared transparent image, pressed the shared half-white image
// tinted (100, 100, 100, 255).
ui::twk_widget_actionButton::Appearance tileDefaultAppearance(const screenContext& context);
ui::twk_widget_actionButton::Appearance tilePressedAppearance(const screenContext& context);

// When a touch that began on the tile has moved more than kDragToScrollDistance in x or in y,
// the tile returns to its normal look and the touch is handed to the scroll view (the tile then
// receives "cancelled"). True when it was handed over.
bool handDragToScrollView(const ui::twk_widget_actionButton::Event& event,
                          ui::twk_widget_actionButton& tile, platform::ScrollView& scrollView);

// Follows the touches of one tile in a scroll view (a button that receives every touch phase):
// a drag is handed to the scroll view (handDragToScrollView); release() is true only for the end
// of the touch that began on the tile, within its hit box, while it was still the tile's.
class tileTouchFilter {
  public:
    bool release(const ui::twk_widget_actionButton::Event& event, ui::twk_widget_actionButton& tile,
                 platform::ScrollView& scrollView);

  private:
    std::optional<int64_t> began_;
};

// Plays "menuTransition" through the sound controller.
void playMenuTransition(const screenContext& context);

// Opens a message to support: to the configuration's support address, the subject the app's name
// followed by " App Feedback", no body. On the windowsPhone store the native host is asked with
// the event "C2N_SendMail"; elsewhere the platform's mail composer (on the desktop, the mailto:
// link) opens it. False, with a log line, when no composer could be opened.
bool sendFeedbackMail(const screenContext& context);

// Opens `sceneName` with the screens' 250 ms fade and the given parameters.
void openWithFade(const screenContext& context, const std::string& sceneName,
                  nlohmann::json params = nullptr);

}  // namespace screens
