// The catalogue's long-lived types are drawn as one picture per emitter (a stack of round glows,
// an accumulation of spinning flares), and its growing rings blended by a stack of their own:
// the frame must look as when every particle is drawn alone, while the emitter's group holds a
// bounded number of objects however many particles live.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "effects_fixture.h"
#include "game/particleTypes.h"
#include "platform/particles.h"
#include "platform/renderer.h"
#include "platform/shapes.h"

namespace {

using effects_test::Headless;
using platform::ParticleSystem;
using platform::ParticleTypeOptions;

const ParticleTypeOptions& layerTypeOf(const char* key) {
    static const game::particleTypes types;
    return types.find(key)->options;
}

struct Frame {
    platform::Pixels pixels;
    size_t particles = 0;
    size_t drawnAlone = 0;
    size_t groupObjects = 0;  // in the emitter's group, the emitter included
    // The same scene drawn into an off-screen picture, whose pixels the layers cannot write.
    platform::Pixels offScreen;
};

// One emitter of the type at (320, 400) over a warm background, emitting 1 a second for
// `emitMs`, updated at `earlierMs` (when not negative), then drawn as it looks `atMs` after its
// start.
Frame drawAt(const ParticleTypeOptions& type, double emitMs, double atMs, double earlierMs = -1) {
    Headless h;
    auto background =
        std::make_shared<platform::Rect>(640, 960, platform::Color{0.95f, 0.7f, 0.4f, 1});
    background->setPosition(320, 480);
    h.layer->insert(background);
    auto group = std::make_shared<platform::Group>();
    h.layer->insert(group);
    ParticleSystem system;
    system.registerType("T", type);
    group->insert(system.createEmitter("E", {.x = 320, .y = 400}));
    system.attach("E", "T", 1, emitMs);
    system.start("E");
    if (earlierMs >= 0) {
        system.update(earlierMs);
    }
    system.update(atMs);
    Frame frame;
    frame.particles = system.particleCount();
    frame.drawnAlone = system.drawnAloneCount();
    frame.groupObjects = group->numChildren();
    h.runtime.renderer().draw(h.runtime.stage());
    frame.pixels = h.runtime.renderer().readPixels();
    platform::RenderTarget offScreen(
        {.width = 640, .height = 960, .pixelsPerContentUnit = frame.pixels.width / 640.0});
    offScreen.draw(*h.layer);
    frame.offScreen = offScreen.readPixels();
    return frame;
}

// Share of pixels whose colour differs by more than `levels` in some channel.
double shareDiffering(const platform::Pixels& a, const platform::Pixels& b, int levels) {
    size_t differing = 0;
    const size_t count = static_cast<size_t>(a.width) * static_cast<size_t>(a.height);
    for (size_t i = 0; i < count; ++i) {
        for (size_t c = 0; c < 3; ++c) {
            if (std::abs(a.rgba[i * 4 + c] - b.rgba[i * 4 + c]) > levels) {
                ++differing;
                break;
            }
        }
    }
    return static_cast<double>(differing) / static_cast<double>(count);
}

TEST(ParticleLayers, ManyParticlesDrawnAsOneLookAsWhenDrawnAlone) {
    ParticleTypeOptions shortFlares = layerTypeOf("gameOverStarFlare");
    shortFlares.lifetimeMs = 4500;  // the first ones die: they are taken out of the accumulation
    ParticleTypeOptions shortGlows = layerTypeOf("circularFlare");
    shortGlows.lifetimeMs = 4500;
    struct Case {
        const char* what;
        ParticleTypeOptions type;
        double emitMs, atMs;
        size_t alive;
        double earlierMs = -1;
    };
    const Case cases[] = {
        {"circular flares, 5 s", layerTypeOf("circularFlare"), 999999, 5000, 6},
        {"circular flares, 60 s", layerTypeOf("circularFlare"), 999999, 60000, 61},
        {"circular flares, some dead", shortGlows, 999999, 12300, 5, 6000},
        {"rings growing and fading in", layerTypeOf("ring"), 999999, 1700, 2},
        {"rings growing and fading out", layerTypeOf("ring"), 999999, 2600, 3},
        {"star flares, 3.3 s", layerTypeOf("gameOverStarFlare"), 99999, 3300, 4},
        {"star flares, 60 s", layerTypeOf("gameOverStarFlare"), 99999, 60300, 61},
        {"star flares, some dead", shortFlares, 99999, 12300, 5, 6000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ParticleTypeOptions alone = c.type;
        alone.radialPicture = false;
        alone.mergeWhenSettled = false;
        const Frame expected = drawAt(alone, c.emitMs, c.atMs, c.earlierMs);
        const Frame layered = drawAt(c.type, c.emitMs, c.atMs, c.earlierMs);
        EXPECT_EQ(expected.particles, c.alive);
        EXPECT_EQ(layered.particles, c.alive);
        EXPECT_EQ(expected.drawnAlone, c.alive);
        // At most the one still fading in is drawn alone, next to the one layered picture.
        EXPECT_LE(layered.drawnAlone, 1u);
        EXPECT_LE(layered.groupObjects, 3u);
        ASSERT_EQ(layered.pixels.width, expected.pixels.width);
        ASSERT_EQ(layered.pixels.rgba.size(), expected.pixels.rgba.size());
        // Resampling and the rounding of SDL's blend steps move a few levels at most, on few
        // pixels: the star flares' rims, the glow's faint fringe.
        EXPECT_LT(shareDiffering(expected.pixels, layered.pixels, 12), 0.005);
        EXPECT_LT(shareDiffering(expected.pixels, layered.pixels, 4), 0.10);
    }
}

TEST(ParticleLayers, AGlowDrawnWhereTheTargetCannotBeWrittenLooksTheSame) {
    // Blended straight into the renderer's pixels, or filled into a picture the target's own
    // blend draws (a GPU renderer, an off-screen picture): the same glow.
    for (const double atMs : {5000.0, 60000.0}) {
        SCOPED_TRACE(atMs);
        const Frame frame = drawAt(layerTypeOf("circularFlare"), 999999, atMs);
        ASSERT_EQ(frame.offScreen.rgba.size(), frame.pixels.rgba.size());
        EXPECT_LT(shareDiffering(frame.pixels, frame.offScreen, 4), 0.001);
    }
}

TEST(ParticleLayers, TheLayeredPictureGoesWithItsLastParticle) {
    for (const char* key : {"circularFlare", "gameOverStarFlare"}) {
        SCOPED_TRACE(key);
        ParticleTypeOptions type = layerTypeOf(key);
        type.lifetimeMs = 2000;
        // Born at 0, 1 and 2 s, layered by 1.5 s, all gone by 4 s.
        const Frame frame = drawAt(type, 3000, 6000, 1500);
        EXPECT_EQ(frame.particles, 0u);
        EXPECT_EQ(frame.groupObjects, 1u);  // the emitter alone
    }
}

}  // namespace
