/*
 * Checks the steps that turn a printed scene dump into a tutorial picture: finding the dump for a
 * label, looking up an object's bounds, choosing a frame around it, resampling the pixels and
 * rounding the corners. The early tests use a small made-up dump and generated images, so their
 * expected numbers can be worked out by hand. The last test runs lookup and framing on the driver
 * output and runner entries of a real build, so it depends on the working directory and on that
 * output existing. The parsing and framing calls return either a value or an error string, which
 * two helpers unwrap for the tests.
 */
#include "tools/tutorialart/tutorial_crop.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

namespace {

using tutorialart::Bounds;

// Unwraps a result that should hold a value. An error is recorded as a non-fatal failure and a
// default-constructed T is returned, so the caller carries on with an empty value and must guard
// anything that needs content, such as front() on a list.
template <typename T>
T ok(const tutorialart::Result<T>& result) {
    if (const auto* error = std::get_if<std::string>(&result)) {
        ADD_FAILURE() << *error;
        return T{};
    }
    return std::get<T>(result);
}

// Gives the error text, or a placeholder on success. The placeholder contains none of the
// fragments the tests search for, so an unexpected success fails those checks.
template <typename T>
std::string errorOf(const tutorialart::Result<T>& result) {
    const auto* error = std::get_if<std::string>(&result);
    return error ? *error : std::string("(no error)");
}

// The pictures the tutorial-art runner cuts, from its quoted entries
// "name|label|object|WxH|margin|corner"; a malformed entry is a test failure.
struct PictureEntry {
    std::string name, label, object;
    double width = 0, height = 0, margin = 0;
};
std::vector<PictureEntry> pictureEntries(const std::string& runnerText) {
    std::vector<PictureEntry> entries;
    // The opening quote is part of the prefix, so only strings that begin with this name are
    // taken, not mentions of it further inside a string.
    const std::string prefix = "\"tutorial_classic_step";
    for (size_t at = runnerText.find(prefix); at != std::string::npos;
         at = runnerText.find(prefix, at + 1)) {
        // The search starts one past the opening quote; otherwise it would find that same quote
        // and the entry would be empty.
        const size_t end = runnerText.find('"', at + 1);
        std::vector<std::string> fields;
        std::istringstream text(runnerText.substr(at + 1, end - at - 1));
        for (std::string field; std::getline(text, field, '|');) {
            fields.push_back(field);
        }
        // The field count is tested first, so fields[3] is read only when it exists. The corner
        // field is counted but not stored. Because getline yields no final empty field, an entry
        // ending in "|" has five fields and is reported as malformed.
        const size_t x = fields.size() == 6 ? fields[3].find('x') : std::string::npos;
        if (x == std::string::npos) {
            ADD_FAILURE() << "malformed picture entry: " << runnerText.substr(at, end - at + 1);
            continue;
        }
        // A size such as "300x200" splits at the x into 300 and 200. std::stod throws on text that
        // does not start with a number, which ends the test instead of skipping the entry.
        entries.push_back({fields[0], fields[1], fields[2], std::stod(fields[3].substr(0, x)),
                           std::stod(fields[3].substr(x + 1)), std::stod(fields[4])});
    }
    return entries;
}

// What the driver prints for two labelled moments, with other output around the dumps.
const std::string kOutput =
    "report first textureBytes=10 pixelsPerContentUnit=1 presents=1 frames=2\n"
    "group [0.0,0.0 720.0,960.0]\n"
    "  group \"playGroup\" [10.0,10.0 710.0,950.0]\n"
    "    group \"skip\" [630.0,10.0 710.0,120.0]\n"
    "report second textureBytes=10 pixelsPerContentUnit=2 presents=3 frames=9\n"
    "a log line\n"
    "group [0.0,0.0 720.0,960.0]\n"
    "  group \"playGroup\" [10.0,10.0 710.0,950.0] alpha=0.5\n"
    "    group \"skip\" [600.0,20.0 680.0,130.0]\n"
    "    group \"say \"hi\" [x]\" [1.0,2.0 3.0,4.0]\n"
    "    group \"pause\" [0.0,0.0 720.0,960.0] hidden\n"
    "      image \"cover\" [0.0,0.0 720.0,960.0]\n"
    "    bitmapText \"empty\" [5.0,5.0 5.0,5.0]\n"
    "    group \"gone\" [0.0,0.0 10.0,10.0] alpha=0.0\n"
    "group [0.0,0.0 720.0,960.0]\n"
    "  group \"skip\" [0.0,0.0 1.0,1.0]\n";

TEST(TutorialCrop, ReadsTheDumpThatFollowsItsLabel) {
    const auto second = ok(tutorialart::readLabelledDump(kOutput, "second"));
    // The log line between the report and its dump must be skipped to get this far.
    EXPECT_EQ(second.pixelsPerContentUnit, 2);
    // The dump ends where the next one begins: its "skip" is not this one's.
    ASSERT_EQ(second.objects.size(), 8u);
    // Three dumps contain a "skip". An xMin of 600 picks out the second one; the first has 630 and
    // the unlabelled last one has 0.
    const Bounds skip = ok(tutorialart::shownBounds(second, "skip"));
    EXPECT_EQ(skip.xMin, 600);
    EXPECT_EQ(skip.yMax, 130);
    // The name itself holds quotes and a bracketed part, so the reader must not stop at the first
    // quote or take "[x]" for the bounds.
    const Bounds quoted = ok(tutorialart::shownBounds(second, "say \"hi\" [x]"));
    EXPECT_EQ(quoted.xMax, 3);
    EXPECT_EQ(
        ok(tutorialart::shownBounds(ok(tutorialart::readLabelledDump(kOutput, "first")), "skip"))
            .xMin,
        630);
}

TEST(TutorialCrop, RefusesWhatThePictureCouldNotShow) {
    const auto second = ok(tutorialart::readLabelledDump(kOutput, "second"));
    struct Case {
        const char* name;
        const char* why;
    };
    // "cover" carries no hidden mark of its own; it is refused because its parent "pause" is
    // hidden. "gone" has alpha 0, and "empty" starts and ends at the same point.
    for (const Case& c : {Case{"cover", "is not shown"}, Case{"gone", "is not shown"},
                          Case{"empty", "has no area"}, Case{"nothing", "no object named"}}) {
        SCOPED_TRACE(c.name);
        EXPECT_NE(errorOf(tutorialart::shownBounds(second, c.name)).find(c.why), std::string::npos);
    }
    EXPECT_NE(errorOf(tutorialart::readLabelledDump(kOutput, "third")).find("no report"),
              std::string::npos);
    // Here the report is found but no group line follows it; the next check has a group line but a
    // report without pixelsPerContentUnit.
    EXPECT_NE(errorOf(tutorialart::readLabelledDump("report x pixelsPerContentUnit=1 a=1\n", "x"))
                  .find("no scene dump"),
              std::string::npos);
    EXPECT_NE(errorOf(tutorialart::readLabelledDump("report x presents=1\ngroup [0,0 1,1]\n", "x"))
                  .find("no density"),
              std::string::npos);
}

TEST(TutorialCrop, FramesTheObjectAtScaleOneOrSmallerAndKeepsTheFrameOnScreen) {
    struct Case {
        const char* what;
        Bounds object;
        double margin;
        Bounds frame;
    };
    // A 100 x 50 picture on a 720 x 960 screen.
    for (const Case& c : {
             // Second case: the object is 290 wide, 300 with both margins, so the 100 x 50 frame
             // triples to 300 x 150 around the centre (245, 410). Third: 90 high plus margins is
             // 100, so it doubles to 200 x 100. Last: centring on (705, 15) would give x 655 to
             // 755 and y -10 to 40, so the frame moves left by 35 and also down by 10.
             Case{"fits: centred, one to one", {300, 400, 340, 420}, 5, {270, 385, 370, 435}},
             Case{"too wide: scaled down", {100, 400, 390, 420}, 5, {95, 335, 395, 485}},
             Case{"too tall with its margin", {300, 400, 340, 490}, 5, {220, 395, 420, 495}},
             Case{"at the right edge: moved left", {700, 10, 710, 20}, 0, {620, 0, 720, 50}},
         }) {
        SCOPED_TRACE(c.what);
        const Bounds f = ok(tutorialart::frameFor({.object = c.object,
                                                   .targetWidth = 100,
                                                   .targetHeight = 50,
                                                   .margin = c.margin,
                                                   .screenWidth = 720,
                                                   .screenHeight = 960}));
        EXPECT_DOUBLE_EQ(f.xMin, c.frame.xMin);
        EXPECT_DOUBLE_EQ(f.yMin, c.frame.yMin);
        EXPECT_DOUBLE_EQ(f.xMax, c.frame.xMax);
        EXPECT_DOUBLE_EQ(f.yMax, c.frame.yMax);
    }
    // With its margins the object needs 700 + 2 * 20 = 740 units, more than the 720 wide screen,
    // so no frame can hold it.
    EXPECT_NE(errorOf(tutorialart::frameFor({.object = {0, 0, 700, 10},
                                             .targetWidth = 100,
                                             .targetHeight = 50,
                                             .margin = 20,
                                             .screenWidth = 720,
                                             .screenHeight = 960}))
                  .find("does not fit"),
              std::string::npos);
}

// Each channel shows something different: red alternates by pixel parity, green grows with the
// column, blue is the row and alpha is opaque, so a shifted or swapped read shows up. Green wraps
// beyond column 25, so wider images do not have a steady ramp.
tutorialart::Rgba checker(int width, int height) {
    tutorialart::Rgba image{width, height, {}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint8_t v = (x + y) % 2 == 0 ? 200 : 100;
            image.pixels.insert(image.pixels.end(),
                                {v, std::uint8_t(x * 10), std::uint8_t(y), 255});
        }
    }
    return image;
}

TEST(TutorialCrop, CutsExactlyAtScaleOneAndAveragesWhenScalingDown) {
    const tutorialart::Rgba image = checker(8, 6);
    const tutorialart::Rgba cut = tutorialart::resample(image, {2, 1, 6, 4}, 4, 3);
    ASSERT_EQ(cut.pixels.size(), 4u * 3 * 4);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            for (int c = 0; c < 4; ++c) {
                // The cut starts at column 2, row 1 of an image 8 pixels wide, so output pixel (x,
                // y) must equal source pixel (x + 2, y + 1) in all four channels.
                EXPECT_EQ(cut.pixels[(y * 4 + x) * 4 + c],
                          image.pixels[((y + 1) * 8 + x + 2) * 4 + c]);
            }
        }
    }
    // Two by two into one: the checker's two greys average, the ramps take their middle.
    const tutorialart::Rgba half = tutorialart::resample(image, {0, 0, 8, 6}, 4, 3);
    // The first output pixel covers reds 200, 100, 100 and 200, whose mean is 150.
    EXPECT_EQ(half.pixels[0], 150);
    EXPECT_EQ(half.pixels[(1 * 4 + 2) * 4 + 1], 45);  // x 4 and 5: green 40 and 50
    EXPECT_EQ(half.pixels[(1 * 4 + 2) * 4 + 3], 255);
}

TEST(TutorialCrop, RoundedCornersAreTransparentAndTheRestIsKept) {
    tutorialart::Rgba image = checker(40, 30);
    tutorialart::roundCorners(image, 10);
    const auto alpha = [&](int x, int y) { return image.pixels[(y * 40 + x) * 4 + 3]; };
    // The arc's centre is (10, 10). Pixel (1, 2) comes closest to it at its corner (2, 3), about
    // 10.6 away, so it lies wholly outside the radius of 10.
    for (const auto& [x, y] : {std::pair{0, 0}, {39, 0}, {0, 29}, {39, 29}, {1, 2}}) {
        EXPECT_EQ(alpha(x, y), 0) << x << "," << y;
    }
    // The farthest corner of pixel (5, 5) is about 7.1 from the arc's centre, so it is fully
    // covered; (34, 24) is its mirror image at the opposite corner.
    for (const auto& [x, y] : {std::pair{20, 0}, {0, 15}, {20, 15}, {5, 5}, {34, 24}}) {
        EXPECT_EQ(alpha(x, y), 255) << x << "," << y;
    }
    // On the arc: partly covered.
    EXPECT_GT(alpha(3, 2), 0);
    // Pixel (3, 2) spans distances from about 9.2 to 10.6, so the arc of radius 10 passes through
    // it.
    EXPECT_LT(alpha(3, 2), 255);
}

// The pictures the build made (cmake/tutorialArt.cmake's list, cut from its own 1x run in
// tutorial-art/ of the build folder) show only what they are about: no frame takes in a text
// flying over the board (a speed bonus caught mid-flight), the line under the game's top bar
// or a slot of the stage, unless that is the picture's own object.
TEST(TutorialCrop, TheBuiltPicturesShowNoStrayTextLineOrSlot) {
    std::ifstream runner(BTW_TUTORIAL_ART_RUNNER);
    // The path is relative, so the test finds the driver's output only when started in the build
    // folder.
    std::ifstream driver("tutorial-art/1x/driver.txt");
    ASSERT_TRUE(runner && driver) << "run from the build folder after the tutorial-art target";
    const std::string runnerText((std::istreambuf_iterator<char>(runner)), {});
    const std::string output((std::istreambuf_iterator<char>(driver)), {});
    int pictures = 0;
    for (const PictureEntry& m : pictureEntries(runnerText)) {
        SCOPED_TRACE(m.name);
        ++pictures;
        const auto dump = ok(tutorialart::readLabelledDump(output, m.label));
        // A failed read gives an empty dump, and front() below needs at least one object. The
        // assertion leaves the whole test, so later pictures are not checked either.
        ASSERT_FALSE(dump.objects.empty());
        const std::string object = m.object;
        const Bounds shown = ok(tutorialart::shownBounds(dump, object));
        // The dump's first object is its outermost group, whose bounds serve as the screen size.
        const Bounds screen = dump.objects.front().bounds;
        const Bounds frame = ok(tutorialart::frameFor({.object = shown,
                                                       .targetWidth = m.width,
                                                       .targetHeight = m.height,
                                                       .margin = m.margin,
                                                       .screenWidth = screen.width(),
                                                       .screenHeight = screen.height()}));
        // The object's own parts (the board's slots) belong in its picture.
        std::vector<bool> own(dump.objects.size(), false);
        for (size_t i = 0; i < dump.objects.size(); ++i) {
            if (dump.objects[i].name == object) {
                // Objects are listed parent first, so the descendants are the unbroken run of
                // deeper entries after the object. In the sample dump, "cover" follows "pause" at
                // a greater depth and belongs to it, while "empty", back at the depth of "pause",
                // ends the run. Only the first object with the name is expanded.
                for (size_t j = i + 1;
                     j < dump.objects.size() && dump.objects[j].depth > dump.objects[i].depth;
                     ++j) {
                    own[j] = true;
                }
                break;
            }
        }
        for (const char* stray : {"floatingText", "separator", "stageSlot"}) {
            for (size_t i = 0; i < dump.objects.size(); ++i) {
                const tutorialart::DumpedObject& o = dump.objects[i];
                // own[] leaves out the object itself, so its name is compared separately. Hidden
                // or fully transparent objects cannot spoil a picture.
                if (o.name != stray || own[i] || o.name == object || o.hidden || o.alpha <= 0) {
                    continue;
                }
                const Bounds& b = o.bounds;
                // The comparisons are strict, so an object that merely touches the frame's edge is
                // not inside, while a line of zero height strictly within the frame still counts.
                const bool inside = b.xMin < frame.xMax && frame.xMin < b.xMax &&
                                    b.yMin < frame.yMax && frame.yMin < b.yMax;
                EXPECT_FALSE(inside) << stray << " in the frame";
            }
        }
    }
    // Without this count, a runner text with no matching entries would skip the loop and pass.
    EXPECT_EQ(pictures, 5);
}

}  // namespace
