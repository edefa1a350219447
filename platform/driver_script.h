#pragma once
// The driver's script language: one command a line, parsed before anything runs.
//
//   wait MS              advance the clock by MS milliseconds (whole frames, rounded up)
//   tap X Y              a touch that begins and ends at content point (X, Y)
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
// by spaces or tabs; a NAME or FILE is the rest of the line, so it may contain spaces.
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace platform {

enum class ScriptOp { Wait, Tap, TapObject, Key, Type, Screenshot, DumpScene, Quit, Added };

struct ScriptCommand {
    ScriptOp op = ScriptOp::Quit;
    int line = 0;          // 1-based line number in the script
    double ms = 0;         // wait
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
