/*
 * Builds a modal share panel over a parent view: a dimmed background, a titled panel and a
 * scrolling grid of share buttons. A button event goes through onButtonEvent(), which pairs the
 * button with its touch state, and a completed tap goes on to startAction(), which hands the
 * content to the Instagram helper or the general share helper. The background, the back key and
 * the destructor share one teardown, destroy(). Callbacks are tied to the alive_ scope, which
 * destroy() cancels first, so that late events do not reach a closed popover.
 */
#include "services/twk_sharePopover.h"

#include <cmath>
#include <stdexcept>
#include <utility>

#include "lib/tarnwickLib.h"
#include "platform/scenes.h"
#include "platform/touch.h"

namespace services {

namespace {

// Serves as the view's name, the back-key layer's name and the source given in the log lines.
constexpr const char* kFile = "twk_sharePopover";

// The margin is the total for both sides: the panel is centred, so 35 is left on each.
constexpr double kPanelSideMargin = 70;
// Leaves a scroll area of 522 - 80 - 4 - 10 - 10 = 418, enough for two button rows of 200. A third
// row would have to be scrolled to.
constexpr double kSharePanelHeight = 522;
constexpr double kTitleBandHeight = 80;
constexpr double kTitleLeftInset = 20;
constexpr double kDividerThickness = 4;
constexpr double kScrollPaddingX = 20;
constexpr double kScrollPaddingY = 10;
constexpr int kButtonsPerRow = 2;
constexpr double kButtonHeight = 200;
constexpr double kIconSize = 100;
constexpr double kIconYOffset = -30;
constexpr double kLabelYOffset = 60;
constexpr double kFontSize = 32;
constexpr double kModalOpacity = 0.6;

// The id becomes the button's id and is what startAction() branches on; unless it is "instagram"
// or "more", it is also passed on as the service name.
struct Target {
    const char* id;
    const char* label;
    bool skinImage;  // the icon is one of the skin's images, else a shared image
    const char* icon;
};
constexpr Target kTargets[] = {
    {"instagram", "INSTAGRAM", false, "instagramLogo.png"},
    {"facebook", "FACEBOOK", false, "facebookLogo.png"},
    {"twitter", "TWITTER", false, "twitterLogo.png"},
    {"more", "MORE", true, "icon_socialMore.png"},
};

std::vector<double> colorOf(const res::ColorRGBA& c) {
    return {double(c[0]), double(c[1]), double(c[2]), double(c[3])};
}

std::shared_ptr<platform::Image> makeImage(const std::string& path, double w, double h) {
    platform::Image::Options o;
    o.path = path;
    o.width = static_cast<float>(w);
    o.height = static_cast<float>(h);
    return std::make_shared<platform::Image>(o);
}

}  // namespace

// The two share helpers are built from options_ and not from the parameter, which has been moved
// from by then, so options_ has to be initialised before them.
twk_sharePopover::twk_sharePopover(Options options)
    : options_(std::move(options)),
      socialShare_({.native = options_.native, .files = options_.files}),
      instagram_({.native = options_.native}) {
    // The three required options are checked before the view is created, so a refused construction
    // leaves nothing in the parent.
    if (!options_.parentView) {
        throw std::invalid_argument("twk_sharePopover needs a parentView");
    }
    if (!options_.globals) {
        throw std::invalid_argument("twk_sharePopover needs the configuration record");
    }
    if (!options_.scenes) {
        throw std::invalid_argument("twk_sharePopover needs the scene manager");
    }
    const res::Globals& globals = *options_.globals;
    // The caller's text defaults take precedence over the configuration's. The title reads them
    // here, and each button is given their address.
    const nlohmann::json& textDefaults = options_.bitmapTextDefaults
                                             ? *options_.bitmapTextDefaults
                                             : globals.defaultBitmapTextOptions;
    const res::Skin& skin = globals.selectedSkin;
    const res::SkinBitmapFont& font = skin.bitmapFonts.defaultNormal;
    const std::vector<double> accent = colorOf(font.accentColorRGB);

    // With a content centre x of 320 the panel is 2 * 320 - 70 = 570 wide and its left edge is at
    // 320 - 285 = 35. The top edge is found the same way from the height.
    const double centerX = globals.actualContentCenterX;
    const double centerY = globals.actualContentCenterY;
    const double panelWidth = 2 * centerX - kPanelSideMargin;
    const double panelLeft = centerX - panelWidth / 2;
    const double panelTop = centerY - kSharePanelHeight / 2;

    view = std::make_shared<platform::Group>();
    view->name = kFile;
    // Whatever reaches the popover stops here: nothing below it reacts while it is open.
    view->touchHandler = [](const platform::TouchEvent&) { return true; };
    // Children are added from back to front: background, panel, title, divider, scroll area.
    // Changing the order of the inserts changes what covers what.
    options_.parentView->insert(view);

    // The dimmed background closes the popover when a touch on it ends or is cancelled.
    modal_ = makeImage(skin.paths.images + "popoverModalBackground.png",
                       globals.magicBackgroundWidth, globals.magicBackgroundHeight);
    modal_->setPosition(static_cast<float>(centerX), static_cast<float>(centerY));
    modal_->alpha = static_cast<float>(kModalOpacity);
    modal_->name = "modalBackground";
    // The runtime is optional; without it the background keeps the size from the configuration.
    if (options_.runtime) {
        options_.runtime->coverWindow(alive_, modal_,
                                      static_cast<float>(globals.magicBackgroundWidth),
                                      static_cast<float>(globals.magicBackgroundHeight));
    }
    // The token is tested before anything else, so the handler does not use the popover once its
    // scope is cancelled. Other phases, such as the start of a touch, are consumed without
    // closing.
    modal_->touchHandler = [this, token = alive_.token()](const platform::TouchEvent& event) {
        if (!token.expired() && (event.phase == platform::TouchPhase::Ended ||
                                 event.phase == platform::TouchPhase::Cancelled)) {
            tarnwickLib::printInfo("Closing", kFile, "modalBackground");
            // This handler belongs to the background that destroy() releases: hold it to the end.
            const auto hold = event.target ? event.target->shared_from_this() : nullptr;
            destroy();
        }
        return true;
    };
    view->insert(modal_);
    // The back key closes it first, before anything opened earlier.
    options_.scenes->addBackKeyLayer(alive_, kFile, [this](const platform::KeyEvent&) {
        tarnwickLib::printInfo("Closing", kFile, "onBackKey");
        destroy();
        return true;
    });

    // Panel, title, divider and scroll area.
    panel_ = makeImage(globals.paths.images + "white.png", panelWidth, kSharePanelHeight);
    panel_->setPosition(static_cast<float>(centerX), static_cast<float>(centerY));
    panel_->name = "panel";
    // Consumes touches on the panel's empty areas, which would otherwise count as touches on the
    // background behind it and close the popover.
    panel_->touchHandler = [](const platform::TouchEvent&) { return true; };
    view->insert(panel_);

    ui::twk_bitmapText::Options titleOptions =
        ui::twk_bitmapText::Options::fromRecord(textDefaults);
    titleOptions.text = "SHARE VIA...";
    titleOptions.fontId = font.fontId.medium;
    titleOptions.fontSize = kFontSize;
    titleOptions.fontColor = accent;
    titleOptions.originX = ui::twk_bitmapText::OriginX::left;
    titleOptions.originY = ui::twk_bitmapText::OriginY::center;
    // The title is anchored at its left edge and its vertical middle, so it starts 20 inside the
    // panel and is centred in the title band, 40 below the panel's top.
    titleOptions.x = panelLeft + kTitleLeftInset;
    titleOptions.y = panelTop + kTitleBandHeight / 2;
    title_ = std::make_shared<ui::twk_bitmapText>(titleOptions);
    view->insert(title_);

    divider_ = std::make_shared<platform::Rect>(
        static_cast<float>(panelWidth), static_cast<float>(kDividerThickness),
        platform::Color{1 / 255.f, 104 / 255.f, 147 / 255.f, 1});
    // Zero anchors make the position the top left corner, so the divider lies directly under the
    // title band, from 80 to 84 below the panel's top.
    divider_->setAnchorX(0);
    divider_->setAnchorY(0);
    divider_->setPosition(static_cast<float>(panelLeft),
                          static_cast<float>(panelTop + kTitleBandHeight));
    divider_->name = "divider";
    view->insert(divider_);

    // The scroll area starts 80 + 4 + 10 = 94 below the panel's top and ends 10 above its bottom.
    // The height is taken from those two edges, so a change to the title band or divider carries
    // through.
    const double scrollTop = panelTop + kTitleBandHeight + kDividerThickness + kScrollPaddingY;
    const double scrollWidth = panelWidth - 2 * kScrollPaddingX;
    const double scrollHeight = panelTop + kSharePanelHeight - kScrollPaddingY - scrollTop;
    platform::ScrollView::Options scrollOptions;
    scrollOptions.width = static_cast<float>(scrollWidth);
    scrollOptions.height = static_cast<float>(scrollHeight);
    scrollOptions.hideScrollBar = true;
    scroll_ = std::make_shared<platform::ScrollView>(scrollOptions);
    scroll_->setAnchorX(0);
    scroll_->setAnchorY(0);
    scroll_->setPosition(static_cast<float>(panelLeft + kScrollPaddingX),
                         static_cast<float>(scrollTop));
    scroll_->name = "scrollView";
    view->insert(scroll_);

    // The targets, two to a row.
    const double buttonWidth = scrollWidth / kButtonsPerRow;
    int index = 0;
    for (const Target& target : kTargets) {
        ui::twk_widget_actionButton::Options o;
        o.id = target.id;
        // Buttons are placed by their centres, at a quarter and three quarters of the scroll
        // width. For index 3 and a scroll width of 530, 3 % 2 = 1 gives x = 397.5, and 3 / 2 = 1
        // in whole numbers gives y = 100 + 200 = 300, the second row.
        o.x = (index % kButtonsPerRow == 0 ? 0.25 : 0.75) * scrollWidth;
        o.y = kButtonHeight / 2 + kButtonHeight * (index / kButtonsPerRow);
        o.width = buttonWidth;
        o.height = kButtonHeight;
        o.label = target.label;
        o.fontId = font.fontId.medium;
        o.fontSize = kFontSize;
        o.labelYOffset = kLabelYOffset;
        o.iconImageYOffset = kIconYOffset;
        const std::string icon =
            (target.skinImage ? skin.paths.images : globals.paths.images) + target.icon;
        o.defaultAppearance.backgroundImage = {.file = globals.paths.images + "transparent.png"};
        o.defaultAppearance.iconImage = {.file = icon, .width = kIconSize, .height = kIconSize};
        o.defaultAppearance.labelColor = accent;
        o.overAppearance.backgroundImage = {.file = globals.paths.images + "white.png",
                                            .color = std::vector<double>{220, 220, 220, 255}};
        o.overAppearance.labelColor = accent;
        o.bitmapTextDefaults = &textDefaults;
        // Guarded like the background's handler: the token is checked before the popover is used.
        o.onEvent = [this, token = alive_.token()](const ui::twk_widget_actionButton::Event& e) {
            if (!token.expired()) {
                onButtonEvent(e);
            }
        };
        auto button = std::make_unique<ui::twk_widget_actionButton>(std::move(o));
        scroll_->insert(button->view);
        // buttons_ and touches_ grow together, so one index finds a button and its touch state.
        // onButtonEvent() relies on this; add or remove entries in both.
        buttons_.push_back(std::move(button));
        touches_.emplace_back();
        ++index;
    }
}

twk_sharePopover::~twk_sharePopover() {
    destroy();
}

// Finds the sender by address and ignores an event from a button not in the list. Every event of a
// known button is fed to its touch state, together with the scroll view; an action starts just
// when release() returns true.
void twk_sharePopover::onButtonEvent(const ui::twk_widget_actionButton::Event& event) {
    std::size_t index = 0;
    while (index < buttons_.size() && buttons_[index].get() != event.target) {
        ++index;
    }
    if (index == buttons_.size()) {
        return;
    }
    ui::twk_widget_actionButton& button = *buttons_[index];
    if (touches_[index].release(event, button, *scroll_)) {
        startAction(button.id);
    }
}

// Starts the share for a button's id and leaves the popover open; nothing here calls destroy().
void twk_sharePopover::startAction(const std::string& id) {
    tarnwickLib::printInfo("Sharing via " + id, kFile, "onButtonEvent");
    if (id == "instagram") {
        twk_instagramHelper::ShareOptions share;
        // Instagram gets the first image alone, with the message as its caption; the url and the
        // listener are not passed on this path. With no image, the file fields keep their
        // defaults.
        if (!options_.image.empty()) {
            share.filename = options_.image.front().filename;
            share.baseDirectory = options_.image.front().baseDir;
        }
        share.instagramCaption = options_.message;
        instagram_.shareToInstagram(share);
        return;
    }
    ShareRequest request;
    request.appStoreId = options_.appStoreId;
    request.message = options_.message;
    request.image = options_.image;
    request.url = options_.url;
    request.listener = options_.listener;
    // Ties the listener to the popover's scope, the one destroy() cancels.
    request.listenerScope = &alive_;
    // "more" asks for a general share and names no service; "facebook" and "twitter" are sent as
    // the service name.
    if (id == "more") {
        request.isGeneralShare = true;
    } else {
        request.serviceName = id;
    }
    socialShare_.shareToSocial(request);
}

// The view pointer doubles as the open flag: it is set for as long as the parts exist, so a second
// call, such as the destructor's after the back key, returns at once.
void twk_sharePopover::destroy() {
    if (!view) {
        return;
    }
    // Cancelled before any part is released, so callbacks holding a token find it expired during
    // the teardown.
    alive_.cancelAll();
    // Buttons go before the scroll view that holds their views.
    for (auto& button : buttons_) {
        button->destroy();
    }
    buttons_.clear();
    touches_.clear();
    scroll_->removeSelf();
    scroll_.reset();
    title_->removeSelf();
    title_.reset();
    divider_->removeSelf();
    divider_.reset();
    panel_->removeSelf();
    panel_.reset();
    modal_->removeSelf();
    modal_.reset();
    // Detaches the emptied group from the parent; the reset that follows marks the popover as
    // closed.
    view->removeSelf();
    view.reset();
}

}  // namespace services
