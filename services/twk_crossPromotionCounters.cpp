/*
 * Keeps one record of counters per promoted app beside a shared installTime, and decides from them
 * whether a request earns the interstitial. The changing methods reach a record through
 * countersOf(), which repairs it in memory, and then save; the const query reads without
 * repairing. reset() alone leaves the file untouched until the next save.
 */
#include "services/twk_crossPromotionCounters.h"

#include <limits>
#include <stdexcept>
#include <utility>

namespace services {

namespace {

using nlohmann::json;

// lastUpsellTime starts at now rather than 0, so a newly added promotion first waits out its
// minimum interval.
json freshCounters(std::int64_t now) {
    return {{"hasAcceptedOffer", false}, {"lastUpsellTime", now}, {"numberOfRequests", 0}};
}

// The counters are a few numbers per promoted app (well under 1 KiB).
constexpr std::uintmax_t kMaxFileBytes = 64 * 1024;

// The key is the promoted app's id, so two documents that promote the same app share its counters.
// The reference points into app.
const std::string& promotedId(const json& app) {
    return app.at("upsellTargetCrossPromotionAppId").get_ref<const std::string&>();
}

}  // namespace

twk_crossPromotionCounters::twk_crossPromotionCounters(twk_crossPromotionCountersOptions options)
    : options_(std::move(options)) {
    if (!options_.calendarSeconds || options_.baseDir.empty()) {
        throw std::invalid_argument(
            "twk_crossPromotionCounters needs a folder and a calendar clock");
    }
    if (!options_.defaultData.is_object()) {
        options_.defaultData = json::object();
    }
    // operator[] inserts null for a missing key, so one test covers both a missing and a wrong
    // value. The result stays in options_, which gives reset() the same installTime.
    json& installTime = options_.defaultData["installTime"];
    if (!installTime.is_number_integer()) {
        installTime = options_.calendarSeconds();
    }
    vault_ = newVault();
    vault_->loadDataFromFile();
}

std::unique_ptr<lib::twk_dataVault> twk_crossPromotionCounters::newVault() const {
    return std::make_unique<lib::twk_dataVault>(
        lib::twk_dataVaultOptions{.filename = options_.filename,
                                  .baseDir = options_.baseDir,
                                  .defaultData = options_.defaultData,
                                  .maxFileBytes = kMaxFileBytes});
}

// An existing object is left alone even if its fields are damaged; countersOf() mends those on
// use.
void twk_crossPromotionCounters::add(const json& app) {
    const std::string& id = promotedId(app);
    const auto it = vault_->data.find(id);
    if (it != vault_->data.end() && it->is_object()) {
        return;
    }
    vault_->data[id] = freshCounters(options_.calendarSeconds());
    vault_->saveDataToFile();
}

void twk_crossPromotionCounters::reset() {
    vault_ = newVault();
}

void twk_crossPromotionCounters::save() {
    vault_->saveDataToFile();
}

json& twk_crossPromotionCounters::countersOf(const json& app) {
    json& record = vault_->data[promotedId(app)];
    // The stored file is outside input too: a field of the wrong kind starts over.
    if (!record.is_object()) {
        record = freshCounters(options_.calendarSeconds());
    }
    if (!record["hasAcceptedOffer"].is_boolean()) {
        record["hasAcceptedOffer"] = false;
    }
    if (!record["lastUpsellTime"].is_number_integer()) {
        record["lastUpsellTime"] = options_.calendarSeconds();
    }
    if (!record["numberOfRequests"].is_number_integer() || record["numberOfRequests"] < 0) {
        record["numberOfRequests"] = 0;
    }
    return record;
}

// Being const, this cannot repair the record; damaged data reads as not accepted, the same value
// countersOf() would put there.
bool twk_crossPromotionCounters::hasAcceptedOffer(const json& app) const {
    const auto record = vault_->data.find(promotedId(app));
    if (record == vault_->data.end() || !record->is_object()) {
        return false;
    }
    const auto accepted = record->find("hasAcceptedOffer");
    return accepted != record->end() && accepted->is_boolean() && accepted->get<bool>();
}

void twk_crossPromotionCounters::accept(const json& app) {
    countersOf(app)["hasAcceptedOffer"] = true;
    vault_->saveDataToFile();
}

// After an acceptance requests are neither counted nor granted. Otherwise all three limits must be
// met: times may equal their minimum, but the count must exceed its own. With a minimum of 3
// requests, the first three are refused and the fourth can pass.
bool twk_crossPromotionCounters::request(const json& app) {
    json& c = countersOf(app);
    if (c["hasAcceptedOffer"].get<bool>()) {
        return false;
    }
    const std::int64_t requests = c["numberOfRequests"].get<std::int64_t>();
    c["numberOfRequests"] =
        requests < std::numeric_limits<std::int64_t>::max() ? requests + 1 : requests;
    // Saved before the decision, so refused requests still count in the next run.
    vault_->saveDataToFile();

    const std::int64_t t = options_.calendarSeconds();
    json& installTime = vault_->data["installTime"];
    if (!installTime.is_number_integer()) {
        installTime = t;
    }
    // If the clock was set back, the differences turn negative and fall below any positive
    // minimum, so the request is refused.
    const double sinceInstall = static_cast<double>(t - installTime.get<std::int64_t>());
    const double sinceLast = static_cast<double>(t - c["lastUpsellTime"].get<std::int64_t>());
    if (sinceInstall < app.at("numberOfSecondsBeforeFirstUpsell").get<double>() ||
        sinceLast < app.at("minimumNumberOfSecondsBetweenUpsells").get<double>() ||
        static_cast<double>(c["numberOfRequests"].get<std::int64_t>()) <=
            app.at("minimumNumberOfRequestsBetweenUpsells").get<double>()) {
        return false;
    }
    // Count and time restart together and are saved before true is returned, so a restart during
    // the interstitial does not grant it again at once.
    c["numberOfRequests"] = 0;
    c["lastUpsellTime"] = t;
    vault_->saveDataToFile();
    return true;
}

}  // namespace services
