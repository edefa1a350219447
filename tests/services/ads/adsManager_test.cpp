/*
 * Asks an ads manager for banners, interstitials and videos, and checks what comes out at the far
 * end: calls on a recording provider, named events to a native host, or calls on a video
 * controller. Answers travel the other way, as ad events that reach the shown callback or start a
 * banner retry. Two kinds of time are in play: the spacing of interstitials is checked by setting
 * `now`, while retries need the runtime's timers advanced. The recorded calls add up over a
 * provider's life, so tests that loop over cases give each one a new provider.
 */
#include "services/adsManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads_fixture.h"
#include "lib/twk_desktopNativeHost.h"
#include "lib/twk_nativeHostEvents.h"
#include "tests/support/recordingAdProvider.h"

namespace {

using adstest::AdsTest;
using adstest::configurationOf;
using Calls = std::vector<std::string>;

// The configured spacing here is 90 seconds, and it is counted from the latest ask. A value of -1
// means that no interstitial has been asked for yet, which lifts the limit.
TEST_F(AdsTest, InterstitialsAreSpacedStrictlyMoreThanTheConfiguredTimeTheFirstAlwaysAllowed) {
    auto ads = manager("google");
    ASSERT_NE(ads, nullptr);
    EXPECT_EQ(ads->timeLastInterstitialAdShown(), -1);
    now = 500'000;  // late in a run: the first is allowed however long the run has lasted
    EXPECT_TRUE(ads->areConstraintsMetToShowInterstitialAd());
    provider->showResult = false;  // nothing is shown: the ask alone counts
    EXPECT_FALSE(ads->showAd("interstitial"));
    EXPECT_EQ(ads->timeLastInterstitialAdShown(), 500'000);
    struct Case {
        double after;
        bool allowed;
    };
    for (const Case c : {Case{0, false}, Case{30'000, false}, Case{89'999, false},
                         Case{90'000, false}, Case{90'001, true}, Case{400'000, true}}) {
        // Each case is measured from the ask at 500'000, since checking the constraints does not
        // move that time. At 590'000 exactly 90'000 ms have passed and the answer is still no; one
        // millisecond later it is yes.
        now = 500'000 + c.after;
        EXPECT_EQ(ads->areConstraintsMetToShowInterstitialAd(), c.allowed) << c.after << " ms";
    }
    // The time is that of the latest ask, shown or not.
    now = 600'000;
    ads->showAd("video");  // no video controller: an interstitial instead
    // Only 50'000 ms have passed since the video ask at 600'000, so the answer is no. Had that ask
    // not counted, 150'000 ms since the first one would have allowed it.
    now = 650'000;
    EXPECT_FALSE(ads->areConstraintsMetToShowInterstitialAd());
    EXPECT_EQ(provider->callsStartingWith("showInterstitial").size(), 2u);
}

TEST_F(AdsTest, TheBannerIsAskedForOnlyWhileItIsDownAndOnIosAnInterstitialTakesItDown) {
    struct Case {
        const char* store;
        size_t bannersAfterInterstitial;  // banner asks after banner, interstitial, banner
    };
    for (const Case c : {Case{"google", 1}, Case{"amazon", 1}, Case{"iOS", 2}}) {
        // A new provider for each store starts the call counts at zero.
        provider = std::make_shared<testsupport::RecordingAdProvider>();
        auto ads = manager(c.store);
        ASSERT_NE(ads, nullptr);
        ads->showAd("banner", {.x = 0, .y = 0});
        ads->showAd("banner", {.x = 0, .y = 0});
        const std::string id = std::string(c.store) + "-banner";
        EXPECT_EQ(provider->callsStartingWith("showBanner"), Calls{"showBanner 0 0 " + id})
            << c.store << ": shown twice, asked once";
        EXPECT_TRUE(ads->isBannerAdShowing());
        ads->showAd("interstitial");
        ads->showAd("banner");
        // On iOS the interstitial marked the banner as down, so the banner ask after it reaches
        // the provider and makes two. On the other stores the banner still counts as up and the
        // ask goes no further.
        EXPECT_EQ(provider->callsStartingWith("showBanner").size(), c.bannersAfterInterstitial)
            << c.store;
        // Hiding a video sends no hide to the provider, yet the manager now holds the banner to be
        // down. The next banner ask therefore gets through: google goes from one to two, iOS from
        // two to three.
        ads->hideAd("video");
        EXPECT_FALSE(ads->isBannerAdShowing()) << "every hide counts the banner down";
        ads->showAd("banner");
        EXPECT_EQ(provider->callsStartingWith("showBanner").size(), c.bannersAfterInterstitial + 1)
            << c.store;
        EXPECT_EQ(provider->callsStartingWith("hide").size(), 0u) << "video hides nothing";
        // Without a name the hide does reach the provider, once.
        ads->hideAd();
        EXPECT_EQ(provider->callsStartingWith("hide").size(), 1u);
    }
}

TEST_F(AdsTest, PreloadingAndHeightFollowTheStore) {
    {
        auto ads = manager("google", /*testMode=*/true);
        ASSERT_NE(ads, nullptr);
        EXPECT_EQ(provider->calls.front(), "start admob google-banner");
        // A preload asks the provider to load only if no interstitial is loaded or the loaded one
        // has already been shown. The steps below go through these cases in turn.
        ads->preloadInterstitialAd();
        EXPECT_EQ(provider->callsStartingWith("load"), Calls{"load google-interstitial test"});
        // The recording provider reports as loaded whatever this flag says, so the test sets it
        // where a real load would have finished.
        provider->interstitialLoaded = true;
        ads->preloadInterstitialAd();
        EXPECT_EQ(provider->callsStartingWith("load").size(), 1u) << "one is loaded, unshown";
        ads->showAd("interstitial");
        EXPECT_EQ(provider->callsStartingWith("showInterstitial"),
                  Calls{"showInterstitial 0 0 google-interstitial test"});
        provider->interstitialLoaded = true;  // still loaded, but that one has been shown
        ads->preloadInterstitialAd();
        EXPECT_EQ(provider->callsStartingWith("load").size(), 2u);
        provider->height = 81;
        EXPECT_EQ(ads->getAdHeight(), 81) << "the provider's height";
        provider->height = std::nullopt;
        EXPECT_EQ(ads->getAdHeight(), std::nullopt);
    }
    {
        btw_test::LogCapture logs;
        provider = std::make_shared<testsupport::RecordingAdProvider>();
        auto ads = manager("iOS");
        ASSERT_NE(ads, nullptr);
        // On iOS neither the preload before the show nor the one after it reaches the provider,
        // and the two together log exactly one line.
        ads->preloadInterstitialAd();
        ads->showAd("interstitial");
        ads->preloadInterstitialAd();
        EXPECT_TRUE(provider->callsStartingWith("load").empty()) << "never preloaded on iOS";
        EXPECT_TRUE(provider->callsStartingWith("isInterstitialLoaded").empty())
            << "always counts as loaded";
        EXPECT_EQ(logs.lines,
                  Calls{"INFO: adsController-preloadInterstitialAd()-- Will not preload "
                        "interstitial for iOS!"});
        // The provider's 81 is ignored on iOS, whereas google passed it through above.
        provider->height = 81;
        EXPECT_EQ(ads->getAdHeight(), 100) << "the configured default height";
    }
}

// Follows one banner through three failures to success. The asks fall at about 0, 30, 60 and 90
// seconds; the fourth works and ends the retries.
TEST_F(AdsTest, AFailingBannerIsAskedForAgainEvery30SecondsWhileItFails) {
    btw_test::LogCapture logs;
    auto ads = manager("google");
    ASSERT_NE(ads, nullptr);
    // The first ask and its first two retries fail; the third retry succeeds.
    provider->failingBanners = 3;
    ads->showAd("banner", {.x = 12, .y = 34});
    const Calls once{"showBanner 12 34 google-banner"};
    // The clock stops just short of 30 seconds and then just past it, so a retry that comes early
    // or late is caught.
    runtime.advanceMs(29'990);
    EXPECT_EQ(provider->callsStartingWith("showBanner"), once);
    runtime.advanceMs(20);
    EXPECT_EQ(provider->callsStartingWith("showBanner").size(), 2u);
    EXPECT_EQ(provider->callsStartingWith("showBanner").back(), once[0])
        << "the same banner at the same place";
    // This brings the total to 90'010 ms, which takes in the retries due at 60 and 90 seconds: two
    // asks become four.
    runtime.advanceMs(60'000);
    EXPECT_EQ(provider->callsStartingWith("showBanner").size(), 4u) << "the third error retried";
    runtime.advanceMs(120'000);
    EXPECT_EQ(provider->callsStartingWith("showBanner").size(), 4u) << "it worked: no more";
    EXPECT_EQ(logs.lines.size(), 6u);  // an error and its response line for each failure
    EXPECT_EQ(logs.lines[0], "ERROR: Error loading ad!-adsController-- adListener()");

    // A failed interstitial is not retried.
    ads->showAd("interstitial");
    // The error arrives after an interstitial ask, so it must start neither an interstitial nor a
    // banner retry, and both counts stay as they were.
    provider->emit({.isError = true, .phase = "failed"});
    runtime.advanceMs(60'000);
    EXPECT_EQ(provider->callsStartingWith("showInterstitial").size(), 1u);
    EXPECT_EQ(provider->callsStartingWith("showBanner").size(), 4u);
}

// Tears the manager down in two ways, by destroying the object and by calling destroy() twice on
// one that lives on. Both must leave the provider in the same state.
TEST_F(AdsTest, ADestroyedManagerNeverRetriesOrHearsItsProvider) {
    for (const bool reset : {false, true}) {
        provider = std::make_shared<testsupport::RecordingAdProvider>();
        auto ads = manager("google");
        ASSERT_NE(ads, nullptr);
        int shown = 0;
        ads->setAdListenerForInterstitialAd_onShown([&shown] { ++shown; });
        // The failure leaves a retry due at 30 seconds. The teardown comes at 10 seconds, so the
        // retry is still waiting and has to be cancelled.
        provider->failingBanners = 1;
        ads->showAd("banner");
        runtime.advanceMs(10'000);
        if (reset) {
            ads.reset();
        } else {
            ads->destroy();
            ads->destroy();
        }
        // The stop is the last call, so the ads were hidden before the provider was stopped. One
        // hide in all also shows that the second destroy() did nothing more.
        EXPECT_EQ(provider->calls.back(), "stop");
        EXPECT_EQ(provider->callsStartingWith("hide").size(), 1u) << "its ads are taken down";
        runtime.advanceMs(60'000);
        EXPECT_EQ(provider->callsStartingWith("showBanner").size(), 1u) << "no retry";
        // A false result means that the provider has no listener left to hear the event.
        EXPECT_FALSE(provider->emit({.phase = "shown"}));
        EXPECT_EQ(shown, 0);
        // After reset() there is no object to ask. After destroy() there still is one, and it
        // refuses to show ads and has no height.
        if (ads) {
            EXPECT_FALSE(ads->showAd("banner"));
            EXPECT_EQ(ads->getAdHeight(), std::nullopt);
        }
    }
}

// Events that come before the callback is set are lost, not kept for it. Of those after it, a
// "loaded" does not count, the first "shown" is counted, and the second finds the callback already
// removed.
TEST_F(AdsTest, TheShownCallbackIsCalledWhileSet) {
    auto ads = manager("google");
    ASSERT_NE(ads, nullptr);
    int shown = 0;
    provider->emit({.phase = "shown"});
    ads->setAdListenerForInterstitialAd_onShown([&] {
        ++shown;
        ads->removeAdListenerForInterstitialAd_onShown();  // a callback may remove itself
    });
    provider->emit({.phase = "loaded"});
    EXPECT_EQ(shown, 0);
    provider->emit({.phase = "shown"});
    provider->emit({.phase = "shown"});
    EXPECT_EQ(shown, 1);
}

// Creation returns null, rather than a manager that does nothing, in three cases: no
// configuration, no provider where the store needs one, and a provider whose start fails. Callers
// must check the pointer.
TEST_F(AdsTest, WithoutAConfigurationOrAPlugInTheManagerRefuses) {
    btw_test::LogCapture logs;
    EXPECT_EQ(services::adsManager::create(options(std::nullopt, provider)), nullptr);
    ASSERT_EQ(logs.lines.size(), 1u);
    EXPECT_EQ(logs.lines[0],
              "ERROR: No ad configuration was given; ads are off-adsManager-- new()");
    logs.lines.clear();
    EXPECT_EQ(services::adsManager::create(options(configurationOf("google"))), nullptr);
    EXPECT_EQ(logs.lines.size(), 2u) << "no plug-in, then the refusal";
    provider->startResult = false;
    EXPECT_EQ(manager("google"), nullptr) << "a plug-in that does not start";
}

// The constructor itself throws when the options hold no timers, so a controller without them
// never exists.
TEST(AdsControllerAlone, NeedsTimers) {
    EXPECT_THROW(services::adsController(services::adsControllerOptions{}), std::invalid_argument);
}

TEST_F(AdsTest, EveryOperationOfAnUninitialisedControllerFails) {
    btw_test::LogCapture logs;
    // The provider and timers are given, but init() is never called. That alone makes the
    // operations below fail.
    services::adsController controller({.adProvider = provider, .timers = &runtime.timers()});
    EXPECT_FALSE(controller.showAd("banner"));
    EXPECT_FALSE(controller.hideAd());
    EXPECT_FALSE(controller.preloadInterstitialAd());
    EXPECT_FALSE(controller.isInterstitialAdPreloaded());
    EXPECT_FALSE(controller.hasPreloadedInterstitialAdBeenShown());
    EXPECT_FALSE(controller.addAdListener_onShown([] {}));
    EXPECT_FALSE(controller.removeAdListener_onShown());
    EXPECT_EQ(controller.getAdHeight(), std::nullopt);
    // The names stand in the order of the calls above, because each refused call logs one line
    // with its own name.
    const Calls expected = {"showAd()",
                            "hideAd()",
                            "preloadInterstitialAd()",
                            "isInterstitialAdPreloaded()",
                            "hasPreloadedInterstitialAdBeenShown()",
                            "addAdListener_onShown()",
                            "removeAdListener_onShown()",
                            "getAdHeight()"};
    // The sizes must match before the loop, which indexes the log by the length of the expected
    // list.
    ASSERT_EQ(logs.lines.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(logs.lines[i],
                  "ERROR: init() must be called before this.-adsController-- " + expected[i]);
    }
    EXPECT_TRUE(provider->calls.empty()) << "nothing reached the provider";
    controller.destroy();  // harmless
    EXPECT_TRUE(provider->calls.empty());
}

// The windowsPhone store: the ads go to the native host through named events.
TEST_F(AdsTest, TheNativeProviderTalksToTheHostThroughNamedEvents) {
    // The test plays the host: it listens for the commands, writes them down, and later sends ad
    // events back.
    btw_test::LogCapture logs;
    std::vector<std::string> sent;
    // The listeners belong to this scope, which is declared after `sent` and so ends before the
    // list they write to.
    platform::Scope hostScope;
    for (const char* name : {"C2N_StartBannerAds", "C2N_StopBannerAds", "C2N_StartInterstitialAd",
                             "C2N_StopInterstitialAd", "C2N_PreloadInterstitialAd",
                             "C2N_IsInterstitialAdPreloaded", "C2N_GetBannerAdHeight"}) {
        // The name is captured by value because the loop variable changes with each turn; each
        // listener must keep its own.
        runtime.events().addListener(
            hostScope, name, [&sent, name](const nlohmann::json& payload) -> nlohmann::json {
                sent.push_back(std::string(name) + (payload.empty() ? "" : " " + payload.dump()));
                // Only the height query gets a value. The question whether an interstitial is
                // preloaded is answered with null, which counts as no, so a preload command
                // follows it in the expected list.
                if (std::string(name) == "C2N_GetBannerAdHeight") {
                    return 96;
                }
                return nullptr;
            });
    }
    auto ads = services::adsManager::create(options(configurationOf("windowsPhone")));
    ASSERT_NE(ads, nullptr) << "no plug-in needed";
    EXPECT_EQ(logs.lines[0],
              "INFO: adsController-init()-- Ad handling is native. NOT initializing ads plugin.");
    ads->showAd("banner");
    ads->showAd("interstitial");
    ads->preloadInterstitialAd();
    ads->hideAd();
    // The leading space matches the one that the listener puts between name and payload.
    const std::string visible = R"( {"changeVisibilityOfContainer":"true"})";
    // A hide without a name stops both kinds, the banner first and then the interstitial.
    EXPECT_EQ(sent, (Calls{"C2N_StartBannerAds", "C2N_StartInterstitialAd" + visible,
                           "C2N_IsInterstitialAdPreloaded", "C2N_PreloadInterstitialAd",
                           "C2N_StopBannerAds", "C2N_StopInterstitialAd" + visible}));
    // 96 device pixels at 0.75 pixels per content unit.
    EXPECT_DOUBLE_EQ(*ads->getAdHeight(), 128.0);

    // The host's ad events: "shown" reaches the callback, an error on a banner is retried.
    int shown = 0;
    ads->setAdListenerForInterstitialAd_onShown([&shown] { ++shown; });
    // Sends an ad event the way the host does. The event does not say which kind of ad it is
    // about, so the manager has to go by what it asked for last.
    auto hostSays = [this](bool isError, const char* phase) {
        runtime.events().dispatch("N2C_InterstitialAdListener",
                                  {{"isError", isError}, {"phase", phase}, {"response", "r"}});
    };
    hostSays(false, "shown");
    EXPECT_EQ(shown, 1);
    sent.clear();
    ads->showAd("banner");
    hostSays(true, "failed");
    // Just past 30 seconds, the same delay as with a plug-in: the ask and one retry make two
    // commands.
    runtime.advanceMs(30'010);
    EXPECT_EQ(sent, (Calls{"C2N_StartBannerAds", "C2N_StartBannerAds"}));

    ads.reset();
    EXPECT_EQ(sent.back(), "C2N_StopInterstitialAd" + visible) << "destroy hides its ads";
    // Emptied again, so that whatever shows up from here on was sent after the manager had gone.
    sent.clear();
    hostSays(true, "failed");
    hostSays(false, "shown");
    runtime.advanceMs(60'000);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(shown, 1) << "no longer listening";
}

// The desktop stand-in host answers the same events, so a windowsPhone run works on the desktop.
TEST_F(AdsTest, TheDesktopStandInHostServesTheNativeProvider) {
    // Declared before the manager and so destroyed after it: the stop commands that the manager
    // sends while it is being destroyed still find a host listening.
    lib::twk_desktopNativeHost host({.events = &runtime.events(), .bannerAdHeightInPixels = 60});
    auto ads = services::adsManager::create(options(configurationOf("windowsPhone")));
    ASSERT_NE(ads, nullptr);
    int shown = 0;
    ads->setAdListenerForInterstitialAd_onShown([&shown] { ++shown; });
    ads->showAd("banner");
    EXPECT_TRUE(host.isBannerShown());
    // The host's 60 pixels at 0.75 pixels per content unit make 80 units.
    EXPECT_DOUBLE_EQ(*ads->getAdHeight(), 80.0);
    ads->preloadInterstitialAd();
    ads->showAd("interstitial");
    EXPECT_TRUE(host.isInterstitialShown());
    // The test sends no event here; the host itself reports the interstitial as shown.
    EXPECT_EQ(shown, 1);
    ads->hideAd();
    EXPECT_FALSE(host.isBannerShown());
    EXPECT_FALSE(host.isInterstitialShown());
}

// A video-ad controller that writes down what it is asked.
class RecordingVideo : public services::adsVideoController {
  public:
    // The list belongs to the test and is held by reference, so the calls, "destroy" among them,
    // can still be read once the manager has deleted this controller.
    explicit RecordingVideo(Calls& calls) : calls_(calls) {}
    void init(const std::string& appId) override { calls_.push_back("init " + appId); }
    void showAd(const services::adsShowParams&) override { calls_.push_back("show"); }
    // The listener is noted but not kept, so no video event ever comes back from this controller.
    void setAdViewListener(std::function<void(const platform::AdEvent&)>) override {
        calls_.push_back("listen");
    }
    void removeAdViewListener() override { calls_.push_back("unlisten"); }
    void destroy() override { calls_.push_back("destroy"); }

  private:
    Calls& calls_;
};

TEST_F(AdsTest, VideoAdsGoThroughAVideoControllerOnlyWhenConfigured) {
    Calls video;
    auto make = [&video] { return std::make_unique<RecordingVideo>(video); };
    // Both stores get the same video configuration and factory, but only google ends up with a
    // video controller; windowsPhone ignores them.
    for (const char* store : {"google", "windowsPhone"}) {
        res::AdConfiguration configuration = configurationOf(store);
        configuration.videoAd = res::VideoAdConfiguration{.appId = "vungle-id"};
        services::adsManagerOptions o = options(configuration, provider);
        o.makeVideoAdController = make;
        auto ads = services::adsManager::create(std::move(o));
        ASSERT_NE(ads, nullptr);
        EXPECT_EQ(ads->hasVideoAdController(), std::string(store) == "google") << store;
    }
    // One init and one destroy for two managers: the google manager destroyed its controller at
    // the end of its turn, and windowsPhone never started one.
    EXPECT_EQ(video, (Calls{"init vungle-id", "destroy"}));

    video.clear();
    res::AdConfiguration configuration = configurationOf("google");
    configuration.videoAd = res::VideoAdConfiguration{.appId = "vungle-id"};
    services::adsManagerOptions o = options(configuration, provider);
    o.makeVideoAdController = make;
    auto ads = services::adsManager::create(std::move(o));
    ads->showAd("banner");
    ads->showAd("video");
    // Asking for a video takes the banner down in the manager's account, although a controller of
    // its own shows the video.
    EXPECT_FALSE(ads->isBannerAdShowing());
    EXPECT_EQ(ads->timeLastInterstitialAdShown(), -1) << "a video is not an interstitial";
    ads->setAdViewListenerForVideoAd([](const platform::AdEvent&) {});
    ads->removeAdViewListenerForVideoAd();
    // No "destroy" yet, since the manager is still alive here.
    EXPECT_EQ(video, (Calls{"init vungle-id", "show", "listen", "unlisten"}));
    // With a video controller present the ask does not fall back to an interstitial, as it does
    // when there is none.
    EXPECT_TRUE(provider->callsStartingWith("showInterstitial").empty());
}

}  // namespace
