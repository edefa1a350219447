#pragma once
// twk_crossPromotionController: the promotion of another app of the same maker.
//
// It reads the promotion's descriptors (the built-in table, the last remote document accepted,
// a fresh one from the maker's web service), keeps the promotion's counters in a data vault,
// decides when the full-screen interstitial is due and makes the two promotion images (the
// interstitial and the small "peek"). Touching an image accepts the offer: the listener of the
// caller runs, the vault records the acceptance and the promoted app's store page opens.
//
// Which descriptors are used: the remote document once every one of its three images is on
// disk, the built-in table before that (and whenever the remote document has no record for this
// app). Files, all in the documents directory:
//   cross_promotion/res_crossPromotionRemoteDescriptors.json  the remote document accepted last
//   cross_promotion/<version>/<filename>                      its images
//
// The remote document is hostile until checked (twk_crossPromotionDescriptors says how); a
// refused reply is logged and the data in use kept. A new version replaces the stored document
// only once all of its images have arrived; until then the old document and its images stay in
// use, and the new images wait in their own folder (a later start finds those that arrived).
// A stored document that fails the checks at start is removed with its images.
//
// The parts: twk_crossPromotionDescriptors (the checks and derived names),
// twk_crossPromotionCounters (the vault and the timing rule), twk_crossPromotionFetcher (the
// fetch and its checks), twk_crossPromotionDownloads (the folder, the stored document and the
// image caches) and makeCrossPromotionImage (the images and their touch).
//
// Links open only when their scheme is http, https or one of the selected store's (market: for
// the Android stores, amzn: for amazon, itms-apps: for iOS, ms-windows-store: for
// windowsPhone); any other link is refused with a log line.
//
// Lifetime: the fetch and the downloads run under the controller's scope and end with it; the
// images it made keep no pointer to it that could dangle (a touch after the controller is gone
// does nothing).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/files.h"
#include "platform/http.h"
#include "platform/image.h"
#include "platform/input_types.h"
#include "platform/native.h"
#include "platform/timers.h"
#include "res/globals.h"
#include "services/twk_crossPromotionCounters.h"
#include "services/twk_crossPromotionDescriptors.h"
#include "services/twk_crossPromotionDownloads.h"
#include "services/twk_crossPromotionFetcher.h"
#include "services/twk_crossPromotionImage.h"
#include "ui/twk_imageCache.h"

namespace services {

struct twk_crossPromotionControllerOptions {
    // The selected store (one of res::appStoreIds); picks the store link.
    std::string appStoreId = "google";
    // This app's id in the descriptors' `apps` map.
    std::string crossPromotionAppId = "briskTileWords";
    // The counters' vault file in the documents directory.
    std::string crossPromotionDataVaultFilename = "crossPromotionDataVault.json";
    // The vault's defaults: {"installTime": seconds since the epoch}. An installTime that is
    // missing or not a whole number is taken as the current calendar time.
    nlohmann::json crossPromotionDefaultData = nlohmann::json::object();
    // The built-in descriptors (res::res_crossPromotionDescriptors); required, and they must
    // hold a valid record for crossPromotionAppId (std::invalid_argument otherwise).
    nlohmann::json crossPromotionDescriptors = nullptr;
    // The remote endpoint (host + "/api/v1.0/cross-promotion/?appId=" + app id). Empty: no fetch
    // (retrieveAndProcessRemoteDescriptors logs and does nothing).
    std::string crossPromotionDescriptorsDataUrl = "";

    // Required collaborators (std::invalid_argument without them): the directories and file
    // operations, the HTTP client for the fetch and the downloads, and the link opener.
    const platform::Files* files = nullptr;
    platform::HttpClient* http = nullptr;
    platform::LinkOpener* links = nullptr;
    // Decodes the downloaded pictures off the frame (the check of a fresh download, and the
    // images made of them, which show their picture a few frames later); none: both are decoded
    // on the frame that asks.
    platform::PictureDecoder* decoder = nullptr;
    // Bounds the fetch's time. None: only the HTTP client's own transfer timeout does.
    platform::Timers* timers = nullptr;
    // Calendar time in whole seconds; the running platform's (the system's without one) when
    // absent.
    std::function<std::int64_t()> calendarSeconds = nullptr;

    // Limits on the remote document.
    std::size_t maxDescriptorBytes = 1u << 20;
    std::size_t maxJsonDepth = 16;
    double fetchTimeoutMs = 20'000;
};

// The options with the configuration's store, app id, vault file, its defaults and the built-in
// descriptors; the endpoint and the platform pieces are the caller's to set.
twk_crossPromotionControllerOptions crossPromotionControllerOptionsFrom(
    const res::Globals& globals);

class twk_crossPromotionController {
  public:
    // The largest side an image record may have, in content units.
    static constexpr double kMaxImageSide = twk_crossPromotionDescriptors::kMaxImageSide;
    static constexpr const char* kFolder = twk_crossPromotionDownloads::kFolder;
    static constexpr const char* kRemoteDescriptorsFilename =
        twk_crossPromotionDescriptors::kRemoteDescriptorsFilename;

    using TouchListener = std::function<void(const platform::TouchEvent&)>;

    explicit twk_crossPromotionController(twk_crossPromotionControllerOptions options);
    ~twk_crossPromotionController();
    twk_crossPromotionController(const twk_crossPromotionController&) = delete;
    twk_crossPromotionController& operator=(const twk_crossPromotionController&) = delete;

    // Starts fetching the remote document; the reply is handled on the UI thread later. A fetch
    // already under way is dropped.
    void retrieveAndProcessRemoteDescriptors();
    // True exactly when the remote document's images are all on disk.
    bool useRemoteDescriptors() const;

    // Counts a request and tells whether the interstitial is to be shown now.
    bool requestUpsell();
    bool hasAcceptedOffer() const;
    // Records the acceptance and saves the vault.
    void acceptedOffer();
    // The promoted app's link for the selected store; empty when there is none.
    std::string getUpsellTargetUrl() const;
    // Opens getUpsellTargetUrl when its scheme is allowed; false (with a log line) otherwise.
    bool openUpsellTargetUrl() const;

    // "portrait" (also for any other text) or "landscape".
    twk_crossPromotionImageInfo getInterstitialImageInfo(
        const std::string& orientation = "portrait") const;
    twk_crossPromotionImageInfo getPeekImageInfo() const;
    // Images of the records, at their size. A touch that ends or is cancelled calls the listener
    // (when given), then acceptedOffer(), then opens the link; every touch phase is consumed.
    std::shared_ptr<platform::Image> createInterstitialImage(const std::string& orientation,
                                                             TouchListener touchListener);
    std::shared_ptr<platform::Image> createPeekImage(TouchListener touchListener);

    std::string getAcceptOfferButtonText() const;
    std::string getDeclineOfferButtonText() const;

    // New counters from the defaults (not from the file), populated from the built-in and the
    // remote descriptors, saved.
    void resetCrossPromotionDataVault();
    bool isAppStoreSupported() const { return true; }
    // Drops the fetch and the downloads under way. May be called more than once.
    void destroy();

    // For tests and tools.
    const nlohmann::json& vaultData() const { return counters_->data(); }
    // The remote document in use or waiting for its images; null when there is none.
    const nlohmann::json& remoteDescriptors() const { return remote_; }
    const nlohmann::json& pendingDescriptors() const { return pending_; }
    // Why the document would be refused; empty when it is acceptable. A document without a
    // record for appId is acceptable (it means "nothing promoted here").
    static std::string checkDescriptors(const nlohmann::json& descriptors,
                                        const std::string& appId);
    // The link schemes `appStoreId` opens besides http and https.
    static bool isAllowedLink(const std::string& url, const std::string& appStoreId);
    // The body with the analytics comment some web hosts append removed.
    static std::string stripHostAnalytics(const std::string& body);

  private:
    std::int64_t now() const;
    const nlohmann::json& currentApp() const;
    const nlohmann::json* appOf(const nlohmann::json& descriptors) const;
    twk_crossPromotionImageInfo imageInfo(const nlohmann::json& record) const;
    // The image of a record; a downloaded picture that does not decode is discarded.
    std::shared_ptr<platform::Image> makeImage(const nlohmann::json& record, std::string name,
                                               TouchListener touchListener);
    void onDocument(nlohmann::json document);
    void onPendingImageCached();
    void promotePending();

    twk_crossPromotionControllerOptions options_;
    nlohmann::json builtIn_;
    nlohmann::json remote_;   // the stored document (null: none)
    nlohmann::json pending_;  // a new version waiting for its images (null: none)
    std::unique_ptr<twk_crossPromotionCounters> counters_;
    std::unique_ptr<twk_crossPromotionDownloads> downloads_;
    std::unique_ptr<ui::twk_imageCache> cache_;
    std::unique_ptr<ui::twk_imageCache> pendingCache_;
    std::unique_ptr<twk_crossPromotionFetcher> fetcher_;
    // Images hold it weakly: a touch after the controller is gone does nothing.
    std::shared_ptr<twk_crossPromotionController*> self_;
    platform::Scope decodes_;  // the pictures being decoded for images made here
};

}  // namespace services
