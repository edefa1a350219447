/*
 * Builds a button out of up to four backgrounds, four icons and one label, and switches between
 * its looks by toggling visibility, tint and label placement. The constructor makes all the images
 * once; afterwards a look change only alters parts that exist, through showImages() and
 * placeLabel(). Touches arrive in handleTouch(), and the shared touch model calls back into the
 * over and default looks. Parts are held both by the display groups and by the members here, so
 * destroy() has to let go of both.
 */
#include "ui/twk_widget_actionButton.h"

#include <stdexcept>

namespace ui {
namespace {

using Look = twk_widget_actionButton::Look;

// A null image stands for a look without a file, so callers may pass any slot unchecked.
void showLookImage(const std::shared_ptr<platform::Image>& image, bool visible) {
    if (image) {
        image->isVisible = visible;
    }
}

// The empty object is static because a reference to it is returned and has to outlive the call.
const nlohmann::json& defaultsOr(const nlohmann::json* given) {
    static const nlohmann::json none = nlohmann::json::object();
    if (given != nullptr) {
        return *given;
    }
    return none;
}

// The record's value at `key` when it is a number, else `fallback`.
double numberAt(const nlohmann::json& record, const char* key, double fallback) {
    const auto it = record.find(key);
    return it != record.end() && it->is_number() ? it->get<double>() : fallback;
}

// Starts from twk_text's own defaults and overwrites only fields of the right type, so a missing
// or mistyped one keeps its default. An empty font name counts as missing.
twk_text::Options textOptionsFrom(const nlohmann::json& r) {
    twk_text::Options o;
    if (r.contains("text") && r["text"].is_string()) {
        o.text = r["text"].get<std::string>();
    }
    o.x = numberAt(r, "x", o.x);
    o.y = numberAt(r, "y", o.y);
    o.fontSize = numberAt(r, "fontSize", o.fontSize);
    if (r.contains("font") && r["font"].is_string() && !r["font"].get<std::string>().empty()) {
        o.font = r["font"].get<std::string>();
    }
    if (r.contains("fontColor") && r["fontColor"].is_array()) {
        o.fontColor = r["fontColor"].get<std::vector<double>>();
    }
    // A record names the alignment "left", "center" or "right"; another name reads as centred.
    if (r.contains("align") && r["align"].is_string()) {
        const std::string align = r["align"].get<std::string>();
        o.align = align == "left"    ? platform::TextAlign::Left
                  : align == "right" ? platform::TextAlign::Right
                                     : platform::TextAlign::Center;
    }
    return o;
}

}  // namespace

// The base and useBitmapFont read from options before options_ moves it away; they are initialised
// first, and that order has to stay.
twk_widget_actionButton::twk_widget_actionButton(Options options)
    : twk_widgetBase(options.id, options.data),
      useBitmapFont(options.useBitmapFont),
      options_(std::move(options)) {
    // makeImage() dereferences both sizes unchecked and relies on this test.
    if (!options_.width || !options_.height) {
        throw std::invalid_argument("twk_widget_actionButton \"" + id +
                                    "\" needs a width and a height");
    }
    const double width = *options_.width, height = *options_.height;
    handlers_ = {options_.onPress, options_.onRelease, options_.onEvent};

    buildView(options_.x, options_.y, width, height);

    backgroundGroup_ = std::make_shared<platform::Group>();
    backgroundGroup_->name = "backgrounds";
    iconGroup_ = std::make_shared<platform::Group>();
    iconGroup_->name = "icons";
    // Below the hit box, which buildView() inserted.
    view->insert(0, backgroundGroup_);
    // Indices 0 and 1 push the hit box up to 2; the label, inserted later without an index, goes
    // above it.
    view->insert(1, iconGroup_);
    view->addDrawnPart(backgroundGroup_.get());
    view->addDrawnPart(iconGroup_.get());
    // The order sets the stacking: the default images lie lowest, so an over image covers the
    // default one without hiding it. The others must be hidden here because the default look
    // applied below hides only over and disabled images; a selected image would otherwise stay
    // visible.
    for (Look look : {defaultLook, overLook, selectedLook, disabledLook}) {
        const Appearance& a = appearance(look);
        backgrounds_[look] = makeImage(a.backgroundImage.file, a.backgroundImage.width,
                                       a.backgroundImage.height, 0, 0, *backgroundGroup_);
        // A look's own offset replaces the button's, even when it is 0: with iconImageXOffset 10,
        // an absent xOffset gives 10 and an xOffset of 0 gives 0.
        icons_[look] =
            makeImage(a.iconImage.file, a.iconImage.width, a.iconImage.height,
                      a.iconImage.xOffset.value_or(options_.iconImageXOffset),
                      a.iconImage.yOffset.value_or(options_.iconImageYOffset), *iconGroup_);
        if (look != defaultLook) {
            showLookImage(backgrounds_[look], false);
            showLookImage(icons_[look], false);
        }
    }

    // An empty string still makes a label, which setLabel() can fill later; without a label
    // setLabel() has nothing to change.
    if (options_.label) {
        nlohmann::json record = {{"text", *options_.label},
                                 {"x", options_.labelXOffset},
                                 {"y", options_.labelYOffset},
                                 {"fontSize", options_.fontSize}};
        if (options_.defaultAppearance.labelColor) {
            record["fontColor"] = *options_.defaultAppearance.labelColor;
        }
        // The font is put into the record only when given, so that withDefaults() can supply the
        // configured one. The key differs by kind: fontId for a bitmap text, font for a
        // system-font text.
        if (useBitmapFont) {
            if (options_.fontId) {
                record["fontId"] = *options_.fontId;
            }
            record = twk_bitmapText::withDefaults(record, defaultsOr(options_.bitmapTextDefaults));
            auto labelOptions = twk_bitmapText::Options::fromRecord(record);
            bitmapLabel_ = std::make_shared<twk_bitmapText>(labelOptions);
        } else {
            if (options_.fontId) {
                record["font"] = *options_.fontId;
            }
            record = twk_bitmapText::withDefaults(record, defaultsOr(options_.textDefaults));
            textLabel_ = std::make_shared<twk_text>(textOptionsFrom(record));
        }
        platform::DisplayObject* made = label();
        made->name = "label";
        view->insert(bitmapLabel_ ? std::shared_ptr<platform::DisplayObject>(bitmapLabel_)
                                  : std::shared_ptr<platform::DisplayObject>(textLabel_));
        view->addDrawnPart(made);
    }

    // Applied before the view joins the parent, so the button enters the display with its tints
    // and label colour in place.
    setToDefaultAppearance();

    insertIntoParent(options_.parentView);
}

// Tears down here, while this class's members still exist; after an explicit destroy() the call
// returns at once.
twk_widget_actionButton::~twk_widget_actionButton() {
    destroy();
}

std::shared_ptr<platform::Image> twk_widget_actionButton::makeImage(
    const std::optional<std::string>& file, std::optional<double> width,
    std::optional<double> height, double xOffset, double yOffset, platform::Group& into) {
    if (!file) {
        return nullptr;
    }
    platform::Image::Options o;
    o.path = *file;
    o.width = static_cast<float>(width.value_or(*options_.width));
    o.height = static_cast<float>(height.value_or(*options_.height));
    auto image = std::make_shared<platform::Image>(o);
    image->setPosition(static_cast<float>(xOffset), static_cast<float>(yOffset));
    into.insert(image);
    return image;
}

// A value that matches no case reads as the default look.
const twk_widget_actionButton::Appearance& twk_widget_actionButton::appearance(Look look) const {
    switch (look) {
        case overLook:
            return options_.overAppearance;
        case selectedLook:
            return options_.selectedAppearance;
        case disabledLook:
            return options_.disabledAppearance;
        case defaultLook:
            break;
    }
    return options_.defaultAppearance;
}

platform::DisplayObject* twk_widget_actionButton::label() const {
    if (bitmapLabel_) {
        return bitmapLabel_.get();
    }
    return textLabel_.get();
}

// Handles backgrounds and icons independently. Where the look has no image of its own, the early
// return skips the hiding too, so the images of other looks stay as they are: an over look with
// only a background leaves the default icon showing.
void twk_widget_actionButton::showImages(Look look) {
    const Appearance& a = appearance(look);
    // Which images a look hides when it has its own image for that part.
    const auto hides = [look](Look other) {
        switch (look) {
            case defaultLook:
                return other == overLook || other == disabledLook;
            case overLook:
                return other == disabledLook;
            case disabledLook:
                return other == overLook;
            // Selected hides nothing, and no look hides a selected image. It therefore stays on
            // through presses and releases until setToNotSelectedAppearance() hides it.
            case selectedLook:
                break;
        }
        return false;
    };
    const auto apply = [&](std::shared_ptr<platform::Image>* images,
                           const std::optional<std::vector<double>>& color) {
        if (!images[look]) {
            return;
        }
        images[look]->isVisible = true;
        // Without a colour the image keeps the tint and opacity it has.
        if (color) {
            twk_tintImage(*images[look], *color);
        }
        for (Look other : {defaultLook, overLook, selectedLook, disabledLook}) {
            if (hides(other)) {
                showLookImage(images[other], false);
            }
        }
    };
    apply(backgrounds_, a.backgroundImage.color);
    apply(icons_, a.iconImage.color);
}

void twk_widget_actionButton::hideImages(Look look) {
    showLookImage(backgrounds_[look], false);
    showLookImage(icons_[look], false);
}

// Changes the colour before the position; a system-font text takes only red, green and blue, so a
// fourth component has no effect on it.
void twk_widget_actionButton::placeLabel(Look look, bool whiteWhenAbsent) {
    const Appearance& a = appearance(look);
    platform::DisplayObject* l = label();
    if (l == nullptr) {
        return;
    }
    if (a.labelColor) {
        const platform::Color c = twk_colorFrom255(*a.labelColor);
        if (bitmapLabel_) {
            bitmapLabel_->changeColor(c.r, c.g, c.b, c.a);
        } else {
            textLabel_->setFillColor(c.r, c.g, c.b);
        }
    } else if (whiteWhenAbsent && bitmapLabel_) {
        // Clears the colour an earlier look left behind: after a red over look, a default look
        // without a colour would otherwise stay red.
        bitmapLabel_->changeColor(1, 1, 1, 1);
    }
    // The look's offset is a position in the view, not an addition to the button's: with
    // labelXOffset 20 on the button and 5 on the look, the label goes to 5.
    l->setPosition(static_cast<float>(a.labelXOffset.value_or(options_.labelXOffset)),
                   static_cast<float>(a.labelYOffset.value_or(options_.labelYOffset)));
}

void twk_widget_actionButton::setToDefaultAppearance() {
    showImages(defaultLook);
    placeLabel(defaultLook, true);
}

void twk_widget_actionButton::setToOverAppearance() {
    showImages(overLook);
    placeLabel(overLook, true);
}

void twk_widget_actionButton::setToDisabledAppearance() {
    showImages(disabledLook);
    placeLabel(disabledLook, false);
}

void twk_widget_actionButton::setToSelectedAppearance() {
    showImages(selectedLook);
    placeLabel(selectedLook, true);
}

// Only hides, since the selected look never hid the images beneath; whatever was visible there
// shows again. The label has no such layers, so its default colour and place are set anew.
void twk_widget_actionButton::setToNotSelectedAppearance() {
    showLookImage(backgrounds_[selectedLook], false);
    showLookImage(icons_[selectedLook], false);
    placeLabel(defaultLook, true);
}

// Looks change only the label's colour and position, so the new text survives them.
void twk_widget_actionButton::setLabel(const SetLabelOptions& options) {
    const std::string text = options.label.value_or("");
    if (bitmapLabel_) {
        bitmapLabel_->changeText(text);
    } else if (textLabel_) {
        textLabel_->setText(text);
    }
}

// The hit box serves twice: it holds the touch focus and its bounds decide whether the finger is
// still on the button.
bool twk_widget_actionButton::handleTouch(const platform::TouchEvent& event) {
    return twk_handleButtonTouch<twk_widget_actionButton>(
        *this, touch_, handlers_, *hitBox_,
        [this]() -> const platform::DisplayObject* { return hitBox_.get(); }, event);
}

// Goes from the inside out: label and images first, then their groups, then the view. Each pointer
// is reset as well as removed, so a look or setLabel() called afterwards finds null parts and does
// nothing.
void twk_widget_actionButton::destroy() {
    if (!beginDestroy()) {
        return;
    }
    if (bitmapLabel_) {
        bitmapLabel_->remove();
        bitmapLabel_.reset();
    }
    if (textLabel_) {
        textLabel_->removeSelf();
        textLabel_.reset();
    }
    // In the braced list the arrays decay to pointers, so the loop resets the members themselves
    // and not copies.
    for (auto* images : {icons_, backgrounds_}) {
        for (Look look : {selectedLook, disabledLook, overLook, defaultLook}) {
            if (images[look]) {
                images[look]->removeSelf();
                images[look].reset();
            }
        }
    }
    if (iconGroup_) {
        iconGroup_->removeSelf();
        iconGroup_.reset();
    }
    if (backgroundGroup_) {
        backgroundGroup_->removeSelf();
        backgroundGroup_.reset();
    }
    destroyView();
    // options_ holds its own reference to the parent besides the base's; kept, it would hold the
    // parent alive as long as the button object exists.
    options_.parentView.reset();
}

std::string twk_widget_actionButton::toString() const {
    return "twk_widget_button: id=" + id;
}

std::ostream& operator<<(std::ostream& out, const twk_widget_actionButton& button) {
    return out << button.toString();
}

}  // namespace ui
