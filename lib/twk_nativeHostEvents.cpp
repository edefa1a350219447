/*
 * Wraps each host request as a named event with a JSON payload and passes it through send(), which
 * hands back whatever the dispatch returned. The queries reduce that answer to a plain bool or
 * number, with a default for anything unexpected. Traffic the other way enters through
 * onInterstitialAdEvent(), which turns the payload into a typed record before calling the
 * listener.
 */
#include "lib/twk_nativeHostEvents.h"

#include <type_traits>

#include "lib/tarnwickLib.h"

namespace lib {

namespace {

constexpr const char* kFile = "twk_nativeHostEvents";

// A field of the host's payload, or the fallback when it is missing or of another type: the host
// is outside the program and its events are not trusted to be well formed.
template <class T>
T fieldOr(const nlohmann::json& payload, const char* key, T fallback) {
    if (!payload.is_object()) {
        return fallback;
    }
    const auto it = payload.find(key);
    if (it == payload.end()) {
        return fallback;
    }
    // The type is tested before get(), which throws on a mismatch. A "phase" of 5, for example,
    // gives the fallback. The else branch serves strings, so T must be bool or std::string.
    if constexpr (std::is_same_v<T, bool>) {
        return it->is_boolean() ? it->template get<bool>() : fallback;
    } else {
        return it->is_string() ? it->template get<std::string>() : fallback;
    }
}

}  // namespace

namespace names = twk_nativeHostEventNames;
using nlohmann::json;

twk_nativeHostEvents::twk_nativeHostEvents(twk_nativeHostEventsOptions options)
    : events_(options.events) {}

json twk_nativeHostEvents::send(const char* name, const json& payload) {
    // Null is also the answer when no host listens, so the queries below need no separate case for
    // missing events.
    if (events_ == nullptr) {
        tarnwickLib::printError(std::string("No events to send ") + name + " on", kFile, "send()");
        return nullptr;
    }
    return events_->dispatch(name, payload);
}

json twk_nativeHostEvents::createDirectory(const std::string& baseDirId,
                                           const std::string& parentPath,
                                           const std::string& newDirectory) {
    return send(
        names::createDirectory,
        {{"baseDirId", baseDirId}, {"parentPath", parentPath}, {"newDirectory", newDirectory}});
}

json twk_nativeHostEvents::deleteDirectoryContents(const std::string& baseDirId,
                                                   const std::string& directory) {
    // The same event serves plain removal; the flag, sent as a JSON boolean, is what asks for
    // emptying instead.
    return send(names::deleteDirectory,
                {{"baseDirId", baseDirId}, {"directory", directory}, {"deleteContentsOnly", true}});
}

void twk_nativeHostEvents::sendMail(const std::string& to, const std::string& subject,
                                    const std::string& body) {
    // The host's answer is dropped here, so a caller does not learn that the mail could not be
    // composed.
    send(names::sendMail, {{"to", to}, {"subject", subject}, {"body", body}});
}

void twk_nativeHostEvents::rateApp() {
    send(names::rateApp);
}
void twk_nativeHostEvents::startBannerAds() {
    send(names::startBannerAds);
}
void twk_nativeHostEvents::stopBannerAds() {
    send(names::stopBannerAds);
}

void twk_nativeHostEvents::startInterstitialAd() {
    // The flag travels as the string "true", not a boolean; the desktop host ignores this payload.
    // Success or failure reaches the program as an ad event, not as a return value.
    send(names::startInterstitialAd, {{"changeVisibilityOfContainer", "true"}});
}

void twk_nativeHostEvents::stopInterstitialAd() {
    send(names::stopInterstitialAd, {{"changeVisibilityOfContainer", "true"}});
}

void twk_nativeHostEvents::preloadInterstitialAd() {
    send(names::preloadInterstitialAd);
}

bool twk_nativeHostEvents::isInterstitialAdPreloaded() {
    const json answer = send(names::isInterstitialAdPreloaded);
    // The type test keeps get() from throwing on the null that comes back when nobody answers.
    return answer.is_boolean() && answer.get<bool>();
}

double twk_nativeHostEvents::getBannerAdHeight() {
    const json answer = send(names::getBannerAdHeight);
    // Integers and fractions both count as numbers: an answer of 80 gives 80.0, and null gives 0.
    return answer.is_number() ? answer.get<double>() : 0;
}

platform::ListenerHandle twk_nativeHostEvents::onInterstitialAdEvent(
    platform::ScopeRef scope, std::function<void(const twk_interstitialAdEvent&)> listener) {
    // An empty listener is refused now, since calling an empty std::function at the first ad event
    // would throw.
    if (events_ == nullptr || !listener) {
        return {};
    }
    return events_->addListener(scope, names::interstitialAdListener,
                                [listener = std::move(listener)](const json& payload) -> json {
                                    // A fresh record is filled for each event. A payload holding
                                    // only "phase": "shown" gives isError false, that phase and an
                                    // empty response.
                                    twk_interstitialAdEvent event;
                                    event.isError = fieldOr(payload, "isError", false);
                                    event.phase = fieldOr(payload, "phase", std::string());
                                    event.response = fieldOr(payload, "response", std::string());
                                    listener(event);
                                    return nullptr;  // every listener hears every ad event
                                });
}

}  // namespace lib
