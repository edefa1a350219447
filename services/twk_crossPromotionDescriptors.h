#pragma once
// twk_crossPromotionDescriptors: the rules a cross-promotion document must meet before any of it
// is used, and the names derived from it.
//
// A document is hostile until checked. check() refuses (with the reason) one that is not an
// object, has no version or one that is neither a short text nor a finite number, a
// forceDataVaultReset that is not true or false, no `apps` record, or an app record of the
// wrong shape: every field of the right type, image sizes in 1..kMaxImageSide, image links http
// or https (remote documents only), store links http, https or a store's own scheme, a promoted
// app id usable as a vault key. A document without a record for the app is acceptable (it means
// "nothing promoted here").
//
// The version names the images' folder only in a safe form (versionFolderName): a plain name is
// kept, anything else is replaced by a hash, so no version leads out of the downloads folder.
#include <cstddef>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/files.h"

namespace services {

struct twk_crossPromotionDescriptors {
    // The largest side an image record may have, in content units.
    static constexpr double kMaxImageSide = 4096;
    // The stored document's name inside the downloads folder.
    static constexpr const char* kRemoteDescriptorsFilename =
        "res_crossPromotionRemoteDescriptors.json";

    // Why the document would be refused; empty when it is acceptable. isRemote also demands web
    // links for the images.
    static std::string check(const nlohmann::json& descriptors, const std::string& appId,
                             bool isRemote);
    // The app's record; null when the document has none.
    static const nlohmann::json* appOf(const nlohmann::json& descriptors, const std::string& appId);
    // The version as text: a text as it is, a whole number without a fraction.
    static std::string versionString(const nlohmann::json& descriptors);
    // The folder of a version's images inside the downloads folder: a plain version names it,
    // any other text (and one that would take the stored document's name) is replaced by a
    // hash.
    static std::string versionFolderName(const nlohmann::json& descriptors);
    // An interstitial's image record: "landscape", or "portrait" for any other text.
    static const nlohmann::json& interstitialImage(const nlohmann::json& app,
                                                   const std::string& orientation);
    // The directory an image record's baseDir names; the resource directory by default.
    static platform::Directory directoryOf(const nlohmann::json& record);
    // Web links, and the link schemes `appStoreId` opens besides http and https.
    static bool isAllowedLink(const std::string& url, const std::string& appStoreId);
    // The body with the analytics comment some web hosts append removed.
    static std::string stripHostAnalytics(const std::string& body);
};

}  // namespace services
