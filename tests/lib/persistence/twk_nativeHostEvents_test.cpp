/*
 * Runs the host event bridge from both ends over one event bus. The client's calls go out as named
 * events with a JSON payload, its queries read the value a listener returns, and events from the
 * host come back to callbacks as typed records. The first two tests play the host by hand with
 * listeners and dispatches; the fixture tests put a desktop host on the same bus, with recorded
 * services beneath it. That host queues its ad events through its defer hook, so a test must call
 * runLater before it looks for them.
 */
#include "lib/twk_nativeHostEvents.h"

#include <gtest/gtest.h>

#include "lib/twk_desktopNativeHost.h"
#include "tests/support/recordingNativeServices.h"

namespace {

using nlohmann::json;

TEST(NativeHostEvents, RequestsCarryTheirFieldsAndQueriesTakeTheAnswer) {
    platform::Events events;
    std::vector<std::pair<std::string, json>> sent;
    for (const char* name :
         {"C2N_SendMail", "C2N_RateApp", "C2N_StartBannerAds", "C2N_StopBannerAds",
          "C2N_StartInterstitialAd", "C2N_StopInterstitialAd", "C2N_PreloadInterstitialAd"}) {
        // The name is captured by value because the loop variable is gone when an event arrives;
        // the literal it points to stays valid.
        events.addListener(platform::processWide, name, [&sent, name](const json& payload) {
            sent.emplace_back(name, payload);
            return json();
        });
    }
    lib::twk_nativeHostEvents host({.events = &events});
    // Neither query has a listener yet, so they fall back to false and 0.
    EXPECT_FALSE(host.isInterstitialAdPreloaded()) << "no host answers";
    EXPECT_EQ(host.getBannerAdHeight(), 0);

    host.sendMail("support@example.com", "Brisk Tile Words");
    host.rateApp();
    host.startBannerAds();
    host.stopBannerAds();
    host.startInterstitialAd();
    host.stopInterstitialAd();
    host.preloadInterstitialAd();
    // The value is the string "true", not a JSON boolean; the two do not compare equal.
    const json visible = {{"changeVisibilityOfContainer", "true"}};
    const std::vector<std::pair<std::string, json>> expected = {
        {"C2N_SendMail",
         {{"to", "support@example.com"}, {"subject", "Brisk Tile Words"}, {"body", ""}}},
        {"C2N_RateApp", json::object()},
        {"C2N_StartBannerAds", json::object()},
        {"C2N_StopBannerAds", json::object()},
        {"C2N_StartInterstitialAd", visible},
        {"C2N_StopInterstitialAd", visible},
        {"C2N_PreloadInterstitialAd", json::object()},
    };
    EXPECT_EQ(sent, expected);

    // Added after the same host object was already asked, so the answer must be looked up on each
    // call and not remembered.
    events.addListener(platform::processWide, "C2N_IsInterstitialAdPreloaded",
                       [](const json&) { return json(true); });
    events.addListener(platform::processWide, "C2N_GetBannerAdHeight",
                       [](const json&) { return json(96); });
    EXPECT_TRUE(host.isInterstitialAdPreloaded());
    EXPECT_EQ(host.getBannerAdHeight(), 96);
}

TEST(NativeHostEvents, AdEventsReachListenersWhileTheirScopeLives) {
    platform::Events events;
    lib::twk_nativeHostEvents host({.events = &events});
    std::vector<std::string> heard;
    auto scope = std::make_unique<platform::Scope>();
    host.onInterstitialAdEvent(*scope, [&heard](const lib::twk_interstitialAdEvent& e) {
        heard.push_back((e.isError ? "error:" : "ok:") + e.phase + ":" + e.response);
    });
    events.dispatch("N2C_InterstitialAdListener",
                    {{"isError", false}, {"phase", "shown"}, {"response", "r"}});
    // Fields of the wrong type or missing fall back to their defaults: "yes" is no boolean and 3
    // is no string, which gives "ok::".
    events.dispatch("N2C_InterstitialAdListener", {{"isError", "yes"}, {"phase", 3}});
    events.dispatch("N2C_InterstitialAdListener", "not a record");
    scope.reset();
    // With the scope gone this must add nothing; a live listener would have logged an "error:"
    // entry.
    events.dispatch("N2C_InterstitialAdListener", {{"isError", true}});
    EXPECT_EQ(heard, (std::vector<std::string>{"ok:shown:r", "ok::", "ok::"}));
}

// Members are destroyed in reverse order, so the client and the scope go before the events and the
// lists their callbacks write to.
class DesktopHostTest : public ::testing::Test {
  protected:
    platform::Events events;
    testsupport::RecordingNativeServices native;
    std::vector<std::function<void()>> later;
    std::vector<lib::twk_interstitialAdEvent> adEvents;
    platform::Scope scope;
    lib::twk_nativeHostEvents client{{.events = &events}};

    std::unique_ptr<lib::twk_desktopNativeHost> makeHost() {
        // The host is given pointers into the fixture and a hook that captures it, so it must not
        // outlive the fixture.
        return std::make_unique<lib::twk_desktopNativeHost>(lib::twk_desktopNativeHostOptions{
            .events = &events,
            .mail = &native.mail,
            .links = &native.links,
            .rateAppUrl = "https://example.com/store/app",
            .bannerAdHeightInPixels = 120,
            .defer = [this](std::function<void()> work) { later.push_back(std::move(work)); }});
    }
    void SetUp() override {
        client.onInterstitialAdEvent(
            scope, [this](const lib::twk_interstitialAdEvent& e) { adEvents.push_back(e); });
    }
    void runLater() {
        // The queue is moved out before it runs, so work that defers more work does not grow the
        // vector being walked; the new work waits for the next runLater.
        auto work = std::move(later);
        later.clear();
        for (auto& w : work) {
            w();
        }
    }
};

TEST_F(DesktopHostTest, SendsMailAndOpensTheStoreLink) {
    auto host = makeHost();
    client.sendMail("support@example.com", "Feedback", "");
    client.rateApp();
    EXPECT_EQ(native.calls(),
              (testsupport::NativeCallLog{{"mail", {"support@example.com", "Feedback", ""}},
                                          {"openUrl", {"https://example.com/store/app"}}}));
}

TEST_F(DesktopHostTest, SimulatesTheBannerAndTheInterstitial) {
    auto host = makeHost();
    client.startBannerAds();
    EXPECT_TRUE(host->isBannerShown());
    EXPECT_EQ(client.getBannerAdHeight(), 120);
    client.stopBannerAds();
    EXPECT_FALSE(host->isBannerShown());

    // Started before it was preloaded: an error event, delivered later.
    EXPECT_FALSE(client.isInterstitialAdPreloaded());
    client.startInterstitialAd();
    EXPECT_TRUE(adEvents.empty());
    runLater();
    ASSERT_EQ(adEvents.size(), 1u);
    EXPECT_TRUE(adEvents[0].isError);

    client.preloadInterstitialAd();
    EXPECT_TRUE(client.isInterstitialAdPreloaded());
    client.startInterstitialAd();
    // The shown state changes at once; only the event about it waits for runLater.
    EXPECT_TRUE(host->isInterstitialShown());
    EXPECT_FALSE(client.isInterstitialAdPreloaded()) << "shown once per preload";
    runLater();
    ASSERT_EQ(adEvents.size(), 2u);
    EXPECT_FALSE(adEvents[1].isError);
    EXPECT_EQ(adEvents[1].phase, "shown");
    client.stopInterstitialAd();
    EXPECT_FALSE(host->isInterstitialShown());
}

TEST_F(DesktopHostTest, AGoneHostAnswersNothing) {
    auto host = makeHost();
    client.preloadInterstitialAd();
    client.startInterstitialAd();
    // The event queued by the start is still in the fixture's list, so its work has to run without
    // the host object.
    host.reset();
    runLater();  // an event already on its way still arrives
    EXPECT_EQ(adEvents.size(), 1u);
    EXPECT_FALSE(client.isInterstitialAdPreloaded());
    EXPECT_EQ(client.getBannerAdHeight(), 0);
    client.sendMail("a@b.c", "s");
    EXPECT_TRUE(native.calls().empty());
}

}  // namespace
