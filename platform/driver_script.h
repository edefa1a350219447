#pragma once
// The driver's script language: one command a line, parsed before anything runs.
//
//   wait MS              advance the clock by MS milliseconds (whole frames, rounded up); MS is
//                        a whole number from 0 to kMaxWaitMs (24 hours)
//   tap X Y              a touch that begins and ends at content point (X, Y); X and Y are
//                        plain decimal numbers ("12", "-3.5") of at most kMaxCoordinate
//   tap-object NAME      a tap at the centre of the screen bounds of the object named NAME
//   key back             a key press ("down" then "up") of the named key
//   type TEXT            a key press for each letter, digit or space of TEXT, one frame each
//   screenshot FILE.png  draws a frame and saves it as a PNG file
//   dump-scene           prints the display tree (names, kinds, bounds)
//   quit                 ends the run
//
//   NAME ARGUMENTS       a command the program added (ScriptRunner::Options::commands); its
//                        arguments are the rest of the line, checked by its handler
//
// Blank lines and lines whose first non-blank character is '#' are skipped. Words are separated
// by spaces or tabs; a NAME or FILE is the rest of the line, so it may contain spaces. A UTF-8
// byte-order mark at the very start is skipped. Numbers are written in plain decimal only: no
// exponents, hexadecimal, signs on waits, "inf" or "nan".
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The longest wait one command may ask for: 24 hours of (virtual) time.
inline constexpr std::int64_t kMaxWaitMs = 24LL * 60 * 60 * 1000;
// The largest magnitude of a tap coordinate, in content units.
inline constexpr double kMaxCoordinate = 1'000'000;
// Problem reports quote what the script said in at most this many characters.
inline constexpr std::size_t kMaxEchoChars = 80;

// `text` as a problem report quotes it: bytes outside printable ASCII as '?', and cut to
// kMaxEchoChars characters (the last three "...") when longer.
std::string echoForReport(std::string_view text);

enum class ScriptOp { Wait, Tap, TapObject, Key, Type, Screenshot, DumpScene, Report, Quit, Added };

struct ScriptCommand {
    ScriptOp op = ScriptOp::Quit;
    int line = 0;          // 1-based line number in the script
    std::int64_t ms = 0;   // wait
    float x = 0, y = 0;    // tap
    std::string argument;  // tap-object name, key name, typed text, screenshot file, or the
                           // arguments of an added command
    std::string name;      // an added command's name
};

struct ScriptError {
    int line = 0;
    std::string message;
    // "line N: message"
    std::string describe() const;
};

struct ParsedScript {
    std::vector<ScriptCommand> commands;
    std::optional<ScriptError> error;  // set: the script must not run
};

// Parses a whole script; stops at the first malformed line. `added` names the commands the
// program added; any other unknown word is malformed.
ParsedScript parseScript(const std::string& text, const std::set<std::string>& added = {});

}  // namespace platform
