// The waiting screen before an interstitial, and the banner that the screens ask for, over a
// recording ad provider behind a real ads manager.
#include "screens/scene_interstitialAd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "platform/ads.h"
#include "platform/runtime.h"
#include "platform/scenes.h"
#include "platform/text.h"
#include "screens/screenBase.h"
#include "screens/screenContext.h"
#include "tests/support/recordingAdProvider.h"
#include "tests/support/screenHarness.h"

namespace {

// Stands in for the main menu: it asks for the banner when built, as the menu does.
class bannerScreen final : public screens::screenBase {
  public:
    explicit bannerScreen(const screens::screenContext& c) : screenBase({.context = &c}) {
        // The services are read when the screen is built, not when it is registered. adsHarness
        // registers this class before it fills adsManager, and that works because scenes are only
        // opened later. The check covers the harness with ads off, where no manager is made.
        if (c.services.adsManager) {
            c.services.adsManager->showAd("banner", {.x = 0, .y = 0});
        }
    }
};

// Stands in for the game over: keeps the request it was opened with.
class requestKeeper final : public platform::Scene {
  public:
    explicit requestKeeper(std::any& kept) : kept_(kept) {}

  protected:
    void create(const platform::SceneEvent& event) override { kept_ = event.request; }

  private:
    std::any& kept_;
};

struct adsHarness {
    explicit adsHarness(const std::string& store = "google", bool adsEnabled = true)
        : h(options(store, adsEnabled)) {
        h.scenes().registerScene(
            "scene_gameOver", [this] { return std::make_unique<requestKeeper>(gameOverRequest); });
        screens::registerScreen<bannerScreen>(h.context(), "scene_mainMenu");
        if (adsEnabled) {
            h.services().adsManager = h.makeAdsManager(provider);
        }
    }
    static testsupport::screenHarness::Options options(const std::string& store, bool ads) {
        testsupport::screenHarness::Options o;
        o.registerScenes = [](const screens::screenContext& c) {
            screens::registerScreen<screens::scene_interstitialAd>(c, "scene_interstitialAd");
        };
        o.selectedAppStoreId = store;
        o.isAdEnabled = ads;
        return o;
    }
    screens::scene_interstitialAd* waiting() {
        return dynamic_cast<screens::scene_interstitialAd*>(
            h.scenes().getScene("scene_interstitialAd"));
    }
    std::string current() { return h.scenes().getSceneName(platform::SceneSlot::current); }
    size_t calls(const std::string& prefix) { return provider->callsStartingWith(prefix).size(); }

    std::shared_ptr<testsupport::RecordingAdProvider> provider =
        std::make_shared<testsupport::RecordingAdProvider>();
    std::any gameOverRequest;  // what the game over was opened with
    testsupport::screenHarness h;
};

const nlohmann::json toGameOver = {{"nextScene", "scene_gameOver"}};

TEST(InterstitialAd, CountsDownSevenSecondsAsksForTheAdAfter200MsThenContinues) {
    adsHarness a;
    ASSERT_TRUE(a.h.open("scene_interstitialAd", toGameOver));
    const double shownAt = a.h.runtime().getTimer();
    EXPECT_EQ(a.calls("showInterstitial"), 0u);
    a.h.advanceMs(200);
    EXPECT_EQ(a.calls("showInterstitial 0 0"), 1u);
    a.h.advanceMs(3000);
    // 200 + 3000 ms have passed, so three one-second ticks have fired: 7 - 3 = 4.
    EXPECT_EQ(a.waiting()->count(), 4);
    // The back key is the screen's, and does nothing.
    a.h.pressKey("back");
    EXPECT_FALSE(a.h.runtime().quitRequested());
    EXPECT_EQ(a.current(), "scene_interstitialAd");

    // Single frames keep the measured end accurate to a frame. The 8000 ms limit ends the loop if
    // the screen never moves on, and the next check then fails instead of the test hanging.
    while (a.current() == "scene_interstitialAd" && a.h.runtime().getTimer() - shownAt < 8000) {
        a.h.advanceFrames(1);
    }
    EXPECT_EQ(a.current(), "scene_gameOver");
    // Seven ticks of a second from the frame the screen was shown (a frame or two before
    // open() returned).
    EXPECT_GE(a.h.runtime().getTimer() - shownAt, 7000 - 2 * 1000.0 / 60);
    // Two frames at 60 per second are about 33.3 ms, so the accepted span is roughly 6966.7 to
    // 7033.3 ms.
    EXPECT_LT(a.h.runtime().getTimer() - shownAt, 7000 + 2 * 1000.0 / 60);
}

TEST(InterstitialAd, AnAdOnScreenBeforeTheCountdownEndsContinuesAtOnce) {
    adsHarness a;
    ASSERT_TRUE(a.h.open("scene_interstitialAd", toGameOver));
    // Past the 200 ms request but only one tick into the countdown. With about 5500 ms left, a
    // change within the next two frames can only come from the "shown" event.
    a.h.advanceMs(1500);
    ASSERT_TRUE(a.provider->emit({.phase = "shown"}));
    a.h.advanceFrames(2);
    EXPECT_EQ(a.current(), "scene_gameOver");
    // The callback went with the screen: a later "shown" reaches no one.
    a.h.advanceMs(7000);
    // The 7000 ms wait outlasts what was left of the countdown, so a timer surviving the screen
    // would have had time to fire.
    EXPECT_EQ(a.current(), "scene_gameOver");
    EXPECT_FALSE(a.provider->emit({.phase = "shown"}) && a.current() != "scene_gameOver");
}

TEST(InterstitialAd, WithoutAdsItContinuesAtOnceAndWithoutANextSceneItGoesToTheMenu) {
    {
        adsHarness a("google", /*adsEnabled=*/false);
        // It moves on as soon as it is shown, so open() never sees it current; the request it
        // was opened with goes on to the next scene.
        EXPECT_FALSE(
            a.h.open("scene_interstitialAd", toGameOver, std::string("the finished game")));
        a.h.advanceFrames(2);
        EXPECT_EQ(a.current(), "scene_gameOver");
        ASSERT_NE(std::any_cast<std::string>(&a.gameOverRequest), nullptr);
        EXPECT_EQ(std::any_cast<std::string>(a.gameOverRequest), "the finished game");
        EXPECT_TRUE(a.provider->calls.empty());
    }
    {
        adsHarness a;
        ASSERT_TRUE(a.h.open("scene_interstitialAd"));
        a.h.advanceMs(7100);
        EXPECT_EQ(a.current(), "scene_mainMenu");
        const auto& log = a.h.logLines();
        EXPECT_EQ(std::count_if(log.begin(), log.end(),
                                [](const std::string& line) {
                                    return line.find(
                                               "Can't continue, no next scene was "
                                               "specified!") != std::string::npos;
                                }),
                  1);
    }
}

TEST(Banner, AskedForOnceUnlessAnIosInterstitialTookItDown) {
    for (const std::string store : {"google", "iOS"}) {
        // A new harness for each store, so the provider's counts start from zero.
        adsHarness a(store);
        ASSERT_TRUE(a.h.open("scene_mainMenu"));
        ASSERT_TRUE(a.h.open("scene_gameOver"));
        ASSERT_TRUE(a.h.open("scene_mainMenu"));
        EXPECT_EQ(a.calls("showBanner"), 1u) << store;
        ASSERT_TRUE(a.h.open("scene_interstitialAd", toGameOver));
        // Long enough for the 200 ms ad request, far too short for the countdown, so the event
        // below is what ends the wait.
        a.h.advanceMs(300);
        ASSERT_TRUE(a.provider->emit({.phase = "shown"}));
        a.h.advanceFrames(2);
        ASSERT_TRUE(a.h.open("scene_mainMenu"));
        // The count runs over the whole harness: 2 means one new request after the interstitial, 1
        // means none.
        EXPECT_EQ(a.calls("showBanner"), store == "iOS" ? 2u : 1u) << store;
    }
}

TEST(Banner, AFailingBannerIsAskedForAgainAfter30Seconds) {
    adsHarness a;
    // The first two requests fail and the third succeeds. Requests fall at about 0, 30 and 60
    // seconds: the checks at 29.9 s and 30.1 s enclose the first retry, the one at 60.1 s sees the
    // second, and another minute adds none.
    a.provider->failingBanners = 2;
    ASSERT_TRUE(a.h.open("scene_mainMenu"));
    EXPECT_EQ(a.calls("showBanner"), 1u);
    a.h.advanceMs(29900);
    EXPECT_EQ(a.calls("showBanner"), 1u);
    a.h.advanceMs(200);
    EXPECT_EQ(a.calls("showBanner"), 2u);
    a.h.advanceMs(30000);
    EXPECT_EQ(a.calls("showBanner"), 3u);
    a.h.advanceMs(60000);
    EXPECT_EQ(a.calls("showBanner"), 3u);
}

}  // namespace
