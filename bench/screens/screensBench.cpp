// Building each screen around the game on the real resources, headless: the scene's create and
// show steps (the move to it without an effect, and the one frame the harness draws of it). The
// services are made once; between runs the screen is left for a plain scene, untimed, so each
// run builds it afresh. The game-over screen gets a new finished game each run, so it records
// the statistics, renders and writes its share picture every time.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "tests/screens/loopWorld.h"

namespace {

void buildScreen(benchmark::State& state, const std::string& scene, nlohmann::json params) {
    looptest::world w;
    w.harness.services().appOptionsDataVault->data["hasViewedClassicTutorial"] = true;
    for (auto _ : state) {
        state.PauseTiming();
        w.harness.open("scene_game");
        if (scene == "scene_gameOver") {
            w.finishGame("classic", 14, w.entryOf("amazing"));
        }
        state.ResumeTiming();
        if (!w.harness.open(scene, params)) {
            state.SkipWithError("the scene did not open");
            break;
        }
    }
}

void BM_mainMenu(benchmark::State& state) {
    buildScreen(state, "scene_mainMenu", nullptr);
}
void BM_selectGameMode(benchmark::State& state) {
    buildScreen(state, "scene_selectGameMode", nullptr);
}
void BM_gameOver(benchmark::State& state) {
    buildScreen(state, "scene_gameOver", nullptr);
}
void BM_stats(benchmark::State& state) {
    buildScreen(state, "scene_stats", {{"backSceneName", "scene_mainMenu"}});
}

BENCHMARK(BM_mainMenu)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_selectGameMode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_gameOver)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_stats)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("BTW_RESOURCE_DIR", BTW_DEFAULT_RESOURCE_DIR, 0);
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
