/*
 * Runs the cross-promotion controller end to end: real files in a temporary folder, a real HTTP
 * client talking to local servers, and a calendar the tests move by hand. A test usually builds an
 * AppRun on a folder, adjusts its options, calls start(), asks for the remote descriptors and
 * settles until downloads and decodes are done. Restarts are played by building another AppRun, or
 * calling start() again, on the same folder, so what survives is what was written to disk. The
 * tests cover the granting rules, link filtering, the switch to downloaded descriptors, and how
 * bad replies, odd version names, symbolic links and damaged pictures are handled.
 */
#include "services/twk_crossPromotionController.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/http.h"
#include "platform/native.h"
#include "platform/picture_decoder.h"
#include "platform/timers.h"
#include "res/buildConfig.h"
#include "res/res_crossPromotionDescriptors.h"
#include "tests/support/local_http_server.h"
#include "tests/support/logCapture.h"
#include "tests/support/pictureFiles.h"
#include "tests/support/recordingNativeServices.h"
#include "tests/support/tempFolder.h"

namespace fs = std::filesystem;
using nlohmann::json;
using services::twk_crossPromotionController;
using testsupport::LocalServer;

namespace {

// A real picture (PNG, 1x1), for the image cache keeps only what decodes.
const std::string kPng(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52"
    "\x00\x00\x00\x01\x00\x00\x00\x01\x08\x06\x00\x00\x00\x1f\x15\xc4"
    "\x89\x00\x00\x00\x0d\x49\x44\x41\x54\x78\x9c\x63\x60\x68\xf8\xff"
    "\x1f\x00\x04\x82\x02\x7f\xe7\xd8\x5a\x6c\x00\x00\x00\x00\x49\x45"
    "\x4e\x44\xae\x42\x60\x82",
    70);

// Serves both as the server's route key and as the end of the request URL, query included, so the
// two cannot drift apart.
const std::string kApiPath = "/api/v1.0/cross-promotion/?appId=briskTileWords";
// The virtual calendar starts here, so zero seconds have passed since the install until a test
// moves `now`.
constexpr std::int64_t kInstall = 1'700'000'000;

// Gives built-in links for two stores only. The google one is what tests expect to open while no
// remote descriptors are in use, and its host differs from the remote document's, so the link
// shows which table answered.
res::BuildConfig buildConfig() {
    res::BuildConfig config;
    config.crossPromotionUpsellTargetUrls = {{"google", "https://promo.example.invalid/orchard"},
                                             {"iOS", "itms-apps://promo.example.invalid/1"}};
    return config;
}

// A remote document whose three images are served by `images` under /<prefix>-<name>.png.
json remoteDocument(const LocalServer& images, json version, bool force = false,
                    const std::string& prefix = "v") {
    // The prefix goes into the URL but not into the file name. Two versions can thus be served
    // from different routes and still be stored as, for instance, cross_promotion/1/peek.png and
    // cross_promotion/2/peek.png.
    auto image = [&](const std::string& name, int w, int h) {
        return json{{"remoteUrl", images.url("/" + prefix + "-" + name + ".png")},
                    {"filename", name + ".png"},
                    {"width", w},
                    {"height", h}};
    };
    // The JSON library turns a brace list into an object only when each element is a pair starting
    // with a string, which is why the nesting is doubled; dropping a pair of braces changes the
    // document's shape. The version is inserted as given, so a test can pass text, a number or
    // something unusable.
    return {{"version", version},
            {"forceDataVaultReset", force},
            {"apps",
             {{"briskTileWords",
               {{"upsellTargetCrossPromotionAppId", "wordOrchard"},
                {"numberOfSecondsBeforeFirstUpsell", 1},
                {"minimumNumberOfSecondsBetweenUpsells", 1},
                {"minimumNumberOfRequestsBetweenUpsells", 1},
                {"upsellTargetUrl", {{"google", "https://remote.example.invalid/orchard"}}},
                {"interstitial",
                 {{"portrait", {{"image", image("portrait", 640, 960)}}},
                  {"landscape", {{"image", image("landscape", 960, 640)}}},
                  {"declineOfferButtonText", "No"},
                  {"acceptOfferButtonText", "Yes"}}},
                {"peek", {{"image", image("peek", 256, 256)}}}}}}}};
}

// Keyed by the same paths remoteDocument() builds, so both need the same prefix. Erasing an entry
// makes that one image fail to download.
std::map<std::string, LocalServer::Reply> imageRoutes(const std::string& prefix = "v") {
    return {{"/" + prefix + "-portrait.png", {200, kPng}},
            {"/" + prefix + "-landscape.png", {200, kPng}},
            {"/" + prefix + "-peek.png", {200, kPng}}};
}

platform::Files::Options filesOptions(const TempFolder& folder) {
    platform::Files::Options options;
    options.dataDir = folder.path;
    return options;
}

// One run of the app on a data folder: real files, a real HTTP client, a virtual calendar.
struct AppRun {
    // The options hold pointers to this object's own members, and the calendar captures `this`, so
    // an AppRun must stay where it was built and not be copied or moved.
    explicit AppRun(const TempFolder& folder, std::string url = "", std::string store = "google")
        : files(filesOptions(folder)) {
        options.appStoreId = std::move(store);
        options.crossPromotionDefaultData = {{"installTime", kInstall}};
        options.crossPromotionDescriptors = res::res_crossPromotionDescriptors(buildConfig());
        options.crossPromotionDescriptorsDataUrl = std::move(url);
        options.files = &files;
        options.http = &http;
        options.links = &native.links;
        options.timers = &timers;
        // Read at each call, so a test moves time simply by changing `now`, even after start().
        options.calendarSeconds = [this] { return now; };
    }
    // Changes to the options must come before this call. Calling it again builds the new
    // controller first and then destroys the old one, so a reference returned earlier is dangling
    // afterwards.
    twk_crossPromotionController& start() {
        controller = std::make_unique<twk_crossPromotionController>(options);
        return *controller;
    }
    // Polls until every request has been answered (bounded by the client's timeouts) and every
    // picture decoded.
    void settle() {
        // Both queues are polled in each round because a finished download can queue a decode, and
        // a reply can start further downloads. After 500 rounds the loop gives up and the
        // assertions report what is left. A failed assertion here only leaves this helper; the
        // calling test goes on.
        for (int i = 0; i < 500 && (http.pendingCount() > 0 || decoder.pendingCount() > 0); ++i) {
            http.poll(10);
            decoder.poll(10);
        }
        ASSERT_EQ(http.pendingCount(), 0u);
        ASSERT_EQ(decoder.pendingCount(), 0u);
    }
    // The downloaded pictures are decoded by the picture decoder, as in the program.
    AppRun& decodingOffTheFrame(bool off) {
        // Has to be called before start(), since it only changes the options. Without a decoder,
        // pictures are decoded on the frame. It returns the run so that start() can be chained.
        options.decoder = off ? &decoder : nullptr;
        return *this;
    }
    // With no name this is the documents folder itself, which lies under "documents/" in the
    // temporary folder.
    fs::path documents(const std::string& name = "") const {
        return files.pathFor(name, platform::Directory::Documents);
    }

    std::int64_t now = kInstall;
    platform::Files files;
    platform::HttpClient http;
    platform::PictureDecoder decoder;
    testsupport::RecordingNativeServices native;
    // Keeps the first argument of the recorded "openUrl" calls, in call order; other native calls
    // are skipped.
    std::vector<std::string> openedUrls() const {
        std::vector<std::string> out;
        for (const auto& call : native.calls()) {
            if (call.service == "openUrl" && !call.args.empty()) {
                out.push_back(call.args[0]);
            }
        }
        return out;
    }
    platform::Timers timers;
    services::twk_crossPromotionControllerOptions options;
    // Declared last so that it is destroyed first, while the files, the client, the decoder and
    // the timers its options point to still exist.
    std::unique_ptr<twk_crossPromotionController> controller;
};

// Relative to the documents folder; tests reading through TempFolder put "documents/" in front.
const std::string kStored = "cross_promotion/res_crossPromotionRemoteDescriptors.json";

// A part of a line is enough. The capture has to exist before the step whose message is expected.
bool logged(const btw_test::LogCapture& log, const std::string& text) {
    for (const std::string& line : log.lines) {
        if (line.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

TEST(CrossPromotionController, RefusesMissingCollaboratorsAndUnusableBuiltInDescriptors) {
    TempFolder folder;
    AppRun run(folder);
    // Each entry spoils one thing in a fresh copy of working options, so a throw can only come
    // from that change. The last three concern the built-in table: none at all, one without this
    // app's record, and an app id that the table does not know.
    for (auto strip :
         std::vector<std::function<void(services::twk_crossPromotionControllerOptions&)>>{
             [](auto& o) { o.files = nullptr; }, [](auto& o) { o.http = nullptr; },
             [](auto& o) { o.links = nullptr; },
             [](auto& o) { o.crossPromotionDescriptors = nullptr; },
             [](auto& o) { o.crossPromotionDescriptors["apps"].erase("briskTileWords"); },
             [](auto& o) { o.crossPromotionAppId = "otherApp"; }}) {
        auto options = run.options;
        strip(options);
        EXPECT_THROW(twk_crossPromotionController controller(options), std::invalid_argument);
    }
}

// With the built-in rules every second request (a second or more apart) is granted, until the
// offer is accepted; the counters survive a restart.
TEST(CrossPromotionController, BuiltInRulesGrantEverySecondRequestUntilAccepted) {
    TempFolder folder;
    {
        // The block ends this run, controller included, before the second one opens the same
        // folder; the second therefore knows only what was saved.
        AppRun run(folder);
        auto& c = run.start();
        EXPECT_EQ(c.vaultData()["installTime"], kInstall);
        EXPECT_EQ(c.vaultData()["wordOrchard"], json({{"hasAcceptedOffer", false},
                                                      {"lastUpsellTime", kInstall},
                                                      {"numberOfRequests", 0}}));
        // Refused, yet it counts as request 1. A second later the next one is request 2 and is
        // granted, which sets the count back to 0; that is why the list below begins with true.
        EXPECT_FALSE(c.requestUpsell());  // no second since install yet
        std::vector<bool> granted;
        for (int i = 0; i < 6; ++i) {
            ++run.now;
            granted.push_back(c.requestUpsell());
        }
        EXPECT_EQ(granted, std::vector<bool>({true, false, true, false, true, false}));
        // Enough requests, but not a second since the last one granted.
        EXPECT_TRUE(c.requestUpsell());
        // The grant just before set the count to 0. This request makes it 1, too few. The next
        // makes it 2, which is enough, but no second has passed since the grant. Requests refused
        // for time still count, hence the stored 2.
        EXPECT_FALSE(c.requestUpsell());
        EXPECT_FALSE(c.requestUpsell());
        EXPECT_EQ(c.vaultData()["wordOrchard"]["numberOfRequests"], 2);
        EXPECT_FALSE(c.hasAcceptedOffer());
        c.acceptedOffer();
    }
    AppRun again(folder);
    auto& c = again.start();
    EXPECT_TRUE(c.hasAcceptedOffer());
    // A snapshot of the whole vault, so the comparison after four refused requests also catches a
    // changed time, not only a changed count.
    const json before = c.vaultData();
    for (int i = 0; i < 4; ++i) {
        again.now += 100;
        EXPECT_FALSE(c.requestUpsell());
    }
    EXPECT_EQ(c.vaultData(), before);  // nothing is counted once accepted
}

TEST(CrossPromotionController, CountersOfTheWrongKindInTheStoredVaultStartOver) {
    TempFolder folder;
    AppRun run(folder);
    fs::create_directories(run.documents());
    // The first vault has a text where the time belongs and a text in place of the whole record;
    // the second has a proper record with a wrong value in each field. Both passes share one run,
    // and the next start() reads the newly written file.
    for (const json& stored : {json{{"installTime", "soon"}, {"wordOrchard", "junk"}},
                               json{{"wordOrchard",
                                     {{"hasAcceptedOffer", "yes"},
                                      {"numberOfRequests", -3},
                                      {"lastUpsellTime", 1.5}}}}}) {
        SCOPED_TRACE(stored.dump());
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the controller reads it.
        std::ofstream(run.documents("crossPromotionDataVault.json")) << stored.dump();
        auto& c = run.start();
        EXPECT_FALSE(c.hasAcceptedOffer());
        run.now += 10;
        // Ten seconds have passed, so only the count holds this one back: it is 1 of the 2 needed.
        // Had the -3 been kept, two requests would reach only -1 and the next one would be refused
        // as well.
        EXPECT_FALSE(c.requestUpsell());  // counts the first request
        run.now += 10;
        EXPECT_TRUE(c.requestUpsell());
    }
}

// The peek touched: the caller's listener, then the acceptance, then the store page; a touch
// on an image that outlived its controller does nothing.
TEST(CrossPromotionController, TouchingAnImageAcceptsAndOpensTheStorePage) {
    TempFolder folder;
    AppRun run(folder);
    auto& c = run.start();
    std::vector<std::string> order;
    // The listener notes whether the offer was already accepted when it ran, which fixes the order
    // of the two. It captures the controller by reference, so it must not run once the controller
    // is gone; the last part of the test depends on that.
    auto peek = c.createPeekImage([&](const platform::TouchEvent&) {
        order.push_back(c.hasAcceptedOffer() ? "listener after" : "listener before");
    });
    EXPECT_FLOAT_EQ(peek->width(), 512);
    EXPECT_NE(peek->resolvedPath().find("word-orchard-peek-1"), std::string::npos);
    EXPECT_FALSE(peek->isPlaceholder());
    platform::TouchEvent touch;
    // The press is handled but accepts nothing; acceptance and the store page wait for the
    // release.
    touch.phase = platform::TouchPhase::Began;
    EXPECT_TRUE(peek->touchHandler(touch));
    EXPECT_FALSE(c.hasAcceptedOffer());
    touch.phase = platform::TouchPhase::Ended;
    EXPECT_TRUE(peek->touchHandler(touch));
    EXPECT_EQ(order, std::vector<std::string>({"listener before"}));
    EXPECT_TRUE(c.hasAcceptedOffer());
    EXPECT_EQ(run.openedUrls(),
              std::vector<std::string>({"https://promo.example.invalid/orchard"}));

    auto interstitial = c.createInterstitialImage("landscape", nullptr);
    EXPECT_FLOAT_EQ(interstitial->width(), 1920);
    EXPECT_FLOAT_EQ(interstitial->height(), 1280);
    // Both images are still alive here and hold their touch handlers. The touch sent next must
    // count as handled without reaching the listener or opening a second page.
    run.controller.reset();
    touch.phase = platform::TouchPhase::Cancelled;
    EXPECT_TRUE(peek->touchHandler(touch));
    EXPECT_EQ(order.size(), 1u);
    EXPECT_EQ(run.openedUrls().size(), 1u);
}

TEST(CrossPromotionController, OnlyWebLinksAndTheSelectedStoresSchemesOpen) {
    struct Row {
        const char* url;
        const char* store;
        bool allowed;
    };
    const Row rows[] = {
        {"https://a.example.invalid/x", "nook", true},
        {"HTTP://a.example.invalid/x", "google", true},
        {"market://details?id=x", "google", true},
        {"market://details?id=x", "iOS", false},
        {"amzn://apps/android?p=x", "amazon", true},
        {"itms-apps://itunes.example.invalid/app/1", "iOS", true},
        {"ms-windows-store://pdp/?ProductId=x", "windowsPhone", true},
        {"file:///etc/passwd", "google", false},
        {"javascript:alert(1)", "google", false},
        {"wordorchard://open", "google", false},
        {"https://", "google", false},
        {"https://a.example.invalid/ x", "google", false},
        {"", "google", false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(twk_crossPromotionController::isAllowedLink(row.url, row.store), row.allowed)
            << row.url << " on " << row.store;
    }
    // The store link of the build configuration for a store that uses another scheme.
    TempFolder folder;
    AppRun run(folder, "", "google");
    // Changed in the options before start(), so the refused link comes from the built-in table
    // itself. That shows the check applies when opening, not just to downloaded documents.
    run.options.crossPromotionDescriptors["apps"]["briskTileWords"]["upsellTargetUrl"]["google"] =
        "itms-apps://promo.example.invalid/1";
    btw_test::LogCapture log;
    EXPECT_FALSE(run.start().openUpsellTargetUrl());
    EXPECT_TRUE(run.openedUrls().empty());
    EXPECT_TRUE(logged(log, "Refused to open"));
}

// A new version is used once its three images are on disk; until then the built-in images stay.
// A later start uses the stored copy at once, and the same version again fetches nothing new.
TEST(CrossPromotionController, NewVersionIsUsedOnceEveryImageArrived) {
    TempFolder folder;
    // Outlives the later runs, so its request count adds up over them: 1 after the second run has
    // fetched the missing peek, and still 1 after the third.
    LocalServer images(imageRoutes());
    {
        auto routes = imageRoutes();
        // The document names this server for its images, so two downloads succeed and the third
        // has no route.
        routes.erase("/v-peek.png");  // the peek cannot be downloaded in this run
        LocalServer partial(routes);
        LocalServer api({{kApiPath, {200, remoteDocument(partial, "7").dump()}}});
        AppRun run(folder, api.url(kApiPath));
        auto& c = run.start();
        c.retrieveAndProcessRemoteDescriptors();
        run.settle();
        EXPECT_FALSE(c.useRemoteDescriptors());
        EXPECT_EQ(c.getPeekImageInfo().baseDir, platform::Directory::Resource);
        EXPECT_EQ(c.getUpsellTargetUrl(), "https://promo.example.invalid/orchard");
        EXPECT_FALSE(fs::exists(run.documents(kStored)));  // not stored before all arrived
        // What did arrive is kept in the version's folder although the version is not in use yet.
        // The next run builds on it and asks for one image instead of three.
        EXPECT_TRUE(fs::exists(run.documents("cross_promotion/7/portrait.png")));
    }
    {
        LocalServer api({{kApiPath, {200, remoteDocument(images, "7").dump()}}});
        AppRun run(folder, api.url(kApiPath));
        auto& c = run.start();
        c.retrieveAndProcessRemoteDescriptors();
        run.settle();
        ASSERT_TRUE(c.useRemoteDescriptors());
        // The version is the same as in the first run, so its folder is reused even though the
        // image URLs now point to another server.
        EXPECT_EQ(images.requestCount(), 1);  // only the missing peek
        const auto peek = c.getPeekImageInfo();
        EXPECT_EQ(peek.baseDir, platform::Directory::Documents);
        EXPECT_EQ(peek.filename, "cross_promotion/7/peek.png");
        EXPECT_EQ(peek.width, 256);
        EXPECT_EQ(c.getUpsellTargetUrl(), "https://remote.example.invalid/orchard");
        EXPECT_EQ(c.getAcceptOfferButtonText(), "Yes");
        EXPECT_FALSE(c.createPeekImage(nullptr)->isPlaceholder());
        EXPECT_EQ(json::parse(folder.read("documents/" + kStored))["version"], "7");
    }
    btw_test::LogCapture log;
    LocalServer api({{kApiPath, {200, remoteDocument(images, "7").dump()}}});
    AppRun run(folder, api.url(kApiPath));
    auto& c = run.start();
    // Checked before anything is requested, so the answer can only come from the disk.
    EXPECT_TRUE(c.useRemoteDescriptors());  // from the stored copy, before any reply
    c.retrieveAndProcessRemoteDescriptors();
    run.settle();
    EXPECT_TRUE(c.useRemoteDescriptors());
    EXPECT_EQ(images.requestCount(), 1);
    EXPECT_TRUE(logged(log, "unchanged"));
}

// A new version with forceDataVaultReset makes an accepted offer count as not accepted again;
// the old version's images go.
TEST(CrossPromotionController, ForcedResetWithANewVersionForgetsTheAcceptance) {
    TempFolder folder;
    // Separate servers and prefixes for the two versions, so images of one can never be fetched in
    // place of the other's.
    LocalServer v1(imageRoutes("a"));
    LocalServer v2(imageRoutes("b"));
    LocalServer api1({{kApiPath, {200, remoteDocument(v1, 1, false, "a").dump()}}});
    LocalServer api2({{kApiPath, {200, remoteDocument(v2, 2, true, "b").dump()}}});
    AppRun run(folder, api1.url(kApiPath));
    auto& c1 = run.start();
    c1.retrieveAndProcessRemoteDescriptors();
    run.settle();
    ASSERT_TRUE(c1.useRemoteDescriptors());
    EXPECT_TRUE(fs::exists(run.documents("cross_promotion/1/peek.png")));
    c1.acceptedOffer();

    // The later time tells a reset from an untouched record: the reset writes lastUpsellTime anew
    // as install plus 500 and keeps installTime as it was.
    run.now += 500;
    run.options.crossPromotionDescriptorsDataUrl = api2.url(kApiPath);
    // Replaces the first controller, so c1 must not be used from here on. The acceptance is still
    // there at this point; it is forgotten only when version 2, with its images, takes over.
    auto& c2 = run.start();
    EXPECT_TRUE(c2.hasAcceptedOffer());
    c2.retrieveAndProcessRemoteDescriptors();
    run.settle();
    ASSERT_TRUE(c2.useRemoteDescriptors());
    EXPECT_FALSE(c2.hasAcceptedOffer());
    EXPECT_EQ(c2.vaultData()["installTime"], kInstall);
    EXPECT_EQ(c2.vaultData()["wordOrchard"]["lastUpsellTime"], kInstall + 500);
    EXPECT_FALSE(fs::exists(run.documents("cross_promotion/1")));
    EXPECT_TRUE(fs::exists(run.documents("cross_promotion/2/peek.png")));
}

// Hostile or broken replies: refused with a log line, the stored copy and its images kept, no
// image fetched.
TEST(CrossPromotionController, HostileRepliesAreRefusedAndTheStoredCopyKept) {
    LocalServer images(imageRoutes());
    const json good = remoteDocument(images, "1");
    // Copies the good document and changes the one value the pointer names, creating it if absent,
    // as with "/padding". A row therefore fails for a single reason.
    auto with = [&](const std::string& pointer, json value) {
        json doc = good;
        doc[json::json_pointer(pointer)] = std::move(value);
        return doc.dump();
    };
    const std::string app = "/apps/briskTileWords";
    struct Row {
        const char* what;
        LocalServer::Reply reply;
        const char* logLine;
    };
    // 4000 bytes in all, below the limit of 4096 set further down, so this reply is refused for
    // its depth and not for its size. The padded one, with 5000 extra bytes, is the one that meets
    // the size limit.
    const std::string deep = std::string(2000, '[') + std::string(2000, ']');
    // The server error carries an otherwise good version 2, so the status alone must be enough to
    // refuse it. The rows that alter another field keep version "1", the same as the stored copy,
    // so their contents have to be checked even though the version is not new.
    const std::vector<Row> rows = {
        {"server error", {500, with("/version", "2")}, "Network error!"},
        {"empty body", {200, ""}, "Network error!"},
        {"not JSON", {200, "<html>maintenance</html>"}, "Decoding json response failed!"},
        {"too large", {200, with("/padding", std::string(5000, 'x'))}, "bytes, more than"},
        {"deeply nested", {200, deep}, "nested deeper"},
        {"an array", {200, "[1, 2]"}, "not a JSON object"},
        {"version a record", {200, with("/version", {{"a", 1}})}, "version"},
        {"force a text", {200, with("/forceDataVaultReset", "yes")}, "forceDataVaultReset"},
        {"zero width", {200, with(app + "/peek/image/width", 0)}, "width"},
        {"huge height", {200, with(app + "/interstitial/portrait/image/height", 4097)}, "height"},
        {"size as text", {200, with(app + "/peek/image/height", "12")}, "height"},
        {"file image link",
         {200, with(app + "/peek/image/remoteUrl", "file:///etc/passwd")},
         "remoteUrl"},
        {"script store link",
         {200, with(app + "/upsellTargetUrl/google", "javascript:alert(1)")},
         "upsellTargetUrl.google"},
        {"vault key clash",
         {200, with(app + "/upsellTargetCrossPromotionAppId", "installTime")},
         "upsellTargetCrossPromotionAppId"},
        {"no images record", {200, with(app + "/interstitial", "none")}, "interstitial"},
        {"timing as text",
         {200, with(app + "/minimumNumberOfRequestsBetweenUpsells", "1")},
         "minimumNumberOfRequestsBetweenUpsells"},
    };
    // A fresh folder for each row, so a copy damaged in one row cannot hide or cause a failure in
    // the next.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TempFolder folder;
        // A good copy stored by an earlier run, its images on disk.
        fs::create_directories(folder.path / "documents/cross_promotion/1");
        // Written as the exact text that is compared at the end of the row; even a rewrite with
        // the same meaning but another layout would be noticed.
        folder.write("documents/" + kStored, good.dump());
        for (const char* name : {"portrait.png", "landscape.png", "peek.png"}) {
            folder.write(std::string("documents/cross_promotion/1/") + name, kPng);
        }
        LocalServer api({{kApiPath, row.reply}});
        AppRun run(folder, api.url(kApiPath));
        // Above the size of an ordinary document in this test, below the padded one.
        run.options.maxDescriptorBytes = 4096;
        btw_test::LogCapture log;
        auto& c = run.start();
        ASSERT_TRUE(c.useRemoteDescriptors());
        c.retrieveAndProcessRemoteDescriptors();
        run.settle();
        EXPECT_TRUE(logged(log, row.logLine));
        EXPECT_TRUE(c.useRemoteDescriptors());
        // Nothing may be left half accepted: no descriptors waiting for their images, and no image
        // asked for.
        EXPECT_TRUE(c.pendingDescriptors().is_null());
        EXPECT_EQ(c.remoteDescriptors()["version"], "1");
        EXPECT_EQ(folder.read("documents/" + kStored), good.dump());
        EXPECT_EQ(images.requestCount(), 0);
    }
}

// A version names a folder only in a safe form: whatever it says, the images stay inside
// cross_promotion/.
TEST(CrossPromotionController, VersionsNeverLeadOutOfTheDownloadsFolder) {
    LocalServer images(imageRoutes());
    // Besides climbing and absolute paths, the list has versions that would name no folder of
    // their own (empty and "."), one equal to the stored document's file name, and a number that
    // is not whole. None of them is refused; each must end up in use.
    for (const json& version :
         {json("../.."), json("/tmp/evil"), json(""), json("."), json(".."), json("a/../../b"),
          json("res_crossPromotionRemoteDescriptors.json"), json(3.5)}) {
        SCOPED_TRACE(version.dump());
        TempFolder folder;
        LocalServer api({{kApiPath, {200, remoteDocument(images, version).dump()}}});
        AppRun run(folder, api.url(kApiPath));
        auto& c = run.start();
        c.retrieveAndProcessRemoteDescriptors();
        run.settle();
        ASSERT_TRUE(c.useRemoteDescriptors());
        const std::string file = c.getPeekImageInfo().filename;
        // Resolving the path first removes any "..", so the comparison sees where the file really
        // lies. The image must sit exactly two levels down, as in
        // cross_promotion/<folder>/peek.png; an empty version used as it stands would put it one
        // level too high.
        const fs::path resolved = fs::weakly_canonical(run.documents(file));
        const fs::path inside = fs::weakly_canonical(run.documents("cross_promotion"));
        EXPECT_EQ(resolved.parent_path().parent_path(), inside) << file;
        EXPECT_TRUE(fs::is_regular_file(resolved));
        // With the version named like the stored document, a folder of that name would take the
        // document's place; it must still be a plain file.
        EXPECT_TRUE(fs::is_regular_file(run.documents(kStored)));
        // Nothing was written outside the data folder's documents.
        for (const auto& entry : fs::recursive_directory_iterator(folder.path)) {
            if (!entry.is_regular_file()) {
                continue;
            }
            EXPECT_EQ(entry.path().string().find(run.documents().string()), 0u) << entry.path();
        }
    }
}

TEST(CrossPromotionController, HostAnalyticsAreStrippedBeforeDecoding) {
    LocalServer images(imageRoutes());
    const std::string doc = remoteDocument(images, "4").dump();
    const std::string analytics =
        "\n<!-- Hosting24 Analytics Code -->\n<script src=\"x\"></script>\n<!-- End Of "
        "Analytics Code -->\n";
    // The block goes from its opening comment to its closing one, but the line break on either
    // side stays, hence the two at the end. They are whitespace to the JSON parser. Text without
    // the block comes back unchanged.
    EXPECT_EQ(twk_crossPromotionController::stripHostAnalytics(doc + analytics), doc + "\n\n");
    EXPECT_EQ(twk_crossPromotionController::stripHostAnalytics(doc), doc);
    TempFolder folder;
    LocalServer api({{kApiPath, {200, doc + analytics}}});
    AppRun run(folder, api.url(kApiPath));
    auto& c = run.start();
    c.retrieveAndProcessRemoteDescriptors();
    run.settle();
    EXPECT_TRUE(c.useRemoteDescriptors());
}

// A reply that never comes is given up after the fetch's time; a document that has no record
// for this app removes the downloads and falls back to the built-in table.
TEST(CrossPromotionController, SilentServerTimesOutAndAMissingAppRecordClearsTheDownloads) {
    LocalServer images(imageRoutes());
    TempFolder folder;
    json other = remoteDocument(images, "9");
    // The record moves to another app's id and the document stays well formed. This takes the path
    // for a missing app, which clears the downloads, unlike the refused replies, which leave the
    // stored copy in place.
    other["apps"] = {{"someOtherApp", other["apps"]["briskTileWords"]}};
    LocalServer api(
        {{kApiPath, {200, remoteDocument(images, "8").dump()}}, {"/other", {200, other.dump()}}});
    {
        AppRun run(folder, api.url("/silent"));
        // Shortened before start(). The timers move only when the test updates them, so the limit
        // can be checked on both sides, 999 and 1001, without waiting.
        run.options.fetchTimeoutMs = 1000;
        btw_test::LogCapture log;
        auto& c = run.start();
        c.retrieveAndProcessRemoteDescriptors();
        // Gives the client a chance to send the request, so that what is given up later is one
        // already under way.
        run.http.poll(10);
        run.timers.update(999);
        EXPECT_EQ(run.http.pendingCount(), 1u);
        run.timers.update(1001);
        EXPECT_EQ(run.http.pendingCount(), 0u);
        EXPECT_TRUE(logged(log, "Network error!"));
        EXPECT_FALSE(c.useRemoteDescriptors());
    }
    {
        AppRun run(folder, api.url(kApiPath));
        run.start().retrieveAndProcessRemoteDescriptors();
        run.settle();
        // Version 8 is now stored, and the last run starts from it; without that there would be
        // nothing to clear.
        ASSERT_TRUE(run.controller->useRemoteDescriptors());
    }
    AppRun run(folder, api.url("/other"));
    btw_test::LogCapture log;
    auto& c = run.start();
    ASSERT_TRUE(c.useRemoteDescriptors());
    c.retrieveAndProcessRemoteDescriptors();
    run.settle();
    EXPECT_TRUE(logged(log, "missing the data for this app! Deleting cached files"));
    EXPECT_FALSE(c.useRemoteDescriptors());
    EXPECT_EQ(c.getPeekImageInfo().baseDir, platform::Directory::Resource);
    // The folder must be empty, so the stored document goes along with the images. Otherwise the
    // next start would bring the removed version back.
    EXPECT_TRUE(run.files.listAt(run.documents("cross_promotion")).empty());
}

}  // namespace

// Links in the downloads folder that the program did not make are never followed: not when a
// refused stored document clears the folder, not when a version's folder is linked (downloads
// and the clearing of older versions stay inside), not when an image itself is a link.
TEST(CrossPromotionController, LinksInTheDownloadsFolderAreNeverFollowed) {
    LocalServer images(imageRoutes());
    struct Case {
        const char* what;
        // Runs before the controller starts and puts a link in place that leads to `elsewhere`,
        // which stands for data the program does not own.
        std::function<void(const AppRun&, const fs::path& elsewhere)> plant;
    };
    const std::vector<Case> cases = {
        {"the folder itself, with a refused stored document",
         [](const AppRun& run, const fs::path& elsewhere) {
             // The stored document is broken, so the controller clears the folder at the start. It
             // has to remove the link itself; clearing through it would delete the victim file on
             // the other side.
             fs::create_directory_symlink(elsewhere, run.documents("cross_promotion"));
             std::ofstream(elsewhere / "res_crossPromotionRemoteDescriptors.json") << "{bad";
         }},
        {"the new version's folder",
         [](const AppRun& run, const fs::path& elsewhere) {
             fs::create_directories(run.documents("cross_promotion"));
             fs::create_directory_symlink(elsewhere, run.documents("cross_promotion/8"));
         }},
        {"an older version's folder",
         [](const AppRun& run, const fs::path& elsewhere) {
             fs::create_directories(run.documents("cross_promotion"));
             // Version 7 counts as old once 8 is in use, so this link meets the clean-up of
             // earlier versions rather than the downloads.
             fs::create_directory_symlink(elsewhere, run.documents("cross_promotion/7"));
         }},
        {"an image of the new version",
         [](const AppRun& run, const fs::path& elsewhere) {
             fs::create_directories(run.documents("cross_promotion/8"));
             // Opening this path for writing would follow the link and overwrite the victim with
             // picture data.
             fs::create_symlink(elsewhere / "victim.txt",
                                run.documents("cross_promotion/8/peek.png"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const fs::path elsewhere = folder.path / "elsewhere";
        fs::create_directories(elsewhere);
        std::ofstream(elsewhere / "victim.txt") << "not yours";
        LocalServer api({{kApiPath, {200, remoteDocument(images, "8").dump()}}});
        AppRun run(folder, api.url(kApiPath));
        // The planting functions create links and folders below this one, and a link cannot be
        // made in a folder that does not exist.
        fs::create_directories(run.documents());
        c.plant(run, elsewhere);
        auto& controller = run.start();
        controller.retrieveAndProcessRemoteDescriptors();
        run.settle();

        // The update must still succeed: a planted link is replaced by a real folder or file, not
        // a reason to give up.
        EXPECT_TRUE(controller.useRemoteDescriptors());
        EXPECT_EQ(folder.read("elsewhere/victim.txt"), "not yours");
        EXPECT_FALSE(fs::exists(elsewhere / "peek.png"));
        EXPECT_FALSE(fs::exists(elsewhere / "portrait.png"));
        EXPECT_FALSE(fs::is_symlink(run.documents("cross_promotion")));
        EXPECT_FALSE(fs::is_symlink(run.documents("cross_promotion/8")));
        // symlink_status looks at the entry itself. Passing the plain path would follow a link and
        // accept one that points to a regular file.
        EXPECT_TRUE(
            fs::is_regular_file(fs::symlink_status(run.documents("cross_promotion/8/peek.png"))));
    }
}

// A picture larger than twice its record (the high-density picture) is refused before it is
// decoded, and the built-in promotion stays; a stored picture that no longer decodes shows as a
// placeholder once, is removed, and the next start downloads it again. The same on the frame and
// off it (the program's picture decoder: the image shows its picture a few frames later).
TEST(CrossPromotionController, PicturesBeyondTheirRecordAreRefusedAndDamagedOnesFetchedAgain) {
    for (const bool off : {false, true}) {
        SCOPED_TRACE(off ? "decoded off the frame" : "decoded on the frame");
        {
            TempFolder folder;
            auto routes = imageRoutes();
            // The record says 256, so up to 512 is allowed; 513 is too wide by a single pixel,
            // while the height of 10 is well within.
            routes["/v-peek.png"] = {200, btw_test::encodedPicture(513, 10)};  // record: 256
            LocalServer images(routes);
            LocalServer api({{kApiPath, {200, remoteDocument(images, "5").dump()}}});
            btw_test::LogCapture log;
            AppRun run(folder, api.url(kApiPath));
            auto& c = run.decodingOffTheFrame(off).start();
            c.retrieveAndProcessRemoteDescriptors();
            run.settle();
            EXPECT_FALSE(c.useRemoteDescriptors());
            EXPECT_TRUE(logged(log, "513 x 10 pixels, more than 512 x 512"));
            EXPECT_FALSE(fs::exists(run.documents("cross_promotion/5/peek.png")));
        }
        TempFolder folder;
        LocalServer images(imageRoutes());
        LocalServer api({{kApiPath, {200, remoteDocument(images, "6").dump()}}});
        {
            AppRun run(folder, api.url(kApiPath));
            run.decodingOffTheFrame(off).start().retrieveAndProcessRemoteDescriptors();
            run.settle();
            ASSERT_TRUE(run.controller->useRemoteDescriptors());
        }
        // The header survives, the pixels do not.
        folder.write("documents/cross_promotion/6/peek.png", kPng.substr(0, 40));
        // Taken before the repair, so the last run can be held to exactly one more request: the
        // peek alone, with the two intact images left as they are.
        const int fetched = images.requestCount();
        {
            // No URL in this run, so the damaged picture cannot be replaced and its removal stays
            // visible on disk.
            AppRun run(folder);
            auto& c = run.decodingOffTheFrame(off).start();
            ASSERT_TRUE(c.useRemoteDescriptors());
            const auto peek = c.createPeekImage(nullptr);
            run.settle();
            // Settled first, because with the decoder the failure is known only after the decode
            // has run, and the file is removed as a result of it.
            EXPECT_TRUE(peek->isPlaceholder());
            EXPECT_FALSE(fs::exists(run.documents("cross_promotion/6/peek.png")));
        }
        AppRun run(folder, api.url(kApiPath));
        auto& c = run.decodingOffTheFrame(off).start();
        // retrieveAndProcessRemoteDescriptors() is not called here: start() alone notices that the
        // stored version lacks an image and fetches it.
        run.settle();
        EXPECT_EQ(images.requestCount(), fetched + 1);
        ASSERT_TRUE(c.useRemoteDescriptors());
        const auto peek = c.createPeekImage(nullptr);
        // The size comes from the record, not from the picture, which is 1 x 1; layout is
        // therefore right even while the image is a placeholder.
        EXPECT_FLOAT_EQ(peek->width(), 256);
        EXPECT_FLOAT_EQ(peek->height(), 256);
        // Off the frame nothing is decoded while the image is made: its picture comes later.
        EXPECT_EQ(peek->isPlaceholder(), off);
        // One decode is waiting when the decoder is used, and none when the picture was decoded
        // during creation. Settling then completes it, and both ways end with the real picture.
        EXPECT_EQ(run.decoder.pendingCount(), off ? 1u : 0u);
        run.settle();
        EXPECT_FALSE(peek->isPlaceholder());
    }
}
