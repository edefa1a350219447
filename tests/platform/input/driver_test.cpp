/*
 * Takes a line-based input script from text to effect, first through parseScript alone and then
 * through ScriptRunner against a headless runtime. Parsing gives either a list of commands or one
 * error with its line number, so a script with a malformed line runs nothing. In the DriverTest
 * fixture, run() hands the text to a new runner, and the taps and keys it makes come back through
 * touch and key handlers that log them as strings. Virtual time advances 60 frames a second, so
 * expected frame counts follow from the waits. The runtime, logs and streams last for a whole
 * test, so a second run in it adds to them.
 */
#include "platform/driver.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "input_fixture.h"
#include "platform/driver_script.h"
#include "platform/keys.h"
#include "platform/shapes.h"
#include "platform/touch.h"
#include "tests/support/tempFolder.h"

using namespace platform;
using testing_support::headlessOptions;

namespace {

TEST(DriverScript, ReadsEveryCommandAndSkipsCommentsAndBlankLines) {
    ParsedScript script = parseScript(
        "# a comment\n"
        "\n"
        "wait 500\n"
        "  tap 320 480.5  \n"
        "tap-object play button\n"
        "key back\n"
        "screenshot out/first shot.png\n"
        "dump-scene\n"
        "quit\r\n");
    // The streamed describe() is evaluated only when the assertion fails, which is just when error
    // holds a value. ASSERT on the size likewise ends the test before the indexing below could go
    // out of range.
    ASSERT_FALSE(script.error) << script.error->describe();
    ASSERT_EQ(script.commands.size(), 7u);
    EXPECT_EQ(script.commands[0].op, ScriptOp::Wait);
    EXPECT_EQ(script.commands[0].ms, 500);
    EXPECT_EQ(script.commands[0].line, 3);
    EXPECT_EQ(script.commands[1].op, ScriptOp::Tap);
    EXPECT_FLOAT_EQ(script.commands[1].y, 480.5f);
    // The argument is the rest of the line with its inner spaces, so names and paths need no
    // quotes.
    EXPECT_EQ(script.commands[2].argument, "play button");
    EXPECT_EQ(script.commands[3].argument, "back");
    EXPECT_EQ(script.commands[4].argument, "out/first shot.png");
    EXPECT_EQ(script.commands[5].op, ScriptOp::DumpScene);
    // The last line ends in CR LF: the carriage return must not become part of the word.
    EXPECT_EQ(script.commands[6].op, ScriptOp::Quit);
}

TEST(DriverScript, AMalformedLineIsReportedWithItsNumberAndNothingIsKept) {
    // The first entries are missing, surplus or non-numeric arguments, then a wrong image
    // extension, a bare extension with no file name, and unknown words. Command words are
    // case-sensitive, so WAIT is unknown.
    const char* bad[] = {
        "wait",
        "wait -5",
        "wait 1x",
        "wait 5 6",
        "wait inf",
        "tap 1",
        "tap a b",
        "tap 1 2 3",
        "tap-object",
        "key",
        "key a b",
        "screenshot",
        "screenshot x.jpg",
        "screenshot .png",
        "dump-scene now",
        "quit later",
        "jump 3",
        "WAIT 5",
        // Waits are whole milliseconds, at most 24 hours; numbers are plain decimals in range.
        "wait 1e308",
        "wait 86400001",
        "wait 99999999999999999999",
        "wait 1.5",
        "wait 0x10",
        "wait +5",
        "wait 1e3",
        "tap 1e39 1e39",
        "tap 0x10 5",
        "tap nan 1",
        "tap 1 inf",
        "tap 1000001 0",
        "tap 0 -1000000.5",
        "tap +1 2",
        "tap 1. 2",
        "tap .5 2",
        "tap 1,5 2",
        "report",
        "report a b",
    };
    for (const char* line : bad) {
        ParsedScript script =
            parseScript("wait 10\n# fine so far\n" + std::string(line) + "\nquit\n");
        ASSERT_TRUE(script.error) << line;
        EXPECT_EQ(script.error->line, 3) << line;
        EXPECT_TRUE(script.error->describe().starts_with("line 3: ")) << script.error->describe();
        EXPECT_TRUE(script.commands.empty()) << line;
    }
}

TEST(DriverScript, NumbersAtTheEndsOfTheirRangesAndAByteOrderMarkAreAccepted) {
    // The three leading bytes are the UTF-8 byte order mark, which must be skipped for the first
    // wait to be recognised. The limits are inclusive: 86400000 ms is 24 x 60 x 60 x 1000, and one
    // more is refused in the test above. In the literal, a hex escape runs on through any hex
    // digits, so the text right after the mark must not start with one.
    ParsedScript script =
        parseScript("\xEF\xBB\xBFwait 86400000\nwait 0\ntap -1000000 1000000\ntap 0.25 -3.5\n");
    ASSERT_FALSE(script.error) << script.error->describe();
    ASSERT_EQ(script.commands.size(), 4u);
    EXPECT_EQ(script.commands[0].ms, 86'400'000);
    EXPECT_EQ(script.commands[1].ms, 0);
    EXPECT_FLOAT_EQ(script.commands[2].x, -1'000'000.0f);
    EXPECT_FLOAT_EQ(script.commands[3].y, -3.5f);
}

TEST(DriverScript, AnUnknownCommandIsEchoedInAtMost80Characters) {
    const std::string longWord(100'000, 'x');
    // A short word, one exactly at the limit, one far beyond it, and one with a control character
    // and non-ASCII bytes.
    for (const std::string& word :
         {std::string("jump"), std::string(80, 'y'), longWord, std::string("bell\x07\xC3\xA9")}) {
        ParsedScript script = parseScript(word + " 1\n");
        ASSERT_TRUE(script.error);
        const std::string& message = script.error->message;
        const std::string prefix = "unknown command '";
        ASSERT_TRUE(message.starts_with(prefix) && message.ends_with("'")) << message;
        // Cuts the echo out of the message: the prefix goes from the front, and the extra 1 is the
        // closing quote.
        const std::string echoed =
            message.substr(prefix.size(), message.size() - prefix.size() - 1);
        EXPECT_LE(echoed.size(), 80u);
        // Words that are too long or hold the control character are altered in the echo, so an
        // exact match is expected of the other two; the altered forms are pinned below.
        if (word.size() <= 80 && word.find('\x07') == std::string::npos) {
            EXPECT_EQ(echoed, word);
        }
    }
    // The dots count towards the limit: 77 characters and 3 dots make 80.
    EXPECT_EQ(parseScript(longWord).error->message,
              "unknown command '" + std::string(77, 'x') + "...'");
    // Replacement goes byte by byte: the control character gives one question mark and the
    // two-byte UTF-8 letter gives two, hence three.
    EXPECT_EQ(parseScript("bell\x07\xC3\xA9").error->message,
              "unknown command 'bell" + std::string(3, '?') + "'");
}

// A shape that counts how often it is drawn.
class CountingRect : public Rect {
  public:
    CountingRect() : Rect(10, 10) {}
    void draw(DrawContext& context, const Affine& parentToPixels, float parentAlpha) override {
        ++draws;
        Rect::draw(context, parentToPixels, parentAlpha);
    }
    int draws = 0;
};

// Shared setup for running scripts: a stage with one named button, and handlers that log what
// reaches them. The handlers capture this, so they write straight into the fixture's vectors.
class DriverTest : public ::testing::Test {
  protected:
    DriverTest() {
        button = std::make_shared<Rect>(100, 60);
        button->name = "play button";
        button->setPosition(500, 800);
        button->touchHandler = [this](const TouchEvent& event) {
            // Coordinates are cut to whole numbers so that a log entry can be compared as plain
            // text.
            taps.push_back(std::string(touchPhaseName(event.phase)) + " " +
                           std::to_string(int(event.x)) + "," + std::to_string(int(event.y)));
            return true;
        };
        runtime.stage().insert(button);
        // Takes each key it sees, which matters for "key back": a back press that no handler takes
        // makes the runtime quit.
        keys.addHandler(processWide, [this](const KeyEvent& event) {
            keysSeen.push_back(event.keyName + " " + platform::keyPhaseName(event.phase));
            return true;
        });
    }
    int run(const std::string& text) {
        ScriptRunner::Options options;
        options.out = &out;
        options.err = &err;
        options.scriptName = "test.script";
        return ScriptRunner(options).runText(text);
    }

    // The runtime is declared ahead of the dispatchers, so it is constructed before them and
    // destroyed after them.
    Runtime runtime{headlessOptions()};
    TouchDispatcher touch{{}};
    KeyDispatcher keys{{}};
    std::shared_ptr<Rect> button;
    std::vector<std::string> taps, keysSeen;
    std::ostringstream out, err;
};

TEST_F(DriverTest, TapsAndKeysTakeTheInputPathAndWaitsMoveTheVirtualClock) {
    EXPECT_EQ(run("wait 500\ntap-object play button\ntap 10 10\ntap 460 790\nkey back\n"), 0);
    // 500 ms is 30 frames; each tap and key runs one more.
    EXPECT_EQ(runtime.frameCount(), 34u);
    // The button is 100 x 60 around (500, 800), so it spans 450 to 550 by 770 to 830. Tapping by
    // name hits its centre, 460,790 is inside near a corner, and 10,10 misses and logs nothing.
    EXPECT_EQ(taps, (std::vector<std::string>{"began 500,800", "ended 500,800", "began 460,790",
                                              "ended 460,790"}));
    EXPECT_EQ(keysSeen, (std::vector<std::string>{"back down", "back up"}));
    EXPECT_EQ(err.str(), "");
}

// Headless, typing needs no frame per key: the keys of a line arrive in order, a batch a frame,
// and only the last frame is drawn.
TEST_F(DriverTest, HeadlessTypingRunsAFrameABatchOfKeysNotAFrameAKey) {
    auto counter = std::make_shared<CountingRect>();
    runtime.stage().insert(counter);
    EXPECT_EQ(run("type Ab 1\n"), 0);
    EXPECT_EQ(runtime.frameCount(), 1u);
    // The capital A arrives as the key "a", and the space as a key named "space". Each key goes
    // down and up before the next.
    EXPECT_EQ(keysSeen, (std::vector<std::string>{"a down", "a up", "b down", "b up", "space down",
                                                  "space up", "1 down", "1 up"}));
    EXPECT_EQ(counter->draws, 1);

    keysSeen.clear();
    // One key more than three full batches, so a fourth frame is needed for the single key left
    // over.
    const std::size_t length = 3 * ScriptRunner::kKeysPerHeadlessFrame + 1;
    EXPECT_EQ(run("type " + std::string(length, 'z') + "\n"), 0);
    // The count carries on from the first run: 1 frame there and 4 here.
    EXPECT_EQ(runtime.frameCount(), 1u + 4u);
    ASSERT_EQ(keysSeen.size(), 2 * length);
    EXPECT_EQ(keysSeen.front(), "z down");
    EXPECT_EQ(keysSeen.back(), "z up");
    // Drawing is turned off for the earlier batches and must be back on afterwards.
    EXPECT_TRUE(runtime.drawsFrames());
}

TEST_F(DriverTest, DumpSceneListsTheTreeAndScreenshotWritesAPng) {
    const TempFolder folder;
    const auto file = folder / "shot.png";
    EXPECT_EQ(run("dump-scene\nscreenshot " + file.string() + "\n"), 0);
    // The two leading spaces are the button's indent below the stage, and the bounds are its
    // centre plus and minus half its size: 500 - 50 = 450 and 800 - 30 = 770.
    EXPECT_NE(out.str().find("  rect \"play button\" [450.0,770.0 550.0,830.0]"), std::string::npos)
        << out.str();
    ASSERT_TRUE(std::filesystem::exists(file));
    std::ifstream png(file, std::ios::binary);
    // Starts as zeros, so a file too short to fill it fails the comparison. A PNG begins with a
    // non-text byte followed by the letters PNG, hence the offset of 1 below.
    char magic[4] = {};
    png.read(magic, 4);
    EXPECT_EQ(std::string(magic + 1, 3), "PNG");
    std::filesystem::remove(file);
}

// A still stage is presented once however long the script waits; a tap that changes nothing
// presents nothing more. Each line ends with the process's CPU time, real time and resident
// memory, read from the system.
TEST_F(DriverTest, ReportGivesTheLabelTextureBytesAndPresentsSoFar) {
    EXPECT_EQ(run("wait 1000\nreport still\ntap 10 10\nreport tapped\n"), 0);
    // 1000 ms is 60 frames, and the tap adds one for the second report. The tap at 10,10 misses
    // the button, so the picture stays the same and presents stays at 1.
    EXPECT_NE(out.str().find("report still textureBytes=0 pixelsPerContentUnit=0.75 presents=1 "
                             "frames=60 cpuMs="),
              std::string::npos)
        << out.str();
    EXPECT_NE(out.str().find("report tapped textureBytes=0 pixelsPerContentUnit=0.75 presents=1 "
                             "frames=61 cpuMs="),
              std::string::npos)
        << out.str();
    const std::string text = out.str();
    // Looks from the end so that the figures of the second report are the ones parsed.
    const size_t last = text.rfind("cpuMs=");
    ASSERT_NE(last, std::string::npos) << text;
    // The figures vary from run to run, so their order and signs are checked, not their values.
    // Starting at -1 keeps an unfilled variable from passing for a reading.
    long long cpu = -1, wall = -1, rss = -1, peak = -1;
    ASSERT_EQ(std::sscanf(text.c_str() + last, "cpuMs=%lld wallMs=%lld rssKiB=%lld peakRssKiB=%lld",
                          &cpu, &wall, &rss, &peak),
              4)
        << text;
    EXPECT_GE(cpu, 0);
    EXPECT_GT(wall, 0);
    EXPECT_GT(rss, 0);
    EXPECT_GE(peak, rss);  // the peak is never below the present
}

TEST_F(DriverTest, ProblemsStopTheRunWithTheirLineNumberAndAnExitCode) {
    struct Case {
        const char* script;
        int code;
        const char* message;
        uint64_t framesRun;
    };
    // At 60 frames a second a 100 ms wait is 6 frames. The cases with waits on both sides of the
    // stopping line expect 6, not 12, which shows that nothing after that line ran.
    const Case cases[] = {
        // Malformed: reported before anything runs.
        {"wait 100\nwait soon\n", ScriptRunner::kExitMalformed, "test.script: line 2: ", 0},
        {"wait 100\nkey noSuchKey\n", ScriptRunner::kExitMalformed,
         "test.script: line 2: unknown key 'noSuchKey'", 0},
        // Failing at run time: what came before has run.
        {"wait 100\ntap-object missing\nwait 100\n", ScriptRunner::kExitFailed,
         "test.script: line 2: no object named 'missing'", 6},
        {"screenshot /nonexistent-folder/x.png\n", ScriptRunner::kExitFailed,
         "test.script: line 1: could not save", 0},
        // quit ends the run early, successfully.
        {"wait 100\nquit\nwait 100\n", 0, "", 6},
    };
    for (const Case& c : cases) {
        // The stream and the frame counter are shared by the cases, so the text is cleared and the
        // frames are measured as a difference.
        err.str("");
        const uint64_t before = runtime.frameCount();
        EXPECT_EQ(run(c.script), c.code) << c.script;
        // The expected message is only a prefix, because the rest of the text may vary, as with
        // the reason a save failed.
        EXPECT_TRUE(err.str().starts_with(c.message)) << err.str();
        EXPECT_EQ(runtime.frameCount() - before, c.framesRun) << c.script;
    }
}

// Headless nobody sees the frames of a wait: they run (timers, listeners) without drawing, which
// keeps long waits quick. Taps and screenshots still draw.
TEST_F(DriverTest, HeadlessWaitsRunTheirFramesWithoutDrawing) {
    auto counter = std::make_shared<CountingRect>();
    runtime.stage().insert(counter);
    int frames = 0;
    runtime.addFrameListener(platform::processWide, [&frames](const FrameEvent&) { ++frames; });
    EXPECT_EQ(run("wait 600000\n"), 0);
    // 600 seconds at 60 frames a second.
    EXPECT_EQ(frames, 36'000);
    EXPECT_EQ(counter->draws, 0);
    EXPECT_TRUE(runtime.drawsFrames()) << "drawing is back on after the wait";
    EXPECT_EQ(run("tap 1 1\n"), 0);
    EXPECT_EQ(counter->draws, 1);
}

TEST_F(DriverTest, AScriptThatCannotBeReadIsAnErrorWithStatus2) {
    const TempFolder temp;
    const std::filesystem::path& dir = temp.path;
    std::filesystem::create_directories(dir / "folder.script");
    // One byte over the limit. The content is a single long comment that would parse as an empty
    // script, so its size alone must cause the refusal.
    std::ofstream(dir / "huge.script") << std::string(ScriptRunner::kMaxScriptBytes + 1, '#');
    std::ofstream(dir / "bom.script") << "\xEF\xBB\xBFwait 100\n";
    ScriptRunner::Options options;
    options.out = &out;
    options.err = &err;
    ScriptRunner runner(options);
    // A folder, a file that does not exist and an oversized file all give the same code as a
    // malformed script, and the message has to name the file.
    for (const char* name : {"folder.script", "absent.script", "huge.script"}) {
        err.str("");
        EXPECT_EQ(runner.runFile((dir / name).string()), ScriptRunner::kExitMalformed) << name;
        EXPECT_NE(err.str().find(name), std::string::npos) << err.str();
    }
    // Standard input has the same bound (an endless stream is not read to its end).
    std::istringstream endless(std::string(ScriptRunner::kMaxScriptBytes + 1, '#'));
    EXPECT_EQ(runner.runStream(endless, "standard input"), ScriptRunner::kExitMalformed);
    EXPECT_NE(err.str().find("larger than"), std::string::npos) << err.str();
    EXPECT_EQ(runtime.frameCount(), 0u) << "nothing ran";
    // The same runner still works after its failures, and the byte order mark is skipped in a file
    // as it is in text.
    EXPECT_EQ(runner.runFile((dir / "bom.script").string()), 0) << err.str();
    EXPECT_EQ(runtime.frameCount(), 6u);
}

TEST_F(DriverTest, TheRunEndsWhenTheAppQuits) {
    // Replaces the logging handler with one that quits the app in the middle of the script's first
    // command.
    button->touchHandler = [this](const TouchEvent&) {
        runtime.quit(0);
        return true;
    };
    EXPECT_EQ(run("tap-object play button\nwait 1000\nkey back\n"), 0);
    EXPECT_TRUE(keysSeen.empty());
    // Just the tap's own frame: the 60 frames of the wait and the key after it never run.
    EXPECT_EQ(runtime.frameCount(), 1u);
}

}  // namespace
