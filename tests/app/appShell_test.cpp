/*
 * Checks that the app shell shuts down in the right order and takes its configuration from the
 * platform. The order is read from a shared list of events: a probe screen and a probe ad provider
 * each add a line when they are let go. Both hold the list by reference, so it is declared before
 * the shell and outlives it.
 */
#include "app/appShell.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ads.h"
#include "platform/scenes.h"
#include "res/buildConfig.h"
#include "res/res_adConfigurations.h"
#include "screens/screenBase.h"
#include "tests/support/recordingAdProvider.h"
#include "tests/support/tempFolder.h"

namespace {

using Events = std::vector<std::string>;

// An ad plug-in that notes when the ads manager lets go of it.
class probeProvider final : public testsupport::RecordingAdProvider {
  public:
    explicit probeProvider(Events& events) : events_(events) {}
    void stop() override { events_.push_back("ads manager destroyed"); }

  private:
    Events& events_;
};

class probeScreen final : public screens::screenBase {
  public:
    probeScreen(const screens::screenContext& context, Events& events)
        : screenBase({.context = &context}), events_(events) {}

  protected:
    // The services are looked at during the call, so the text records whether the ads manager
    // still existed at that moment.
    void destroy(const platform::SceneEvent&) override {
        events_.push_back(context().services.adsManager ? "scene destroyed, services alive"
                                                        : "scene destroyed, services gone");
    }

  private:
    Events& events_;
};

// The data folder lies in the temporary folder, so the tests declare that folder before the shell
// that uses it.
app::appShell::Options headless(const TempFolder& folder) {
    app::appShell::Options options;
    options.platform.headless = true;
    options.platform.dataDir = folder.path;
    return options;
}

TEST(AppShell, ClosesTheScenesBeforeTheServicesAndTheServicesBeforeThePlatform) {
    TempFolder folder;
    Events events;
    auto shell = std::make_unique<app::appShell>(headless(folder));
    EXPECT_EQ(platform::Runtime::current(), &shell->platform().runtime());
    auto configurations = res::res_adConfigurations(shell->globals().buildConfig);
    services::adsManagerOptions ads = services::adsManagerOptionsOver(shell->platform().runtime());
    ads.adConfiguration = configurations.at("google");
    ads.adProvider = std::make_shared<probeProvider>(events);
    // The manager has to be in place before the shell closes, since both expected events depend on
    // it.
    shell->services().adsManager = services::adsManager::create(std::move(ads));
    ASSERT_NE(shell->services().adsManager, nullptr);
    screens::registerScreen(shell->context(), "probe", [&events](const screens::screenContext& c) {
        return std::make_unique<probeScreen>(c, events);
    });
    shell->platform().scenes().gotoScene("probe", {platform::SceneEffect::None, 0, nullptr});
    // The scene has to be current before the shell goes; otherwise its destroy() might have
    // nothing to report.
    shell->platform().runtime().advanceFrames(2);
    ASSERT_EQ(shell->platform().scenes().getSceneName(platform::SceneSlot::current), "probe");

    shell.reset();
    EXPECT_EQ(events, (Events{"scene destroyed, services alive", "ads manager destroyed"}));
    EXPECT_EQ(platform::Runtime::current(), nullptr);
}

TEST(AppShell, BuildsTheConfigurationFromThePlatformAndStopsOnABadOne) {
    TempFolder folder;
    {
        app::appShell shell(headless(folder));
        EXPECT_EQ(shell.globals().actualContentCenterX,
                  shell.platform().runtime().contentWidth() / 2);
        // Comparing addresses shows that the context refers to the shell's own globals and not to
        // a copy.
        EXPECT_EQ(&shell.context().globals, &shell.globals());
        EXPECT_TRUE(shell.globals().isAdEnabled);
    }
    app::appShell::Options bad = headless(folder);
    bad.buildConfigFile = folder / "missing.json";
    EXPECT_THROW(app::appShell{bad}, res::BuildConfigError);
    // A constructor that throws must not leave a current runtime behind, where a later test would
    // find it.
    EXPECT_EQ(platform::Runtime::current(), nullptr);
}

}  // namespace
