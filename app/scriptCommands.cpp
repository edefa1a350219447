/*
 * Turns the lines of a driver script into scene changes and into checks of what the game shows.
 * commands() builds a map from command name to handler; a handler returns nothing on success and a
 * one-line reason otherwise. The scene commands share splitFirst() for their arguments and
 * waitFor() for the result, which lets the game run on while it looks for the scene. Screenshot
 * comparison works on two image files alone and touches neither the runtime nor the scenes.
 */
#include "app/scriptCommands.h"

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/bitmap_text.h"
#include "platform/display.h"
#include "platform/image.h"
#include "platform/keyboard_focus.h"
#include "platform/renderer.h"
#include "platform/runtime.h"
#include "platform/scenes.h"
#include "platform/text.h"

namespace app {

namespace {

constexpr double kFrameMs = 1000.0 / 60;

// Splits "NAME REST" at the first blank; REST without surrounding blanks.
std::pair<std::string, std::string> splitFirst(const std::string& args) {
    // "menu  {}" gives "menu" and "{}". Text that begins with a blank gives an empty name, which
    // the callers refuse.
    const size_t end = args.find_first_of(" \t");
    if (end == std::string::npos) {
        return {args, ""};
    }
    const size_t rest = args.find_first_not_of(" \t", end);
    return {args.substr(0, end), rest == std::string::npos ? "" : args.substr(rest)};
}

// A JSON object from a script line, or the reason it is not one.
std::optional<std::string> parseParams(const std::string& text, nlohmann::json& params) {
    if (text.empty()) {
        // Leaving the parameters out is no error: they become JSON null.
        params = nullptr;
        return std::nullopt;
    }
    // The last argument turns parse exceptions off, so malformed text comes back as a discarded
    // value. An array or a bare number parses but is refused as well.
    params = nlohmann::json::parse(text, nullptr, false);
    if (params.is_discarded() || !params.is_object()) {
        return std::string("the parameters must be one JSON object");
    }
    return std::nullopt;
}

// How a report names the place.
std::string slotWord(platform::SceneSlot which) {
    switch (which) {
        case platform::SceneSlot::current:
            return "current";
        case platform::SceneSlot::previous:
            return "previous";
        case platform::SceneSlot::topOverlay:
            return "overlay";
    }
    return "";
}

// Waits frame by frame until `shown` holds and no scene change is under way.
std::optional<std::string> waitFor(platform::ScriptActions& actions,
                                   const platform::SceneManager& scenes, platform::SceneSlot which,
                                   const std::string& name, double limitMs) {
    // The count adds up the waits asked for and does not read a clock. The scene is looked at
    // before each wait, so a limit of 0 still gets one look. With a limit of 40 the looks come at
    // 0, 16.7, 33.3 and 50 ms, and the last of them gives up.
    for (double waited = 0;; waited += kFrameMs) {
        if (scenes.getSceneName(which) == name && !scenes.isChanging()) {
            return std::nullopt;
        }
        if (waited >= limitMs) {
            const std::string now = scenes.getSceneName(which);
            return name + " did not show within " + std::to_string(std::lround(limitMs)) +
                   " ms (the " + slotWord(which) + " scene is " + (now.empty() ? "none" : now) +
                   ")";
        }
        actions.wait(kFrameMs);
    }
}

// A whole number of milliseconds from 0 to the driver's longest wait.
std::optional<double> waitLimit(const std::string& text) {
    // Digits only, so "-5", "10.5" and "1e3" are refused. Twelve digits at most keep the number
    // well inside the range of long long, where atoll is defined.
    if (text.empty() || text.size() > 12 || text.find_first_not_of("0123456789") != text.npos) {
        return std::nullopt;
    }
    const long long ms = std::atoll(text.c_str());
    if (ms > platform::kMaxWaitMs) {
        return std::nullopt;
    }
    return static_cast<double>(ms);
}

}  // namespace

screenshotDifference compareScreenshots(const std::string& shot, const std::string& reference) {
    const auto a = platform::decodeImageFile(shot);
    // Whenever a problem is set the percentage is 0, the same as for equal pictures, so a caller
    // must look at the problem first.
    if (!a) {
        return {0, "cannot read " + shot};
    }
    const auto b = platform::decodeImageFile(reference);
    if (!b) {
        return {0, "cannot read " + reference};
    }
    const platform::Pixels pa = a->pixels();
    const platform::Pixels pb = b->pixels();
    // Different sizes are a problem and not a percentage, since the loop below uses one index for
    // both pictures.
    if (pa.width != pb.width || pa.height != pb.height) {
        return {0, shot + " is " + std::to_string(pa.width) + "x" + std::to_string(pa.height) +
                       ", " + reference + " is " + std::to_string(pb.width) + "x" +
                       std::to_string(pb.height)};
    }
    const size_t count = static_cast<size_t>(pa.width) * static_cast<size_t>(pa.height);
    // Two pictures without pixels count as equal; this also keeps the division below from dividing
    // by zero.
    if (count == 0) {
        return {0, std::nullopt};
    }
    size_t differing = 0;
    for (size_t i = 0; i < count; ++i) {
        for (size_t k = 0; k < 4; ++k) {
            // A difference equal to the slack still passes. The break counts a pixel once however
            // many of its four channels differ: 50 such pixels in a 200 x 100 picture give 0.25 %.
            if (std::abs(int{pa.rgba[i * 4 + k]} - int{pb.rgba[i * 4 + k]}) > kPixelSlack) {
                ++differing;
                break;
            }
        }
    }
    return {100.0 * static_cast<double>(differing) / static_cast<double>(count), std::nullopt};
}

scriptCommands::scriptCommands(scriptCommandsOptions options) : options_(options) {
    // Both pointers are checked here because commands() dereferences them without a test.
    if (options_.runtime == nullptr) {
        throw std::invalid_argument("the script commands need the runtime");
    }
    if (options_.scenes == nullptr) {
        throw std::invalid_argument("the script commands need the scene manager");
    }
    if (options_.out == nullptr) {
        options_.out = &std::cout;
    }
}

// The handlers capture the runtime, the scene manager, the stream and the focus by reference or
// pointer, but never this object. The map may therefore outlive it, as it does in main(), where
// the object is a temporary; the four captured things must live as long as the handlers are used.
std::map<std::string, platform::ScriptCommandHandler> scriptCommands::commands() const {
    platform::SceneManager& scenes = *options_.scenes;
    platform::Runtime& runtime = *options_.runtime;
    std::ostream& out = *options_.out;
    const double limit = options_.defaultSceneWaitMs;
    std::map<std::string, platform::ScriptCommandHandler> commands;

    commands["list-scenes"] = [&scenes, &out](
                                  platform::ScriptActions&,
                                  const std::string& args) -> std::optional<std::string> {
        if (!args.empty()) {
            return std::string("takes no arguments");
        }
        for (const std::string& name : scenes.registeredNames()) {
            out << "scene " << name << "\n";
        }
        // Flushed so that the list is out before the next command runs.
        out.flush();
        return std::nullopt;
    };

    const auto readRequest = options_.readRequest;
    // Makes the handler for both opening commands; the flag chooses between overlay and scene. The
    // returned handler keeps its own copies of the flag, the limit and the reader, because the
    // locals here are gone by the time a script runs.
    const auto open = [&scenes, limit, readRequest](bool overlay) {
        return [&scenes, limit, overlay, readRequest](
                   platform::ScriptActions& actions,
                   const std::string& args) -> std::optional<std::string> {
            const auto [name, rest] = splitFirst(args);
            if (name.empty()) {
                return std::string("takes a scene name and, optionally, a JSON object");
            }
            if (!scenes.isRegistered(name)) {
                return "no scene named " + platform::echoForReport(name) + " is registered";
            }
            nlohmann::json params;
            if (auto problem = parseParams(rest, params)) {
                return problem;
            }
            screens::sceneRequestReading reading{.params = std::move(params)};
            // Without a reader the JSON goes to the scene as it was written. With one, its answer
            // replaces the whole reading, so the parameters, the request and the problem used
            // below are all the reader's.
            if (readRequest) {
                reading = readRequest(name, reading.params);
            }
            if (reading.problem) {
                return name + ": " + *reading.problem;
            }
            if (overlay) {
                scenes.showOverlay(name, {.effect = platform::SceneEffect::None,
                                          .timeMs = 0,
                                          .params = std::move(reading.params),
                                          .isModal = true,
                                          .request = std::move(reading.request)});
            } else {
                scenes.gotoScene(name, {.effect = platform::SceneEffect::None,
                                        .timeMs = 0,
                                        .params = std::move(reading.params),
                                        .request = std::move(reading.request)});
            }
            // The change is only requested above; the command succeeds once the named scene stands
            // in the slot that matches the flag.
            return waitFor(actions, scenes,
                           overlay ? platform::SceneSlot::topOverlay : platform::SceneSlot::current,
                           name, limit);
        };
    };
    commands["open-scene"] = open(false);
    commands["open-overlay"] = open(true);

    commands["wait-scene"] = [&scenes, limit](
                                 platform::ScriptActions& actions,
                                 const std::string& args) -> std::optional<std::string> {
        const auto [name, rest] = splitFirst(args);
        // A limit left out means the default, but one that cannot be read leaves this empty and is
        // refused below, not replaced by the default.
        const std::optional<double> ms =
            rest.empty() ? std::optional<double>(limit) : waitLimit(rest);
        if (name.empty() || !ms) {
            return "takes a scene name and, optionally, a whole number of milliseconds up to " +
                   std::to_string(platform::kMaxWaitMs);
        }
        return waitFor(actions, scenes, platform::SceneSlot::current, name, *ms);
    };

    // Without a keyboard focus in the options the command is not in the map at all.
    if (platform::KeyboardFocus* focus = options_.focus) {
        commands["expect-focus"] = [focus](platform::ScriptActions&,
                                           const std::string& name) -> std::optional<std::string> {
            // The whole argument is the name, so a control's name may contain blanks.
            if (name.empty()) {
                return std::string("takes the name of a control");
            }
            const platform::DisplayObject* focused = focus->focused();
            if (focused == nullptr) {
                return "nothing has the focus, not '" + platform::echoForReport(name) + "'";
            }
            if (focused->name != name) {
                return "the focus is on '" + platform::echoForReport(focused->name) + "', not '" +
                       platform::echoForReport(name) + "'";
            }
            return std::nullopt;
        };
    }
    commands["expect-text"] = [&runtime](platform::ScriptActions&,
                                         const std::string& args) -> std::optional<std::string> {
        // The first " = " divides the two, so "title = a = b" expects "a = b" in the object
        // "title". A match at position 0 means that the name is missing.
        const size_t equals = args.find(" = ");
        if (equals == std::string::npos || equals == 0) {
            return std::string("takes NAME = TEXT");
        }
        const std::string name = args.substr(0, equals);
        const std::string expected = args.substr(equals + 3);
        platform::DisplayObject* object = runtime.stage().findByName(name);
        if (object == nullptr) {
            return "no object named '" + platform::echoForReport(name) + "'";
        }
        // Stays null for an object of neither text class, which is then reported as no text.
        const std::string* shown = nullptr;
        if (const auto* text = dynamic_cast<const platform::Text*>(object)) {
            shown = &text->text();
        } else if (const auto* bitmap = dynamic_cast<const platform::BitmapText*>(object)) {
            shown = &bitmap->text();
        }
        if (shown == nullptr) {
            return "'" + platform::echoForReport(name) + "' is no text";
        }
        if (*shown != expected) {
            return "'" + platform::echoForReport(name) + "' shows '" +
                   platform::echoForReport(*shown) + "', not '" +
                   platform::echoForReport(expected) + "'";
        }
        return std::nullopt;
    };

    commands["compare-screenshot"] = [](platform::ScriptActions&,
                                        const std::string& args) -> std::optional<std::string> {
        // Splitting twice takes "a.png b.png 0.5" apart into two files and a percentage; a file
        // name therefore cannot contain a blank.
        const auto [shot, afterShot] = splitFirst(args);
        const auto [reference, percentText] = splitFirst(afterShot);
        char* end = nullptr;
        const double percent = std::strtod(percentText.c_str(), &end);
        // The test on end refuses trailing characters, as in "5%". The range is written as a
        // negation so that "nan", which strtod accepts, is refused too: both comparisons are false
        // for it.
        if (shot.empty() || reference.empty() || percentText.empty() || *end != '\0' ||
            !(percent >= 0 && percent <= 100)) {
            return std::string("takes SHOT.png REF.png and a percentage from 0 to 100");
        }
        const screenshotDifference difference = compareScreenshots(shot, reference);
        if (difference.problem) {
            return difference.problem;
        }
        // A share equal to the allowance passes, so 0 demands that no pixel differ by more than
        // the slack.
        if (difference.percent > percent) {
            return shot + " differs from " + reference + " in " +
                   std::to_string(difference.percent) + " % of its pixels (at most " +
                   std::to_string(percent) + " % allowed)";
        }
        return std::nullopt;
    };
    return commands;
}

}  // namespace app
