#include "platform/spinning_accumulation.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/display.h"
#include "platform/log.h"

namespace platform {
namespace {

// std::lround for a value >= 0 (float to double is exact, so is the half added).
int roundHalfUp(float v) {
    return static_cast<int>(static_cast<double>(v) + 0.5);
}

// The range of x (0..count-1) where a + b x lies strictly between low and high, widened by two
// on each side (the exact test is made per pixel).
void narrow(double a, double b, double low, double high, int count, int& from, int& to) {
    if (std::fabs(b) < 1e-9) {
        if (!(a > low - 1 && a < high + 1)) {
            to = -1;
        }
        return;
    }
    double x0 = (low - a) / b, x1 = (high - a) / b;
    if (x0 > x1) {
        std::swap(x0, x1);
    }
    from = std::max(from, static_cast<int>(std::floor(x0)) - 2);
    to = std::min(to, static_cast<int>(std::ceil(x1)) + 2);
    to = std::min(to, count - 1);
}

// The opacity byte of an RGBA pixel read as a 32-bit word.
constexpr uint32_t kOpacityBits = SDL_BYTEORDER == SDL_LIL_ENDIAN ? 0xff000000u : 0xffu;

// rgba[c] += byte c of tap k x weight k, tap after tap: each component's own float sum, the same
// products and additions in the same order, four components at once where the machine can.
void sumTaps(const uint32_t (&taps)[4], const float (&weights)[4], int count, float (&rgba)[4]) {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    __m128 sum = _mm_setzero_ps();
    for (int k = 0; k < count; ++k) {
        const __m128i bytes = _mm_cvtsi32_si128(static_cast<int>(taps[k]));
        const __m128i words = _mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, zero), zero);
        sum = _mm_add_ps(sum, _mm_mul_ps(_mm_cvtepi32_ps(words), _mm_set1_ps(weights[k])));
    }
    _mm_storeu_ps(rgba, sum);
#else
    for (int k = 0; k < count; ++k) {
        uint8_t p[4];
        std::memcpy(p, &taps[k], 4);
        for (int c = 0; c < 4; ++c) {
            rgba[c] += static_cast<float>(p[c]) * weights[k];
        }
    }
#endif
}

}  // namespace

SpinningAccumulation::SpinningAccumulation(std::shared_ptr<Picture> picture, float width,
                                           float height, float alpha)
    : source_(std::move(picture)),
      // The opacity a draw modulates by: SDL takes it as a byte.
      alpha_(static_cast<float>(std::lround(std::clamp(alpha, 0.0f, 1.0f) * 255.0f)) / 255.0f) {
    const int w = source_ ? source_->pixelWidth() : 0;
    const int h = source_ ? source_->pixelHeight() : 0;
    // Room for the picture at any angle.
    size_ = static_cast<int>(std::ceil(std::hypot(w, h))) + 2;
    sum_.assign(static_cast<size_t>(size_) * static_cast<size_t>(size_) * 3, 0);
    SDL_Surface* surface =
        w > 0 && h > 0 ? SDL_CreateRGBSurfaceWithFormat(0, size_, size_, 32, SDL_PIXELFORMAT_RGBA32)
                       : nullptr;
    if (surface) {
        picture_ = std::make_shared<Picture>(surface);
        publish();
    } else if (w > 0 && h > 0) {
        logError(std::string("Particles: cannot create a surface: ") + SDL_GetError());
    }
    const float unitsPerPixelX = w > 0 ? width / static_cast<float>(w) : 0;
    const float unitsPerPixelY = h > 0 ? height / static_cast<float>(h) : 0;
    image_ = std::make_shared<Image>(picture_, static_cast<float>(size_) * unitsPerPixelX,
                                     static_cast<float>(size_) * unitsPerPixelY);
    image_->blendMode = BlendMode::Additive;
}

SpinningAccumulation::~SpinningAccumulation() = default;

void SpinningAccumulation::add(float degrees) {
    addInto(degrees, 1);
    ++count_;
    publish();
}

void SpinningAccumulation::remove(float degrees) {
    if (count_ == 0) {
        return;
    }
    addInto(degrees, -1);
    --count_;
    publish();
}

void SpinningAccumulation::addInto(float degrees, int sign) {
    SDL_Surface* surface = source_ ? source_->surface() : nullptr;
    if (!surface || !picture_) {
        return;
    }
    if (surface->format->format != SDL_PIXELFORMAT_RGBA32) {
        logError("Particles: an accumulated picture is not in RGBA bytes");
        return;
    }
    const int w = surface->w, h = surface->h;
    const double turn = degrees * std::numbers::pi / 180.0;
    const auto cs = static_cast<float>(std::cos(turn)), sn = static_cast<float>(std::sin(turn));
    const float half = static_cast<float>(size_) / 2.0f;
    const float halfW = static_cast<float>(w) / 2.0f, halfH = static_cast<float>(h) / 2.0f;
    const int modulate = static_cast<int>(std::lround(alpha_ * 255.0f));
    SDL_LockSurface(surface);
    const auto* pixels = static_cast<const uint8_t*>(surface->pixels);
    const size_t pitch = static_cast<size_t>(surface->pitch);
    for (int y = 0; y < size_; ++y) {
        const float v = static_cast<float>(y) + 0.5f - half;
        // The pixels whose point of the picture may lie within it (u = x + 0.5 - half).
        int from = 0, to = size_ - 1;
        const double u0 = 0.5 - static_cast<double>(half);
        narrow(cs * u0 + sn * v + halfW - 0.5, cs, -1, w, size_, from, to);
        narrow(-sn * u0 + cs * v + halfH - 0.5, -sn, -1, h, size_, from, to);
        int32_t* out = &sum_[static_cast<size_t>(y) * static_cast<size_t>(size_) * 3];
        for (int x = from; x <= to; ++x) {
            const float u = static_cast<float>(x) + 0.5f - half;
            // The point of the unturned picture that lands here, in pixel-centre coordinates.
            const float sx = cs * u + sn * v + halfW - 0.5f;
            const float sy = -sn * u + cs * v + halfH - 0.5f;
            if (sx <= -1 || sy <= -1 || sx >= static_cast<float>(w) ||
                sy >= static_cast<float>(h)) {
                continue;
            }
            const int ix = static_cast<int>(std::floor(sx)), iy = static_cast<int>(std::floor(sy));
            const float fx = sx - static_cast<float>(ix), fy = sy - static_cast<float>(iy);
            // The four neighbours (those within the picture), in the order they are summed.
            uint32_t taps[4] = {0, 0, 0, 0};
            float weights[4] = {0, 0, 0, 0};
            int count = 0;
            uint32_t opacities = 0;
            for (int j = 0; j < 2; ++j) {
                const int py = iy + j;
                if (py < 0 || py >= h) {
                    continue;
                }
                const uint8_t* row = pixels + pitch * static_cast<size_t>(py);
                for (int i = 0; i < 2; ++i) {
                    const int px = ix + i;
                    if (px < 0 || px >= w) {
                        continue;
                    }
                    std::memcpy(&taps[count], row + static_cast<size_t>(px) * 4, 4);
                    opacities |= taps[count] & kOpacityBits;
                    weights[count++] = (i ? fx : 1 - fx) * (j ? fy : 1 - fy);
                }
            }
            if (opacities == 0) {
                continue;  // all clear: the sum of their opacities is 0, so nothing is added
            }
            float rgba[4] = {0, 0, 0, 0};
            sumTaps(taps, weights, count, rgba);
            // In the bytes of SDL's additive blend: the opacity modulated, then the colour
            // scaled by it, each rounding down (faint edges add nothing, as when drawn alone).
            const int sourceA = roundHalfUp(rgba[3]) * modulate / 255;
            if (sourceA == 0) {
                continue;
            }
            int32_t* sum = out + static_cast<size_t>(x) * 3;
            for (int c = 0; c < 3; ++c) {
                const int colour = roundHalfUp(rgba[c]);
                sum[c] += sign * (sourceA < 255 ? colour * sourceA / 255 : colour);
            }
        }
    }
    SDL_UnlockSurface(surface);
}

void SpinningAccumulation::publish() {
    SDL_Surface* surface = picture_ ? picture_->surface() : nullptr;
    if (!surface) {
        return;
    }
    SDL_LockSurface(surface);
    for (int y = 0; y < size_; ++y) {
        auto* row = static_cast<uint8_t*>(surface->pixels) +
                    static_cast<size_t>(surface->pitch) * static_cast<size_t>(y);
        const int32_t* in = &sum_[static_cast<size_t>(y) * static_cast<size_t>(size_) * 3];
        for (int x = 0; x < size_ * 3; x += 3, row += 4) {
            row[0] = static_cast<uint8_t>(std::clamp(in[x], 0, 255));
            row[1] = static_cast<uint8_t>(std::clamp(in[x + 1], 0, 255));
            row[2] = static_cast<uint8_t>(std::clamp(in[x + 2], 0, 255));
            row[3] = 255;  // additive: the colour is added as it stands
        }
    }
    SDL_UnlockSurface(surface);
    picture_->pixelsChanged();
    if (image_) {
        image_->markLookChanged();
    }
}

}  // namespace platform
