/*
 * Shows one look of a two-state button by making that look's image visible and hiding the other
 * looks' images, separately for the background and the icon. The appearance setters pair showOnly,
 * which handles the images, with placeLabel, which handles the label. Deselecting runs the default
 * look, and the constructor applies that look once the base has been built.
 */
#include "ui/twk_widget_actionButtonSwitch.h"

#include <optional>
#include <utility>
#include <vector>

namespace ui {

twk_widget_actionButtonSwitch::twk_widget_actionButtonSwitch(Options options)
    : twk_widget_actionButton(std::move(options)) {
    objectType = "twk_widget_actionButtonSwitch";
    // The base applied its own default look while it was being built; the selected images were
    // hidden from the start, so this only repeats it with the switch's rule.
    setToDefaultAppearance();
}

void twk_widget_actionButtonSwitch::showOnly(Look look) {
    const Appearance& a = appearance(look);
    const auto apply = [look](auto imageOf, const std::optional<std::vector<double>>& color) {
        platform::Image* own = imageOf(look);
        // A part without an image for this look is left as it is: if the selected look has an icon
        // but no background, the icon changes and the current background stays visible.
        if (own == nullptr) {
            return;
        }
        own->isVisible = true;
        // Without a colour the image keeps whatever tint it already has.
        if (color) {
            twk_tintImage(*own, *color);
        }
        for (Look other : {defaultLook, overLook, selectedLook, disabledLook}) {
            if (platform::Image* image = imageOf(other); other != look && image != nullptr) {
                image->isVisible = false;
            }
        }
    };
    apply([this](Look l) { return backgroundImage(l); }, a.backgroundImage.color);
    apply([this](Look l) { return iconImage(l); }, a.iconImage.color);
}

void twk_widget_actionButtonSwitch::setToDefaultAppearance() {
    showOnly(defaultLook);
    placeLabel(defaultLook, true);
}

void twk_widget_actionButtonSwitch::setToSelectedAppearance() {
    showOnly(selectedLook);
    placeLabel(selectedLook, false);
}

void twk_widget_actionButtonSwitch::setToNotSelectedAppearance() {
    setToDefaultAppearance();
}

std::string twk_widget_actionButtonSwitch::toString() const {
    return "twk_widget_actionButtonSwitch: id=" + id;
}

std::ostream& operator<<(std::ostream& out, const twk_widget_actionButtonSwitch& button) {
    return out << button.toString();
}

}  // namespace ui
