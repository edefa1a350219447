#pragma once
// The program's entry: its fixed display settings and its start-up.
//
// Start-up, once, in this order (the runtime has seeded the one random generator already, with
// the seed of the command line or the calendar time in whole seconds): hide the status bar,
// register the back-key
// router as the handler of every key, and open the first scene ("scene_splash") without an
// effect. After that the entry only routes the back key (backKeyRouter.h).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/backKeyRouter.h"
#include "platform/display_settings.h"
#include "platform/scope.h"

namespace platform {
class Runtime;
class SceneManager;
class KeyDispatcher;
}  // namespace platform

namespace screens {
struct screenContext;
}

namespace app {

// The file name the entry's log lines carry.
inline constexpr const char* kEntryFileName = "main.cpp";

// "INFO: <file>-<method>-- <message>".
std::string formatInfoLine(const std::string& file, const std::string& method,
                           const std::string& message);

// 640 x 960 content units, letter-boxed against the top-left corner, 60 frames per second, the
// "@2x" images from 1.5 and "@4x" from 3.5 pixels per content unit.
platform::ContentSettings displaySettings();

class appShell;

// What the app's scene registration can be told.
struct appSceneOptions {
    // Called by the splash after each boot step's work with its index (0 to 3); optional.
    std::function<void(int step)> afterBootStep{};
};

// Registers the boot scene (scene_splash) with the shell's scene manager. Its boot fills the
// shell's services record; once the record is complete (services::appServices::missing() is
// empty, else the boot fails with the names) the splash registers the screens
// (registerAppScreens) and opens the main menu. So no screen exists before its services do.
void registerAppScenes(appShell& shell, appSceneOptions options = {});

// Registers every scene of the screens layer, each handed `context`. Their services must all be
// in the context's record before one of them is made: the boot's completion, or a test that
// fills the record itself.
void registerAppScreens(const screens::screenContext& context);

class appEntry {
  public:
    struct Options {
        // Required, all three (std::invalid_argument without one).
        platform::Runtime* runtime = nullptr;
        platform::SceneManager* scenes = nullptr;
        platform::KeyDispatcher* keys = nullptr;
        std::string firstScene = "scene_splash";
        backKeyRouter::Options router;  // where the router logs (its manager: `scenes`)
    };
    explicit appEntry(Options options);
    ~appEntry();
    appEntry(const appEntry&) = delete;
    appEntry& operator=(const appEntry&) = delete;

    // Runs the start-up steps; a second call does nothing.
    void start();

  private:
    Options options_;
    std::unique_ptr<backKeyRouter> router_;
    platform::Scope scope_;
    bool started_ = false;
};

}  // namespace app
