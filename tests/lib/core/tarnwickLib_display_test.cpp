/*
 * Exercises the display helpers: orientation, stroked text, fill effects and the Gaussian blur.
 * The blur is first checked on bare one-row pixel buffers, where the result can be reasoned out by
 * hand, and then through applyEffect on an image, with the same blur function supplying the
 * expected pixels. Effects are read back with fillEffectOf, and the log is captured to tell silent
 * changes from a refused one.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "lib/tarnwickLib.h"
#include "platform/display.h"
#include "platform/image.h"
#include "platform/renderer.h"
#include "platform/shapes.h"
#include "platform/text.h"
#include "tests/support/logCapture.h"

namespace tl = tarnwickLib;
using ::testing::ElementsAre;

TEST(Display, OrientationIsLandscapeOnlyWhenWiderThanHigh) {
    const struct {
        double width, height;
        const char* orientation;
    } cases[] = {
        {640, 960, "portrait"},    {960, 640, "landscape"}, {500, 500, "portrait"},
        {1001, 1000, "landscape"}, {0, 10, "portrait"},
    };
    // Equal sides count as portrait, while one unit more in width, 1001 x 1000, is already
    // landscape.
    for (const auto& c : cases) {
        EXPECT_EQ(tl::getOrientation({.width = c.width, .height = c.height}), c.orientation)
            << c.width << " x " << c.height;
    }
}

TEST(Display, StrokeTextSurroundsTheFillCopyWithStrokeCopies) {
    // A stroke width of 2 gives offsets from -2 to 2 on both axes, so 5 x 5 = 25 positions. The
    // centre belongs to the fill, which leaves 24 stroke copies.
    const auto group = tl::newStrokeText("SCORE", platform::kSystemFont, 40, {255, 255, 255, 255},
                                         2, {0, 0, 51, 255});
    ASSERT_EQ(group->numChildren(), 25u);  // 5 x 5 offsets
    std::set<std::pair<float, float>> strokeOffsets;
    // Written as i + 1 < count to leave out the last child, the fill, without subtracting from an
    // unsigned number.
    for (std::size_t i = 0; i + 1 < group->numChildren(); ++i) {
        const auto* copy = dynamic_cast<const platform::Text*>(group->child(i));
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->text(), "SCORE");
        EXPECT_FLOAT_EQ(copy->color().b, 0.2f);
        EXPECT_FLOAT_EQ(copy->color().r, 0.0f);
        // The set drops repeated positions, so a size of 24 proves that the stroke copies all
        // differ in offset.
        strokeOffsets.emplace(copy->x(), copy->y());
    }
    EXPECT_EQ(strokeOffsets.size(), 24u);
    EXPECT_FALSE(strokeOffsets.contains({0.0f, 0.0f}));
    EXPECT_TRUE(strokeOffsets.contains({-2.0f, 2.0f}));

    const auto* fill = dynamic_cast<const platform::Text*>(group->child(24));  // drawn on top
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(fill->x(), 0);
    EXPECT_EQ(fill->y(), 0);
    EXPECT_FLOAT_EQ(fill->color().r, 1.0f);
    // The group's origin is the middle of its contents.
    const platform::Bounds bounds = group->contentBounds();
    // The offsets alone span 4 units, so the glyphs must make the group wider than that. The two
    // sums below are zero when the middle of the bounds lies on the origin.
    EXPECT_GT(bounds.width(), 4.0f);
    EXPECT_NEAR(bounds.xMin + bounds.xMax, 0.0f, 1e-3);
    EXPECT_NEAR(bounds.yMin + bounds.yMax, 0.0f, 1e-3);

    // With no stroke width just the fill remains. The last check has a fill alpha of 256, which is
    // out of range and is refused with the colour error.
    EXPECT_EQ(tl::newStrokeText("A", platform::kSystemFont, 12, {0, 0, 0, 255}, 0, {0, 0, 0, 255})
                  ->numChildren(),
              1u);
    EXPECT_THROW(tl::newStrokeText("A", platform::kSystemFont, 12, {0, 0, 0, 256}, 1, {0, 0, 0, 0}),
                 tl::ColorError);
}

TEST(Display, FillEffectIsSetReplacedAndRemoved) {
    // Has to exist before the first applyEffect, since the checks below rely on having seen all
    // lines logged from the start.
    btw_test::LogCapture log;
    auto rect = std::make_shared<platform::Rect>(10.0f, 10.0f);
    EXPECT_EQ(tl::fillEffectOf(*rect), std::nullopt);

    tl::BlurPass pass{.blurSize = 12, .sigma = 3.0};
    tl::applyEffect(*rect,
                    tl::FillEffect{.name = "filter.blurGaussian",
                                   .options = {.horizontal = pass, .vertical = std::nullopt}});
    auto effect = tl::fillEffectOf(*rect);
    ASSERT_TRUE(effect.has_value());
    EXPECT_EQ(effect->name, "filter.blurGaussian");
    ASSERT_TRUE(effect->options.horizontal.has_value());
    EXPECT_EQ(effect->options.horizontal->blurSize, 12);
    EXPECT_EQ(effect->options.horizontal->sigma, 3.0);
    EXPECT_FALSE(effect->options.vertical.has_value());

    // Another effect replaces it; blur options are not carried over to it.
    tl::applyEffect(*rect, tl::FillEffect{.name = "filter.grayscale",
                                          .options = {.horizontal = pass, .vertical = pass}});
    effect = tl::fillEffectOf(*rect);
    ASSERT_TRUE(effect.has_value());
    EXPECT_EQ(effect->name, "filter.grayscale");
    EXPECT_FALSE(effect->options.horizontal.has_value());

    tl::applyEffect(*rect, std::nullopt);
    EXPECT_EQ(tl::fillEffectOf(*rect), std::nullopt);
    // Setting, replacing and removing an effect log nothing, so the line expected below can come
    // from the loose object alone.
    EXPECT_TRUE(log.lines.empty());

    // An object that no shared pointer holds cannot keep an effect safely.
    platform::Rect loose(1.0f, 1.0f);
    tl::applyEffect(loose, tl::FillEffect{.name = "filter.grayscale", .options = {}});
    EXPECT_EQ(tl::fillEffectOf(loose), std::nullopt);
    // The refusal is logged and not thrown, and the object is left without an effect.
    EXPECT_THAT(log.lines, ElementsAre("ERROR: the display object is not held by a shared "
                                       "pointer-tarnwickLib.cpp-- applyEffect()"));
}

namespace {

// Builds a picture one pixel high with four bytes per colour, so seven colours give 28 bytes.
platform::Pixels row(std::vector<std::array<uint8_t, 4>> colours) {
    platform::Pixels pixels;
    pixels.width = static_cast<int>(colours.size());
    pixels.height = 1;
    for (const auto& c : colours) {
        pixels.rgba.insert(pixels.rgba.end(), c.begin(), c.end());
    }
    return pixels;
}

}  // namespace

TEST(Display, GaussianBlurSpreadsAlphaSymmetricallyWithoutDarkening) {
    // A kernel of 5 taps reaches two pixels to either side, so the opaque pixel at x = 3 spreads
    // over x = 1 to 5 and leaves 0 and 6 untouched.
    platform::Pixels pixels = row({{0, 0, 0, 0},
                                   {0, 0, 0, 0},
                                   {0, 0, 0, 0},
                                   {255, 128, 0, 255},
                                   {0, 0, 0, 0},
                                   {0, 0, 0, 0},
                                   {0, 0, 0, 0}});
    tl::applyGaussianBlur(pixels, {.horizontal = tl::BlurPass{.blurSize = 5, .sigma = 1.0},
                                   .vertical = std::nullopt});
    const auto alpha = [&](int x) { return pixels.pixel(x, 0)[3]; };
    EXPECT_LT(alpha(3), 255);
    EXPECT_GT(alpha(3), alpha(2));
    EXPECT_GT(alpha(2), alpha(1));
    EXPECT_GT(alpha(1), 0);
    EXPECT_EQ(alpha(0), 0);  // beyond the radius of a 5-tap kernel
    // 6 - x mirrors x around the middle, pairing 1 with 5 and 2 with 4. The neighbours were
    // transparent black and must take on the full 255, 128, 0, so colour has to be weighted by
    // alpha; a plain average would pull it towards black.
    for (int x = 1; x <= 2; ++x) {
        EXPECT_EQ(alpha(x), alpha(6 - x));
        EXPECT_THAT(std::vector<int>(pixels.pixel(x, 0), pixels.pixel(x, 0) + 3),
                    ElementsAre(255, 128, 0));  // colour kept, only coverage spreads
    }
    // The blur moves coverage around without adding or losing any, so the sum stays near 255. The
    // tolerance of 3 leaves room for rounding in the five covered pixels.
    int total = 0;
    for (int x = 0; x < 7; ++x) {
        total += alpha(x);
    }
    EXPECT_NEAR(total, 255, 3);

    // A uniform picture, and passes too small to blur, stay as they are.
    platform::Pixels uniform = row({{10, 20, 30, 255}, {10, 20, 30, 255}, {10, 20, 30, 255}});
    const auto before = uniform.rgba;
    tl::applyGaussianBlur(uniform, {});
    EXPECT_EQ(uniform.rgba, before);
    platform::Pixels sharp = row({{0, 0, 0, 0}, {255, 255, 255, 255}, {0, 0, 0, 0}});
    const auto sharpBefore = sharp.rgba;
    // One tap covers just the pixel itself, and a sigma of zero has no spread, so neither pass may
    // change anything.
    tl::applyGaussianBlur(sharp, {.horizontal = tl::BlurPass{.blurSize = 1, .sigma = 1.0},
                                  .vertical = tl::BlurPass{.blurSize = 9, .sigma = 0.0}});
    EXPECT_EQ(sharp.rgba, sharpBefore);
}

// The blur is drawn: an image shows a blurred copy of its picture while the effect lasts, and its
// own picture again once the effect is removed or replaced.
TEST(Display, BlurredImageShowsABlurredCopyUntilTheEffectGoes) {
    // Used twice: first as the image's picture, later blurred directly to give the expected
    // pixels.
    platform::Pixels dot =
        row({{0, 0, 0, 0}, {0, 0, 0, 0}, {255, 255, 255, 255}, {0, 0, 0, 0}, {0, 0, 0, 0}});
    const auto picture = platform::Picture::fromPixels(dot);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->pixels().rgba, dot.rgba);
    auto image = std::make_shared<platform::Image>(picture, 5.0f, 1.0f);
    const tl::FillEffect blur{.name = std::string(tl::kGaussianBlurEffect),
                              .options = {.horizontal = tl::BlurPass{.blurSize = 5, .sigma = 1.0},
                                          .vertical = std::nullopt}};

    tl::applyEffect(*image, blur);
    // The blur must produce a new picture, because the original one is needed again when the
    // effect ends.
    ASSERT_NE(image->picture(), picture);
    const platform::Pixels shown = image->picture()->pixels();
    tl::applyGaussianBlur(dot, blur.options);
    EXPECT_EQ(shown.rgba, dot.rgba);
    // The neighbour started with alpha 0, so this shows that a blur took place and that the
    // equality above did not just compare two sharp pictures.
    EXPECT_GT(shown.pixel(1, 0)[3], 0);

    // Blurring the blurred copy again would spread the dot further and no longer match the single
    // blur in dot.
    tl::applyEffect(*image, blur);  // a second blur starts again from the image's own picture
    EXPECT_EQ(image->picture()->pixels().rgba, dot.rgba);
    tl::applyEffect(*image, tl::FillEffect{.name = "filter.grayscale", .options = {}});
    EXPECT_EQ(image->picture(), picture);
    // Blurs once more so that the removal starts from a blurred image and not from the picture the
    // grayscale effect had already restored.
    tl::applyEffect(*image, blur);
    tl::applyEffect(*image, std::nullopt);
    EXPECT_EQ(image->picture(), picture);
}
