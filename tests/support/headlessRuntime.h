// Test helper: the options of a headless runtime (SDL's dummy video driver, a software renderer)
// on a virtual clock, and a runtime built with them.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "platform/runtime.h"

namespace btw_test {

// The resource directory CTest hands the tests (BTW_RESOURCE_DIR), else the working folder.
inline std::string resourceDir() {
    const char* dir = std::getenv("BTW_RESOURCE_DIR");
    return dir ? dir : ".";
}

struct HeadlessOptions {
    // The clock the runtime runs on; a fresh virtual clock when empty.
    std::shared_ptr<platform::VirtualClock> clock = nullptr;
    // The window in pixels; the runtime's default size when not given.
    std::optional<int> windowWidth = std::nullopt;
    std::optional<int> windowHeight = std::nullopt;
    uint32_t seed = 1;
    // Read the generated resources (resourceDir()).
    bool withResources = false;
};

inline platform::Runtime::Options headlessOptions(HeadlessOptions options = {}) {
    platform::Runtime::Options o;
    o.clock = options.clock ? std::move(options.clock) : std::make_shared<platform::VirtualClock>();
    o.headless = true;
    if (options.windowWidth) {
        o.windowWidth = *options.windowWidth;
    }
    if (options.windowHeight) {
        o.windowHeight = *options.windowHeight;
    }
    o.seed = options.seed;
    if (options.withResources) {
        o.resourceDir = resourceDir();
    }
    return o;
}

// A headless runtime and the virtual clock it runs on.
struct HeadlessRuntime {
    explicit HeadlessRuntime(HeadlessOptions options = {})
        : clock(options.clock ? options.clock : std::make_shared<platform::VirtualClock>()),
          runtime(headlessOptions(withClock(std::move(options), clock))) {}

    // Declared first: the runtime is made with it.
    std::shared_ptr<platform::VirtualClock> clock;
    platform::Runtime runtime;

  private:
    static HeadlessOptions withClock(HeadlessOptions options,
                                     std::shared_ptr<platform::VirtualClock> c) {
        options.clock = std::move(c);
        return options;
    }
};

}  // namespace btw_test
