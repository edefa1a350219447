/*
 * Exercises the object that opens a store's rating page, checking which of three routes a request
 * takes: an event to the native host, the platform's rating popup, or a plain link to a landing
 * page. Each test builds a rater through create, calls open, and then compares the returned flag
 * with what the recording services and the log captured. The collaborators are passed as raw
 * pointers, so every test declares them before the rater and they outlive it.
 */
#include "services/twk_appRater.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/events.h"
#include "tests/support/logCapture.h"
#include "tests/support/recordingNativeServices.h"

namespace {

// Builds options with just the three fields these tests vary. The two ids default to empty, which
// stands for a store whose app id was not configured.
res::AppRaterOptions optionsFor(std::string store, std::string iOSAppId = "",
                                std::string nookAppEAN = "") {
    res::AppRaterOptions options;
    options.appStoreId = std::move(store);
    options.iOSAppId = std::move(iOSAppId);
    options.nookAppEAN = std::move(nookAppEAN);
    return options;
}

// The native host's side: counts the rating requests it receives.
struct Host {
    platform::Events events;
    int rateRequests = 0;
    // The listener captures this, so a Host has to stay where it was constructed; copying or
    // moving one would leave the callback counting on the old object.
    Host() {
        events.addListener(platform::processWide, twk_nativeHostEventNames::rateApp,
                           [this](const nlohmann::json&) {
                               ++rateRequests;
                               return nlohmann::json();
                           });
    }
};

TEST(AppRater, RefusesToStartWithoutOptionsOrStoreId) {
    btw_test::LogCapture log;
    // A refused rater comes back as a null pointer rather than an exception. The first call passes
    // no options at all; the second passes options whose store id is empty, and each is told apart
    // by its own log line.
    EXPECT_EQ(services::twk_appRater::create({}), nullptr);
    EXPECT_EQ(services::twk_appRater::create({.options = optionsFor("")}), nullptr);
    // Stops the test here if the count is off, since the next lines index into the log.
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_NE(log.lines[0].find("Missing options"), std::string::npos);
    EXPECT_NE(log.lines[1].find("appStoreId"), std::string::npos);
}

// Which page opens per store: the host's event on windowsPhone, the platform's popup elsewhere,
// nothing (and false) when the store's app id is missing or the popup does not serve the store.
TEST(AppRater, OpensTheStorePagePerStore) {
    struct Row {
        res::AppRaterOptions options;
        bool opens;
        int hostRequests;
        std::size_t popupCalls;
    };
    // Only nook and iOS need an app id of their own, so each has a row with the id and one
    // without. google, samsung and amazon open with both ids empty, while androidOther is refused
    // even though the popup is available.
    const Row rows[] = {
        {optionsFor("windowsPhone"), true, 1, 0},
        {optionsFor("google"), true, 0, 1},
        {optionsFor("samsung"), true, 0, 1},
        {optionsFor("amazon"), true, 0, 1},
        {optionsFor("nook", "", "2940000000000"), true, 0, 1},
        {optionsFor("nook"), false, 0, 0},
        {optionsFor("iOS", "123456789"), true, 0, 1},
        {optionsFor("iOS"), false, 0, 0},
        {optionsFor("androidOther"), false, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.options.appStoreId);
        btw_test::LogCapture log;
        Host host;
        testsupport::RecordingNativeServices native;
        // With the popup available in every row, a false result can only come from the store or
        // its missing id.
        native.rating.available = true;
        auto rater = services::twk_appRater::create(
            {.options = row.options, .ratingPopup = &native.rating, .events = &host.events});
        ASSERT_NE(rater, nullptr);
        EXPECT_EQ(rater->open(), row.opens);
        EXPECT_EQ(host.rateRequests, row.hostRequests);
        EXPECT_EQ(native.calls().size(), row.popupCalls);
        // Guards the index, because rows with no popup call leave the call log empty.
        if (row.popupCalls == 1) {
            EXPECT_EQ(native.calls()[0].service, "rating");
        }
        // A refusal must leave a log line and a success must leave none. For iOS without an id,
        // opens is false, so the log has to be non-empty.
        EXPECT_EQ(log.lines.empty(), row.opens);
    }
}

TEST(AppRater, ReportsFailureWhenNothingCanOpenThePage) {
    btw_test::LogCapture log;
    // Nobody listens for the rating event here, so raising it on windowsPhone reaches no host and
    // open must report false.
    platform::Events noHost;
    testsupport::RecordingNativeServices native;  // popup not available
    auto google = services::twk_appRater::create(
        {.options = optionsFor("google"), .ratingPopup = &native.rating, .events = &noHost});
    auto windows =
        services::twk_appRater::create({.options = optionsFor("windowsPhone"), .events = &noHost});
    // This rater is given no popup at all, whereas the google one above has a popup that reports
    // itself unavailable. Both must fail in the same quiet way, without a crash or a recorded
    // call.
    auto noPopup =
        services::twk_appRater::create({.options = optionsFor("amazon"), .events = &noHost});
    EXPECT_FALSE(google->open());
    EXPECT_FALSE(windows->open());
    EXPECT_FALSE(noPopup->open());
    EXPECT_TRUE(native.calls().empty());
    // Three failed calls, three log lines: no failure goes unlogged and creation itself adds
    // nothing.
    EXPECT_EQ(log.lines.size(), 3u);
}

TEST(AppRater, WithoutAStorePopupTheLandingPageStandsInOnEveryStore) {
    for (const char* store : {"google", "iOS", "nook", "amazon"}) {
        btw_test::LogCapture log;
        platform::Events noHost;
        testsupport::RecordingNativeServices native;  // popup not available, as on the desktop
        // No app ids are set, yet iOS and nook succeed here, so the landing page does not depend
        // on the id that the popup route requires.
        auto rater = services::twk_appRater::create({.options = optionsFor(store),
                                                     .ratingPopup = &native.rating,
                                                     .events = &noHost,
                                                     .landingPage = "https://example.com/app",
                                                     .links = &native.links});
        EXPECT_TRUE(rater->open()) << store;
        EXPECT_EQ(native.calls(),
                  (testsupport::NativeCallLog{{"openUrl", {"https://example.com/app"}}}));

        // The same rater is asked again with the link service now failing. The result follows the
        // link's own outcome, and the last log line names the unavailable popup.
        native.links.result = false;
        EXPECT_FALSE(rater->open()) << store;
        ASSERT_FALSE(log.lines.empty());
        EXPECT_NE(log.lines.back().find("The store rating popup is not available"),
                  std::string::npos)
            << store;
    }
    // A store popup that exists is still the one used.
    platform::Events noHost;
    testsupport::RecordingNativeServices native;
    native.rating.available = true;
    auto rater = services::twk_appRater::create({.options = optionsFor("google"),
                                                 .ratingPopup = &native.rating,
                                                 .events = &noHost,
                                                 .landingPage = "https://example.com/app",
                                                 .links = &native.links});
    EXPECT_TRUE(rater->open());
    ASSERT_EQ(native.calls().size(), 1u);
    EXPECT_EQ(native.calls()[0].service, "rating");
}

}  // namespace
