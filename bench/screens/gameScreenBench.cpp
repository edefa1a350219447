// The game screen on the real word lists, headless, on the virtual clock:
//   - BM_GameFrame_Busy: one whole frame (input, timers, transitions, frame listeners, particles,
//     drawing) while the screen is at its busiest: a correct word's animation, the speed-bonus
//     text, the score pulse and the timer bar's flare all running;
//   - BM_GameFrame_DrawOnly: the headless software draw of the same frame alone;
//     The update's share of a frame (goal: at most 0.5 ms) is the first figure less this one;
//   - BM_JudgeAndNextPuzzle: the game session judging an accepted word against the master list,
//     scoring it and drawing the next puzzle (a word of other letters, looked up for its entry),
//     goal at most 50 us;
//   - BM_JudgeWord_WithBoard: the whole verdict as the board's callback runs it (scoring, texts
//     and the board laying out the next puzzle's 21 tiles), for comparison.
//
// Run: build/default/bench/screens/bench_screens   (the word lists must have been built)
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "game/anagramFinder.h"
#include "game/dictionaryAtlas.h"
#include "game/gameSession.h"
#include "platform/runtime.h"
#include "platform/scenes.h"
#include "screens/scene_game.h"
#include "tests/support/screenHarness.h"

namespace {

struct Game {
    Game() {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        setenv("BTW_RESOURCE_DIR", BTW_DEFAULT_RESOURCE_DIR, 0);
        testsupport::screenHarness::Options options;
        options.isAdEnabled = false;
        h = std::make_unique<testsupport::screenHarness>(std::move(options));
        // The program's own boot, through the splash on the virtual clock, makes the services.
        ok = h->open("scene_splash") && reachMenu();
        // A timed mode, so the timer bar's flare runs too; the words found every few frames
        // keep its clock from running out.
        h->context().state.selectedGameModeId = "classic";
        ok = ok && h->open("scene_game", nlohmann::json{{"skipCountdown", true}});
        scene = ok ? dynamic_cast<screens::scene_game*>(h->current()) : nullptr;
        ok = ok && scene != nullptr;
    }
    // Runs frames until the boot has opened the main menu, at most 10 s of virtual time.
    bool reachMenu() {
        for (int frame = 0; frame < 600 && !h->runtime().quitRequested(); ++frame) {
            if (h->scenes().getSceneName("current") == "scene_mainMenu" &&
                !h->scenes().isChanging()) {
                return true;
            }
            h->advanceFrames(1);
        }
        return false;
    }
    std::string puzzle() const { return scene->session()->puzzleWord(); }
    // A correct word within the bonus time: every animation of an accepted word starts.
    void accept() { scene->judgeWord(puzzle()); }

    std::unique_ptr<testsupport::screenHarness> h;
    screens::scene_game* scene = nullptr;
    bool ok = false;
};

Game& theGame() {
    static Game g;
    return g;
}

// Frames 1 to 12 after an accepted word, when every animation of it runs at once.
template <bool drawOnly>
void busyFrames(benchmark::State& state) {
    Game& g = theGame();
    if (!g.ok) {
        state.SkipWithError("the boot or the game screen failed (word lists built?)");
        return;
    }
    int frame = 0;
    g.accept();
    for (auto _ : state) {
        if (++frame > 12) {
            state.PauseTiming();
            g.h->advanceFrames(30);  // let the last verdict's animations end
            g.accept();
            frame = 1;
            state.ResumeTiming();
        }
        if (drawOnly) {
            g.h->runtime().renderer().draw(g.h->runtime().stage());
        } else {
            g.h->advanceFrames(1);
        }
    }
}

void BM_GameFrame_Busy(benchmark::State& state) {
    busyFrames<false>(state);
}
void BM_GameFrame_DrawOnly(benchmark::State& state) {
    busyFrames<true>(state);
}

void BM_JudgeAndNextPuzzle(benchmark::State& state) {
    Game& g = theGame();
    if (!g.ok) {
        state.SkipWithError("the game screen could not be opened");
        return;
    }
    // A session of its own, without a screen: the rules alone.
    const res::Globals& globals = g.h->context().globals;
    game::gameSession session({.gameModeId = "zen",
                               .gameModes = &globals.gameModes,
                               .atlas = g.h->services().dictionaryAtlas.get()});
    session.beginPlay();
    for (auto _ : state) {
        const game::wordVerdict verdict = session.submitWord(session.puzzleWord());
        benchmark::DoNotOptimize(verdict.outcome);
    }
}

void BM_JudgeWord_WithBoard(benchmark::State& state) {
    Game& g = theGame();
    if (!g.ok) {
        state.SkipWithError("the game screen could not be opened");
        return;
    }
    int k = 0;
    for (auto _ : state) {
        g.accept();
        if (++k % 50 == 0) {
            state.PauseTiming();
            g.h->advanceFrames(30);  // retire the tiles of the verdicts so far
            state.ResumeTiming();
        }
    }
}

}  // namespace

BENCHMARK(BM_GameFrame_Busy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GameFrame_DrawOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_JudgeAndNextPuzzle)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_JudgeWord_WithBoard)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    theGame().h.reset();
    benchmark::Shutdown();
    return 0;
}
