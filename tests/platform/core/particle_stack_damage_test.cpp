// Particle stacks blend straight into the target's pixels: when only a damaged part of the frame
// is redrawn, they must touch that part alone, so the frame equals the stage drawn whole.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "platform/particle_layers.h"
#include "platform/runtime.h"
#include "platform/shapes.h"
#include "tests/support/headlessRuntime.h"
#include "tests/support/pixelCompare.h"

namespace platform {
namespace {

// A round picture: transparent in the middle and outside, a coloured band between (a ring), or
// a glow fading from the centre.
std::shared_ptr<Picture> roundPicture(bool ring) {
    const int size = 64;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double r = std::hypot(x + 0.5 - size / 2.0, y + 0.5 - size / 2.0) / (size / 2.0);
            double a = ring ? std::max(0.0, 1 - std::fabs(r - 0.8) * 8) : std::max(0.0, 1 - r);
            const auto alpha = static_cast<Uint8>(std::lround(a * 230));
            auto* p = static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4;
            p[0] = 250;
            p[1] = static_cast<Uint8>(120 + 100 * r);
            p[2] = 60;
            p[3] = alpha;
        }
    }
    return std::make_shared<Picture>(s);
}

TEST(ParticleStackDamage, APartRedrawnOverAStackEqualsTheWholeRedraw) {
    for (const bool ring : {false, true}) {
        SCOPED_TRACE(ring ? "rings, each at its own place" : "glow, one shared centre");
        btw_test::HeadlessRuntime headless{{.windowWidth = 480, .windowHeight = 720}};
        Runtime& rt = headless.runtime;
        Renderer::Options o;
        o.headless = true;
        o.windowWidth = 480;
        o.windowHeight = 720;
        o.redrawDamageOnly = false;
        Renderer whole(o);

        auto background = std::make_shared<Rect>(640, 960, Color{0.2f, 0.3f, 0.6f, 1});
        background->setPosition(320, 480);
        rt.stage().insert(background);
        auto stack = std::make_shared<RadialParticleStack>(roundPicture(ring), 300.0f, ring);
        stack->setLayers({{1.0f, 0.5f}, {1.7f, 1.0f}, {2.3f, 0.8f}});
        stack->setPosition(301.3f, 407.7f);
        rt.stage().insert(stack);
        // A small square crossing the stack: each frame redraws its old and new places only.
        auto marker = std::make_shared<Rect>(24, 24, Color{0.9f, 0.9f, 0.9f, 1});
        rt.stage().insert(marker);

        bool drewAPart = false;
        for (int frame = 0; frame < 12; ++frame) {
            marker->setPosition(60.0f + frame * 45.0f, 380.0f + frame * 7.0f);
            rt.advanceFrames(1);
            whole.draw(rt.stage());
            const long at =
                btw_test::firstDifferingPixel(rt.renderer().readPixels(), whole.readPixels());
            EXPECT_EQ(at, -1) << "frame " << frame << ": first difference at pixel (" << at % 480
                              << ", " << at / 480 << ")";
            const Renderer::PixelRect r = rt.renderer().lastRedrawn();
            drewAPart = drewAPart || (frame > 0 && r.area() < 480 * 720 / 4);
        }
        EXPECT_TRUE(drewAPart);
    }
}

}  // namespace
}  // namespace platform
