/*
 * Builds an Instagram link and has the platform open it, falling back to an error log and an
 * alert. The constructor checks the native services once, and shareToInstagram() relies on that.
 */
#include "services/twk_instagramHelper.h"

#include <stdexcept>

#include "lib/tarnwickLib.h"

namespace services {

namespace {
constexpr const char* kFile = "twk_instagramHelper";
}

// The pointer is kept, not owned, so the native services must outlive the helper.
twk_instagramHelper::twk_instagramHelper(Options options) : options_(options) {
    if (options_.native == nullptr) {
        throw std::invalid_argument("twk_instagramHelper needs the native services");
    }
    if (!options_.native->links || !options_.native->alerts) {
        throw std::invalid_argument("twk_instagramHelper needs the native link opener and alerts");
    }
}

std::string twk_instagramHelper::instagramUrl(const std::optional<std::string>& caption) {
    std::string url = "instagram://library?AssetPath=999999999";
    if (caption) {
        // Encoding keeps a "&" in the caption from starting another parameter. A caption that is
        // present but empty still adds the parameter.
        url += "&InstagramCaption=" + tarnwickLib::urlEncode(*caption);
    }
    return url;
}

bool twk_instagramHelper::shareToInstagram(const ShareOptions& options) {
    const std::string url = instagramUrl(options.instagramCaption);
    platform::NativeServices& native = *options_.native;
    if (native.links->openUrl(url)) {
        return true;
    }
    tarnwickLib::printError("Could not open " + url, kFile, "shareToInstagram()");
    native.alerts->showAlert({.title = "Failed",
                              .message = "Instagram is not available on this device. You need "
                                         "to install the Instagram app from the app store.",
                              .buttons = {"OK"}},
                             nullptr);
    // False reports the failed opening; the alert's own outcome is not waited for.
    return false;
}

}  // namespace services
