// BM_turnedQuad: one turned, additive picture of `side` pixels drawn at its own size onto a
// 1280 x 1920 target (a star flare's summed picture at @2x is 364 pixels), by SDL's software
// renderer (its triangles, `ours:0`) and by blitTurnedQuad() (`ours:1`). The angle changes every
// iteration, as a spinning picture's does.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "platform/turned_blit.h"

namespace {

// Each run builds its own target, renderer and texture, and both paths draw the same corner points
// with the same tint, so the times differ by the drawing code alone.
void BM_turnedQuad(benchmark::State& state) {
    const bool ours = state.range(0) != 0;
    const int side = static_cast<int>(state.range(1));
    const bool cold = state.range(2) != 0;
    SDL_Surface* target =
        SDL_CreateRGBSurfaceWithFormat(0, 1280, 1920, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                             SDL_TEXTUREACCESS_STREAMING, side, side);
    void* texels = nullptr;
    int pitch = 0;
    SDL_LockTexture(texture, nullptr, &texels, &pitch);
    for (int y = 0; y < side; ++y) {
        // pitch counts bytes, not pixels, so the row address is worked out on a byte pointer
        // before the cast to 32-bit texels.
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(texels) + y * pitch);
        for (int x = 0; x < side; ++x) {
            // Opaque texels whose red follows x and green follows y, each wrapped to a byte: at x
            // = 40 red is 280 & 0xff = 24.
            row[x] = 0xff000000u | static_cast<uint32_t>((x * 7) & 0xff) << 16 |
                     static_cast<uint32_t>((y * 5) & 0xff) << 8 | 0x20u;
        }
    }
    SDL_UnlockTexture(texture);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_ADD);
    const SDL_Color colour{255, 255, 255, 128};
    float degrees = 0;
    // 64 MiB when cold, otherwise empty. Rewriting it before a draw pushes the picture and the
    // target out of the processor's caches.
    std::vector<char> evict(cold ? 64u << 20 : 0);
    for (auto _ : state) {
        if (cold) {
            // The refill is kept out of the measured time.
            state.PauseTiming();
            std::fill(evict.begin(), evict.end(), static_cast<char>(degrees));
            state.ResumeTiming();
        }
        degrees = std::fmod(degrees + 7.3f, 360.0f);
        const float t = degrees * std::numbers::pi_v<float> / 180.0f;
        const float cs = std::cos(t) * side / 2, sn = std::sin(t) * side / 2;
        const float cx = 640.5f, cy = 960.25f;
        // Corners in the order top left, top right, bottom right, bottom left, as seen at 0
        // degrees. There, with side 364, cs is 182 and sn is 0, so the first is (458.5, 778.25)
        // and the second (822.5, 778.25).
        const SDL_FPoint p[4] = {{cx - cs + sn, cy - sn - cs},
                                 {cx + cs + sn, cy + sn - cs},
                                 {cx + cs - sn, cy + sn + cs},
                                 {cx - cs - sn, cy - sn + cs}};
        if (ours) {
            const platform::TurnedTarget t{
                static_cast<uint32_t*>(target->pixels), target->pitch, target->w, target->h, true,
                SDL_Rect{0, 0, target->w, target->h}};
            platform::blitTurnedQuad(t, {static_cast<const uint32_t*>(texels), pitch, side, side},
                                     p, SDL_FRect{0, 0, 1, 1}, colour, SDL_BLENDMODE_ADD);
        } else {
            SDL_Vertex v[4];
            const SDL_FPoint uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            for (int i = 0; i < 4; ++i) {
                v[i] = SDL_Vertex{p[i], colour, uv[i]};
            }
            // Two triangles that share the diagonal from corner 0 to corner 2.
            const int indices[6] = {0, 1, 2, 0, 2, 3};
            SDL_RenderGeometry(renderer, texture, v, 4, indices, 6);
            // SDL queues render commands; without the flush the loop would time the queueing and
            // not the drawing.
            SDL_RenderFlush(renderer);
        }
        benchmark::ClobberMemory();
    }
    // Items are texels, so the reported rate can be compared between sides.
    state.SetItemsProcessed(state.iterations() * side * side);
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(target);
}

BENCHMARK(BM_turnedQuad)
    ->ArgNames({"ours", "side", "cold"})
    ->ArgsProduct({{0, 1}, {128, 364}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
