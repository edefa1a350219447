// Touch dispatch through a tree of 2,000 objects (goal: at most 5 microseconds an event).
// Checked: events on an object are consumed and those in the empty corner are not, else the
// benchmark fails.
//
// The tree: 40 groups of 50 small rectangles spread over the content area. Every group has a
// handler that declines, the root one that consumes, so a hit bubbles rectangle -> group -> root.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/shapes.h"
#include "platform/touch.h"

using namespace platform;

namespace {

constexpr int kObjects = 2000;
constexpr int kGroups = 40;

struct Tree {
    std::shared_ptr<Group> root = std::make_shared<Group>();
    std::vector<std::shared_ptr<Rect>> rects;
    int consumed = 0;

    Tree() {
        root->touchHandler = [this](const TouchEvent&) {
            ++consumed;
            return true;
        };
        std::vector<std::shared_ptr<Group>> groups;
        for (int g = 0; g < kGroups; ++g) {
            auto group = std::make_shared<Group>();
            group->setPosition(static_cast<float>(g % 4) * 10, static_cast<float>(g / 4) * 5);
            group->touchHandler = [](const TouchEvent&) { return false; };
            root->insert(group);
            groups.push_back(group);
        }
        for (int i = 0; i < kObjects; ++i) {
            auto r = std::make_shared<Rect>(24.f, 24.f);
            r->setPosition(static_cast<float>((i * 37) % 520 + 20),
                           static_cast<float>((i * 53) % 820 + 20));
            groups[i / (kObjects / kGroups)]->insert(r);
            rects.push_back(r);
        }
    }
};

TouchDispatcher::Options optionsFor(const Tree& tree) {
    TouchDispatcher::Options options;
    options.root = tree.root;
    options.listen = false;
    return options;
}

// One "began" at a point. Arg 0: on the bottom-most rectangle, reached after nearly every other
// object was tried; 1: on the topmost one; 2: on nothing, so all 2,000 are tried and missed.
void BM_TouchBegan2000(benchmark::State& state) {
    Tree tree;
    TouchDispatcher touch(optionsFor(tree));
    const int mode = static_cast<int>(state.range(0));
    const Rect& goal = mode == 0 ? *tree.rects.front() : *tree.rects.back();
    const Point centre = goal.localToContent(0, 0);
    const float x = mode == 2 ? 620.f : centre.x;
    const float y = mode == 2 ? 940.f : centre.y;
    // A "began" of an id that is already active restarts that touch, so one id serves.
    for (auto _ : state) {
        benchmark::DoNotOptimize(touch.dispatch(TouchPhase::Began, x, y, 1));
    }
    if ((mode == 2) == (tree.consumed > 0)) {
        state.SkipWithError("unexpected delivery");
    }
}
BENCHMARK(BM_TouchBegan2000)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// A whole tap, "began" then "ended", on the bottom-most rectangle: two hit tests.
void BM_TouchTap2000(benchmark::State& state) {
    Tree tree;
    TouchDispatcher touch(optionsFor(tree));
    const Point centre = tree.rects.front()->localToContent(0, 0);
    int64_t id = 1;
    for (auto _ : state) {
        touch.dispatch(TouchPhase::Began, centre.x, centre.y, id);
        benchmark::DoNotOptimize(touch.dispatch(TouchPhase::Ended, centre.x, centre.y, id));
        ++id;
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_TouchTap2000)->Unit(benchmark::kMicrosecond);

// "moved" of a touch whose focus is held: no hit test at all.
void BM_TouchMovedWithFocus2000(benchmark::State& state) {
    Tree tree;
    TouchDispatcher touch(optionsFor(tree));
    touch.dispatch(TouchPhase::Began, 620, 940, 1);
    touch.setFocus(*tree.rects.front(), 1);
    tree.rects.front()->touchHandler = [](const TouchEvent&) { return true; };
    float y = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(touch.dispatch(TouchPhase::Moved, 100, y, 1));
        y = y > 900 ? 0 : y + 1;
    }
}
BENCHMARK(BM_TouchMovedWithFocus2000)->Unit(benchmark::kMicrosecond);

}  // namespace
