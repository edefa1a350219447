/*
 * Promotes another app from one of two descriptor documents: the built-in one, checked at
 * construction, or a downloaded one, used as soon as its image cache is full. A fetched document
 * passes size, depth and content checks, waits in pending_ while its images load, then takes over
 * remote_ and cache_ together and is stored for the next start. Texts, links, timing rules and
 * images are all read through currentApp, which picks the document afresh at each call. The vault
 * holds installTime and one record of counters per promoted app, and requestUpsell weighs these
 * against the timing rules.
 */
#include "services/twk_crossPromotionController.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <utility>
#include <vector>

#include "lib/tarnwickLib.h"
#include "lib/twk_tableSerializer.h"
#include "platform/runtime.h"

namespace services {

namespace {

using nlohmann::json;

constexpr const char* kFile = "twk_crossPromotionController";
// These limits count bytes, not characters, and are inclusive: an id of 64 bytes passes and one of
// 65 is refused.
constexpr std::size_t kMaxIdLength = 64;
constexpr std::size_t kMaxTextLength = 256;
constexpr std::size_t kMaxLinkLength = 2048;
constexpr std::size_t kMaxFilenameLength = 255;
constexpr std::size_t kMaxVersionLength = 128;
// The longest wait the timing rules may name, about 300 years: anything larger is no real rule.
constexpr double kMaxSeconds = 1e10;

const char* kMissingAppForCache =
    "Remote cross promotion descriptors are missing the data for this app! Deleting cached files "
    "for refresh next app run.";
const char* kMissingAppForVault =
    "Remote cross promotion descriptors are missing the data for this app! Cannot populate the "
    "data vault with its data.";

// Changes only the ASCII letters, so the result does not depend on the locale and other bytes stay
// as they are.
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
    // The bytes are read as unsigned because a signed char would make those from 0x80 up negative,
    // and the test for 0x20 and below would then refuse every non-ASCII letter.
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
    // A store not named above has no scheme of its own, so isStoreLink refuses whatever it is
    // given for that store and only web links remain.
    return {};
}

bool isStoreLink(const std::string& url, const std::string& appStoreId) {
    const std::string scheme = schemeOf(url);
    // At least one character must follow the colon: "market:" is refused and "market:x" goes on to
    // the scheme comparison.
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

// The document check uses this because it does not know which store is running. Four names cover
// all the schemes, since google shares "market" with androidOther and samsung.
bool isAnyStoreLink(const std::string& url) {
    for (const char* store : {"google", "amazon", "iOS", "windowsPhone"}) {
        if (isStoreLink(url, store)) {
            return true;
        }
    }
    return false;
}

// The version as text: a text as it is, a whole number without a fraction.
std::string versionString(const json& descriptors) {
    const json& version = descriptors.at("version");
    if (version.is_string()) {
        return version.get<std::string>();
    }
    // dump keeps all the digits of a large whole number, which the conversion to double below
    // could round.
    if (version.is_number_integer()) {
        return version.dump();
    }
    char out[64];
    // Trailing zeros are dropped, so 2.0 becomes "2" and 1.5 stays "1.5". The number 2, the number
    // 2.0 and the text "2" therefore count as the same version when onReply compares them.
    std::snprintf(out, sizeof out, "%.14g", version.get<double>());
    return out;
}

// The folder of a version's images inside the downloads folder: a plain version names it, any
// other text (and one that would take the stored document's name) is replaced by a hash.
std::string versionFolderName(const json& descriptors) {
    const std::string version = versionString(descriptors);
    std::string name = ui::twk_imageCache::safeComponentName(version);
    // The version folders lie beside the stored document in kFolder, so a folder with the
    // document's name would take its path. The added slash makes the text one that cannot be used
    // as a plain name.
    if (name == twk_crossPromotionController::kRemoteDescriptorsFilename) {
        name = ui::twk_imageCache::safeComponentName("/" + version);
    }
    return name;
}

// A missing key fails just as a value of another kind does, so after a true result the caller can
// read the field with at() and get().
bool isString(const json& record, const char* key, std::size_t maxLength, bool nonEmpty) {
    const auto it = record.find(key);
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
    // lowIncluded decides about the lower bound itself: with a low of 0, a waiting time of 0 is
    // accepted and an image side of 0 is refused. The upper bound is always accepted.
    return std::isfinite(value) && (lowIncluded ? value >= low : value > low) && value <= high;
}

// Like the other check functions here, it returns an empty text when all is well and otherwise the
// reason for the first failure, which callers put into their log line or exception.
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
    // Only a downloaded document has its images fetched, so only there must the link be a web
    // link; a built-in image may leave it empty.
    if (isRemote && !isWebLink(image.at("remoteUrl").get<std::string>())) {
        return where + ".image.remoteUrl is not an http or https link";
    }
    for (const char* side : {"width", "height"}) {
        if (!isNumberIn(image, side, 0, twk_crossPromotionController::kMaxImageSide, false)) {
            return where + ".image." + side + " is not in 1.." +
                   std::to_string(static_cast<int>(twk_crossPromotionController::kMaxImageSide));
        }
    }
    return "";
}

std::string checkApp(const json& app, bool isRemote) {
    if (!app.is_object()) {
        return "the app record is not a record";
    }
    // The id becomes a key of the vault, where "installTime" already holds the time of
    // installation. A promoted app with that id would have its counters written over that time.
    if (!isString(app, "upsellTargetCrossPromotionAppId", kMaxIdLength, true) ||
        app.at("upsellTargetCrossPromotionAppId") == "installTime") {
        return "upsellTargetCrossPromotionAppId is not a usable id";
    }
    // All three are required. The number of requests shares the upper bound meant for seconds.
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
        // An empty link is allowed and means that the promotion has no page in that store;
        // openUpsellTargetUrl then reports this and returns false. The store's name is not
        // compared with the link's scheme here, only before opening.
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
        // The place is handed down so that the reason names the full path, such as
        // "interstitial.portrait.image.filename is not a file name".
        if (std::string why = checkImage(*it, std::string("interstitial.") + orientation, isRemote);
            !why.empty()) {
            return why;
        }
    }
    for (const char* key : {"declineOfferButtonText", "acceptOfferButtonText"}) {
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

// Checks from the outside in, so each step may rely on the kinds tested before it. Only the record
// of appId is looked into; records of other apps in the same document may hold anything.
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
    if (const auto force = descriptors.find("forceDataVaultReset");
        force != descriptors.end() && !force->is_boolean()) {
        return "forceDataVaultReset is not true or false";
    }
    const auto apps = descriptors.find("apps");
    if (apps == descriptors.end() || !apps->is_object()) {
        return "apps is not a record";
    }
    const auto app = apps->find(appId);
    // A document without this app is well formed, so this is no failure. Callers have to ask appOf
    // as well: the constructor refuses such a built-in document, while onReply takes it as the end
    // of the promotion.
    if (app == apps->end()) {
        return "";
    }
    return checkApp(*app, isRemote);
}

// The last upsell is set to now although none was shown, so a new promotion first waits out the
// minimum time between upsells: with a minimum of 3600, nothing is shown in the first hour after
// the record is made.
json freshCounters(std::int64_t now) {
    return {{"hasAcceptedOffer", false}, {"lastUpsellTime", now}, {"numberOfRequests", 0}};
}

std::int64_t wholeOr(const json& value, std::int64_t fallback) {
    return value.is_number_integer() ? value.get<std::int64_t>() : fallback;
}

// A missing or unknown baseDir counts as the app's resources.
platform::Directory directoryOf(const json& record) {
    const auto it = record.find("baseDir");
    if (it != record.end() && it->is_string()) {
        for (platform::Directory dir : {platform::Directory::Documents, platform::Directory::Caches,
                                        platform::Directory::Temporary}) {
            if (*it == platform::directoryName(dir)) {
                return dir;
            }
        }
    }
    return platform::Directory::Resource;
}

// Any orientation but "landscape" counts as portrait. The result refers into app, so it must not
// be kept beyond a change of the document.
const json& imageRecord(const json& app, const std::string& orientation) {
    return app.at("interstitial")
        .at(orientation == "landscape" ? "landscape" : "portrait")
        .at("image");
}

}  // namespace

// A missing collaborator or a bad built-in document throws, since nothing could be promoted
// without them. A bad stored download is only removed, because the built-in document can serve
// instead.
twk_crossPromotionController::twk_crossPromotionController(
    twk_crossPromotionControllerOptions options)
    : options_(std::move(options)), self_(std::make_shared<twk_crossPromotionController*>(this)) {
    if (!options_.files || !options_.http || !options_.links) {
        throw std::invalid_argument(
            "twk_crossPromotionController needs files, an HTTP client and a link opener");
    }
    // checkDocument accepts a document that lacks this app, hence the second test with its own
    // message. currentApp later dereferences the built-in record without a test and relies on this
    // one.
    if (std::string why =
            checkDocument(options_.crossPromotionDescriptors, options_.crossPromotionAppId, false);
        !why.empty() || !appOf(options_.crossPromotionDescriptors)) {
        throw std::invalid_argument(
            "twk_crossPromotionController: unusable built-in descriptors" +
            (why.empty() ? std::string(": no record for this app") : ": " + why));
    }
    builtIn_ = options_.crossPromotionDescriptors;
    if (!options_.crossPromotionDefaultData.is_object()) {
        options_.crossPromotionDefaultData = json::object();
    }
    json& installTime = options_.crossPromotionDefaultData["installTime"];
    // This has to happen before newVault, which hands these defaults to the vault. A whole number
    // given by the caller is kept; a missing entry, or one of another kind, becomes the present
    // time.
    installTime = wholeOr(installTime, now());

    // 1-3. The counters, with a record for the built-in promotion.
    vault_ = newVault();
    vault_->loadDataFromFile();
    populateDataVault(builtIn_);

    // 4-5. The downloads' folder, and the document accepted in an earlier run with its images
    // (missing ones are fetched again).
    options_.files->createDirectory(kFolder, platform::Directory::Documents);
    const std::string storedName = std::string(kFolder) + "/" + kRemoteDescriptorsFilename;
    if (!options_.files->exists(storedName, platform::Directory::Documents)) {
        return;
    }
    const auto text = options_.files->readFile(storedName, platform::Directory::Documents);
    json stored = json();
    std::string why = "unreadable";
    // Size and depth are tested on the raw text, before the parser builds anything from it. If
    // either test fails, or the file could not be read, the reason stays "unreadable".
    if (text && text->size() <= options_.maxDescriptorBytes &&
        !twk_tableSerializer::nestedDeeperThan(*text, options_.maxJsonDepth)) {
        // The false turns parse errors into a discarded value instead of an exception, so a
        // damaged file cannot stop the constructor.
        stored = json::parse(*text, nullptr, false);
        why = stored.is_discarded() ? "not JSON"
                                    : checkDocument(stored, options_.crossPromotionAppId, true);
    }
    if (!why.empty()) {
        tarnwickLib::printError("Stored cross promotion descriptors refused (" + why +
                                    "); removing them for a fresh copy",
                                kFile, "new");
        clearFolder();
        return;
    }
    if (!appOf(stored)) {
        tarnwickLib::printInfo(kMissingAppForCache, kFile, "new");
        clearFolder();
        return;
    }
    remote_ = std::move(stored);
    // No callback is needed for this cache: useRemoteDescriptors asks it at each call, so the
    // built-in document serves until the last missing image has arrived.
    cache_ = populateImageCache(remote_, false);
    populateDataVault(remote_);
}

// Images can outlive the controller. Their touch handlers hold only a weak pointer to self_, and a
// touch that arrives later finds it expired or holding null.
twk_crossPromotionController::~twk_crossPromotionController() {
    destroy();
    *self_ = nullptr;
}

// The first source available is used: the clock from the options, then the running platform's,
// then the system clock. Times in the vault are whole seconds and are compared with each other, so
// a change of source between runs would distort the waits.
std::int64_t twk_crossPromotionController::now() const {
    if (options_.calendarSeconds) {
        return options_.calendarSeconds();
    }
    if (platform::Runtime* runtime = platform::Runtime::current()) {
        return runtime->calendarSeconds();
    }
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Accepts any value, including the null that remote_ and pending_ hold while there is no document.
// The pointer leads into descriptors and ends with it.
const json* twk_crossPromotionController::appOf(const json& descriptors) const {
    if (!descriptors.is_object()) {
        return nullptr;
    }
    const auto apps = descriptors.find("apps");
    if (apps == descriptors.end() || !apps->is_object()) {
        return nullptr;
    }
    const auto app = apps->find(options_.crossPromotionAppId);
    return app == apps->end() ? nullptr : &*app;
}

// Worked out anew at each call, so the answer can change from one call to the next when an image
// arrives or a document is replaced. References taken from currentApp should be used at once, not
// stored.
bool twk_crossPromotionController::useRemoteDescriptors() const {
    return cache_ && appOf(remote_) && cache_->isFullyCached();
}

const json& twk_crossPromotionController::currentApp() const {
    return useRemoteDescriptors() ? *appOf(remote_) : *appOf(builtIn_);
}

// Only creates the vault. The constructor follows it with loadDataFromFile to bring back the
// stored counters; the reset leaves that call out.
std::unique_ptr<lib::twk_dataVault> twk_crossPromotionController::newVault() const {
    return std::make_unique<lib::twk_dataVault>(
        lib::twk_dataVaultOptions{.filename = options_.crossPromotionDataVaultFilename,
                                  .baseDir = options_.files->path(platform::Directory::Documents),
                                  .defaultData = options_.crossPromotionDefaultData});
}

// The document must have passed checkDocument, because the id is read without a test.
void twk_crossPromotionController::populateDataVault(const json& descriptors) {
    const json* app = appOf(descriptors);
    if (!app) {
        tarnwickLib::printInfo(kMissingAppForVault, kFile, "populateDataVault");
        return;
    }
    const std::string& id =
        app->at("upsellTargetCrossPromotionAppId").get_ref<const std::string&>();
    const auto it = vault_->data.find(id);
    // An existing record is left alone, so a restart or a repeated document neither clears an
    // accepted offer nor starts the waits again.
    if (it != vault_->data.end() && it->is_object()) {
        return;
    }
    vault_->data[id] = freshCounters(now());
    vault_->saveDataToFile();
}

json& twk_crossPromotionController::counters() {
    const std::string& id =
        currentApp().at("upsellTargetCrossPromotionAppId").get_ref<const std::string&>();
    // The index operator adds a missing key as null, which the next test replaces with fresh
    // counters. The same happens below for a missing field, so callers can read all three fields
    // without testing their kinds.
    json& record = vault_->data[id];
    // The stored file is outside input too: a field of the wrong kind starts over.
    if (!record.is_object()) {
        record = freshCounters(now());
    }
    if (!record["hasAcceptedOffer"].is_boolean()) {
        record["hasAcceptedOffer"] = false;
    }
    if (!record["lastUpsellTime"].is_number_integer()) {
        record["lastUpsellTime"] = now();
    }
    if (!record["numberOfRequests"].is_number_integer() || record["numberOfRequests"] < 0) {
        record["numberOfRequests"] = 0;
    }
    return record;
}

// Being const, it cannot repair the record as counters does; a missing or malformed entry simply
// reads as not accepted.
bool twk_crossPromotionController::hasAcceptedOffer() const {
    const std::string& id =
        currentApp().at("upsellTargetCrossPromotionAppId").get_ref<const std::string&>();
    const auto record = vault_->data.find(id);
    if (record == vault_->data.end() || !record->is_object()) {
        return false;
    }
    const auto accepted = record->find("hasAcceptedOffer");
    return accepted != record->end() && accepted->is_boolean() && accepted->get<bool>();
}

// Saved at once, so the choice survives a restart. From then on requestUpsell answers false for
// this app until its record is replaced.
void twk_crossPromotionController::acceptedOffer() {
    counters()["hasAcceptedOffer"] = true;
    vault_->saveDataToFile();
}

bool twk_crossPromotionController::requestUpsell() {
    const json& app = currentApp();
    json& c = counters();
    if (c["hasAcceptedOffer"].get<bool>()) {
        return false;
    }
    const std::int64_t requests = c["numberOfRequests"].get<std::int64_t>();
    // A request is counted and saved even when the answer turns out to be no, so the count carries
    // on across runs. At the largest value it stays put, since adding one would overflow.
    c["numberOfRequests"] =
        requests < std::numeric_limits<std::int64_t>::max() ? requests + 1 : requests;
    vault_->saveDataToFile();

    const std::int64_t t = now();
    // This may insert a key while c still refers to another entry. That is allowed because a json
    // object is a std::map, whose references survive insertion.
    json& installTime = vault_->data["installTime"];
    if (!installTime.is_number_integer()) {
        installTime = t;
    }
    const double sinceInstall = static_cast<double>(t - installTime.get<std::int64_t>());
    const double sinceLast = static_cast<double>(t - c["lastUpsellTime"].get<std::int64_t>());
    // All three rules must hold. Times equal to their limit pass, but the count, which includes
    // this request, must exceed its minimum: with a minimum of 3, requests one to three get false
    // and the fourth can get true. A clock set back gives negative differences, which fail even a
    // limit of 0.
    if (sinceInstall < app.at("numberOfSecondsBeforeFirstUpsell").get<double>() ||
        sinceLast < app.at("minimumNumberOfSecondsBetweenUpsells").get<double>() ||
        static_cast<double>(c["numberOfRequests"].get<std::int64_t>()) <=
            app.at("minimumNumberOfRequestsBetweenUpsells").get<double>()) {
        return false;
    }
    // A yes starts the next round whether or not the caller shows anything: the count returns to 0
    // and the time runs from now. Both are saved before returning, so a restart does not repeat
    // the offer.
    c["numberOfRequests"] = 0;
    c["lastUpsellTime"] = t;
    vault_->saveDataToFile();
    return true;
}

// A store missing from the record and a store with an empty link give the same empty text.
std::string twk_crossPromotionController::getUpsellTargetUrl() const {
    const json& links = currentApp().at("upsellTargetUrl");
    const auto it = links.find(options_.appStoreId);
    return it != links.end() && it->is_string() ? it->get<std::string>() : "";
}

bool twk_crossPromotionController::isAllowedLink(const std::string& url,
                                                 const std::string& appStoreId) {
    return isWebLink(url) || isStoreLink(url, appStoreId);
}

bool twk_crossPromotionController::openUpsellTargetUrl() const {
    const std::string url = getUpsellTargetUrl();
    if (url.empty()) {
        tarnwickLib::printInfo("No store link for " + options_.appStoreId, kFile, "openUrl");
        return false;
    }
    // The document check lets through a link of any known store, so the running store is compared
    // here. An "amzn" link entered under google passes that check and is refused at this point.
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

twk_crossPromotionImageInfo twk_crossPromotionController::imageInfo(const json& record) const {
    twk_crossPromotionImageInfo info;
    info.remoteUrl = record.at("remoteUrl").get<std::string>();
    info.filename = record.at("filename").get<std::string>();
    info.baseDir = directoryOf(record);
    info.width = record.at("width").get<double>();
    info.height = record.at("height").get<double>();
    // The record has to come from currentApp, so that it belongs to the document this test speaks
    // of. For a downloaded document the cached file's name and folder replace those in the record;
    // a built-in image keeps its own.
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
    return imageInfo(imageRecord(currentApp(), orientation));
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

std::shared_ptr<platform::Image> twk_crossPromotionController::makeImage(
    const twk_crossPromotionImageInfo& info, TouchListener touchListener) {
    platform::Image::Options image;
    image.path = options_.files->pathFor(info.filename, info.baseDir).string();
    image.width = static_cast<float>(info.width);
    image.height = static_cast<float>(info.height);
    auto out = std::make_shared<platform::Image>(image);
    // The handler keeps a weak pointer, so an image left on screen does not keep self_ alive.
    out->touchHandler = [weak = std::weak_ptr<twk_crossPromotionController*>(self_),
                         listener = std::move(touchListener)](const platform::TouchEvent& event) {
        // The earlier phases of a touch do nothing, so one touch records one acceptance and opens
        // the link once.
        if (event.phase != platform::TouchPhase::Ended &&
            event.phase != platform::TouchPhase::Cancelled) {
            return true;
        }
        const auto self = weak.lock();
        if (!self || !*self) {
            return true;
        }
        twk_crossPromotionController* controller = *self;
        if (listener) {
            listener(event);
        }
        controller->acceptedOffer();
        controller->openUpsellTargetUrl();
        return true;
    };
    return out;
}

std::shared_ptr<platform::Image> twk_crossPromotionController::createInterstitialImage(
    const std::string& orientation, TouchListener touchListener) {
    auto image = makeImage(getInterstitialImageInfo(orientation), std::move(touchListener));
    image->name = "crossPromotionInterstitial";
    return image;
}

std::shared_ptr<platform::Image> twk_crossPromotionController::createPeekImage(
    TouchListener touchListener) {
    auto image = makeImage(getPeekImageInfo(), std::move(touchListener));
    image->name = "crossPromotionPeek";
    return image;
}

// The caller must have made sure that appOf finds this app, as the result is dereferenced
// directly. Each version gets its own folder, so the images of a pending version do not overwrite
// those in use.
std::unique_ptr<ui::twk_imageCache> twk_crossPromotionController::populateImageCache(
    const json& descriptors, bool isPending) {
    const json& app = *appOf(descriptors);
    const std::string folder = std::string(kFolder) + "/" + versionFolderName(descriptors);
    options_.files->createDirectory(folder, platform::Directory::Documents);
    ui::twk_imageCache::Options cacheOptions{.http = options_.http, .files = options_.files};
    // Only a pending document has to be told when an image arrives, because its last image
    // triggers the switch.
    if (isPending) {
        // The cache is the controller's own, so its callbacks end with the controller.
        cacheOptions.onItemCached = [this](const ui::twk_imageCacheItem&) {
            onPendingImageCached();
        };
    }
    auto cache = std::make_unique<ui::twk_imageCache>(std::move(cacheOptions));
    for (const json* record : {&imageRecord(app, "portrait"), &imageRecord(app, "landscape"),
                               &app.at("peek").at("image")}) {
        const std::string& filename = record->at("filename").get_ref<const std::string&>();
        // The file name serves as the key, and imageInfo looks the image up under that same name.
        cache->addItem({.key = filename,
                        .localFilename = folder + "/" + filename,
                        .localBaseDir = platform::Directory::Documents,
                        .remoteUrl = record->at("remoteUrl").get<std::string>()});
    }
    return cache;
}

void twk_crossPromotionController::retrieveAndProcessRemoteDescriptors() {
    if (options_.crossPromotionDescriptorsDataUrl.empty()) {
        tarnwickLib::printInfo("No cross promotion descriptors link; nothing is fetched", kFile,
                               "retrieveAndProcessRemoteDescriptors");
        return;
    }
    // A new scope drops the fetch (and its timer) under way.
    fetch_ = std::make_unique<platform::Scope>();
    // The request and its timer both belong to fetch_, so resetting that scope ends them together
    // and neither callback can reach a destroyed controller.
    fetchId_ = options_.http->get(
        options_.crossPromotionDescriptorsDataUrl,
        [this](const platform::HttpResult& result) { onReply(result); }, fetch_.get());
    // Without timers this code sets no time limit on the request.
    if (options_.timers) {
        fetchTimer_ = options_.timers->after(*fetch_, options_.fetchTimeoutMs, [this] {
            // The messages depend on the result of cancel, so a request that is no longer there to
            // be cancelled logs nothing.
            if (options_.http->cancel(fetchId_)) {
                tarnwickLib::printError("Network error!", kFile,
                                        "retrieveAndProcessRemoteDescriptors");
                tarnwickLib::printInfo("No reply within " +
                                           std::to_string(options_.fetchTimeoutMs) + " ms from " +
                                           options_.crossPromotionDescriptorsDataUrl,
                                       kFile, "retrieveAndProcessRemoteDescriptors");
            }
        });
    }
}

// Removes a block of HTML that a web host adds to the reply and that would make the JSON
// unreadable. For example, {"a":1} followed by "<!-- Hosting24 x End Of Analytics Code -->" comes
// back as {"a":1}. If any part of the block is not found, the body is returned unchanged.
std::string twk_crossPromotionController::stripHostAnalytics(const std::string& body) {
    // "<!-" + any two characters + "Hosting24" ... the last "End Of Analytics Code" (any
    // character standing for each blank) ... the nearest "->" after it.
    std::size_t start = std::string::npos;
    for (std::size_t at = body.find("<!-"); at != std::string::npos;
         at = body.find("<!-", at + 1)) {
        if (body.compare(at + 5, 9, "Hosting24") == 0) {
            start = at;
            break;
        }
    }
    if (start == std::string::npos) {
        return body;
    }
    static constexpr std::string_view kEnd = "End Of Analytics Code";
    // The search for the end starts after the opening: 5 characters up to the name and 9 for
    // "Hosting24" make 14.
    const std::size_t from = start + 14;
    std::size_t end = std::string::npos;
    // Runs backwards to find the last match. The start is one past the last possible place because
    // the condition lowers it before use: in a body of 100 bytes, with an end mark of 21, it
    // starts at 80 and first tries 79. A body shorter than the mark starts at 0 and skips the
    // loop.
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
    if (end == std::string::npos) {
        return body;
    }
    const std::size_t close = body.find("->", end + kEnd.size());
    if (close == std::string::npos) {
        return body;
    }
    // Text on both sides of the block is kept; the 2 skips the "->" itself.
    return body.substr(0, start) + body.substr(close + 2);
}

// Applies the stricter rules for downloads, so image links must be web links. An empty result does
// not say that appId has a record.
std::string twk_crossPromotionController::checkDescriptors(const json& descriptors,
                                                           const std::string& appId) {
    return checkDocument(descriptors, appId, true);
}

// Each refusal returns before any member holding a document or cache is touched, so a bad reply
// leaves the present promotion and a pending download as they were.
void twk_crossPromotionController::onReply(const platform::HttpResult& result) {
    static constexpr const char* kMethod = "retrieveAndProcessRemoteDescriptors";
    if (options_.timers) {
        options_.timers->cancel(fetchTimer_);
    }
    if (result.isError || result.body.empty()) {
        tarnwickLib::printError("Network error!", kFile, kMethod);
        tarnwickLib::printInfo(
            result.url + ": " + (result.isError ? result.errorText : "empty reply"), kFile,
            kMethod);
        return;
    }
    if (result.body.size() > options_.maxDescriptorBytes) {
        tarnwickLib::printError(
            "Remote cross promotion descriptors refused: " + std::to_string(result.body.size()) +
                " bytes, more than " + std::to_string(options_.maxDescriptorBytes),
            kFile, kMethod);
        return;
    }
    // The host's block has to go before the depth test and the parser, since both expect plain
    // JSON.
    const std::string text = stripHostAnalytics(result.body);
    if (twk_tableSerializer::nestedDeeperThan(text, options_.maxJsonDepth)) {
        tarnwickLib::printError("Remote cross promotion descriptors refused: nested deeper than " +
                                    std::to_string(options_.maxJsonDepth) + " levels",
                                kFile, kMethod);
        return;
    }
    json document = json::parse(text, nullptr, false);
    if (document.is_discarded()) {
        tarnwickLib::printError("Decoding json response failed! Aborting.", kFile, kMethod);
        return;
    }
    if (std::string why = checkDocument(document, options_.crossPromotionAppId, true);
        !why.empty()) {
        tarnwickLib::printError("Remote cross promotion descriptors refused: " + why, kFile,
                                kMethod);
        return;
    }
    if (!appOf(document)) {
        // Nothing is promoted here any more: the downloads go, the next start fetches afresh.
        tarnwickLib::printInfo(kMissingAppForCache, kFile, kMethod);
        tarnwickLib::printInfo(kMissingAppForVault, kFile, kMethod);
        // Both caches go before the folder they work in is cleared. Without cache_ and remote_,
        // currentApp falls back to the built-in record; the counters in the vault stay.
        pendingCache_.reset();
        pending_ = json();
        cache_.reset();
        remote_ = json();
        clearFolder();
        return;
    }
    const std::string version = versionString(document);
    // Only the version is compared, so changed contents under the same version are not picked up.
    // A pending document is dropped too: with version 3 in use and 4 pending, a reply carrying 3
    // means that 4 is no longer wanted.
    if (!remote_.is_null() && versionString(remote_) == version) {
        tarnwickLib::printInfo("Cross promotion descriptors unchanged (version " + version + ")",
                               kFile, kMethod);
        pendingCache_.reset();
        pending_ = json();
        populateDataVault(remote_);
        return;
    }
    // Starting again would throw away the cache with its downloads under way. Any other version
    // replaces the pending one below.
    if (!pending_.is_null() && versionString(pending_) == version) {
        return;  // already waiting for these images
    }
    tarnwickLib::printInfo(
        "New cross promotion descriptors (version " + version + "); downloading their images",
        kFile, kMethod);
    pending_ = std::move(document);
    pendingCache_ = populateImageCache(pending_, true);
    // pendingCache_ is assigned only after all the items were added, so a callback during the
    // adding could not see the new cache. This call catches the case where all the images are
    // already there.
    onPendingImageCached();
}

// Runs after each image that arrives; until the last one it changes nothing, so a half-loaded
// document is never put to use.
void twk_crossPromotionController::onPendingImageCached() {
    if (pendingCache_ && pendingCache_->isFullyCached()) {
        promotePending();
    }
}

bool twk_crossPromotionController::saveDocument(const json& descriptors) {
    const std::string name = std::string(kFolder) + "/" + kRemoteDescriptorsFilename;
    const bool saved = twk_tableSerializer::saveTable(
        {.targetTable = descriptors,
         .filename = name,
         .baseDir = options_.files->path(platform::Directory::Documents)});
    if (saved) {
        // The mark is put on the file itself, so it follows each successful save.
        options_.files->setExcludedFromBackup(
            options_.files->pathFor(name, platform::Directory::Documents), true);
    }
    return saved;
}

void twk_crossPromotionController::promotePending() {
    tarnwickLib::printInfo("Refreshing cross promotion cache!", kFile, "promotePending");
    // Taken before pending_ is moved away below. The folder of this name holds the images just
    // downloaded and must survive the removal of the older versions.
    const std::string keep = versionFolderName(pending_);
    removeFolderEntriesExcept(keep);
    // A failed save does not stop the switch, as the document and its images are ready to use in
    // this run.
    if (!saveDocument(pending_)) {
        tarnwickLib::printError(
            "Could not store the new cross promotion descriptors; they serve "
            "this run only",
            kFile, "promotePending");
    }
    remote_ = std::move(pending_);
    // onReply tells from null that nothing is pending, so the moved-from value is set to null
    // explicitly.
    pending_ = json();
    // The cache whose download just finished moves (it lives on); the one it replaces goes,
    // with any download it still had under way.
    cache_ = std::move(pendingCache_);
    // The flag is acted on only at this switch, not when the constructor loads the stored
    // document, so the counters are not cleared again at every start.
    if (remote_.value("forceDataVaultReset", false)) {
        resetCrossPromotionDataVault();
    } else {
        populateDataVault(remote_);
    }
}

void twk_crossPromotionController::clearFolder() {
    options_.files->removeDirectoryTree(kFolder, platform::Directory::Documents, true);
}

void twk_crossPromotionController::removeFolderEntriesExcept(const std::string& keep) {
    for (const std::string& name : options_.files->list(kFolder, platform::Directory::Documents)) {
        // The stored document is spared because the save that follows writes to the same name;
        // until then the earlier one stays in place.
        if (name == keep || name == kRemoteDescriptorsFilename) {
            continue;
        }
        const std::string path = std::string(kFolder) + "/" + name;
        if (options_.files->isDirectory(
                options_.files->pathFor(path, platform::Directory::Documents))) {
            options_.files->removeDirectoryTree(path, platform::Directory::Documents, false);
        } else {
            options_.files->removeFile(path, platform::Directory::Documents);
        }
    }
}

// Starts the counters over, including an accepted offer, by leaving out loadDataFromFile.
// installTime comes from the defaults set in the constructor. References obtained from counters
// end here, because the vault they point into is replaced.
void twk_crossPromotionController::resetCrossPromotionDataVault() {
    vault_ = newVault();
    populateDataVault(builtIn_);
    if (appOf(remote_)) {
        populateDataVault(remote_);
    }
    // populateDataVault saves only when it adds a record, so this call also covers defaults that
    // already contain both apps.
    vault_->saveDataToFile();
}

// The fetch ends first, so no reply can start another pending cache while the caches are shut
// down. The caches are kept, not released, and the destructor calls destroy on them once more.
void twk_crossPromotionController::destroy() {
    fetch_.reset();
    if (cache_) {
        cache_->destroy();
    }
    if (pendingCache_) {
        pendingCache_->destroy();
    }
}

}  // namespace services
