/*
 * Validates cross-promotion JSON and derives texts, folder names, records and link decisions from
 * it. A check walks from the version down to one app's record and stops at the first reason for
 * refusal; an empty reason means acceptance. versionString, versionFolderName and
 * interstitialImage read fields with at(), which throws when one is absent, so they belong after a
 * passed check, while appOf and isAllowedLink test their own input. No state is kept between
 * calls. appOf and interstitialImage return views into the caller's JSON, which has to outlive
 * them.
 */
#include "services/twk_crossPromotionDescriptors.h"

#include <cmath>
#include <cstdio>
#include <string_view>
#include <vector>

#include "ui/twk_imageCache.h"

namespace services {

namespace {

using nlohmann::json;

// These limits are compared with std::string::size(), so they count bytes, not characters: a UTF-8
// text of 256 bytes may hold as few as 64 characters.
constexpr std::size_t kMaxIdLength = 64;
constexpr std::size_t kMaxTextLength = 256;
constexpr std::size_t kMaxLinkLength = 2048;
constexpr std::size_t kMaxFilenameLength = 255;
constexpr std::size_t kMaxVersionLength = 128;
// The longest wait the timing rules may name, about 300 years: anything larger is no real rule.
constexpr double kMaxSeconds = 1e10;

// Changes ASCII letters only, whatever the locale, and keeps the length. isWebLink relies on that
// when it uses the lowered scheme's length as an offset into the original link.
std::string lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

// The link's scheme in lower case; empty when the text does not start with one.
std::string schemeOf(const std::string& url) {
    const auto colon = url.find(':');
    if (colon == std::string::npos || colon == 0) {
        return "";
    }
    for (std::size_t i = 0; i < colon; ++i) {
        const char c = url[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool other = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
        if (!letter && !(i > 0 && other)) {
            return "";
        }
    }
    return lower(url.substr(0, colon));
}

// No blanks, control characters or bytes a shell or a browser would read apart.
bool hasOnlyLinkCharacters(const std::string& url) {
    // The unsigned type matters: as a signed char, a UTF-8 byte of 0x80 or above would be
    // negative, fall under 0x20 and be refused.
    for (unsigned char c : url) {
        if (c <= 0x20 || c == 0x7f || c == '"' || c == '<' || c == '>' || c == '\\') {
            return false;
        }
    }
    return true;
}

bool isWebLink(const std::string& url) {
    const std::string scheme = schemeOf(url);
    return (scheme == "http" || scheme == "https") && url.size() <= kMaxLinkLength &&
           url.compare(scheme.size(), 3, "://") == 0 && url.size() > scheme.size() + 3 &&
           hasOnlyLinkCharacters(url);
}

std::vector<std::string> storeSchemes(const std::string& appStoreId) {
    if (appStoreId == "google" || appStoreId == "androidOther" || appStoreId == "samsung") {
        return {"market"};
    }
    if (appStoreId == "amazon") {
        return {"amzn"};
    }
    if (appStoreId == "iOS") {
        return {"itms-apps"};
    }
    if (appStoreId == "windowsPhone") {
        return {"ms-windows-store"};
    }
    // An unknown store id has no scheme of its own, so isStoreLink refuses its links and
    // isAllowedLink is left with web links.
    return {};
}

bool isStoreLink(const std::string& url, const std::string& appStoreId) {
    const std::string scheme = schemeOf(url);
    // Something must follow the colon: "market:" has 7 characters, equal to 6 + 1, and is refused.
    // Unlike isWebLink, this does not ask for "//".
    if (scheme.empty() || url.size() <= scheme.size() + 1 || url.size() > kMaxLinkLength ||
        !hasOnlyLinkCharacters(url)) {
        return false;
    }
    for (const std::string& allowed : storeSchemes(appStoreId)) {
        if (scheme == allowed) {
            return true;
        }
    }
    return false;
}

bool isAnyStoreLink(const std::string& url) {
    // One store stands for each distinct scheme in storeSchemes; androidOther and samsung share
    // google's. A new scheme added there needs an entry here too, or checkApp refuses links that
    // use it.
    for (const char* store : {"google", "amazon", "iOS", "windowsPhone"}) {
        if (isStoreLink(url, store)) {
            return true;
        }
    }
    return false;
}

bool isString(const json& record, const char* key, std::size_t maxLength, bool nonEmpty) {
    const auto it = record.find(key);
    // The order of the tests counts: get_ref throws on a value of another type, so is_string() has
    // to come first. A missing key gives false instead of an exception.
    return it != record.end() && it->is_string() &&
           it->get_ref<const std::string&>().size() <= maxLength &&
           (!nonEmpty || !it->get_ref<const std::string&>().empty());
}

bool isNumberIn(const json& record, const char* key, double low, double high, bool lowIncluded) {
    const auto it = record.find(key);
    if (it == record.end() || !it->is_number()) {
        return false;
    }
    const double value = it->get<double>();
    // The upper bound is inclusive; lowIncluded decides about the lower one. The timing rules pass
    // true and so accept 0, the image sides pass false and so refuse it.
    return std::isfinite(value) && (lowIncluded ? value >= low : value > low) && value <= high;
}

// `where` is the path put before the field in the reason, so "interstitial.portrait" leads to
// "interstitial.portrait.image is not a record".
std::string checkImage(const json& holder, const std::string& where, bool isRemote) {
    const auto it = holder.find("image");
    if (it == holder.end() || !it->is_object()) {
        return where + ".image is not a record";
    }
    const json& image = *it;
    if (!isString(image, "filename", kMaxFilenameLength, true)) {
        return where + ".image.filename is not a file name";
    }
    if (!isString(image, "remoteUrl", kMaxLinkLength, false)) {
        return where + ".image.remoteUrl is not a text";
    }
    // Relies on the isString test above, which proves that at() and get() cannot throw here. An
    // empty remoteUrl is accepted when isRemote is false; for a remote document it fails
    // isWebLink.
    if (isRemote && !isWebLink(image.at("remoteUrl").get<std::string>())) {
        return where + ".image.remoteUrl is not an http or https link";
    }
    for (const char* side : {"width", "height"}) {
        if (!isNumberIn(image, side, 0, twk_crossPromotionDescriptors::kMaxImageSide, false)) {
            return where + ".image." + side + " is not in 1.." +
                   std::to_string(static_cast<int>(twk_crossPromotionDescriptors::kMaxImageSide));
        }
    }
    return "";
}

std::string checkApp(const json& app, bool isRemote) {
    if (!app.is_object()) {
        return "the app record is not a record";
    }
    if (!isString(app, "upsellTargetCrossPromotionAppId", kMaxIdLength, true) ||
        app.at("upsellTargetCrossPromotionAppId") == "installTime") {
        return "upsellTargetCrossPromotionAppId is not a usable id";
    }
    for (const char* key :
         {"numberOfSecondsBeforeFirstUpsell", "minimumNumberOfSecondsBetweenUpsells",
          "minimumNumberOfRequestsBetweenUpsells"}) {
        if (!isNumberIn(app, key, 0, kMaxSeconds, true)) {
            return std::string(key) + " is not a number of 0 or more";
        }
    }
    const auto links = app.find("upsellTargetUrl");
    if (links == app.end() || !links->is_object()) {
        return "upsellTargetUrl is not a record";
    }
    for (const auto& [store, link] : links->items()) {
        if (!link.is_string()) {
            return "upsellTargetUrl." + store + " is not a text";
        }
        const std::string& url = link.get_ref<const std::string&>();
        // An empty link is accepted. The key is not matched with the scheme at this point: a
        // market link filed under iOS passes, and isAllowedLink is what ties a scheme to one store
        // id.
        if (!url.empty() && !isWebLink(url) && !isAnyStoreLink(url)) {
            return "upsellTargetUrl." + store + " is not a web or store link";
        }
    }
    const auto interstitial = app.find("interstitial");
    if (interstitial == app.end() || !interstitial->is_object()) {
        return "interstitial is not a record";
    }
    for (const char* orientation : {"portrait", "landscape"}) {
        const auto it = interstitial->find(orientation);
        if (it == interstitial->end() || !it->is_object()) {
            return std::string("interstitial.") + orientation + " is not a record";
        }
        // Both orientations have to be complete, even for an app shown in one only, because
        // makeCache in the downloads class reads both records without testing them.
        if (std::string why = checkImage(*it, std::string("interstitial.") + orientation, isRemote);
            !why.empty()) {
            return why;
        }
    }
    for (const char* key : {"declineOfferButtonText", "acceptOfferButtonText"}) {
        // The button texts may be empty but must be present.
        if (!isString(*interstitial, key, kMaxTextLength, false)) {
            return std::string("interstitial.") + key + " is not a short text";
        }
    }
    const auto peek = app.find("peek");
    if (peek == app.end() || !peek->is_object()) {
        return "peek is not a record";
    }
    return checkImage(*peek, "peek", isRemote);
}

std::string checkDocument(const json& descriptors, const std::string& appId, bool isRemote) {
    if (!descriptors.is_object()) {
        return "not a JSON object";
    }
    const auto version = descriptors.find("version");
    if (version == descriptors.end()) {
        return "no version";
    }
    if (version->is_string()) {
        if (version->get_ref<const std::string&>().size() > kMaxVersionLength) {
            return "the version is too long";
        }
    } else if (!version->is_number() || !std::isfinite(version->get<double>())) {
        return "the version is neither a text nor a number";
    }
    // The flag is optional: only a value that is present and not a boolean is refused.
    if (const auto force = descriptors.find("forceDataVaultReset");
        force != descriptors.end() && !force->is_boolean()) {
        return "forceDataVaultReset is not true or false";
    }
    const auto apps = descriptors.find("apps");
    if (apps == descriptors.end() || !apps->is_object()) {
        return "apps is not a record";
    }
    // Only this app's record is examined, so a malformed record of another app does not refuse the
    // document.
    const auto app = apps->find(appId);
    if (app == apps->end()) {
        return "";
    }
    return checkApp(*app, isRemote);
}

}  // namespace

// isRemote affects nothing but the image links in checkImage; the other rules are the same for
// both kinds of document.
std::string twk_crossPromotionDescriptors::check(const json& descriptors, const std::string& appId,
                                                 bool isRemote) {
    return checkDocument(descriptors, appId, isRemote);
}

// Works on an unchecked document too, giving null where `apps` is missing or not an object. A
// non-null result does not vouch for the record's shape; that is for check() to say.
const json* twk_crossPromotionDescriptors::appOf(const json& descriptors,
                                                 const std::string& appId) {
    if (!descriptors.is_object()) {
        return nullptr;
    }
    const auto apps = descriptors.find("apps");
    if (apps == descriptors.end() || !apps->is_object()) {
        return nullptr;
    }
    const auto app = apps->find(appId);
    return app == apps->end() ? nullptr : &*app;
}

std::string twk_crossPromotionDescriptors::versionString(const json& descriptors) {
    const json& version = descriptors.at("version");
    if (version.is_string()) {
        return version.get<std::string>();
    }
    // Whole numbers keep every digit this way: 123456789012345678 would come out of the format
    // below as 1.2345678901235e+17.
    if (version.is_number_integer()) {
        return version.dump();
    }
    char out[64];
    // %g drops trailing zeros, so a version written 3.0 gives "3", the same text and thus the same
    // folder as the integer 3.
    std::snprintf(out, sizeof out, "%.14g", version.get<double>());
    return out;
}

std::string twk_crossPromotionDescriptors::versionFolderName(const json& descriptors) {
    const std::string version = versionString(descriptors);
    std::string name = ui::twk_imageCache::safeComponentName(version);
    // The folder and the stored document are siblings, so they cannot share a name. The added
    // slash makes the version no longer a plain name, which turns it into a hash.
    if (name == kRemoteDescriptorsFilename) {
        name = ui::twk_imageCache::safeComponentName("/" + version);
    }
    return name;
}

platform::Directory twk_crossPromotionDescriptors::directoryOf(const json& record) {
    const auto it = record.find("baseDir");
    if (it != record.end() && it->is_string()) {
        for (platform::Directory dir : {platform::Directory::Documents, platform::Directory::Caches,
                                        platform::Directory::Temporary}) {
            if (*it == platform::directoryName(dir)) {
                return dir;
            }
        }
    }
    // Reached for a missing baseDir, one that is not a text, and a name that matches none of the
    // three directories above.
    return platform::Directory::Resource;
}

// Needs a record that passed check(): at() throws on a missing field. The reference points into
// `app`, so a temporary must not be passed.
const json& twk_crossPromotionDescriptors::interstitialImage(const json& app,
                                                             const std::string& orientation) {
    return app.at("interstitial")
        .at(orientation == "landscape" ? "landscape" : "portrait")
        .at("image");
}

bool twk_crossPromotionDescriptors::isAllowedLink(const std::string& url,
                                                  const std::string& appStoreId) {
    return isWebLink(url) || isStoreLink(url, appStoreId);
}

std::string twk_crossPromotionDescriptors::stripHostAnalytics(const std::string& body) {
    // "<!-" + any two characters + "Hosting24" ... the last "End Of Analytics Code" (any
    // character standing for each blank) ... the nearest "->" after it.
    std::size_t start = std::string::npos;
    for (std::size_t at = body.find("<!-"); at != std::string::npos;
         at = body.find("<!-", at + 1)) {
        // The offset 5 skips "<!-" and the two free characters; 9 is the length of "Hosting24".
        if (body.compare(at + 5, 9, "Hosting24") == 0) {
            start = at;
            break;
        }
    }
    if (start == std::string::npos) {
        return body;
    }
    static constexpr std::string_view kEnd = "End Of Analytics Code";
    // 14 is 5 + 9, the first position after "Hosting24", so the end marker cannot overlap the
    // opening one.
    const std::size_t from = start + 14;
    std::size_t end = std::string::npos;
    // Runs backwards to find the last marker. The test comes before the decrement, so the first
    // position tried is size - 21, where the 21-character marker just fits, and the last is
    // `from`. A body shorter than the marker starts at 0 and skips the loop.
    for (std::size_t at = body.size() >= kEnd.size() ? body.size() - kEnd.size() + 1 : 0;
         at-- > from;) {
        bool match = true;
        for (std::size_t i = 0; i < kEnd.size() && match; ++i) {
            match = kEnd[i] == ' ' || body[at + i] == kEnd[i];
        }
        if (match) {
            end = at;
            break;
        }
    }
    // An opening without its end marker, or without the "->" sought below, leaves the whole body
    // as it was; nothing is cut in part.
    if (end == std::string::npos) {
        return body;
    }
    const std::size_t close = body.find("->", end + kEnd.size());
    if (close == std::string::npos) {
        return body;
    }
    // The cut takes in the two characters of "->" and keeps the text on both sides: {"a":1}<!--
    // Hosting24 End Of Analytics Code --> becomes {"a":1}.
    return body.substr(0, start) + body.substr(close + 2);
}

}  // namespace services
