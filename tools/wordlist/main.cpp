// Command-line front of the word-list builder, run by the build:
//   wordlist-builder --wordnet DIR --scowl DIR [--blocklist FILE] --out DIR
// Prints the counts of what it wrote.
#include <cstdio>
#include <string_view>

#include "tools/wordlist/wordlist_builder.h"

// Collects flag and value pairs, the last value of a repeated flag winning, then runs the builder
// and prints its counts. Returns 2 for a malformed command line and 1 when the build fails.
int main(int argc, char** argv) {
    wordlist::BuilderOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view flag = argv[i];
        if (i + 1 >= argc) {
            std::fprintf(stderr, "ERROR: %s needs a value\n", argv[i]);
            return 2;
        }
        // Moves `i` onto the value, which is why the message for an unknown option looks back at
        // `i - 1`.
        const char* value = argv[++i];
        if (flag == "--wordnet") {
            options.wordnetDir = value;
        } else if (flag == "--scowl") {
            options.scowlDir = value;
        } else if (flag == "--blocklist") {
            options.blocklistPath = value;
        } else if (flag == "--out") {
            options.outputDir = value;
        } else {
            std::fprintf(stderr, "ERROR: unknown option %s\n", argv[i - 1]);
            return 2;
        }
    }
    wordlist::WordListBuilder builder(options);
    // run() has already printed the reason to stderr when it returns false.
    if (!builder.run()) {
        return 1;
    }
    // Read after run(), which clears the counts and fills them again.
    const wordlist::BuildCounts& c = builder.counts();
    std::printf("Word lists written to %s\n", options.outputDir.string().c_str());
    std::printf("  master entries:        %zu\n", c.masterEntries);
    std::printf("  with a definition:     %zu\n", c.withDefinition);
    std::printf("  with examples:         %zu\n", c.withExamples);
    std::printf("  with a referenceWord:  %zu\n", c.withReferenceWord);
    std::printf("  with neither:          %zu\n", c.withNeither);
    std::printf("  puzzle words:          %zu\n", c.puzzleWords);
    std::printf(
        "  puzzle candidates left out: %zu blocked, %zu offensive, %zu weak inflections, "
        "%zu uncommon\n",
        c.puzzlesBlocked, c.puzzlesOffensive, c.puzzlesWeakInflection, c.puzzlesUncommon);
    std::printf("  uncommon candidates left out:");
    for (std::size_t i = 0; i < c.uncommonPuzzleWords.size(); ++i) {
        // Starts a new line before words 0, 12, 24 and so on.
        std::printf(i % 12 == 0 ? "\n    %s" : " %s", c.uncommonPuzzleWords[i].c_str());
    }
    std::printf("\n");
    std::printf("  puzzle words by number of seven-letter anagrams in master (itself included):\n");
    // A line "2: 30" means that 30 puzzle words share their letters with exactly one other
    // accepted word.
    for (const auto& [anagrams, words] : c.puzzleAnagramHistogram) {
        std::printf("    %zu: %zu\n", anagrams, words);
    }
    return 0;
}
