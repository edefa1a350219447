#pragma once
// twk_widget_actionButton: the button most screens use. Each look has a background image and an
// icon of its own, each sized, placed and tinted separately, and a label whose colour and
// position change with the look. The touch model is the button family's (twk_widgetTouch.h),
// with the finger judged against the hit box: a touch released anywhere within width x height
// releases the button, whatever its images show, so an action button needs no default image.
//
// The view holds, bottom to top: the background group (default, over, selected and disabled
// backgrounds), the icon group (the four icons in the same order), the hit box (width x height,
// fully transparent, taking touches) and the label, a bitmap text or, with useBitmapFont false, a
// system-font text. Images other than the defaults start hidden; the default look is applied at
// the end of construction.
//
// Each look treats the backgrounds and the icons alike, and each only when that look has its
// own image for it: default shows its image, tints it and hides the over and disabled ones; over
// shows its image and hides the disabled one (the default stays, covered); disabled shows its
// image and hides the over one; selected shows its image; not selected hides it. The label takes
// the look's offsets and colour: a bitmap label turns white when the default, over or selected
// look has no colour, keeps its colour for a disabled look without one; a system-font label
// keeps its colour whenever the look has none.
//
// The owners set the derived kinds apart by objectType (the switch carries its own).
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
#include "ui/twk_text.h"
#include "ui/twk_widgetBase.h"
#include "ui/twk_widgetTouch.h"

namespace ui {

class twk_widget_actionButton : public twk_widgetBase {
  public:
    using Event = twk_widgetTouchEvent<twk_widget_actionButton>;
    using Handler = std::function<void(const Event&)>;

    struct BackgroundImage {
        std::optional<std::string> file = std::nullopt;  // none: no background for this look
        std::optional<double> width = std::nullopt;      // none: the button's
        std::optional<double> height = std::nullopt;
        // 3 or 4 components 0..255 (alpha 255 when absent). None: untinted.
        std::optional<std::vector<double>> color = std::nullopt;
    };
    struct IconImage {
        std::optional<std::string> file = std::nullopt;  // none: no icon for this look
        std::optional<double> width = std::nullopt;      // none: the button's
        std::optional<double> height = std::nullopt;
        std::optional<std::vector<double>> color = std::nullopt;
        std::optional<double> xOffset = std::nullopt;  // none: the button's iconImageXOffset
        std::optional<double> yOffset = std::nullopt;  // none: the button's iconImageYOffset
    };
    // One look; a look or a part of one that is not given counts as all fields absent.
    struct Appearance {
        BackgroundImage backgroundImage = {};
        IconImage iconImage = {};
        std::optional<std::vector<double>> labelColor = std::nullopt;
        std::optional<double> labelXOffset = std::nullopt;  // none: the button's labelXOffset
        std::optional<double> labelYOffset = std::nullopt;
    };

    struct Options {
        std::shared_ptr<platform::Group> parentView = nullptr;  // none: not inserted
        std::string id = "button";
        nlohmann::json data = nullptr;  // any value; handlers read it from the event's target
        double x = 0;                   // the centre in the parent
        double y = 0;
        std::optional<double> width = std::nullopt;       // required
        std::optional<double> height = std::nullopt;      // required
        std::optional<std::string> label = std::nullopt;  // none: no label
        // A bitmap font id, or with useBitmapFont false a system font; none: the default text
        // options' font.
        std::optional<std::string> fontId = std::nullopt;
        double fontSize = 24;
        bool useBitmapFont = true;
        double labelXOffset = 0;
        double labelYOffset = 0;
        double iconImageXOffset = 0;
        double iconImageYOffset = 0;
        Appearance defaultAppearance = {};
        Appearance overAppearance = {};
        Appearance selectedAppearance = {};
        Appearance disabledAppearance = {};
        Handler onPress = nullptr;    // a touch begins on the button
        Handler onRelease = nullptr;  // a touch that began on it ends within the hit box
        Handler onEvent = nullptr;    // every touch event, when neither of the above is given
        // Fill what the label's options leave out (the screens pass their configuration's
        // default bitmap-text and text options). Null: no defaults.
        const nlohmann::json* bitmapTextDefaults = nullptr;
        const nlohmann::json* textDefaults = nullptr;
    };

    struct SetLabelOptions {
        std::optional<std::string> label = std::nullopt;  // none: ""
    };

    // Builds the button, applies the default look and inserts the view into parentView. A
    // missing width or height is a programming error (std::invalid_argument).
    explicit twk_widget_actionButton(Options options);
    ~twk_widget_actionButton() override;

    // The looks; enabling, selection, position and visibility are the base's.
    void setToDefaultAppearance() override;
    void setToOverAppearance() override;
    void setToDisabledAppearance() override;
    void setToSelectedAppearance() override;
    void setToNotSelectedAppearance() override;

    // Replaces the label's text (nothing without a label).
    void setLabel(const SetLabelOptions& options);

    // Removes the label, the icons and their group, the backgrounds and their group, and the
    // view with its hit box; forgets the parent. Harmless a second time; the destructor calls it.
    void destroy();

    // "twk_widget_button: id=" and the id.
    std::string toString() const;

    std::string objectType = "twk_widget_actionButton";
    bool useBitmapFont = true;

    enum Look { defaultLook = 0, overLook, selectedLook, disabledLook };
    // The parts; null when absent or destroyed.
    platform::Group* backgroundGroup() const { return backgroundGroup_.get(); }
    platform::Group* iconGroup() const { return iconGroup_.get(); }
    platform::Image* backgroundImage(Look look) const { return backgrounds_[look].get(); }
    platform::Image* iconImage(Look look) const { return icons_[look].get(); }
    twk_bitmapText* bitmapLabel() const { return bitmapLabel_.get(); }
    twk_text* textLabel() const { return textLabel_.get(); }
    // Whichever label there is.
    platform::DisplayObject* label() const;

  protected:
    const Appearance& appearance(Look look) const;
    // Shows a look's background and icon by the rules above.
    void showImages(Look look);
    void hideImages(Look look);
    // Colours the label with the look's colour (white when `whiteWhenAbsent` and the label is a
    // bitmap text) and moves it to the look's offsets.
    void placeLabel(Look look, bool whiteWhenAbsent);

  private:
    std::shared_ptr<platform::Image> makeImage(const std::optional<std::string>& file,
                                               std::optional<double> width,
                                               std::optional<double> height, double xOffset,
                                               double yOffset, platform::Group& into);
    bool handleTouch(const platform::TouchEvent& event) override;

    Options options_;
    std::shared_ptr<platform::Group> backgroundGroup_, iconGroup_;
    std::shared_ptr<platform::Image> backgrounds_[4], icons_[4];
    std::shared_ptr<twk_bitmapText> bitmapLabel_;
    std::shared_ptr<twk_text> textLabel_;
    twk_buttonHandlers<twk_widget_actionButton> handlers_;
};

std::ostream& operator<<(std::ostream& out, const twk_widget_actionButton& button);

}  // namespace ui
