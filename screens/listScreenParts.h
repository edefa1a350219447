#pragma once
// What the list screens (mode selection, statistics) share: the navigation bar with the plain
// back button, and the scroll view under it down to the bottom of the screen.
#include <functional>
#include <memory>
#include <string>

#include "lib/ui/twk_widget_navigationBar.h"
#include "platform/scroll_view.h"
#include "screens/screenContext.h"

namespace screens::kit {

// A 90-high bar at `top` titled `title`, its back button (id "back") calling `onBack`.
std::unique_ptr<ui::twk_widget_navigationBar> makeListBar(const screenContext& context, double top,
                                                          const std::string& title,
                                                          std::function<void()> onBack);

// A full-width scroll view from top + 90 to the bottom: vertical only, no scroll bar, no
// background.
std::shared_ptr<platform::ScrollView> makeListScroll(const screenContext& context, double top);

}  // namespace screens::kit
