// Test helper: one screen on the real platform, headless, with time under the test's control.
//
// It builds the app shell (app/appShell.h) headless on a virtual clock, with its data folder in
// a fresh temporary folder, the back-key router of the real program on the key dispatcher, and
// the scenes the test registers (the app's own by default). Its services record starts empty, as
// the program's does before the boot: a test puts in the services it sets up itself, and before
// any scene but the boot's splash opens the harness completes the record (completeServices), so
// every screen sees a complete record as in the program. The splash runs the real boot, which
// fills the record itself. Log lines of the game's logger are kept in logLines().
//
//   testsupport::screenHarness h;
//   ASSERT_TRUE(h.open("scene_splash"));
//   EXPECT_TRUE(h.tap("play"));
//   h.advanceMs(250);
//   platform::Color c = h.pixel(10, 10);
#pragma once

#include <any>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/appEntry.h"
#include "app/appShell.h"
#include "app/backKeyRouter.h"
#include "platform/ads.h"
#include "platform/clock.h"
#include "platform/renderer.h"
#include "platform/scope.h"
#include "tests/support/recordingGameService.h"
#include "tests/support/tempFolder.h"

namespace testsupport {

class screenHarness {
  public:
    struct Options {
        // Registers the scenes under test; default: the app's (app::registerAppScenes).
        std::function<void(const screens::screenContext&)> registerScenes;
        std::string selectedAppStoreId = "google";
        bool isAdEnabled = true;
        bool enableTestMenu = false;
        uint32_t seed = 1;
        // The drawing surface in pixels (1280 x 1920: two pixels per content unit, @2x images).
        int windowWidth = 480;
        int windowHeight = 720;
        // Bytes of file pictures the runtime keeps after their last user goes; default 0, as in
        // the program. A test that visits the same screens again and again may keep them decoded.
        size_t pictureReserveBytes = 0;
        // What the app's scenes are told (the splash's step hook), when they are registered.
        app::appSceneOptions appScenes{};
        // The ad plug-in the boot gets; default: the desktop's stand-in.
        std::function<std::shared_ptr<platform::AdProvider>()> makeAdProvider{};
        // The resource directory; default: the build's (as for the program).
        std::optional<std::filesystem::path> resourceDir{};
        // Files put into the data folder's documents folder before the shell starts, by name.
        std::vector<std::pair<std::string, std::string>> storedDocuments{};
        // The data folder, kept after the harness (a second harness over the same folder is a
        // restart); default: a fresh temporary folder removed with the harness.
        std::optional<std::filesystem::path> dataFolder{};
        // The build-configuration file; default: the build's (as for the program).
        std::filesystem::path buildConfigFile{};
        // How the run's HTTP client looks host names up; default: every name is unknown, so
        // that no test asks a real name server (links to 127.0.0.1 need no lookup).
        platform::ResolveFunction resolveName{};
    };
    screenHarness();
    explicit screenHarness(Options options);
    ~screenHarness();
    screenHarness(const screenHarness&) = delete;
    screenHarness& operator=(const screenHarness&) = delete;

    app::appShell& shell() { return *shell_; }
    const screens::screenContext& context() const { return shell_->context(); }
    services::appServices& services() { return shell_->services(); }
    const res::Globals& globals() const { return shell_->globals(); }
    platform::Runtime& runtime() { return shell_->platform().runtime(); }
    platform::SceneManager& scenes() { return shell_->platform().scenes(); }
    platform::VirtualClock& clock() { return *clock_; }
    // The run's data folder (documents, caches and temporary files go under it).
    const std::filesystem::path& dataFolder() const { return dataFolder_; }
    // Its documents folder, where the data vaults keep their files.
    std::filesystem::path documents() const;
    // An ads manager over `provider` with the selected store's ad configuration, for a test
    // that puts one into the services itself.
    std::unique_ptr<services::adsManager> makeAdsManager(
        std::shared_ptr<platform::AdProvider> provider);

    // Fills every member of the services record that is still empty, the ads manager aside, over
    // the members already there, in the boot's order: the real services over the data folder and
    // the build's resources (the word lists, the sounds through the shell's audio, the rating
    // prompt through the scene manager as in the program, the cross-promotion controller on its
    // built-in descriptors without a fetch), and the game network over a recording game service,
    // signed in (gameService()). open() calls it for every scene but the splash.
    void completeServices();
    // The recording game service under the game network completeServices() made; null when the
    // test made the network itself.
    recordingGameService* gameService() const { return gameService_.get(); }

    // Moves to the scene without an effect, with the parameters and the typed request (a
    // screens::gameRequest for scene_game, ...), runs frames until the move has finished and
    // draws one frame of it. False when the scene is unknown or did not become the current one.
    bool open(const std::string& sceneName, nlohmann::json params = nullptr, std::any request = {});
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
    // As advanceMs, every frame's work done (input, timers, transitions, scene changes), but
    // only the last frame drawn (when drawing is on): for a wait whose frames nobody looks at,
    // where the end state matters. The frame last drawn is then the one advanceMs would leave.
    void advanceMsDrawingLast(double ms);

    // The colour at content point (x, y) of the frame last drawn.
    platform::Color pixel(float x, float y) const;
    // The whole window of the frame last drawn, bars included, in pixels.
    platform::Pixels windowPixels() const;
    // The window changes size as when a person drags its edge (the event a window gets), then
    // one frame.
    void resizeWindow(int width, int height);
    // The frame last drawn, read once, for tests that look at many of its pixels.
    class frame {
      public:
        // `originX`, `originY`: the letter-box's bars (content units before content x, y = 0).
        frame(platform::Pixels pixels, double pixelsPerUnit, double originX = 0, double originY = 0)
            : pixels_(std::move(pixels)),
              scale_(pixelsPerUnit),
              originX_(originX),
              originY_(originY) {}
        // The colour at content point (x, y); zeros outside the frame.
        platform::Color at(float x, float y) const {
            return pixels_.at(static_cast<int>((x + originX_) * scale_),
                              static_cast<int>((y + originY_) * scale_));
        }
        const platform::Pixels& pixels() const { return pixels_; }
        double pixelsPerUnit() const { return scale_; }

      private:
        platform::Pixels pixels_;
        double scale_;
        double originX_;
        double originY_;
    };
    frame readFrame() const;

    const std::vector<std::string>& logLines() const { return logLines_; }

  private:
    std::optional<TempFolder> folder_;  // only when no data folder was given
    std::filesystem::path dataFolder_;
    std::shared_ptr<platform::VirtualClock> clock_;
    std::unique_ptr<app::appShell> shell_;
    std::unique_ptr<app::backKeyRouter> router_;
    std::shared_ptr<recordingGameService> gameService_;
    platform::Scope scope_;
    std::vector<std::string> logLines_;
    bool wasLogging_ = false;
};

}  // namespace testsupport
