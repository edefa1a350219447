// A headless runtime on a virtual clock, the shipped ad configurations with known unit ids, and
// a recording ad provider.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/ads.h"
#include "platform/runtime.h"
#include "res/res_adConfigurations.h"
#include "services/adsManager.h"
#include "tests/support/headlessRuntime.h"
#include "tests/support/logCapture.h"
#include "tests/support/recordingAdProvider.h"

namespace adstest {

inline res::AdConfiguration configurationOf(const std::string& store) {
    res::BuildConfig config;
    for (const char* id : {"google", "amazon", "iOS"}) {
        config.adUnitIds[id] = {.banner = std::string(id) + "-banner",
                                .interstitial = std::string(id) + "-interstitial"};
    }
    return res::res_adConfigurations(config).at(store);
}

class AdsTest : public ::testing::Test {
  protected:
    // 480 x 720 window points for 640 x 960 content units: 0.75 pixels per content unit.
    AdsTest() : runtime(btw_test::headlessOptions({.windowWidth = 480, .windowHeight = 720})) {}

    // The runtime's timers, events and content scale, the test's application clock.
    services::adsManagerOptions options(std::optional<res::AdConfiguration> configuration,
                                        std::shared_ptr<platform::AdProvider> plugIn = nullptr) {
        services::adsManagerOptions o = services::adsManagerOptionsOver(runtime);
        o.adConfiguration = std::move(configuration);
        o.adProvider = std::move(plugIn);
        o.nowInMilliseconds = [this] { return now; };
        return o;
    }
    std::unique_ptr<services::adsManager> manager(const std::string& store, bool testMode = false) {
        services::adsManagerOptions o = options(configurationOf(store), provider);
        o.isAdTestMode = testMode;
        return services::adsManager::create(std::move(o));
    }

    platform::Runtime runtime;
    std::shared_ptr<testsupport::RecordingAdProvider> provider =
        std::make_shared<testsupport::RecordingAdProvider>();
    double now = 0;  // the manager's application clock
};

}  // namespace adstest
