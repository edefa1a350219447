#pragma once
// A headless runtime on a virtual clock reading the generated resources, with a group on the
// stage for effects to be drawn in.
#include <memory>
#include <string>

#include "platform/runtime.h"
#include "tests/support/headlessRuntime.h"

namespace effects_test {

struct Headless {
    std::shared_ptr<platform::VirtualClock> clock = std::make_shared<platform::VirtualClock>();
    platform::Runtime runtime;
    std::shared_ptr<platform::Group> layer = std::make_shared<platform::Group>();

    explicit Headless(uint32_t seed = 1) : runtime(options(clock, seed)) {
        runtime.stage().insert(layer);
    }
    static platform::Runtime::Options options(std::shared_ptr<platform::VirtualClock> c,
                                              uint32_t seed) {
        return btw_test::headlessOptions(
            {.clock = std::move(c), .seed = seed, .withResources = true});
    }
};

}  // namespace effects_test
