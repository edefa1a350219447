/*
 * Builds a button from a stack of images and an optional label, then switches looks by changing
 * which images of the stack are visible. The constructor checks the options, creates the parts
 * from bottom to top and inserts the view into its parent at the end. The look setters tint and
 * show their own image and recolour the label through colorLabel. Touches go to the shared touch
 * handling with the handlers copied at construction, and destroy() takes the parts down before the
 * view.
 */
#include "ui/twk_widget_button.h"

#include <stdexcept>

namespace ui {
namespace {

void showImage(const std::shared_ptr<platform::Image>& image, bool visible) {
    if (image) {
        image->isVisible = visible;
    }
}

// The empty object is static because the caller gets a reference, which must outlive this call.
const nlohmann::json& labelDefaults(const nlohmann::json* given) {
    static const nlohmann::json none = nlohmann::json::object();
    if (given != nullptr) {
        return *given;
    }
    return none;
}

}  // namespace

// The base is initialised before options_, so it reads id and data before the move takes them.
twk_widget_button::twk_widget_button(Options options)
    : twk_widgetBase(options.id, options.data), options_(std::move(options)) {
    // The code below dereferences both sizes and defaultImage_ without testing them again, so
    // these checks have to come first.
    if (!options_.width || !options_.height) {
        throw std::invalid_argument("twk_widget_button \"" + id + "\" needs a width and a height");
    }
    if (!options_.defaultAppearance.imageFile) {
        throw std::invalid_argument("twk_widget_button \"" + id + "\" needs a default image");
    }
    const double width = *options_.width, height = *options_.height;
    handlers_ = {options_.onPress, options_.onRelease, options_.onEvent};

    buildView(options_.x, options_.y, width, height);

    // Insertion order is stacking order: an image made later covers the earlier ones, so these
    // four lines must keep their sequence.
    defaultImage_ = makeImage(options_.defaultAppearance, width, height);
    overImage_ = makeImage(options_.overAppearance, width, height);
    selectedImage_ = makeImage(options_.selectedAppearance, width, height);
    disabledImage_ = makeImage(options_.disabledAppearance, width, height);
    showImage(overImage_, false);
    showImage(selectedImage_, false);
    showImage(disabledImage_, false);
    if (options_.defaultAppearance.color) {
        twk_tintImage(*defaultImage_, *options_.defaultAppearance.color);
    }

    if (options_.label) {
        nlohmann::json record = {{"text", *options_.label},
                                 {"x", options_.labelHorizontalOffset},
                                 {"y", options_.labelVerticalOffset},
                                 {"fontSize", options_.fontSize}};
        // fontId and fontColor enter the record only when given, so that the defaults can supply
        // them. The label's first colour is thus the default look's, else the defaults', else
        // white.
        if (options_.fontId) {
            record["fontId"] = *options_.fontId;
        }
        if (options_.defaultAppearance.labelColor) {
            record["fontColor"] = *options_.defaultAppearance.labelColor;
        }
        record = twk_bitmapText::withDefaults(record, labelDefaults(options_.bitmapTextDefaults));
        auto labelOptions = twk_bitmapText::Options::fromRecord(record);
        if (!labelOptions.fontColor) {
            labelOptions.fontColor = std::vector<double>{255, 255, 255, 255};
        }
        label_ = std::make_shared<twk_bitmapText>(labelOptions);
        label_->name = "label";
        view->insert(label_);
        view->addDrawnPart(label_.get());
    }

    // Comes last, so the parent receives a finished button.
    insertIntoParent(options_.parentView);
}

twk_widget_button::~twk_widget_button() {
    destroy();
}

std::shared_ptr<platform::Image> twk_widget_button::makeImage(const Appearance& look, double width,
                                                              double height) {
    if (!look.imageFile) {
        return nullptr;
    }
    platform::Image::Options o;
    o.path = *look.imageFile;
    // The look's own size wins, one dimension at a time: a look with width 50 and no height in a
    // 100 x 80 button gives a 50 x 80 image.
    o.width = static_cast<float>(look.width.value_or(width));
    o.height = static_cast<float>(look.height.value_or(height));
    auto image = std::make_shared<platform::Image>(o);
    view->insert(image);
    view->addDrawnPart(image.get());
    return image;
}

// An absent colour either turns the label white or, with whiteWhenAbsent false, leaves the
// previous look's colour in place.
void twk_widget_button::colorLabel(const std::optional<std::vector<double>>& color,
                                   bool whiteWhenAbsent) {
    if (!label_) {
        return;
    }
    if (color) {
        const platform::Color c = twk_colorFrom255(*color);
        label_->changeColor(c.r, c.g, c.b, c.a);
    } else if (whiteWhenAbsent) {
        label_->changeColor(1, 1, 1, 1);
    }
}

// Leaves the selected image alone, so a selected button that returns from a press still shows it
// on top.
void twk_widget_button::setToDefaultAppearance() {
    if (defaultImage_) {
        defaultImage_->isVisible = true;
        if (options_.defaultAppearance.color) {
            twk_tintImage(*defaultImage_, *options_.defaultAppearance.color);
        }
        showImage(overImage_, false);
        showImage(disabledImage_, false);
    }
    colorLabel(options_.defaultAppearance.labelColor, true);
}

void twk_widget_button::setToOverAppearance() {
    if (overImage_) {
        overImage_->isVisible = true;
        if (options_.overAppearance.color) {
            twk_tintImage(*overImage_, *options_.overAppearance.color);
        }
        // The disabled image lies above the over image and would cover it; the default image can
        // stay visible underneath.
        showImage(disabledImage_, false);
    }
    colorLabel(options_.overAppearance.labelColor, true);
}

void twk_widget_button::setToDisabledAppearance() {
    if (disabledImage_) {
        disabledImage_->isVisible = true;
        if (options_.disabledAppearance.color) {
            twk_tintImage(*disabledImage_, *options_.disabledAppearance.color);
        }
        showImage(overImage_, false);
    }
    colorLabel(options_.disabledAppearance.labelColor, false);
}

void twk_widget_button::setToSelectedAppearance() {
    if (selectedImage_) {
        selectedImage_->isVisible = true;
        if (options_.selectedAppearance.color) {
            twk_tintImage(*selectedImage_, *options_.selectedAppearance.color);
        }
    }
    colorLabel(options_.selectedAppearance.labelColor, true);
}

// Takes away only the selected image, which uncovers whichever look lies beneath it.
void twk_widget_button::setToNotSelectedAppearance() {
    showImage(selectedImage_, false);
    colorLabel(options_.defaultAppearance.labelColor, true);
}

bool twk_widget_button::handleTouch(const platform::TouchEvent& event) {
    // The lambda reads defaultImage_ at each call, so it yields null once destroy() has run.
    return twk_handleButtonTouch<twk_widget_button>(
        *this, touch_, handlers_, *hitBox_,
        [this]() -> const platform::DisplayObject* { return defaultImage_.get(); }, event);
}

void twk_widget_button::destroy() {
    if (!beginDestroy()) {
        return;
    }
    if (label_) {
        label_->remove();
        label_.reset();
    }
    // The loop goes through the members' addresses, so reset() empties the members themselves and
    // the accessors return null afterwards.
    for (auto* image : {&selectedImage_, &disabledImage_, &overImage_, &defaultImage_}) {
        if (*image) {
            (*image)->removeSelf();
            image->reset();
        }
    }
    destroyView();
    options_.parentView.reset();
}

std::string twk_widget_button::toString() const {
    return "twk_widget_button: id=" + id;
}

std::ostream& operator<<(std::ostream& out, const twk_widget_button& button) {
    return out << button.toString();
}

}  // namespace ui
