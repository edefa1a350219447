// Command-line front of the word-list builder, run by the build:
//   wordlist-builder --wordnet DIR --scowl DIR [--blocklist FILE] [--frequency FILE]
//                    [--report FILE] --out DIR
// Prints one line with the counts of what it wrote; --report writes the details for review
// (the candidates left out as uncommon, those the spoken list changed, the anagram histogram).
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/wordlist/wordlist_builder.h"

namespace {

// Turns flag and value pairs into builder options, runs the builder once and then prints from the
// counts that run filled. A bad command line ends with status 2 before any source is read; a
// failed build or report ends with 1. The report is written only after the word lists are in
// place, so a failure there leaves the new lists on disk.
void writeWords(std::ofstream& out, const char* title, const std::vector<std::string>& words) {
    out << title << ": " << words.size();
    for (std::size_t i = 0; i < words.size(); ++i) {
        // Indexes 0, 12, 24 and so on start a new indented row; an empty list prints just its
        // title and 0.
        out << (i % 12 == 0 ? "\n    " : " ") << words[i];
    }
    out << "\n";
}

bool writeReport(const std::filesystem::path& path, const wordlist::BuildCounts& c) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "master entries: " << c.masterEntries << "\n"
        << "  with a definition: " << c.withDefinition << "\n"
        << "  with examples: " << c.withExamples << "\n"
        << "  with a referenceWord: " << c.withReferenceWord << "\n"
        << "  with neither: " << c.withNeither << "\n"
        << "puzzle words: " << c.puzzleWords << "\n"
        << "candidates left out: " << c.puzzlesBlocked << " blocked, " << c.puzzlesOffensive
        << " offensive, " << c.puzzlesWeakInflection << " weak inflections, " << c.puzzlesUncommon
        << " uncommon (" << c.puzzlesRareInSpeech << " of them hardly ever spoken)\n";
    writeWords(out, "uncommon candidates left out", c.uncommonPuzzleWords);
    writeWords(out, "made puzzles by the spoken list (WordNet alone would leave them out)",
               c.spokenRestoredPuzzleWords);
    writeWords(out, "left out by the spoken list (WordNet alone would keep them)",
               c.spokenDroppedPuzzleWords);
    out << "puzzle words by number of seven-letter anagrams in master (itself included):\n";
    for (const auto& [anagrams, words] : c.puzzleAnagramHistogram) {
        // A row "2: 5" means that five puzzle words each share their letters with one other
        // accepted word.
        out << "    " << anagrams << ": " << words << "\n";
    }
    // Stream errors stick, so the one check below covers a failed open and every write above.
    // Without the flush, text still buffered could fail later, in the destructor, unnoticed.
    out.flush();
    if (!out) {
        std::fprintf(stderr, "ERROR: Could not write the report %s\n", path.string().c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    wordlist::BuilderOptions options;
    std::optional<std::filesystem::path> reportPath;
    for (int i = 1; i < argc; ++i) {
        const std::string_view flag = argv[i];
        // Tested before the flag is recognised, so an unknown flag in last place is also reported
        // as needing a value.
        if (i + 1 >= argc) {
            std::fprintf(stderr, "ERROR: %s needs a value\n", argv[i]);
            return 2;
        }
        // Steps past the value, so the loop's own increment lands on the next flag and argv[i - 1]
        // below is the current one. The value is taken as it stands, even if it starts with "--";
        // a repeated flag keeps its last value.
        const char* value = argv[++i];
        if (flag == "--wordnet") {
            options.wordnetDir = value;
        } else if (flag == "--scowl") {
            options.scowlDir = value;
        } else if (flag == "--blocklist") {
            options.blocklistPath = value;
        } else if (flag == "--frequency") {
            options.frequencyPath = value;
        } else if (flag == "--report") {
            reportPath = value;
        } else if (flag == "--out") {
            options.outputDir = value;
        } else {
            std::fprintf(stderr, "ERROR: unknown option %s\n", argv[i - 1]);
            return 2;
        }
    }
    wordlist::WordListBuilder builder(options);
    // Each failure inside has already printed its reason to stderr.
    if (!builder.run()) {
        return 1;
    }
    const wordlist::BuildCounts& c = builder.counts();
    if (reportPath && !writeReport(*reportPath, c)) {
        return 1;
    }
    // The temporary string behind c_str() lives until the whole call ends, so printf can still
    // read it.
    std::printf("Word lists: %zu accepted words, %zu puzzles (%zu uncommon left out%s%s)\n",
                c.masterEntries, c.puzzleWords, c.puzzlesUncommon, reportPath ? ", listed in " : "",
                reportPath ? reportPath->string().c_str() : "");
    return 0;
}
