/*
 * Turns one share request into at most one platform popup and reports whether it was shown. A
 * request passes the store check, then goes to the system share sheet or to a social service's
 * popup. Both routes resolve picture names through the same lookup, and both end in an error line
 * and a native alert when nothing opens. The native parts are checked once, at construction, and
 * used unchecked afterwards.
 */
#include "services/twk_socialShareHelper.h"

#include <stdexcept>

#include "lib/tarnwickLib.h"

namespace services {

namespace {
constexpr const char* kFile = "twk_socialShareHelper";
}

// shareToSocial() and alert() dereference these parts without a test, so a missing one has to stop
// construction. `files` may be null because imagePath() handles that.
twk_socialShareHelper::twk_socialShareHelper(Options options) : options_(options) {
    if (options_.native == nullptr) {
        throw std::invalid_argument("twk_socialShareHelper needs the native services");
    }
    const platform::NativeServices& native = *options_.native;
    if (!native.alerts || !native.share || !native.social) {
        throw std::invalid_argument(
            "twk_socialShareHelper needs the native alerts, share sheet and social popup");
    }
}

bool twk_socialShareHelper::isAppStoreSupported(std::string_view appStoreId) {
    return appStoreId != "windowsPhone";
}

// Without `files` the picture's baseDir is ignored and only the bare name is handed on.
std::string twk_socialShareHelper::imagePath(const ShareImage& image) const {
    if (options_.files == nullptr) {
        return image.filename;
    }
    return options_.files->pathFor(image.filename, image.baseDir).string();
}

void twk_socialShareHelper::alert(const std::string& title, const std::string& message) {
    options_.native->alerts->showAlert({.title = title, .message = message, .buttons = {"OK"}},
                                       nullptr);
}

bool twk_socialShareHelper::shareToSocial(const ShareRequest& request) {
    if (!isAppStoreSupported(request.appStoreId)) {
        // This refusal is only logged: no alert appears and the listener is not called.
        tarnwickLib::printInfo("Sharing is not supported on store " + request.appStoreId, kFile,
                               "shareToSocial()");
        return false;
    }
    platform::NativeServices& native = *options_.native;

    // Both conditions are needed: a general share on another store goes to the popup under its
    // serviceName, "share" by default.
    if (request.appStoreId == "iOS" && request.isGeneralShare) {
        std::vector<platform::ShareItem> items;
        for (const ShareImage& image : request.image) {
            items.push_back({platform::ShareItem::Kind::Image, imagePath(image)});
        }
        // The text goes in even when it is empty, after the pictures and before the links: two
        // pictures and one link make four items.
        items.push_back({platform::ShareItem::Kind::Text, request.message});
        for (const std::string& link : request.url) {
            items.push_back({platform::ShareItem::Kind::Url, link});
        }
        // A sheet that reports available but then fails to open is a failure like any other.
        if (native.share->isAvailable() && native.share->show(items)) {
            // The request's listener is not handed to the sheet, so here the caller learns only
            // from the return value.
            return true;
        }
        tarnwickLib::printError("The share sheet is not available", kFile, "shareToSocial()");
        alert("Cannot share", "The sharing functionality is not available at this time, sorry!");
        return false;
    }

    const std::string& service = request.serviceName;
    if (native.social->isAvailable(service)) {
        platform::SocialPost post{
            .service = service, .message = request.message, .imagePaths = {}, .urls = request.url};
        for (const ShareImage& image : request.image) {
            post.imagePaths.push_back(imagePath(image));
        }
        // A popup that is available but does not open falls through to the same error and alert as
        // an unavailable service.
        if (native.social->show(post, request.listener, request.listenerScope)) {
            return true;
        }
    }
    tarnwickLib::printError("The social popup is not available for " + service, kFile,
                            "shareToSocial()");
    alert("Failed", "Could not share to " + service + ". Please ensure you have your " + service +
                        " account setup on your device.");
    return false;
}

}  // namespace services
