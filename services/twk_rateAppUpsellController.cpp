/*
 * Counts requests for a rating prompt and decides which of them may show it, from one record of
 * times, a count and the player's answers. The record is mirrored as JSON in the vault: a save
 * copies the whole record there, a load lays the vault's fields back over it. A request that
 * passes the rules is reset and saved before the showOverlay callback runs, so a callback that
 * calls the setters works on settled data.
 */
#include "services/twk_rateAppUpsellController.h"

#include <chrono>
#include <cmath>
#include <limits>
#include <type_traits>

#include "platform/runtime.h"

namespace services {

namespace {

using nlohmann::json;

// These keys must match the ones loadDataFromFile() reads; a key renamed on one side alone leaves
// that field at its starting value after a restart.
json toJson(const twk_rateAppUpsellSavedData& data) {
    return {{"installTime", data.installTime},
            {"lastUpsellTime", data.lastUpsellTime},
            {"numberOfRequests", data.numberOfRequests},
            {"indicatedDoesNotLikeApp", data.indicatedDoesNotLikeApp},
            {"indicatedDoesLikeApp", data.indicatedDoesLikeApp},
            {"hasRatedApp", data.hasRatedApp}};
}

template <class T>
void readInto(const json& stored, const char* key, T& field) {
    const auto it = stored.find(key);
    if (it == stored.end()) {
        return;
    }
    // JSON booleans and numbers are kept apart: a stored 1 does not set hasRatedApp, and a stored
    // true does not set numberOfRequests.
    if constexpr (std::is_same_v<T, bool>) {
        if (it->is_boolean()) {
            field = it->template get<bool>();
        }
    } else if (it->is_number()) {
        // A number outside the field's range (or not finite) is as unreadable as a text.
        const double value = it->template get<double>();
        if (std::isfinite(value) && value >= static_cast<double>(std::numeric_limits<T>::min()) &&
            value <= static_cast<double>(std::numeric_limits<T>::max())) {
            // The cast drops a fraction, so a stored 2.7 gives a count of 2.
            field = static_cast<T>(value);
        }
    }
}

}  // namespace

twk_rateAppUpsellControllerOptions rateAppUpsellControllerOptionsFrom(
    const res::RateAppUpsellControllerOptions& configured) {
    return {
        .dataFilename = configured.dataFilename,
        .amountOfTimeBeforeFirstUpsell = configured.amountOfTimeBeforeFirstUpsell,
        .minimumTimeBetweenUpsells = configured.minimumTimeBetweenUpsells,
        .minimumNumberOfRequestsBetweenUpsells = configured.minimumNumberOfRequestsBetweenUpsells};
}

twk_rateAppUpsellController::twk_rateAppUpsellController(twk_rateAppUpsellControllerOptions options)
    : options_(std::move(options)),
      vault_({.filename = options_.dataFilename,
              .baseDir = options_.baseDir,
              .saveInBackground = options_.saveInBackground}) {
    // Starting values come first because loading changes just the fields it can read.
    savedData_ = initialData();
    loadDataFromFile();
}

std::int64_t twk_rateAppUpsellController::now() const {
    return platform::calendarSecondsNow(options_.calendarSeconds);
}

twk_rateAppUpsellSavedData twk_rateAppUpsellController::initialData() const {
    // One clock reading serves both times, so the wait between prompts also runs from the first
    // start.
    const std::int64_t time = now();
    return {.installTime = time, .lastUpsellTime = time};
}

void twk_rateAppUpsellController::loadDataFromFile() {
    // The vault is given the current record before loading, so that is what it holds if there is
    // no usable file.
    vault_.data = toJson(savedData_);
    vault_.loadDataFromFile();
    const json& stored = vault_.data;
    if (!stored.is_object()) {
        return;
    }
    readInto(stored, "installTime", savedData_.installTime);
    readInto(stored, "lastUpsellTime", savedData_.lastUpsellTime);
    readInto(stored, "numberOfRequests", savedData_.numberOfRequests);
    readInto(stored, "indicatedDoesNotLikeApp", savedData_.indicatedDoesNotLikeApp);
    readInto(stored, "indicatedDoesLikeApp", savedData_.indicatedDoesLikeApp);
    readInto(stored, "hasRatedApp", savedData_.hasRatedApp);
}

bool twk_rateAppUpsellController::saveDataToFile() {
    vault_.data = toJson(savedData_);
    return vault_.saveDataToFile();
}

bool twk_rateAppUpsellController::requestUpsell() {
    // A player who rated the app or answered no is turned away before the count changes or
    // anything is saved.
    if (savedData_.hasRatedApp || savedData_.indicatedDoesNotLikeApp) {
        return false;
    }
    savedData_.numberOfRequests += 1;
    // Saved before the rules are checked, so refused requests still count after a restart.
    saveDataToFile();
    const std::int64_t time = now();
    // All three rules must hold. With the defaults, 25 requests made within 172000 seconds of the
    // install are all refused; the next one at 172800 seconds passes. After that prompt the count
    // starts at 0, and the 20th request passes if 1800 seconds have gone by, since 20 < 20 is
    // false.
    if (time - savedData_.installTime < options_.amountOfTimeBeforeFirstUpsell ||
        time - savedData_.lastUpsellTime < options_.minimumTimeBetweenUpsells ||
        savedData_.numberOfRequests < options_.minimumNumberOfRequestsBetweenUpsells) {
        return false;
    }
    savedData_.numberOfRequests = 0;
    savedData_.lastUpsellTime = time;
    saveDataToFile();
    if (options_.showOverlay) {
        options_.showOverlay(savedData_.indicatedDoesLikeApp);
    }
    return true;
}

void twk_rateAppUpsellController::forceUpsell() {
    // Clears the answers and the count too. The file keeps the old record until the next save,
    // which writes this one.
    savedData_ = initialData();
    if (options_.showOverlay) {
        options_.showOverlay(false);
    }
}

void twk_rateAppUpsellController::setDoesLikeApp(bool flag) {
    savedData_.indicatedDoesLikeApp = flag;
    saveDataToFile();
}

void twk_rateAppUpsellController::setDoesNotLikeApp(bool flag) {
    savedData_.indicatedDoesNotLikeApp = flag;
    saveDataToFile();
}

void twk_rateAppUpsellController::setHasRatedApp(bool flag) {
    savedData_.hasRatedApp = flag;
    saveDataToFile();
}

}  // namespace services
