#pragma once
// The first scene: the splash image with a one-line status text under it, while the boot creates
// every shared service (bootSequence.h) through the ordered loader.
//
// Shown, it notes the time and, 900 ms later, starts the game network and the bitmap fonts,
// creates the status text and runs the four steps, each announced in the status text 200 ms
// before its work. When they are done it logs "Time taken to load: <ms>ms" and opens
// scene_mainMenu with a 250 ms fade, never earlier than 2000 ms after it was shown (1 ms in the
// development simulator). A step that fails (a word list missing or unreadable) ends the boot:
// the status text and the log give the one-line reason, the run's exit status becomes 1, and a
// headless run quits at once. So does a boot that left a service out of the record (a defect,
// named in the reason): the screens are registered only over a complete record. The splash
// offers no back key.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/bootSequence.h"
#include "lib/twk_genericLoader.h"
#include "platform/pictures_ahead.h"
#include "screens/screenBase.h"

namespace ui {
class twk_bitmapText;
}

namespace app {

class appShell;

struct scene_splashOptions {
    // Required: the shell whose configuration and services the boot fills, and that keeps the
    // reason a boot failed.
    appShell* shell = nullptr;
    // Called after each step's work with its index (0 to 3); optional.
    std::function<void(int step)> afterStepWork{};
    // Called once the boot has filled the services record completely, before the main menu
    // opens: where the screens that use the services are registered. Optional.
    std::function<void()> onServicesReady{};
};

class scene_splash : public screens::screenBase {
  public:
    static constexpr double kMinimumTimeMs = 2000;
    static constexpr double kSimulatorMinimumTimeMs = 1;
    static constexpr double kStartDelayMs = 900;
    static constexpr double kStepDelayMs = 200;
    static constexpr double kFadeMs = 250;
    static constexpr const char* kNextScene = "scene_mainMenu";

    scene_splash(const screens::screenContext& context, scene_splashOptions options);
    ~scene_splash() override;

    // The status text shown now ("" before the first step).
    std::string statusText() const;
    // The platform clock's time when the splash was shown (the boot's start).
    double shownAtMs() const { return startMs_; }
    // Set once the steps are done.
    std::optional<double> loadTimeMs() const { return loadTimeMs_; }

  protected:
    void create(const platform::SceneEvent& event) override;
    void onShow(const platform::SceneEvent& event) override;
    void destroy(const platform::SceneEvent& event) override;

  private:
    void startBoot();
    void setStatusText(const std::string& text);
    void fail(const std::string& message);
    void complete();

    scene_splashOptions options_;
    std::unique_ptr<bootSequence> boot_;
    std::unique_ptr<lib::twk_genericLoader> loader_;
    // The menu's pictures, decoded while the splash waits for its minimum time.
    std::unique_ptr<platform::PicturesAhead> menuAhead_;
    std::shared_ptr<ui::twk_bitmapText> status_;
    std::string statusTextValue_;
    double startMs_ = 0;
    std::optional<double> loadTimeMs_;
    bool failed_ = false;
};

}  // namespace app
