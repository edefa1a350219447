#pragma once
// Everything one run of the program owns, in the order it is made and the reverse order it goes:
// the platform (appPlatform.h), the configuration record built from the build configuration
// with the platform's content size and calendar time, the typed record of the shared services,
// and the context every screen is handed.
//
// The services start empty; the boot fills them in their order. On destruction the scene
// manager is closed first (every scene's destroy step runs while the services and platform are
// still there), then the services go in reverse order of creation, then the configuration, then
// the platform.
//
// Nothing the player changed is lost on the way out: the app going to the background or being
// terminated (SDL_APP_WILLENTERBACKGROUND, SDL_APP_TERMINATING) and the quit event save every data
// vault with unsaved changes at once, and the destructor does the same before anything goes.
//
// For the windowsPhone store the shell also runs the desktop's stand-in for the native host, so
// that the native ad, rating and mail requests are answered.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/appPlatform.h"
#include "app/bootSequence.h"
#include "app/saveFailureNotice.h"
#include "lib/twk_desktopNativeHost.h"
#include "lib/twk_saveFailures.h"
#include "platform/ads.h"
#include "platform/scope.h"
#include "res/globals.h"
#include "screens/screenContext.h"
#include "services/appServices.h"

namespace app {

class appShell {
  public:
    struct Options {
        appPlatform::Options platform;
        // The build-configuration file; empty: the one in the platform's resource directory.
        std::filesystem::path buildConfigFile = {};
        // The store this run targets (one of res::appStoreIds).
        std::string selectedAppStoreId = "google";
        // Running in the development simulator (shortens the splash wait).
        bool isSimulator = false;
        // Ads for this run (isAdEnabled of the configuration).
        bool isAdEnabled = true;
        // Makes the ad plug-in for the boot; default: the desktop's visible stand-in.
        std::function<std::shared_ptr<platform::AdProvider>()> makeAdProvider = {};
        // The main menu's test shortcuts (enableTestMenu of the configuration).
        bool enableTestMenu = false;
    };
    // Throws res::BuildConfigError for a bad build configuration and std::invalid_argument for an
    // unknown store id, before any service exists.
    explicit appShell(Options options);
    ~appShell();
    appShell(const appShell&) = delete;
    appShell& operator=(const appShell&) = delete;

    appPlatform& platform() { return platform_; }
    // The configuration, read only: the one write, the skin the stored options name, goes
    // through the boot's selectSkin hook (bootOptions).
    const res::Globals& globals() const { return globals_; }
    services::appServices& services() { return services_; }
    const screens::screenContext& context() const { return context_; }
    // What a boot over this shell is handed: the platform's parts, the configuration (read
    // only, with the hook that selects the stored skin), this services record, the ad plug-in
    // maker and the save-failure record.
    bootSequenceOptions bootOptions();
    bool isHeadless() const { return headless_; }

    // Saves the options and statistics vaults that have unsaved changes; returns how many.
    int saveUnsavedVaults();
    // Where the vaults report a failed save; the player is told of the first (saveFailureNotice).
    lib::twk_saveFailures& saveFailures() { return saveFailures_; }

    // Why the boot stopped (shown on the splash); the run then ends with exit status 1.
    void setBootFailure(std::string reason) { bootFailure_ = std::move(reason); }
    const std::optional<std::string>& bootFailure() const { return bootFailure_; }

  private:
    // First: the vaults that report into it go before it.
    lib::twk_saveFailures saveFailures_;
    appPlatform platform_;
    res::Globals globals_;
    std::unique_ptr<lib::twk_desktopNativeHost> nativeHost_;
    services::appServices services_;
    screens::screenContext context_;
    std::function<std::shared_ptr<platform::AdProvider>()> makeAdProvider_;
    bool headless_ = false;
    std::optional<std::string> bootFailure_;
    platform::Scope scope_;
    std::unique_ptr<saveFailureNotice> saveFailureNotice_;
};

}  // namespace app
