/*
 * Stands in for an ad provider by writing each provider call down as text and answering from
 * fields the test sets. A successful start() keeps the listener with a token of the caller's
 * scope, and emit() passes events on only while the listener is set and the token has not expired.
 * A banner show can emit a failure itself, so the listener may run before showBanner() returns.
 * After stop() nothing is delivered until another start() succeeds.
 */
#include "tests/support/recordingAdProvider.h"

#include <cmath>

namespace testsupport {
namespace {

std::string number(std::optional<float> value) {
    if (!value) {
        return "-";
    }
    const float v = *value;
    // Whole values print without decimals: 0 gives "0", while 0.5 goes through std::to_string and
    // gives "0.500000". Expected lines in tests must use the same form.
    return std::floor(v) == v ? std::to_string(static_cast<long long>(v)) : std::to_string(v);
}

std::string describe(const platform::AdShowParams& params) {
    return number(params.x) + " " + number(params.y) + " " + params.appId +
           (params.testMode ? " test" : "");
}

}  // namespace

bool RecordingAdProvider::start(const std::string& providerName, const std::string& appId,
                                platform::AdListener listener, const platform::Scope* scope) {
    calls.push_back("start " + providerName + " " + appId);
    // The call is already recorded here, and a refused start leaves an earlier listener and token
    // as they were.
    if (!startResult) {
        return false;
    }
    listener_ = std::move(listener);
    token_ = platform::tokenOf(scope);
    return true;
}

void RecordingAdProvider::setCurrentProvider(const std::string& providerName) {
    calls.push_back("setCurrentProvider " + providerName);
}

bool RecordingAdProvider::showBanner(const platform::AdShowParams& params) {
    calls.push_back("showBanner " + describe(params));
    if (failingBanners > 0) {
        // Counted down before the event goes out, so a listener that shows a banner again from
        // inside it meets the next count instead of recursing without end.
        --failingBanners;
        emit({.isError = true, .phase = "failed", .response = "no fill"});
    }
    return showResult;
}

bool RecordingAdProvider::showInterstitial(const platform::AdShowParams& params) {
    calls.push_back("showInterstitial " + describe(params));
    interstitialLoaded = false;
    return showResult;
}

void RecordingAdProvider::hide() {
    calls.push_back("hide");
}

bool RecordingAdProvider::loadInterstitial(const std::string& appId, bool testMode) {
    calls.push_back("load " + appId + (testMode ? " test" : ""));
    return true;
}

bool RecordingAdProvider::isInterstitialLoaded() const {
    calls.push_back("isInterstitialLoaded");
    return interstitialLoaded;
}

std::optional<double> RecordingAdProvider::bannerHeight() const {
    calls.push_back("bannerHeight");
    return height;
}

void RecordingAdProvider::stop() {
    calls.push_back("stop");
    listener_ = {};
}

bool RecordingAdProvider::emit(const platform::AdEvent& event) {
    if (!isListening()) {
        return false;
    }
    const platform::AdListener listener = listener_;  // the listener may stop the provider
    listener(event);
    return true;
}

std::vector<std::string> RecordingAdProvider::callsStartingWith(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& call : calls) {
        // rfind() from position 0 can match only at the start, so this is a prefix test; an empty
        // prefix matches every call.
        if (call.rfind(prefix, 0) == 0) {
            out.push_back(call);
        }
    }
    return out;
}

}  // namespace testsupport
