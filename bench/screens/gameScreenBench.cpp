// The game screen on the real word lists, headless, on the virtual clock, on a 480 x 720 surface
// (the default window) and on a phone's 1280 x 1920 (@2x pictures), argument `phone`:
//   - BM_GameFrame_Busy: one whole frame (input, timers, transitions, frame listeners, particles,
//     drawing) while the screen is at its busiest: a correct word's animation, the speed-bonus
//     text, the score pulse and the timer bar's flare all running;
//   - BM_GameFrame_DrawOnly: the headless software draw of the same frame alone;
//   - BM_GameFrame_UpdateOnly: the same frames with drawing switched off (the runtime's
//     setDrawsFrames), so the update's own cost (goal: at most 0.5 ms) is measured, not
//     inferred from two figures of differently drawn frames;
//   - BM_JudgeAndNextPuzzle: the game session judging an accepted word against the master list,
//     scoring it and drawing the next puzzle (a word of other letters, looked up for its entry),
//     goal at most 50 us;
//   - BM_JudgeWord_WithBoard: the whole verdict as the board's callback runs it (scoring, texts
//     and the board laying out the next puzzle's 21 tiles), for comparison.
// The game must not end under a figure: the time a word gives back is capped at the mode's time
// and the clock's decay grows with the game's age, so a long run would run the clock out and
// time the game-over screen. Between timed stretches a game that is old (its clock low) or over
// is replaced by a new one, and a run fails rather than time another screen.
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

// A game whose clock is this low is replaced before the next timed stretch.
constexpr double kLowClockSeconds = 15;

struct Game {
    explicit Game(bool phone) {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        setenv("BTW_RESOURCE_DIR", BTW_DEFAULT_RESOURCE_DIR, 0);
        testsupport::screenHarness::Options options;
        options.isAdEnabled = false;
        if (phone) {
            options.windowWidth = 1280;
            options.windowHeight = 1920;
        }
        h = std::make_unique<testsupport::screenHarness>(std::move(options));
        // The program's own boot, through the splash on the virtual clock, makes the services.
        ok = h->open("scene_splash") && reachMenu();
        // A timed mode, so the timer bar's flare runs too; the words found every few frames
        // keep its clock from running out.
        ok = ok && h->open("scene_game", nullptr,
                           screens::gameRequest{.modeId = "classic", .skipCountdown = true});
        scene = ok ? dynamic_cast<screens::scene_game*>(h->current()) : nullptr;
        ok = ok && scene != nullptr;
    }
    // A new game when this one is over or its clock runs low (untimed: callers pause timing).
    // False when the game screen could not be opened again.
    bool keepPlaying() {
        if (inPlay() && scene->session()->gameTimeInSeconds() > kLowClockSeconds) {
            return true;
        }
        scene = h->open("scene_game", nullptr,
                        screens::gameRequest{.modeId = "classic", .skipCountdown = true})
                    ? dynamic_cast<screens::scene_game*>(h->current())
                    : nullptr;
        return scene != nullptr && inPlay();
    }
    // Still the game screen, in play.
    bool inPlay() const {
        return h->current() == scene && scene->phase() == game::gamePhase::play &&
               !h->scenes().isChanging();
    }
    // Runs frames until the boot has opened the main menu, at most 10 s of virtual time.
    bool reachMenu() {
        for (int frame = 0; frame < 600 && !h->runtime().quitRequested(); ++frame) {
            if (h->scenes().getSceneName(platform::SceneSlot::current) == "scene_mainMenu" &&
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

std::unique_ptr<Game>& gameSlot(bool phone) {
    static std::unique_ptr<Game> games[2];
    return games[phone ? 1 : 0];
}

// One game at a time: the harness's runtime is the process's current one.
Game& theGame(bool phone) {
    if (!gameSlot(phone)) {
        gameSlot(!phone).reset();
        gameSlot(phone) = std::make_unique<Game>(phone);
    }
    return *gameSlot(phone);
}

enum class Part { Whole, DrawOnly, UpdateOnly };

// Frames 1 to 12 after an accepted word, when every animation of it runs at once.
void busyFrames(benchmark::State& state, Part part) {
    Game& g = theGame(state.range(0) != 0);
    if (!g.ok) {
        state.SkipWithError("the boot or the game screen failed (word lists built?)");
        return;
    }
    platform::Runtime& runtime = g.h->runtime();
    if (!g.keepPlaying()) {
        state.SkipWithError("the game screen could not be opened again");
        return;
    }
    int frame = 0;
    g.accept();
    runtime.setDrawsFrames(part != Part::UpdateOnly);
    for (auto _ : state) {
        if (++frame > 12) {
            state.PauseTiming();
            runtime.setDrawsFrames(true);
            g.h->advanceFrames(30);  // let the last verdict's animations end
            const bool playing = g.keepPlaying();
            g.accept();
            runtime.setDrawsFrames(part != Part::UpdateOnly);
            frame = 1;
            state.ResumeTiming();
            if (!playing) {
                state.SkipWithError("the game ended: this would time another screen");
                break;
            }
        }
        if (part == Part::DrawOnly) {
            runtime.renderer().draw(runtime.stage());
        } else {
            g.h->advanceFrames(1);
        }
    }
    runtime.setDrawsFrames(true);
}

void BM_GameFrame_Busy(benchmark::State& state) {
    busyFrames(state, Part::Whole);
}
void BM_GameFrame_DrawOnly(benchmark::State& state) {
    busyFrames(state, Part::DrawOnly);
}
void BM_GameFrame_UpdateOnly(benchmark::State& state) {
    busyFrames(state, Part::UpdateOnly);
}

void BM_JudgeAndNextPuzzle(benchmark::State& state) {
    Game& g = theGame(false);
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
    Game& g = theGame(false);
    if (!g.ok) {
        state.SkipWithError("the game screen could not be opened");
        return;
    }
    if (!g.keepPlaying()) {
        state.SkipWithError("the game screen could not be opened again");
        return;
    }
    int k = 0;
    for (auto _ : state) {
        g.accept();
        if (++k % 50 == 0) {
            state.PauseTiming();
            g.h->advanceFrames(30);  // retire the tiles of the verdicts so far
            const bool playing = g.keepPlaying();
            state.ResumeTiming();
            if (!playing) {
                state.SkipWithError("the game ended: this would time another screen");
                break;
            }
        }
    }
}

}  // namespace

BENCHMARK(BM_GameFrame_Busy)->ArgName("phone")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GameFrame_DrawOnly)->ArgName("phone")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GameFrame_UpdateOnly)->ArgName("phone")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_JudgeAndNextPuzzle)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_JudgeWord_WithBoard)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    gameSlot(false).reset();
    gameSlot(true).reset();
    benchmark::Shutdown();
    return 0;
}
