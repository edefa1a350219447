#include "app/appPlatform.h"

#include <SDL.h>

#include "app/appEntry.h"
#include "platform/log.h"

namespace app {
namespace {

platform::Files::Options filesOptions(const appPlatform::Options& options) {
    platform::Files::Options files;
    files.resourceDir = options.resourceDir;
    files.dataDir = options.dataDir;
    return files;
}

platform::Runtime::Options runtimeOptions(const appPlatform::Options& options,
                                          const platform::Files& files) {
    platform::Runtime::Options runtime;
    runtime.headless = options.headless;
    runtime.renderer = options.renderer;
    runtime.clock = options.clock;
    if (!runtime.clock && options.headless) {
        runtime.clock = std::make_shared<platform::VirtualClock>();
    }
    runtime.seed = options.seed;
    runtime.windowWidth = options.windowWidth;
    runtime.windowHeight = options.windowHeight;
    runtime.fullscreen = options.fullscreen && !options.headless;
    runtime.resourceDir = files.path(platform::Directory::Resource).string();
    runtime.content = displaySettings();
    // The program keeps no picture reserve (the option's default): a screen's pictures go with
    // it, and a revisit decodes them again during its fade, as a first visit does (the decoder
    // below), which costs the same frames. Keeping the pictures of the screen left (16 MiB with
    // those on show) held 3.3 MiB more at the game over, the menu's background among them.
    runtime.pictureReserveBytes = options.pictureReserveBytes;
    // A screen's pictures are decoded while the fade that brings it runs (or the pause before it).
    runtime.aheadDecoderThreads = 2;
    return runtime;
}

// Headless runs use no device at all: the mixer mixes into SDL's dummy audio driver.
platform::Audio::Options audioOptions(const appPlatform::Options& options) {
    if (options.headless) {
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    }
    return options.audio;
}

platform::DesktopNativeOptions nativeOptions(const appPlatform::Options& options,
                                             const platform::Files& files,
                                             platform::Runtime& runtime) {
    platform::DesktopNativeOptions native;
    // Alerts (a shared picture's place, sharing that failed) are drawn in the game, in the
    // skin's medium font once the boot has registered it.
    native.runtime = &runtime;
    native.alertFontId = "defaultNormal_medium";
    native.documentsDirectory = files.path(platform::Directory::Documents);
    if (options.headless) {
        native.headless = true;
        // Headless runs (scripts, tests) keep shared pictures in their own data folder rather
        // than in the user's pictures.
        native.picturesDirectory = native.documentsDirectory;
    }
    return native;
}

}  // namespace

appPlatform::appPlatform(Options options)
    : files_(filesOptions(options)),
      runtime_(runtimeOptions(options, files_)),
      random_(runtime_),
      touch_({&runtime_, nullptr, true}),
      keys_({&runtime_, true, std::nullopt}),
      focus_({.runtime = &runtime_, .keys = &keys_}),
      scenes_({&runtime_, nullptr}),
      http_(options.http),
      audio_(audioOptions(options)),
      native_(platform::makeDesktopNativeServices(nativeOptions(options, files_, runtime_))) {
    http_.attach(runtime_);
    decoder_.attach(runtime_);
}

appPlatform::~appPlatform() = default;

}  // namespace app
