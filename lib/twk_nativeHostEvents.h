#pragma once
// The named events exchanged with the app's native host on the windowsPhone store.
//
// The system sends a request as an application-wide event whose name begins with "C2N_" and,
// where it needs an answer, takes the value that the host's listener returns from that same
// dispatch. The host reports interstitial ads back with "N2C_InterstitialAdListener".
// twk_nativeHostEvents is the sending side; twk_desktopNativeHost stands in for the host on the
// desktop and carries the requests out.

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/events.h"
#include "platform/scope.h"

namespace lib {

namespace twk_nativeHostEventNames {
inline constexpr const char* createDirectory = "C2N_CreateDirectory";
inline constexpr const char* deleteDirectory = "C2N_DeleteDirectory";
inline constexpr const char* sendMail = "C2N_SendMail";
inline constexpr const char* rateApp = "C2N_RateApp";
inline constexpr const char* startBannerAds = "C2N_StartBannerAds";
inline constexpr const char* stopBannerAds = "C2N_StopBannerAds";
inline constexpr const char* startInterstitialAd = "C2N_StartInterstitialAd";
inline constexpr const char* stopInterstitialAd = "C2N_StopInterstitialAd";
inline constexpr const char* preloadInterstitialAd = "C2N_PreloadInterstitialAd";
inline constexpr const char* isInterstitialAdPreloaded = "C2N_IsInterstitialAdPreloaded";
inline constexpr const char* getBannerAdHeight = "C2N_GetBannerAdHeight";
inline constexpr const char* interstitialAdListener = "N2C_InterstitialAdListener";
}  // namespace twk_nativeHostEventNames

// Names of the base directories in the directory requests.
namespace twk_baseDirIds {
inline constexpr const char* documents = "DocumentsDirectory";
inline constexpr const char* caches = "CachesDirectory";
inline constexpr const char* temporary = "TemporaryDirectory";
}  // namespace twk_baseDirIds

// An ad event from the host.
struct twk_interstitialAdEvent {
    bool isError = false;    // an ad failed to load
    std::string phase{};     // "shown" once an interstitial is on screen
    std::string response{};  // a text for the log
};

struct twk_nativeHostEventsOptions {
    // The application-wide events (required: without them nothing is sent or heard).
    platform::Events* events = nullptr;
};

class twk_nativeHostEvents {
  public:
    explicit twk_nativeHostEvents(twk_nativeHostEventsOptions options = {});

    // Each request returns the host's answer from the dispatch (null when no host listens).
    nlohmann::json createDirectory(const std::string& baseDirId, const std::string& parentPath,
                                   const std::string& newDirectory);
    // Empties the directory and its subdirectories of files (deleteContentsOnly true).
    nlohmann::json deleteDirectoryContents(const std::string& baseDirId,
                                           const std::string& directory);
    void sendMail(const std::string& to, const std::string& subject, const std::string& body = "");
    void rateApp();
    void startBannerAds();
    void stopBannerAds();
    void startInterstitialAd();
    void stopInterstitialAd();
    void preloadInterstitialAd();
    // False when no host answers true.
    bool isInterstitialAdPreloaded();
    // The banner height in device pixels (multiply by the vertical content scale for content
    // units); 0 when no host answers with a number.
    double getBannerAdHeight();

    // Calls `listener` for every ad event from the host until `scope` ends (or the handle is
    // removed from the events).
    platform::ListenerHandle onInterstitialAdEvent(
        platform::ScopeRef scope, std::function<void(const twk_interstitialAdEvent&)> listener);

    platform::Events* events() const { return events_; }

  private:
    nlohmann::json send(const char* name, const nlohmann::json& payload = nlohmann::json::object());

    platform::Events* events_;
};

}  // namespace lib

// The modules' names as callers know them.
namespace twk_nativeHostEventNames = lib::twk_nativeHostEventNames;
namespace twk_baseDirIds = lib::twk_baseDirIds;
