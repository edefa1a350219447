// Opaque pictures on a target without alpha (an X window's memory) get textures in the target's
// own layout: they must draw exactly as in the textures' usual layout, whatever the strength,
// tint, blending and size, and a picture rewritten with transparent pixels keeps its alpha.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/image.h"
#include "platform/renderer.h"
#include "tests/support/headlessRuntime.h"
#include "tests/support/pixelCompare.h"
#include "tests/support/rampPicture.h"

namespace platform {
namespace {

using btw_test::opaqueRampPicture;

Renderer::Options xrgbTarget(bool opaqueInTargetLayout) {
    Renderer::Options o;
    o.headless = true;
    o.windowWidth = 480;
    o.windowHeight = 720;
    o.headlessPixelFormat = SDL_PIXELFORMAT_RGB888;
    o.opaqueInTargetLayout = opaqueInTargetLayout;
    return o;
}

struct OpaqueLayout : ::testing::Test {
    btw_test::HeadlessRuntime headless{{}};  // SDL started
    Renderer targetLayout{xrgbTarget(true)};
    Renderer textureLayout{xrgbTarget(false)};
    Group stage;

    std::shared_ptr<Image> show(const std::shared_ptr<Picture>& picture, float x, float y, float w,
                                float h) {
        auto image = std::make_shared<Image>(picture, w, h);
        image->setPosition(x, y);
        stage.insert(image);
        return image;
    }
    long difference() {
        targetLayout.draw(stage);
        textureLayout.draw(stage);
        return btw_test::differingPixels(targetLayout.readPixels(), textureLayout.readPixels());
    }
};

TEST_F(OpaqueLayout, DrawsAsTheTexturesUsualLayoutDoes) {
    // Over a translucent picture on an enlarged background (both copied whole or blended).
    show(opaqueRampPicture(720, 1140), 320, 480, 720, 1140);
    show(opaqueRampPicture(48, 48, true), 300, 400, 200, 200);
    auto tile = opaqueRampPicture(64, 48);
    struct Case {
        const char* name;
        float w, h;  // units, at 0.75 pixels a unit
        float alpha;
        Color tint;
        BlendMode mode;
        // Levels a component may differ by: SDL blends a picture without alpha at a reduced
        // strength with its own rounding, up to two levels off.
        int slack;
    } cases[] = {
        {"its own size (fractional place)", 64, 48, 1, Color{1, 1, 1, 1}, BlendMode::Normal, 0},
        {"enlarged", 200, 150, 1, Color{1, 1, 1, 1}, BlendMode::Normal, 0},
        {"tinted", 96, 72, 1, Color{0.9f, 0.4f, 0.2f, 1}, BlendMode::Normal, 0},
        {"added", 300, 220, 0.7f, Color{1, 1, 1, 1}, BlendMode::Additive, 0},
        {"faded", 200, 150, 0.45f, Color{1, 1, 1, 1}, BlendMode::Normal, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = show(tile, 300.4f, 400.6f, c.w, c.h);
        image->alpha = c.alpha;
        image->tint = c.tint;
        image->blendMode = c.mode;
        for (int frame = 0; frame < 2; ++frame) {  // the second from scaled copies
            targetLayout.draw(stage);
            textureLayout.draw(stage);
            const Pixels a = targetLayout.readPixels(), b = textureLayout.readPixels();
            int worst = 0;
            for (size_t i = 0; i < a.rgba.size(); ++i) {
                worst = std::max(worst, std::abs(int{a.rgba[i]} - int{b.rgba[i]}));
            }
            EXPECT_LE(worst, c.slack) << "frame " << frame;
        }
        image->removeSelf();
    }
    EXPECT_GT(targetLayout.scaledCopyCount(), 0u);
}

TEST_F(OpaqueLayout, APictureRewrittenWithTransparentPixelsKeepsItsAlpha) {
    show(opaqueRampPicture(640, 960), 320, 480, 640, 960);
    auto picture = opaqueRampPicture(40, 40);
    show(picture, 200, 200, 40, 40);
    ASSERT_EQ(difference(), 0);
    SDL_Surface* surface = picture->surface();
    ASSERT_NE(surface, nullptr);
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 250, 20, 20, 40));
    picture->pixelsChanged();
    EXPECT_EQ(difference(), 0);
    // Mostly the background through it: a faint red, not the opaque red a lost alpha shows.
    const Color shown = targetLayout.readPixels().at(150, 150);
    EXPECT_LT(shown.r, 0.8f);
}

}  // namespace
}  // namespace platform
