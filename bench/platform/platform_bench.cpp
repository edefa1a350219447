// Frame costs of the platform layer, headless: updating 2,000 running transitions, drawing those
// 2,000 objects with the software renderer, a still frame of them (the change check alone), and
// hit testing and touch dispatch through the same tree. Timings only, apart from the checks
// named above each benchmark (the still frame presents once; hit tests find their object).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/renderer.h"
#include "platform/shapes.h"
#include "platform/touch.h"
#include "platform/transition.h"

namespace {

using namespace platform;

constexpr int kObjects = 2000;
constexpr int kGroups = 40;  // 50 objects in each

// A stage of 40 groups holding 2,000 small rectangles spread over the content area.
struct Scene {
    std::shared_ptr<Group> stage = std::make_shared<Group>();
    std::vector<std::shared_ptr<Rect>> rects;
    Scope scope;  // bounds the transitions of animate()

    Scene() {
        std::vector<std::shared_ptr<Group>> groups;
        for (int g = 0; g < kGroups; ++g) {
            auto group = std::make_shared<Group>();
            group->setPosition(static_cast<float>(g % 4) * 10, static_cast<float>(g / 4) * 5);
            stage->insert(group);
            groups.push_back(group);
        }
        for (int i = 0; i < kObjects; ++i) {
            auto r = std::make_shared<Rect>(
                24.f, 24.f, Color{(i % 7) / 7.f, (i % 5) / 5.f, (i % 3) / 3.f, 0.9f});
            // Everything in the left 560 x 880; the right and bottom strips stay empty.
            r->setPosition(static_cast<float>((i * 37) % 520 + 20),
                           static_cast<float>((i * 53) % 820 + 20));
            groups[i / (kObjects / kGroups)]->insert(r);
            rects.push_back(r);
        }
    }

    void animate(Transitions& transitions) {
        for (int i = 0; i < kObjects; ++i) {
            TransitionOptions o;
            o.x = 30;
            o.rotation = (i % 4 == 0) ? 90.f : 0.f;
            o.alpha = 0.2f;
            o.delta = true;
            o.timeMs = 400 + i % 300;
            o.iterations = -1;
            o.easing = (i % 2) ? easing::outQuad : Easing{};
            transitions.to(scope, rects[i], o);
        }
    }
};

void BM_UpdateTransitions2000(benchmark::State& state) {
    Scene scene;
    Transitions transitions;
    scene.animate(transitions);
    double now = 0;
    for (auto _ : state) {
        now += 1000.0 / 60;
        transitions.update(now);
    }
    benchmark::DoNotOptimize(scene.rects[0]->x());
    state.counters["ns_per_object"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kObjects,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UpdateTransitions2000)->Unit(benchmark::kMicrosecond);

// A frame's update as above followed by one hit test in the empty strip, the first after every
// object moved: what the hit test adds when it must rebuild the cached reaches of the whole tree.
void BM_UpdateThenHitTest2000(benchmark::State& state) {
    Scene scene;
    Transitions transitions;
    scene.animate(transitions);
    double now = 0;
    DisplayObject* hit = nullptr;
    for (auto _ : state) {
        now += 1000.0 / 60;
        transitions.update(now);
        hit = scene.stage->hitTest(620, 940);
        benchmark::DoNotOptimize(hit);
    }
    if (hit != nullptr) {
        state.SkipWithError("unexpected hit");
    }
}
BENCHMARK(BM_UpdateThenHitTest2000)->Unit(benchmark::kMicrosecond);

void BM_DrawFrame2000Software(benchmark::State& state) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    SDL_Init(SDL_INIT_VIDEO);
    {
        Renderer::Options options;
        options.headless = true;
        options.windowWidth = 640;
        options.windowHeight = 960;
        Renderer renderer(options);
        Scene scene;
        Transitions transitions;
        scene.animate(transitions);
        transitions.update(100);  // some turned, all partly transparent
        for (auto _ : state) {
            renderer.draw(*scene.stage);
        }
    }
    SDL_Quit();
}
BENCHMARK(BM_DrawFrame2000Software)->Unit(benchmark::kMillisecond);

// A still frame of the same 2,000 objects: drawIfChanged() walks the tree for its look digest,
// finds nothing changed and draws nothing; the figure to compare with BM_DrawFrame2000Software.
// Checked: exactly one frame (the first) was presented.
void BM_StillFrame2000(benchmark::State& state) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    SDL_Init(SDL_INIT_VIDEO);
    {
        Renderer::Options options;
        options.headless = true;
        options.windowWidth = 640;
        options.windowHeight = 960;
        Renderer renderer(options);
        Scene scene;
        Transitions transitions;
        scene.animate(transitions);
        transitions.update(100);
        transitions.cancelAll();  // held still where the animation left them
        for (auto _ : state) {
            benchmark::DoNotOptimize(renderer.drawIfChanged(scene.stage));
        }
        if (renderer.presentCount() != 1) {
            state.SkipWithError("a still frame was presented");
        }
    }
    SDL_Quit();
}
BENCHMARK(BM_StillFrame2000)->Unit(benchmark::kMicrosecond);

// 0: a point in the empty strip, so all 2,000 objects are tried (the worst case);
// 1: a point on the bottom-most object, reached after nearly all others were tried;
// 2: a point on the topmost object, found first.
void BM_HitTest2000(benchmark::State& state) {
    Scene scene;
    const int mode = static_cast<int>(state.range(0));
    const Rect& goal = mode == 1 ? *scene.rects.front() : *scene.rects.back();
    const Point centre = goal.localToContent(0, 0);
    const float x = mode == 0 ? 620.f : centre.x;
    const float y = mode == 0 ? 940.f : centre.y;
    DisplayObject* hit = nullptr;
    for (auto _ : state) {
        hit = scene.stage->hitTest(x, y);
        benchmark::DoNotOptimize(hit);
    }
    if ((mode == 0) != (hit == nullptr) || (mode == 2 && hit != &goal)) {
        state.SkipWithError("unexpected hit result");
    }
}
BENCHMARK(BM_HitTest2000)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// A "began" dispatched through the same tree in mid-animation (a quarter of the objects turned,
// all partly transparent), to a handler on the stage that takes it. Arg 0 to 2 as for
// BM_HitTest2000; 3: 256 points spread over the whole content area in turn, the common case of
// a touch that lands somewhere (the counter "missed" is the share that hit nothing).
void BM_TouchThroughAnimatedTree2000(benchmark::State& state) {
    Scene scene;
    Transitions transitions;
    scene.animate(transitions);
    transitions.update(100);
    int taken = 0;
    scene.stage->touchHandler = [&taken](const TouchEvent&) {
        ++taken;
        return true;
    };
    TouchDispatcher::Options options;
    options.root = scene.stage;
    options.listen = false;
    TouchDispatcher touch(options);
    const int mode = static_cast<int>(state.range(0));
    std::vector<Point> points;
    if (mode == 3) {
        uint32_t seed = 12345;
        auto next = [&seed](float range) {
            seed = seed * 1664525u + 1013904223u;
            return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24) * range;
        };
        for (int i = 0; i < 256; ++i) {
            const float x = next(640);
            points.push_back({x, next(960)});
        }
    } else {
        const Rect& goal = mode == 1 ? *scene.rects.front() : *scene.rects.back();
        const Point centre = goal.localToContent(0, 0);
        points.push_back(mode == 0 ? Point{620.f, 940.f} : centre);
    }
    size_t next = 0;
    int64_t dispatched = 0;
    for (auto _ : state) {
        // A "began" of a touch that is already active starts it afresh, so one id serves.
        const Point& p = points[next];
        next = next + 1 == points.size() ? 0 : next + 1;
        benchmark::DoNotOptimize(touch.dispatch(TouchPhase::Began, p.x, p.y, 1));
        ++dispatched;
    }
    // Nothing under the empty strip; something under every object's centre.
    if ((mode == 0 && taken != 0) || ((mode == 1 || mode == 2) && taken != dispatched)) {
        state.SkipWithError("unexpected delivery");
    }
    state.counters["missed"] =
        dispatched > 0 ? static_cast<double>(dispatched - taken) / static_cast<double>(dispatched)
                       : 0;
}
BENCHMARK(BM_TouchThroughAnimatedTree2000)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
