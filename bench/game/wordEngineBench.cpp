// The word engine on the real master list: loading against the floor of reading the file and
// splitting it into lines, the memory the loaded list costs, the anagram search against the
// straightforward counting pass, and the lookup.
//
// Run: build/default/bench/game/bench_game   (the word lists must have been built)

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/anagramFinder.h"
#include "game/wordList.h"

namespace {

std::string masterPath() {
    const char* dir = std::getenv("BTW_RESOURCE_DIR");
    return std::string(dir ? dir : BTW_DEFAULT_RESOURCE_DIR) + "/assets/data/masterDictionary.txt";
}

std::string readFile(const std::string& path) {
    std::string text;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return text;
    std::fseek(f, 0, SEEK_END);
    text.resize(static_cast<size_t>(std::ftell(f)));
    std::rewind(f);
    text.resize(std::fread(text.data(), 1, text.size(), f));
    std::fclose(f);
    return text;
}

const game::WordList& master() {
    static const game::WordList list = *game::WordList::load(masterPath(), {});
    return list;
}

// The floor: read the file and split it into lines.
void BM_LoadFloor_ReadAndSplitLines(benchmark::State& state) {
    for (auto _ : state) {
        std::string text = readFile(masterPath());
        std::vector<std::string_view> lines;
        lines.reserve(text.size() / 64);
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            lines.emplace_back(text.data() + start, end - start);
            start = end + 1;
        }
        benchmark::DoNotOptimize(lines.data());
        state.counters["lines"] = static_cast<double>(lines.size());
    }
}
BENCHMARK(BM_LoadFloor_ReadAndSplitLines)->Unit(benchmark::kMillisecond);

// The straightforward load: one general JSON parse per line.
void BM_Load_JsonPerLine(benchmark::State& state) {
    for (auto _ : state) {
        std::ifstream in(masterPath());
        std::vector<nlohmann::json> entries;
        std::string line;
        while (std::getline(in, line))
            entries.push_back(nlohmann::json::parse(line));
        benchmark::DoNotOptimize(entries.data());
    }
}
BENCHMARK(BM_Load_JsonPerLine)->Unit(benchmark::kMillisecond);

long residentKiB() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * 4;  // pages of 4 KiB
}

// Ours: the whole list decoded into entries. Also reports what the loaded list holds in memory
// and how much the resident set grew while one list was loaded, against the file's size.
void BM_Load_WordList(benchmark::State& state) {
    const double fileBytes = static_cast<double>(readFile(masterPath()).size());
    for (auto _ : state) {
        auto list = game::WordList::load(masterPath(), {});
        benchmark::DoNotOptimize(list->size());
    }
    const long before = residentKiB();
    auto kept = game::WordList::load(masterPath(), {});
    const long after = residentKiB();
    state.counters["fileMiB"] = fileBytes / (1024 * 1024);
    state.counters["rssGrowthOverFile"] = static_cast<double>(after - before) * 1024 / fileBytes;
    benchmark::DoNotOptimize(kept->size());
}
BENCHMARK(BM_Load_WordList)->Unit(benchmark::kMillisecond);

using Counts = std::array<int, 256>;

// Straightforward: count every word's letters, query by query.
void BM_FindAllWords_CountEveryWord(benchmark::State& state) {
    const game::WordList& list = master();
    const std::string letters = "painter";
    size_t found = 0;
    for (auto _ : state) {
        Counts have{};
        for (char c : letters)
            ++have[static_cast<unsigned char>(c)];
        std::vector<std::string> out;
        for (size_t i = 0; i < list.size(); ++i) {
            const std::string_view w = list.word(i);
            if (w.size() != 7)
                continue;
            Counts need{};
            bool ok = true;
            for (char c : w)
                ok = ok &&
                     ++need[static_cast<unsigned char>(c)] <= have[static_cast<unsigned char>(c)];
            if (ok)
                out.emplace_back(w);
        }
        found = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(BM_FindAllWords_CountEveryWord)->Unit(benchmark::kMicrosecond);

void BM_FindAllWords_MaskIndex(benchmark::State& state) {
    const game::anagramFinder finder({.dictionaryRef = &master()});
    size_t found = 0;
    for (auto _ : state) {
        auto out = finder.findAllWords("painter", 7);
        found = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(BM_FindAllWords_MaskIndex)->Unit(benchmark::kMicrosecond);

void BM_FindAllWords_MaskIndexAnyLength(benchmark::State& state) {
    const game::anagramFinder finder({.dictionaryRef = &master()});
    for (auto _ : state) {
        auto out = finder.findAllWords("painter");
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_FindAllWords_MaskIndexAnyLength)->Unit(benchmark::kMicrosecond);

void BM_Find(benchmark::State& state) {
    const game::WordList& list = master();
    const std::vector<std::string> words = {"amazing", "zebra", "aardvark", "notaword", "players"};
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(list.find(words[i++ % words.size()]));
    }
}
BENCHMARK(BM_Find);

}  // namespace

BENCHMARK_MAIN();
