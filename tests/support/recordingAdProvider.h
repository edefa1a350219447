#pragma once
// An ad provider for tests.
#include <optional>
#include <string>
#include <vector>

#include "platform/ads.h"
#include "platform/scope.h"

namespace testsupport {

// Records every call as a line ("start admob banner-id", "showBanner 0 0 banner-id test",
// "showInterstitial ...", "hide", "load id", "isInterstitialLoaded", "bannerHeight",
// "setCurrentProvider admob", "stop") and answers from its public fields. Events are delivered
// with emit(); failingBanners makes the next shows of a banner report an error at once.
class RecordingAdProvider : public platform::AdProvider {
  public:
    mutable std::vector<std::string> calls{};  // queries are recorded too
    bool interstitialLoaded = false;
    std::optional<double> height = 50;
    bool startResult = true;
    bool showResult = true;  // what the shows answer
    // How many of the next banner shows report {isError, "failed"} from inside showBanner.
    int failingBanners = 0;

    bool start(const std::string& providerName, const std::string& appId,
               platform::AdListener listener, const platform::Scope* scope) override;
    void setCurrentProvider(const std::string& providerName) override;
    bool showBanner(const platform::AdShowParams& params) override;
    bool showInterstitial(const platform::AdShowParams& params) override;
    void hide() override;
    bool loadInterstitial(const std::string& appId, bool testMode) override;
    bool isInterstitialLoaded() const override;
    std::optional<double> bannerHeight() const override;
    void stop() override;

    // Delivers an event to the listener while it is live; false when there is none.
    bool emit(const platform::AdEvent& event);
    // The recorded calls that start with `prefix`.
    std::vector<std::string> callsStartingWith(const std::string& prefix) const;
    bool isListening() const { return listener_ && !token_.expired(); }

  private:
    platform::AdListener listener_{};
    platform::ScopeToken token_{};
};

}  // namespace testsupport
