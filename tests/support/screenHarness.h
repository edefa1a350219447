// Test helper: one screen on the real platform, headless, with time under the test's control.
//
// It builds the app shell (app/appShell.h) headless on a virtual clock, with its data folder in
// a fresh temporary folder, the back-key router of the real program on the key dispatcher, and
// the scenes the test registers (the app's own by default). Its services record starts empty: a
// test puts in the real services it needs (over the temporary folder) or recording fakes for the
// store services, before it opens a scene. Log lines of the game's logger are kept in logLines().
//
//   testsupport::screenHarness h;
//   ASSERT_TRUE(h.open("scene_splash"));
//   EXPECT_TRUE(h.tap("play"));
//   h.advanceMs(250);
//   platform::Color c = h.pixel(10, 10);
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/appShell.h"
#include "app/backKeyRouter.h"
#include "platform/clock.h"
#include "platform/scope.h"
#include "services/twk_adBanner.h"
#include "tests/support/tempFolder.h"

namespace testsupport {

// A banner of a height the test sets; counts how often it was asked.
class recordingAdBanner final : public services::twk_adBanner {
  public:
    std::optional<double> height;
    mutable int heightRequests = 0;
    std::optional<double> getAdHeight() const override {
        ++heightRequests;
        return height;
    }
};

class screenHarness {
  public:
    struct Options {
        // Registers the scenes under test; default: the app's (app::registerAppScenes).
        std::function<void(const screens::screenContext&)> registerScenes;
        std::string selectedAppStoreId = "google";
        bool isAdEnabled = true;
        uint32_t seed = 1;
        // The drawing surface in pixels (1280 x 1920: two pixels per content unit, @2x images).
        int windowWidth = 480;
        int windowHeight = 720;
    };
    screenHarness();
    explicit screenHarness(Options options);
    ~screenHarness();
    screenHarness(const screenHarness&) = delete;
    screenHarness& operator=(const screenHarness&) = delete;

    app::appShell& shell() { return *shell_; }
    const screens::screenContext& context() const { return shell_->context(); }
    services::appServices& services() { return shell_->services(); }
    platform::Runtime& runtime() { return shell_->platform().runtime(); }
    platform::SceneManager& scenes() { return shell_->platform().scenes(); }
    platform::VirtualClock& clock() { return *clock_; }
    // The run's data folder (documents, caches and temporary files go under it).
    const std::filesystem::path& dataFolder() const { return folder_.path; }

    // Moves to the scene without an effect, runs frames until the move has finished and draws
    // one frame of it. False
    // when the scene is unknown or did not become the current one.
    bool open(const std::string& sceneName, nlohmann::json params = nullptr);
    // The current scene, or null.
    platform::Scene* current() const;

    // The first object of that name on the stage, or null.
    platform::DisplayObject* find(const std::string& objectName) const;
    // A tap (finger down and up, then one frame) at the centre of the screen bounds of the
    // object of that name, through the same input path as a person's; false when there is none.
    bool tap(const std::string& objectName);
    void tapAt(float x, float y);
    // A key press and release (platform key names: "back", "a", ...), then one frame.
    void pressKey(const std::string& keyName);

    void advanceFrames(int frames);
    void advanceMs(double ms);

    // The colour at content point (x, y) of the frame last drawn.
    platform::Color pixel(float x, float y) const;

    const std::vector<std::string>& logLines() const { return logLines_; }

  private:
    TempFolder folder_;
    std::shared_ptr<platform::VirtualClock> clock_;
    std::unique_ptr<app::appShell> shell_;
    std::unique_ptr<app::backKeyRouter> router_;
    platform::Scope scope_;
    std::vector<std::string> logLines_;
    bool wasLogging_ = false;
};

}  // namespace testsupport
