// Builds the game's two word lists from the WordNet database and the SCOWL word lists (and,
// to tell which puzzle candidates are in common use, counts of words in spoken English):
// the master dictionary (every accepted word, with its part of speech, definition, examples and
// base word) and the pool of seven-letter puzzle words. Both are written one JSON object a line.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wordlist {

struct BuilderOptions {
    // Folder of WordNet's data.*, index.*, *.exc and cntlist.rev files.
    std::filesystem::path wordnetDir = "/usr/share/wordnet";
    // Folder of SCOWL's <category>-words.<size> lists.
    std::filesystem::path scowlDir = "/usr/share/dict/scowl";
    // Reviewed list of words never used as puzzles, one a line, '#' starts a comment.
    std::optional<std::filesystem::path> blocklistPath;
    // Where masterDictionary.txt and wordListLength7.txt are written.
    std::filesystem::path outputDir = ".";
    // Largest SCOWL size whose words are accepted (60 is SCOWL's advice for spell checking).
    int maxAcceptedSize = 60;
    // Largest SCOWL size whose words are accepted only when WordNet defines them as a lemma of
    // their own or they are forms of a WordNet lemma (they then point to it).
    int maxDefinedOnlySize = 70;
    // Largest SCOWL size of the spelled-the-same-everywhere list that puzzles are drawn from.
    int maxPuzzleSize = 35;
    // Puzzle candidates up to this SCOWL size are common enough as they are; larger ones need
    // at least minPuzzleEvidence uses in WordNet (see BuildCounts::puzzlesUncommon).
    int commonPuzzleSize = 20;
    int minPuzzleEvidence = 2;
    // Counts of words in spoken English: a JSON array of {"word": text, "count": whole number}
    // (the SUBTLEX-US film and television subtitle counts, 51 million words). Without it,
    // WordNet's evidence alone decides which candidates are common.
    std::optional<std::filesystem::path> frequencyPath;
    // A candidate whose family (the word and its inflections) is spoken at least this often is
    // common whatever WordNet says: 26 uses is half a use per million words, about the rarest a
    // word can be and still be known at once to most players.
    long long commonSpokenCount = 26;
    // A candidate spoken at most this often (under one use in twenty million words) is far out
    // and is never a puzzle, unless it names a physical thing or a kind of person and is not
    // formed from another word.
    long long rareSpokenCount = 2;
};

struct BuildCounts {
    std::size_t masterEntries = 0;
    std::size_t withDefinition = 0;
    std::size_t withExamples = 0;
    std::size_t withReferenceWord = 0;
    std::size_t withNeither = 0;
    std::size_t puzzleWords = 0;
    // Seven-letter candidates (from the puzzle source, with a definition of their own) that were
    // left out, by reason; a word is counted under the first reason that applies.
    std::size_t puzzlesBlocked = 0;
    std::size_t puzzlesOffensive = 0;
    std::size_t puzzlesWeakInflection = 0;
    // Candidates not in common use. WordNet's evidence of use is the word's tag counts, the
    // example sentences of other words that use it, and for a noun or verb inflection the tag
    // counts of its base in that part of speech; candidates above commonPuzzleSize need
    // minPuzzleEvidence of it. With a spoken list, a candidate spoken at least commonSpokenCount
    // times needs none, and one spoken at most rareSpokenCount times is left out whatever its
    // size. Names of physical things and of kinds of person (animals, plants, foods,
    // artefacts...) that are not formed from another word are kept either way: texts and films
    // seldom name them, yet everybody knows them.
    std::size_t puzzlesUncommon = 0;
    std::vector<std::string> uncommonPuzzleWords;  // in byte order, for review
    // Of puzzlesUncommon: the candidates left out because they are hardly ever spoken.
    std::size_t puzzlesRareInSpeech = 0;
    // Where the spoken list changes WordNet's verdict: candidates it makes puzzles, and
    // candidates it leaves out (both in byte order, for review).
    std::vector<std::string> spokenRestoredPuzzleWords;
    std::vector<std::string> spokenDroppedPuzzleWords;
    // Number of seven-letter master words with the same letters (the word included) -> how many
    // puzzle words have that many.
    std::map<std::size_t, std::size_t> puzzleAnagramHistogram;
};

class WordListBuilder {
  public:
    explicit WordListBuilder(BuilderOptions options);
    ~WordListBuilder();
    WordListBuilder(const WordListBuilder&) = delete;
    WordListBuilder& operator=(const WordListBuilder&) = delete;

    // Reads the sources and writes both files. False (with a line on stderr) when a source
    // cannot be read or an output cannot be written; a failed run leaves no partial output
    // under the final file names.
    bool run();
    const BuildCounts& counts() const { return counts_; }

  private:
    struct Impl;
    BuilderOptions options_;
    BuildCounts counts_;
    std::unique_ptr<Impl> impl_;
};

// A SCOWL line as an accepted word: accents folded to ASCII (café -> cafe), nothing when the
// line has an apostrophe, a capital or any character that is not a letter.
std::optional<std::string> foldToAsciiWord(std::string_view utf8Line);

// A WordNet gloss split into its definition (the text before the first quoted example, without
// the trailing separator) and its quoted examples, in order. WordNet's inner quotes (`word')
// become plain apostrophes ('word') in both.
struct GlossParts {
    std::string definition;
    std::vector<std::string> examples;
};
GlossParts splitGloss(std::string_view gloss);

}  // namespace wordlist
