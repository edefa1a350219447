/*
 * Draws placeholder ads in the runtime's top layer and behaves like an ad provider towards its
 * listener. A banner is a band laid out again when the content width changes; an interstitial is a
 * cover over the whole window that takes pointer and key input until a press, a tap or a timer
 * closes it. Each has its own scope, so removing one cancels its callbacks without touching the
 * other. Events go through report(), which stays silent once the provider is stopped or the
 * listener's scope has ended.
 */
#include "services/desktopAdProvider.h"

#include <SDL.h>

#include <stdexcept>

#include "platform/bitmap_font.h"
#include "platform/bitmap_text.h"
#include "platform/runtime.h"
#include "platform/shapes.h"
#include "platform/touch.h"

namespace services {

namespace {

constexpr float kEdgeHeight = 4;
constexpr float kBannerLabelSize = 36;
constexpr float kInterstitialLabelSize = 72;
constexpr float kHintSize = 28;

bool isPress(uint32_t type) {
    return type == SDL_KEYDOWN || type == SDL_MOUSEBUTTONDOWN || type == SDL_FINGERDOWN;
}

// Everything not listed, such as window and quit events, still reaches the rest of the program
// while an interstitial is up.
bool isPointerOrKey(uint32_t type) {
    switch (type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        case SDL_TEXTINPUT:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION:
        case SDL_MOUSEWHEEL:
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION:
            return true;
        default:
            return false;
    }
}

}  // namespace

desktopAdProvider::desktopAdProvider(desktopAdProviderOptions options)
    : options_(std::move(options)) {
    if (options_.runtime == nullptr) {
        throw std::invalid_argument("desktopAdProvider needs a runtime");
    }
}

// Takes both ads down without a "closed" event.
desktopAdProvider::~desktopAdProvider() {
    removeBanner();
    closeInterstitial(false);
}

bool desktopAdProvider::start(const std::string&, const std::string&, platform::AdListener listener,
                              const platform::Scope* scope) {
    listener_ = std::move(listener);
    // Kept so that report() can tell when the caller's scope has ended and must no longer be
    // called.
    listenerToken_ = platform::tokenOf(scope);
    started_ = true;
    return true;
}

// Ads on screen stay up; the controller calls hide() before it stops the provider.
void desktopAdProvider::stop() {
    listener_ = {};
    started_ = false;
}

void desktopAdProvider::report(const platform::AdEvent& event) {
    if (listener_ && !listenerToken_.expired()) {
        const platform::AdListener listener = listener_;  // it may stop the provider
        listener(event);
    }
}

// Known as soon as the provider has started, whether or not a banner is up.
std::optional<double> desktopAdProvider::bannerHeight() const {
    if (!started_) {
        return std::nullopt;
    }
    return options_.bannerHeight;
}

std::shared_ptr<platform::DisplayObject> desktopAdProvider::label(const std::string& text,
                                                                  float size, platform::Color color,
                                                                  float x, float y) {
    const auto font = platform::BitmapFonts::find(options_.fontId);
    // Without the font, or with a size that cannot be divided by, there is no label; callers skip
    // the null and show the ad without that text.
    if (!font || font->size() <= 0) {
        return nullptr;
    }
    platform::BitmapText::Options textOptions;
    textOptions.fontId = options_.fontId;
    textOptions.text = text;
    textOptions.color = color;
    auto bitmapText = std::make_shared<platform::BitmapText>(textOptions);
    // Scales the font from its own size to the wanted one: a label of 36 in a font of size 72 gets
    // 0.5.
    const float scale = size / static_cast<float>(font->size());
    bitmapText->setScale(scale, scale);
    bitmapText->setPosition(x, y);
    return bitmapText;
}

bool desktopAdProvider::showBanner(const platform::AdShowParams& params) {
    // Also cancels the earlier banner's frame listener, so only one layout runs per frame.
    removeBanner();
    platform::Runtime& runtime = *options_.runtime;
    bannerX_ = params.x.value_or(0);
    bannerY_ = params.y.value_or(0);
    banner_ = std::make_shared<platform::Group>();
    banner_->name = "adBanner";
    layoutBanner();
    runtime.topLayer().insert(banner_);
    // The content area widens with the window: keep the band across all of it.
    runtime.addFrameListener(bannerScope_, [this](const platform::FrameEvent&) { layoutBanner(); });
    // No event is reported for a banner, so the controller's shown callback runs for interstitials
    // only.
    return true;
}

void desktopAdProvider::layoutBanner() {
    const float width = static_cast<float>(options_.runtime->contentWidth()) - bannerX_;
    // Runs every frame, so it leaves early while the width is unchanged. The child count matters
    // for a new banner: bannerWidth_ may still hold the same width from the one before, and the
    // new group would stay empty.
    if (!banner_ || (banner_->numChildren() > 0 && width == bannerWidth_)) {
        return;
    }
    bannerWidth_ = width;
    banner_->clear();
    const float height = static_cast<float>(options_.bannerHeight);
    auto ground = std::make_shared<platform::Rect>(width, height, options_.groundColor);
    ground->setAnchor(0, 0);
    ground->setPosition(bannerX_, bannerY_);
    // A tap on the ad is the ad's: it never reaches the scene beneath.
    ground->touchHandler = [](const platform::TouchEvent&) { return true; };
    banner_->insert(ground);
    auto edge = std::make_shared<platform::Rect>(width, kEdgeHeight, options_.edgeColor);
    edge->setAnchor(0, 0);
    edge->setPosition(bannerX_, bannerY_ + height - kEdgeHeight);
    banner_->insert(edge);
    // Centres the texts in the part above the edge line. In a band 100 high at y 0 the middle is
    // 48, which puts the labels at 38 and 72.
    const float middle = bannerY_ + (height - kEdgeHeight) / 2;
    for (auto& text : {label("ADVERTISEMENT", kBannerLabelSize, options_.labelColor,
                             bannerX_ + width / 2, middle - 10),
                       label("PLACEHOLDER", kHintSize * 0.75f, options_.edgeColor,
                             bannerX_ + width / 2, middle + 24)}) {
        if (text) {
            banner_->insert(text);
        }
    }
}

void desktopAdProvider::removeBanner() {
    // Cancelled even when no banner exists; the frame listener must not outlive the group it lays
    // out.
    bannerScope_.cancelAll();
    if (banner_) {
        banner_->removeSelf();
    }
    banner_.reset();
}

bool desktopAdProvider::loadInterstitial(const std::string&, bool) {
    // There is nothing to fetch, so loading succeeds at once. showInterstitial() does not require
    // it and clears the flag again.
    loaded_ = true;
    return true;
}

bool desktopAdProvider::showInterstitial(const platform::AdShowParams&) {
    // An interstitial still open is replaced without a "closed" event, and its timer and input
    // sink go with it.
    closeInterstitial(false);
    platform::Runtime& runtime = *options_.runtime;
    const float width = static_cast<float>(runtime.contentWidth());
    const float height = static_cast<float>(runtime.contentHeight());
    interstitial_ = std::make_shared<platform::Group>();
    interstitial_->name = "adInterstitial";
    auto cover = std::make_shared<platform::Rect>(width, height, options_.groundColor);
    cover->setAnchor(0, 0);
    cover->setPosition(0, 0);
    cover->isHitTestable = true;
    cover->name = "adInterstitialCover";
    // Touches that reach it without the input sink (delivered to the tree directly): a tap
    // closes it when it ends; nothing passes through. The touch is held in the dispatcher that
    // delivered it.
    cover->touchHandler = [this](const platform::TouchEvent& event) {
        if (event.phase == platform::TouchPhase::Began && event.target && event.dispatcher) {
            event.dispatcher->setFocus(*event.target, event.id);
        } else if (event.phase == platform::TouchPhase::Ended) {
            // Put off until the frame is over, because closing can free the cover while its own
            // touch handler is still running. If something else closes the ad first, the cancelled
            // scope drops this work.
            options_.runtime->runBetweenFrames(interstitialScope_,
                                               [this] { closeInterstitial(true); });
        }
        return true;
    };
    interstitial_->insert(cover);
    runtime.coverWindow(interstitialScope_, cover, width, height);  // the bars too
    // On content of 640 x 960 the three lines are centred at x 320, at heights 440, 510 and 570.
    for (auto& text :
         {label("ADVERTISEMENT", kInterstitialLabelSize, options_.labelColor, width / 2,
                height / 2 - 40),
          label("PLACEHOLDER", kHintSize, options_.edgeColor, width / 2, height / 2 + 30),
          label("TAP OR PRESS A KEY TO CLOSE", kHintSize, options_.labelColor, width / 2,
                height / 2 + 90)}) {
        if (text) {
            interstitial_->insert(text);
        }
    }
    runtime.topLayer().insert(interstitial_);
    loaded_ = false;
    // Every press closes it; every pointer and key event is its own while it is up.
    runtime.addFirstInputSink(interstitialScope_, [this](const SDL_Event& event) {
        if (!isPointerOrKey(event.type)) {
            return false;
        }
        if (isPress(event.type)) {
            // Closing cancels interstitialScope_ and this sink with it, so the release that
            // follows needs a sink in a scope of its own.
            closeInterstitial(true);
            swallowReleaseOf(event);
        }
        return true;
    });
    // Closes the ad if nobody does; an earlier close cancels the timer through the scope.
    runtime.timers().after(interstitialScope_, options_.interstitialDurationInMilliseconds,
                           [this] { closeInterstitial(true); });
    // Work between frames runs once the frame in which the cover was drawn is done.
    runtime.runBetweenFrames(interstitialScope_,
                             [this] { report({.phase = "shown", .response = "stand-in"}); });
    // The "shown" event comes only after this return, and not at all if the ad is closed before
    // then.
    return true;
}

// Waits for the one release that belongs to the press and lets all other events through. After a
// left click, only the left button's release is taken; a key must match by symbol and a finger by
// both touch device and finger id. A new press replaces a release still awaited.
void desktopAdProvider::swallowReleaseOf(const SDL_Event& press) {
    // The press closed the ad; its release is the ad's too, not the scene's beneath.
    releaseScope_.cancelAll();
    // The press is captured by value, since the event passed in is needed long after this call has
    // returned.
    options_.runtime->addFirstInputSink(releaseScope_, [this, press](const SDL_Event& event) {
        const bool release =
            (press.type == SDL_KEYDOWN && event.type == SDL_KEYUP &&
             event.key.keysym.sym == press.key.keysym.sym) ||
            (press.type == SDL_MOUSEBUTTONDOWN && event.type == SDL_MOUSEBUTTONUP &&
             event.button.button == press.button.button) ||
            (press.type == SDL_FINGERDOWN && event.type == SDL_FINGERUP &&
             event.tfinger.touchId == press.tfinger.touchId &&
             event.tfinger.fingerId == press.tfinger.fingerId);
        if (release) {
            // One release is enough: the sink removes itself, and the next click reaches the scene
            // again.
            releaseScope_.cancelAll();
        }
        return release;
    });
}

void desktopAdProvider::closeInterstitial(bool reportClosed) {
    // Makes a second close harmless: when a press and the timer both try, "closed" is reported
    // once.
    if (!interstitial_) {
        return;
    }
    interstitialScope_.cancelAll();
    interstitial_->removeSelf();
    interstitial_.reset();
    // Reported last, when the old ad is fully gone. The listener may show another interstitial at
    // once, and resetting the pointer after that would throw the new one away.
    if (reportClosed) {
        report({.phase = "closed", .response = "stand-in"});
    }
}

void desktopAdProvider::hide() {
    removeBanner();
    // The caller asked for this, so no "closed" event is sent.
    closeInterstitial(false);
}

}  // namespace services
