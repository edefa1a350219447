/*
 * Opens the cross-promotion interstitial over a real promotion controller, uses its image, its
 * close button or the back key, and checks which scene is current afterwards and what was asked of
 * the system. World puts the ads manager and the sound and promotion controllers into the
 * harness's services before a scene is opened. The link opener and the exit service only record,
 * both into one call log that the tests read by service name. Scene changes take time, so the
 * tests advance the clock before they look at the current scene.
 */
#include "screens/scene_interstitialCrossPromotion.h"

#include <gtest/gtest.h>

#include "platform/ads.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/image.h"
#include "platform/native.h"
#include "platform/runtime.h"
#include "res/res_crossPromotionDescriptors.h"
#include "res/res_soundDescriptors.h"
#include "services/twk_crossPromotionController.h"
#include "tests/support/recordingAdProvider.h"
#include "tests/support/recordingNativeServices.h"
#include "tests/support/recordingSoundPlayer.h"
#include "tests/support/screenHarness.h"

namespace {

using screens::screenContext;

// Where the interstitial moves on to.
class menuStandIn : public screens::screenBase {
  public:
    explicit menuStandIn(const screenContext& context) : screenBase({.context = &context}) {}

  protected:
    // A plain background is enough, as the tests only ask for this scene's name.
    void create(const platform::SceneEvent&) override { addBackgroundColor({0, 0, 0, 1}); }
};

// These names are the ones the tests open and pass as "nextScene", so they must stay the same in
// both places.
void registerScenes(const screenContext& context) {
    screens::registerScreen<screens::scene_interstitialCrossPromotion>(
        context, "scene_interstitialCrossPromotion");
    screens::registerScreen<menuStandIn>(context, "scene_mainMenu");
}

// The store decides which target address an accepted offer opens and whether "quit" leaves the
// program.
testsupport::screenHarness::Options harnessOptions(const std::string& store) {
    testsupport::screenHarness::Options options;
    options.registerScenes = registerScenes;
    options.selectedAppStoreId = store;
    return options;
}

// The harness with the controller the boot makes, a banner of 100 units, a sound controller over
// a recording player and recording link and exit services.
struct World {
    // The recorders go in first because the promotion controller is later handed a plain pointer
    // to the link opener.
    explicit World(const std::string& store = "google") : h(harnessOptions(store)) {
        platform::NativeServices& native = h.shell().platform().native();
        native.links = std::make_unique<testsupport::RecordingLinkOpener>(calls);
        native.exit = std::make_unique<testsupport::RecordingAppExit>(calls);
        auto provider = std::make_shared<testsupport::RecordingAdProvider>();
        // The banner's height makes the band at the top of the screen, so the 100 here is the y at
        // which the tests expect the image to begin.
        provider->height = 100;
        h.services().adsManager = h.makeAdsManager(provider);
        const screenContext& c = h.context();
        h.services().twk_soundController =
            std::make_unique<lib::twk_soundController>(lib::twk_soundControllerOptions{
                .soundDescriptors = lib::twk_soundDescriptorsFrom(res::res_soundDescriptors()),
                .resourceDirectory = std::nullopt,
                .player = std::make_shared<testsupport::recordingSoundPlayer>()});
        services::twk_crossPromotionControllerOptions o;
        o.appStoreId = c.globals.selectedAppStoreId;
        o.crossPromotionAppId = c.globals.crossPromotionAppId;
        o.crossPromotionDataVaultFilename = c.globals.files.crossPromotionDataVault;
        o.crossPromotionDefaultData = c.globals.defaultCrossPromotionData;
        o.crossPromotionDescriptors = res::res_crossPromotionDescriptors(c.globals.buildConfig);
        o.crossPromotionDescriptorsDataUrl = "";
        o.files = &c.files;
        o.http = &c.http;
        // Borrowed, not owned: native.links must already hold the recorder here and must not be
        // replaced while the controller lives.
        o.links = native.links.get();
        o.timers = &c.runtime.timers();
        // Captures the runtime by reference, so the controller must not ask for the time once the
        // harness's runtime is gone.
        o.calendarSeconds = [&runtime = c.runtime] { return runtime.calendarSeconds(); };
        h.services().twk_crossPromotionController =
            std::make_unique<services::twk_crossPromotionController>(std::move(o));
    }
    services::twk_crossPromotionController& controller() {
        return *h.services().twk_crossPromotionController;
    }
    // Gives the first argument of each call to the service, in call order. A call without
    // arguments still adds an empty string, so the size of the result is the number of calls,
    // which is how the exits are counted.
    std::vector<std::string> callsOf(const std::string& service) const {
        std::vector<std::string> out;
        for (const auto& call : calls) {
            if (call.service == service) {
                out.push_back(call.args.empty() ? "" : call.args[0]);
            }
        }
        return out;
    }
    // Matches any part of a log line, so a prefix before the text does no harm.
    bool logged(const std::string& text) const {
        return std::any_of(h.logLines().begin(), h.logLines().end(),
                           [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }

    // Declared before the harness and so destroyed after it: the recorders that the harness's
    // native services own write into this log.
    testsupport::NativeCallLog calls;
    testsupport::screenHarness h;
};

// Upright screen below a 100-unit band: the portrait image fitted to 640 x 860 and centred in
// the band's remainder, the close button in its top-right corner; a touch on the image accepts
// and opens the store page without leaving, the close button moves on with a fade.
TEST(InterstitialCrossPromotion, ShowsTheOfferBelowTheBandAndMovesOnWhenClosed) {
    World w;
    ASSERT_TRUE(w.h.open("scene_interstitialCrossPromotion", {{"nextScene", "scene_mainMenu"}}));
    auto* image = dynamic_cast<platform::Image*>(w.h.find("crossPromotionInterstitial"));
    ASSERT_NE(image, nullptr);
    EXPECT_FALSE(image->isPlaceholder());
    EXPECT_NE(image->resolvedPath().find("interstitial-portrait"), std::string::npos);
    const platform::Bounds b = image->contentBounds();
    EXPECT_NEAR(b.yMin, 100, 0.01);
    EXPECT_NEAR(b.yMax, 960, 0.01);
    // The height is the tighter limit: 860 / 1920 of 1280 is about 573.3, which fits in 640.
    // Centred on 320, the image runs from about 33.3 to 606.7.
    EXPECT_NEAR(b.width(), 1280.0 * 860 / 1920, 0.01);
    EXPECT_NEAR((b.xMin + b.xMax) / 2, 320, 0.01);

    platform::DisplayObject* close = w.h.find("decline");
    ASSERT_NE(close, nullptr);
    EXPECT_FLOAT_EQ(close->alpha, 0.5f);
    const platform::Bounds cb = w.h.find("decline.hitBox")->contentBounds();
    // The 50-unit box is centred 25 in from the image's right edge and 25 below its top, so it
    // fills the corner exactly: about 556.7 to 606.7 across and 100 to 150 down.
    EXPECT_NEAR((cb.xMin + cb.xMax) / 2, b.xMax - 25, 0.01);
    EXPECT_NEAR((cb.yMin + cb.yMax) / 2, 125, 0.01);
    EXPECT_NEAR(cb.width(), 50, 0.01);

    EXPECT_FALSE(w.controller().hasAcceptedOffer());
    ASSERT_TRUE(w.h.tap("crossPromotionInterstitial"));
    EXPECT_TRUE(w.controller().hasAcceptedOffer());
    // Comparing the whole list also catches a second opening from the same tap.
    EXPECT_EQ(w.callsOf("openUrl"),
              std::vector<std::string>(
                  {w.h.context().globals.buildConfig.crossPromotionUpsellTargetUrls.at("google")}));
    // Twice the length of the fade, so a move wrongly started by the tap would have finished by
    // now.
    w.h.advanceMs(500);
    EXPECT_EQ(w.h.scenes().getSceneName(platform::SceneSlot::current),
              "scene_interstitialCrossPromotion");

    ASSERT_TRUE(w.h.tap("decline"));
    w.h.advanceMs(100);
    EXPECT_TRUE(w.h.scenes().isChanging());  // the 250 ms fade
    // Together with the 100 ms above this makes 500 ms, well past the end of the fade.
    w.h.advanceMs(400);
    EXPECT_EQ(w.h.scenes().getSceneName(platform::SceneSlot::current), "scene_mainMenu");
    EXPECT_TRUE(w.callsOf("exit").empty());
}

// The back key is always consumed: "quit" leaves the program on the stores of Android devices
// and does nothing elsewhere, no next scene stays with a log line; without a controller the
// screen still offers the way on.
TEST(InterstitialCrossPromotion, BackKeyQuitsOrStaysWhenThereIsNowhereToGo) {
    for (const char* store : {"google", "androidOther", "iOS", "windowsPhone"}) {
        SCOPED_TRACE(store);
        // A new World for each store keeps the call log and the accepted state of one round out of
        // the next.
        World w(store);
        ASSERT_TRUE(w.h.open("scene_interstitialCrossPromotion", {{"nextScene", "quit"}}));
        w.h.pressKey("back");
        w.h.advanceMs(500);
        const bool android = res::appStoreIds.isAndroid(store);
        EXPECT_EQ(w.callsOf("exit").size(), android ? 1u : 0u);
        // Holds for the Android stores too, because the exit is only recorded and the program runs
        // on.
        EXPECT_EQ(w.h.scenes().getSceneName(platform::SceneSlot::current),
                  "scene_interstitialCrossPromotion");
        // Leaving by the back key must not count as accepting the offer.
        EXPECT_FALSE(w.controller().hasAcceptedOffer());
    }
    {
        World w;
        // Opened without parameters, so the screen has no next scene to go to when back is
        // pressed.
        ASSERT_TRUE(w.h.open("scene_interstitialCrossPromotion"));
        w.h.pressKey("back");
        w.h.advanceMs(500);
        EXPECT_TRUE(w.logged("Can't continue, no next scene was specified!"));
        EXPECT_EQ(w.h.scenes().getSceneName(platform::SceneSlot::current),
                  "scene_interstitialCrossPromotion");
        EXPECT_TRUE(w.callsOf("exit").empty());
    }
}

}  // namespace
