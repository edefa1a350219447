// Turned pictures drawn by our own blit give, pixel for pixel, what SDL's software renderer draws
// for the same textured quad (its triangles), at any angle and scale, mirrored, partly off the
// target, clipped, modulated and tinted, blended and added, onto targets with and without alpha;
// and the renderer takes that path for turned images while the frames stay the same.
#include "platform/turned_blit.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "platform/image.h"
#include "platform/renderer.h"

namespace platform {
namespace {

// Texels that all differ from their neighbours, with opaque, translucent and clear ones.
void fillRamps(uint32_t* pixels, int pitch, int w, int h) {
    for (int y = 0; y < h; ++y) {
        // The pitch is in bytes and may be wider than w * 4, so the row address is worked out on a
        // byte pointer before going back to 32-bit pixels.
        auto* row = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(pixels) + y * pitch);
        for (int x = 0; x < w; ++x) {
            // Red runs from 0 at the left edge to 255 at the right. The division by w - 1, and by
            // h - 1 for green, needs a picture at least two pixels wide and high.
            const uint32_t r = static_cast<uint32_t>(x * 255 / (w - 1));
            const uint32_t g = static_cast<uint32_t>(y * 255 / (h - 1));
            const uint32_t b = static_cast<uint32_t>((x * 37 + y * 11) & 0xff);
            // The clear test comes first and wins over the opaque one. At (3, 4) the sum is 7, so
            // alpha is 0; at (0, 4) it is 255; at (3, 0) neither test holds and alpha is 40 + 21 =
            // 61. The last branch stays within 40 to 239.
            const uint32_t a = (x + y) % 7 == 0 ? 0
                               : (x / 3 + y) % 4 == 0
                                   ? 255
                                   : static_cast<uint32_t>(40 + (x * 7 + y * 5) % 200);
            row[x] = a << 24 | r << 16 | g << 8 | b;
        }
    }
}

// A background with every component varying, alpha too (where the target has it).
void fillBackground(SDL_Surface* s) {
    for (int y = 0; y < s->h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x) {
            // The top byte is written whatever the target format is; a format without alpha takes
            // it as padding.
            row[x] = static_cast<uint32_t>((x * 5 + y) % 256) << 24 |
                     static_cast<uint32_t>((x * 3) % 256) << 16 |
                     static_cast<uint32_t>((y * 3) % 256) << 8 |
                     static_cast<uint32_t>((x + y * 2) % 256);
        }
    }
}

// One drawing to compare. The defaults make a complete case by themselves, so an entry in the list
// below sets just the fields in which it differs.
struct Case {
    std::string name;
    float degrees = 30;
    float scaleX = 1, scaleY = 1;  // negative mirrors (the quad then winds the other way)
    float cx = 70.3f, cy = 60.6f;  // centre on the target
    // Fractions of the texture as left, top, width and height, so the far corner is x + w, y + h.
    SDL_FRect uv{0, 0, 1, 1};
    SDL_Color modulate{255, 255, 255, 255};
    SDL_BlendMode blend = SDL_BLENDMODE_ADD;
    bool clipped = false;
    uint32_t targetFormat = SDL_PIXELFORMAT_ARGB8888;
};

// The quad of a 41 x 29 texture region turned about its centre.
void cornersOf(const Case& c, int textureW, int textureH, SDL_FPoint (&p)[4]) {
    // The size on the target is the region's size in texels times the scale. A negative scale
    // makes w or h negative, which swaps the corners of that axis below.
    const float w = c.uv.w * static_cast<float>(textureW) * c.scaleX;
    const float h = c.uv.h * static_cast<float>(textureH) * c.scaleY;
    const float t = c.degrees * std::numbers::pi_v<float> / 180.0f;
    const float cs = std::cos(t), sn = std::sin(t);
    // Corner order is top-left, top-right, bottom-right, bottom-left before turning. The texture
    // coordinates in draw() are listed in the same order and must stay matched to it.
    const float local[4][2] = {{-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}};
    for (int i = 0; i < 4; ++i) {
        // A plain rotation about the centre; as y grows downwards, positive degrees turn clockwise
        // on the screen. With the default case, corner 1 starts at (20.5, -14.5) and lands at
        // about (95.3, 58.3).
        p[i] = {c.cx + local[i][0] * cs - local[i][1] * sn,
                c.cy + local[i][0] * sn + local[i][1] * cs};
    }
}

// The target's pixels after one drawing, without row padding. The flag holds what blitTurnedQuad()
// returned and stays false when SDL did the drawing.
struct Drawn {
    std::vector<uint32_t> pixels;
    bool ours = false;
};

// Draws the case onto a fresh 140 x 120 background, by SDL or by blitTurnedQuad().
Drawn draw(const Case& c, bool bySdl) {
    constexpr int kW = 140, kH = 120, kTexW = 41, kTexH = 29;
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, c.targetFormat);
    fillBackground(target);
    // The software renderer draws straight into the surface's memory, so both ways of drawing end
    // in the same place and are read back by the same loop.
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                             SDL_TEXTUREACCESS_STREAMING, kTexW, kTexH);
    void* texels = nullptr;
    int pitch = 0;
    SDL_LockTexture(texture, nullptr, &texels, &pitch);
    fillRamps(static_cast<uint32_t*>(texels), pitch, kTexW, kTexH);
    SDL_UnlockTexture(texture);
    // Holds the default centre but lies off the middle of the target, so the quad in the clipped
    // case is cut unevenly.
    const SDL_Rect clip{23, 17, 61, 52};
    SDL_FPoint p[4];
    cornersOf(c, kTexW, kTexH, p);
    Drawn out;
    if (bySdl) {
        SDL_SetTextureBlendMode(texture, c.blend);
        SDL_RenderSetClipRect(renderer, c.clipped ? &clip : nullptr);
        SDL_Vertex v[4];
        const float u0 = c.uv.x, v0 = c.uv.y, u1 = c.uv.x + c.uv.w, v1 = c.uv.y + c.uv.h;
        const SDL_FPoint uv[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
        for (int i = 0; i < 4; ++i) {
            // The modulation travels as the vertex colour. All four corners carry the same one, so
            // it is constant over the quad.
            v[i] = SDL_Vertex{p[i], c.modulate, uv[i]};
        }
        // Two triangles that share the diagonal from corner 0 to corner 2.
        const int indices[6] = {0, 1, 2, 0, 2, 3};
        SDL_RenderGeometry(renderer, texture, v, 4, indices, 6);
        // SDL may queue render commands. Without the flush the surface could be read below before
        // the quad has reached it.
        SDL_RenderFlush(renderer);
    } else {
        SDL_LockTexture(texture, nullptr, &texels, &pitch);
        SDL_UnlockTexture(texture);
        bool hasAlpha = false;
        // Besides accepting the format, this call fills in hasAlpha, so it has to come before the
        // target description that uses it.
        EXPECT_TRUE(turnedBlitTargetFormat(target->format->format, hasAlpha));
        const TurnedTarget t{
            static_cast<uint32_t*>(target->pixels),   target->pitch, kW, kH, hasAlpha,
            c.clipped ? clip : SDL_Rect{0, 0, kW, kH}};
        out.ours = blitTurnedQuad(t, {static_cast<const uint32_t*>(texels), pitch, kTexW, kTexH}, p,
                                  c.uv, c.modulate, c.blend);
    }
    // Copying kW pixels from each row leaves out any padding, so index y * kW + x means the same
    // pixel in every result.
    for (int y = 0; y < kH; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(target->pixels) +
                                                            y * target->pitch);
        out.pixels.insert(out.pixels.end(), row, row + kW);
    }
    // The order matters: destroying a renderer also frees its textures, and the renderer still
    // refers to the surface it draws on.
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(target);
    return out;
}

// Pixels that differ, and how many the drawing changed at all (so a case that draws nothing
// cannot pass).
struct Comparison {
    long differing = 0;
    long changed = 0;
    // Whether blitTurnedQuad() took the quad. Without this check, a refused quad would show up
    // just as differing pixels.
    bool ours = false;
};

// Draws three times, each on a fresh background: a fully transparent quad, SDL's result as the
// reference, and our blit.
Comparison compare(const Case& c) {
    Case untouched = c;
    untouched.modulate.a = 0;  // a quad that adds nothing: the background as it was
    const Drawn before = draw(untouched, true);
    const Drawn sdl = draw(c, true);
    const Drawn ours = draw(c, false);
    Comparison result;
    result.ours = ours.ours;
    for (size_t i = 0; i < sdl.pixels.size(); ++i) {
        // Whole 32-bit words are compared, so alpha must match too, and so must the unused top
        // byte of a target without alpha.
        result.differing += sdl.pixels[i] != ours.pixels[i] ? 1 : 0;
        result.changed += sdl.pixels[i] != before.pixels[i] ? 1 : 0;
    }
    return result;
}

TEST(TurnedBlit, DrawsWhatSdlDrawsPixelForPixel) {
    std::vector<Case> cases;
    // Starts from the default case and lets the callback alter it, so each entry below reads as
    // its differences from the default.
    auto add = [&](std::string name, auto change) {
        Case c;
        c.name = std::move(name);
        change(c);
        cases.push_back(c);
    };
    add("added, turned 30 degrees", [](Case&) {});
    add("blended", [](Case& c) { c.blend = SDL_BLENDMODE_BLEND; });
    add("enlarged 2.7 x, fractional centre", [](Case& c) {
        c.scaleX = c.scaleY = 2.7f;
        c.cx = 66.77f;
        c.cy = 58.21f;
    });
    add("shrunk, uneven", [](Case& c) {
        c.scaleX = 0.45f;
        c.scaleY = 0.8f;
        c.degrees = 161;
    });
    // Mirroring one axis reverses the winding. Mirroring both would merely amount to a half turn.
    add("mirrored (other winding)", [](Case& c) {
        c.scaleX = -1.6f;
        c.degrees = 250;
    });
    // About 172 x 148 pixels before turning, larger than the 140 x 120 target in both directions.
    add("partly off every side", [](Case& c) {
        c.scaleX = 4.2f;
        c.scaleY = 5.1f;
        c.degrees = 12;
    });
    // The centre itself is above the target, so the drawing has to cope with negative coordinates.
    add("partly off the top-left", [](Case& c) {
        c.cx = 4.5f;
        c.cy = -3.2f;
        c.scaleX = c.scaleY = 1.5f;
    });
    add("clipped", [](Case& c) {
        c.clipped = true;
        c.scaleX = c.scaleY = 1.8f;
        c.degrees = 290;
    });
    add("alpha modulated, blended", [](Case& c) {
        c.modulate = {255, 255, 255, 101};
        c.blend = SDL_BLENDMODE_BLEND;
        c.degrees = 77;
    });
    add("tinted and alpha modulated, added", [](Case& c) {
        c.modulate = {200, 90, 255, 128};
        c.degrees = 133;
    });
    add("tinted only, blended", [](Case& c) {
        c.modulate = {10, 255, 170, 255};
        c.blend = SDL_BLENDMODE_BLEND;
    });
    // A region of 19 x 13 texels starting at texel (7, 3), drawn at about 59 x 40 pixels.
    add("a region of the texture", [](Case& c) {
        c.uv = SDL_FRect{7.0f / 41, 3.0f / 29, 19.0f / 41, 13.0f / 29};
        c.scaleX = c.scaleY = 3.1f;
        c.degrees = 205;
    });
    add("target without alpha, added", [](Case& c) {
        c.targetFormat = SDL_PIXELFORMAT_RGB888;
        c.modulate = {255, 255, 255, 140};
        c.degrees = 48;
    });
    add("target without alpha, blended", [](Case& c) {
        c.targetFormat = SDL_PIXELFORMAT_RGB888;
        c.blend = SDL_BLENDMODE_BLEND;
        c.scaleX = c.scaleY = 2.2f;
        c.degrees = 318;
    });
    // Every angle in steps that fall between whole degrees, both blends, at a size where
    // rounding at the edges and in the texel choice shows.
    for (int i = 0; i < 48; ++i) {
        // Angles run from 0.37 to 353.34 degrees. Scale cycles through five values from 1 to 3.2,
        // alpha through 255, 165 and 75, and blend through two. These cycles share no factor, so
        // all 30 combinations turn up within the 48 cases.
        add("sweep " + std::to_string(i), [i](Case& c) {
            c.degrees = 0.37f + static_cast<float>(i) * 7.51f;
            c.scaleX = c.scaleY = 1.0f + static_cast<float>(i % 5) * 0.55f;
            c.blend = i % 2 == 0 ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
            c.modulate.a = static_cast<uint8_t>(255 - (i % 3) * 90);
        });
    }
    for (const Case& c : cases) {
        const Comparison result = compare(c);
        EXPECT_TRUE(result.ours) << c.name;
        EXPECT_GT(result.changed, 100) << c.name;
        EXPECT_EQ(result.differing, 0) << c.name << ": of " << result.changed << " drawn";
    }
}

TEST(TurnedBlit, LeavesToSdlWhatItDoesNotDrawAsSdlDoes) {
    const TurnedSource source{nullptr, 0, 0, 0};
    std::vector<uint32_t> texels(4 * 4, 0xffffffff);
    const TurnedSource small{texels.data(), 16, 4, 4};
    std::vector<uint32_t> pixels(32 * 32, 0);
    const TurnedTarget target{pixels.data(), 32 * 4, 32, 32, true, SDL_Rect{0, 0, 32, 32}};
    // No edge is parallel to an axis, unlike those of the upright quad below.
    const SDL_FPoint turned[4] = {{10.5f, 2}, {20, 10.5f}, {11.5f, 20}, {2, 11.5f}};
    const SDL_FPoint upright[4] = {{2, 2}, {20, 2}, {20, 20}, {2, 20}};
    // The turned quad again with one corner moved far out, so distance is the sole reason for a
    // refusal.
    const SDL_FPoint farAway[4] = {{10.5f, 2}, {9000, 10.5f}, {11.5f, 20}, {2, 11.5f}};
    const SDL_FRect whole{0, 0, 1, 1};
    const SDL_Color white{255, 255, 255, 255};
    // The accepted call that the others are measured against. Each refused blit below changes one
    // argument of it, which pins the refusal on that argument.
    EXPECT_TRUE(blitTurnedQuad(target, small, turned, whole, white, SDL_BLENDMODE_ADD));
    // An upright rectangle is a plain copy for SDL; other blend modes, corners beyond the
    // 32-bit arithmetic, texels outside the picture and no picture are refused.
    EXPECT_FALSE(blitTurnedQuad(target, small, upright, whole, white, SDL_BLENDMODE_ADD));
    EXPECT_FALSE(blitTurnedQuad(target, small, turned, whole, white, SDL_BLENDMODE_MOD));
    EXPECT_FALSE(blitTurnedQuad(target, small, turned, whole, white, SDL_BLENDMODE_NONE));
    EXPECT_FALSE(blitTurnedQuad(target, small, farAway, whole, white, SDL_BLENDMODE_ADD));
    // The region starts at 0.5 and is 1 wide, so it would end at 1.5, past the right edge of the
    // texture.
    EXPECT_FALSE(
        blitTurnedQuad(target, small, turned, SDL_FRect{0.5f, 0, 1, 1}, white, SDL_BLENDMODE_ADD));
    EXPECT_FALSE(blitTurnedQuad(target, source, turned, whole, white, SDL_BLENDMODE_ADD));
    bool hasAlpha = false;
    EXPECT_FALSE(turnedBlitTargetFormat(SDL_PIXELFORMAT_ABGR8888, hasAlpha));
    EXPECT_FALSE(turnedBlitSourceFormat(SDL_PIXELFORMAT_RGBA32));
}

// The renderer draws turned images itself, and its frames equal those of a renderer leaving
// them to SDL: turned, spinning, faded, tinted, blended and added images.
TEST(TurnedBlit, RendererFramesEqualSdlsTriangles) {
    Pixels p;
    p.width = 53;
    p.height = 37;
    p.rgba.resize(static_cast<size_t>(p.width) * p.height * 4);
    // fillRamps() packs ARGB words into what is an RGBA byte array, so colours may land in other
    // channels. That does no harm here, as both renderers draw the same picture.
    fillRamps(reinterpret_cast<uint32_t*>(p.rgba.data()), p.width * 4, p.width, p.height);
    const auto picture = Picture::fromPixels(p);
    // The two renderers differ in turnedBlits alone, so any difference between their frames comes
    // from that path.
    auto makeRenderer = [](bool turnedBlits) {
        Renderer::Options o;
        o.headless = true;
        o.windowWidth = 480;
        o.windowHeight = 720;
        o.redrawDamageOnly = false;
        o.turnedBlits = turnedBlits;
        return std::make_unique<Renderer>(o);
    };
    const auto ours = makeRenderer(true);
    const auto sdls = makeRenderer(false);
    auto stage = std::make_shared<Group>();
    std::vector<std::shared_ptr<Image>> images;
    for (int i = 0; i < 6; ++i) {
        auto image = std::make_shared<Image>(picture, 90.0f + 40.0f * i, 70.0f + 25.0f * i);
        // Three columns 85 apart and two rows 300 apart. The images are at least 90 wide, so
        // neighbours can overlap and later ones blend over earlier ones.
        image->setPosition(100.0f + 85.0f * (i % 3), 150.0f + 300.0f * (i / 3));
        image->alpha = 1.0f - 0.15f * i;
        image->blendMode = i % 2 ? BlendMode::Additive : BlendMode::Normal;
        if (i == 4) {
            image->tint = Color{0.9f, 0.4f, 1.0f, 1};
        }
        stage->insert(image);
        images.push_back(image);
    }
    // A frame of an empty group, kept as the reference for counting which pixels the images
    // changed.
    const Pixels background = [&] {
        Group empty;
        ours->draw(empty);
        return ours->readPixels();
    }();
    for (int frame = 0; frame < 5; ++frame) {
        for (size_t i = 0; i < images.size(); ++i) {
            // None of the 30 angles this gives, from 3.7 to 281.8 degrees, is a multiple of 90. An
            // upright image would be refused by the blit and break the count expected below.
            images[i]->setRotation(3.7f + 41.3f * static_cast<float>(i) + 17.9f * frame);
        }
        // The counter runs on from frame to frame, so each frame is judged by its increase: one
        // blit for each of the six images.
        const uint64_t before = ours->turnedBlitCount();
        ours->draw(*stage);
        sdls->draw(*stage);
        EXPECT_EQ(ours->turnedBlitCount() - before, images.size()) << "frame " << frame;
        EXPECT_EQ(sdls->turnedBlitCount(), 0u);
        const Pixels a = ours->readPixels(), b = sdls->readPixels();
        // Stops the test on a mismatch, because the loop below indexes both frames by the size of
        // the first.
        ASSERT_EQ(a.rgba.size(), b.rgba.size());
        long differing = 0, drawn = 0;
        for (size_t i = 0; i < a.rgba.size(); i += 4) {
            differing += std::memcmp(&a.rgba[i], &b.rgba[i], 4) != 0 ? 1 : 0;
        }
        for (size_t i = 0; i < a.rgba.size(); i += 4) {
            drawn += std::memcmp(&a.rgba[i], &background.rgba[i], 4) != 0 ? 1 : 0;
        }
        EXPECT_EQ(differing, 0) << "frame " << frame;
        // Two blank frames would also be equal, so a fair number of pixels must differ from the
        // empty background.
        EXPECT_GT(drawn, 1000) << "frame " << frame;
    }
}

}  // namespace
}  // namespace platform
