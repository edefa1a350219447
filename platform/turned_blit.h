#pragma once
// Turned (rotated, sheared) pictures drawn straight into a software target's pixels, with the very
// pixels SDL's software renderer gives for the same textured quad.
//
// SDL draws a textured quad (SDL_RenderGeometry, corners 0 1 2 3, triangles 0 1 2 and 0 2 3) on a
// software target one triangle at a time: the corners are cut to whole pixels, the texture
// coordinates to whole texels, and every pixel of each triangle's bounding box is tested against
// its three edges (at the pixel's centre, top-left rule) and, when inside, takes the nearest texel
// through a 64-bit division, then a generic per-pixel blend that reads and writes each component
// through the pixel formats. That costs several times the pixels the quad covers.
//
// blitTurnedQuad() follows the same steps, in the same integer arithmetic, with the per-pixel work
// removed: each row's covered span is solved from the edge functions once, the texel is followed
// along the span by a quotient and remainder (no division per pixel), and the blend is SDL's
// generic one written for 32-bit pixels. Only what SDL takes its generic path for is drawn here
// (blend or add, 8-bit ARGB or XRGB source and target); the rest is refused and left to SDL.
#include <SDL.h>

#include <cstdint>

namespace platform {

// A 32-bit picture in memory, SDL_PIXELFORMAT_ARGB8888 (`hasAlpha`) or SDL_PIXELFORMAT_RGB888
// (every texel opaque, whatever its fourth byte holds, as SDL reads a format without alpha).
struct TurnedSource {
    const uint32_t* pixels = nullptr;
    int pitch = 0;  // bytes
    int width = 0;
    int height = 0;
    bool hasAlpha = true;
};

// The target's pixels: SDL_PIXELFORMAT_ARGB8888 (`hasAlpha`) or SDL_PIXELFORMAT_RGB888 (the
// fourth byte written as 0, as SDL writes a format without alpha). `clip` is the drawing area
// (already within the target).
struct TurnedTarget {
    uint32_t* pixels = nullptr;
    int pitch = 0;  // bytes
    int width = 0;
    int height = 0;
    bool hasAlpha = true;
    SDL_Rect clip{0, 0, 0, 0};
};

// Whether blitTurnedQuad() draws into this surface's format, and from a texture of that format.
bool turnedBlitTargetFormat(uint32_t format, bool& hasAlpha);
bool turnedBlitSourceFormat(uint32_t format, bool& hasAlpha);

// Whether SDL would draw this quad through its triangles, as blitTurnedQuad() does: it turns a
// quad with two corners sharing an exact x or y (an upright rectangle) into a plain copy, and its
// integer arithmetic holds only for corners within a few thousand pixels.
bool drawnAsTriangles(const SDL_FPoint (&corners)[4]);

// Draws the texture rectangle `uv` (fractions of the source's size, as handed to SDL) onto the
// quad `corners` (pixels), its colours multiplied by `modulate`, with SDL_BLENDMODE_BLEND or
// SDL_BLENDMODE_ADD. Returns false (and draws nothing) for what it does not draw as SDL does:
// another blend mode, or a quad drawnAsTriangles() refuses.
bool blitTurnedQuad(const TurnedTarget& target, const TurnedSource& source,
                    const SDL_FPoint (&corners)[4], const SDL_FRect& uv, SDL_Color modulate,
                    SDL_BlendMode blend);

// Draws the texels of `source` from `from` on, one to a pixel, onto `area` of the target (within
// the target and its clip), as SDL blits a picture at its own size: tinted, faded or added, its
// generic path (colours multiplied by `modulate`, then blended or added, the same steps as
// above); a picture with alpha plainly blended, its per-pixel alpha blitter. Returns false (and
// draws nothing) for what SDL blits otherwise: another blend mode, a picture without alpha
// plainly blended or only faded; blitsUpright() tells which.
bool blitsUpright(bool sourceHasAlpha, SDL_Color modulate, SDL_BlendMode blend);
bool blitUpright(const TurnedTarget& target, const TurnedSource& source, SDL_Point from,
                 const SDL_Rect& area, SDL_Color modulate, SDL_BlendMode blend);

}  // namespace platform
