/*
 * Checks the functions that fit, crop, save and copy display objects. The factor tests need only
 * sizes, so they use images without a picture and compare the returned factor, the deciding side
 * and the object's scale or size. The crop, save and copy tests draw through a headless runtime,
 * read the pixels back from the new image or the saved file and compare them with the known
 * colours of the source. The plain fixture has one pixel per content unit and the dense one two,
 * which separates sizes in units from sizes in pixels.
 */
#include "ui/twk_image.h"

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>

#include "platform/files.h"
#include "platform/renderer.h"
#include "platform/runtime.h"
#include "platform/shapes.h"

namespace fs = std::filesystem;
namespace img = ui::twk_image;
using platform::Color;

namespace {

// A headless runtime whose window is `density` pixels per content unit of 640 x 960, with a
// private data folder.
class ImageTest : public ::testing::Test {
  protected:
    // The initialisers depend on the order of the members: the clock has to exist before the
    // runtime takes it, and filesOptions() stores the folder in dataDir before files is built from
    // it.
    explicit ImageTest(int density = 1) : runtime(options(clock, density)), files(filesOptions()) {}
    ~ImageTest() override {
        std::error_code ignored;
        fs::remove_all(dataDir, ignored);
    }

    // Static because it runs while the fixture is still being built, so it can use only what it is
    // given and not the members.
    static platform::Runtime::Options options(std::shared_ptr<platform::VirtualClock> c,
                                              int density) {
        platform::Runtime::Options o;
        // The test keeps its own share of the clock. With virtual time and a fixed seed, runs do
        // not differ from each other.
        o.clock = std::move(c);
        o.headless = true;
        o.windowWidth = 640 * density;
        o.windowHeight = 960 * density;
        o.seed = 1;
        return o;
    }
    platform::Files::Options filesOptions() {
        std::random_device seed;
        dataDir = fs::temp_directory_path() / ("btw-images-" + std::to_string(seed()));
        platform::Files::Options o;
        o.dataDir = dataDir;
        o.resourceDir = dataDir / "resources";
        // Reports every variable as unset, so the environment of the machine cannot change the
        // outcome.
        o.getEnv = [](const char*) { return std::nullopt; };
        return o;
    }

    std::shared_ptr<platform::VirtualClock> clock = std::make_shared<platform::VirtualClock>();
    platform::Runtime runtime;
    fs::path dataDir;
    platform::Files files;
};

// Opens a window of 1280 x 1920 pixels for the same 640 x 960 content units.
class DenseImageTest : public ImageTest {
  protected:
    DenseImageTest() : ImageTest(2) {}
};

// A picture of four solid quadrants: red, green / blue, white.
std::shared_ptr<platform::Image> quadrants(int w, int h) {
    platform::Pixels p;
    p.width = w;
    p.height = h;
    // The cast comes first so that the product is worked out in size_t and not in int; each pixel
    // takes four bytes.
    p.rgba.resize(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const bool right = x >= w / 2, bottom = y >= h / 2;
            static const uint8_t colours[4][3] = {
                {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
            // The lower half adds 2 and the right half adds 1, so the lower right quadrant takes
            // entry 3, white. With an odd size the middle row and column belong to the lower and
            // right halves.
            const uint8_t* c = colours[(bottom ? 2 : 0) + (right ? 1 : 0)];
            uint8_t* px = &p.rgba[(size_t(y) * w + x) * 4];
            px[0] = c[0];
            px[1] = c[1];
            px[2] = c[2];
            px[3] = 255;
        }
    }
    // The size in units is set equal to the size in pixels, so rectangles in the crop tests can be
    // read as either.
    return std::make_shared<platform::Image>(platform::Picture::fromPixels(p), float(w), float(h));
}

const Color kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kBlue{0, 0, 1, 1}, kWhite{1, 1, 1, 1};

::testing::AssertionResult near(Color got, Color want, float tolerance = 0.03f) {
    // Each channel, alpha included, has to lie within the tolerance by itself; the default 0.03 is
    // between 7 and 8 steps of 255. JPEG results are compared with a wider one because that format
    // is lossy.
    if (std::fabs(got.r - want.r) <= tolerance && std::fabs(got.g - want.g) <= tolerance &&
        std::fabs(got.b - want.b) <= tolerance && std::fabs(got.a - want.a) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "(" << got.r << ", " << got.g << ", " << got.b << ", " << got.a << ") is not ("
           << want.r << ", " << want.g << ", " << want.b << ", " << want.a << ")";
}

platform::Pixels readBack(const fs::path& file) {
    SDL_Surface* s = IMG_Load(file.string().c_str());
    // A file that cannot be loaded gives default pixels and not a crash, so callers compare the
    // size as well as the colours.
    if (!s) {
        return {};
    }
    platform::Picture picture(s);
    return picture.pixels();
}

// Made without a picture, since the scale functions look only at sizes and never at pixels.
std::shared_ptr<platform::Image> sized(float w, float h) {
    return std::make_shared<platform::Image>(nullptr, w, h);
}

TEST(ImageFactors, FitAndFillFollowTheSmallerAndTheLargerRatioTiesGoingToHeight) {
    struct Case {
        double w, h, boxW, boxH;
        double fit;
        const char* fitSide;
        double fill;
        const char* fillSide;
    };
    // For 400 x 200 in 256 x 256 the ratios are 256 / 400 = 0.64 and 256 / 200 = 1.28: fit takes
    // the smaller, decided by the width, and fill the larger, decided by the height. Where both
    // ratios are equal the side is reported as height, which callers may compare as text.
    const Case cases[] = {
        {400, 200, 256, 256, 0.64, "width", 1.28, "height"},
        {200, 400, 256, 256, 0.64, "height", 1.28, "width"},
        {100, 100, 256, 256, 2.56, "height", 2.56, "height"},
        {200, 100, 400, 200, 2.0, "height", 2.0, "height"},  // same aspect ratio
        {640, 960, 320, 240, 0.25, "height", 0.5, "width"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " in " << c.boxW << "x" << c.boxH);
        const auto fit = img::calculateScaleFactorForAspectFit(c.w, c.h, c.boxW, c.boxH);
        EXPECT_NEAR(fit.scaleFactor, c.fit, 1e-9);
        EXPECT_EQ(fit.snappedTo, c.fitSide);
        const auto fill = img::calculateScaleFactorForAspectFill(c.w, c.h, c.boxW, c.boxH);
        EXPECT_NEAR(fill.scaleFactor, c.fill, 1e-9);
        EXPECT_EQ(fill.snappedTo, c.fillSide);
    }
}

TEST(ImageFactors, ScalingAppliesTheFactorUnlessItWouldEnlargeAndThatIsOff) {
    using Fn = std::function<img::ScaleResult(platform::DisplayObject&, const img::FitOptions&)>;
    // Binding the box of 256 x 256 here gives both functions one signature, so a single table can
    // drive them.
    const Fn fit = [](auto& o, const auto& opt) { return img::scaleAspectFit(o, 256, 256, opt); };
    const Fn fill = [](auto& o, const auto& opt) { return img::scaleAspectFill(o, 256, 256, opt); };
    struct Case {
        const char* name;
        Fn fn;
        float w, h;
        bool enlarge;
        double factor;
        const char* side;
        bool applied;
    };
    // The factor and side are reported even when nothing is applied: 100 x 100 with enlarging off
    // still returns 2.56 with didScale false. A factor below 1 is applied whatever the option
    // says, as in fill shrink, where 256 / 512 = 0.5.
    const Case cases[] = {
        {"fit shrink", fit, 400, 200, false, 0.64, "width", true},
        {"fit enlarge", fit, 100, 100, true, 2.56, "height", true},
        {"fit no enlarge", fit, 100, 100, false, 2.56, "height", false},
        {"fill enlarge", fill, 400, 200, true, 1.28, "height", true},
        {"fill no enlarge", fill, 400, 200, false, 1.28, "height", false},
        {"fill shrink", fill, 1024, 512, false, 0.5, "height", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto o = sized(c.w, c.h);
        o->setScale(1, 1);
        // The new factor multiplies the scale already there; starting from 1 makes the resulting
        // scale equal to the factor itself.
        const auto r = c.fn(*o, {.enlargeIfSmaller = c.enlarge});
        EXPECT_NEAR(r.scaleFactor, c.factor, 1e-6);
        EXPECT_EQ(r.snappedTo, c.side);
        EXPECT_EQ(r.didScale, c.applied);
        const float want = c.applied ? float(c.factor) : 1.0f;
        EXPECT_FLOAT_EQ(o->xScale(), want);
        EXPECT_FLOAT_EQ(o->yScale(), want);
        EXPECT_FLOAT_EQ(o->width(), c.w);  // the size itself is untouched
    }
}

TEST(ImageFactors, ContentSizeMeasuresAfterTheCurrentScaleOwnSizeBefore) {
    auto a = sized(100, 100);
    a->setScale(2, 1);  // 200 x 100 on screen
    // By default the size on screen is measured: 200 x 100 gives 0.5 and 1.0, so the width
    // decides. The factor multiplies both existing scales, 2 to 1 and 1 to 0.5, and the earlier
    // distortion is kept.
    const auto onScreen = img::scaleAspectFit(*a, 100, 100);
    EXPECT_DOUBLE_EQ(onScreen.scaleFactor, 0.5);
    EXPECT_EQ(onScreen.snappedTo, "width");
    EXPECT_FLOAT_EQ(a->xScale(), 1.0f);
    EXPECT_FLOAT_EQ(a->yScale(), 0.5f);

    auto b = sized(100, 100);
    b->setScale(2, 1);
    // Measured by its own 100 x 100 the object already fits, so the factor is 1 and the tie goes
    // to the height. The scale of 2 stays, and on screen the object is still 200 wide.
    const auto own = img::scaleAspectFit(*b, 100, 100, {.useContentSize = false});
    EXPECT_DOUBLE_EQ(own.scaleFactor, 1.0);
    EXPECT_EQ(own.snappedTo, "height");
    EXPECT_FLOAT_EQ(b->xScale(), 2.0f);

    // Inside a scaled group the on-screen size includes the group's scale.
    auto group = std::make_shared<platform::Group>();
    group->setScale(0.5f, 0.5f);
    auto c = sized(400, 400);
    group->insert(c);
    // The 400 units appear as 200 inside the group, so 100 / 200 = 0.5; measured by its own size
    // the factor would have been 0.25.
    EXPECT_DOUBLE_EQ(img::scaleAspectFit(*c, 100, 100).scaleFactor, 0.5);
}

TEST(ImageFactors, TransformChangesTheSizeAndStretchChangesEachAxis) {
    auto a = sized(400, 200);
    a->setScale(1.5f, 1.5f);  // 600 x 300 on screen
    // The factor comes from the size on screen, 300 / 600 = 0.5, but is applied to the object's
    // own size: 400 x 200 becomes 200 x 100. The scale stays at 1.5, which gives 300 x 150 on
    // screen.
    const auto t = img::transformAspectFit(*a, 300, 300);
    EXPECT_DOUBLE_EQ(t.scaleFactor, 0.5);
    EXPECT_EQ(t.snappedTo, "width");
    EXPECT_TRUE(t.didTransform);
    EXPECT_FLOAT_EQ(a->width(), 200.0f);
    EXPECT_FLOAT_EQ(a->height(), 100.0f);
    EXPECT_FLOAT_EQ(a->xScale(), 1.5f);

    auto small = sized(100, 100);
    const auto kept = img::transformAspectFit(*small, 300, 300, {.enlargeIfSmaller = false});
    EXPECT_FALSE(kept.didTransform);
    EXPECT_FLOAT_EQ(small->width(), 100.0f);

    auto s = sized(400, 200);
    // Each axis gets its own factor, 100 / 400 and 100 / 200, so the aspect ratio is not kept.
    EXPECT_TRUE(img::scaleToDimensions(*s, 100, 100));
    EXPECT_FLOAT_EQ(s->xScale(), 0.25f);
    EXPECT_FLOAT_EQ(s->yScale(), 0.5f);
    auto grow = sized(50, 25);
    // Pins that this function still scales up with enlarging turned off: 100 / 50 = 2 and 100 / 25
    // = 4.
    EXPECT_TRUE(img::scaleToDimensions(*grow, 100, 100, {.enlargeIfSmaller = false}));
    EXPECT_FLOAT_EQ(grow->xScale(), 2.0f);
    EXPECT_FLOAT_EQ(grow->yScale(), 4.0f);
}

TEST(ImageFactors, ShrinkIntoBoundsIsDecidedByTheLargerOvershootInUnits) {
    struct Case {
        float w, h, xScale;
        double boxW, boxH;
        double factor;
        const char* side;
    };
    // The side is chosen by how many units stick out, not by the ratio. For 300 x 500 in 250 x 300
    // the height is 200 over and the width 50, so the factor is 300 / 500 = 0.6. An object that
    // fits exactly is left alone and reports "none".
    const Case cases[] = {
        {100, 100, 1, 256, 256, 1.0, "none"},    // within: nothing changes
        {256, 256, 1, 256, 256, 1.0, "none"},    // exactly the bounds
        {400, 200, 1, 300, 300, 0.75, "width"},  // only the width overshoots
        {300, 500, 1, 250, 300, 0.6, "height"},
        // The width overshoots by more units (100 against 20) although the height's ratio
        // (100 / 120) is the smaller one.
        {1000, 120, 1, 900, 100, 0.9, "width"},
        {300, 300, 1, 200, 200, 2.0 / 3.0, "height"},  // a tie goes to the height
        // Compared by own size, divided by the on-screen size: 50 / 200.
        {100, 100, 2, 50, 80, 0.25, "width"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " in " << c.boxW << "x" << c.boxH);
        auto o = sized(c.w, c.h);
        // Only the horizontal scale varies. In the last case it makes the size on screen, 200,
        // differ from the own size of 100, which separates the size used for choosing a side from
        // the size used for dividing.
        o->setScale(c.xScale, 1);
        const auto r = img::scaleDownToBoundsAspectFit(*o, c.boxW, c.boxH);
        EXPECT_NEAR(r.scaleFactor, c.factor, 1e-6);
        EXPECT_EQ(r.snappedTo, c.side);
        // The factor multiplies the scale that was there: in the last case 2 x 0.25 = 0.5, which
        // brings the width to exactly 50.
        EXPECT_FLOAT_EQ(o->xScale(), float(c.xScale * c.factor));
        EXPECT_FLOAT_EQ(o->yScale(), float(c.factor));
    }
}

TEST(ImageFactors, AnObjectOfNoSizeIsNeverScaled) {
    auto empty = std::make_shared<platform::Group>();  // no children: bounds of no size
    const auto r = img::scaleAspectFit(*empty, 256, 256);
    EXPECT_EQ(r.snappedTo, "none");
    EXPECT_FALSE(r.didScale);
    EXPECT_FLOAT_EQ(empty->xScale(), 1.0f);
    EXPECT_FALSE(img::scaleToDimensions(*empty, 100, 100));
    // Dividing by a size of zero would give an infinite scale that stays on the object, so a
    // refusal has to come before the scale is written.
    EXPECT_TRUE(std::isfinite(empty->xScale()));
    // One side of zero is enough: no scaling takes place, and the aspect ratio is reported as 0
    // instead of being divided by the height.
    auto flat = sized(100, 0);
    EXPECT_FALSE(img::scaleAspectFill(*flat, 256, 256, {.useContentSize = false}).didScale);
    EXPECT_DOUBLE_EQ(img::getImageAspectRatio(*sized(400, 200)), 2.0);
    EXPECT_DOUBLE_EQ(img::getImageAspectRatio(*flat), 0.0);
}

TEST_F(ImageTest, CropTakesTheRectangleInSourceUnitsAndConsumesTheSource) {
    // Larger than the content area: fitted at 0.5, so 640 x 480 source units are 320 x 240.
    auto big = quadrants(1280, 960);
    big->setScale(3, 3);  // left over from earlier use; the rectangle is still in own units
    auto holder = std::make_shared<platform::Group>();
    runtime.stage().insert(holder);
    holder->insert(big);
    // Watches the source without keeping it alive. The test moves its own reference into crop and
    // the holder has the only other one, so this expires only if crop also takes the image out of
    // its parent.
    std::weak_ptr<platform::Image> gone = big;

    // The rectangle runs from 590 to 690 and from 430 to 530, so its middle is the point (640,
    // 480) where the quadrants meet.
    auto piece = img::crop(runtime, std::move(big), 590, 430, 100, 100);
    ASSERT_TRUE(piece);
    EXPECT_TRUE(gone.expired());
    EXPECT_EQ(holder->numChildren(), 0u);
    EXPECT_EQ(runtime.stage().numChildren(), 1u);  // the holder alone: the crop group is gone
    // 100 source units at the fit of 0.5 give 50, and the piece is placed in the middle of the 640
    // x 960 content area.
    EXPECT_FLOAT_EQ(piece->width(), 50.0f);
    EXPECT_FLOAT_EQ(piece->height(), 50.0f);
    EXPECT_FLOAT_EQ(piece->x(), 320.0f);
    EXPECT_FLOAT_EQ(piece->y(), 480.0f);
    // Across the quadrants' meeting point (640, 480): each corner of the piece is one quadrant.
    const platform::Pixels p = piece->picture()->pixels();
    ASSERT_EQ(p.width, 50);
    ASSERT_EQ(p.height, 50);
    // The samples lie about five pixels in from the corners, well away from the seams near pixel
    // 25 where scaling may mix neighbouring colours.
    EXPECT_TRUE(near(p.at(5, 5), kRed));
    EXPECT_TRUE(near(p.at(44, 5), kGreen));
    EXPECT_TRUE(near(p.at(5, 44), kBlue));
    EXPECT_TRUE(near(p.at(44, 44), kWhite));

    // A source that fits the screen is not enlarged: the rectangle keeps its size.
    auto small = quadrants(100, 60);
    // The quadrants of a 100 x 60 picture meet at (50, 30), so this rectangle is exactly the green
    // one. Samples close to two opposite corners would show a shift by a few pixels as another
    // colour.
    auto right = img::crop(runtime, small, 50, 0, 50, 30);
    ASSERT_TRUE(right);
    EXPECT_FLOAT_EQ(right->width(), 50.0f);
    EXPECT_FLOAT_EQ(right->height(), 30.0f);
    const platform::Pixels q = right->picture()->pixels();
    EXPECT_TRUE(near(q.at(2, 2), kGreen));
    EXPECT_TRUE(near(q.at(47, 27), kGreen));
}

TEST_F(DenseImageTest, CropKeepsTheScreensDensity) {
    // Takes the lower left quadrant, blue. The piece keeps its 50 x 30 units while its picture has
    // twice as many pixels each way, so cropping loses no sharpness on a dense screen.
    auto piece = img::crop(runtime, quadrants(100, 60), 0, 30, 50, 30);
    ASSERT_TRUE(piece);
    EXPECT_FLOAT_EQ(piece->width(), 50.0f);
    const platform::Pixels p = piece->picture()->pixels();
    EXPECT_EQ(p.width, 100);
    EXPECT_EQ(p.height, 60);
    EXPECT_TRUE(near(p.at(50, 30), kBlue));
}

// Two squares with a gap: bounds 60 x 20 at (100, 200), red left, blue right.
std::shared_ptr<platform::Group> twoSquares() {
    auto g = std::make_shared<platform::Group>();
    auto a = std::make_shared<platform::Rect>(20, 20, kRed);
    // With the anchor at the top left corner the position is that corner. The squares cover 100 to
    // 120 and 140 to 160, so the group's left edge is 100 and the 20 units between them show the
    // background.
    a->setAnchor(0, 0);
    a->setPosition(100, 200);
    auto b = std::make_shared<platform::Rect>(20, 20, kBlue);
    b->setAnchor(0, 0);
    b->setPosition(140, 200);
    g->insert(a);
    g->insert(b);
    return g;
}

TEST_F(ImageTest, SaveWritesTheBoundsOntoTheBackgroundByTheNamesFormat) {
    auto g = twoSquares();
    runtime.stage().insert(g);
    struct Case {
        const char* name;
        Color background;
        float tolerance;
    };
    // The format follows the extension, in upper or lower case. Each case has a background of its
    // own, which shows that the colour given is the one painted in the gap, and the JPEG cases
    // allow for lossy colours.
    const Case cases[] = {
        {"snap.png", {0, 1, 0, 1}, 0.01f},
        {"snap.JPG", {1, 1, 1, 1}, 0.08f},
        {"snap.jpeg", {0, 0, 0, 1}, 0.08f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(img::save(*g, {.filePath = "shares/",
                                   .fileName = c.name,
                                   .backgroundColor = c.background,
                                   .files = &files,
                                   .runtime = &runtime}));
        // No base directory was given to save, so the file is expected below the temporary one.
        const platform::Pixels p = readBack(
            files.pathFor(std::string("shares/") + c.name, platform::Directory::Temporary));
        ASSERT_EQ(p.width, 60);
        ASSERT_EQ(p.height, 20);
        // Coordinates in the file start at the corner of the bounds, so red covers 0 to 20, the
        // gap 20 to 40 and blue 40 to 60. The samples keep clear of the edges, where JPEG blends
        // colours.
        EXPECT_TRUE(near(p.at(8, 10), kRed, c.tolerance));
        EXPECT_TRUE(near(p.at(30, 10), c.background, c.tolerance));
        EXPECT_TRUE(near(p.at(51, 10), kBlue, c.tolerance));
    }
    // Left as it was, and nothing but the pictures in the folder.
    EXPECT_EQ(g->parent(), &runtime.stage());
    EXPECT_FLOAT_EQ(g->contentBounds().xMin, 100.0f);
    EXPECT_EQ(files.list("shares", platform::Directory::Temporary).size(), 3u);
}

TEST_F(ImageTest, SaveRefusesUnknownFormatsAndNamesOutsideItsFolder) {
    auto g = twoSquares();
    // Each call breaks one rule: an unknown format, a name that climbs out, an absolute folder, no
    // files, no runtime, and the resource directory as target. All of them return false instead of
    // throwing.
    EXPECT_FALSE(img::save(*g, {.fileName = "snap.gif", .files = &files, .runtime = &runtime}));
    EXPECT_FALSE(img::save(*g, {.fileName = "../snap.png", .files = &files, .runtime = &runtime}));
    EXPECT_FALSE(img::save(
        *g,
        {.filePath = "/absolute/", .fileName = "snap.png", .files = &files, .runtime = &runtime}));
    EXPECT_FALSE(img::save(*g, {.fileName = "snap.png", .files = nullptr, .runtime = &runtime}));
    EXPECT_FALSE(img::save(*g, {.fileName = "snap.png", .files = &files, .runtime = nullptr}));
    EXPECT_FALSE(img::save(*g, {.fileName = "snap.png",
                                .baseDir = platform::Directory::Resource,
                                .files = &files,
                                .runtime = &runtime}));
    // Checked after all the refusals together: an empty temporary folder means that none of them
    // left a file behind, not even a partial one.
    EXPECT_TRUE(files.list("", platform::Directory::Temporary).empty());
    EXPECT_FALSE(fs::exists(dataDir / "snap.png"));
}

TEST_F(ImageTest, SaveNamesTheFileByTheCalendarTimeByDefault) {
    auto g = twoSquares();
    ASSERT_TRUE(img::save(*g, {.files = &files, .runtime = &runtime}));
    // The seconds are read after the save, so the test relies on the virtual clock standing still
    // in between. The name also shows that JPEG is the default format.
    const std::string expected =
        "image-createdate-" + std::to_string(runtime.calendarSeconds()) + ".jpg";
    const auto names = files.list("", platform::Directory::Temporary);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0], expected);
}

TEST_F(DenseImageTest, FullResolutionSavesTheDevicesPixels) {
    auto g = twoSquares();
    // Full resolution is the default: 60 x 20 units at two pixels each make 120 x 40. With it
    // turned off one pixel is written per unit, whatever the density of the screen.
    ASSERT_TRUE(img::save(*g, {.fileName = "full.png", .files = &files, .runtime = &runtime}));
    ASSERT_TRUE(img::save(*g, {.fileName = "units.png",
                               .isFullResolution = false,
                               .files = &files,
                               .runtime = &runtime}));
    const auto full = readBack(files.pathFor("full.png", platform::Directory::Temporary));
    const auto units = readBack(files.pathFor("units.png", platform::Directory::Temporary));
    EXPECT_EQ(full.width, 120);
    EXPECT_EQ(full.height, 40);
    EXPECT_EQ(units.width, 60);
    EXPECT_EQ(units.height, 20);
    // Both samples hit the same spot of the group, (55, 10) in units, inside the blue square.
    EXPECT_TRUE(near(full.at(110, 20), kBlue, 0.01f));
    EXPECT_TRUE(near(units.at(55, 10), kBlue, 0.01f));
}

TEST_F(ImageTest, CopyShowsTheCurrentPictureEvenWhenAnEarlierCopyIsAlive) {
    auto g = twoSquares();
    // The copy passes through a JPEG file in the temporary folder, hence the wide tolerance for
    // its colours. The new image is centred in the content area and does not take the place of the
    // original.
    auto first = img::copy(*g, {.files = &files, .runtime = &runtime});
    ASSERT_TRUE(first);
    EXPECT_FLOAT_EQ(first->width(), 60.0f);
    EXPECT_FLOAT_EQ(first->height(), 20.0f);
    EXPECT_FLOAT_EQ(first->x(), 320.0f);
    EXPECT_FLOAT_EQ(first->y(), 480.0f);
    EXPECT_TRUE(fs::exists(files.pathFor("copyImage.jpg", platform::Directory::Temporary)));
    EXPECT_TRUE(near(first->picture()->pixels().at(8, 10), kRed, 0.08f));

    auto green = std::make_shared<platform::Rect>(30, 30, kGreen);
    // This copy uses the same file name while the first image is alive. A picture looked up by
    // name would come back as the old red and blue one, so the size and the colour are both
    // checked. The source here was never put on the stage.
    auto second = img::copy(*green, {.files = &files, .runtime = &runtime});
    ASSERT_TRUE(second);
    EXPECT_FLOAT_EQ(second->width(), 30.0f);
    EXPECT_TRUE(near(second->picture()->pixels().at(15, 15), kGreen, 0.08f));
    // The first copy must hold its own pixels and not follow the file that has since been
    // overwritten.
    EXPECT_TRUE(near(first->picture()->pixels().at(8, 10), kRed, 0.08f));
}

}  // namespace
