#pragma once
// twk_scrollViewTouchFilter: follows the touches of one action button that stands in a scroll
// view and hears every touch phase (its onEvent handler), so that a drag scrolls instead of
// pressing the button.
//
// The touch that began on the button is the one it follows. Once that touch has moved more than
// kDragDistance from where it began, in x or in y, the button returns to its default look and
// the touch is handed to the scroll view (the button then hears "cancelled"). release() is true
// only for the end of the followed touch within the button's hit box, while it was still the
// button's; any other touch is ignored.
#include <cstdint>
#include <optional>

#include "platform/scroll_view.h"
#include "ui/twk_widget_actionButton.h"

namespace ui {

class twk_scrollViewTouchFilter {
  public:
    // How far (content units, in x or in y) the touch may move before it becomes a scroll.
    static constexpr double kDragDistance = 10;

    bool release(const twk_widget_actionButton::Event& event, twk_widget_actionButton& button,
                 platform::ScrollView& scrollView);

  private:
    std::optional<int64_t> began_;
};

}  // namespace ui
