#pragma once
// twk_widget_actionButtonSwitch: an action button with two visible states. Its selected look
// replaces the default look instead of being laid over it, so one button shows, say, a sound-on
// or a sound-off icon. The options, parts and touch model are the action button's; only two
// looks differ, each for the backgrounds and the icons alike and each only when that look has
// its own image for the part:
//
// - default shows and tints the default image and hides the over, selected and disabled ones;
//   the label as for the action button;
// - selected shows and tints the selected image and hides the default, over and disabled ones;
//   the label takes the selected offsets and the selected colour, keeping its colour when the
//   look has none.
//
// Deselecting applies the default look. The switch never flips itself: a touch that ends shows
// the default look, so a selected switch looks deselected after every touch until its owner
// applies the selected look again (setIsSelected or toggleIsSelected, usually from onRelease).
// There is no label text to change after construction.
#include <ostream>
#include <string>

#include "ui/twk_widget_actionButton.h"

namespace ui {

class twk_widget_actionButtonSwitch : public twk_widget_actionButton {
  public:
    using Options = twk_widget_actionButton::Options;

    // As the action button's; objectType is "twk_widget_actionButtonSwitch".
    explicit twk_widget_actionButtonSwitch(Options options);

    void setToDefaultAppearance() override;
    void setToSelectedAppearance() override;

    void setLabel(const SetLabelOptions& options) = delete;

    // "twk_widget_actionButtonSwitch: id=" and the id.
    std::string toString() const;

  private:
    // Deselecting shows the default look; not part of the switch's own interface.
    void setToNotSelectedAppearance() override;
    // Shows the look's own image of each part and hides the other three of that part.
    void showOnly(Look look);
};

std::ostream& operator<<(std::ostream& out, const twk_widget_actionButtonSwitch& button);

}  // namespace ui
