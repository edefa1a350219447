#pragma once
// A word list held in memory: the decoded entries of a file with one JSON object per line.
//
// The whole file is read into one buffer and every line is decoded in place: the texts of the
// fields we keep (word, partOfSpeech, definition, referenceWord, examples) stay where they are
// in the buffer, and the few with escapes are unescaped over themselves (an unescaped text is
// never longer than its escaped form), so the buffer doubles as the arena the entries point
// into while the file is decoded. Each entry is a few offsets into that buffer. Once decoded,
// the texts the entries show are copied into a buffer of their own size and the file's buffer
// goes: keys, quotes and commas are more than half of the master list's bytes, so the list then
// holds less than its file's size, and loading stays a small multiple of the cost of reading
// the file.
//
// A list loaded from a file is read a part of about 1 MiB at a time (whole lines), so loading
// never holds the whole file, and keeps only its words in memory, and where each entry's line
// lies in the file: the other fields (definitions and examples, most of the master list) are read
// from the file again, one line, when entry() asks for them. The file stays open while the list
// lives, so a file renamed over it changes nothing; a line that no longer decodes to its word
// (the file was rewritten in place) gives the word alone and is reported.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace game {

// One entry as the callers see it: views into the list's buffer, valid while the list lives (an
// entry read from the file holds the texts it shows itself, in `storage`).
struct WordEntryView {
    std::string_view word;
    std::optional<std::string_view> partOfSpeech;
    std::optional<std::string_view> definition;
    std::optional<std::string_view> referenceWord;
    std::vector<std::string_view> examples;  // empty when the entry has none
    bool hasExamples = false;                // the field was present (possibly as an empty list)
    std::shared_ptr<const void> storage;     // what the views point into when not the list

    // The entry as a JSON record with only the fields it has.
    nlohmann::json toJson() const;
    // The entry as one line of JSON text, as written in the file.
    std::string toOneLineText() const;
};

class WordList {
  public:
    struct LoadOptions {
        // Called once for each problem found while loading (a line that is not valid UTF-8 or
        // not one JSON object, an entry without a word, an unsorted list), with the message to
        // log. A bad line is skipped whole. A list loaded from a file keeps it, for an entry whose
        // line changed since (see entry()).
        std::function<void(const std::string&)> onError;
        // Check that the words ascend strictly in byte order; report the first place they do not.
        bool checkSorted = false;
    };

    // Reads and decodes the file, keeping the words and where each entry's line lies (the other
    // fields are read again per entry()). Nothing when the file cannot be opened.
    static std::optional<WordList> load(const std::filesystem::path& file,
                                        const LoadOptions& options);
    // Decodes text already in memory (the same format); `sourceName` names it in error messages.
    static WordList parse(std::string text, std::string_view sourceName,
                          const LoadOptions& options);

    WordList() = default;
    // A copy holds the same words and entries in buffers of its own (no file is read or decoded
    // again); a list that reads its entries from its file shares the open file, which is only
    // ever read at an offset.
    WordList(const WordList& other);
    WordList& operator=(const WordList& other);
    WordList(WordList&&) noexcept = default;
    WordList& operator=(WordList&&) noexcept = default;
    ~WordList() = default;

    size_t size() const { return words_.size(); }
    bool empty() const { return words_.empty(); }

    std::string_view word(size_t index) const { return text(words_[index]); }
    // Every field of the entry; for a list loaded from a file, its line read again from there.
    WordEntryView entry(size_t index) const;

    // Position of the entry whose word equals `word` exactly (binary search; the list must be
    // sorted in byte order), or nothing.
    std::optional<size_t> find(std::string_view word) const;

    // Whether the words ascended strictly when the list was loaded with checkSorted.
    bool isSorted() const { return sorted_; }

  private:
    struct Span {
        uint32_t offset = 0;
        uint32_t length = 0;
    };
    enum : uint8_t {
        kHasPartOfSpeech = 1,
        kHasDefinition = 2,
        kHasReferenceWord = 4,
        kHasExamples = 8,
    };
    struct Entry {
        Span word;
        Span partOfSpeech;
        Span definition;
        Span referenceWord;
        uint32_t firstExample = 0;
        uint32_t exampleCount = 0;
        uint8_t flags = 0;
    };
    friend class WordListDecoder;
    struct OpenFile;

    std::string_view text(Span s) const { return {buffer_.get() + s.offset, s.length}; }
    // Where decoding a file read in parts stands between two parts.
    struct PartState {
        size_t lineNumber = 0;
        bool reportedOrder = false;
        bool hasPrevious = false;
        std::string previous;     // the last word kept
        uint32_t fileOffset = 0;  // of the part's first byte
    };
    // Decodes buffer_ into entries_ and examples_; with `lines`, into words_ and where each
    // entry's line lies (in the file, with `part`) instead.
    void decode(std::string_view sourceName, const LoadOptions& options,
                std::vector<Span>* lines = nullptr, PartState* part = nullptr);
    // Keeps only the bytes the entries show, in a buffer of their size, and the entry and
    // example arrays at their size.
    void compact();
    // Keeps the words (words_ spans into `words`), in a buffer of their size, and the lines
    // they came from in `file`.
    void keepDetailsInFile(const std::string& words, std::vector<Span> lines,
                           std::shared_ptr<const OpenFile> file,
                           std::function<void(const std::string&)> onError);
    // The entry whose line is read again from the file.
    WordEntryView entryFromFile(size_t index) const;

    std::unique_ptr<char[]> buffer_;
    size_t bufferSize_ = 0;
    std::vector<Span> words_;     // the word of every entry
    std::vector<Entry> entries_;  // every field of every entry; empty when kept in a file
    std::vector<Span> examples_;
    std::vector<Span> lines_;  // with file_: the place of every entry's line in the file
    std::shared_ptr<const OpenFile> file_;
    std::function<void(const std::string&)> onError_;
    bool sorted_ = true;
};

}  // namespace game
