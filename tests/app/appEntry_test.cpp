/*
 * Checks the app's start-up, its display settings and its command line. The start-up tests boot
 * the entry on a headless runtime with a fixed calendar time, then push key events and advance
 * frames by hand, because the effects are looked at only after a frame has run. The remaining
 * tests need no runtime: they call the settings, the argument parser and the help writers directly
 * and compare what comes back.
 */
#include "app/appEntry.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/commandLine.h"
#include "platform/keys.h"
#include "platform/random.h"
#include "platform/runtime.h"
#include "platform/scenes.h"
#include "platform/system_ui.h"

namespace {

// Boots the entry the way a program would, with a plain scene in place of the real splash. The log
// callback keeps `this`, so the object has to stay where it was built for as long as the entry can
// log.
struct Started {
    explicit Started(std::optional<uint32_t> seed) {
        platform::Runtime::Options options;
        auto clockOptions = platform::VirtualClock::Options{};
        // A fixed calendar time makes the seed predictable when none is given. The value fits into
        // the 32 bits of a seed, so it can be compared whole.
        clockOptions.calendarStartSeconds = 1'765'432'100;
        options.clock = std::make_shared<platform::VirtualClock>(clockOptions);
        options.headless = true;
        options.seed = seed;
        runtime = std::make_unique<platform::Runtime>(options);
        keys = std::make_unique<platform::KeyDispatcher>(platform::KeyDispatcher::Options{});
        scenes = std::make_unique<platform::SceneManager>(
            platform::SceneManager::Options{.runtime = runtime.get()});
        // A plain first scene: what the entry does does not depend on the scene it opens.
        scenes->registerScene("scene_splash", [] { return std::make_unique<platform::Scene>(); });
        app::appEntry::Options entryOptions;
        entryOptions.runtime = runtime.get();
        entryOptions.scenes = scenes.get();
        entryOptions.keys = keys.get();
        entryOptions.router.log = [this](const std::string& line) { lines.push_back(line); };
        entry = std::make_unique<app::appEntry>(entryOptions);
        // Start from a visible status bar, so that finding it hidden later proves that the
        // start-up hid it.
        platform::setStatusBarHidden(false);
        // This draw has to come before start(). If the start-up seeded again with the same value,
        // the next draw would repeat this one instead of being the second of the sequence.
        firstDraw = runtime->random().next();
        entry->start();
    }
    // The entry was given raw pointers to the other three objects, and the scene manager one to
    // the runtime, so each user goes before what it points to.
    ~Started() {
        entry.reset();
        scenes.reset();
        keys.reset();
        runtime.reset();
    }
    std::vector<std::string> lines;
    uint32_t firstDraw = 0;  // drawn before the start-up
    std::unique_ptr<platform::Runtime> runtime;
    std::unique_ptr<platform::KeyDispatcher> keys;
    std::unique_ptr<platform::SceneManager> scenes;
    std::unique_ptr<app::appEntry> entry;
};

TEST(AppEntry, StartUpKeepsTheOneSeedHidesTheStatusBarInstallsTheKeyHandlerAndOpensTheSplash) {
    Started app(std::nullopt);
    // Seeded once, by the runtime, with the calendar time in whole seconds: the start-up does not
    // seed again, so the draws go on where they were.
    EXPECT_EQ(app.runtime->seedUsed(), 1'765'432'100u);
    // A second generator with the same seed replays the sequence. Its first draw has to match the
    // one made before the start-up and its second the one made after, so the order of these two
    // checks matters.
    platform::Random expected(1'765'432'100u);
    EXPECT_EQ(app.firstDraw, expected.next());
    EXPECT_EQ(app.runtime->random().next(), expected.next());
    EXPECT_TRUE(platform::isStatusBarHidden());

    // The splash is fully on screen after the first frame: no effect.
    app.runtime->advanceFrames(1);
    EXPECT_EQ(app.scenes->getSceneName(platform::SceneSlot::current), "scene_splash");
    platform::Scene* splash = app.scenes->getScene("scene_splash");
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(splash->view().isVisible);
    EXPECT_EQ(splash->view().alpha, 1.0f);
    EXPECT_FALSE(app.scenes->isChanging());

    // The router hears every key; the splash has no onBackKey, so the platform's default back
    // handling runs and the app leaves.
    SDL_Event event{};
    // Only the type and the key symbol are filled in; the rest stays zero. The same event is used
    // again below with another key.
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = SDLK_VOLUMEUP;
    app.runtime->pushEvent(event);
    app.runtime->advanceFrames(1);
    EXPECT_FALSE(app.runtime->quitRequested());
    // The escape key stands for the back key here: the log line checked below calls it 'back'.
    event.key.keysym.sym = SDLK_ESCAPE;
    app.runtime->pushEvent(event);
    app.runtime->advanceFrames(1);
    EXPECT_TRUE(app.runtime->quitRequested());
    // At least three lines must exist before they are indexed. The one between the two key lines
    // is not checked.
    ASSERT_GE(app.lines.size(), 3u);
    EXPECT_EQ(app.lines[0], "INFO: main.cpp-onKeyEvent()-- Key 'volumeUp' was pressed down");
    EXPECT_EQ(app.lines[2], "INFO: main.cpp-onKeyEvent()-- Key 'back' was pressed down");
}

TEST(AppEntry, AGivenSeedWinsOverTheCalendar) {
    // The fixture still sets the calendar time, so a seed of 7 shows that the option was preferred
    // to the clock.
    Started app(7u);
    platform::Random expected(7u);
    EXPECT_EQ(app.runtime->seedUsed(), 7u);
    EXPECT_EQ(app.firstDraw, expected.next());
}

TEST(AppEntry, DisplaySettingsAreTheUprightLetterBox) {
    platform::ContentSettings settings = app::displaySettings();
    EXPECT_EQ(settings.width, 640);
    EXPECT_EQ(settings.height, 960);
    EXPECT_EQ(settings.framesPerSecond, 60);
    // Each threshold belongs to the larger variant: 1.5 already selects @2x and 3.5 already
    // selects @4x, while values just below stay with the smaller one.
    EXPECT_STREQ(platform::imageSuffixFor(1.49, settings), "");
    EXPECT_STREQ(platform::imageSuffixFor(1.5, settings), "@2x");
    EXPECT_STREQ(platform::imageSuffixFor(3.49, settings), "@2x");
    EXPECT_STREQ(platform::imageSuffixFor(3.5, settings), "@4x");
    // A wide window: the content in the middle, a bar of 320 units on each side.
    platform::Letterbox box = platform::computeLetterbox(1280, 960, 1280, 960, settings);
    // The height limits the scale: 960 / 960 is 1, while the width would allow 1280 / 640 = 2. At
    // scale 1 the content is 640 wide, which leaves (1280 - 640) / 2 = 320 on the left.
    EXPECT_DOUBLE_EQ(box.scale, 1.0);
    EXPECT_DOUBLE_EQ(box.contentWidth, 640);
    EXPECT_DOUBLE_EQ(box.contentHeight, 960);
    EXPECT_DOUBLE_EQ(box.originX, 320);
}

TEST(CommandLine, FlagsAndTheirValues) {
    // Values are given both as a separate argument and after an equals sign. The arguments arrive
    // already split, so a value with a space in it stays whole.
    auto parsed = app::parseCommandLine(
        {"--headless", "--script", "a b.script", "--seed=42", "--log", "--resource-dir", "build/x",
         "--data-dir=my data", "--build-config", "loopback.json", "--store", "windowsPhone",
         "--no-ads", "--renderer", "software", "--fullscreen"});
    // The message dereferences the error only when the assertion fails, which is exactly when
    // there is one.
    ASSERT_FALSE(parsed.error) << *parsed.error;
    EXPECT_TRUE(parsed.options.headless);
    EXPECT_EQ(parsed.options.script, "a b.script");
    EXPECT_EQ(parsed.options.seed, 42u);
    EXPECT_TRUE(parsed.options.log);
    EXPECT_FALSE(parsed.options.help);
    EXPECT_EQ(parsed.options.resourceDir, "build/x");
    EXPECT_EQ(parsed.options.dataDir, "my data");
    EXPECT_EQ(parsed.options.buildConfig, "loopback.json");
    EXPECT_EQ(parsed.options.store, "windowsPhone");
    EXPECT_TRUE(parsed.options.noAds);
    EXPECT_EQ(parsed.options.renderer, "software");
    EXPECT_TRUE(parsed.options.fullscreen);

    // With no arguments the optional settings stay empty, so a caller can tell "not given" from a
    // value, while store and renderer have real defaults.
    auto defaults = app::parseCommandLine({});
    EXPECT_FALSE(defaults.error);
    EXPECT_FALSE(defaults.options.headless);
    EXPECT_FALSE(defaults.options.seed);
    EXPECT_FALSE(defaults.options.script);
    EXPECT_FALSE(defaults.options.resourceDir);
    EXPECT_FALSE(defaults.options.dataDir);
    EXPECT_FALSE(defaults.options.buildConfig);
    EXPECT_EQ(defaults.options.store, "google");
    EXPECT_FALSE(defaults.options.noAds);
    EXPECT_EQ(defaults.options.renderer, "auto");
    EXPECT_FALSE(defaults.options.fullscreen);
    // The largest 32-bit seed is accepted; one more, 4294967296, is among the refused arguments of
    // the next test.
    EXPECT_EQ(app::parseCommandLine({"--seed", "4294967295"}).options.seed, 4294967295u);
}

TEST(CommandLine, BadArgumentsAreRefusedWithAReason) {
    // The cases cover a missing value, an empty value after the equals sign, a value for a flag
    // that takes none, an unknown flag, a stray word, and seeds that are negative, partly numeric
    // or too large. Store names are case-sensitive: "google" is the default, "Google" is refused.
    const std::vector<std::vector<std::string>> bad = {
        {"--seed"},       {"--seed", "-1"},      {"--seed", "12x"},   {"--seed", "4294967296"},
        {"--script"},     {"--script="},         {"--headless=yes"},  {"--fast"},
        {"level.script"}, {"--data-dir"},        {"--resource-dir="}, {"--build-config"},
        {"--store"},      {"--store", "Google"}, {"--store="},        {"--no-ads=1"},
        {"--renderer"},   {"--renderer", "GL"},  {"--fullscreen=1"},
    };
    // front() needs a first element, so a case without arguments cannot be added to this list.
    for (const auto& arguments : bad) {
        auto parsed = app::parseCommandLine(arguments);
        EXPECT_TRUE(parsed.error) << arguments.front();
    }
    // The reason has to quote the offending flag.
    EXPECT_NE(app::parseCommandLine({"--fast"}).error->find("--fast"), std::string::npos);
}

TEST(CommandLine, WindowSizesOutsideTheSaneRangeAreRefusedNeverWrapped) {
    struct Case {
        const char* text;
        int w = 0, h = 0;  // 0: refused
    };
    // Both ends of the range are valid, and 31 and 16385 lie just outside. 4294967396 is 2^32 +
    // 100: cut to 32 bits it would become the valid size 100, so the range has to be checked
    // before the number is narrowed. The separator is a small x, and signs, spaces and exponents
    // are refused.
    const Case cases[] = {
        {"960x1440", 960, 1440},
        {"32x16384", 32, 16384},
        {"4294967396x100"},
        {"100x4294967396"},
        {"-100x100"},
        {"+100x100"},
        {"31x100"},
        {"100x16385"},
        {"0x0"},
        {"100x"},
        {"x100"},
        {"100x100x"},
        {" 100x100"},
        {"100 x100"},
        {"1e3x100"},
        {"100X100"},
        {""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The size is passed as its own argument, so the last case tests an empty value, not a
        // missing one.
        const auto parsed = app::parseCommandLine({"--window", c.text});
        // Zero can mark a refusal because it lies below the smallest valid size, 32.
        if (c.w == 0) {
            ASSERT_TRUE(parsed.error);
            EXPECT_NE(parsed.error->find("from 32 to 16384"), std::string::npos);
            // A refused size must not leave a width behind in the options.
            EXPECT_FALSE(parsed.options.windowWidth);
        } else {
            ASSERT_FALSE(parsed.error) << *parsed.error;
            EXPECT_EQ(parsed.options.windowWidth, c.w);
            EXPECT_EQ(parsed.options.windowHeight, c.h);
        }
    }
    // The reason for a bad store lists the names that would be accepted.
    EXPECT_NE(app::parseCommandLine({"--store", "x"}).error->find("androidOther"),
              std::string::npos);
}

TEST(CommandLine, HelpListsEveryFlagAndScriptCommand) {
    const std::string help = app::commandLineHelp("brisk-tile-words");
    // These are plain substring searches, so a flag and its value name have to stay on one line: a
    // wrap between "--data-dir" and "DIR" would fail the test.
    for (const char* word : {"--headless",
                             "--script",
                             "--seed",
                             "--log",
                             "--help",
                             "--resource-dir DIR",
                             "--data-dir DIR",
                             "--build-config FILE",
                             "wait MS",
                             "tap X Y",
                             "tap-object NAME",
                             "key NAME",
                             "type TEXT",
                             "screenshot FILE.png",
                             "dump-scene",
                             "report LABEL",
                             "quit",
                             "--window WxH",
                             "--store ID",
                             "--no-ads",
                             "--renderer auto|gpu|software"}) {
        EXPECT_NE(help.find(word), std::string::npos) << word;
    }
    for (const char* command :
         {"list-scenes", "open-scene NAME", "open-overlay NAME", "wait-scene NAME",
          "expect-text NAME = TEXT", "compare-screenshot SHOT REF PERCENT"}) {
        EXPECT_NE(help.find(command), std::string::npos) << command;
    }
    // Wrapped for an 80-column terminal, code quotes dropped; the README's rows keep them and
    // escape the bar that would end a table cell.
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) {
        // size() counts bytes, so a character outside ASCII in the help text uses up more than one
        // of the 79.
        EXPECT_LE(line.size(), 79u) << line;
        EXPECT_EQ(line.find('`'), std::string::npos) << line;
    }
    const std::string markdown = app::commandLineMarkdown();
    EXPECT_NE(
        markdown.find("| `--renderer auto\\|gpu\\|software` | how the window is drawn: `gpu` "),
        std::string::npos);
    EXPECT_NE(markdown.find("| `--help`, `-h` |"), std::string::npos);
    using format = app::commandLineOptions::helpFormat;
    EXPECT_EQ(app::parseCommandLine({"--help=markdown"}).options.helpAs, format::markdown);
    EXPECT_EQ(app::parseCommandLine({"--help=man"}).options.helpAs, format::man);
    EXPECT_EQ(app::parseCommandLine({"-h"}).options.helpAs, format::text);
    // Plain text is the format of the bare flag and cannot be asked for by name.
    EXPECT_TRUE(app::parseCommandLine({"--help=text"}).error);
}

// The manual page's sections are the same rows in roff: a tagged paragraph per row, flags in
// bold and values in italics, hyphens escaped, code quotes turned into bold, and no text line
// that roff would take for a request.
TEST(CommandLine, ManPageSectionsAreTheSameRowsInRoff) {
    const std::string page = app::commandLineManPage();
    size_t paragraphs = 0;
    std::istringstream lines(page);
    for (std::string line; std::getline(lines, line);) {
        if (line == ".TP") {
            // Each .TP opens the paragraph of one row, so counting them counts the rows.
            ++paragraphs;
        } else if (!line.empty() && (line[0] == '.' || line[0] == '\'')) {
            // In roff a line that starts with a dot or an apostrophe is a request. Section
            // headings are the only other request allowed, so a description that happened to start
            // with either character would be caught here.
            EXPECT_TRUE(line.starts_with(".SH ")) << line;
        }
        EXPECT_EQ(line.find('`'), std::string::npos) << line;
    }
    // A row that was dropped or written twice would make this sum differ.
    EXPECT_EQ(paragraphs, app::commandLineFlags().size() + app::scriptCommandRows().size());
    // The \& before a description is a zero-width character in roff; it keeps the text from
    // starting with a dot or an apostrophe.
    for (const char* expected :
         {".SH OPTIONS\n", ".SH SCRIPT COMMANDS\n",
          ".TP\n\\fB\\-\\-renderer\\fR \\fIauto|gpu|software\\fR\n\\&how the window is drawn: "
          "\\fBgpu\\fR is",
          ".TP\n\\fB\\-\\-help,\\fR \\fB\\-h\\fR\n",
          ".TP\n\\fBexpect\\-text\\fR \\fINAME\\fR \\fB=\\fR \\fITEXT\\fR\n"}) {
        EXPECT_NE(page.find(expected), std::string::npos) << expected;
    }
}

}  // namespace
