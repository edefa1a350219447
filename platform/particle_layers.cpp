#include "platform/particle_layers.h"

#include <SDL.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/draw_context.h"
#include "platform/log.h"

namespace platform {
namespace {

uint8_t toByte(double v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 255.0)));
}

SDL_Surface* newSurface(int width, int height) {
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        logError(std::string("Particles: cannot create a surface: ") + SDL_GetError());
    }
    return surface;
}

}  // namespace

RadialParticleStack::RadialParticleStack(std::shared_ptr<Picture> picture, float width,
                                         bool eachAtItsOwnPlace)
    : source_(std::move(picture)), width_(width), eachAtItsOwnPlace_(eachAtItsOwnPlace) {
    readProfile();
}

RadialParticleStack::~RadialParticleStack() = default;

void RadialParticleStack::readProfile() {
    if (!source_ || width_ <= 0) {
        return;
    }
    const std::shared_ptr<const RadialProfile> profile = RadialProfiles::shared().of(*source_);
    if (!profile) {
        return;
    }
    profile_ = profile->samples;
    profileBytes_ = profile->bytes;
    innerReach_ = profile->innerReach;
}

namespace {

// For each of `out.size()` pixels of a row, the sample round(r x perUnit) of its distance r to
// a centre, at most `last`: column `first + i` lies base + column x du across from the centre
// and `v2` squared along. Each column's offset is computed from its own number, so a pixel gets
// the same sample whichever part of the row is drawn. Four square roots at a time where the
// processor has them.
void sampleIndices(float base, float du, int first, float v2, float perUnit, uint32_t last,
                   std::vector<uint32_t>& out) {
    const size_t n = out.size();
    size_t i = 0;
#if defined(__SSE2__)
    const __m128 across = _mm_set1_ps(du), offset = _mm_set1_ps(base);
    const __m128 four = _mm_set1_ps(4.0f), scale = _mm_set1_ps(perUnit);
    const __m128 half = _mm_set1_ps(0.5f), along = _mm_set1_ps(v2);
    const __m128i bound = _mm_set1_epi32(static_cast<int>(std::min<uint32_t>(last, 1u << 30)));
    __m128 column = _mm_add_ps(_mm_set1_ps(static_cast<float>(first)), _mm_set_ps(3, 2, 1, 0));
    for (; i + 4 <= n; i += 4) {
        const __m128 u = _mm_add_ps(offset, _mm_mul_ps(across, column));
        const __m128 r = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(u, u), along));
        __m128i k = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(r, scale), half));
        // min(k, bound), the values being far below 2^31.
        const __m128i over = _mm_cmpgt_epi32(k, bound);
        k = _mm_or_si128(_mm_and_si128(over, bound), _mm_andnot_si128(over, k));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(&out[i]), k);
        column = _mm_add_ps(column, four);
    }
#endif
    for (; i < n; ++i) {
        const float column = static_cast<float>(first + static_cast<int>(i));
        const float u = base + du * column;
        const float k = std::sqrt(u * u + v2) * perUnit + 0.5f;
        out[i] = k >= static_cast<float>(last) ? last : static_cast<uint32_t>(k);
    }
}

}  // namespace

void RadialParticleStack::setLayers(std::vector<Layer> layers) {
    if (layers == layers_) {
        return;
    }
    layers_ = std::move(layers);
    ++version_;
    float largest = 0;
    for (const Layer& layer : layers_) {
        if (layer.alpha > 0) {
            largest = std::max(largest, layer.scale);
        }
    }
    // The covered square, for the renderer's damage and the bounds.
    const double sourcePerUnit = source_ ? source_->pixelWidth() / static_cast<double>(width_) : 1;
    const auto side =
        static_cast<float>(2.0 * static_cast<double>(profile_.size()) / sourcePerUnit * largest);
    setSize(side, side);
}

void RadialParticleStack::digestLook(LookDigest& digest) const {
    DisplayObject::digestLook(digest);
    digest.add(version_);
}

bool RadialParticleStack::localHitReach(Bounds& local) const {
    local = Bounds{1, 1, 0, 0};  // holds no point
    return true;
}

void RadialParticleStack::draw(DrawContext& context, const Affine& parentToPixels,
                               float parentAlpha) {
    const float alphaHere = parentAlpha * alpha;
    if (!isVisible || alphaHere <= 0.0f || layers_.empty() || profile_.size() < 2 || width() <= 0) {
        return;
    }
    const Affine m = localTransform().then(parentToPixels);
    const double pixelScale = std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
    if (!(pixelScale > 0)) {
        return;
    }
    const double cx = m.tx, cy = m.ty;
    const double reach = width() / 2.0 * pixelScale;  // pixels from the centre
    const SDL_Rect area = context.drawableArea();
    const int x0 = std::max(area.x, static_cast<int>(std::floor(cx - reach)));
    const int y0 = std::max(area.y, static_cast<int>(std::floor(cy - reach)));
    const int x1 = std::min(area.x + area.w, static_cast<int>(std::ceil(cx + reach)));
    const int y1 = std::min(area.y + area.h, static_cast<int>(std::ceil(cy + reach)));
    if (x1 <= x0 || y1 <= y0) {
        return;
    }
    if (eachAtItsOwnPlace_) {
        if (SDL_Surface* target = context.targetPixels()) {
            for (const Layer& layer : layers_) {
                blendCopyInto(target, area, m, layer, alphaHere);
            }
            return;
        }
    }
    compose(pixelScale, static_cast<size_t>(std::ceil(reach * 2)) + 2);
    if (SDL_Surface* target = context.targetPixels()) {
        blendInto(target, SDL_Rect{x0, y0, x1 - x0, y1 - y0}, cx, cy, alphaHere);
        return;
    }
    // Elsewhere: one picture of the covered pixels, blended by the renderer.
    int targetW = 0, targetH = 0;
    SDL_GetRendererOutputSize(context.renderer(), &targetW, &targetH);
    const int px0 = std::max(0, static_cast<int>(std::floor(cx - reach)));
    const int py0 = std::max(0, static_cast<int>(std::floor(cy - reach)));
    const int px1 = std::min(targetW, static_cast<int>(std::ceil(cx + reach)));
    const int py1 = std::min(targetH, static_cast<int>(std::ceil(cy + reach)));
    if (px1 <= px0 || py1 <= py0 || !fillPicture(px0, py0, px1, py1, cx, cy)) {
        return;
    }
    context.drawPicture(Affine{},
                        Bounds{static_cast<float>(px0), static_cast<float>(py0),
                               static_cast<float>(px1), static_cast<float>(py1)},
                        composed_, Color{1, 1, 1, alphaHere}, BlendMode::Normal);
}

namespace {

// floor(a x b / 255) for two bytes, as SDL's blend steps round.
int byteProduct(int a, int b) {
    const int n = a * b;
    return (n + 1 + (n >> 8)) >> 8;
}

// The share of what lies below that a copy of opacity a (0..255) lets through.
const std::array<float, 256> kShowsThrough = [] {
    std::array<float, 256> shares{};
    for (size_t a = 0; a < shares.size(); ++a) {
        shares[a] = static_cast<float>(255 - a) / 255.0f;
    }
    return shares;
}();

}  // namespace

void RadialParticleStack::compose(double pixelScale, size_t samples) {
    const TableKey key{version_, pixelScale, samples};
    if (key == tableKey_) {
        return;
    }
    tableKey_ = key;
    // The stack along one radius, every half pixel, oldest layer first, in the 8-bit arithmetic
    // of SDL's modulated blend: each copy's colour and opacity are bytes, the opacity is
    // modulated, the colour premultiplied and the destination scaled, each step rounding down.
    // Those steps make many faint copies settle darker than exact blending would, which is the
    // look to keep. The stack maps a destination value d to F(d); it is followed from d = 0 and
    // d = 255 and applied as the one linear map taking those two alike.
    const double sourcePerUnit = source_->pixelWidth() / static_cast<double>(width_);
    struct Prepared {
        float sourcePerPixel;
        int modulate;
    };
    std::vector<Prepared> prepared;
    prepared.reserve(layers_.size());
    for (const Layer& layer : layers_) {
        const int modulate =
            static_cast<int>(std::lround(std::clamp(layer.alpha, 0.0f, 1.0f) * 255.0f));
        if (modulate > 0 && layer.scale > 0) {
            prepared.push_back(
                {static_cast<float>(sourcePerUnit / (layer.scale * pixelScale)), modulate});
        }
    }
    // Per layer at the sample: its profile entry (or none) and its modulated opacity.
    std::vector<const std::array<uint8_t, 4>*> entry(prepared.size());
    std::vector<int> opacity(prepared.size());
    table_.assign(samples + 1, Blend{});
    for (size_t k = 0; k < samples; ++k) {
        const float radius = static_cast<float>(k) * 0.5f;
        // From the newest layer down: the layers under which less than half a level of any
        // destination still shows through cannot change the result, and are left out.
        size_t first = 0;
        float through = 1;
        for (size_t i = prepared.size(); i-- > 0;) {
            const auto at = static_cast<size_t>(radius * prepared[i].sourcePerPixel *
                                                    static_cast<float>(kBytesPerSourcePixel) +
                                                0.5f);
            if (at >= profileBytes_.size()) {
                entry[i] = nullptr;
                continue;
            }
            entry[i] = &profileBytes_[at];
            opacity[i] = byteProduct((*entry[i])[3], prepared[i].modulate);
            through *= kShowsThrough[static_cast<size_t>(opacity[i])];
            if (through * 255.0f < 0.5f) {
                first = i;
                break;
            }
        }
        int low[3] = {0, 0, 0}, high[3] = {255, 255, 255};
        for (size_t i = first; i < prepared.size(); ++i) {
            if (!entry[i] || opacity[i] == 0) {
                continue;
            }
            const std::array<uint8_t, 4>& s = *entry[i];
            const int sourceA = opacity[i];
            for (int c = 0; c < 3; ++c) {
                int colour = s[static_cast<size_t>(c)];
                if (sourceA < 255) {
                    colour = byteProduct(colour, sourceA);
                }
                low[c] = colour + byteProduct(255 - sourceA, low[c]);
                high[c] = colour + byteProduct(255 - sourceA, high[c]);
            }
        }
        const int spans = (high[0] - low[0]) + (high[1] - low[1]) + (high[2] - low[2]);
        // round(256 x spans / 765), spans being 0..765.
        const auto keep = static_cast<uint32_t>((256 * std::clamp(spans, 0, 765) + 382) / 765);
        // What d = 255 keeps; the added part is bounded so that no channel passes 255.
        const auto kept = static_cast<uint32_t>(255 * keep >> 8);
        uint32_t add = (255 - kept) << 24;
        for (int c = 0; c < 3; ++c) {
            add |= std::min(static_cast<uint32_t>(low[c]), 255 - kept) << (16 - 8 * c);
        }
        table_[k] = Blend{add, keep};
    }
}

namespace {

// One sample of the stack as the blend loop reads it: the share kept once per channel (16-bit
// lanes) and the bytes added.
struct WideBlend {
    uint16_t keep[4];
    uint32_t add;
    uint32_t unused;
};
static_assert(sizeof(WideBlend) == 16);

// Blends `n` pixels from `pixels` on: pixel i takes the sample `index[i x step]`, d -> add +
// d x keep / 256 per channel, rounding down. Four pixels at a time where the processor has
// 16-bit lanes; the same integer steps either way.
void blendSpan(uint32_t* pixels, size_t n, const uint32_t* index, ptrdiff_t step,
               const WideBlend* table) {
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 4 <= n; i += 4, index += 4 * step) {
        const __m128i e0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&table[index[0]]));
        const __m128i e1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&table[index[step]]));
        const __m128i e2 =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(&table[index[2 * step]]));
        const __m128i e3 =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(&table[index[3 * step]]));
        auto* at = reinterpret_cast<__m128i*>(pixels + i);
        const __m128i d = _mm_loadu_si128(at);
        const __m128i low = _mm_srli_epi16(
            _mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi64(e0, e1)), 8);
        const __m128i high = _mm_srli_epi16(
            _mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), _mm_unpacklo_epi64(e2, e3)), 8);
        const __m128i add =
            _mm_unpacklo_epi64(_mm_unpackhi_epi32(e0, e1), _mm_unpackhi_epi32(e2, e3));
        _mm_storeu_si128(at, _mm_add_epi32(_mm_packus_epi16(low, high), add));
    }
#endif
    for (; i < n; ++i, index += step) {
        const WideBlend& b = table[*index];
        const uint32_t keep = b.keep[0];
        const uint32_t d = pixels[i];
        pixels[i] = b.add + ((((d & 0xFF00FFu) * keep) >> 8) & 0xFF00FFu) +
                    ((((d >> 8) & 0xFF00FFu) * keep) & 0xFF00FF00u);
    }
}

}  // namespace

void RadialParticleStack::blendInto(SDL_Surface* target, const SDL_Rect& area, double cx, double cy,
                                    float alpha) {
    const double reach = static_cast<double>(table_.size() - 1) / 2.0;
    SDL_Rect inside{};
    const SDL_Rect whole{0, 0, target->w, target->h};
    if (!SDL_IntersectRect(&area, &whole, &inside)) {
        return;
    }
    const int modulate = static_cast<int>(std::lround(std::clamp(alpha, 0.0f, 1.0f) * 255.0f));
    wideTable_.resize(table_.size() * sizeof(WideBlend) / sizeof(uint32_t));
    auto* table = reinterpret_cast<WideBlend*>(wideTable_.data());
    for (size_t k = 0; k < table_.size(); ++k) {
        Blend b = table_[k];
        if (modulate < 255) {
            // The stack drawn at part strength: what it adds and what it hides both scaled.
            uint32_t add = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                add |= (((b.add >> shift) & 0xFF) * static_cast<uint32_t>(modulate) / 255) << shift;
            }
            b = Blend{add, 256 - (256 - b.keep) * static_cast<uint32_t>(modulate) / 255};
        }
        const auto keep = static_cast<uint16_t>(b.keep);
        table[k] = WideBlend{{keep, keep, keep, keep}, b.add, 0};
    }
    const auto last = static_cast<uint32_t>(table_.size() - 1);
    // The centre's column taken to the nearest half pixel: then a pixel's distance across
    // depends only on how many half pixels it lies from it, |2x + 1 - kx|, so the columns left and
    // right of the centre share their samples. (Its row stays where it is.)
    const auto kx = static_cast<int>(std::lround(cx * 2));
    const int parity = (1 - kx) & 1;  // of 2x + 1 - kx, the same for every column
    const int xEnd = inside.x + inside.w;
    // Column x is sample j = (|2x + 1 - kx| - parity) / 2 of a row's half of distances, j + parity
    // / 2 pixels from the centre.
    const auto columnSample = [&](int x) { return (std::abs(2 * x + 1 - kx) - parity) / 2; };
    const int centre = (kx - 1 + parity) / 2;  // the first column with 2x + 1 - kx >= 0
    SDL_LockSurface(target);
    for (int y = inside.y; y < inside.y + inside.h; ++y) {
        // Only the pixels of the row within the stack's circle.
        const double dy = y + 0.5 - cy;
        if (std::fabs(dy) > reach) {
            continue;
        }
        const double half = std::sqrt(reach * reach - dy * dy) + 1;
        const int xa = std::max(inside.x, static_cast<int>(std::floor(cx - half)));
        const int xb = std::min(xEnd, static_cast<int>(std::ceil(cx + half)));
        if (xb <= xa) {
            continue;
        }
        auto* pixels = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target->pixels) +
                                                   static_cast<size_t>(target->pitch) *
                                                       static_cast<size_t>(y));
        const int most = std::max(columnSample(xa), columnSample(xb - 1));
        rowIndices_.resize(static_cast<size_t>(most) + 1);
        sampleIndices(static_cast<float>(parity) * 0.5f, 1.0f, 0, static_cast<float>(dy * dy), 2.0f,
                      last, rowIndices_);
        // The columns left of the centre read the samples backwards, those right of it forwards.
        const int leftEnd = std::clamp(centre, xa, xb);
        if (leftEnd > xa) {
            blendSpan(pixels + xa, static_cast<size_t>(leftEnd - xa),
                      rowIndices_.data() + columnSample(xa), -1, table);
        }
        if (xb > leftEnd) {
            blendSpan(pixels + leftEnd, static_cast<size_t>(xb - leftEnd),
                      rowIndices_.data() + columnSample(leftEnd), 1, table);
        }
    }
    SDL_UnlockSurface(target);
}

namespace {

// floor(x / 255 x keep) for two 8-bit values, in the low bytes of each 16-bit half of `pair`.
uint32_t byteScaled(uint32_t pair, uint32_t keep) {
    const uint32_t n = pair * keep;  // at most 255 x 255 per half: no carry
    return ((n + 0x10001u + ((n >> 8) & 0xFF00FFu)) >> 8) & 0xFF00FFu;
}

#if defined(__SSE2__)
// Four 32-bit values from `table` at `index[0..3]`.
__m128i gather4(const uint32_t* table, const uint32_t* index) {
    return _mm_set_epi32(static_cast<int>(table[index[3]]), static_cast<int>(table[index[2]]),
                         static_cast<int>(table[index[1]]), static_cast<int>(table[index[0]]));
}

// Each pixel's value of a 32-bit lane (below 2^16) in all four 16-bit lanes of its pixel: the
// lanes of pixels 0 and 1 (`low`) and of pixels 2 and 3.
void spread(__m128i v, __m128i& low, __m128i& high) {
    const __m128i twice = _mm_or_si128(v, _mm_slli_epi32(v, 16));
    low = _mm_unpacklo_epi32(twice, twice);
    high = _mm_unpackhi_epi32(twice, twice);
}
#endif

// The renderer's plain blend of a stretched picture: pixel i takes source s = packed[index[i]]
// of opacity a; its colour channels become d + (s - d) x a / 256 rounding down, which is
// (d x (256 - a) + s x a) / 256, its opacity a + d_a x (255 - a) / 256; a source of opacity 0
// leaves the pixel as it is, one of 255 replaces it.
void plainBlendSpan(uint32_t* pixels, size_t n, const uint32_t* index, const uint32_t* packed) {
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi32(255);
    const __m128i colourMask = _mm_set1_epi32(0xFFFFFF);
    for (; i + 4 <= n; i += 4) {
        const __m128i src = gather4(packed, index + i);
        auto* at = reinterpret_cast<__m128i*>(pixels + i);
        const __m128i d = _mm_loadu_si128(at);
        const __m128i a = _mm_srli_epi32(src, 24);
        __m128i aLow, aHigh, inLow, inHigh;
        spread(a, aLow, aHigh);
        spread(_mm_sub_epi32(_mm_set1_epi32(256), a), inLow, inHigh);
        const __m128i low =
            _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), inLow),
                                         _mm_mullo_epi16(_mm_unpacklo_epi8(src, zero), aLow)),
                           8);
        const __m128i high =
            _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), inHigh),
                                         _mm_mullo_epi16(_mm_unpackhi_epi8(src, zero), aHigh)),
                           8);
        const __m128i opacity = _mm_add_epi32(
            a, _mm_srli_epi32(_mm_mullo_epi16(_mm_srli_epi32(d, 24), _mm_sub_epi32(full, a)), 8));
        __m128i out = _mm_or_si128(_mm_and_si128(_mm_packus_epi16(low, high), colourMask),
                                   _mm_slli_epi32(opacity, 24));
        const __m128i opaque = _mm_cmpeq_epi32(a, full), clear = _mm_cmpeq_epi32(a, zero);
        out = _mm_or_si128(_mm_and_si128(opaque, src), _mm_andnot_si128(opaque, out));
        out = _mm_or_si128(_mm_and_si128(clear, d), _mm_andnot_si128(clear, out));
        _mm_storeu_si128(at, out);
    }
#endif
    for (; i < n; ++i) {
        const uint32_t src = packed[index[i]];
        const uint32_t a = src >> 24;
        if (a == 0) {
            continue;  // as the renderer leaves the pixel, its opacity included
        }
        const uint32_t d = pixels[i];
        if (a == 255) {
            pixels[i] = src;
            continue;
        }
        const uint32_t s1 = src & 0xFF00FFu, d1 = d & 0xFF00FFu;
        const uint32_t s2 = src & 0xFF00u, d2 = d & 0xFF00u;
        const uint32_t rb = (d1 + (((s1 - d1) * a) >> 8)) & 0xFF00FFu;
        const uint32_t g = (d2 + (((s2 - d2) * a) >> 8)) & 0xFF00u;
        const uint32_t da = a + (((d >> 24) * (a ^ 0xFFu)) >> 8);
        pixels[i] = rb | g | (da << 24);
    }
}

// The renderer's modulated blend: the premultiplied source s = packed[index[i]] plus every
// channel of the destination scaled by (255 - a) / 255 rounding down.
void modulatedBlendSpan(uint32_t* pixels, size_t n, const uint32_t* index, const uint32_t* packed) {
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi16(1);
    for (; i + 4 <= n; i += 4) {
        const __m128i src = gather4(packed, index + i);
        auto* at = reinterpret_cast<__m128i*>(pixels + i);
        const __m128i d = _mm_loadu_si128(at);
        __m128i keepLow, keepHigh;
        spread(_mm_sub_epi32(_mm_set1_epi32(255), _mm_srli_epi32(src, 24)), keepLow, keepHigh);
        // n / 255 rounding down as (n + 1 + n / 256) / 256, n = d x keep at most 255 x 255.
        const auto scaled = [&](__m128i channels, __m128i keep) {
            const __m128i n = _mm_mullo_epi16(channels, keep);
            return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(n, one), _mm_srli_epi16(n, 8)), 8);
        };
        const __m128i kept = _mm_packus_epi16(scaled(_mm_unpacklo_epi8(d, zero), keepLow),
                                              scaled(_mm_unpackhi_epi8(d, zero), keepHigh));
        _mm_storeu_si128(at, _mm_add_epi32(src, kept));
    }
#endif
    for (; i < n; ++i) {
        const uint32_t src = packed[index[i]];
        const uint32_t keep = 255 - (src >> 24);
        const uint32_t d = pixels[i];
        pixels[i] =
            src + byteScaled(d & 0xFF00FFu, keep) + (byteScaled((d >> 8) & 0xFF00FFu, keep) << 8);
    }
}

// Where a software renderer's linear stretch of `source` pixels over `drawn` samples its n-th
// pixel, in source pixels (pixel centres at whole numbers): the 16.16 steps it takes.
double stretchSample(int source, int drawn, int n) {
    const int64_t step = (static_cast<int64_t>(source) << 16) / drawn;
    const int64_t first = (step + 1) / 2 - (1 << 15);
    return static_cast<double>(first + step * n) / 65536.0;
}

}  // namespace

void RadialParticleStack::blendCopyInto(SDL_Surface* target, const SDL_Rect& area, const Affine& m,
                                        const Layer& layer, float alpha) {
    const int modulate =
        static_cast<int>(std::lround(std::clamp(layer.alpha * alpha, 0.0f, 1.0f) * 255.0f));
    if (modulate == 0 || layer.scale <= 0) {
        return;
    }
    // The rectangle as the renderer takes a picture drawn alone: its fractions dropped.
    const int sourceW = source_->pixelWidth(), sourceH = source_->pixelHeight();
    const double unitsW = width_;
    const double unitsH = width_ * sourceH / static_cast<double>(sourceW);
    const double a = m.a * layer.scale, d = m.d * layer.scale;
    const SDL_FRect r{static_cast<float>(a * -unitsW / 2 + m.tx),
                      static_cast<float>(d * -unitsH / 2 + m.ty), static_cast<float>(a * unitsW),
                      static_cast<float>(d * unitsH)};
    const SDL_Rect drawn{static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.w),
                         static_cast<int>(r.h)};
    SDL_Rect inside{};
    if (drawn.w <= 0 || drawn.h <= 0 || !SDL_IntersectRect(&drawn, &area, &inside)) {
        return;
    }
    const double centreX = (sourceW - 1) / 2.0, centreY = (sourceH - 1) / 2.0;
    // Columns sample the source at even steps: the first column's offset from the centre and
    // the step, in source pixels.
    const double fromLeft = stretchSample(sourceW, drawn.w, 0) - centreX;
    const double firstAcross = stretchSample(sourceW, drawn.w, inside.x - drawn.x) - centreX;
    const double perColumn =
        stretchSample(sourceW, drawn.w, 1) - stretchSample(sourceW, drawn.w, 0);
    const auto outer = static_cast<double>(profile_.size());
    const auto inner = static_cast<double>(innerReach_);
    const auto last = static_cast<uint32_t>(profileBytes_.size());
    const auto mod = static_cast<uint32_t>(modulate);
    // The profile as the pixels the renderer's stretch and blend add: straight ARGB when drawn
    // at full strength; else the opacity modulated and the colour premultiplied by it, in its
    // byte steps. The last entry adds nothing.
    packed_.assign(last + 1, 0);
    for (uint32_t i = 0; i < last; ++i) {
        const std::array<uint8_t, 4>& e = profileBytes_[i];
        uint32_t c[3] = {e[0], e[1], e[2]};
        uint32_t a = e[3];
        if (mod < 255) {
            a = a * mod / 255;
            for (uint32_t& v : c) {
                v = a < 255 ? v * a / 255 : v;
            }
        }
        packed_[i] = (a << 24) | (c[0] << 16) | (c[1] << 8) | c[2];
    }
    const uint32_t* packed = packed_.data();
    // The columns of a row within distance `reach` of the centre: [from, to).
    const auto columnsWithin = [&](double reach, double v2, int& from, int& to) {
        const double half = std::sqrt(std::max(0.0, reach * reach - v2));
        from = std::clamp(static_cast<int>(std::floor((-half - firstAcross) / perColumn)), 0,
                          inside.w);
        to = std::clamp(static_cast<int>(std::ceil((half - firstAcross) / perColumn)) + 1, 0,
                        inside.w);
    };
    SDL_LockSurface(target);
    for (int y = inside.y; y < inside.y + inside.h; ++y) {
        const double v = stretchSample(sourceH, drawn.h, y - drawn.y) - centreY;
        if (std::fabs(v) >= outer) {
            continue;
        }
        int from = 0, to = 0, holeFrom = 0, holeTo = 0;
        columnsWithin(outer, v * v, from, to);
        if (std::fabs(v) + 1 < inner) {
            // Within a column of the transparent middle's edge nothing shows.
            columnsWithin(inner - 1, v * v, holeFrom, holeTo);
            holeFrom = std::max(holeFrom + 1, from);
            holeTo = std::min(holeTo - 1, to);
        }
        if (holeTo <= holeFrom) {
            holeFrom = holeTo = to;
        }
        auto* pixels = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target->pixels) +
                                                   static_cast<size_t>(target->pitch) *
                                                       static_cast<size_t>(y)) +
                       inside.x;
        for (const auto& [x0, x1] : {std::pair{from, holeFrom}, std::pair{holeTo, to}}) {
            if (x1 <= x0) {
                continue;
            }
            rowIndices_.resize(static_cast<size_t>(x1 - x0));
            sampleIndices(static_cast<float>(fromLeft), static_cast<float>(perColumn),
                          inside.x - drawn.x + x0, static_cast<float>(v * v),
                          static_cast<float>(kBytesPerSourcePixel), last, rowIndices_);
            const auto count = static_cast<size_t>(x1 - x0);
            if (mod == 255) {
                plainBlendSpan(pixels + x0, count, rowIndices_.data(), packed);
            } else {
                modulatedBlendSpan(pixels + x0, count, rowIndices_.data(), packed);
            }
        }
    }
    SDL_UnlockSurface(target);
}

bool RadialParticleStack::fillPicture(int x0, int y0, int x1, int y1, double cx, double cy) {
    const PictureKey key{version_, x0, y0, x1, y1, cx, cy, tableKey_.pixelScale};
    if (key == pictureKey_ && composed_) {
        return true;
    }
    const int w = x1 - x0, h = y1 - y0;
    if (!composed_ || composed_->pixelWidth() != w || composed_->pixelHeight() != h) {
        SDL_Surface* surface = newSurface(w, h);
        if (!surface) {
            return false;
        }
        composed_ = std::make_shared<Picture>(surface);
    }
    // Each sample as the straight colour and opacity the renderer's blend d + (s - d) x a / 256
    // takes to the same map.
    std::vector<uint32_t> colours(table_.size(), 0);
    for (size_t k = 0; k < table_.size(); ++k) {
        const Blend& b = table_[k];
        const auto a = static_cast<int>(std::min<uint32_t>(256 - b.keep, 255));
        if (a == 0) {
            continue;
        }
        uint8_t rgba[4] = {0, 0, 0, static_cast<uint8_t>(a)};
        for (int c = 0; c < 3; ++c) {
            const auto low = static_cast<int>((b.add >> (16 - 8 * c)) & 0xFF);
            rgba[c] = a == 255 ? static_cast<uint8_t>(low) : toByte(low * 256.0 / a);
        }
        std::memcpy(&colours[k], rgba, 4);
    }
    const size_t samples = colours.size() - 1;
    SDL_Surface* surface = composed_->surface();
    SDL_LockSurface(surface);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) +
                                                static_cast<size_t>(surface->pitch) *
                                                    static_cast<size_t>(y));
        const double dy = y0 + y + 0.5 - cy;
        const double dy2 = dy * dy;
        for (int x = 0; x < w; ++x) {
            const double dx = x0 + x + 0.5 - cx;
            const auto k = static_cast<size_t>(std::sqrt(dx * dx + dy2) * 2 + 0.5);
            row[x] = k < samples ? colours[k] : 0;
        }
    }
    SDL_UnlockSurface(surface);
    composed_->pixelsChanged();
    pictureKey_ = key;
    return true;
}

}  // namespace platform
