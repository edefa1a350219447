/*
 * Turns the program's arguments into a record of options, or into one line of error text. The
 * parser walks the list once, splits off a value written after '=', and lets the branch for that
 * flag ask for the value or refuse one. The first error ends the walk, and main() looks at the
 * error before it uses the options. The help is a separate fixed string, so a new flag needs both
 * a branch in the parser and its own lines in the help.
 */
#include "app/commandLine.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "res/appStoreIds.h"

namespace app {

// Options that no argument names keep the defaults of commandLineOptions, and a flag given twice
// keeps its last value: --seed 1 --seed 2 leaves 2. After an error the options read so far are
// still in the result, so a caller must test error first.
parsedCommandLine parseCommandLine(const std::vector<std::string>& arguments) {
    parsedCommandLine parsed;
    for (size_t i = 0; i < arguments.size(); ++i) {
        std::string flag = arguments[i];
        std::optional<std::string> inlineValue;
        // rfind with position 0 looks at the start of the text only, so '=' splits just the
        // arguments that begin with two dashes; -h=1 stays whole and ends as an unknown argument.
        // The first '=' is the border: --script=a=b.txt gives the flag --script and the value
        // a=b.txt.
        if (auto equals = flag.find('='); flag.rfind("--", 0) == 0 && equals != std::string::npos) {
            // The value is taken before flag is shortened, because the cut below drops it from
            // flag.
            inlineValue = flag.substr(equals + 1);
            flag = flag.substr(0, equals);
        }
        // Gives the current flag's value and moves i past it when it is an argument of its own, so
        // a branch may call this only once. With --seed 7 as the first two arguments, i goes from
        // 0 to 1 here and the loop goes on at 2; with --seed=7 it stays at 0. The next argument is
        // taken as it stands, even if it begins with dashes. The result is empty when the flag
        // comes last without a value.
        auto value = [&]() -> std::optional<std::string> {
            if (inlineValue) {
                return inlineValue;
            }
            if (i + 1 < arguments.size()) {
                return arguments[++i];
            }
            return std::nullopt;
        };
        // For the plain switches: --log=1 is an error, not another way to say yes. The branch
        // still sets its option, but the test at the end of the loop body then stops the parse.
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
                // The names in the message come from the store table, so they follow it when it
                // changes; the list of stores in the help text is typed out and has to be changed
                // by hand.
                std::string known;
                for (const std::string_view store : res::appStoreIds.all()) {
                    known += (known.empty() ? "" : ", ") + std::string(store);
                }
                parsed.error =
                    "--store needs one of " + known + (id ? ", not '" + *id + "'" : std::string());
            } else {
                parsed.options.store = *id;
            }
        } else if (flag == "--test-menu") {
            noValue();
            parsed.options.testMenu = true;
        } else if (flag == "--help" || flag == "-h") {
            // Help does not end the parse. A wrong argument after it is still an error, and main()
            // tests the error first, so --help --bogus prints the complaint and exits with 2.
            noValue();
            parsed.options.help = true;
        } else if (flag == "--script") {
            auto file = value();
            // Two cases are tested because --script as the last argument gives no value at all,
            // while --script= gives an empty one.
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
            // Both folder flags share this branch; flag holds the name for the message and also
            // picks which of the two fields the conditional expression below assigns to.
            auto folder = value();
            if (!folder || folder->empty()) {
                parsed.error = flag + " needs a folder";
            } else {
                (flag == "--resource-dir" ? parsed.options.resourceDir : parsed.options.dataDir) =
                    *folder;
            }
        } else if (flag == "--renderer") {
            auto name = value();
            // main() falls back to the automatic choice when a name gives no renderer kind, so a
            // misspelt name would go unnoticed if it were not stopped here.
            if (!name || (*name != "auto" && *name != "gpu" && *name != "software")) {
                parsed.error = "--renderer needs auto, gpu or software" +
                               (name ? ", not '" + *name + "'" : std::string());
            } else {
                parsed.options.renderer = *name;
            }
        } else if (flag == "--window") {
            auto text = value();
            int w = 0, h = 0;
            char extra = 0;
            // The %c catches anything after the height, so exactly two conversions means the whole
            // text was a size: 960x1440 gives 2, 960x1440p gives 3 and 960 gives 1. Each side must
            // lie between 1 and 16384.
            if (!text || std::sscanf(text->c_str(), "%dx%d%c", &w, &h, &extra) != 2 || w <= 0 ||
                h <= 0 || w > 16384 || h > 16384) {
                parsed.error = "--window needs a size such as 960x1440";
            } else {
                // Width and height are set together, as main() passes a size on only when it finds
                // both.
                parsed.options.windowWidth = w;
                parsed.options.windowHeight = h;
            }
        } else if (flag == "--seed") {
            auto text = value();
            if (!text || text->empty()) {
                parsed.error = "--seed needs a number";
            } else {
                // strtoull sets errno on overflow but does not clear it on success, so an old
                // value would look like a failure.
                errno = 0;
                char* end = nullptr;
                unsigned long long seed = std::strtoull(text->c_str(), &end, 10);
                // Each test stops a different input: errno a number too big for 64 bits, *end
                // trailing text as in 7x or no digits at all, and the last one 4294967296 and
                // above. The minus sign needs its own test because strtoull accepts it and wraps
                // around: -18446744073709551615 would come out as 1.
                if (errno != 0 || *end != '\0' || (*text)[0] == '-' || seed > 0xFFFFFFFFull) {
                    parsed.error =
                        "--seed needs a whole number from 0 to 4294967295, not '" + *text + "'";
                } else {
                    parsed.options.seed = static_cast<uint32_t>(seed);
                }
            }
        } else {
            // The argument is quoted as it was typed, since flag may have lost its '=' part; i
            // still points at it because no value was asked for on this path.
            parsed.error = "unknown argument '" + arguments[i] + "'";
        }
        // Tested after each argument, so the first mistake is the one reported and a later one
        // cannot replace it.
        if (parsed.error) {
            return parsed;
        }
    }
    return parsed;
}

// main() prints this to standard output for --help and to standard error after a wrong argument.
// The defaults and limits in it are plain text, not read from the code that applies them.
std::string commandLineHelp(const std::string& programName) {
    return "Usage: " + programName +
           " [flags]\n"
           "\n"
           "  --headless        no window (drawing goes to memory); time is virtual and moves "
           "only\n"
           "                    when a script waits. Without --script the script is read from\n"
           "                    standard input.\n"
           "  --script FILE     run a driver script, one command a line:\n"
           "                      wait MS              let MS milliseconds pass (at most "
           "86400000)\n"
           "                      tap X Y              tap content point (X, Y)\n"
           "                      tap-object NAME      tap the middle of the object named NAME\n"
           "                      key back             press and release a key (by name)\n"
           "                      screenshot FILE.png  save what is on screen\n"
           "                      dump-scene           print the display tree\n"
           "                      report LABEL         print LABEL, the texture bytes held and\n"
           "                                           the frames presented so far\n"
           "                      quit                 end the run\n"
           "                    the game's own commands:\n"
           "                      start-game MODE      open the game screen in MODE, no countdown\n"
           "                      solve [N], misspell  tap a right (N: its next N letters) or a\n"
           "                                           wrong word's tiles\n"
           "                      expect-games MODE N  fail unless N games of MODE are counted\n"
           "                      list-scenes          print every registered scene's name\n"
           "                      open-scene NAME [JSON]   go to a scene with parameters\n"
           "                      open-overlay NAME [JSON] show a scene as an overlay\n"
           "                      wait-scene NAME [MS] wait until NAME shows (at most MS ms,\n"
           "                                           default 10000)\n"
           "                      expect-text NAME = TEXT  fail unless object NAME shows TEXT\n"
           "                      compare-screenshot SHOT REF PERCENT\n"
           "                                           fail unless at most PERCENT % of the\n"
           "                                           pixels of two PNG files differ\n"
           "                    '#' starts a comment line. A malformed line is reported with\n"
           "                    its line number and the run exits with status 2, as it does\n"
           "                    for a script that cannot be read; a command that fails exits\n"
           "                    with status 1.\n"
           "  --resource-dir DIR\n"
           "                    read the game's resources from DIR (the folder that holds\n"
           "                    assets/) instead of $BTW_RESOURCE_DIR or the build folder\n"
           "  --data-dir DIR    keep the player's files in DIR/documents, DIR/caches and\n"
           "                    DIR/tmp instead of $BTW_DATA_DIR or the per-user folder\n"
           "  --build-config FILE\n"
           "                    read the build configuration (links, hosts, identifiers)\n"
           "                    from FILE instead of the one in the resource folder\n"
           "  --window WxH      window size in points (headless: pixels); default 480x720.\n"
           "                    960x1440 draws at two pixels per content unit (@2x images)\n"
           "  --renderer auto|gpu|software\n"
           "                    how the window is drawn: gpu uses the accelerated renderer\n"
           "                    (software if none works), software draws with SDL's software\n"
           "                    renderer into the window's memory and loads no GL; auto (the\n"
           "                    default) is gpu when a GPU render node (/dev/dri/renderD*)\n"
           "                    exists, else software. SDL_RENDER_DRIVER and\n"
           "                    SDL_FRAMEBUFFER_ACCELERATION in the environment win over it\n"
           "  --seed N          seed the random generator with N instead of the calendar time\n"
           "  --log             turn logging on\n"
           "  --store ID        run as the build for store ID: iOS, google (the default),\n"
           "                    amazon, nook, androidOther or windowsPhone\n"
           "  --no-ads          no ads in this run: no banner band, no interstitials\n"
           "  --test-menu       show the main menu's test shortcuts (games without countdown,\n"
           "                    the game over, a word's definition)\n"
           "  --help, -h        show this text\n";
}

}  // namespace app
