#include "app/appPlatform.h"

#include "app/appEntry.h"
#include "platform/log.h"

namespace app {
namespace {

appPlatform* gCurrent = nullptr;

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
    runtime.clock = options.clock;
    if (!runtime.clock && options.headless) {
        runtime.clock = std::make_shared<platform::VirtualClock>();
    }
    runtime.seed = options.seed;
    runtime.resourceDir = files.path(platform::Directory::Resource).string();
    runtime.content = displaySettings();
    return runtime;
}

platform::DesktopNativeOptions nativeOptions(const appPlatform::Options& options) {
    platform::DesktopNativeOptions native;
    if (options.headless) {
        native.headless = true;
    }
    return native;
}

}  // namespace

appPlatform::appPlatform(Options options)
    : files_(filesOptions(options)),
      runtime_(runtimeOptions(options, files_)),
      touch_({&runtime_, nullptr, true}),
      keys_({&runtime_, true, std::nullopt}),
      scenes_({&runtime_, nullptr}),
      audio_(options.audio),
      native_(platform::makeDesktopNativeServices(nativeOptions(options))) {
    if (gCurrent) {
        platform::logError("appPlatform: a second one was made; the first one stays current");
    } else {
        gCurrent = this;
    }
    http_.attach(runtime_);
}

appPlatform::~appPlatform() {
    if (gCurrent == this) {
        gCurrent = nullptr;
    }
}

appPlatform* appPlatform::current() {
    return gCurrent;
}

}  // namespace app
