// Redrawing only the damaged rectangle: every frame of an animated stage drawn that way is the
// same, pixel for pixel, as the stage drawn whole, and a small change redraws a small area.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/bitmap_font.h"
#include "platform/bitmap_text.h"
#include "platform/image.h"
#include "platform/runtime.h"
#include "platform/shapes.h"
#include "platform/text.h"
#include "tests/support/headlessRuntime.h"
#include "tests/support/pixelCompare.h"
#include "tests/support/rampPicture.h"

namespace platform {
namespace {

using btw_test::opaqueRampPicture;

// A picture of four coloured quarters, half transparent at the bottom, so that scaling, turning
// and blending show in the pixels.
std::shared_ptr<Picture> quarters() {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_RGBA32);
    const SDL_Rect parts[4] = {{0, 0, 8, 8}, {8, 0, 8, 8}, {0, 8, 8, 8}, {8, 8, 8, 8}};
    const Uint32 colours[4] = {
        SDL_MapRGBA(s->format, 255, 0, 0, 255), SDL_MapRGBA(s->format, 0, 255, 0, 255),
        SDL_MapRGBA(s->format, 0, 0, 255, 128), SDL_MapRGBA(s->format, 255, 255, 0, 96)};
    for (int i = 0; i < 4; ++i) {
        SDL_FillRect(s, &parts[i], colours[i]);
    }
    return std::make_shared<Picture>(s);
}

template <typename T>
std::shared_ptr<T> placed(Group& parent, std::shared_ptr<T> object, float x, float y) {
    object->setPosition(x, y);
    parent.insert(object);
    return object;
}

struct DamageFixture {
    // 480 x 720 draws the content at 0.75 pixels a unit, so edges fall between pixels.
    btw_test::HeadlessRuntime headless{{.windowWidth = 480, .windowHeight = 720}};
    Runtime& rt = headless.runtime;
    // The same stage drawn whole every frame, by a renderer of its own.
    Renderer whole{[] {
        Renderer::Options o;
        o.headless = true;
        o.windowWidth = 480;
        o.windowHeight = 720;
        o.redrawDamageOnly = false;
        return o;
    }()};

    // Advances one frame and checks it against the whole redraw; true when it drew only a part.
    bool frameMatches(const std::string& what) {
        rt.advanceFrames(1);
        whole.draw(rt.stage());
        const Pixels damaged = rt.renderer().readPixels();
        const Pixels reference = whole.readPixels();
        const long at = btw_test::firstDifferingPixel(damaged, reference);
        EXPECT_EQ(at, -1) << what << ": first difference at pixel (" << at % 480 << ", " << at / 480
                          << ")";
        const Renderer::PixelRect r = rt.renderer().lastRedrawn();
        return r.area() < 480LL * 720;
    }
};

TEST(DamageRedraw, AnAnimatedStageMatchesAWholeRedrawEveryFrame) {
    DamageFixture f;
    Group& stage = f.rt.stage();
    auto background =
        placed(stage, std::make_shared<Rect>(640, 960, Color{0.2f, 0.3f, 0.4f, 1}), 320, 480);
    auto mover = placed(stage, std::make_shared<Rect>(90, 60, Color{1, 0.5f, 0, 1}), 13.3f, 101.7f);
    auto veil = placed(stage, std::make_shared<Rect>(200, 150, Color{0, 0, 1, 0.5f}), 150, 130);
    auto picture = placed(stage, std::make_shared<Image>(quarters(), 80, 80), 400.4f, 300.6f);
    Text::Options label;
    label.text = "0";
    label.fontSize = 30;
    auto text = placed(stage, std::make_shared<Text>(label), 120, 600);
    auto line = placed(stage, std::make_shared<Line>(Point{0, 0}, Point{120, 40}), 300, 700);
    line->strokeWidth = 5;
    auto clip = placed(stage, std::make_shared<Container>(200, 120), 420, 820);
    auto clipped = placed(*clip, std::make_shared<Rect>(70, 70, Color{0, 1, 0.5f, 1}), -130, 0);
    auto gone = placed(stage, std::make_shared<Rect>(50, 50, Color{1, 1, 1, 1}), 560, 100);
    ASSERT_FALSE(f.frameMatches("first frame"));  // the first frame is drawn whole

    const std::vector<std::pair<std::string, std::function<void(int)>>> steps = {
        {"moving over a half-transparent veil",
         [&](int i) { mover->setPosition(13.3f + 9.7f * i, 101.7f + 3.1f * i); }},
        {"fading", [&](int i) { mover->alpha = 1.0f - 0.09f * i; }},
        {"turning, scaling and tinted",
         [&](int i) {
             picture->setRotation(17.0f * i);
             picture->setScale(1 + 0.05f * i, 1 - 0.03f * i);
             picture->tint = Color{1, 0.1f * i, 1 - 0.1f * i, 1};
         }},
        {"text changing", [&](int i) { text->setText(std::to_string(i * 37)); }},
        {"a line moving", [&](int i) { line->setPosition(300 - 11.5f * i, 700 + 2.5f * i); }},
        {"moving out through a clip's edge",
         [&](int i) { clipped->setPosition(-130 + 33.3f * i, 10.0f * std::sin(float(i))); }},
        {"leaving the screen", [&](int i) { gone->setPosition(560 + 15.2f * i, 100 - 12.1f * i); }},
        {"raised over the others",
         [&](int i) {
             if (i == 2) {
                 stage.insert(mover);  // on top now: the overlap looks different
             }
             mover->setX(20.5f + 6 * i);
         }},
        {"removed",
         [&](int i) {
             if (i == 1) {
                 veil->removeSelf();
             }
             if (i == 3) {
                 gone->removeSelf();
             }
         }},
        {"a group moved with its child", [&](int i) { clip->setPosition(420 - 7.7f * i, 820); }},
    };
    int partial = 0;
    for (const auto& [what, step] : steps) {
        for (int i = 1; i <= 6; ++i) {
            step(i);
            partial += f.frameMatches(what + " " + std::to_string(i)) ? 1 : 0;
        }
    }
    // Most of those frames redrew a part only, or this shows nothing about damage drawing.
    EXPECT_GT(partial, 40);
    (void)background;
}

TEST(DamageRedraw, ASmallChangeRedrawsASmallArea) {
    DamageFixture f;
    Group& stage = f.rt.stage();
    placed(stage, std::make_shared<Rect>(640, 960, Color{1, 1, 1, 1}), 320, 480);
    for (int i = 0; i < 20; ++i) {
        placed(stage, std::make_shared<Rect>(40, 40, Color{0.05f * i, 0, 1, 0.8f}), 30.0f * i + 20,
               40.0f * i + 20);
    }
    auto dot = placed(stage, std::make_shared<Rect>(10, 10, Color{1, 0, 0, 1}), 300, 300);
    f.frameMatches("first frame");
    EXPECT_EQ(f.rt.renderer().lastRedrawn().area(), 480LL * 720);

    dot->setX(304);
    EXPECT_TRUE(f.frameMatches("the dot moved"));
    // The dot's old and new place (it is centred on its position), 14 x 10 units or 10.5 x 7.5
    // pixels, and a margin.
    const Renderer::PixelRect r = f.rt.renderer().lastRedrawn();
    EXPECT_LE(r.area(), 20 * 16);
    EXPECT_LE(r.x0, 295 * 0.75);
    EXPECT_GE(r.x1, 309 * 0.75);
    EXPECT_LE(r.y0, 295 * 0.75);
    EXPECT_GE(r.y1, 305 * 0.75);

    // A still frame draws nothing; a change the list cannot see, drawn whole.
    EXPECT_EQ(f.rt.renderer().presentCount(), 2u);
    f.rt.advanceFrames(3);
    EXPECT_EQ(f.rt.renderer().presentCount(), 2u);
    dot->markLookChanged();
    f.frameMatches("marked changed");
    EXPECT_EQ(f.rt.renderer().lastRedrawn().area(), 480LL * 720);
}

// A part's walk passes over what does not reach it: whatever it does reach, by a pixel or by
// many, must still be drawn into it (a row of small shapes, some nested in groups and a clip,
// whose edges a mover's parts cut at every offset).
TEST(DamageRedraw, APartRedrawsEverythingThatReachesIt) {
    DamageFixture f;
    Group& stage = f.rt.stage();
    placed(stage, std::make_shared<Rect>(640, 960, Color{0.9f, 0.9f, 0.8f, 1}), 320, 480);
    auto nested = placed(stage, std::make_shared<Group>(), 0, 0);
    auto clip = placed(*nested, std::make_shared<Container>(640, 100), 320, 560);
    for (int i = 0; i < 40; ++i) {
        Group& parent = i % 3 == 0 ? stage : i % 3 == 1 ? *nested : static_cast<Group&>(*clip);
        const float y = i % 3 == 2 ? -60.0f : 500.0f;
        placed(parent, std::make_shared<Rect>(10, 10, Color{0.1f * (i % 10), 0.2f, 0.5f, 0.8f}),
               (i % 3 == 2 ? -300.0f : 20.0f) + 14.3f * i, y);
    }
    auto mover = placed(stage, std::make_shared<Rect>(20, 12, Color{1, 0, 0, 1}), 20, 510);
    f.frameMatches("first frame");
    for (int frame = 1; frame <= 100; ++frame) {
        // Its top edge from a few pixels within the row's to below it.
        mover->setPosition(20 + 5.1f * frame, 510 + 0.37f * static_cast<float>(frame % 20));
        EXPECT_TRUE(f.frameMatches("frame " + std::to_string(frame)));
    }
}

TEST(DamageRedraw, ChangesFarApartRedrawOnlyTheirOwnParts) {
    DamageFixture f;
    Group& stage = f.rt.stage();
    placed(stage, std::make_shared<Rect>(640, 960, Color{1, 1, 1, 1}), 320, 480);
    auto veil =
        placed(stage, std::make_shared<Rect>(600, 900, Color{0, 0.3f, 0.6f, 0.4f}), 320, 480);
    // Three small animations in three corners, as on a menu.
    auto top = placed(stage, std::make_shared<Rect>(20, 20, Color{1, 0, 0, 1}), 40, 40);
    auto bottom = placed(stage, std::make_shared<Image>(quarters(), 30, 30), 600, 920);
    auto side = placed(stage, std::make_shared<Rect>(16, 16, Color{0, 1, 0, 0.7f}), 600, 60);
    f.frameMatches("first frame");
    for (int i = 1; i <= 4; ++i) {
        top->setX(40.0f + 3.3f * i);
        bottom->setRotation(11.0f * i);
        side->alpha = 0.7f - 0.1f * i;
        EXPECT_TRUE(f.frameMatches("frame " + std::to_string(i)));
        const auto& parts = f.rt.renderer().lastRedrawnParts();
        EXPECT_EQ(parts.size(), 3u);
        long long area = 0;
        for (const auto& part : parts) {
            area += part.area();
        }
        // Well under one rectangle around all three (most of the target).
        EXPECT_LT(area, 480LL * 720 / 50);
    }
    (void)veil;
}

// The clear of a frame or a damaged part is left out only where an opaque picture drawn first at
// full strength covers all of it; anywhere else a left-out clear would leave the mover's trail.
TEST(DamageRedraw, AClearIsLeftOutOnlyUnderAnOpaquePictureCoveringIt) {
    btw_test::HeadlessRuntime headless{{}};  // SDL started
    struct Case {
        std::string what;
        std::function<void(Group& stage, Group& holder, Image& cover)> setUp;
        // Where the clear must have been left out (elsewhere only the pixels are checked: a
        // clear left out under a tinted opaque picture, say, would change none of them).
        bool wholeLeftOut;  // the first frame, drawn whole
        bool partsLeftOut;  // the mover's damaged parts
    };
    const std::vector<Case> cases = {
        {"opaque, over the target", [](Group&, Group&, Image&) {}, true, true},
        {"opaque, stretched over the target",
         [](Group&, Group&, Image& c) { c.setPicture(opaqueRampPicture(64, 96)); }, true, true},
        {"at 90 %", [](Group&, Group&, Image& c) { c.alpha = 0.9f; }, false, false},
        {"its group at 90 %", [](Group&, Group& h, Image&) { h.alpha = 0.9f; }, false, false},
        {"tinted",
         [](Group&, Group&, Image& c) {
             c.tint = Color{1, 0.8f, 0.8f, 1};
         },
         false, false},
        {"added", [](Group&, Group&, Image& c) { c.blendMode = BlendMode::Additive; }, false,
         false},
        {"with translucent pixels",
         [](Group&, Group&, Image& c) { c.setPicture(opaqueRampPicture(480, 720, true)); }, false,
         false},
        {"turned a little, still over everything",
         [](Group&, Group&, Image& c) {
             c.setRotation(2);
             c.setScale(1.2f, 1.2f);
         },
         false, false},
        {"narrower than the target, the mover over it",
         [](Group&, Group&, Image& c) { c.setSize(300, 960); }, false, true},
        {"clipped to a band holding the mover",
         [](Group& stage, Group& h, Image&) {
             auto band = std::make_shared<Container>(400, 960);
             band->setPosition(320, 480);
             stage.insert(0, band);
             auto held = h.parent()->remove(h);
             held->setPosition(-320, -480);
             band->insert(held);
         },
         false, true},
    };
    for (const uint32_t format : {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what + (format == SDL_PIXELFORMAT_RGB888 ? " (XRGB)" : " (ARGB)"));
            Renderer::Options o;
            o.headless = true;
            o.windowWidth = 480;
            o.windowHeight = 720;
            o.headlessPixelFormat = format;
            o.clearColor = Color{1, 0, 1, 1};  // so that a missing clear shows
            Renderer damaged(o);
            o.redrawDamageOnly = false;
            o.leaveOutCoveredClears = false;
            Renderer reference(o);
            auto stage = std::make_shared<Group>();
            auto holder = std::make_shared<Group>();
            stage->insert(holder);
            auto cover = placed(
                *holder, std::make_shared<Image>(opaqueRampPicture(480, 720), 640, 960), 320, 480);
            auto mover =
                placed(*stage, std::make_shared<Rect>(40, 40, Color{1, 1, 1, 1}), 250, 300);
            c.setUp(*stage, *holder, *cover);
            uint64_t wholeLeftOut = 0;
            for (int frame = 0; frame < 5; ++frame) {
                mover->setPosition(250.0f + 23.3f * frame, 300.0f + 7.1f * frame);
                ASSERT_TRUE(damaged.drawIfChanged(stage));
                reference.draw(*stage);
                const long at =
                    btw_test::firstDifferingPixel(damaged.readPixels(), reference.readPixels());
                EXPECT_EQ(at, -1) << "frame " << frame << ": first difference at (" << at % 480
                                  << ", " << at / 480 << ")";
                if (frame == 0) {
                    wholeLeftOut = damaged.clearsLeftOut();
                } else {
                    EXPECT_LT(damaged.lastRedrawn().area(), 480LL * 720 / 4) << frame;
                }
            }
            if (c.wholeLeftOut) {
                EXPECT_GT(wholeLeftOut, 0u);
            }
            if (c.partsLeftOut) {
                EXPECT_GT(damaged.clearsLeftOut(), wholeLeftOut);
            }
            EXPECT_EQ(reference.clearsLeftOut(), 0u);
        }
    }
}

// A bitmap text whose glyphs wobble, as a menu's title does, redraws the glyphs' pixels, not its
// block's (the font's lines are three times as high as its glyphs).
TEST(DamageRedraw, AWobblingBitmapTextRedrawsItsGlyphsNotItsBlock) {
    DamageFixture f;
    nlohmann::json chars = nlohmann::json::array();
    for (int i = 0; i < 3; ++i) {
        chars.push_back({{"id", 65 + i},
                         {"x", 20 * i},
                         {"y", 0},
                         {"width", 20},
                         {"height", 20},
                         {"xoffset", 0},
                         {"yoffset", 20},
                         {"xadvance", 22}});
    }
    const nlohmann::json descriptor = {
        {"info", {{"size", 60}}}, {"common", {{"lineHeight", 60}, {"base", 40}}}, {"chars", chars}};
    BitmapFonts::registerFont(
        "tallLines", BitmapFont::fromDescriptor(descriptor, opaqueRampPicture(60, 20, true)));
    Group& stage = f.rt.stage();
    placed(stage, std::make_shared<Rect>(640, 960, Color{0.1f, 0.2f, 0.3f, 1}), 320, 480);
    BitmapText::Options options;
    options.fontId = "tallLines";
    options.text = "ABCABC";
    auto text = placed(stage, std::make_shared<BitmapText>(options), 320, 400);
    text->setScale(3, 3);  // glyphs 60 units high in a block 180 high
    f.frameMatches("first frame");
    for (int frame = 1; frame <= 6; ++frame) {
        for (size_t i = 0; i < text->numCharacters(); ++i) {
            const float s = 1 + 0.05f * std::sin(static_cast<float>(frame + i));
            text->glyph(i).setScale(s, s);
        }
        EXPECT_TRUE(f.frameMatches("frame " + std::to_string(frame)));
        // 63 units of glyph at 0.75 pixels a unit, and the margins; the block is 135 pixels.
        const Renderer::PixelRect r = f.rt.renderer().lastRedrawn();
        EXPECT_LE(r.y1 - r.y0, 63 * 0.75 + 6) << frame;
    }
    BitmapFonts::unregisterAll();
}

TEST(DamageRedraw, GatheringJoinsWhatIsCloseAndKeepsTheCountBounded) {
    using R = Renderer::PixelRect;
    struct Case {
        std::string what;
        std::vector<R> rects;
        size_t maxParts;
        std::vector<R> expected;  // in any order
    };
    // Gap 5, slack 64 pixels.
    const std::vector<Case> cases = {
        {"nothing", {}, 8, {}},
        {"empty ones dropped", {{5, 5, 5, 9}, {0, 0, 4, 4}}, 8, {{0, 0, 4, 4}}},
        {"far apart stay apart",
         {{0, 0, 10, 10}, {100, 100, 110, 110}},
         8,
         {{0, 0, 10, 10}, {100, 100, 110, 110}}},
        {"overlapping joined", {{0, 0, 10, 10}, {5, 5, 14, 14}}, 8, {{0, 0, 14, 14}}},
        {"one inside another joined", {{0, 0, 30, 30}, {5, 5, 9, 9}}, 8, {{0, 0, 30, 30}}},
        {"overlapping, but the join would cover 100 pixels more: both kept",
         {{0, 0, 10, 10}, {5, 5, 20, 20}},
         8,
         {{0, 0, 10, 10}, {5, 5, 20, 20}}},
        {"within the gap joined", {{0, 0, 10, 10}, {14, 0, 20, 10}}, 8, {{0, 0, 20, 10}}},
        {"just beyond the gap apart",
         {{0, 0, 10, 10}, {15, 0, 20, 10}},
         8,
         {{0, 0, 10, 10}, {15, 0, 20, 10}}},
        {"a join that reaches a third takes it in",
         {{0, 0, 10, 10}, {50, 0, 60, 10}, {25, 20, 35, 30}, {8, 0, 52, 10}},
         8,
         {{0, 0, 60, 10}, {25, 20, 35, 30}}},
        {"over the bound: the cheapest pair joined",
         {{0, 0, 10, 10}, {30, 0, 40, 10}, {200, 200, 210, 210}},
         2,
         {{0, 0, 40, 10}, {200, 200, 210, 210}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<R> got = gatherDamage(c.rects, 5, 64, c.maxParts);
        auto key = [](const R& r) { return std::tuple(r.x0, r.y0, r.x1, r.y1); };
        auto order = [&](std::vector<R> v) {
            std::sort(v.begin(), v.end(), [&](const R& a, const R& b) { return key(a) < key(b); });
            std::vector<std::tuple<int, int, int, int>> out;
            for (const R& r : v) {
                out.push_back(key(r));
            }
            return out;
        };
        EXPECT_EQ(order(got), order(c.expected));
    }
}

}  // namespace
}  // namespace platform
