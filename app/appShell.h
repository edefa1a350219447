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
#include <filesystem>
#include <string>

#include "app/appPlatform.h"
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
    const res::Globals& globals() const { return globals_; }
    res::State& state() { return globals_.state; }
    services::appServices& services() { return services_; }
    const screens::screenContext& context() const { return context_; }

  private:
    appPlatform platform_;
    res::Globals globals_;
    services::appServices services_;
    screens::screenContext context_;
};

}  // namespace app
