// The word engine on the real master list, each figure beside its floor or straightforward
// version from the same run, and how each result is checked:
//   - loading: BM_Load_AsDictionary loads the list with the dictionary's own options (sorted
//     check on) and times the read-and-split floor in the same iterations; its `timesFloor`
//     counter is the ratio (goal at most 2.5). Checked: one entry per non-empty line, no problem
//     reported, the list found sorted. BM_LoadFloor_ReadAndSplitLines and BM_Load_JsonPerLine
//     (one general JSON parse per line) show the two ends on their own;
//   - memory: BM_Memory_LoadedList loads the list (dictionary options) in a fresh process and
//     reports its peak and held resident set above that process's baseline, as multiples of the
//     file's size; the probe fails the benchmark when it cannot run or gives no list;
//   - findAllWords for seven-letter words with length 7: BM_FindAllWords_MaskIndex against
//     BM_FindAllWords_CountEveryWord (count every candidate's letters); the setup checks that
//     both give the same words for every query and fails otherwise;
//   - isWord through the atlas (not checked: a lookup speed only).
//
// Run: build/default/bench/game/bench_game   (the word lists must have been built)

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/anagramFinder.h"
#include "game/dictionaryAtlas.h"
#include "game/wordList.h"

namespace {

std::string resourceRoot() {
    const char* dir = std::getenv("BTW_RESOURCE_DIR");
    return dir ? dir : BTW_DEFAULT_RESOURCE_DIR;
}

std::string masterPath() {
    return resourceRoot() + "/assets/data/masterDictionary.txt";
}

size_t fileSize(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<size_t>(info.st_size) : 0;
}

const game::WordList& master() {
    static const game::WordList list = *game::WordList::load(
        masterPath(), game::dictionaryAtlas::loadOptionsFor(game::dictionaryIds::master, {}));
    return list;
}

// The floor: read the whole file into an uncleared buffer and split it into lines. Returns the
// number of lines that hold anything (one per entry of a well-formed list).
size_t readAndSplitLines(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    struct stat info {};
    ::fstat(fd, &info);
    const auto size = static_cast<size_t>(info.st_size);
    auto buffer = std::make_unique_for_overwrite<char[]>(size);
    size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, buffer.get() + got, size - got);
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    std::vector<std::string_view> lines;
    lines.reserve(got / 64);
    const char* p = buffer.get();
    const char* const end = p + got;
    while (p < end) {
        const void* nl = std::memchr(p, '\n', static_cast<size_t>(end - p));
        const char* lineEnd = nl ? static_cast<const char*>(nl) : end;
        lines.emplace_back(p, static_cast<size_t>(lineEnd - p));
        p = lineEnd + 1;
    }
    benchmark::DoNotOptimize(lines.data());
    benchmark::ClobberMemory();
    size_t filled = 0;
    for (std::string_view line : lines)
        filled += line.empty() ? 0 : 1;
    return filled;
}

void BM_LoadFloor_ReadAndSplitLines(benchmark::State& state) {
    const std::string path = masterPath();
    size_t lineCount = 0;
    for (auto _ : state)
        lineCount = readAndSplitLines(path);
    state.counters["lines"] = static_cast<double>(lineCount);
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

// Ours, exactly as the dictionary loads the master list (dictionaryAtlas::loadOptionsFor: the
// sorted-order check on), timed against the floor in the same run: every iteration reads and
// splits the file once and loads it once, so both see the same cache and clock state. The time
// shown is the load's; `timesFloor` is the sum of the loads over the sum of the floors (goal:
// at most 2.5). Checked: every load gives one entry per non-empty line, reports no problem and
// finds the list sorted; otherwise the benchmark fails with the reason.
void BM_Load_AsDictionary(benchmark::State& state) {
    const std::string path = masterPath();
    size_t problems = 0;
    const game::WordList::LoadOptions options = game::dictionaryAtlas::loadOptionsFor(
        game::dictionaryIds::master, [&](const std::string&) { ++problems; });
    if (!options.checkSorted) {
        state.SkipWithError("the dictionary no longer checks the master list's order");
        return;
    }
    using Clock = std::chrono::steady_clock;
    double floorSeconds = 0, loadSeconds = 0;
    size_t entries = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const size_t lines = readAndSplitLines(path);
        const auto t1 = Clock::now();
        auto list = game::WordList::load(path, options);
        const auto t2 = Clock::now();
        floorSeconds += std::chrono::duration<double>(t1 - t0).count();
        loadSeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
        if (!list || list->size() != lines || lines == 0 || problems != 0 || !list->isSorted()) {
            state.SkipWithError("the load does not match the file (entries, order or problems)");
            return;
        }
        entries = list->size();
        benchmark::DoNotOptimize(entries);
    }
    state.counters["entries"] = static_cast<double>(entries);
    state.counters["floorMs"] = floorSeconds * 1000 / static_cast<double>(state.iterations());
    state.counters["timesFloor"] = floorSeconds > 0 ? loadSeconds / floorSeconds : 0;
}
BENCHMARK(BM_Load_AsDictionary)->UseManualTime()->Unit(benchmark::kMillisecond);

long statusKiB(const char* field) {
    std::ifstream status("/proc/self/status");
    const size_t n = std::strlen(field);
    for (std::string line; std::getline(status, line);) {
        if (line.compare(0, n, field) == 0 && line.size() > n && line[n] == ':')
            return std::atol(line.c_str() + n + 1);
    }
    return -1;
}

// Runs in a fresh process (see main): baseline, then the peak and the held resident set while
// one list is loaded, in KiB.
int memoryProbe() {
    // Start the peak counter afresh at the current resident set (ignored where unsupported, which
    // only makes the peak larger).
    if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
    const long baseline = statusKiB("VmRSS");
    auto list = game::WordList::load(
        masterPath(), game::dictionaryAtlas::loadOptionsFor(game::dictionaryIds::master, {}));
    const long peak = statusKiB("VmHWM");
    const long held = statusKiB("VmRSS");
    std::printf("%ld %ld %ld %zu\n", baseline, peak, held, list ? list->size() : 0);
    return list ? 0 : 1;
}

void BM_Memory_LoadedList(benchmark::State& state) {
    const double fileKiB = static_cast<double>(fileSize(masterPath())) / 1024;
    long baseline = 0, peak = 0, held = 0;
    size_t entries = 0;
    // This program's own file: "/proc/self/exe" read inside the shell would name the shell.
    char exe[4096] = {};
    const ssize_t length = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    const std::string self(exe, length > 0 ? static_cast<size_t>(length) : 0);
    for (auto _ : state) {
        std::FILE* child = ::popen(("'" + self + "' --memory-probe").c_str(), "r");
        if (child == nullptr ||
            std::fscanf(child, "%ld %ld %ld %zu", &baseline, &peak, &held, &entries) != 4) {
            if (child)
                ::pclose(child);
            state.SkipWithError("memory probe failed");
            return;
        }
        ::pclose(child);
    }
    state.counters["fileMiB"] = fileKiB / 1024;
    state.counters["entries"] = static_cast<double>(entries);
    state.counters["peakOverFile"] = static_cast<double>(peak - baseline) / fileKiB;
    state.counters["heldOverFile"] = static_cast<double>(held - baseline) / fileKiB;
}
BENCHMARK(BM_Memory_LoadedList)->Iterations(1)->Unit(benchmark::kMillisecond);

// Seven-letter words with few and with many anagrams.
const std::vector<std::string> kQueries = {"painter", "amazing", "players", "strange",
                                           "earnest", "details", "reading", "zymurgy"};

// The straightforward pass: for each query, count the letters of every word of length 7.
std::vector<std::string> countEveryWord(const game::WordList& list, const std::string& letters) {
    using Counts = std::array<int, 256>;
    Counts have{};
    for (char c : letters)
        ++have[static_cast<unsigned char>(c)];
    std::vector<std::string> out;
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string_view w = list.word(i);
        if (w.size() != letters.size())
            continue;
        Counts need{};
        bool ok = true;
        for (char c : w)
            ok = ok && ++need[static_cast<unsigned char>(c)] <= have[static_cast<unsigned char>(c)];
        if (ok)
            out.emplace_back(w);
    }
    return out;
}

void BM_FindAllWords_CountEveryWord(benchmark::State& state) {
    const game::WordList& list = master();
    size_t q = 0, found = 0;
    for (auto _ : state) {
        auto out = countEveryWord(list, kQueries[q++ % kQueries.size()]);
        found += out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["wordsPerQuery"] = static_cast<double>(found) / state.iterations();
}
BENCHMARK(BM_FindAllWords_CountEveryWord)->Unit(benchmark::kMicrosecond);

void BM_FindAllWords_MaskIndex(benchmark::State& state) {
    const game::anagramFinder finder({.dictionaryRef = &master()});
    for (const std::string& letters : kQueries) {
        std::vector<std::string> expected = countEveryWord(master(), letters);
        for (std::string& word : expected)
            word = game::dictionaryAtlas::gameSpelling(word);  // the finder's words are capitals
        if (finder.findAllWords(letters, 7) != expected) {
            state.SkipWithError(("results differ for " + letters).c_str());
            return;
        }
    }
    size_t q = 0, found = 0;
    for (auto _ : state) {
        auto out = finder.findAllWords(kQueries[q++ % kQueries.size()], 7);
        found += out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["wordsPerQuery"] = static_cast<double>(found) / state.iterations();
}
BENCHMARK(BM_FindAllWords_MaskIndex)->Unit(benchmark::kMicrosecond);

void BM_FindAllWords_MaskIndexAnyLength(benchmark::State& state) {
    const game::anagramFinder finder({.dictionaryRef = &master()});
    size_t q = 0;
    for (auto _ : state) {
        auto out = finder.findAllWords(kQueries[q++ % kQueries.size()]);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_FindAllWords_MaskIndexAnyLength)->Unit(benchmark::kMicrosecond);

void BM_IsWord(benchmark::State& state) {
    static const game::dictionaryAtlas atlas({.resourceDirectory = resourceRoot()});
    const std::vector<std::string> words = {"AMAZING", "zebra",     "Aardvark", "notaword",
                                            "players", "ZYMURGIES", "a",        "zymurgy"};
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            atlas.isWord(game::dictionaryIds::master, words[i++ % words.size()]));
    }
}
BENCHMARK(BM_IsWord);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--memory-probe") == 0)
        return memoryProbe();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
