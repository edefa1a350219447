#include "game/wordList.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <nlohmann/json.hpp>

namespace game {

namespace {

// Characters that end a plain run inside a JSON string: the closing quote, an escape, and the
// control characters that JSON does not allow unescaped.
struct StringStops {
    bool stop[256] = {};
    constexpr StringStops() {
        for (int c = 0; c < 0x20; ++c) {
            stop[c] = true;
        }
        stop[static_cast<unsigned char>('"')] = true;
        stop[static_cast<unsigned char>('\\')] = true;
    }
};
constexpr StringStops kStops;

// Whether the N bytes at a and b are equal, compared 8 bytes at a time (short fixed-size
// comparisons the compiler would otherwise leave to a library call).
template <size_t N>
inline bool sameBytes(const char* a, const char* b) {
    size_t i = 0;
    for (; i + 8 <= N; i += 8) {
        uint64_t x, y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x != y)
            return false;
    }
    for (; i < N; ++i) {
        if (a[i] != b[i])
            return false;
    }
    return true;
}

// The first byte in [p, end) that ends a plain run of a JSON string (see StringStops), or end.
// Texts are most of the file, so this scan is most of the decoding: 16 bytes at a time where the
// processor has SSE2 (every x86-64 one does), a byte at a time elsewhere.
inline __attribute__((always_inline)) const char* findStringStop(const char* p, const char* end) {
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i lastControl = _mm_set1_epi8(0x1F);
    while (end - p >= 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // A byte is a control character when max(byte, 0x1F) == 0x1F (unsigned).
        const __m128i control = _mm_cmpeq_epi8(_mm_max_epu8(chunk, lastControl), lastControl);
        const __m128i hits = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(chunk, quote), _mm_cmpeq_epi8(chunk, backslash)), control);
        const int mask = _mm_movemask_epi8(hits);
        if (mask != 0) {
            return p + __builtin_ctz(static_cast<unsigned>(mask));
        }
        p += 16;
    }
#endif
    while (p < end && !kStops.stop[static_cast<unsigned char>(*p)]) {
        ++p;
    }
    return p;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Writes code point `cp` as UTF-8 at `out`; returns the number of bytes written.
size_t putUtf8(char* out, uint32_t cp) {
    if (cp < 0x80) {
        out[0] = static_cast<char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = static_cast<char>(0xC0 | (cp >> 6));
        out[1] = static_cast<char>(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (cp >> 12));
        out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (cp >> 18));
    out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (cp & 0x3F));
    return 4;
}

// Whether [p, end) is well-formed UTF-8: no stray continuation bytes, no overlong forms, no
// UTF-16 surrogates, nothing above U+10FFFF. Runs of ASCII, nearly all of a word list, are
// passed over eight bytes at a time.
bool isValidUtf8(const char* p, const char* end) {
    const auto* s = reinterpret_cast<const unsigned char*>(p);
    const auto* const e = reinterpret_cast<const unsigned char*>(end);
    while (s < e) {
        if (e - s >= 8) {
            uint64_t chunk;
            std::memcpy(&chunk, s, 8);
            if ((chunk & 0x8080808080808080ull) == 0) {
                s += 8;
                continue;
            }
        }
        const unsigned char c = *s;
        if (c < 0x80) {
            ++s;
            continue;
        }
        size_t extra = 0;
        unsigned char low = 0x80;  // the allowed range of the second byte
        unsigned char high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            low = c == 0xE0 ? 0xA0 : 0x80;   // overlong below U+0800
            high = c == 0xED ? 0x9F : 0xBF;  // surrogates U+D800..U+DFFF
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            low = c == 0xF0 ? 0x90 : 0x80;   // overlong below U+10000
            high = c == 0xF4 ? 0x8F : 0xBF;  // above U+10FFFF
        } else {
            return false;
        }
        if (static_cast<size_t>(e - s) <= extra || s[1] < low || s[1] > high) {
            return false;
        }
        for (size_t i = 2; i <= extra; ++i) {
            if ((s[i] & 0xC0) != 0x80) {
                return false;
            }
        }
        s += extra + 1;
    }
    return true;
}

// Whether [p, end) is ASCII alone, as the shipped lists are: then no line needs a UTF-8 check.
// One branch-free pass, 16 bytes at a time where the processor has SSE2.
bool isAscii(const char* p, const char* end) {
    unsigned char high = 0;
#if defined(__SSE2__)
    __m128i any = _mm_setzero_si128();
    while (end - p >= 16) {
        any = _mm_or_si128(any, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
        p += 16;
    }
    high = _mm_movemask_epi8(any) != 0 ? 0x80 : 0;
#endif
    while (p < end) {
        high |= static_cast<unsigned char>(*p++);
    }
    return (high & 0x80) == 0;
}

// The bytes of a file read and decoded at a time (see WordList::load).
constexpr size_t kPartBytes = size_t{1} << 20;

std::string lineError(std::string_view source, size_t lineNumber, std::string_view what) {
    return std::string(what) + " in " + std::string(source) + " at line " +
           std::to_string(lineNumber) + ", line skipped";
}

}  // namespace

// Decodes one buffer line by line, in place. A kept text stays where it is in the buffer; one
// with escapes is unescaped over itself (an unescaped text is never longer than its escaped
// form), so plain texts, nearly all of them, are never copied.
class WordListDecoder {
  public:
    explicit WordListDecoder(WordList& list) : list_(list), base_(list.buffer_.get()) {}

    // The lists are written by one tool in one layout: the fields in the order word,
    // partOfSpeech, definition, referenceWord, examples, each but word optional, no spaces, and
    // texts without escapes. A line in exactly that layout is decoded here with one fixed-size
    // comparison per field and one scan per text; any other line (false, nothing kept) goes to
    // the general decoder, which gives the same entry for a line in this layout.
    bool decodeCompactLine(const char* p, const char* end, WordList::Entry& entry) {
        examplesMark_ = list_.examples_.size();
        auto starts = [&p, end]<size_t N>(const char(&text)[N]) {
            if (static_cast<size_t>(end - p) < N - 1 || !sameBytes<N - 1>(p, text))
                return false;
            p += N - 1;
            return true;
        };
        // A text without escapes whose opening quote has been passed; p ends after its quote.
        auto plainText = [&p, end, this](WordList::Span& out) {
            const char* close = findStringStop(p, end);
            if (close >= end || *close != '"')
                return false;
            out.offset = static_cast<uint32_t>(p - base_);
            out.length = static_cast<uint32_t>(close - p);
            p = close + 1;
            return true;
        };
        if (!starts("{\"word\":\"") || !plainText(entry.word))
            return false;
        if (starts(",\"partOfSpeech\":\"")) {
            if (!plainText(entry.partOfSpeech))
                return false;
            entry.flags |= WordList::kHasPartOfSpeech;
        }
        if (starts(",\"definition\":\"")) {
            if (!plainText(entry.definition))
                return false;
            entry.flags |= WordList::kHasDefinition;
        }
        if (starts(",\"referenceWord\":\"")) {
            if (!plainText(entry.referenceWord))
                return false;
            entry.flags |= WordList::kHasReferenceWord;
        }
        if (starts(",\"examples\":[")) {
            entry.flags |= WordList::kHasExamples;
            entry.firstExample = static_cast<uint32_t>(list_.examples_.size());
            if (!starts("]")) {
                do {
                    WordList::Span example;
                    if (!starts("\"") || !plainText(example)) {
                        list_.examples_.resize(examplesMark_);
                        return false;
                    }
                    list_.examples_.push_back(example);
                    ++entry.exampleCount;
                } while (starts(","));
                if (!starts("]")) {
                    list_.examples_.resize(examplesMark_);
                    return false;
                }
            }
        }
        if (!starts("}") || (p < end && *p != '\n')) {
            list_.examples_.resize(examplesMark_);
            return false;
        }
        p_ = p;
        return true;
    }

    // Where decoding stopped: after a decoded line, its line break or the end of the text.
    const char* position() const { return p_; }

    // Decodes the line starting at p (the text ends at end) into `entry`; false when it is not
    // one valid JSON object.
    bool decodeLine(const char* p, const char* end, WordList::Entry& entry, bool& hasWord) {
        p_ = p;
        end_ = end;
        hasWord = false;
        examplesMark_ = list_.examples_.size();
        skipSpace();
        if (!consume('{'))
            return false;
        skipSpace();
        if (consume('}'))
            return atEnd();
        for (;;) {
            skipSpace();
            if (p_ >= end_ || *p_ != '"')
                return false;
            ++p_;
            // Keys are short and plain; compare them in place without copying. The five keys we
            // keep, with their closing quote, are recognised by their first letter and one
            // fixed-size comparison; anything else is scanned as a general string.
            const char* keyStart = p_;
            std::string_view key;
            bool plainKey = false;
            if (const size_t known = knownKeyAt(p_)) {
                key = std::string_view(p_, known);
                p_ += known;
                plainKey = true;
            } else {
                p_ = findStringStop(p_, end_);
                if (p_ >= end_)
                    return false;
                plainKey = *p_ == '"';
            }
            if (plainKey) {
                if (key.data() == nullptr)
                    key = std::string_view(keyStart, static_cast<size_t>(p_ - keyStart));
                ++p_;
            } else {
                p_ = keyStart;
                WordList::Span ignored;
                if (!readString(ignored, /*keep=*/false))
                    return false;
            }
            skipSpace();
            if (!consume(':'))
                return false;
            skipSpace();
            WordList::Span* target = nullptr;
            uint8_t flag = 0;
            bool isExamples = false;
            // Keys are told apart by their length first, so each is compared at most once.
            auto is = [&key](std::string_view name) {
                return key.size() == name.size() &&
                       std::memcmp(key.data(), name.data(), name.size()) == 0;
            };
            if (plainKey) {
                if (is("word")) {
                    target = &entry.word;
                    hasWord = true;
                } else if (is("partOfSpeech")) {
                    target = &entry.partOfSpeech;
                    flag = WordList::kHasPartOfSpeech;
                } else if (is("definition")) {
                    target = &entry.definition;
                    flag = WordList::kHasDefinition;
                } else if (is("referenceWord")) {
                    target = &entry.referenceWord;
                    flag = WordList::kHasReferenceWord;
                } else if (is("examples")) {
                    isExamples = true;
                }
            }
            if (isExamples) {
                if (!readExamples(entry))
                    return false;
            } else if (target != nullptr) {
                // A kept field must be a string; anything else makes the field absent.
                if (p_ < end_ && *p_ == '"') {
                    ++p_;
                    if (!readString(*target, /*keep=*/true))
                        return false;
                    entry.flags |= flag;
                } else {
                    if (target == &entry.word)
                        hasWord = false;
                    if (!skipValue(0))
                        return false;
                }
            } else if (!skipValue(0)) {
                return false;
            }
            skipSpace();
            if (consume(','))
                continue;
            if (consume('}'))
                return atEnd();
            return false;
        }
    }

    // Undoes what a failed line appended.
    void rollback() { list_.examples_.resize(examplesMark_); }

  private:
    // The length of the kept key starting at p when its closing quote follows it, else 0. Each
    // comparison has a fixed size, so it compiles to a few loads rather than a call.
    size_t knownKeyAt(const char* p) const {
        const size_t left = static_cast<size_t>(end_ - p);
        auto is = [p, left]<size_t N>(const char(&quotedKey)[N]) {
            return left >= N - 1 && sameBytes<N - 1>(p, quotedKey) ? N - 2 : size_t{0};
        };
        switch (left > 0 ? *p : 0) {
            case 'w':
                return is("word\"");
            case 'p':
                return is("partOfSpeech\"");
            case 'd':
                return is("definition\"");
            case 'r':
                return is("referenceWord\"");
            case 'e':
                return is("examples\"");
            default:
                return 0;
        }
    }

    // The object ended: only spaces may follow on its line.
    bool atEnd() {
        skipSpace();
        return p_ == end_ || *p_ == '\n';
    }
    // Line breaks are not skipped: a value never runs on into the next line.
    // Locals, not the members, in the loop: a char may alias the members, so the compiler would
    // reload them after every byte.
    __attribute__((always_inline)) void skipSpace() {
        const char* p = p_;
        const char* const end = end_;
        // One comparison rules out every byte above the space, nearly all of them.
        while (p < end && static_cast<unsigned char>(*p) <= ' ' &&
               (*p == ' ' || *p == '\t' || *p == '\r'))
            ++p;
        p_ = p;
    }
    __attribute__((always_inline)) bool consume(char c) {
        if (p_ < end_ && *p_ == c) {
            ++p_;
            return true;
        }
        return false;
    }

    // Reads a string whose opening quote has been consumed. When `keep`, its unescaped text is
    // written over the string itself and `out` set to it.
    bool readString(WordList::Span& out, bool keep) {
        const size_t start = static_cast<size_t>(p_ - base_);
        char* dst = base_ + start;
        for (;;) {
            const char* run = p_;
            p_ = findStringStop(p_, end_);
            if (keep) {
                const size_t n = static_cast<size_t>(p_ - run);
                if (dst != run)
                    std::memmove(dst, run, n);
                dst += n;
            }
            if (p_ >= end_)
                return false;
            const char c = *p_++;
            if (c == '"')
                break;
            if (c != '\\')
                return false;  // an unescaped control character
            if (p_ >= end_)
                return false;
            const char e = *p_++;
            char single = 0;
            switch (e) {
                case '"':
                    single = '"';
                    break;
                case '\\':
                    single = '\\';
                    break;
                case '/':
                    single = '/';
                    break;
                case 'b':
                    single = '\b';
                    break;
                case 'f':
                    single = '\f';
                    break;
                case 'n':
                    single = '\n';
                    break;
                case 'r':
                    single = '\r';
                    break;
                case 't':
                    single = '\t';
                    break;
                case 'u': {
                    uint32_t cp = 0;
                    if (!readHex4(cp))
                        return false;
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        uint32_t low = 0;
                        if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u')
                            return false;
                        p_ += 2;
                        if (!readHex4(low) || low < 0xDC00 || low > 0xDFFF)
                            return false;
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                        return false;
                    }
                    if (keep)
                        dst += putUtf8(dst, cp);
                    continue;
                }
                default:
                    return false;
            }
            if (keep)
                *dst++ = single;
        }
        if (keep) {
            out.offset = static_cast<uint32_t>(start);
            out.length = static_cast<uint32_t>(dst - (base_ + start));
        }
        return true;
    }

    bool readHex4(uint32_t& cp) {
        if (end_ - p_ < 4)
            return false;
        cp = 0;
        for (int i = 0; i < 4; ++i) {
            const int h = hexValue(p_[i]);
            if (h < 0)
                return false;
            cp = cp * 16 + static_cast<uint32_t>(h);
        }
        p_ += 4;
        return true;
    }

    bool readExamples(WordList::Entry& entry) {
        if (!consume('['))
            return skipValue(0);  // not a list: ignore the field
        entry.flags |= WordList::kHasExamples;
        entry.firstExample = static_cast<uint32_t>(list_.examples_.size());
        entry.exampleCount = 0;
        skipSpace();
        if (consume(']'))
            return true;
        for (;;) {
            skipSpace();
            if (p_ < end_ && *p_ == '"') {
                ++p_;
                WordList::Span s;
                if (!readString(s, /*keep=*/true))
                    return false;
                list_.examples_.push_back(s);
                ++entry.exampleCount;
            } else if (!skipValue(1)) {
                return false;
            }
            skipSpace();
            if (consume(','))
                continue;
            return consume(']');
        }
    }

    // Skips one JSON value of any kind, checking its syntax.
    bool skipValue(int depth) {
        if (depth > 64 || p_ >= end_)
            return false;
        const char c = *p_;
        if (c == '"') {
            ++p_;
            WordList::Span ignored;
            return readString(ignored, /*keep=*/false);
        }
        if (c == '{' || c == '[') {
            const char close = c == '{' ? '}' : ']';
            ++p_;
            skipSpace();
            if (consume(close))
                return true;
            for (;;) {
                skipSpace();
                if (close == '}') {
                    if (!consume('"'))
                        return false;
                    WordList::Span ignored;
                    if (!readString(ignored, false))
                        return false;
                    skipSpace();
                    if (!consume(':'))
                        return false;
                    skipSpace();
                }
                if (!skipValue(depth + 1))
                    return false;
                skipSpace();
                if (consume(','))
                    continue;
                return consume(close);
            }
        }
        for (std::string_view literal : {"true", "false", "null"}) {
            if (static_cast<size_t>(end_ - p_) >= literal.size() &&
                std::memcmp(p_, literal.data(), literal.size()) == 0) {
                p_ += literal.size();
                return true;
            }
        }
        return skipNumber();
    }

    bool skipNumber() {
        const char* start = p_;
        consume('-');
        if (consume('0')) {
        } else if (p_ < end_ && *p_ >= '1' && *p_ <= '9') {
            while (p_ < end_ && *p_ >= '0' && *p_ <= '9')
                ++p_;
        } else {
            return false;
        }
        if (consume('.')) {
            const char* digits = p_;
            while (p_ < end_ && *p_ >= '0' && *p_ <= '9')
                ++p_;
            if (p_ == digits)
                return false;
        }
        if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
            ++p_;
            if (!consume('+'))
                consume('-');
            const char* digits = p_;
            while (p_ < end_ && *p_ >= '0' && *p_ <= '9')
                ++p_;
            if (p_ == digits)
                return false;
        }
        return p_ > start;
    }

    WordList& list_;
    char* base_;
    const char* p_ = nullptr;
    const char* end_ = nullptr;
    size_t examplesMark_ = 0;
};

WordList::WordList(const WordList& other)
    : bufferSize_(other.bufferSize_),
      words_(other.words_),
      entries_(other.entries_),
      examples_(other.examples_),
      lines_(other.lines_),
      file_(other.file_),
      onError_(other.onError_),
      sorted_(other.sorted_) {
    if (other.buffer_) {
        // The buffer may hold a terminating NUL past its size (see keepDetailsInFile).
        buffer_ = std::make_unique_for_overwrite<char[]>(bufferSize_ + 1);
        std::memcpy(buffer_.get(), other.buffer_.get(), bufferSize_);
        buffer_[bufferSize_] = '\0';
    }
}

WordList& WordList::operator=(const WordList& other) {
    if (this != &other) {
        *this = WordList(other);
    }
    return *this;
}

WordList WordList::parse(std::string text, std::string_view sourceName,
                         const LoadOptions& options) {
    WordList list;
    list.bufferSize_ = text.size();
    list.buffer_ = std::make_unique_for_overwrite<char[]>(text.size() + 1);
    std::memcpy(list.buffer_.get(), text.data(), text.size());
    list.decode(sourceName, options);
    return list;
}

void WordList::decode(std::string_view sourceName, const LoadOptions& options,
                      std::vector<Span>* lines, PartState* part) {
    WordList& list = *this;
    const size_t size = list.bufferSize_;
    // Entries are about 100 bytes a line in the master list; a guess saves most regrowth. With
    // `lines` only the words and lines are kept, not the entries' other fields (a file read in
    // parts reserves for the whole file).
    if (lines && !part) {
        list.words_.reserve(size / 64 + 1);
        lines->reserve(size / 64 + 1);
    } else if (!lines) {
        list.entries_.reserve(size / 64 + 1);
    }
    std::optional<Span> previous;  // the word of the last entry kept in this buffer
    const uint32_t fileOffset = part ? part->fileOffset : 0;

    WordListDecoder decoder(list);
    const char* base = list.buffer_.get();
    const char* const end = base + size;
    const char* p = base;
    size_t lineNumber = part ? part->lineNumber : 0;
    bool reportedOrder = part && part->reportedOrder;
    // Bytes above ASCII must form UTF-8: a line that does not is skipped like any bad line.
    const bool allAscii = isAscii(base, end);
    while (p < end) {
        ++lineNumber;
        Entry entry;
        bool hasWord = false;
        const char* problem = nullptr;
        const char* lineEnd = nullptr;
        const char* const lineStart = p;
        if (decoder.decodeCompactLine(p, end, entry)) {
            // The compact layout has no escapes, so nothing was rewritten, and it ends at its
            // own line break.
            hasWord = true;
            lineEnd = decoder.position();
            if (!allAscii && !isValidUtf8(p, lineEnd)) {
                problem = "Not valid UTF-8";
            }
        } else {
            // The line's end is found, and the line checked, before the general decoder runs:
            // unescaping in place may write a line feed (from "\n") into the buffer, which must
            // not be taken for the end of the line afterwards, and leaves stray bytes behind
            // each unescaped text.
            const void* nl = std::memchr(p, '\n', static_cast<size_t>(end - p));
            lineEnd = nl ? static_cast<const char*>(nl) : end;
            entry = Entry{};
            if (!allAscii && !isValidUtf8(p, lineEnd)) {
                problem = "Not valid UTF-8";
            } else if (!decoder.decodeLine(p, lineEnd, entry, hasWord)) {
                problem = "Not valid JSON";
            } else if (!hasWord) {
                problem = "Entry without a word";
            }
        }
        p = lineEnd < end ? lineEnd + 1 : end;
        if (problem != nullptr) {
            decoder.rollback();
            if (options.onError) {
                options.onError(lineError(sourceName, lineNumber, problem));
            }
            continue;
        }
        const bool hasPrevious = previous || (part && part->hasPrevious);
        const std::string_view previousWord = previous ? list.text(*previous)
                                              : part   ? std::string_view(part->previous)
                                                       : "";
        if (options.checkSorted && hasPrevious && list.sorted_ &&
            !(previousWord < list.text(entry.word))) {
            list.sorted_ = false;
            if (options.onError && !reportedOrder) {
                reportedOrder = true;
                options.onError(std::string(sourceName) + " is not sorted at line " +
                                std::to_string(lineNumber) + ": '" +
                                std::string(list.text(entry.word)) + "' does not come after '" +
                                std::string(previousWord) + "'; lookups in it will miss words");
            }
        }
        previous = entry.word;
        if (lines) {
            list.words_.push_back(entry.word);
            lines->push_back(Span{fileOffset + static_cast<uint32_t>(lineStart - base),
                                  static_cast<uint32_t>(lineEnd - lineStart)});
            list.examples_.clear();  // read again with the line (each line marks its own start)
        } else {
            list.entries_.push_back(entry);
        }
    }
    if (part) {
        part->lineNumber = lineNumber;
        part->reportedOrder = reportedOrder;
        if (previous) {
            part->previous = list.text(*previous);
            part->hasPrevious = true;
        }
    }
    if (!lines) {
        compact();
    }
}

void WordList::compact() {
    // What the entries show: the words, parts of speech, definitions, reference words and
    // examples. The keys, quotes, commas and the bytes left behind by unescaping go, which is
    // more than half of the master list's file.
    auto used = [](auto& e, auto&& visit) {
        visit(e.word);
        if (e.flags & kHasPartOfSpeech)
            visit(e.partOfSpeech);
        if (e.flags & kHasDefinition)
            visit(e.definition);
        if (e.flags & kHasReferenceWord)
            visit(e.referenceWord);
    };
    size_t needed = 0;
    for (const Entry& e : entries_) {
        used(e, [&](const Span& span) { needed += span.length; });
    }
    for (const Span& span : examples_) {
        needed += span.length;
    }
    entries_.shrink_to_fit();  // the reserve above was a guess
    examples_.shrink_to_fit();
    auto keepWords = [this] {
        words_.clear();
        words_.reserve(entries_.size());
        for (const Entry& e : entries_) {
            words_.push_back(e.word);
        }
    };
    if (needed >= bufferSize_) {
        keepWords();
        return;
    }
    auto packed = std::make_unique_for_overwrite<char[]>(needed + 1);
    uint32_t at = 0;
    auto move = [&](Span& span) {
        std::memcpy(packed.get() + at, buffer_.get() + span.offset, span.length);
        span.offset = at;
        at += span.length;
    };
    for (Entry& e : entries_) {
        used(e, move);
    }
    for (Span& span : examples_) {
        move(span);
    }
    packed[at] = '\0';
    buffer_ = std::move(packed);
    bufferSize_ = at;
    keepWords();
}

struct WordList::OpenFile {
    int fd = -1;
    std::string name;
    OpenFile(int fd, std::string name) : fd(fd), name(std::move(name)) {}
    ~OpenFile() { ::close(fd); }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
};

void WordList::keepDetailsInFile(const std::string& words, std::vector<Span> lines,
                                 std::shared_ptr<const OpenFile> file,
                                 std::function<void(const std::string&)> onError) {
    auto packed = std::make_unique_for_overwrite<char[]>(words.size() + 1);
    std::memcpy(packed.get(), words.data(), words.size());
    packed[words.size()] = '\0';
    buffer_ = std::move(packed);
    bufferSize_ = words.size();
    words_.shrink_to_fit();
    std::vector<Entry>().swap(entries_);  // (assigning {} would keep their capacity)
    std::vector<Span>().swap(examples_);
    lines.shrink_to_fit();
    lines_ = std::move(lines);
    file_ = std::move(file);
    onError_ = std::move(onError);
}

WordEntryView WordList::entryFromFile(size_t index) const {
    const Span line = lines_[index];
    std::string text(line.length, '\0');
    size_t got = 0;
    while (got < text.size()) {
        const ssize_t n = ::pread(file_->fd, text.data() + got, text.size() - got,
                                  static_cast<off_t>(line.offset + got));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        got += static_cast<size_t>(n);
    }
    std::optional<WordList> one;
    if (got == text.size()) {
        text.resize(got);
        one = parse(std::move(text), file_->name, LoadOptions{});
    }
    if (!one || one->size() != 1 || one->word(0) != word(index)) {
        if (onError_) {
            onError_(file_->name + " changed since it was loaded: '" + std::string(word(index)) +
                     "' shown without its definition");
        }
        WordEntryView alone;
        alone.word = word(index);
        return alone;
    }
    auto held = std::make_shared<const WordList>(std::move(*one));
    WordEntryView view = held->entry(0);
    view.storage = std::move(held);
    return view;
}

std::optional<WordList> WordList::load(const std::filesystem::path& file,
                                       const LoadOptions& options) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    const auto expected = static_cast<size_t>(info.st_size);
    if (expected >= std::numeric_limits<uint32_t>::max()) {
        // Entries address the buffer with 32-bit offsets.
        ::close(fd);
        if (options.onError) {
            options.onError(file.filename().string() + " is too large to load");
        }
        return std::nullopt;
    }
    WordList list;
    const std::string name = file.filename().string();
    std::vector<Span> lines;
    list.words_.reserve(expected / 64 + 1);
    lines.reserve(expected / 64 + 1);
    std::string words;  // the words kept so far, one after another
    PartState part;
    // Read a part at a time, decoded up to its last line break; the rest is carried to the
    // front of the next part. A line longer than a part makes the part grow to hold it.
    size_t capacity = std::min(expected, kPartBytes);
    // Read into without being cleared first; only the bytes read are decoded.
    auto chunk = std::make_unique_for_overwrite<char[]>(capacity + 1);
    size_t held = 0;
    size_t readTotal = 0;
    bool atEnd = expected == 0;
    for (;;) {
        while (!atEnd && held < capacity) {
            const ssize_t n =
                ::read(fd, chunk.get() + held, std::min(capacity - held, expected - readTotal));
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                atEnd = true;  // the file shrank while being read, or a read error: keep what came
                break;
            }
            held += static_cast<size_t>(n);
            readTotal += static_cast<size_t>(n);
            atEnd = readTotal >= expected;
        }
        size_t usable = held;
        if (!atEnd) {
            const void* nl = memrchr(chunk.get(), '\n', held);
            if (!nl) {
                capacity *= 2;
                auto larger = std::make_unique_for_overwrite<char[]>(capacity + 1);
                std::memcpy(larger.get(), chunk.get(), held);
                chunk = std::move(larger);
                continue;
            }
            usable = static_cast<size_t>(static_cast<const char*>(nl) - chunk.get()) + 1;
        }
        const size_t firstNew = list.words_.size();
        list.buffer_ = std::move(chunk);
        list.bufferSize_ = usable;
        list.decode(name, options, &lines, &part);
        for (size_t i = firstNew; i < list.words_.size(); ++i) {
            Span& word = list.words_[i];
            const uint32_t at = static_cast<uint32_t>(words.size());
            words.append(list.buffer_.get() + word.offset, word.length);
            word.offset = at;
        }
        chunk = std::move(list.buffer_);
        std::memmove(chunk.get(), chunk.get() + usable, held - usable);
        held -= usable;
        part.fileOffset += static_cast<uint32_t>(usable);
        if (atEnd && held == 0) {
            break;
        }
    }
    chunk.reset();
    list.keepDetailsInFile(words, std::move(lines), std::make_shared<const OpenFile>(fd, name),
                           options.onError);
    return list;
}

WordEntryView WordList::entry(size_t index) const {
    if (file_) {
        return entryFromFile(index);
    }
    const Entry& e = entries_[index];
    WordEntryView v;
    v.word = text(e.word);
    if (e.flags & kHasPartOfSpeech)
        v.partOfSpeech = text(e.partOfSpeech);
    if (e.flags & kHasDefinition)
        v.definition = text(e.definition);
    if (e.flags & kHasReferenceWord)
        v.referenceWord = text(e.referenceWord);
    v.hasExamples = (e.flags & kHasExamples) != 0;
    v.examples.reserve(e.exampleCount);
    for (uint32_t i = 0; i < e.exampleCount; ++i) {
        v.examples.push_back(text(examples_[e.firstExample + i]));
    }
    return v;
}

std::optional<size_t> WordList::find(std::string_view word) const {
    auto it = std::lower_bound(words_.begin(), words_.end(), word,
                               [this](const Span& s, std::string_view w) { return text(s) < w; });
    if (it == words_.end() || text(*it) != word)
        return std::nullopt;
    return static_cast<size_t>(it - words_.begin());
}

nlohmann::json WordEntryView::toJson() const {
    nlohmann::json j = nlohmann::json::object();
    j["word"] = std::string(word);
    if (partOfSpeech)
        j["partOfSpeech"] = std::string(*partOfSpeech);
    if (definition)
        j["definition"] = std::string(*definition);
    if (referenceWord)
        j["referenceWord"] = std::string(*referenceWord);
    if (hasExamples) {
        nlohmann::json list = nlohmann::json::array();
        for (std::string_view e : examples)
            list.push_back(std::string(e));
        j["examples"] = std::move(list);
    }
    return j;
}

std::string WordEntryView::toOneLineText() const {
    return toJson().dump();
}

}  // namespace game
