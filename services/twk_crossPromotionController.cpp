/*
 * Queries for texts, links, images and counters go through currentApp(), which picks the remote or
 * the built-in record afresh at each call, so they switch together once the remote images are
 * complete. A fetched document enters at onDocument() and waits in pending_ with its images in
 * pendingCache_; promotePending() then moves the two into remote_ and cache_. Each document has to
 * stay paired with its own cache, because useRemoteDescriptors() judges remote_ by what cache_
 * holds. Counters are kept per promoted app, so a document's app is added to the vault when the
 * document comes into use.
 */
#include "services/twk_crossPromotionController.h"

#include <chrono>
#include <stdexcept>
#include <utility>

#include "lib/tarnwickLib.h"
#include "platform/runtime.h"
#include "res/res_crossPromotionDescriptors.h"

namespace services {

namespace {

using nlohmann::json;
using Descriptors = twk_crossPromotionDescriptors;

constexpr const char* kFile = "twk_crossPromotionController";

}  // namespace

// The result is not ready for the constructor yet: files, http and links stay null here, and the
// constructor throws std::invalid_argument while one of them is null.
twk_crossPromotionControllerOptions crossPromotionControllerOptionsFrom(
    const res::Globals& globals) {
    return {.appStoreId = globals.selectedAppStoreId,
            .crossPromotionAppId = globals.crossPromotionAppId,
            .crossPromotionDataVaultFilename = globals.files.crossPromotionDataVault,
            .crossPromotionDefaultData = globals.defaultCrossPromotionData,
            .crossPromotionDescriptors = res::res_crossPromotionDescriptors(globals.buildConfig)};
}

twk_crossPromotionController::twk_crossPromotionController(
    twk_crossPromotionControllerOptions options)
    : options_(std::move(options)), self_(std::make_shared<twk_crossPromotionController*>(this)) {
    if (!options_.files || !options_.http || !options_.links) {
        throw std::invalid_argument(
            "twk_crossPromotionController needs files, an HTTP client and a link opener");
    }
    // An empty reason can still go with a missing record, so appOf() is asked as well.
    // currentApp() later dereferences appOf(builtIn_) without a test and relies on this one.
    if (std::string why = Descriptors::check(options_.crossPromotionDescriptors,
                                             options_.crossPromotionAppId, false);
        !why.empty() || !appOf(options_.crossPromotionDescriptors)) {
        throw std::invalid_argument(
            "twk_crossPromotionController: unusable built-in descriptors" +
            (why.empty() ? std::string(": no record for this app") : ": " + why));
    }
    builtIn_ = options_.crossPromotionDescriptors;

    // The counters, with a record for the built-in promotion.
    counters_ = std::make_unique<twk_crossPromotionCounters>(twk_crossPromotionCountersOptions{
        .filename = options_.crossPromotionDataVaultFilename,
        .baseDir = options_.files->path(platform::Directory::Documents),
        .defaultData = options_.crossPromotionDefaultData,
        .calendarSeconds = [this] { return now(); }});
    counters_->add(*appOf(builtIn_));

    // The downloads' folder, and the document accepted in an earlier run with its images
    // (missing ones are fetched again).
    downloads_ = std::make_unique<twk_crossPromotionDownloads>(
        twk_crossPromotionDownloadsOptions{.files = options_.files,
                                           .http = options_.http,
                                           .decoder = options_.decoder,
                                           .appId = options_.crossPromotionAppId,
                                           .maxBytes = options_.maxDescriptorBytes,
                                           .maxDepth = options_.maxJsonDepth});
    // The callback holds a bare this. That works because the controller can be neither copied nor
    // moved, owns the fetcher, and cancels it in destroy().
    fetcher_ = std::make_unique<twk_crossPromotionFetcher>(twk_crossPromotionFetcherOptions{
        .http = options_.http,
        .timers = options_.timers,
        .url = options_.crossPromotionDescriptorsDataUrl,
        .appId = options_.crossPromotionAppId,
        .maxBytes = options_.maxDescriptorBytes,
        .maxDepth = options_.maxJsonDepth,
        .timeoutMs = options_.fetchTimeoutMs,
        .onDocument = [this](json document) { onDocument(std::move(document)); }});
    remote_ = downloads_->loadStored();
    // Without a stored document cache_ stays null, which makes useRemoteDescriptors() false and
    // leaves the built-in record in use.
    if (remote_.is_null()) {
        return;
    }
    // No callback is needed here: useRemoteDescriptors() asks the cache at each call, so the
    // stored document comes into use once the last of its missing images is there.
    cache_ = downloads_->makeCache(remote_, nullptr);
    counters_->add(*appOf(remote_));
}

// Work under way is stopped first, while the members it reports to still exist. Then the shared
// box is emptied, so a touch handler that manages to lock it finds null instead of a controller
// that is going away.
twk_crossPromotionController::~twk_crossPromotionController() {
    destroy();
    *self_ = nullptr;
}

std::int64_t twk_crossPromotionController::now() const {
    return platform::calendarSecondsNow(options_.calendarSeconds);
}

const json* twk_crossPromotionController::appOf(const json& descriptors) const {
    return Descriptors::appOf(descriptors, options_.crossPromotionAppId);
}

// remote_ and cache_ are set and dropped together, so a null cache_ also means that there is no
// remote document. The answer can change from one call to the next when a last image arrives; code
// that needs one steady answer keeps it in a local, as makeImage() does.
bool twk_crossPromotionController::useRemoteDescriptors() const {
    return cache_ && appOf(remote_) && cache_->isFullyCached();
}

// The reference points into remote_ or builtIn_. Do not hold it across anything that may replace
// or clear remote_, which onDocument() and promotePending() do.
const json& twk_crossPromotionController::currentApp() const {
    return useRemoteDescriptors() ? *appOf(remote_) : *appOf(builtIn_);
}

bool twk_crossPromotionController::hasAcceptedOffer() const {
    return counters_->hasAcceptedOffer(currentApp());
}

// The acceptance belongs to the app promoted at this moment. If app A is accepted from the
// built-in table and a remote document then promotes app B, B has its own counters and can still
// be offered.
void twk_crossPromotionController::acceptedOffer() {
    counters_->accept(currentApp());
}

bool twk_crossPromotionController::requestUpsell() {
    return counters_->request(currentApp());
}

// A store with no entry, or with one that is not a string, gives an empty text, which
// openUpsellTargetUrl() takes as nothing to open.
std::string twk_crossPromotionController::getUpsellTargetUrl() const {
    const json& links = currentApp().at("upsellTargetUrl");
    const auto it = links.find(options_.appStoreId);
    return it != links.end() && it->is_string() ? it->get<std::string>() : "";
}

bool twk_crossPromotionController::isAllowedLink(const std::string& url,
                                                 const std::string& appStoreId) {
    return Descriptors::isAllowedLink(url, appStoreId);
}

std::string twk_crossPromotionController::stripHostAnalytics(const std::string& body) {
    return Descriptors::stripHostAnalytics(body);
}

std::string twk_crossPromotionController::checkDescriptors(const json& descriptors,
                                                           const std::string& appId) {
    return Descriptors::check(descriptors, appId, true);
}

// The scheme is tested here, right before opening, so links from the built-in table pass the same
// test as remote ones.
bool twk_crossPromotionController::openUpsellTargetUrl() const {
    const std::string url = getUpsellTargetUrl();
    if (url.empty()) {
        tarnwickLib::printInfo("No store link for " + options_.appStoreId, kFile, "openUrl");
        return false;
    }
    if (!isAllowedLink(url, options_.appStoreId)) {
        tarnwickLib::printError(
            "Refused to open a link that is neither a web link nor one of the " +
                options_.appStoreId + " store's: " + url,
            kFile, "openUrl");
        return false;
    }
    if (!options_.links->openUrl(url)) {
        tarnwickLib::printError("Could not open " + url, kFile, "openUrl");
        return false;
    }
    return true;
}

// The record gives the size, and also the name and folder unless the remote document is in use and
// the cache has an entry; then the local name and folder replace them. The record must come from
// currentApp(), because its filename is the key into cache_.
twk_crossPromotionImageInfo twk_crossPromotionController::imageInfo(const json& record) const {
    twk_crossPromotionImageInfo info;
    info.remoteUrl = record.at("remoteUrl").get<std::string>();
    info.filename = record.at("filename").get<std::string>();
    info.baseDir = Descriptors::directoryOf(record);
    info.width = record.at("width").get<double>();
    info.height = record.at("height").get<double>();
    if (useRemoteDescriptors()) {
        if (const auto item = cache_->getItem(info.filename)) {
            info.filename = item->localFilename;
            info.baseDir = item->localBaseDir;
        }
    }
    return info;
}

twk_crossPromotionImageInfo twk_crossPromotionController::getInterstitialImageInfo(
    const std::string& orientation) const {
    return imageInfo(Descriptors::interstitialImage(currentApp(), orientation));
}

twk_crossPromotionImageInfo twk_crossPromotionController::getPeekImageInfo() const {
    return imageInfo(currentApp().at("peek").at("image"));
}

std::string twk_crossPromotionController::getAcceptOfferButtonText() const {
    return currentApp().at("interstitial").at("acceptOfferButtonText").get<std::string>();
}

std::string twk_crossPromotionController::getDeclineOfferButtonText() const {
    return currentApp().at("interstitial").at("declineOfferButtonText").get<std::string>();
}

// There are two paths. A downloaded picture with a decoder at hand is filled in later by the
// decode callback; otherwise the picture is decoded before the image is returned, and a
// placeholder then tells that decoding failed. Only downloaded pictures are discarded on failure,
// since the built-in ones are not in the cache.
std::shared_ptr<platform::Image> twk_crossPromotionController::makeImage(
    const json& record, std::string name, TouchListener touchListener) {
    const bool downloaded = useRemoteDescriptors();
    // A downloaded picture (as large as its record allows, up to 4,096 pixels a side) is
    // decoded off the frame when a decoder is given; the image shows it once it arrives.
    const bool later = downloaded && options_.decoder != nullptr;
    const twk_crossPromotionImageInfo info = imageInfo(record);
    auto image = makeCrossPromotionImage(
        *options_.files, info, std::move(name),
        [weak = std::weak_ptr<twk_crossPromotionController*>(self_),
         listener = std::move(touchListener)](const platform::TouchEvent& event) {
            // The lock fails once the box is gone with the controller, and the inner pointer is
            // null from the end of the destructor's body on; both cases need the test.
            const auto self = weak.lock();
            if (!self || !*self) {
                return;
            }
            twk_crossPromotionController* controller = *self;
            if (listener) {
                listener(event);
            }
            controller->acceptedOffer();
            controller->openUpsellTargetUrl();
        },
        !later);
    if (later) {
        // This is the record's own name, the key discard() takes, while info.filename may already
        // be the local name used for the path. It is copied because the record lives in remote_,
        // which a newer document may replace before the decode ends.
        const std::string filename = record.at("filename").get<std::string>();
        options_.decoder->decode(
            options_.files->pathFor(info.filename, info.baseDir).string(),
            twk_crossPromotionDownloads::maxPixels(info.width),
            twk_crossPromotionDownloads::maxPixels(info.height),
            [this, weak = std::weak_ptr<platform::Image>(image),
             filename](const platform::DecodedPicture& decoded) {
                if (decoded.picture == nullptr) {
                    // A stored picture that no longer decodes goes, so the next start
                    // downloads it again.
                    if (cache_) {
                        cache_->discard(filename);
                    }
                } else if (const auto shown = weak.lock()) {
                    // The image is held weakly, so a decode does not keep alive an image the
                    // caller has already dropped.
                    shown->setPicture(decoded.picture);
                }
            },
            &decodes_);
        // Returning here skips the placeholder test below, which would take a picture that is
        // merely not decoded yet for a broken one and discard its file.
        return image;
    }
    if (downloaded && image->isPlaceholder()) {
        // A stored picture that no longer decodes goes, so the next start downloads it again.
        cache_->discard(record.at("filename").get_ref<const std::string&>());
    }
    return image;
}

std::shared_ptr<platform::Image> twk_crossPromotionController::createInterstitialImage(
    const std::string& orientation, TouchListener touchListener) {
    return makeImage(Descriptors::interstitialImage(currentApp(), orientation),
                     "crossPromotionInterstitial", std::move(touchListener));
}

std::shared_ptr<platform::Image> twk_crossPromotionController::createPeekImage(
    TouchListener touchListener) {
    return makeImage(currentApp().at("peek").at("image"), "crossPromotionPeek",
                     std::move(touchListener));
}

void twk_crossPromotionController::retrieveAndProcessRemoteDescriptors() {
    fetcher_->start();
}

// Sorts a fetched document into four cases: no record for this app, the version in use, the
// version already waiting, or a new one. Past the first test the document has a record, so the
// later *appOf(...) on remote_ and pending_ after a promotion is never null.
void twk_crossPromotionController::onDocument(json document) {
    static constexpr const char* kMethod = "retrieveAndProcessRemoteDescriptors";
    if (!appOf(document)) {
        // Nothing is promoted here any more: the downloads go, the next start fetches afresh.
        tarnwickLib::printInfo(
            "Remote cross promotion descriptors are missing the data for this app! Deleting "
            "cached files for refresh next app run.",
            kFile, kMethod);
        tarnwickLib::printInfo(
            "Remote cross promotion descriptors are missing the data for this app! Cannot "
            "populate the data vault with its data.",
            kFile, kMethod);
        // The caches go before the folder is cleared, so none of their downloads is still under
        // way when the files are deleted. With remote_ null, the built-in record serves from here
        // on.
        pendingCache_.reset();
        pending_ = json();
        cache_.reset();
        remote_ = json();
        downloads_->clear();
        return;
    }
    const std::string version = Descriptors::versionString(document);
    // Versions are compared for equality only, so going back from 4 to 3 counts as new. If 3 is in
    // use, 4 is waiting and the service answers 3 again, the waiting 4 is dropped.
    if (!remote_.is_null() && Descriptors::versionString(remote_) == version) {
        tarnwickLib::printInfo("Cross promotion descriptors unchanged (version " + version + ")",
                               kFile, kMethod);
        pendingCache_.reset();
        pending_ = json();
        counters_->add(*appOf(remote_));
        return;
    }
    if (!pending_.is_null() && Descriptors::versionString(pending_) == version) {
        return;  // already waiting for these images
    }
    tarnwickLib::printInfo(
        "New cross promotion descriptors (version " + version + "); downloading their images",
        kFile, kMethod);
    pending_ = std::move(document);
    // The cache is the controller's own, so its callbacks end with the controller.
    pendingCache_ = downloads_->makeCache(pending_, [this] { onPendingImageCached(); });
    // Asked once directly, because all the images may be on disk already from an earlier run, and
    // pendingCache_ is assigned only after makeCache() has returned.
    onPendingImageCached();
}

// Promotion empties pendingCache_, so a callback that arrives afterwards finds null and does not
// promote the same document twice.
void twk_crossPromotionController::onPendingImageCached() {
    if (pendingCache_ && pendingCache_->isFullyCached()) {
        promotePending();
    }
}

void twk_crossPromotionController::promotePending() {
    tarnwickLib::printInfo("Refreshing cross promotion cache!", kFile, "promotePending");
    // Both keepOnly() and save() read pending_, so they have to come before it is moved into
    // remote_.
    downloads_->keepOnly(pending_);
    if (!downloads_->save(pending_)) {
        tarnwickLib::printError(
            "Could not store the new cross promotion descriptors; they serve "
            "this run only",
            kFile, "promotePending");
    }
    remote_ = std::move(pending_);
    // onDocument() reads a null pending_ as nothing waiting, so it is set explicitly after the
    // move.
    pending_ = json();
    // The cache whose download just finished moves (it lives on); the one it replaces goes,
    // with any download it still had under way.
    cache_ = std::move(pendingCache_);
    // The flag is read only at promotion. A later fetch of the same version returns early in
    // onDocument(), and the constructor merely adds missing counters, so one version does not wipe
    // them again and again.
    if (remote_.value("forceDataVaultReset", false)) {
        resetCrossPromotionDataVault();
    } else {
        counters_->add(*appOf(remote_));
    }
}

// Acceptances are forgotten too. remote_ must already hold the new document, or its app would get
// no counters here. The closing save() covers the case where add() finds its records in the
// defaults and writes nothing.
void twk_crossPromotionController::resetCrossPromotionDataVault() {
    counters_->reset();
    counters_->add(*appOf(builtIn_));
    if (const json* app = appOf(remote_)) {
        counters_->add(*app);
    }
    counters_->save();
}

// Picture decodes are not stopped here; they are tied to decodes_. The vault needs no save either,
// since its changes are written as they happen.
void twk_crossPromotionController::destroy() {
    if (fetcher_) {
        fetcher_->cancel();
    }
    if (cache_) {
        cache_->destroy();
    }
    if (pendingCache_) {
        pendingCache_->destroy();
    }
}

}  // namespace services
