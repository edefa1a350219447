/*
 * Screens a rating request before it leaves the program. create refuses to build an object without
 * options or a store id; open then runs the checks that apply to the selected store, and the first
 * one that fails is logged and ends the call with false. A windowsPhone request leaves through the
 * native host's event, while a request for another store reaches the popup only after its id and
 * store checks have passed.
 */
#include "services/twk_appRater.h"

#include <algorithm>

#include "lib/tarnwickLib.h"

namespace services {

namespace {
constexpr const char* kFile = "twk_appRater";
}  // namespace

std::unique_ptr<twk_appRater> twk_appRater::create(twk_appRaterOptions options) {
    if (!options.options) {
        tarnwickLib::printError("Missing options", kFile, "new()");
        return nullptr;
    }
    if (options.options->appStoreId.empty()) {
        tarnwickLib::printError("Missing options.appStoreId", kFile, "new()");
        return nullptr;
    }
    // The constructor is private, so std::make_unique could not call it. The record is moved out
    // of the optional, which was checked to hold one above.
    return std::unique_ptr<twk_appRater>(
        new twk_appRater(std::move(*options.options), options.ratingPopup, options.events));
}

twk_appRater::twk_appRater(res::AppRaterOptions options, platform::StoreRatingPopup* popup,
                           platform::Events* events)
    : options_(std::move(options)), popup_(popup), host_({.events = events}) {}

bool twk_appRater::open() {
    const std::string& store = options_.appStoreId;
    if (store == res::appStoreIds.windowsPhone) {
        if (host_.events() == nullptr ||
            !host_.events()->hasListener(twk_nativeHostEventNames::rateApp)) {
            tarnwickLib::printError("No native host to rate the app", kFile, "open()");
            return false;
        }
        // True here means only that the event was sent to a listener; unlike the popup, the host
        // gives no result back.
        host_.rateApp();
        return true;
    }
    if (store == res::appStoreIds.iOS && options_.iOSAppId.empty()) {
        tarnwickLib::printError("No iOSAppId to rate the app with", kFile, "open()");
        return false;
    }
    if (store == res::appStoreIds.nook && options_.nookAppEAN.empty()) {
        tarnwickLib::printError("No nookAppEAN to rate the app with", kFile, "open()");
        return false;
    }
    // This applies to nook too: it needs its EAN and also a place in the list of supported stores.
    if (store != res::appStoreIds.iOS) {
        const auto& stores = options_.supportedAndroidStores;
        if (std::find(stores.begin(), stores.end(), store) == stores.end()) {
            tarnwickLib::printError("Store " + store + " is not a supported Android store", kFile,
                                    "open()");
            return false;
        }
    }
    if (popup_ == nullptr || !popup_->isAvailable()) {
        tarnwickLib::printError("The store rating popup is not available", kFile, "open()");
        return false;
    }
    return popup_->show();
}

}  // namespace services
