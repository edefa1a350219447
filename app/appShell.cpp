#include "app/appShell.h"

#include "platform/files.h"

namespace app {
namespace {

res::Globals makeRunGlobals(const appShell::Options& options, appPlatform& platform) {
    res::GlobalsOptions globals;
    globals.buildConfigFile =
        options.buildConfigFile.empty()
            ? platform.files().path(platform::Directory::Resource) / res::kBuildConfigRelativePath
            : options.buildConfigFile;
    globals.selectedAppStoreId = options.selectedAppStoreId;
    globals.actualContentWidth = platform.runtime().contentWidth();
    globals.actualContentHeight = platform.runtime().contentHeight();
    globals.isSimulator = options.isSimulator;
    globals.calendarTimeInSeconds = platform.runtime().calendarSeconds();
    res::Globals built = res::makeGlobals(globals);
    built.isAdEnabled = options.isAdEnabled;
    built.enableTestMenu = options.enableTestMenu;
    return built;
}

}  // namespace

appShell::appShell(Options options)
    : platform_(std::move(options.platform)),
      globals_(makeRunGlobals(options, platform_)),
      context_{.runtime = platform_.runtime(),
               .scenes = platform_.scenes(),
               .touch = platform_.touch(),
               .keys = platform_.keys(),
               .files = platform_.files(),
               .http = platform_.http(),
               .audio = platform_.audio(),
               .native = platform_.native(),
               .globals = globals_,
               .state = globals_.state,
               .services = services_} {}

appShell::~appShell() {
    platform_.scenes().close();
}

}  // namespace app
