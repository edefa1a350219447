// Time to build both word lists from the installed WordNet and SCOWL packages (the build runs
// this once; the target is well under 10 s on one core). Checked: the build succeeds, else the
// benchmark fails.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tools/wordlist/wordlist_builder.h"

namespace {

void BM_BuildWordLists(benchmark::State& state) {
    wordlist::BuilderOptions options;
    options.wordnetDir = BTW_WORDNET_DIR;
    options.scowlDir = BTW_SCOWL_DIR;
    options.blocklistPath = BTW_PUZZLE_BLOCKLIST;
    options.outputDir =
        std::filesystem::temp_directory_path() / ("bench_wordlist_" + std::to_string(::getpid()));
    wordlist::BuildCounts counts;
    for (auto _ : state) {
        wordlist::WordListBuilder builder(options);
        if (!builder.run()) {
            state.SkipWithError("the word lists could not be built");
            break;
        }
        counts = builder.counts();
    }
    state.counters["masterEntries"] = static_cast<double>(counts.masterEntries);
    state.counters["puzzleWords"] = static_cast<double>(counts.puzzleWords);
    std::filesystem::remove_all(options.outputDir);
}
BENCHMARK(BM_BuildWordLists)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
