/*
 * Waits on a countdown while an interstitial ad is requested, then moves to the next scene.
 * Creation stores the target and its request and builds the text; showing the screen starts the
 * countdown, the ad listener and the delayed ad request. The last tick, the ad's report and the
 * case without ads all end in continueOn, where a flag lets the first one through. The listener
 * refers to this screen, so it is removed when the screen hides or is destroyed.
 */
#include "screens/scene_interstitialAd.h"

#include "lib/tarnwickLib.h"
#include "platform/runtime.h"
#include "ui/twk_bitmapText.h"

namespace screens {

namespace {

constexpr const char* kFile = "scene_interstitialAd";

std::string countdownLine(int count) {
    return "CONTINUE IN ... " + std::to_string(count);
}

}  // namespace

scene_interstitialAd::scene_interstitialAd(const screenContext& context)
    : screenBase({.context = &context, .offersBackKey = true}) {}

scene_interstitialAd::~scene_interstitialAd() = default;

// Null when ads are switched off as well as when there is no manager, so callers need one test for
// both. The pointer is borrowed from the services and fetched anew at each use.
services::adsManager* scene_interstitialAd::ads() const {
    return context().globals.isAdEnabled ? context().services.adsManager.get() : nullptr;
}

void scene_interstitialAd::create(const platform::SceneEvent& event) {
    const res::Globals& globals = context().globals;
    if (event.params.is_object()) {
        auto next = event.params.find("nextScene");
        // A name that is absent, not a string or empty leaves nextScene_ unset, which continueOn
        // reads as having no target.
        if (next != event.params.end() && next->is_string() && !next->get<std::string>().empty()) {
            nextScene_ = next->get<std::string>();
        }
    }
    nextRequest_ = event.request;
    addBackgroundImage(globals.selectedSkin.paths.images + "gameBackground.png");

    // 100 units above the centre of the area below the banner band.
    const double top = topOffset(0);
    // With a top of 100 and a content centre of 480, the area runs from 100 to 960 and its centre
    // is 100 + 860 / 2 = 530, which puts the text at 430.
    const double centreBelowBanner = top + (2 * globals.actualContentCenterY - top) / 2;
    ui::twk_bitmapText::Options text;
    text.text = countdownLine(kCountdownStart);
    text.fontId = globals.selectedSkin.bitmapFonts.defaultNormal.fontId.medium;
    text.fontSize = 52;
    const res::ColorRGBA& accent = globals.selectedSkin.bitmapFonts.defaultNormal.accentColorRGB;
    text.fontColor = std::vector<double>(accent.begin(), accent.end());
    text.x = globals.actualContentCenterX;
    text.y = centreBelowBanner - 100;
    countdownText_ = std::make_shared<ui::twk_bitmapText>(text);
    countdownText_->name = "countdownText";
    view().insert(countdownText_);
}

void scene_interstitialAd::onShow(const platform::SceneEvent& event) {
    if (event.phase != platform::ScenePhase::Did) {
        return;
    }
    services::adsManager* manager = ads();
    if (manager == nullptr) {
        continueOn();
        return;
    }
    platform::Timers& timers = context().runtime.timers();
    // The timer repeats as often as the count has steps: the first tick shows 6, and the seventh,
    // after 7000 ms, shows 0 and continues.
    countdown_ = timers.performWithDelay(
        scope(), kTickMs,
        [this](const platform::TimerEvent&) {
            --count_;
            countdownText_->changeText(countdownLine(count_));
            if (count_ <= 0) {
                continueOn();
            }
        },
        kCountdownStart);
    // Registered before the ad is requested below, so that its report finds a listener. The
    // countdown is cancelled first, as its ticks have no more use once the screen moves on.
    manager->setAdListenerForInterstitialAd_onShown([this] {
        context().runtime.timers().cancel(countdown_);
        continueOn();
    });
    timers.after(scope(), kAdDelayMs, [this] {
        // Asked again rather than using the manager from above, because ads may have been switched
        // off during the 200 ms.
        if (services::adsManager* later = ads()) {
            later->showAd("interstitial", {.x = 0, .y = 0});
        }
    });
}

void scene_interstitialAd::hide(const platform::SceneEvent& event) {
    if (event.phase == platform::ScenePhase::Will) {
        if (services::adsManager* manager = ads()) {
            manager->removeAdListenerForInterstitialAd_onShown();
        }
    }
}

void scene_interstitialAd::destroy(const platform::SceneEvent&) {
    if (services::adsManager* manager = ads()) {
        // A screen removed without being hidden (at the end of the run) leaves no callback with
        // the service, which outlives it.
        manager->removeAdListenerForInterstitialAd_onShown();
    }
}

void scene_interstitialAd::continueOn() {
    if (continued_) {
        return;
    }
    // Set before the scene change, so a tick or an ad report arriving during it cannot start a
    // second one.
    continued_ = true;
    // A missing target is logged but does not stop here: the fallback scene is opened with an
    // empty request, since the stored one was meant for the scene that was not named.
    if (!nextScene_) {
        tarnwickLib::printInfo("Can't continue, no next scene was specified!", kFile, "continue()");
    }
    // The request it was opened with goes on to the next scene (the finished game to the game
    // over).
    context().scenes.gotoScene(nextScene_.value_or(kFallbackScene),
                               {.effect = platform::SceneEffect::None,
                                .timeMs = 0,
                                .params = nullptr,
                                .request = nextScene_ ? nextRequest_ : std::any()});
}

}  // namespace screens
