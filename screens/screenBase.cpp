/*
 * Carries out the steps that screens share: it binds the back key, works out the space under a
 * banner, lays a background and forwards scene events to the hooks. Derived screens pass their
 * options to the constructor and then use the helpers, which read the configuration and services
 * through the stored context.
 */
#include "screens/screenBase.h"

#include <stdexcept>

#include "lib/tarnwickLib.h"
#include "platform/image.h"
#include "platform/runtime.h"
#include "platform/shapes.h"

namespace screens {

namespace {

// Returns the pointer so that the check can sit in the initializer list, before `context()` could
// dereference it.
const screenContext* requiredContext(const screenContext* context) {
    if (context == nullptr) {
        throw std::invalid_argument("a screen needs its context");
    }
    return context;
}

}  // namespace

// The stored function refers to the context but owns its factory, and it makes a new screen on
// each call.
void registerScreen(const screenContext& context, const std::string& name, screenFactory factory) {
    context.scenes.registerScene(
        name, [&context, factory = std::move(factory)] { return factory(context); });
}

screenBase::screenBase(screenBaseOptions options)
    : context_(requiredContext(options.context)), options_(options) {
    // The virtual call happens when a key arrives, not during construction, so it reaches the
    // derived screen's override.
    if (options_.offersBackKey) {
        onBackKey = [this](const platform::KeyEvent& event) { return onBackKeyPressed(event); };
    }
}

// With ads enabled and a known height of 90 the result is 90. Disabled ads, a missing manager or
// an unknown height all give `withoutBanner`.
double screenBase::topOffset(double withoutBanner) const {
    services::adsManager* ads = context_->services.adsManager.get();
    if (!context_->globals.isAdEnabled || ads == nullptr) {
        return withoutBanner;
    }
    return ads->getAdHeight().value_or(withoutBanner);
}

std::shared_ptr<platform::DisplayObject> screenBase::addBackground(
    std::shared_ptr<platform::DisplayObject> background) {
    const res::Globals& globals = context_->globals;
    background->setAnchor(0.5f, 0.5f);
    background->setPosition(static_cast<float>(globals.actualContentCenterX),
                            static_cast<float>(globals.actualContentCenterY));
    background->name = "background";
    // Index 0 is the back of the view, so a background may also be added after other objects.
    view().insert(0, background);
    // A window of another shape than the content has bars beside it: the background covers
    // them too, and follows a resize.
    context_->runtime.coverWindow(scope(), background,
                                  static_cast<float>(globals.magicBackgroundWidth),
                                  static_cast<float>(globals.magicBackgroundHeight));
    return background;
}

std::shared_ptr<platform::DisplayObject> screenBase::addBackgroundImage(const std::string& path) {
    const res::Globals& globals = context_->globals;
    return addBackground(std::make_shared<platform::Image>(
        platform::Image::Options{path,
                                 static_cast<float>(globals.magicBackgroundWidth),
                                 static_cast<float>(globals.magicBackgroundHeight),
                                 {}}));
}

std::shared_ptr<platform::DisplayObject> screenBase::addBackgroundColor(platform::Color color) {
    const res::Globals& globals = context_->globals;
    return addBackground(
        std::make_shared<platform::Rect>(static_cast<float>(globals.magicBackgroundWidth),
                                         static_cast<float>(globals.magicBackgroundHeight), color));
}

void screenBase::show(const platform::SceneEvent& event) {
    onShow(event);
}

// The line is logged before the hook runs, so it precedes anything the hook logs.
void screenBase::overlayShown(const platform::SceneEvent& event) {
    tarnwickLib::printInfo("Showing overlay: " + event.overlayName, name(), "overlayShown");
    onOverlayShown(event);
}

void screenBase::overlayHidden(const platform::SceneEvent& event) {
    tarnwickLib::printInfo("Overlay removed: " + event.overlayName, name(), "overlayHidden");
    onOverlayHidden(event);
}

}  // namespace screens
