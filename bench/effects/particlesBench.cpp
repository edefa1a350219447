// One frame's particle update, headless: an emitter of the timer bar's flare kept at a few hundred
// living particles, so that every frame ages them all and makes a few births and deaths. A second
// case also draws the frame, for scale. Checked: particles are alive at the end (`alive`), else
// the benchmark fails, so an emitter that stopped cannot pass for a fast one.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "game/particleTypes.h"
#include "platform/particles.h"
#include "platform/runtime.h"

namespace {

std::string resourceDir() {
    const char* dir = std::getenv("BTW_RESOURCE_DIR");
    return dir ? dir : BTW_DEFAULT_RESOURCE_DIR;
}

// `alive` particles in the steady state: births at alive / 2 per second, each living 2000 ms.
struct Flares {
    std::shared_ptr<platform::VirtualClock> clock = std::make_shared<platform::VirtualClock>();
    platform::Runtime runtime;
    platform::ParticleSystem particles;
    double nowMs = 0;

    static platform::Runtime::Options options(std::shared_ptr<platform::VirtualClock> c) {
        platform::Runtime::Options o;
        o.clock = std::move(c);
        o.headless = true;
        o.seed = 1;
        o.resourceDir = resourceDir();
        return o;
    }

    explicit Flares(int alive) : runtime(options(clock)) {
        const game::particleTypes catalogue;
        const game::particleTypeEntry& flare = *catalogue.find("timerBarFlare");
        particles.registerType(flare.name, flare.options);
        auto layer = std::make_shared<platform::Group>();
        runtime.stage().insert(layer);
        auto emitter = particles.createEmitter("BENCH", {.x = 320, .y = 480, .loop = true});
        layer->insert(emitter);
        particles.attach("BENCH", flare.name, alive / 2.0, 999999, 0);
        particles.start("BENCH");
        for (int i = 0; i < 180; ++i) {  // three seconds: past the first deaths
            step();
        }
    }
    void step() {
        nowMs += platform::Runtime::kFrameMs;
        particles.update(nowMs);
    }
};

void BM_ParticleUpdate(benchmark::State& state) {
    Flares flares(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        flares.step();
    }
    state.counters["alive"] = static_cast<double>(flares.particles.particleCount());
    if (flares.particles.particleCount() == 0) {
        state.SkipWithError("no particle is alive");
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(state.range(0)));
}
BENCHMARK(BM_ParticleUpdate)->Arg(100)->Arg(300)->Arg(600);

void BM_ParticleFrameWithDrawing(benchmark::State& state) {
    Flares flares(static_cast<int>(state.range(0)));
    flares.particles.setAutoUpdate(true);
    for (auto _ : state) {
        flares.runtime.advanceFrames(1);
    }
    state.counters["alive"] = static_cast<double>(flares.particles.particleCount());
    if (flares.particles.particleCount() == 0) {
        state.SkipWithError("no particle is alive");
    }
}
BENCHMARK(BM_ParticleFrameWithDrawing)->Arg(300);

}  // namespace
