#pragma once
// The scripted driver: runs a parsed script (driver_script.h) against the live runtime, so tests
// and tools can drive whole screens from outside. It knows nothing of what is on screen beyond
// the display tree.
//
// With a VirtualClock (headless runs) "wait" advances the clock in whole frames and nothing
// sleeps; headless, the frames of a wait are not drawn; with a real clock it runs paced frames
// until the time has passed. Taps and keys go in as SDL events (a finger of the driver's own touch
// device, key down and up) through the runtime's input step, followed by one frame, so they take
// the same path as a person's input. "screenshot" draws the current state and saves it;
// "dump-scene" prints the display tree; "report LABEL" draws the current state if it changed,
// then prints the label, the texture bytes the renderer holds, the density and the frames
// presented and run so far (for budget measurements).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>

#include "platform/driver_script.h"

namespace platform {

class Runtime;
class DisplayObject;

// One line per object, indented two spaces per level:
//   kind "name" [xMin,yMin xMax,yMax] (hidden) (alpha=A)
void dumpDisplayTree(std::ostream& out, DisplayObject& root);

// What an added command may do: the same input and time steps as the built-in commands.
class ScriptActions {
  public:
    virtual ~ScriptActions() = default;
    // A touch that begins and ends at the content point, then one frame.
    virtual void tap(float x, float y) = 0;
    // A press and release of the named key, then one frame; false for an unknown key name.
    virtual bool key(const std::string& keyName) = 0;
    // Advances the clock as "wait" does.
    virtual void wait(double ms) = 0;
};

// An added command: runs with the rest of its line; an error message makes the run fail.
using ScriptCommandHandler =
    std::function<std::optional<std::string>(ScriptActions& actions, const std::string& args)>;

class ScriptRunner : private ScriptActions {
  public:
    // The SDL touch device id of the driver's taps.
    static constexpr int64_t kTouchDevice = 0x44524956;  // "DRIV"
    static constexpr int kExitFailed = 1;                // a command could not be carried out
    static constexpr int kExitMalformed = 2;  // the script could not be read or did not parse
    // A longer script file is refused unread (kExitMalformed).
    static constexpr std::size_t kMaxScriptBytes = 1u << 20;
    // Headless, `type` hands this many keys to each frame (in order, the frames undrawn but the
    // last), so a long line costs a frame per batch rather than a drawn frame per key. A window
    // gets one drawn frame per key, as a person types.
    static constexpr std::size_t kKeysPerHeadlessFrame = 256;

    struct Options {
        Runtime* runtime = nullptr;         // default: Runtime::current() (required)
        std::ostream* out = nullptr;        // dump-scene output; default std::cout
        std::ostream* err = nullptr;        // problems; default std::cerr
        std::string scriptName = "script";  // names the script in problem reports
        // Commands the program adds, by name (a built-in name cannot be replaced).
        std::map<std::string, ScriptCommandHandler> commands;
    };
    explicit ScriptRunner(Options options);

    // Checks every line, then runs the commands in order. Returns 0 after "quit", after the last
    // command, or once the app asked to quit; kExitMalformed (nothing run) for a script with a
    // malformed line; kExitFailed when a command fails. Problems are written as
    // "<scriptName>: line N: message".
    int run(const ParsedScript& script);
    int runText(const std::string& text);
    // Reads the stream to its end (standard input, say), refusing more than kMaxScriptBytes
    // (kExitMalformed, nothing run), then runs it.
    int runStream(std::istream& in, const std::string& name);
    // Reads the file first; a path that is no readable file (a folder, say) or a file larger
    // than kMaxScriptBytes gives kExitMalformed without running anything.
    int runFile(const std::string& path);

  private:
    int fail(int line, const std::string& message, int code);
    void advance(double ms);
    void stepOne();
    void pushTap(float x, float y);
    void tap(float x, float y) override;
    bool key(const std::string& keyName) override;
    bool pushKey(const std::string& keyName);
    void type(const std::string& text);
    void wait(double ms) override { advance(ms); }

    Options options_;
    Runtime* runtime_ = nullptr;
};

}  // namespace platform
