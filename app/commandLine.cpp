/*
 * Turns the program's arguments into an options record or a one-line error, and renders the lists
 * of flags and script commands as strings in three forms: terminal help, Markdown tables and roff
 * sections. Parsing goes left to right and stops at the first error, which the caller has to test
 * before using the options. The rendering functions walk two constant row lists, with separate
 * helpers for what each form treats as special: column widths, table pipes, roff escapes. The
 * parser does not consult those lists, so a flag lives in two places, a branch in the parser and a
 * row in the table, and both must change together.
 */
#include "app/commandLine.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "res/appStoreIds.h"

namespace app {

namespace {

// One side of --window: decimal digits only (no sign, blank or exponent), read without
// overflow, within the sane range.
std::optional<int> windowSide(std::string_view text) {
    // Five characters hold at most 99999, so the sum below cannot overflow an int, and the upper
    // limit 16384 still fits. The test counts characters, not value: "00032" is read as 32 while
    // "000032" is refused.
    if (text.empty() || text.size() > 5) {
        return std::nullopt;
    }
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    if (value < kMinWindowSide || value > kMaxWindowSide) {
        return std::nullopt;
    }
    return value;
}

// Splits at the first 'x', lower case only, and leaves everything else to windowSide. "960x1440"
// gives 960 and 1440. "x1440" and "960x" fail on an empty side, and "960x1440x2" fails because the
// second side, "1440x2", holds a non-digit.
std::optional<std::pair<int, int>> windowSize(const std::string& text) {
    const auto x = text.find('x');
    if (x == std::string::npos) {
        return std::nullopt;
    }
    const auto w = windowSide(std::string_view(text).substr(0, x));
    const auto h = windowSide(std::string_view(text).substr(x + 1));
    if (!w || !h) {
        return std::nullopt;
    }
    return std::pair{*w, *h};
}

}  // namespace

// Handles one flag per turn of the loop; a flag that takes its value from the next argument moves
// the index past it. When a flag is repeated the later one wins: "--seed 1 --seed 2" leaves 2. On
// an error the options set so far stay in the result.
parsedCommandLine parseCommandLine(const std::vector<std::string>& arguments) {
    parsedCommandLine parsed;
    for (size_t i = 0; i < arguments.size(); ++i) {
        std::string flag = arguments[i];
        std::optional<std::string> inlineValue;
        // Only the first '=' splits, so a value may hold more of them: "--script=a=b" names the
        // file "a=b". Arguments without the leading "--" are left whole, which makes "-h=man" an
        // unknown argument.
        if (auto equals = flag.find('='); flag.rfind("--", 0) == 0 && equals != std::string::npos) {
            inlineValue = flag.substr(equals + 1);
            flag = flag.substr(0, equals);
        }
        // Gives the value after '=' if there is one, else consumes the next argument whatever it
        // looks like. Each call without an inline value advances the index, so a branch must call
        // it once and keep the result. "--script=" yields an empty string rather than nothing,
        // which is why the callers test for both.
        auto value = [&]() -> std::optional<std::string> {
            if (inlineValue) {
                return inlineValue;
            }
            if (i + 1 < arguments.size()) {
                return arguments[++i];
            }
            return std::nullopt;
        };
        // Refuses "--log=1", and also "--log=", since an empty inline value still counts as one.
        // The branch goes on to set its option, which does no harm because the error check at the
        // end of the loop ends the parse.
        auto noValue = [&] {
            if (inlineValue) {
                parsed.error = flag + " takes no value";
            }
        };
        if (flag == "--headless") {
            noValue();
            parsed.options.headless = true;
        } else if (flag == "--log") {
            noValue();
            parsed.options.log = true;
        } else if (flag == "--no-ads") {
            noValue();
            parsed.options.noAds = true;
        } else if (flag == "--store") {
            auto id = value();
            if (!id || !res::appStoreIds.contains(*id)) {
                std::string known;
                for (const std::string_view store : res::appStoreIds.all()) {
                    known += (known.empty() ? "" : ", ") + std::string(store);
                }
                // The "not '...'" part is added only when a value was given; with the value
                // missing altogether there is nothing to quote.
                parsed.error =
                    "--store needs one of " + known + (id ? ", not '" + *id + "'" : std::string());
            } else {
                parsed.options.store = *id;
            }
        } else if (flag == "--fullscreen") {
            noValue();
            parsed.options.fullscreen = true;
        } else if (flag == "--test-menu") {
            noValue();
            parsed.options.testMenu = true;
        } else if (flag == "--help" || flag == "-h") {
            using format = commandLineOptions::helpFormat;
            // The form is accepted only after '=', because --help can stand alone and must not
            // swallow the argument that follows. So "--help man" sets the text form and then fails
            // on "man" as an unknown argument.
            if (inlineValue && *inlineValue != "markdown" && *inlineValue != "man") {
                parsed.error = "--help takes no value but markdown or man";
            }
            parsed.options.help = true;
            parsed.options.helpAs = !inlineValue            ? format::text
                                    : *inlineValue == "man" ? format::man
                                                            : format::markdown;
        } else if (flag == "--script") {
            auto file = value();
            if (!file || file->empty()) {
                parsed.error = "--script needs a file";
            } else {
                parsed.options.script = *file;
            }
        } else if (flag == "--build-config") {
            auto file = value();
            if (!file || file->empty()) {
                parsed.error = "--build-config needs a file";
            } else {
                parsed.options.buildConfig = *file;
            }
        } else if (flag == "--resource-dir" || flag == "--data-dir") {
            auto folder = value();
            if (!folder || folder->empty()) {
                // The flag was cut at '=' above, so the message names it without its value for
                // either of the two folders.
                parsed.error = flag + " needs a folder";
            } else {
                (flag == "--resource-dir" ? parsed.options.resourceDir : parsed.options.dataDir) =
                    *folder;
            }
        } else if (flag == "--renderer") {
            auto name = value();
            if (!name || (*name != "auto" && *name != "gpu" && *name != "software")) {
                parsed.error = "--renderer needs auto, gpu or software" +
                               (name ? ", not '" + *name + "'" : std::string());
            } else {
                parsed.options.renderer = *name;
            }
        } else if (flag == "--window") {
            auto text = value();
            // A missing value and a malformed one both end up as an empty size and share one
            // message. Width and height are then set together, never one without the other.
            const auto size = text ? windowSize(*text) : std::nullopt;
            if (!size) {
                parsed.error = "--window needs a size such as 960x1440, each side from " +
                               std::to_string(kMinWindowSide) + " to " +
                               std::to_string(kMaxWindowSide) +
                               (text ? ", not '" + *text + "'" : std::string());
            } else {
                parsed.options.windowWidth = size->first;
                parsed.options.windowHeight = size->second;
            }
        } else if (flag == "--seed") {
            auto text = value();
            if (!text || text->empty()) {
                parsed.error = "--seed needs a number";
            } else {
                // strtoull reports overflow only through errno and does not clear it on success,
                // so a value left by an earlier call would be taken for a failure here.
                errno = 0;
                char* end = nullptr;
                unsigned long long seed = std::strtoull(text->c_str(), &end, 10);
                // strtoull stops quietly at the first character it cannot use, so "12ab" and "abc"
                // are caught by what is left at the end pointer. It also accepts a minus sign and
                // negates in unsigned arithmetic, hence the test of the first character: "-0"
                // would otherwise pass as 0. The last test keeps the cast to 32 bits lossless;
                // 4294967296 is the first number refused.
                if (errno != 0 || *end != '\0' || (*text)[0] == '-' || seed > 0xFFFFFFFFull) {
                    parsed.error =
                        "--seed needs a whole number from 0 to 4294967295, not '" + *text + "'";
                } else {
                    parsed.options.seed = static_cast<uint32_t>(seed);
                }
            }
        } else {
            // Quotes the argument as it was typed, with its "=value" part. The index still points
            // at it because this branch never asks for a value.
            parsed.error = "unknown argument '" + arguments[i] + "'";
        }
        // The one exit for the errors of all the branches above. A branch only has to set the
        // error; a new one needs no return of its own.
        if (parsed.error) {
            return parsed;
        }
    }
    return parsed;
}

namespace {

// One row per flag, in the order --help and the README show them. Text between backquotes is
// code: the README keeps the quotes, the terminal drops them. To add a flag, add its row here and
// run scripts/readme-flags.sh so the README's table follows.
const std::vector<commandLineRow> kFlags = {
    {"--headless",
     "no window (drawing goes to memory); time is virtual and moves only when a script waits. "
     "Without `--script` the script is read from standard input"},
    {"--script FILE",
     "run a driver script, one command a line (the commands are listed below). '#' starts a "
     "comment line. A malformed line is reported with its line number and the run exits with "
     "status 2, as it does for a script that cannot be read; a command that fails exits with "
     "status 1"},
    {"--window WxH",
     "window size in points (headless: pixels), default `480x720`. Any size and shape: the "
     "640 x 960 content keeps its shape in the middle and the screen's background fills the bars "
     "beside it, also while the window is resized. From `960x1440` (1.5 pixels per content unit) "
     "the @2x images are drawn"},
    {"--fullscreen",
     "the window covers the whole screen (as on a phone); the content keeps its shape, "
     "letter-boxed into the screen as into any window. No effect with `--headless`"},
    {"--renderer auto|gpu|software",
     "how the window is drawn: `gpu` is the accelerated renderer (software if none works); "
     "`software` is SDL's software renderer drawing into the window's memory, with no GL loaded; "
     "`auto` (the default) is `gpu` when the machine has a GPU render node (`/dev/dri/renderD*`), "
     "else `software`. `SDL_RENDER_DRIVER` and `SDL_FRAMEBUFFER_ACCELERATION` in the environment "
     "win over it; `--log` shows the choice"},
    {"--seed N", "seed the random generator with N instead of the calendar time"},
    {"--log",
     "turn logging on for this run (it is off in the shipped configuration); it also shows what "
     "the sound and window-system libraries print"},
    {"--test-menu",
     "show the main menu's test shortcuts: games without the countdown, the game-over screen "
     "with a new best, a random word's definition"},
    {"--resource-dir DIR",
     "read the game's resources from DIR (the folder that holds `assets/`) instead of "
     "`$BTW_RESOURCE_DIR` or the build folder"},
    {"--data-dir DIR",
     "keep the player's files in DIR/documents, DIR/caches and DIR/tmp instead of "
     "`$BTW_DATA_DIR` or the per-user folder"},
    {"--build-config FILE",
     "read the build configuration (links, hosts, identifiers) from FILE instead of the one in "
     "the resource folder"},
    {"--store ID",
     "run as the build for store ID (`iOS`, `google` (the default), `amazon`, `nook`, "
     "`androidOther`, `windowsPhone`), so every store-dependent path can be tried on the desktop"},
    {"--no-ads", "no ads in this run: no banner band across the top, no interstitials"},
    {"--help, -h",
     "show this text (`--help=markdown`: the README's tables of flags and commands; "
     "`--help=man`: the manual page's)"},
};

// The same helpers lay out these names as those of the flags, so spacing matters: a single space
// parts a command from its values, and ", " would be taken as the gap between two separate names.
const std::vector<commandLineRow> kScriptCommands = {
    {"wait MS", "let MS milliseconds pass (at most 86400000)"},
    {"tap X Y", "tap content point (X, Y)"},
    {"tap-object NAME", "tap the middle of the object named NAME"},
    {"key NAME", "press and release a key by name: `back`, `tab`, `enter`, `space`, `up`, ..."},
    {"type TEXT", "press a key for each letter, digit or space of TEXT, one frame each"},
    {"screenshot FILE.png", "save what is on screen"},
    {"dump-scene", "print the display tree (names, kinds, bounds)"},
    {"report LABEL",
     "print LABEL, the texture bytes held, the frames presented so far, the process's CPU and "
     "real time, resident memory and its peak"},
    {"quit", "end the run"},
    {"start-game MODE", "the player bot: open the game screen in MODE, no countdown"},
    {"solve [N]", "the player bot: tap a right word's tiles (N: only its next N letters)"},
    {"solve keys", "the player bot: type a right word on the keyboard, a letter key each"},
    {"misspell", "the player bot: tap a wrong word's tiles"},
    {"expect-games MODE N", "fail unless N games of MODE are counted"},
    {"list-scenes", "print every registered scene's name"},
    {"open-scene NAME [JSON]", "go to a scene, with parameters"},
    {"open-overlay NAME [JSON]", "show a scene as an overlay"},
    {"wait-scene NAME [MS]", "wait until NAME shows (at most MS ms, default 10000)"},
    {"expect-text NAME = TEXT", "fail unless object NAME shows TEXT"},
    {"expect-focus NAME", "fail unless the keyboard focus is on the control named NAME"},
    {"compare-screenshot SHOT REF PERCENT",
     "fail unless at most PERCENT % of the pixels of two PNG files differ"},
};

// Has to run before the text is wrapped; otherwise the dropped quotes would still count towards
// the line width and lines would break too early.
std::string withoutBackquotes(std::string_view text) {
    std::string plain;
    for (char c : text) {
        if (c != '`') {
            plain += c;
        }
    }
    return plain;
}

// `text` word-wrapped to `width` columns, every line after the first indented by `indent`.
std::string wrapped(const std::string& text, size_t indent, size_t width) {
    std::string out;
    // Starts at the indent because the caller has already written that many columns on the first
    // line.
    size_t column = indent;
    size_t start = 0;
    bool first = true;
    while (start < text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string word = text.substr(start, end - start);
        // The 1 is the space before the word. With a width of 79 and the column at 70, a word of 8
        // letters still fits (70 + 1 + 8 = 79) and one of 9 moves to the next line. A word wider
        // than the whole line is not split; it stands on a line by itself and runs over.
        if (!first && column + 1 + word.size() > width) {
            out += "\n" + std::string(indent, ' ');
            column = indent;
            // Marks the next word as the first of its line, so no space is put before it and it
            // cannot trigger a second break.
            first = true;
        }
        if (!first) {
            out += ' ';
            ++column;
        }
        out += word;
        column += word.size();
        first = false;
        start = end + 1;
    }
    return out;
}

// The name goes in the left column and the text starts at textIndent. The text is padded or broken
// to that column before wrapped() is called, which relies on it.
void appendRows(std::string& out, const std::vector<commandLineRow>& rows, size_t nameIndent,
                size_t textIndent) {
    constexpr size_t kWidth = 79;
    for (const commandLineRow& row : rows) {
        const std::string name = std::string(nameIndent, ' ') + std::string(row.name);
        out += name;
        // At least two spaces must part name and text, else the text starts on the next line. With
        // indents 2 and 20, "--window WxH" takes 14 columns and gets 6 spaces, while
        // "--build-config FILE" takes 21 and gets a line of its own. The test also keeps the
        // unsigned subtraction below from wrapping round.
        if (name.size() + 2 > textIndent) {
            out += "\n" + std::string(textIndent, ' ');
        } else {
            out += std::string(textIndent - name.size(), ' ');
        }
        out += wrapped(withoutBackquotes(row.text), textIndent, kWidth) + "\n";
    }
}

// A bare '|' would end the table cell, even inside a code span, so "auto|gpu|software" needs its
// pipes escaped. Backquotes pass through, as Markdown reads them as code.
std::string markdownCell(std::string_view text) {
    std::string cell;
    for (char c : text) {
        if (c == '|') {
            cell += "\\|";
        } else {
            cell += c;
        }
    }
    return cell;
}

std::string markdownCode(std::string_view name) {
    // "--help, -h" is two flags: each its own code span.
    std::string code;
    size_t start = 0;
    // For "--help, -h" the first piece ends at 6 and the second starts at 8, giving two spans.
    // After the last piece, start becomes the length plus 2, which ends the loop.
    while (start <= name.size()) {
        size_t end = name.find(", ", start);
        if (end == std::string_view::npos) {
            end = name.size();
        }
        code += (code.empty() ? "`" : ", `") + markdownCell(name.substr(start, end - start)) + "`";
        start = end + 2;
    }
    return code;
}

// Roff text: backslashes and hyphens escaped, code between backquotes in bold. A row's text
// starts with \& so that a leading '.' or '\'' is never read as a request.
std::string roffText(std::string_view text) {
    std::string out;
    bool code = false;
    for (char c : text) {
        if (c == '`') {
            // Backquotes come in pairs: the first switches to bold, the second back to the roman
            // font.
            out += code ? "\\fR" : "\\fB";
            code = !code;
        } else if (c == '\\') {
            // A raw backslash would begin a roff escape; \e prints one instead.
            out += "\\e";
        } else if (c == '-') {
            // A plain '-' may be typeset as a typographic hyphen, and a flag copied from the page
            // would then not work; \- gives the minus sign.
            out += "\\-";
        } else {
            out += c;
        }
    }
    // An unpaired backquote would otherwise leave the rest of the page in bold.
    if (code) {
        out += "\\fR";
    }
    return out;
}

// A row's name: the flags and command words in bold, their values in italics.
std::string roffName(std::string_view name) {
    std::string out;
    size_t start = 0;
    bool firstWord = true;
    while (start < name.size()) {
        size_t end = name.find(' ', start);
        if (end == std::string_view::npos) {
            end = name.size();
        }
        std::string_view word = name.substr(start, end - start);
        // A value is any word after the first that neither starts with '-' nor is a lone '='.
        // "--window WxH" gives a bold flag and an italic WxH; in "expect-text NAME = TEXT" the '='
        // is typed as it stands, so it stays bold.
        const bool isValue = !firstWord && !word.starts_with("-") && word != "=";
        out += (out.empty() ? "" : " ") + std::string(isValue ? "\\fI" : "\\fB") + roffText(word) +
               "\\fR";
        // A trailing comma means another name follows, so the next word counts as a first word
        // again.
        firstWord = word.ends_with(",");
        start = end + 1;
    }
    return out;
}

// After .TP roff takes the next line as the tag and what follows as its indented text, so the name
// must stay on one line. Requests count only at the start of a line, which is why each row ends
// with a line break and the text appended before the first row must too.
void appendRoffRows(std::string& out, const std::vector<commandLineRow>& rows) {
    for (const commandLineRow& row : rows) {
        out += ".TP\n" + roffName(row.name) + "\n\\&" + roffText(row.text) + "\n";
    }
}

}  // namespace

// The reference stays valid for the whole run, and the rows view string literals. The list is
// filled during static initialization, so it must not be read from another source file's static
// initializers, whose order is not fixed.
const std::vector<commandLineRow>& commandLineFlags() {
    return kFlags;
}

const std::vector<commandLineRow>& scriptCommandRows() {
    return kScriptCommands;
}

// The second table has the wider name column, 30 against 20, because script commands with their
// values run longer. That leaves 49 columns for their text and 59 for that of the flags.
std::string commandLineHelp(const std::string& programName) {
    std::string out = "Usage: " + programName + " [flags]\n\n";
    appendRows(out, kFlags, 2, 20);
    out += "\nScript commands (--script):\n";
    appendRows(out, kScriptCommands, 2, 30);
    return out;
}

std::string commandLineMarkdown() {
    std::string out = "| flag | what |\n|---|---|\n";
    for (const commandLineRow& row : kFlags) {
        out += "| " + markdownCode(row.name) + " | " + markdownCell(row.text) + " |\n";
    }
    // The leading blank line ends the first table; without it these lines would be read as more
    // rows of it.
    out += "\n| script command | what |\n|---|---|\n";
    for (const commandLineRow& row : kScriptCommands) {
        out += "| " + markdownCode(row.name) + " | " + markdownCell(row.text) + " |\n";
    }
    return out;
}

std::string commandLineManPage() {
    std::string out = ".SH OPTIONS\n";
    appendRoffRows(out, kFlags);
    // This sentence does not go through roffText, so its font changes and escaped hyphens are
    // written by hand.
    out +=
        ".SH SCRIPT COMMANDS\n"
        "The commands of a driver script (\\fB\\-\\-script\\fR), one a line:\n";
    appendRoffRows(out, kScriptCommands);
    return out;
}

}  // namespace app
