/*
 * Checks two sharing helpers against recorded platform services: one picks between the system
 * share sheet and a social popup, the other opens Instagram through a link. A request holds the
 * store, message, pictures and links, and its optional listener hears the popup's result. Failures
 * are expected to be visible, as an alert for the player and a false return, while a bundle
 * lacking a needed service is refused at construction. A capturing popup replaces the recording
 * one where a test needs the full post or control over when the answer arrives.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/native.h"
#include "services/twk_instagramHelper.h"
#include "services/twk_socialShareHelper.h"
#include "tests/support/recordingNativeServices.h"
#include "tests/support/tempFolder.h"

namespace {

using services::ShareImage;
using services::ShareRequest;
using services::twk_instagramHelper;
using services::twk_socialShareHelper;
using testsupport::NativeCall;
using testsupport::NativeCallLog;

const std::string kMessage = "Can you beat my score? Get the app now! #BriskTileWords";
// The alert for a general share with no sheet to show. It names no service, unlike the one
// failedAlert builds.
const NativeCall kCannotShareAlert{
    "alert",
    {"Cannot share", "The sharing functionality is not available at this time, sorry!", "OK"}};

// The service name goes in twice, exactly as the request spelled it: "twitter" gives "Could not
// share to twitter" and "your twitter account".
NativeCall failedAlert(const std::string& service) {
    return {"alert",
            {"Failed",
             "Could not share to " + service + ". Please ensure you have your " + service +
                 " account setup on your device.",
             "OK"}};
}

// Keeps the whole post, so a test sees the pictures and links that were handed over.
class CapturingSocialPopup : public platform::SocialPopup {
  public:
    std::vector<std::string> availableServices;
    std::vector<platform::SocialPost> posts;
    // False makes the popup refuse to open although isAvailable still says yes, so the two checks
    // can be tested separately.
    bool showResult = true;
    bool answerLater = false;  // keep the result callbacks in `pending` instead of answering
    std::vector<std::function<void(bool)>> pending;
    bool isAvailable(const std::string& service) const override {
        return std::find(availableServices.begin(), availableServices.end(), service) !=
               availableServices.end();
    }

  protected:
    // The post is stored before the outcome is decided, so refused posts are in the list too. An
    // opened popup either parks its callback in pending or answers true at once, before returning.
    // A refused one never calls back, leaving the return value as the only sign of failure.
    bool showPopup(const platform::SocialPost& post, std::function<void(bool)> onResult) override {
        posts.push_back(post);
        if (showResult && answerLater) {
            pending.push_back(onResult);
        } else if (showResult && onResult) {
            onResult(true);
        }
        return showResult;
    }
};

// The starting request has no service name, listener or general-share flag; each test adds what it
// needs.
ShareRequest gameOverRequest(const std::string& store) {
    ShareRequest request;
    request.appStoreId = store;
    request.message = kMessage;
    request.image = {ShareImage{"shareSnapshot.png", platform::Directory::Temporary}};
    request.url = {"https://example.invalid/brisk-tile-words"};
    return request;
}

struct SharingTest : ::testing::Test {
    testsupport::RecordingNativeServices native;
    // The helper holds a pointer into native, so native has to be declared above it: members are
    // built in order and destroyed in reverse.
    twk_socialShareHelper helper{{.native = &native.services}};
};

TEST_F(SharingTest, OnlyWindowsPhoneHasNoSharing) {
    for (const char* store : {"iOS", "google", "amazon", "nook", "androidOther"}) {
        EXPECT_TRUE(twk_socialShareHelper::isAppStoreSupported(store)) << store;
    }
    EXPECT_FALSE(twk_socialShareHelper::isAppStoreSupported("windowsPhone"));

    // Both the popup and the sheet are ready, so the refusals below come from the store alone.
    // They are also silent: the final check finds no alert.
    native.social.availableServices = {"share"};
    native.share.available = true;
    ShareRequest request = gameOverRequest("windowsPhone");
    EXPECT_FALSE(helper.shareToSocial(request));
    // The same request is sent again as a general share, because that path chooses its service
    // differently and needs its own refusal.
    request.isGeneralShare = true;
    EXPECT_FALSE(helper.shareToSocial(request));
    EXPECT_TRUE(native.calls().empty());
}

TEST_F(SharingTest, GeneralShareOnIOSShowsTheSheetWithImagesThenMessageThenLinks) {
    native.share.available = true;
    ShareRequest request = gameOverRequest("iOS");
    // A second picture and a second link show that the sheet receives the items grouped by kind,
    // in list order within each kind.
    request.image.push_back({"second.png", platform::Directory::Temporary});
    request.url.push_back("https://second.example.invalid");
    request.isGeneralShare = true;

    EXPECT_TRUE(helper.shareToSocial(request));
    const NativeCallLog expected{
        {"share",
         {"image:shareSnapshot.png", "image:second.png", "text:" + kMessage,
          "url:https://example.invalid/brisk-tile-words", "url:https://second.example.invalid"}}};
    EXPECT_EQ(native.calls(), expected);
}

TEST_F(SharingTest, GeneralShareWithoutASheetAlertsCannotShare) {
    ShareRequest request = gameOverRequest("iOS");
    request.isGeneralShare = true;
    native.social.availableServices = {"share"};  // must not be used instead

    EXPECT_FALSE(helper.shareToSocial(request));
    EXPECT_EQ(native.calls(), NativeCallLog{kCannotShareAlert});
}

TEST_F(SharingTest, GeneralShareOnOtherStoresUsesTheSocialPopup) {
    // The sheet is available as well, so the result shows that the store decides the route: google
    // goes to the popup's "share" service even when a sheet could be shown.
    native.share.available = true;
    native.social.availableServices = {"share"};
    ShareRequest request = gameOverRequest("google");
    request.isGeneralShare = true;

    EXPECT_TRUE(helper.shareToSocial(request));
    EXPECT_EQ(native.calls(), (NativeCallLog{{"social", {"share", kMessage}}}));
}

TEST_F(SharingTest, SocialPopupPerServiceOrFailedAlertNamingTheService) {
    struct Case {
        std::string store;
        std::string service;
        std::vector<std::string> available;
        bool shown;
    };
    // Availability is looked up per service, not per store. On iOS, twitter fails while facebook
    // alone is set up, and the alert names twitter, the service asked for.
    const std::vector<Case> cases = {
        {"google", "share", {"share"}, true},
        {"amazon", "share", {}, false},
        {"iOS", "facebook", {"facebook", "twitter"}, true},
        {"iOS", "twitter", {"facebook"}, false},
        {"nook", "twitter", {"twitter"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.store + "/" + c.service);
        // The recorder is shared by all cases, so its log is emptied to keep one case's calls out
        // of the next.
        native.clearCalls();
        native.social.availableServices = c.available;
        ShareRequest request = gameOverRequest(c.store);
        request.serviceName = c.service;
        std::vector<bool> results;
        // The results vector is local to this pass, which is fine because the recording popup has
        // answered by the time shareToSocial returns.
        request.listener = [&](bool sent) { results.push_back(sent); };

        EXPECT_EQ(helper.shareToSocial(request), c.shown);
        if (c.shown) {
            EXPECT_EQ(native.calls(), (NativeCallLog{{"social", {c.service, kMessage}}}));
            // The listener hears the result once, and only if the popup opened. On failure the
            // caller learns of it from the return value, and the listener must stay silent.
            EXPECT_EQ(results, std::vector<bool>{true});
        } else {
            EXPECT_EQ(native.calls(), NativeCallLog{failedAlert(c.service)});
            EXPECT_TRUE(results.empty());
        }
    }
}

TEST_F(SharingTest, SocialPostCarriesResolvedPicturePathsAndLinks) {
    auto popup = std::make_unique<CapturingSocialPopup>();
    // The reference is taken before ownership moves into the bundle. The object itself does not
    // move, so the test can keep reading it.
    CapturingSocialPopup& capture = *popup;
    capture.availableServices = {"facebook"};
    native.services.social = std::move(popup);

    platform::Files::Options fileOptions;
    // Declared before files, so the folder outlives the object that works inside it.
    const TempFolder folder;  // the test's own: two runs at once share nothing
    fileOptions.dataDir = folder.path.string();
    platform::Files files(fileOptions);
    // This helper gets a Files object, which it needs to turn a picture's name and directory into
    // a full path for the post.
    twk_socialShareHelper withFiles({.native = &native.services, .files = &files});
    ShareRequest request = gameOverRequest("iOS");
    request.serviceName = "facebook";
    request.listener = nullptr;  // no listener is fine

    EXPECT_TRUE(withFiles.shareToSocial(request));
    ASSERT_EQ(capture.posts.size(), 1u);
    const platform::SocialPost& post = capture.posts[0];
    EXPECT_EQ(post.service, "facebook");
    EXPECT_EQ(post.message, kMessage);
    // The popup receives an absolute location on disk, not the bare file name and directory that
    // the request carries.
    EXPECT_EQ(post.imagePaths,
              std::vector<std::string>{
                  files.pathFor("shareSnapshot.png", platform::Directory::Temporary).string()});
    EXPECT_EQ(post.urls, request.url);

    // A popup that says it is available but then fails to open is reported, not taken as shared.
    capture.showResult = false;
    EXPECT_FALSE(withFiles.shareToSocial(request));
    // The alert is the only recorded call even though two posts were made, because the capturing
    // popup keeps its own list and does not write to the recorder.
    EXPECT_EQ(native.calls(), NativeCallLog{failedAlert("facebook")});
}

TEST_F(SharingTest, ResultArrivingAfterTheListenersScopeEndedIsDropped) {
    auto popup = std::make_unique<CapturingSocialPopup>();
    CapturingSocialPopup& capture = *popup;
    capture.availableServices = {"twitter"};
    capture.answerLater = true;
    // The fixture's helper was made before this swap. It still reaches the new popup, since it
    // looks the service up through the bundle when sharing.
    native.services.social = std::move(popup);

    ShareRequest request = gameOverRequest("iOS");
    request.serviceName = "twitter";
    std::vector<bool> results;
    request.listener = [&](bool sent) { results.push_back(sent); };
    // The scope marks how long the listener may be called. The listener captures results by
    // reference, so an answer after the scope's end could otherwise touch state that is gone.
    auto scope = std::make_unique<platform::Scope>();
    request.listenerScope = scope.get();
    // Two shares leave two unanswered callbacks: one to answer while the scope lives and one to
    // answer after it ends.
    EXPECT_TRUE(helper.shareToSocial(request));
    EXPECT_TRUE(helper.shareToSocial(request));
    ASSERT_EQ(capture.pending.size(), 2u);

    capture.pending[0](false);
    EXPECT_EQ(results, std::vector<bool>{false});
    // Ending the scope must silence the second callback. Its true would have made the list false,
    // true, but the list stays at the single false.
    scope.reset();
    capture.pending[1](true);
    EXPECT_EQ(results, std::vector<bool>{false});
}

// Each helper refuses, when it is made, a native bundle without a service it uses, instead of
// skipping the share or its alert later.
TEST(ShareHelpers, RefuseANativeBundleWithoutAServiceTheyUse) {
    using Drop = void (*)(platform::NativeServices&);
    struct Case {
        const char* missing;
        Drop drop;
        bool socialRefuses;
        bool instagramRefuses;
    };
    // Each row removes one service and states which helper depends on it. Alerts are needed by
    // both, links only by Instagram, and share and social only by the social helper. The first and
    // last rows guard against refusing too much: a full bundle and one without mail satisfy both.
    const std::vector<Case> cases = {
        {"nothing", [](platform::NativeServices&) {}, false, false},
        {"alerts", [](platform::NativeServices& n) { n.alerts.reset(); }, true, true},
        {"links", [](platform::NativeServices& n) { n.links.reset(); }, false, true},
        {"share", [](platform::NativeServices& n) { n.share.reset(); }, true, false},
        {"social", [](platform::NativeServices& n) { n.social.reset(); }, true, false},
        {"mail", [](platform::NativeServices& n) { n.mail.reset(); }, false, false},
    };
    for (const Case& c : cases) {
        testsupport::RecordingNativeServices native;
        // The service is removed before either helper is built, since the check under test happens
        // in their constructors.
        c.drop(native.services);
        if (c.socialRefuses) {
            EXPECT_THROW(twk_socialShareHelper({.native = &native.services}), std::invalid_argument)
                << c.missing;
        } else {
            EXPECT_NO_THROW(twk_socialShareHelper({.native = &native.services})) << c.missing;
        }
        if (c.instagramRefuses) {
            EXPECT_THROW(twk_instagramHelper({.native = &native.services}), std::invalid_argument)
                << c.missing;
        } else {
            EXPECT_NO_THROW(twk_instagramHelper({.native = &native.services})) << c.missing;
        }
    }
    EXPECT_THROW(twk_socialShareHelper({.native = nullptr}), std::invalid_argument);
    EXPECT_THROW(twk_instagramHelper({.native = nullptr}), std::invalid_argument);
}

TEST(Instagram, LinkCarriesTheCaptionUrlEncoded) {
    struct Case {
        std::optional<std::string> caption;
        std::string url;
    };
    // The caption is encoded as a form value: a space becomes +, & becomes %26, and a newline
    // becomes the pair %0D%0A. The last case shows why it matters, as an unencoded & would add a
    // second AssetPath parameter to the link. Without a caption the parameter is left out
    // entirely.
    const std::vector<Case> cases = {
        {std::nullopt, "instagram://library?AssetPath=999999999"},
        {"a b&c", "instagram://library?AssetPath=999999999&InstagramCaption=a+b%26c"},
        {"#1\nwin", "instagram://library?AssetPath=999999999&InstagramCaption=%231%0D%0Awin"},
        {"&AssetPath=1",
         "instagram://library?AssetPath=999999999&InstagramCaption=%26AssetPath%3D1"},
    };
    for (const Case& c : cases) {
        testsupport::RecordingNativeServices native;
        twk_instagramHelper helper({.native = &native.services});
        // The file name and directory are passed in, but neither shows up in the expected link;
        // only the caption changes it.
        EXPECT_TRUE(helper.shareToInstagram({.filename = "shareSnapshot.png",
                                             .baseDirectory = platform::Directory::Temporary,
                                             .instagramCaption = c.caption}));
        EXPECT_EQ(native.calls(), (NativeCallLog{{"openUrl", {c.url}}}));
    }
}

TEST(Instagram, MissingAppAlertsAndReportsFalse) {
    testsupport::RecordingNativeServices native;
    // A link that cannot be opened is how the helper learns that the app is not installed.
    native.links.result = false;
    twk_instagramHelper helper({.native = &native.services});
    EXPECT_FALSE(helper.shareToInstagram({.instagramCaption = kMessage}));
    // The order matters: the link is tried first, and the alert follows only after it fails.
    ASSERT_EQ(native.calls().size(), 2u);
    EXPECT_EQ(native.calls()[0].service, "openUrl");
    EXPECT_EQ(native.calls()[1],
              (NativeCall{"alert",
                          {"Failed",
                           "Instagram is not available on this device. You need to install the "
                           "Instagram app from the app store.",
                           "OK"}}));
}

TEST(SharingHelpers, RequireTheNativeServices) {
    // Options left at their defaults carry no bundle and must be refused just like an explicit
    // null.
    EXPECT_THROW(twk_socialShareHelper({}), std::invalid_argument);
    EXPECT_THROW(twk_instagramHelper({}), std::invalid_argument);
}

}  // namespace
