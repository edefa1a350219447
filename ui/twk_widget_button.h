#pragma once
// twk_widget_button: the basic tappable widget. A stack of images, one per look (default, over,
// selected, disabled), an optional bitmap-text label and a transparent hit box that takes the
// touches. It tracks one touch from press to release, shows the over look while the finger is on
// it, and reports the press, the release or every touch event to its owner (see
// twk_widgetTouch.h for the touch model the whole button family shares).
//
// The view holds, bottom to top: the hit box (width x height, fully transparent, taking touches),
// the default, over, selected and disabled images (each only when its look names a file; all but
// the default hidden at first) and the label. The selected image lies above the default and over
// images, so a selected button keeps its selected look while pressed.
//
// On the finger's moves and at the release the button counts as touched where the default
// image's screen bounds hold the point. The button makes no sound of its own: owners play theirs
// from onPress or onRelease.
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/image.h"
#include "platform/shapes.h"
#include "ui/twk_bitmapText.h"
#include "ui/twk_widgetBase.h"
#include "ui/twk_widgetTouch.h"

namespace ui {

class twk_widget_button : public twk_widgetBase {
  public:
    using Event = twk_widgetTouchEvent<twk_widget_button>;
    using Handler = std::function<void(const Event&)>;

    // One look. A look that is not given counts as one with every field absent.
    struct Appearance {
        std::optional<std::string> imageFile = std::nullopt;  // none: no image for this look
        std::optional<double> width = std::nullopt;           // none: the button's
        std::optional<double> height = std::nullopt;
        // 3 or 4 components 0..255 (alpha 255 when absent). None: untinted.
        std::optional<std::vector<double>> color = std::nullopt;
        std::optional<std::vector<double>> labelColor = std::nullopt;
    };

    struct Options {
        std::shared_ptr<platform::Group> parentView = nullptr;  // none: not inserted
        std::string id = "button";
        nlohmann::json data = nullptr;  // any value the owner attaches
        double x = 0;                   // the button's centre in its parent
        double y = 0;
        std::optional<double> width = std::nullopt;        // required
        std::optional<double> height = std::nullopt;       // required
        std::optional<std::string> label = std::nullopt;   // none: no label
        std::optional<std::string> fontId = std::nullopt;  // none: the default bitmap text's
        double fontSize = 24;
        double labelHorizontalOffset = 0;
        double labelVerticalOffset = 0;
        Appearance defaultAppearance = {};  // its imageFile is required
        Appearance overAppearance = {};
        Appearance selectedAppearance = {};
        Appearance disabledAppearance = {};
        Handler onPress = nullptr;    // a touch begins on the button
        Handler onRelease = nullptr;  // a touch that began on it ends on it
        Handler onEvent = nullptr;    // every touch event, when neither of the above is given
        // Fills what the label's options leave out (font, colour; the screens pass their
        // configuration's default bitmap-text options). Null: no defaults.
        const nlohmann::json* bitmapTextDefaults = nullptr;
    };

    // Builds the button and inserts its view into parentView. A missing width, height or default
    // image is a programming error (std::invalid_argument).
    explicit twk_widget_button(Options options);
    ~twk_widget_button() override;

    // The looks; enabling, selection, position and visibility are the base's.
    void setToDefaultAppearance() override;
    void setToOverAppearance() override;
    void setToDisabledAppearance() override;
    void setToSelectedAppearance() override;
    void setToNotSelectedAppearance() override;

    // Removes the label, the images and the view with its hit box, and forgets the parent.
    // Harmless a second time; the destructor calls it.
    void destroy();

    // "twk_widget_button: id=" and the id.
    std::string toString() const;

    // The parts, for owners that place things relative to them; null when absent or destroyed.
    platform::Image* defaultImage() const { return defaultImage_.get(); }
    platform::Image* overImage() const { return overImage_.get(); }
    platform::Image* selectedImage() const { return selectedImage_.get(); }
    platform::Image* disabledImage() const { return disabledImage_.get(); }
    twk_bitmapText* label() const { return label_.get(); }

  private:
    std::shared_ptr<platform::Image> makeImage(const Appearance& look, double width, double height);
    void colorLabel(const std::optional<std::vector<double>>& color, bool whiteWhenAbsent);
    bool handleTouch(const platform::TouchEvent& event) override;

    Options options_;
    std::shared_ptr<platform::Image> defaultImage_, overImage_, selectedImage_, disabledImage_;
    std::shared_ptr<twk_bitmapText> label_;
    twk_buttonHandlers<twk_widget_button> handlers_;
};

std::ostream& operator<<(std::ostream& out, const twk_widget_button& button);

}  // namespace ui
