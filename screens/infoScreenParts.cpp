/*
 * Supplies the pieces that list-style screens are put together from: measurements and image paths
 * derived from the globals, ready options for the navigation bar, a scroll view and the looks of
 * tiles. Most of it is plain functions of the screen context; what is kept between calls is the
 * touch id inside a tile's filter. A tile passes its touch events to that filter, which gives a
 * long enough drag to the scroll view and otherwise reports the finishing release. The remaining
 * functions act on services: sound, mail and scene changes.
 */
#include "screens/infoScreenParts.h"

#include <cmath>
#include <stdexcept>

#include "lib/tarnwickLib.h"
#include "lib/twk_nativeHostEvents.h"
#include "platform/native.h"
#include "platform/runtime.h"
#include "platform/touch.h"
#include "res/appStoreIds.h"

namespace screens {

namespace {
constexpr const char* kFile = "listScreenParts.cpp";
}  // namespace

// The globals hold the content's centre measured from 0, so its double is the full extent: a
// centre of 320 gives a width of 640.
double contentWidth(const screenContext& context) {
    return context.globals.actualContentCenterX * 2;
}

double contentHeight(const screenContext& context) {
    return context.globals.actualContentCenterY * 2;
}

std::string skinImage(const screenContext& context, const std::string& name) {
    return context.globals.selectedSkin.paths.images + name;
}

std::string sharedImage(const screenContext& context, const std::string& name) {
    return context.globals.paths.images + name;
}

std::string mediumFontId(const screenContext& context) {
    return context.globals.selectedSkin.bitmapFonts.defaultNormal.fontId.medium;
}

// The tests run from outside in: a null or non-object value (openWithFade sends null by default)
// fails first, then a missing key, then a value of another type. The subscript on a const json
// needs the key to exist, so contains() must come before it.
std::string requiredTextParameter(const nlohmann::json& params, const std::string& key) {
    if (!params.is_object() || !params.contains(key) || !params[key].is_string()) {
        throw std::invalid_argument("the scene needs the text parameter " + key);
    }
    return params[key].get<std::string>();
}

// The options keep pointers to the text defaults inside the context's globals, so those globals
// must outlive the options and whatever is built from them. The back button has no handler yet.
ui::twk_widget_navigationBar::Options listNavigationBarOptions(const screenContext& context,
                                                               const std::string& title,
                                                               double topOffset) {
    ui::twk_widget_navigationBar::Options options;
    options.height = kListBarHeight;
    options.backgroundColor = {255, 255, 255, 30};
    options.y = topOffset;
    options.titleText = title;
    options.fontId = mediumFontId(context);
    options.fontSize = 48;
    options.fontColor = {255, 255, 255, 255};
    options.contentWidth = contentWidth(context);
    options.bitmapTextDefaults = &context.globals.defaultBitmapTextOptions;
    options.textDefaults = &context.globals.defaultTextOptions;

    ui::twk_widget_navigationBar::ButtonDescriptor back;
    back.id = "back";
    back.width = 90;
    // Both states use the same white image and differ only in tint: alpha 0 leaves it invisible,
    // while black at alpha 25 of 255 darkens the button by about a tenth.
    back.defaultAppearance.backgroundImage = {.file = sharedImage(context, "white.png"),
                                              .width = 90,
                                              .height = 90,
                                              .color = std::vector<double>{255, 255, 255, 0}};
    back.defaultAppearance.iconImage = {
        .file = skinImage(context, "icon_back.png"), .width = 60, .height = 60};
    back.overAppearance.backgroundImage = {.file = sharedImage(context, "white.png"),
                                           .width = 90,
                                           .height = 90,
                                           .color = std::vector<double>{0, 0, 0, 25}};
    options.backActionButtonDescriptor = back;
    return options;
}

std::shared_ptr<platform::ScrollView> makeListScrollView(const screenContext& context, double top,
                                                         double height) {
    platform::ScrollView::Options options;
    options.width = static_cast<float>(contentWidth(context));
    // A caller whose bar and margins leave no room may pass a negative height; it becomes 0, so
    // -20 gives an empty view rather than a negative size.
    options.height = static_cast<float>(std::max(0.0, height));
    options.hideScrollBar = true;
    options.runtime = &context.runtime;
    auto view = std::make_shared<platform::ScrollView>(options);
    view->name = "scrollView";
    view->setPosition(0, static_cast<float>(top));
    return view;
}

ui::twk_widget_actionButton::Appearance tileDefaultAppearance(const screenContext& context) {
    ui::twk_widget_actionButton::Appearance look;
    look.backgroundImage.file = sharedImage(context, "transparent.png");
    return look;
}

ui::twk_widget_actionButton::Appearance tilePressedAppearance(const screenContext& context) {
    ui::twk_widget_actionButton::Appearance look;
    look.backgroundImage.file = sharedImage(context, "transparent-white-alpha-128.png");
    look.backgroundImage.color = std::vector<double>{100, 100, 100, 255};
    return look;
}

// The distance is taken from the touch's starting point, for x and y separately. A touch from
// (100, 200) to (104, 211) has moved 4 and 11, so it is handed over; one at (110, 210) has moved
// exactly 10 both ways and stays with the tile.
bool handDragToScrollView(const ui::twk_widget_actionButton::Event& event,
                          ui::twk_widget_actionButton& tile, platform::ScrollView& scrollView) {
    if (event.phase != platform::TouchPhase::Moved) {
        return false;
    }
    if (std::abs(event.x - event.xStart) <= kDragToScrollDistance &&
        std::abs(event.y - event.yStart) <= kDragToScrollDistance) {
        return false;
    }
    tile.setToDefaultAppearance();
    // The touch is rebuilt from the tile's event with its id and starting point kept, so the
    // scroll view takes over the same finger's touch; the target is the one field that changes.
    platform::TouchEvent touch;
    touch.phase = event.phase;
    touch.x = event.x;
    touch.y = event.y;
    touch.xStart = event.xStart;
    touch.yStart = event.yStart;
    touch.id = event.id;
    touch.timeMs = event.timeMs;
    touch.target = &scrollView;
    scrollView.takeFocus(touch);
    return true;
}

// Must be given every phase of the tile's touches, since began_ links a release to its beginning.
// It is empty while no touch is followed, and an empty optional equals no id, so stray moves and
// ends are ignored.
bool tileTouchFilter::release(const ui::twk_widget_actionButton::Event& event,
                              ui::twk_widget_actionButton& tile, platform::ScrollView& scrollView) {
    switch (event.phase) {
        case platform::TouchPhase::Began:
            // A second finger replaces the first: from here on the first finger's release no
            // longer counts.
            began_ = event.id;
            return false;
        case platform::TouchPhase::Moved:
            if (began_ == event.id && handDragToScrollView(event, tile, scrollView)) {
                // Forgetting the touch makes its later end return false, so a scroll that finishes
                // over a tile does not also press it. The reset does no harm if the tile's
                // "cancelled" event has already cleared the id.
                began_.reset();
            }
            return false;
        case platform::TouchPhase::Cancelled:
            if (began_ == event.id) {
                began_.reset();
            }
            return false;
        case platform::TouchPhase::Ended:
            break;
    }
    if (began_ != event.id) {
        return false;
    }
    // Cleared before the bounds are tested, so a release outside the hit box ends the touch too.
    began_.reset();
    return ui::twk_isWithinBounds(tile.hitBox(), event.x, event.y);
}

// Throws std::invalid_argument when the context has no sound controller.
void playMenuTransition(const screenContext& context) {
    requiredService(context.services.twk_soundController, "twk_soundController")
        .playSound("menuTransition");
}

// Two routes: the native host on the windowsPhone store, the platform's composer elsewhere. On the
// first, true means just that the host was asked, as no answer is awaited; on the second it means
// that compose() succeeded.
bool sendFeedbackMail(const screenContext& context) {
    const res::Globals& globals = context.globals;
    const std::string subject = globals.appName + " App Feedback";
    if (globals.selectedAppStoreId == res::appStoreIds.windowsPhone) {
        lib::twk_nativeHostEvents({.events = &context.runtime.events()})
            .sendMail(globals.supportEmail, subject, "");
        return true;
    }
    // The composer is optional, so it is tested before use.
    if (!context.native.mail) {
        tarnwickLib::printError("no mail composer on this platform", kFile, "sendFeedbackMail");
        return false;
    }
    if (!context.native.mail->compose({globals.supportEmail, subject, ""})) {
        tarnwickLib::printError("the mail composer could not be opened", kFile, "sendFeedbackMail");
        return false;
    }
    return true;
}

void openWithFade(const screenContext& context, const std::string& sceneName,
                  nlohmann::json params) {
    context.scenes.gotoScene(sceneName,
                             {platform::SceneEffect::Fade, kScreenFadeMs, std::move(params)});
}

}  // namespace screens
