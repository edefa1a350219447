// The boot's work called directly, over the app shell of the screen harness (headless, virtual
// clock, fresh data folder, the build's real resources).
#include "app/bootSequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "platform/scenes.h"
#include "screens/screenBase.h"
#include "services/twk_rateAppUpsellController.h"
#include "tests/support/screenHarness.h"

namespace {

class plainScreen final : public screens::screenBase {
  public:
    explicit plainScreen(const screens::screenContext& c) : screenBase({.context = &c}) {}
};

// Runs the boot's work to its end; false when a step failed.
bool boot(testsupport::screenHarness& h) {
    app::bootSequence sequence({.runtime = &h.runtime(),
                                .files = &h.shell().platform().files(),
                                .audio = &h.shell().platform().audio(),
                                .native = &h.shell().platform().native(),
                                .scenes = &h.scenes(),
                                .globals = &h.shell().configuration(),
                                .services = &h.services()});
    sequence.startServices();
    for (int step = 0; step < 4; ++step) {
        if (!sequence.runStep(step)) {
            return false;
        }
    }
    return true;
}

TEST(BootSequence, WithoutTheRatingOverlaySceneThePromptIsOnlyLogged) {
    // A program that registers no rating overlay: only a menu to sit on.
    testsupport::screenHarness h({.registerScenes =
                                      [](const screens::screenContext& c) {
                                          screens::registerScreen<plainScreen>(c, "scene_mainMenu");
                                      },
                                  .isAdEnabled = false});
    ASSERT_TRUE(boot(h));
    ASSERT_TRUE(h.open("scene_mainMenu"));
    ASSERT_NE(h.services().rateAppUpsellController, nullptr);

    h.services().rateAppUpsellController->forceUpsell();
    h.advanceMs(300);

    EXPECT_EQ(h.scenes().getSceneName("overlay"), "");
    EXPECT_EQ(h.scenes().getSceneName("current"), "scene_mainMenu");
    const auto& lines = h.logLines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("No scene_rateAppUpsellOverlay to show; the rating prompt is skipped") !=
               std::string::npos;
    }));
}

}  // namespace
