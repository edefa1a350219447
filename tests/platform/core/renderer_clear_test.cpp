// A whole frame starts from the clear colour; on a software target the clear is left out when the
// first thing drawn is an opaque picture that replaces every pixel. Either way no pixel of the
// frame before may show through.
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/image.h"
#include "platform/renderer.h"
#include "platform/shapes.h"
#include "tests/support/headlessRuntime.h"
#include "tests/support/pixelCompare.h"

namespace platform {
namespace {

// A picture of one colour, or (`ramp`) of colours that change along both axes.
std::shared_ptr<Picture> picture(int w, int h, uint8_t alpha, bool ramp) {
    Pixels p;
    p.width = w;
    p.height = h;
    p.rgba.resize(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* px = &p.rgba[(static_cast<size_t>(y) * w + x) * 4];
            px[0] = ramp ? static_cast<uint8_t>(x * 255 / w) : 40;
            px[1] = ramp ? static_cast<uint8_t>(y * 255 / h) : 80;
            px[2] = 160;
            px[3] = alpha;
        }
    }
    return Picture::fromPixels(p);
}

Renderer::Options target(Uint32 format) {
    Renderer::Options o;
    o.headless = true;
    o.windowWidth = 480;  // 640 x 960 units at 0.75 pixels a unit
    o.windowHeight = 720;
    o.headlessPixelFormat = format;
    o.clearColor = Color{0.1f, 0.2f, 0.3f, 1};
    return o;
}

struct Shown {
    std::shared_ptr<Picture> picture;
    float x, y, w, h;  // units, anchored at the centre
    float alpha = 1;
};

TEST(FrameClear, NoPixelOfThePreviousFrameShows) {
    btw_test::HeadlessRuntime headless{{}};  // SDL started
    const auto opaque = picture(96, 144, 255, true);
    const auto translucent = picture(96, 144, 128, true);
    const auto small = picture(8, 8, 255, false);
    struct Case {
        const char* name;
        std::vector<Shown> shown;  // in drawing order
    } cases[] = {
        {"an opaque picture over the whole target", {{opaque, 320, 480, 700, 1000}}},
        {"an opaque picture short of one edge", {{opaque, 322, 480, 640, 1000}}},
        {"an opaque picture drawn at part strength", {{opaque, 320, 480, 700, 1000, 0.9f}}},
        {"a translucent picture over the whole target", {{translucent, 320, 480, 700, 1000}}},
        {"a small picture, then an opaque one over everything",
         {{small, 100, 100, 20, 20}, {opaque, 320, 480, 700, 1000}}},
        {"nothing", {}},
    };
    for (Uint32 format : {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGB888}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Two targets that held different frames before.
            Renderer a{target(format)}, b{target(format)};
            for (auto [renderer, colour] :
                 {std::pair{&a, Color{0, 1, 0, 1}}, std::pair{&b, Color{1, 0, 0, 1}}}) {
                Group before;
                auto fill = std::make_shared<Rect>(640, 960, colour);
                fill->setAnchor(0, 0);
                before.insert(fill);
                renderer->draw(before);
            }
            Group stage;
            for (const Shown& s : c.shown) {
                auto image = std::make_shared<Image>(s.picture, s.w, s.h);
                image->setPosition(s.x, s.y);
                image->alpha = s.alpha;
                stage.insert(image);
            }
            for (int frame = 0; frame < 2; ++frame) {  // the second from scaled copies
                a.draw(stage);
                b.draw(stage);
                const Pixels pa = a.readPixels();
                EXPECT_EQ(btw_test::differingPixels(pa, b.readPixels()), 0) << "frame " << frame;
                if (c.shown.empty()) {
                    const uint8_t* corner = &pa.rgba[0];
                    EXPECT_EQ((std::vector<int>{corner[0], corner[1], corner[2]}),
                              (std::vector<int>{26, 51, 77}));
                }
            }
        }
    }
}

}  // namespace
}  // namespace platform
