// Lookups in a sorted word list of dictionary size, and merging defaults under a caller's
// options: the two helpers that run most often. Checked: every lookup finds the words of the
// list and misses the others (the benchmark fails otherwise); the merge is timed only.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <string>

#include "lib/tarnwickLib.h"

namespace {

// Seven-letter words in byte order: "aaaaaaa", "aaaaaab", ... (base-26 counting).
nlohmann::json sortedWordList(std::size_t count) {
    nlohmann::json list = nlohmann::json::array();
    for (std::size_t i = 0; i < count; ++i) {
        std::string word(7, 'a');
        std::size_t n = i;
        for (int p = 6; p >= 0 && n > 0; --p) {
            word[static_cast<std::size_t>(p)] = static_cast<char>('a' + n % 26);
            n /= 26;
        }
        list.push_back({{"word", word}, {"definition", "d"}});
    }
    return list;
}

void BM_binarySearchWord(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    const nlohmann::json list = sortedWordList(count);
    std::size_t i = 0;
    for (auto _ : state) {
        // Alternate hits and misses spread over the list.
        const std::string& word = list[(i * 7919) % count]["word"].get_ref<const std::string&>();
        auto found = tarnwickLib::binarySearch(list, i % 2 ? word : word + "z", "word");
        if (static_cast<bool>(found) != static_cast<bool>(i % 2)) {
            state.SkipWithError("a lookup found a missing word or missed a present one");
            return;
        }
        benchmark::DoNotOptimize(found);
        ++i;
    }
}
BENCHMARK(BM_binarySearchWord)->Arg(1000)->Arg(200000);

void BM_tableMergeDefaults(benchmark::State& state) {
    const nlohmann::json defaults = {{"text", ""},
                                     {"x", 0},
                                     {"y", 0},
                                     {"fontId", "defaultNormal_medium"},
                                     {"fontSize", 24},
                                     {"fontColor", {255, 255, 255, 255}},
                                     {"anima", {{"in", {{"time", 250}, {"delay", 0}}}}}};
    for (auto _ : state) {
        nlohmann::json options = {
            {"text", "PLAY"}, {"fontSize", 40}, {"anima", {{"in", {{"time", 100}}}}}};
        benchmark::DoNotOptimize(tarnwickLib::tableMerge(options, defaults, false));
    }
}
BENCHMARK(BM_tableMergeDefaults);

}  // namespace
