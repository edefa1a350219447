#pragma once
// A stand-in for the windowsPhone store's native host on the desktop: it listens for the
// requests of twk_nativeHostEvents, carries them out with the platform's own services and
// answers the queries, so a windowsPhone build runs and can be tested without the phone.
//
// Directories are made and emptied in the platform's directories, mail goes to the platform's
// mail composer, the store rating opens a link when one is given, and the ads are simulated: a
// banner of a fixed height, and an interstitial that is ready once preloaded and reports
// "shown" when started. Its listeners end with it.

#include <functional>
#include <optional>
#include <string>

#include "lib/twk_nativeHostEvents.h"
#include "platform/files.h"
#include "platform/native.h"
#include "platform/scope.h"

namespace lib {

struct twk_desktopNativeHostOptions {
    // The application-wide events (required: without them nothing is sent or heard).
    platform::Events* events = nullptr;
    // The directories that baseDirId names. Directory requests fail (false) without it.
    const platform::Files* files = nullptr;
    // The platform's mail composer for C2N_SendMail; without it the request answers false.
    platform::MailComposer* mail = nullptr;
    // The platform's native services, read at each request (their composer and link opener may be
    // replaced while the host lives); when set, `mail` and `links` are taken from here.
    const platform::NativeServices* native = nullptr;
    // Opens rateAppUrl for C2N_RateApp; without either the request answers false.
    platform::LinkOpener* links = nullptr;
    std::optional<std::string> rateAppUrl{};
    // The simulated banner's height in device pixels.
    double bannerAdHeightInPixels = 80;
    // Runs the host's own events (N2C_*) later, as a real host would; at once when empty. The
    // program passes the runtime's runBetweenFrames.
    std::function<void(std::function<void()>)> defer{};
};

class twk_desktopNativeHost {
  public:
    explicit twk_desktopNativeHost(twk_desktopNativeHostOptions options);
    twk_desktopNativeHost(const twk_desktopNativeHost&) = delete;
    twk_desktopNativeHost& operator=(const twk_desktopNativeHost&) = delete;

    bool isBannerShown() const { return bannerShown_; }
    bool isInterstitialShown() const { return interstitialShown_; }

    // The directory that a baseDirId names, or nothing for an unknown id.
    static std::optional<platform::Directory> directoryOf(const std::string& baseDirId);

  private:
    nlohmann::json createDirectory(const nlohmann::json& payload);
    nlohmann::json deleteDirectory(const nlohmann::json& payload);
    nlohmann::json sendMail(const nlohmann::json& payload);
    nlohmann::json rateApp();
    nlohmann::json startInterstitialAd();
    // The full path of `name` in the directory the payload's baseDirId names; empty when there
    // is none or the name would leave it.
    std::filesystem::path resolve(const nlohmann::json& payload, const std::string& name) const;
    void emitAdEvent(bool isError, const std::string& phase, const std::string& response);

    twk_desktopNativeHostOptions options_;
    platform::Scope scope_;
    bool bannerShown_ = false;
    bool interstitialPreloaded_ = false;
    bool interstitialShown_ = false;
};

}  // namespace lib
