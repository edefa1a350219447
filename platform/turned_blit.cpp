#include "platform/turned_blit.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif

namespace platform {
namespace {

// SDL's triangles place corners at half-pixel steps: whole pixels times two.
constexpr int kFixedShift = 1;
// Corners beyond this many pixels would overflow the 32-bit edge arithmetic SDL uses.
constexpr float kReach = 4096.0f;

struct FixedPoint {
    int x = 0;
    int y = 0;
};

// AB x AC, as SDL's rasteriser computes it (32-bit).
int crossProduct(const FixedPoint& a, const FixedPoint& b, int cx, int cy) {
    return (b.x - a.x) * (cy - a.y) - (b.y - a.y) * (cx - a.x);
}

// The top-left rule: pixels whose centre lies exactly on an edge belong to the triangle only for
// top and left edges, so two triangles sharing an edge never both draw a pixel.
bool isTopLeft(const FixedPoint& a, const FixedPoint& b, bool clockwise) {
    if (clockwise) {
        return (a.y == b.y && a.x < b.x) || b.y < a.y;
    }
    return (a.y == b.y && b.x < a.x) || a.y < b.y;
}

int64_t floorDiv(int64_t n, int64_t d) {  // d > 0
    const int64_t q = n / d;
    return q - ((n % d != 0) && (n < 0) ? 1 : 0);
}

int64_t ceilDiv(int64_t n, int64_t d) {  // d > 0
    return -floorDiv(-n, d);
}

// value / divisor at a row's first pixel, and the whole and remainder parts of its step per pixel.
// The divisor (a triangle's doubled area) and every remainder fit 32 bits.
struct Stepper {
    int32_t quotient = 0, remainder = 0, stepQuotient = 0, stepRemainder = 0, divisor = 1;
    void start(int64_t value, int64_t step, int64_t by) {
        divisor = static_cast<int32_t>(by);
        const int64_t q = floorDiv(value, by), dq = floorDiv(step, by);
        quotient = static_cast<int32_t>(q);
        remainder = static_cast<int32_t>(value - q * by);
        stepQuotient = static_cast<int32_t>(dq);
        stepRemainder = static_cast<int32_t>(step - dq * by);
    }
};

// What SDL's generic blend does to one pixel (texel already fetched), for 8-bit components:
// modulation, premultiplication and the blend, each product divided by 255 and rounded down.
struct Blend {
    bool add = false;
    bool modulateColor = false;
    bool modulateAlpha = false;
    bool hasAlpha = true;
    uint32_t r = 255, g = 255, b = 255, a = 255;

    // The blend of a draw in `mode` with the colour and opacity `modulate`, onto a target with or
    // without alpha; prepared for the four-pixel loops where they are built.
    static Blend of(SDL_BlendMode mode, bool targetHasAlpha, SDL_Color modulate) {
        Blend blend;
        blend.add = mode == SDL_BLENDMODE_ADD;
        blend.hasAlpha = targetHasAlpha;
        blend.r = modulate.r;
        blend.g = modulate.g;
        blend.b = modulate.b;
        blend.a = modulate.a;
        blend.modulateColor = modulate.r != 255 || modulate.g != 255 || modulate.b != 255;
        blend.modulateAlpha = modulate.a != 255;
#if defined(__SSE2__)
        blend.prepare();
#endif
        return blend;
    }

    uint32_t apply(uint32_t texel, uint32_t below) const {
        uint32_t sa = texel >> 24;
        uint32_t sr = (texel >> 16) & 0xff, sg = (texel >> 8) & 0xff, sb = texel & 0xff;
        if (modulateColor) {
            sr = sr * r / 255u;
            sg = sg * g / 255u;
            sb = sb * b / 255u;
        }
        if (modulateAlpha) {
            sa = sa * a / 255u;
        }
        if (sa < 255) {
            sr = sr * sa / 255u;
            sg = sg * sa / 255u;
            sb = sb * sa / 255u;
        }
        uint32_t dr = (below >> 16) & 0xff, dg = (below >> 8) & 0xff, db = below & 0xff;
        uint32_t da = hasAlpha ? below >> 24 : 255u;
        if (add) {
            dr = std::min(255u, sr + dr);
            dg = std::min(255u, sg + dg);
            db = std::min(255u, sb + db);
        } else {
            const uint32_t keep = 255u - sa;
            dr = sr + keep * dr / 255u;
            dg = sg + keep * dg / 255u;
            db = sb + keep * db / 255u;
            da = sa + keep * da / 255u;
        }
        return (hasAlpha ? da << 24 : 0u) | dr << 16 | dg << 8 | db;
    }

#if defined(__SSE2__)
    // The same for four pixels at once, in 16-bit lanes: every step above multiplies two bytes
    // and divides by 255 rounding down, and a step SDL leaves out is a multiplication by 255.
    static __m128i div255(__m128i x) {  // exact for every 16-bit x
        return _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(static_cast<short>(0x8081))), 7);
    }
    void prepare() {
        const auto lane = [](uint32_t v, bool on) { return static_cast<short>(on ? v : 255); };
        modulation =
            _mm_setr_epi16(lane(b, modulateColor), lane(g, modulateColor), lane(r, modulateColor),
                           lane(a, modulateAlpha), lane(b, modulateColor), lane(g, modulateColor),
                           lane(r, modulateColor), lane(a, modulateAlpha));
    }
    void apply4(uint32_t t0, uint32_t t1, uint32_t t2, uint32_t t3, uint32_t* out) const {
        const __m128i zero = _mm_setzero_si128();
        const __m128i alphaLanes = _mm_setr_epi16(0, 0, 0, 255, 0, 0, 0, 255);
        const __m128i colourLanes = _mm_setr_epi16(-1, -1, -1, 0, -1, -1, -1, 0);
        const __m128i texels = _mm_setr_epi32(static_cast<int>(t0), static_cast<int>(t1),
                                              static_cast<int>(t2), static_cast<int>(t3));
        const __m128i below = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out));
        __m128i half[2] = {_mm_unpacklo_epi8(texels, zero), _mm_unpackhi_epi8(texels, zero)};
        __m128i keep[2];
        for (int i = 0; i < 2; ++i) {
            __m128i s = div255(_mm_mullo_epi16(half[i], modulation));
            // Each pixel's opacity in its colour lanes, 255 in its opacity lane.
            const __m128i opacity = _mm_shufflehi_epi16(
                _mm_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
            s = div255(
                _mm_mullo_epi16(s, _mm_or_si128(_mm_and_si128(opacity, colourLanes), alphaLanes)));
            half[i] = s;
            keep[i] = _mm_sub_epi16(_mm_set1_epi16(255), opacity);
        }
        __m128i result;
        if (add) {
            // The opacity bytes add nothing: the target keeps its own.
            const __m128i colours =
                _mm_and_si128(_mm_packus_epi16(half[0], half[1]), _mm_set1_epi32(0x00ffffff));
            result = _mm_adds_epu8(colours, below);
        } else {
            __m128i target[2] = {_mm_unpacklo_epi8(below, zero), _mm_unpackhi_epi8(below, zero)};
            for (int i = 0; i < 2; ++i) {
                if (!hasAlpha) {
                    target[i] = _mm_or_si128(_mm_and_si128(target[i], colourLanes), alphaLanes);
                }
                target[i] = _mm_add_epi16(half[i], div255(_mm_mullo_epi16(target[i], keep[i])));
            }
            result = _mm_packus_epi16(target[0], target[1]);
        }
        if (!hasAlpha) {
            result = _mm_and_si128(result, _mm_set1_epi32(0x00ffffff));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), result);
    }
    __m128i modulation = _mm_set1_epi16(255);
#endif
};

// One triangle, as SDL_SW_BlitTriangle draws it with its generic (modulating, blending) path.
void blitTriangle(const TurnedTarget& target, const TurnedSource& source, FixedPoint d0,
                  FixedPoint d1, FixedPoint d2, SDL_Point s0, SDL_Point s1, SDL_Point s2,
                  const Blend& blendIn) {
    const Blend blend = blendIn;  // a copy of its own: no store through the target reaches it
    int area = crossProduct(d0, d1, d2.x, d2.y);
    if (area == 0) {
        return;
    }
    // The bounding box in whole pixels (the column and row of the largest corner left out).
    const int minX = std::min({d0.x, d1.x, d2.x}), maxX = std::max({d0.x, d1.x, d2.x});
    const int minY = std::min({d0.y, d1.y, d2.y}), maxY = std::max({d0.y, d1.y, d2.y});
    SDL_Rect box{minX >> kFixedShift, minY >> kFixedShift, (maxX - minX) >> kFixedShift,
                 (maxY - minY) >> kFixedShift};
    // Texture coordinates reach their largest value included: the largest is taken one less.
    {
        const int sMaxX = std::max({s0.x, s1.x, s2.x}), sMinX = std::min({s0.x, s1.x, s2.x});
        const int sMaxY = std::max({s0.y, s1.y, s2.y}), sMinY = std::min({s0.y, s1.y, s2.y});
        for (SDL_Point* s : {&s0, &s1, &s2}) {
            if (sMaxX > sMinX && s->x == sMaxX) {
                --s->x;
            }
            if (sMaxY > sMinY && s->y == sMaxY) {
                --s->y;
            }
        }
    }
    const SDL_Rect whole{0, 0, target.width, target.height};
    SDL_Rect visible;
    if (!SDL_IntersectRect(&box, &whole, &visible) ||
        !SDL_IntersectRect(&visible, &target.clip, &visible)) {
        return;
    }

    const bool clockwise = area > 0;
    area = std::abs(area);
    const int sign = clockwise ? 1 : -1;
    // Each edge function's value at the first pixel's centre and its steps per pixel.
    const int px = (visible.x << kFixedShift) + (1 << kFixedShift) / 2;
    const int py = (visible.y << kFixedShift) + (1 << kFixedShift) / 2;
    int64_t row[3] = {sign * crossProduct(d1, d2, px, py), sign * crossProduct(d2, d0, px, py),
                      sign * crossProduct(d0, d1, px, py)};
    const int64_t stepX[3] = {sign * ((d1.y - d2.y) << kFixedShift),
                              sign * ((d2.y - d0.y) << kFixedShift),
                              sign * ((d0.y - d1.y) << kFixedShift)};
    const int64_t stepY[3] = {sign * ((d2.x - d1.x) << kFixedShift),
                              sign * ((d0.x - d2.x) << kFixedShift),
                              sign * ((d1.x - d0.x) << kFixedShift)};
    const int bias[3] = {isTopLeft(d1, d2, clockwise) ? 0 : -1,
                         isTopLeft(d2, d0, clockwise) ? 0 : -1,
                         isTopLeft(d0, d1, clockwise) ? 0 : -1};
    // The texel of a pixel: (w0 (s0 - s2) + w1 (s1 - s2) + s2 area) / area, per axis.
    const int64_t uFrom0 = s0.x - s2.x, uFrom1 = s1.x - s2.x;
    const int64_t vFrom0 = s0.y - s2.y, vFrom1 = s1.y - s2.y;
    const int64_t uBase = static_cast<int64_t>(s2.x) * area;
    const int64_t vBase = static_cast<int64_t>(s2.y) * area;
    const int64_t uStep = stepX[0] * uFrom0 + stepX[1] * uFrom1;
    const int64_t vStep = stepX[0] * vFrom0 + stepX[1] * vFrom1;

    const auto* texels = reinterpret_cast<const uint8_t*>(source.pixels);
    const ptrdiff_t pitch = source.pitch;
    // A source without alpha reads as opaque.
    const uint32_t opaque = source.hasAlpha ? 0u : 0xff000000u;
    auto* targetRow = reinterpret_cast<uint8_t*>(target.pixels) +
                      static_cast<ptrdiff_t>(visible.y) * target.pitch;
    for (int y = 0; y < visible.h; ++y, targetRow += target.pitch) {
        // The row's span: every pixel where all three edge functions (with their bias) are >= 0.
        int64_t from = 0, to = visible.w - 1;
        for (int i = 0; i < 3; ++i) {
            const int64_t c = row[i] + bias[i];
            if (stepX[i] > 0) {
                from = std::max(from, ceilDiv(-c, stepX[i]));
            } else if (stepX[i] < 0) {
                to = std::min(to, floorDiv(c, -stepX[i]));
            } else if (c < 0) {
                to = -1;
            }
        }
        if (from <= to) {
            const int64_t w0 = row[0] + from * stepX[0];
            const int64_t w1 = row[1] + from * stepX[1];
            Stepper u, v;
            u.start(w0 * uFrom0 + w1 * uFrom1 + uBase, uStep, area);
            v.start(w0 * vFrom0 + w1 * vFrom1 + vBase, vStep, area);
            auto* out = reinterpret_cast<uint32_t*>(targetRow) + visible.x + from;
            // The texel's place in bytes, stepped as both quotients are: by their whole steps,
            // and by one texel or one row more when a remainder carries.
            const uint8_t* at = texels + static_cast<ptrdiff_t>(v.quotient) * pitch +
                                static_cast<ptrdiff_t>(u.quotient) * 4;
            const ptrdiff_t wholeStep = static_cast<ptrdiff_t>(v.stepQuotient) * pitch +
                                        static_cast<ptrdiff_t>(u.stepQuotient) * 4;
            int32_t uRemainder = u.remainder, vRemainder = v.remainder;
            const int32_t uCarry = u.stepRemainder, vCarry = v.stepRemainder, divisor = u.divisor;
            const auto texelAt = [&]() {
                uint32_t texel;
                std::memcpy(&texel, at, 4);
                texel |= opaque;
                uRemainder += uCarry;
                vRemainder += vCarry;
                const bool uOver = uRemainder >= divisor, vOver = vRemainder >= divisor;
                uRemainder -= uOver ? divisor : 0;
                vRemainder -= vOver ? divisor : 0;
                at += wholeStep + (uOver ? 4 : 0) + (vOver ? pitch : 0);
                return texel;
            };
            int64_t left = to - from + 1;
#if defined(__SSE2__)
            for (; left >= 4; left -= 4, out += 4) {
                const uint32_t t0 = texelAt(), t1 = texelAt(), t2 = texelAt(), t3 = texelAt();
                blend.apply4(t0, t1, t2, t3, out);
            }
#endif
            for (; left > 0; --left, ++out) {
                *out = blend.apply(texelAt(), *out);
            }
        }
        for (int i = 0; i < 3; ++i) {
            row[i] += stepY[i];
        }
    }
}

}  // namespace

bool turnedBlitTargetFormat(uint32_t format, bool& hasAlpha) {
    hasAlpha = format == SDL_PIXELFORMAT_ARGB8888;
    return hasAlpha || format == SDL_PIXELFORMAT_RGB888;
}

bool turnedBlitSourceFormat(uint32_t format, bool& hasAlpha) {
    return turnedBlitTargetFormat(format, hasAlpha);
}

bool drawnAsTriangles(const SDL_FPoint (&corners)[4]) {
    for (int i = 0; i < 4; ++i) {
        const SDL_FPoint& p = corners[i];
        if (!(std::fabs(p.x) < kReach && std::fabs(p.y) < kReach)) {
            return false;
        }
        const SDL_FPoint& q = corners[(i + 1) % 4];
        if (p.x == q.x || p.y == q.y) {
            return false;
        }
    }
    return true;
}

bool blitTurnedQuad(const TurnedTarget& target, const TurnedSource& source,
                    const SDL_FPoint (&corners)[4], const SDL_FRect& uv, SDL_Color modulate,
                    SDL_BlendMode mode) {
    if ((mode != SDL_BLENDMODE_BLEND && mode != SDL_BLENDMODE_ADD) || !drawnAsTriangles(corners) ||
        !source.pixels || source.width <= 0 || source.height <= 0 || !target.pixels) {
        return false;
    }
    // As SDL queues the vertices: corners cut to whole pixels, texture coordinates to whole
    // texels.
    FixedPoint d[4];
    SDL_Point s[4];
    const float u[4] = {uv.x, uv.x + uv.w, uv.x + uv.w, uv.x};
    const float v[4] = {uv.y, uv.y, uv.y + uv.h, uv.y + uv.h};
    for (int i = 0; i < 4; ++i) {
        d[i] = {static_cast<int>(corners[i].x) << kFixedShift, static_cast<int>(corners[i].y)
                                                                   << kFixedShift};
        s[i] = {static_cast<int>(u[i] * static_cast<float>(source.width)),
                static_cast<int>(v[i] * static_cast<float>(source.height))};
        // Texels outside the picture (SDL would read past it), or products past 32 bits.
        if (s[i].x < 0 || s[i].y < 0 || s[i].x > source.width || s[i].y > source.height) {
            return false;
        }
    }
    // SDL multiplies the last corner's texel by the triangle's doubled area in 32 bits.
    const int64_t largestTexel = std::max({s[0].x, s[0].y, s[2].x, s[2].y, s[3].x, s[3].y});
    for (const auto& t : {std::array<int, 3>{0, 1, 2}, std::array<int, 3>{0, 2, 3}}) {
        const int64_t area =
            std::abs(static_cast<int64_t>(crossProduct(d[t[0]], d[t[1]], d[t[2]].x, d[t[2]].y)));
        if (largestTexel * area > INT_MAX) {
            return false;
        }
    }
    const Blend blend = Blend::of(mode, target.hasAlpha, modulate);
#if defined(__SSE2__)
    // The texels are read along turned lines, a new cache line nearly every pixel: asking for
    // the covered rows in order first lets the memory stream them.
    {
        const int rowFrom = std::min({s[0].y, s[1].y, s[2].y, s[3].y});
        const int rowTo = std::min(source.height - 1, std::max({s[0].y, s[1].y, s[2].y, s[3].y}));
        const int columnFrom = std::min({s[0].x, s[1].x, s[2].x, s[3].x});
        const int columnTo = std::min(source.width, std::max({s[0].x, s[1].x, s[2].x, s[3].x}));
        const auto* bytes = reinterpret_cast<const char*>(source.pixels);
        for (int y = rowFrom; y <= rowTo; ++y) {
            const char* row = bytes + static_cast<ptrdiff_t>(y) * source.pitch;
            for (int x = columnFrom * 4; x <= columnTo * 4; x += 64) {
                _mm_prefetch(row + x, _MM_HINT_T0);  // never faults, even past the row
            }
        }
    }
#endif
    blitTriangle(target, source, d[0], d[1], d[2], s[0], s[1], s[2], blend);
    blitTriangle(target, source, d[0], d[2], d[3], s[0], s[2], s[3], blend);
    return true;
}

namespace {

// SDL's per-pixel alpha blitter for 32-bit pictures with alpha at their own size (no
// modulation): a source of opacity 0 leaves the pixel, one of 255 replaces it; else each colour
// channel becomes s x a / 256 + d x (255 - a) / 256, each product rounded down on its own, and
// the fourth byte s_a x 255 / 256 + d_a x (255 - a) / 256, whatever the target's layout.
void uprightAlphaBlend(const uint32_t* in, uint32_t* out, int n) {
    int x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi32(255);
    const __m128i alphaLane = _mm_setr_epi16(0, 0, 0, 255, 0, 0, 0, 255);
    const __m128i invert = _mm_set1_epi16(255);
    for (; x + 4 <= n; x += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
        auto* at = reinterpret_cast<__m128i*>(out + x);
        const __m128i d = _mm_loadu_si128(at);
        const __m128i a = _mm_srli_epi32(s, 24);
        const __m128i twice = _mm_or_si128(a, _mm_slli_epi32(a, 16));
        const __m128i aLow = _mm_unpacklo_epi32(twice, twice);
        const __m128i aHigh = _mm_unpackhi_epi32(twice, twice);
        const auto mix = [&](__m128i sHalf, __m128i dHalf, __m128i alpha) {
            const __m128i sPart =
                _mm_srli_epi16(_mm_mullo_epi16(sHalf, _mm_or_si128(alpha, alphaLane)), 8);
            const __m128i dPart =
                _mm_srli_epi16(_mm_mullo_epi16(dHalf, _mm_xor_si128(alpha, invert)), 8);
            return _mm_add_epi16(sPart, dPart);
        };
        __m128i result =
            _mm_packus_epi16(mix(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), aLow),
                             mix(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), aHigh));
        const __m128i opaque = _mm_cmpeq_epi32(a, full), clear = _mm_cmpeq_epi32(a, zero);
        result = _mm_or_si128(_mm_and_si128(opaque, s), _mm_andnot_si128(opaque, result));
        result = _mm_or_si128(_mm_and_si128(clear, d), _mm_andnot_si128(clear, result));
        _mm_storeu_si128(at, result);
    }
#endif
    for (; x < n; ++x) {
        const uint32_t s = in[x], a = s >> 24;
        if (a == 0) {
            continue;
        }
        if (a == 255) {
            out[x] = s;
            continue;
        }
        const uint32_t d = out[x];
        uint32_t result = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const uint32_t sc = (s >> shift) & 0xff, dc = (d >> shift) & 0xff;
            const uint32_t m = shift == 24 ? 255u : a;
            result |= (((sc * m) >> 8) + ((dc * (255u - a)) >> 8)) << shift;
        }
        out[x] = result;
    }
}

}  // namespace

bool blitsUpright(bool sourceHasAlpha, SDL_Color modulate, SDL_BlendMode mode) {
    const bool modulateColor = modulate.r != 255 || modulate.g != 255 || modulate.b != 255;
    if (mode == SDL_BLENDMODE_ADD) {
        return true;
    }
    // Faded only, a picture without alpha takes SDL's per-surface blitter (not followed here).
    // Unmodulated, a picture with alpha takes SDL's per-pixel alpha blitter (uprightAlphaBlend).
    return mode == SDL_BLENDMODE_BLEND && (modulateColor || sourceHasAlpha);
}

bool blitUpright(const TurnedTarget& target, const TurnedSource& source, SDL_Point from,
                 const SDL_Rect& area, SDL_Color modulate, SDL_BlendMode mode) {
    const bool modulateColor = modulate.r != 255 || modulate.g != 255 || modulate.b != 255;
    const bool modulateAlpha = modulate.a != 255;
    if (!blitsUpright(source.hasAlpha, modulate, mode)) {
        return false;
    }
    if (!source.pixels || !target.pixels || area.w <= 0 || area.h <= 0 || from.x < 0 ||
        from.y < 0 || from.x + area.w > source.width || from.y + area.h > source.height) {
        return false;
    }
    const Blend blend = Blend::of(mode, target.hasAlpha, modulate);
    const uint32_t opaque = source.hasAlpha ? 0u : 0xff000000u;
    const bool perPixelAlpha = mode == SDL_BLENDMODE_BLEND && !modulateColor && !modulateAlpha;
    for (int y = 0; y < area.h; ++y) {
        const auto* in =
            reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(source.pixels) +
                                              static_cast<ptrdiff_t>(from.y + y) * source.pitch) +
            from.x;
        auto* out = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(target.pixels) +
                                                static_cast<ptrdiff_t>(area.y + y) * target.pitch) +
                    area.x;
        if (perPixelAlpha) {
            uprightAlphaBlend(in, out, area.w);
            continue;
        }
        int x = 0;
#if defined(__SSE2__)
        for (; x + 4 <= area.w; x += 4) {
            blend.apply4(in[x] | opaque, in[x + 1] | opaque, in[x + 2] | opaque, in[x + 3] | opaque,
                         out + x);
        }
#endif
        for (; x < area.w; ++x) {
            out[x] = blend.apply(in[x] | opaque, out[x]);
        }
    }
    return true;
}

}  // namespace platform
