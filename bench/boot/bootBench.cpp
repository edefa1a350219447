// The boot's own work, without its fixed pauses: the game network and the bitmap fonts, then the
// four steps (saved data, the dictionary over the real word lists, the achievements, the rest),
// on the build's resources, headless, with the player's files from an earlier start in place.
// Goal: all of it in at most 100 ms in the normal build.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/appShell.h"
#include "app/bootSequence.h"
#include "lib/tarnwickLib.h"

namespace {

namespace fs = std::filesystem;

struct benchShell {
    fs::path data = fs::temp_directory_path() / ("btw-bench-boot-" + std::to_string(::getpid()));
    std::unique_ptr<app::appShell> shell;

    benchShell() {
        fs::remove_all(data);
        const char* resources = std::getenv("BTW_RESOURCE_DIR");
        app::appShell::Options options;
        options.platform.headless = true;
        options.platform.dataDir = data;
        options.platform.resourceDir = resources ? resources : BTW_DEFAULT_RESOURCE_DIR;
        shell = std::make_unique<app::appShell>(std::move(options));
        // A first start writes the stored files; the runs measure a start that reads them.
        boot()->startServices();
        for (int step = 0; step < 4; ++step) {
            boot()->runStep(step);
        }
        clear();
    }
    ~benchShell() {
        clear();
        shell.reset();
        std::error_code ignored;
        fs::remove_all(data, ignored);
    }
    std::unique_ptr<app::bootSequence> boot() {
        return std::make_unique<app::bootSequence>(shell->bootOptions());
    }
    // The services go in the reverse order of their creation, as at the end of a run.
    void clear() {
        services::appServices& s = shell->services();
        s.twk_crossPromotionController.reset();
        s.anagramFinder.reset();
        s.particleTypes.reset();
        s.rateAppUpsellController.reset();
        s.twk_soundController.reset();
        s.adsManager.reset();
        s.twk_appRater.reset();
        s.twk_moreGamesLinker.reset();
        s.twk_achievementHelper.reset();
        s.dictionaryAtlas.reset();
        s.appStatsDataVault.reset();
        s.appOptionsDataVault.reset();
        s.twk_gameNetwork.reset();
    }
};

benchShell& shared() {
    static benchShell shell;
    return shell;
}

void BM_BootWork(benchmark::State& state) {
    benchShell& b = shared();
    for (auto _ : state) {
        auto boot = b.boot();
        boot->startServices();
        bool ok = true;
        for (int step = 0; step < 4; ++step) {
            ok = boot->runStep(step) && ok;
        }
        if (!ok) {
            state.SkipWithError(boot->failure().value_or("a step failed").c_str());
            break;
        }
        state.PauseTiming();
        b.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BootWork)->Unit(benchmark::kMillisecond)->Iterations(30);

// One step at a time (0 = before the steps: network and fonts; 1 to 4 = the steps), each after
// the ones before it.
void BM_BootStep(benchmark::State& state) {
    benchShell& b = shared();
    const int measured = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto boot = b.boot();
        for (int before = 0; before < measured; ++before) {
            before == 0 ? boot->startServices() : static_cast<void>(boot->runStep(before - 1));
        }
        state.ResumeTiming();
        measured == 0 ? boot->startServices() : static_cast<void>(boot->runStep(measured - 1));
        state.PauseTiming();
        b.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BootStep)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
