// Scaled copies: a picture drawn at a constant size other than its own is drawn from a copy at
// that size, which shows the same pixels as stretching it on every frame, is made only for sizes
// that stay, stays within its budget and goes with its picture.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/bitmap_text.h"
#include "platform/draw_context.h"
#include "platform/image.h"
#include "platform/runtime.h"
#include "tests/support/headlessRuntime.h"
#include "tests/support/pixelCompare.h"
#include "tests/support/rampPicture.h"
#include "tests/support/tempFolder.h"

namespace platform {
namespace {

// A picture whose every pixel differs from its neighbours (colour ramps, alpha stripes), so
// that any resampling difference shows.
std::shared_ptr<Picture> ramps(int w, int h) {
    return btw_test::rampPicture(
        w, h, [](int x, int y) { return (x / 3 + y) % 4 == 0 ? 255 : 60 + (x * 7 + y * 5) % 190; });
}

struct ScaledCopies : ::testing::Test {
    // 480 x 720 draws content at 0.75 pixels a unit: nothing is drawn at its own size.
    btw_test::HeadlessRuntime headless{{.windowWidth = 480, .windowHeight = 720}};
    Runtime& rt = headless.runtime;
    // The same stage stretched on every frame, drawn whole by a renderer of its own.
    Renderer stretching{[] {
        Renderer::Options o;
        o.headless = true;
        o.windowWidth = 480;
        o.windowHeight = 720;
        o.redrawDamageOnly = false;
        o.scaledCopies = false;
        return o;
    }()};
    std::shared_ptr<Picture> picture = ramps(97, 61);

    std::shared_ptr<Image> show(float x, float y, float w, float h) {
        auto image = std::make_shared<Image>(picture, w, h);
        image->setPosition(x, y);
        rt.stage().insert(image);
        return image;
    }
    // One frame of the runtime, drawn whole, against the same stage stretched: the pixels that
    // differ.
    long frameDifference() {
        rt.renderer().invalidate();
        rt.advanceFrames(1);
        stretching.draw(rt.stage());
        return btw_test::differingPixels(rt.renderer().readPixels(), stretching.readPixels());
    }
};

TEST_F(ScaledCopies, ShowTheSamePixelsAsStretchingEveryFrame) {
    // Shrunk and enlarged, at fractional places and sizes, modulated, tinted, added, partly off
    // the target (which the renderer stretches in a temporary picture of its own), and a part of
    // an atlas as a glyph.
    show(100.3f, 80.6f, 60.5f, 40.2f);
    show(300, 200, 240, 150)->alpha = 0.45f;
    show(-30.7f, 600, 130, 90)->tint = Color{0.9f, 0.4f, 0.2f, 1};
    auto added = show(420, 700, 300, 330);
    added->blendMode = BlendMode::Additive;
    added->alpha = 0.7f;
    auto glyph = std::make_shared<BitmapGlyphImage>(picture, 20, 10, 31, 23);
    glyph->setPosition(50, 400);
    glyph->setScale(1.7f, 1.7f);
    glyph->tint = Color{0.2f, 0.8f, 1, 1};
    rt.stage().insert(glyph);

    for (int frame = 0; frame < 4; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        EXPECT_EQ(frameDifference(), 0);
        // An alpha and a tint change every frame without a new copy.
        added->alpha = 0.7f - 0.1f * static_cast<float>(frame);
        glyph->tint = Color{0.2f, 0.8f, 1.0f - 0.2f * static_cast<float>(frame), 1};
    }
    // One copy for each of the five sizes, made on the second frame and drawn since.
    EXPECT_EQ(rt.renderer().scaledCopyCount(), 5u);
    EXPECT_GT(rt.renderer().scaledCopyBytes(), 0u);
    EXPECT_EQ(rt.renderer().textureBytes(), picture->byteSize() + rt.renderer().scaledCopyBytes());
}

// Drawn from copies at their size, plain translucent, tinted, faded and added pictures and an
// opaque background are blended or copied by the renderer's own loops: on targets with and
// without alpha they must give the pixels SDL gives when it stretches and blends everything.
TEST(ScaledCopiesOwnBlits, ShowWhatSdlDrawsOnTargetsWithAndWithoutAlpha) {
    btw_test::HeadlessRuntime headless{{.windowWidth = 480, .windowHeight = 720}};
    const auto picture = ramps(97, 61);
    Pixels opaquePixels;
    opaquePixels.width = 50;
    opaquePixels.height = 70;
    opaquePixels.rgba.assign(50 * 70 * 4, 255);
    for (size_t i = 0; i < opaquePixels.rgba.size(); i += 4) {
        opaquePixels.rgba[i] = static_cast<uint8_t>(i * 7 % 251);
        opaquePixels.rgba[i + 1] = static_cast<uint8_t>(i / 13 % 256);
    }
    const auto background = Picture::fromPixels(opaquePixels);
    Group stage;
    const auto show = [&](const std::shared_ptr<Picture>& p, float x, float y, float w, float h) {
        auto image = std::make_shared<Image>(p, w, h);
        image->setPosition(x, y);
        stage.insert(image);
        return image;
    };
    show(background, 320, 480, 700, 1000);            // over the whole target: copied
    show(picture, 150, 250, 97 / 0.75f, 61 / 0.75f);  // translucent stripes, at its own size
    show(picture, 420, 150, 200, 120);                // and from a copy
    show(picture, 300, 200, 240, 150)->alpha = 0.45f;
    show(picture, -30.7f, 600, 130, 90)->tint = Color{0.9f, 0.4f, 0.2f, 1};
    auto both = show(picture, 200, 760, 97 / 0.75f, 61 / 0.75f);  // at its own size
    both->tint = Color{0.3f, 1, 0.6f, 1};
    both->alpha = 0.8f;
    auto added = show(picture, 420, 700, 300, 330);
    added->blendMode = BlendMode::Additive;
    added->alpha = 0.7f;
    auto glyph = std::make_shared<BitmapGlyphImage>(picture, 20, 10, 31, 23);
    glyph->setPosition(50, 400);
    glyph->setScale(1.7f, 1.7f);
    glyph->tint = Color{0.2f, 0.8f, 1, 1};
    stage.insert(glyph);
    show(background, 500, 300, 40, 40)->tint = Color{0.5f, 0.5f, 1, 1};  // opaque, tinted

    for (Uint32 format : {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGB888}) {
        SCOPED_TRACE(format == SDL_PIXELFORMAT_ARGB8888 ? "ARGB target" : "XRGB target");
        Renderer::Options o;
        o.headless = true;
        o.windowWidth = 480;
        o.windowHeight = 720;
        o.redrawDamageOnly = false;
        o.headlessPixelFormat = format;
        Renderer ours(o);
        o.scaledCopies = false;
        o.turnedBlits = false;
        Renderer sdl(o);
        for (int frame = 0; frame < 3; ++frame) {  // copies from the second frame on
            ours.draw(stage);
            sdl.draw(stage);
            EXPECT_EQ(btw_test::differingPixels(ours.readPixels(), sdl.readPixels()), 0)
                << "frame " << frame;
        }
        EXPECT_GE(ours.scaledCopyCount(), 5u);
    }
}

TEST_F(ScaledCopies, AreMadeOnlyForSizesThatStayAndGoWithTheirPicture) {
    auto still = show(10, 10, 50, 50);
    auto growing = show(200, 200, 50, 50);
    for (int frame = 0; frame < 10; ++frame) {
        growing->setScale(1.0f + 0.05f * static_cast<float>(frame),
                          1.0f + 0.05f * static_cast<float>(frame));
        ASSERT_EQ(frameDifference(), 0);
    }
    // The growing image is drawn at a new size each frame: stretched, no copy.
    EXPECT_EQ(rt.renderer().scaledCopyCount(), 1u);
    const size_t copyBytes = rt.renderer().scaledCopyBytes();
    EXPECT_EQ(copyBytes, 37u * 37 * 4);  // 50 units at 0.75 pixels a unit: 37.5, whole pixels
    // Once it settles, it has one too.
    for (int frame = 0; frame < 3; ++frame) {
        ASSERT_EQ(frameDifference(), 0);
    }
    EXPECT_EQ(rt.renderer().scaledCopyCount(), 2u);

    // Shown at another size: the old size's copy is no longer drawn and goes after a while.
    still->setScale(2, 2);
    for (int frame = 0; frame < 3; ++frame) {
        ASSERT_EQ(frameDifference(), 0);
    }
    EXPECT_EQ(rt.renderer().scaledCopyCount(), 3u);

    // The picture's last images go: its texture and every copy go with it.
    still->removeSelf();
    growing->removeSelf();
    still.reset();
    growing.reset();
    picture.reset();
    rt.advanceFrames(1);
    EXPECT_EQ(rt.renderer().scaledCopyCount(), 0u);
    EXPECT_EQ(rt.renderer().textureBytes(), 0u);
}

TEST_F(ScaledCopies, APictureRewrittenInPlaceGetsAFreshCopy) {
    show(40, 40, 120, 90);
    for (int frame = 0; frame < 3; ++frame) {
        ASSERT_EQ(frameDifference(), 0);
    }
    ASSERT_EQ(rt.renderer().scaledCopyCount(), 1u);
    SDL_Surface* surface = picture->surface();
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 10, 200, 30, 255));
    picture->pixelsChanged();
    rt.stage().markLookChanged();
    EXPECT_EQ(frameDifference(), 0);  // stretched from the new pixels at once
    EXPECT_EQ(frameDifference(), 0);  // then a copy of them
    EXPECT_EQ(rt.renderer().scaledCopyCount(), 1u);
    EXPECT_NEAR(rt.renderer().readPixels().at(30, 30).g, 200 / 255.0f, 1e-6);  // the centre
}

TEST_F(ScaledCopies, PeriodicSizesGetCopiesOnceTheyComeBack) {
    // Two glyphs wobbling through three sizes, a new one every frame (never the same size on two
    // frames in a row); only the one said to be periodic is drawn from copies once its sizes come
    // back, and both draw as stretching them every frame does.
    auto glyph = [&](float x, bool periodic) {
        auto g = std::make_shared<BitmapGlyphImage>(picture, 20, 10, 31, 23);
        g->setPosition(x, 300);
        g->setPeriodicSize(periodic);
        rt.stage().insert(g);
        return g;
    };
    auto wobbling = glyph(100, true);
    auto plain = glyph(400, false);
    const float scales[] = {1.2f, 1.5f, 1.8f};
    for (int frame = 0; frame < 9; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        const float s = scales[frame % 3];
        wobbling->setScale(s, s);
        plain->setScale(s, s);
        EXPECT_EQ(frameDifference(), 0);
    }
    EXPECT_EQ(rt.renderer().scaledCopyCount(), 3u);  // the periodic glyph's three sizes
}

// A picture read from a file and drawn only through its copy lets its full-size texture go after
// a while (one made in memory keeps its own), and reads its file again when a draw needs it (a
// turn): every frame stays the one stretched every frame.
TEST_F(ScaledCopies, AFilePictureDrawnOnlyFromItsCopyLetsItsFullTextureGo) {
    TempFolder folder;
    const std::string file = (folder.path / "ramps.png").string();
    {
        std::shared_ptr<Picture> pixels = ramps(400, 400);
        ASSERT_EQ(IMG_SavePNG(pixels->surface(), file.c_str()), 0);
    }
    auto fromFile = std::make_shared<Image>(
        Image::Options{.path = file, .width = 300, .height = 300, .pixelsPerContentUnit = {}});
    ASSERT_FALSE(fromFile->isPlaceholder());
    fromFile->setPosition(200, 300);
    rt.stage().insert(fromFile);
    picture = ramps(400, 400);  // the same pixels, made in memory
    show(400, 700, 300, 300);
    const size_t full = picture->byteSize();

    for (int frame = 0; frame < 3; ++frame) {
        ASSERT_EQ(frameDifference(), 0);
    }
    ASSERT_EQ(rt.renderer().scaledCopyCount(), 2u);
    EXPECT_EQ(rt.renderer().textureBytes() - rt.renderer().scaledCopyBytes(), 2 * full);
    for (int frame = 0; frame < 40; ++frame) {
        ASSERT_EQ(frameDifference(), 0) << "frame " << frame;
    }
    EXPECT_EQ(rt.renderer().scaledCopyCount(), 2u);
    EXPECT_EQ(rt.renderer().textureBytes() - rt.renderer().scaledCopyBytes(), full);
    EXPECT_FALSE(fromFile->picture()->holdsPixels());

    fromFile->setRotation(10);
    EXPECT_EQ(frameDifference(), 0);
    EXPECT_EQ(rt.renderer().textureBytes() - rt.renderer().scaledCopyBytes(), 2 * full);
    // Unturned again, its copy is still there and drawn at once; needed whole once more, the
    // full-size texture now stays (no file read at every turn).
    fromFile->setRotation(0);
    for (int frame = 0; frame < 40; ++frame) {
        ASSERT_EQ(frameDifference(), 0) << "frame " << frame;
    }
    EXPECT_EQ(rt.renderer().scaledCopyCount(), 2u);
    EXPECT_EQ(rt.renderer().textureBytes() - rt.renderer().scaledCopyBytes(), 2 * full);
}

// A file picture drawn by periodic sizes keeps its full-size texture while they come back: the
// next size without a copy would otherwise read the file again (a font atlas, on the frame).
TEST_F(ScaledCopies, AFilePictureDrawnAtPeriodicSizesKeepsItsFullTexture) {
    TempFolder folder;
    const std::string file = (folder.path / "atlas.png").string();
    {
        std::shared_ptr<Picture> pixels = ramps(400, 400);
        ASSERT_EQ(IMG_SavePNG(pixels->surface(), file.c_str()), 0);
    }
    const Image fromFile(
        Image::Options{.path = file, .width = 400, .height = 400, .pixelsPerContentUnit = {}});
    ASSERT_FALSE(fromFile.isPlaceholder());
    picture = fromFile.picture();
    auto glyph = std::make_shared<BitmapGlyphImage>(picture, 0, 0, 400, 400);
    glyph->setPosition(300, 400);
    glyph->setPeriodicSize(true);
    rt.stage().insert(glyph);
    const float scales[] = {1.0f, 1.05f, 1.1f};
    for (int frame = 0; frame < 60; ++frame) {
        glyph->setScale(scales[frame % 3], scales[frame % 3]);
        ASSERT_EQ(frameDifference(), 0) << "frame " << frame;
    }
    ASSERT_EQ(rt.renderer().scaledCopyCount(), 3u);
    EXPECT_EQ(rt.renderer().textureBytes() - rt.renderer().scaledCopyBytes(), picture->byteSize());
    glyph->setScale(0.95f, 0.95f);  // a size of its own: stretched from the full texture
    EXPECT_EQ(frameDifference(), 0);
}

// The cache alone, over a software renderer of its own with a budget of two 20 x 20 copies.
TEST(ScaledCopyBudget, LetsTheLeastRecentlyDrawnCopyGoAndNeverOneInUse) {
    btw_test::HeadlessRuntime headless{{}};  // SDL started
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 200, 200, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
    ASSERT_NE(renderer, nullptr);
    {
        TextureCache cache(renderer, TextureCache::Options{.scaledCopyBudget = 2 * 20 * 20 * 4});
        std::vector<std::shared_ptr<Picture>> pictures{ramps(40, 40), ramps(40, 40), ramps(40, 40)};
        // One frame drawing the pictures `which` at 20 x 20: how many came from a copy.
        auto drawnFromCopies = [&](std::vector<size_t> which) {
            cache.beginFrame();
            int copies = 0;
            for (size_t i : which) {
                EXPECT_NE(cache.get(pictures[i]), nullptr);
                copies += cache.scaledCopy(pictures[i], SDL_Rect{0, 0, 40, 40}, 20, 20) ? 1 : 0;
            }
            return copies;
        };
        EXPECT_EQ(drawnFromCopies({0, 1}), 0);  // first frame at that size: stretched
        EXPECT_EQ(drawnFromCopies({0, 1}), 2);
        EXPECT_EQ(cache.scaledBytes(), 2u * 20 * 20 * 4);
        // All three on each frame: no room for the third while the other two are in use.
        EXPECT_EQ(drawnFromCopies({0, 1, 2}), 2);
        EXPECT_EQ(drawnFromCopies({0, 1, 2}), 2);
        EXPECT_EQ(cache.scaledCount(), 2u);
        // The second and the third: the first's copy, not drawn on this frame, makes room.
        EXPECT_EQ(drawnFromCopies({1, 2}), 2);
        EXPECT_EQ(cache.scaledCount(), 2u);
        EXPECT_EQ(cache.scaledBytes(), 2u * 20 * 20 * 4);
        EXPECT_EQ(cache.bytes(), 3u * 40 * 40 * 4 + cache.scaledBytes());
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(target);
}

TEST(ScaledCopyBudget, PeriodicSizesTakeOnlyRoomThatIsFree) {
    btw_test::HeadlessRuntime headless{{}};  // SDL started
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 200, 200, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
    ASSERT_NE(renderer, nullptr);
    {
        TextureCache cache(renderer, TextureCache::Options{.scaledCopyBudget = 2 * 20 * 20 * 4});
        std::vector<std::shared_ptr<Picture>> pictures{ramps(40, 40), ramps(40, 40), ramps(40, 40)};
        const SDL_Rect whole{0, 0, 40, 40};
        // One frame drawing each picture at its size: how many came from a copy.
        auto drawnFromCopies = [&](std::vector<std::pair<size_t, int>> draws, bool periodic) {
            cache.beginFrame();
            int copies = 0;
            for (auto [i, size] : draws) {
                EXPECT_NE(cache.get(pictures[i]), nullptr);
                copies += cache.scaledCopy(pictures[i], whole, size, size, periodic) ? 1 : 0;
            }
            return copies;
        };
        // A periodic size with room: a copy when it comes back, two frames later.
        EXPECT_EQ(drawnFromCopies({{2, 20}}, true), 0);
        EXPECT_EQ(drawnFromCopies({{2, 18}}, true), 0);
        EXPECT_EQ(drawnFromCopies({{2, 20}}, true), 1);
        EXPECT_EQ(cache.scaledCount(), 1u);
        // Two steady pictures fill the budget (the periodic copy, not drawn, makes room).
        EXPECT_EQ(drawnFromCopies({{0, 20}, {1, 20}}, false), 0);
        EXPECT_EQ(drawnFromCopies({{0, 20}, {1, 20}}, false), 2);
        // Periodic sizes coming back do not push the steady copies out...
        for (int size : {18, 20, 18, 20}) {
            EXPECT_EQ(drawnFromCopies({{2, size}}, true), 0) << size;
        }
        EXPECT_EQ(cache.scaledCount(), 2u);
        // ... but a size that stays does, as any steady one.
        EXPECT_EQ(drawnFromCopies({{2, 20}}, true), 1);
        EXPECT_EQ(cache.scaledCount(), 2u);
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(target);
}

// Copies not drawn for a while go on the frame their time is up, and a size asked for once is
// forgotten: asked for again frames later, it is a first time again (no copy yet).
TEST(ScaledCopyBudget, IdleCopiesGoOnTimeAndOneFrameSizesAreForgotten) {
    btw_test::HeadlessRuntime headless{{}};  // SDL started
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 200, 200, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
    ASSERT_NE(renderer, nullptr);
    {
        TextureCache cache(renderer, TextureCache::Options{.scaledCopyBudget = 1 << 20,
                                                           .scaledCopyIdleFrames = 100});
        std::vector<std::shared_ptr<Picture>> pictures{ramps(40, 40), ramps(40, 40)};
        const SDL_Rect whole{0, 0, 40, 40};
        auto frame = [&](std::vector<std::pair<size_t, int>> draws) {
            cache.beginFrame();
            int copies = 0;
            for (auto [i, size] : draws) {
                EXPECT_NE(cache.get(pictures[i]), nullptr);
                copies += cache.scaledCopy(pictures[i], whole, size, size) ? 1 : 0;
            }
            return copies;
        };
        EXPECT_EQ(frame({{0, 20}, {1, 20}}), 0);
        EXPECT_EQ(frame({{0, 20}, {1, 20}}), 2);
        // The first one idle from now on, the second drawn on: the first's copy stays 100
        // frames and goes on the next.
        for (int i = 1; i <= 100; ++i) {
            ASSERT_EQ(frame({{1, 20}}), 1);
            ASSERT_EQ(cache.scaledCount(), 2u) << i;
        }
        EXPECT_EQ(frame({{1, 20}}), 1);
        EXPECT_EQ(cache.scaledCount(), 1u);
        // A size asked for on one frame, then again two frames later: stretched both times, as
        // on two first frames; a third frame in a row makes its copy.
        EXPECT_EQ(frame({{0, 30}}), 0);
        EXPECT_EQ(frame({}), 0);
        EXPECT_EQ(frame({{0, 30}}), 0);
        EXPECT_EQ(frame({{0, 30}}), 1);
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(target);
}

}  // namespace
}  // namespace platform
