// Building each screen around the game on the real resources, headless, on a 640 x 960 drawing
// surface (the content area at one pixel per content unit, so the plain pictures are read).
//
// Each screen is measured four ways:
//   frame:0  the build alone: the move to the screen without an effect, which runs the scene's
//            create and show steps (and frees the scene left behind). The frame in which the move
//            is applied draws nothing, since the scene left is still and was drawn before.
//   frame:1  the build and the first frame that draws the new screen (pictures uploaded, texts
//            laid out and drawn), which is what a fade to the screen shows first.
//   cold:0   a visit again: the runtime's picture reserve still holds the pictures and font
//            atlases of the last visit, as in the program after a short trip elsewhere.
//   cold:1   a first visit with nothing ahead: the reserve (and the particle stacks' profiles,
//            radial_profile.h) are emptied before each run, so every picture and atlas the screen
//            shows is read from its file and decoded again, and the first frame waits for the
//            decoder.
//   cold:2   a first visit as the program makes it: the reserve emptied, and between the build
//            and the first frame (frame:1) the wait, untimed, until the runtime's decoder has
//            decoded what the build asked for and the textures of it are made, which in the
//            program happens while the first half of the fade runs (125 ms, seven frames) before
//            the screen is first drawn. The counter aheadMs is that wait in real time (it must
//            stay well within 125 ms).
//   cold:3   a first visit after a pause that announced it (the menu after the splash, the game
//            over after the game's time up): the reserve emptied, then, untimed, the screen's
//            declared pictures asked for ahead (platform/pictures_ahead.h), decoded and uploaded
//            as the pause's frames do, before the build; the counter aheadMs is that wait.
// BM_mainMenuFrame: one frame of the menu, drawn as the program draws it (only the parts its
// animations damaged), on the default surface or a phone's; redrawnShare is the share of the
// surface the last frame redrew (its parts' pixels).
// BM_gameOverFrame: one whole frame of the game-over screen after it has been on screen for
// `seconds` (its glow and star flares built up meanwhile), on the default 480 x 720 surface or a
// phone's 1280 x 1920 (`phone`, @2x pictures). The time on screen is run without drawing; 600 s
// shows that the cost levels off once the glow's buried layers stop counting.
//
// The statistics are saved in the background, as in the program. The services are made once;
// between runs the screen is left for a plain stand-in scene,
// untimed, so each run builds the screen afresh. The game-over screen gets a new finished game
// each run, so it records the statistics every time; its share picture is made later (after a
// delay, on a timer) and is in neither figure.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/pictures_ahead.h"
#include "platform/radial_profile.h"
#include "screens/scene_gameOver.h"
#include "screens/scene_mainMenu.h"
#include "tests/screens/loopWorld.h"

namespace {

// The pictures a screen declares for a pause before it; none for the others.
using declaredPictures = platform::PicturesAhead::Options (*)(const screens::screenContext&);

void buildScreen(benchmark::State& state, const std::string& scene, const nlohmann::json& params,
                 declaredPictures declared = nullptr) {
    const bool withFrame = state.range(0) != 0;
    const bool cold = state.range(1) != 0;
    const bool decodedAhead = state.range(1) == 2;
    const bool announced = state.range(1) == 3;
    if (announced && !declared) {
        state.SkipWithError("the screen declares no pictures ahead");
        return;
    }
    double aheadMs = 0;
    int runs = 0;
    looptest::world w({.windowWidth = 640, .windowHeight = 960, .saveInBackground = true});
    w.harness.services().appOptionsDataVault->data["hasViewedClassicTutorial"] = true;
    platform::SceneManager& scenes = w.harness.scenes();
    platform::Runtime& runtime = w.harness.runtime();
    for (auto _ : state) {
        state.PauseTiming();
        w.harness.open("scene_game");
        std::any request;
        if (scene == "scene_gameOver") {
            w.finishGame("classic", 14, w.entryOf("amazing"));
            request = w.lastGame;
        }
        if (cold) {
            runtime.pictureReserve().clear();
            platform::RadialProfiles::shared().clear();  // the glow's profiles are read again too
        }
        std::unique_ptr<platform::PicturesAhead> ahead;
        if (announced) {
            const auto start = std::chrono::steady_clock::now();
            ahead = std::make_unique<platform::PicturesAhead>(declared(w.harness.context()));
            runtime.aheadDecoder().waitIdle();
            runtime.renderer().uploadDecoded(SIZE_MAX);
            aheadMs +=
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();
            ++runs;
        }
        state.ResumeTiming();
        if (!scenes.gotoScene(scene, {.effect = platform::SceneEffect::None,
                                      .timeMs = 0,
                                      .params = params,
                                      .request = std::move(request)})) {
            state.SkipWithError("the scene is unknown");
            break;
        }
        do {
            runtime.advanceFrames(1);
        } while (scenes.isChanging());
        if (withFrame) {
            if (decodedAhead) {
                state.PauseTiming();
                const auto start = std::chrono::steady_clock::now();
                runtime.aheadDecoder().waitIdle();
                // The fade's frames before the first drawn one upload what was decoded.
                runtime.renderer().uploadDecoded(SIZE_MAX);
                aheadMs += std::chrono::duration<double, std::milli>(
                               std::chrono::steady_clock::now() - start)
                               .count();
                ++runs;
                state.ResumeTiming();
            }
            runtime.advanceFrames(1);
        }
        state.PauseTiming();
        const bool opened = scenes.getSceneName(platform::SceneSlot::current) == scene;
        ahead.reset();  // the screen holds its own now
        state.ResumeTiming();
        if (!opened) {
            state.SkipWithError("the scene did not open");
            break;
        }
    }
    if (runs > 0) {
        state.counters["aheadMs"] = aheadMs / runs;
    }
}

void BM_mainMenu(benchmark::State& state) {
    buildScreen(state, "scene_mainMenu", nullptr, &screens::scene_mainMenu::picturesAhead);
}
void BM_selectGameMode(benchmark::State& state) {
    buildScreen(state, "scene_selectGameMode", nullptr);
}
void BM_gameOver(benchmark::State& state) {
    buildScreen(state, "scene_gameOver", nullptr, &screens::scene_gameOver::picturesAhead);
}
void BM_stats(benchmark::State& state) {
    buildScreen(state, "scene_stats", {{"backSceneName", "scene_mainMenu"}});
}

void BM_gameOverFrame(benchmark::State& state) {
    const bool phone = state.range(0) != 0;
    const double seconds = static_cast<double>(state.range(1));
    looptest::world w({.windowWidth = phone ? 1280 : 480, .windowHeight = phone ? 1920 : 720});
    platform::SceneManager& scenes = w.harness.scenes();
    platform::Runtime& runtime = w.harness.runtime();
    w.harness.open("scene_game");
    w.finishGame("classic", 21, w.entryOf("amazing"));
    if (!w.openGameOver()) {
        state.SkipWithError("the game-over screen did not open");
        return;
    }
    runtime.setDrawsFrames(false);
    runtime.advanceMs(seconds * 1000);
    runtime.setDrawsFrames(true);
    runtime.advanceFrames(1);  // the first frame drawn after the undrawn ones is drawn whole
    for (auto _ : state) {
        runtime.advanceFrames(1);
    }
    if (scenes.getSceneName(platform::SceneSlot::current) != "scene_gameOver") {
        state.SkipWithError("the game-over screen was left");
    }
}

BENCHMARK(BM_gameOverFrame)
    ->ArgNames({"phone", "seconds"})
    ->ArgsProduct({{0, 1}, {10, 120, 600}})
    ->Unit(benchmark::kMillisecond);

void BM_mainMenuFrame(benchmark::State& state) {
    const bool phone = state.range(0) != 0;
    looptest::world w({.windowWidth = phone ? 1280 : 480, .windowHeight = phone ? 1920 : 720});
    platform::Runtime& runtime = w.harness.runtime();
    if (!w.harness.open("scene_mainMenu")) {
        state.SkipWithError("the menu did not open");
        return;
    }
    runtime.advanceMs(2000);  // the title's entrance is over; its wobble and the pulse go on
    for (auto _ : state) {
        runtime.advanceFrames(1);
    }
    long long redrawn = 0;
    for (const platform::Renderer::PixelRect& part : runtime.renderer().lastRedrawnParts()) {
        redrawn += part.area();
    }
    state.counters["redrawnShare"] =
        static_cast<double>(redrawn) /
        static_cast<double>(static_cast<long long>(phone ? 1280 : 480) * (phone ? 1920 : 720));
}

BENCHMARK(BM_mainMenuFrame)->ArgName("phone")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void variants(benchmark::internal::Benchmark* b) {
    b->ArgNames({"frame", "cold"})->ArgsProduct({{0, 1}, {0, 1, 2}})->Unit(benchmark::kMillisecond);
}

void announcedVariants(benchmark::internal::Benchmark* b) {
    b->ArgNames({"frame", "cold"})
        ->ArgsProduct({{0, 1}, {0, 1, 2, 3}})
        ->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_mainMenu)->Apply(announcedVariants);
BENCHMARK(BM_selectGameMode)->Apply(variants);
BENCHMARK(BM_gameOver)->Apply(announcedVariants);
BENCHMARK(BM_stats)->Apply(variants);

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
