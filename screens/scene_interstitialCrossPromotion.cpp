/*
 * Shows a promotion picture fitted into the area below the banner band, with a close button at its
 * right edge. The close button and the back key both run continueOn, which either opens the scene
 * named in the parameters or, for the quit value, asks the app to exit. Touching the picture
 * itself plays the menu sound through the callback handed to the controller.
 */
#include "screens/scene_interstitialCrossPromotion.h"

#include "lib/tarnwickLib.h"
#include "platform/native.h"
#include "platform/runtime.h"
#include "ui/twk_image.h"
#include "ui/twk_widget_actionButton.h"

namespace screens {

namespace {

constexpr const char* kFile = "scene_interstitialCrossPromotion";
constexpr const char* kCloseIcon = "assets/images/crossPromotion/icon_close.png";

}  // namespace

scene_interstitialCrossPromotion::scene_interstitialCrossPromotion(const screenContext& context)
    : screenBase({.context = &context, .offersBackKey = true}) {}

scene_interstitialCrossPromotion::~scene_interstitialCrossPromotion() = default;

void scene_interstitialCrossPromotion::playMenuTransition() const {
    context().services.twk_soundController->playSound("menuTransition");
}

void scene_interstitialCrossPromotion::create(const platform::SceneEvent& event) {
    const res::Globals& globals = context().globals;
    if (event.params.is_object()) {
        const auto next = event.params.find("nextScene");
        if (next != event.params.end() && next->is_string() && !next->get<std::string>().empty()) {
            nextScene_ = next->get<std::string>();
        }
    }
    addBackgroundImage(globals.selectedSkin.paths.images + "gameBackground.png");

    // The area below the banner band.
    const double width = 2 * globals.actualContentCenterX;
    const double height = 2 * globals.actualContentCenterY;
    const double top = topOffset(0);
    const double areaHeight = height - top;

    services::twk_crossPromotionController& controller =
        *context().services.twk_crossPromotionController;
    // The whole content size decides, not the area below the banner. A square counts as portrait,
    // because its ratio of 1 is not greater than 1.
    const std::string orientation = width / height > 1 ? "landscape" : "portrait";
    image_ = controller.createInterstitialImage(
        orientation, platform::guarded<const platform::TouchEvent&>(
                         [this](const platform::TouchEvent&) { playMenuTransition(); }, &scope()));
    image_->setAnchor(0.5f, 0.5f);
    image_->setPosition(static_cast<float>(width / 2), static_cast<float>(top + areaHeight / 2));
    const ui::twk_image::ScaleResult fit =
        ui::twk_image::scaleAspectFit(*image_, width, areaHeight);
    // The width is multiplied by the fit factor to find the edge as seen. A picture 800 wide
    // scaled by 0.8 on a content width of 640 ends at 320 + 800 * 0.8 / 2 = 640. Without scaling
    // the factor is 1.
    const double factor = fit.didScale ? fit.scaleFactor : 1;
    const double right = width / 2 + image_->width() * factor / 2;
    view().insert(image_);

    ui::twk_widget_actionButton::Options close;
    close.parentView = viewPtr();
    close.id = "decline";
    close.x = right - kCloseButtonInset;
    // Measured from the top of the area, whereas x follows the picture's right edge; a picture
    // lower than the area leaves the button above its corner.
    close.y = top + kCloseButtonInset;
    close.width = kCloseButtonSize;
    close.height = kCloseButtonSize;
    close.defaultAppearance.backgroundImage.file = kCloseIcon;
    close.onRelease = [this](const ui::twk_widget_actionButton::Event&) { continueOn(); };
    closeButton_ = std::make_unique<ui::twk_widget_actionButton>(close);
    closeButton_->view->alpha = kCloseButtonAlpha;
}

bool scene_interstitialCrossPromotion::onBackKeyPressed(const platform::KeyEvent&) {
    continueOn();
    return true;
}

void scene_interstitialCrossPromotion::continueOn() {
    // Played ahead of the checks, so a press is heard even when it leads nowhere or the screen is
    // already being left.
    playMenuTransition();
    if (!nextScene_) {
        tarnwickLib::printInfo("Can't continue, no next scene was specified!", kFile, "continue()");
        return;
    }
    if (continued_) {
        return;
    }
    // Guards both ways out: after a scene change or an exit request has begun, further presses
    // stop at the test above.
    continued_ = true;
    if (*nextScene_ == kQuit) {
        // Only the stores of Android devices leave the app here; elsewhere nothing happens.
        const res::Globals& globals = context().globals;
        if (!globals.appStoreIds.isAndroid(globals.selectedAppStoreId)) {
            // Cleared because nothing was started, so the next press runs through the same
            // decision again instead of being ignored.
            continued_ = false;
            return;
        }
        context().native.exit->requestExit();
        return;
    }
    // The next scene gets null parameters; nothing this screen was opened with is handed on.
    context().scenes.gotoScene(*nextScene_, {platform::SceneEffect::Fade, kFadeMs, nullptr});
}

}  // namespace screens
