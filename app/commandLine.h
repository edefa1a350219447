#pragma once
// The program's command line.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

// The sides --window accepts, in points: below the smallest nothing of the content is
// legible, beyond the largest no display or texture reaches.
inline constexpr int kMinWindowSide = 32;
inline constexpr int kMaxWindowSide = 16384;

struct commandLineOptions {
    bool headless = false;                   // no window, virtual clock
    std::optional<std::string> script;       // driver script to run
    std::optional<uint32_t> seed;            // default: the calendar time in seconds
    std::optional<std::string> resourceDir;  // read-only resources; default: platform/files.h
    std::optional<std::string> dataDir;      // the player's files; default: platform/files.h
    // The build-configuration file; default: the one in the resource directory.
    std::optional<std::string> buildConfig;
    std::string renderer = "auto";   // --renderer auto|gpu|software (platform/renderer.h)
    std::optional<int> windowWidth;  // --window WxH; default: appPlatform's
    std::optional<int> windowHeight;
    bool fullscreen = false;       // --fullscreen: the window covers the screen
    std::string store = "google";  // the store this run targets (res::appStoreIds)
    bool noAds = false;            // ads off for this run
    bool log = false;              // logging on
    bool testMenu = false;         // the main menu's test shortcuts for this run
    bool help = false;
    // How --help prints the table: for a terminal, as the README's Markdown tables
    // (--help=markdown) or as the manual page's roff sections (--help=man).
    enum class helpFormat { text, markdown, man };
    helpFormat helpAs = helpFormat::text;
};

struct parsedCommandLine {
    commandLineOptions options;
    std::optional<std::string> error;  // set: the program must not start
};

// Arguments without the program name. Flags take their value as the next argument or after '='
// (--seed 7, --seed=7).
parsedCommandLine parseCommandLine(const std::vector<std::string>& arguments);

// One flag or script command as --help and the README's tables show it: its name with its
// values ("--window WxH") and what it does (text between backquotes is code).
struct commandLineRow {
    std::string_view name;
    std::string_view text;
};
const std::vector<commandLineRow>& commandLineFlags();
const std::vector<commandLineRow>& scriptCommandRows();

// The --help text: every flag and script command, wrapped for a terminal.
std::string commandLineHelp(const std::string& programName);
// The same rows as the README's two Markdown tables (--help=markdown).
std::string commandLineMarkdown();
// The same rows as the OPTIONS and SCRIPT COMMANDS sections of the manual page, in roff
// (--help=man; packaging/brisk-tile-words.6.in is the rest of the page).
std::string commandLineManPage();

}  // namespace app
