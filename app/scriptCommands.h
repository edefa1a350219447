#pragma once
// The program's own driver commands, beside the player bot's: scenes by name, texts on screen and
// screenshots compared with a reference.
//
//   list-scenes                  prints "scene NAME" for every registered scene
//   open-scene NAME [PARAMS]     goes to the scene (no effect) with PARAMS, a JSON object, read
//                                into the scene's request first (a request the scene would not
//                                take is refused, and the scene on show stays), and waits until
//                                it shows
//   open-overlay NAME [PARAMS]   shows the scene as a modal overlay, and waits until it shows
//   wait-scene NAME [MS]         waits, frame by frame, until NAME is the current scene and no
//                                change is under way; fails after MS (default 10000) ms
//   expect-text NAME = TEXT      fails unless the object named NAME is a text showing TEXT
//   expect-focus NAME            fails unless the keyboard focus is on the control named NAME
//                                (only with a KeyboardFocus given)
//   compare-screenshot SHOT REF PERCENT
//                                fails unless the PNG files SHOT and REF have one size and at
//                                most PERCENT % of their pixels differ (a pixel differs when a
//                                component differs by more than kPixelSlack)
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>

#include "platform/driver.h"
#include "screens/sceneRequests.h"

namespace platform {
class KeyboardFocus;
class Runtime;
class SceneManager;
}  // namespace platform

namespace app {

// How far one colour component may stray before its pixel counts as different (0-255).
inline constexpr int kPixelSlack = 16;

// The share of pixels, in percent, that differ between two PNG files, or the reason they cannot
// be compared (unreadable, sizes differ).
struct screenshotDifference {
    double percent = 0;
    std::optional<std::string> problem;
};
screenshotDifference compareScreenshots(const std::string& shot, const std::string& reference);

struct scriptCommandsOptions {
    platform::Runtime* runtime = nullptr;      // required (std::invalid_argument without)
    platform::SceneManager* scenes = nullptr;  // required (std::invalid_argument without)
    std::ostream* out = nullptr;               // list-scenes output; default std::cout
    double defaultSceneWaitMs = 10000;         // wait-scene without MS, open-scene, open-overlay
    // Reads a scene's PARAMS into what it is opened with (the program passes
    // screens::readSceneRequest); empty: the parameters go as they are.
    std::function<screens::sceneRequestReading(const std::string& scene,
                                               const nlohmann::json& params)>
        readRequest{};
    platform::KeyboardFocus* focus = nullptr;  // optional: expect-focus
};

class scriptCommands {
  public:
    explicit scriptCommands(scriptCommandsOptions options);

    // The commands, by name, for the script driver.
    std::map<std::string, platform::ScriptCommandHandler> commands() const;

  private:
    scriptCommandsOptions options_;
};

}  // namespace app
