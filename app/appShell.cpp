/*
 * Builds the state of one run and saves the player's data when it ends. The constructor moves the
 * platform options into platform_, derives the configuration from the finished platform, and ties
 * both to the services record in the screen context. bootOptions hands the same objects to the
 * boot as pointers, so what the boot stores is what the shell later saves. Leaving by event or by
 * destructor goes through saveUnsavedVaults and then a flush of the background writer, in that
 * order.
 */
#include "app/appShell.h"

#include <SDL.h>

#include "lib/tarnwickLib.h"
#include "platform/background_writer.h"
#include "platform/files.h"
#include "platform/particles.h"

namespace app {
namespace {

// Needs a finished platform, since content size and calendar time are read from its runtime. The
// ad and test-menu switches are set after makeGlobals and so override whatever it put there.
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

// The initialisers rely on the member order: globals_ reads platform_, and nativeHost_ reads both.
// headless can still be read after options.platform was moved from, because moving a bool copies
// it. The defer callback uses scope_, which is constructed after nativeHost_, so it must not be
// called during this construction.
appShell::appShell(Options options)
    : platform_(std::move(options.platform)),
      globals_(makeRunGlobals(options, platform_)),
      nativeHost_(
          globals_.selectedAppStoreId == globals_.appStoreIds.windowsPhone
              ? std::make_unique<lib::twk_desktopNativeHost>(lib::twk_desktopNativeHostOptions{
                    .events = &platform_.runtime().events(),
                    .files = &platform_.files(),
                    .native = &platform_.native(),
                    .defer =
                        [this](std::function<void()> work) {
                            platform_.runtime().runBetweenFrames(scope_, std::move(work));
                        }})
              : nullptr),
      context_{.runtime = platform_.runtime(),
               .scenes = platform_.scenes(),
               .touch = platform_.touch(),
               .keys = platform_.keys(),
               .files = platform_.files(),
               .http = platform_.http(),
               .audio = platform_.audio(),
               .native = platform_.native(),
               .globals = globals_,
               .services = services_},
      makeAdProvider_(std::move(options.makeAdProvider)),
      headless_(options.platform.headless) {
    saveFailureNotice_ = std::make_unique<saveFailureNotice>(saveFailureNoticeOptions{
        .runtime = &platform_.runtime(),
        .failures = &saveFailures_,
        .fontId = globals_.selectedSkin.bitmapFonts.defaultNormal.fontId.medium});
    // Offered every event before the scenes and never consumed: leaving or going to the
    // background saves first.
    platform_.runtime().addFirstInputSink(scope_, [this](const SDL_Event& event) {
        if (event.type == SDL_QUIT || event.type == SDL_APP_WILLENTERBACKGROUND ||
            event.type == SDL_APP_TERMINATING) {
            // The vaults are made with saveInBackground, so flushing before this call could miss
            // what it queues.
            saveUnsavedVaults();
            // Every save still queued for the background writer reaches the disk first.
            platform::BackgroundWriter::shared().flush();
        }
        return false;
    });
}

// The flush comes last, so it also covers writes queued while the scenes are being closed.
appShell::~appShell() {
    saveUnsavedVaults();
    platform_.scenes().close();
    // The screens share the process-wide particle system; the run that ends stops and empties
    // it, also when a screen that runs it was still on show.
    platform::ParticleSystem& particles = platform::ParticleSystem::shared();
    particles.setAutoUpdate(false);
    particles.clear();
    platform::BackgroundWriter::shared().flush();
}

// The result points into this shell and must not be used after it. makeAdProvider may be empty
// here; bootSequence then puts in its default.
bootSequenceOptions appShell::bootOptions() {
    return {.runtime = &platform_.runtime(),
            .files = &platform_.files(),
            .audio = &platform_.audio(),
            .native = &platform_.native(),
            .http = &platform_.http(),
            .decoder = &platform_.pictureDecoder(),
            .scenes = &platform_.scenes(),
            .globals = &globals_,
            .services = &services_,
            .selectSkin = [this](const res::Skin& skin) { globals_.selectedSkin = skin; },
            .makeAdProvider = makeAdProvider_,
            .saveFailures = &saveFailures_};
}

// Covers these two vaults only. Either is null until the boot's first step has made it, hence the
// null check. A failed save is logged and does not stop the other: with both changed and the
// statistics failing, the result is 1.
int appShell::saveUnsavedVaults() {
    int saved = 0;
    for (const std::unique_ptr<lib::twk_dataVault>* vault :
         {&services_.appOptionsDataVault, &services_.appStatsDataVault}) {
        if (*vault && (*vault)->hasUnsavedChanges()) {
            if ((*vault)->saveDataToFile()) {
                ++saved;
            } else {
                tarnwickLib::printError("Could not save " + (*vault)->filename(), "appShell",
                                        "saveUnsavedVaults()");
            }
        }
    }
    return saved;
}

}  // namespace app
