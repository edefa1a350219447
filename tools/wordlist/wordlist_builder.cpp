#include "tools/wordlist/wordlist_builder.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <nlohmann/json.hpp>

namespace wordlist {

namespace {

// WordNet's four parts of speech, in the order that breaks ties between them.
enum Pos : int { kNoun = 0, kVerb = 1, kAdj = 2, kAdv = 3 };
constexpr int kPosCount = 4;
constexpr std::array<const char*, kPosCount> kPosFileNames = {"noun", "verb", "adj", "adv"};
constexpr std::array<const char*, kPosCount> kPosNames = {"noun", "verb", "adjective", "adverb"};

// Morphy's rules of detachment: an inflected form ending in `suffix` has the base made by
// replacing it with `ending`. Adverbs have none.
struct SuffixRule {
    Pos pos;
    std::string_view suffix;
    std::string_view ending;
};
constexpr std::array<SuffixRule, 20> kSuffixRules = {{
    {kNoun, "s", ""},      {kNoun, "ses", "s"},   {kNoun, "xes", "x"},   {kNoun, "zes", "z"},
    {kNoun, "ches", "ch"}, {kNoun, "shes", "sh"}, {kNoun, "men", "man"}, {kNoun, "ies", "y"},
    {kVerb, "s", ""},      {kVerb, "ies", "y"},   {kVerb, "es", "e"},    {kVerb, "es", ""},
    {kVerb, "ed", "e"},    {kVerb, "ed", ""},     {kVerb, "ing", "e"},   {kVerb, "ing", ""},
    {kAdj, "er", ""},      {kAdj, "est", ""},     {kAdj, "er", "e"},     {kAdj, "est", "e"},
}};

// Derivational endings by which a word is formed from another word: agent nouns and
// comparatives ("sheller", "courser"), and adverbs ("validly", "funnily", "audibly").
struct Derivation {
    std::string_view suffix;
    std::string_view ending;
};
constexpr std::array<Derivation, 5> kDerivations = {{
    {"er", ""},
    {"er", "e"},
    {"ly", ""},
    {"ily", "y"},
    {"ly", "le"},
}};
// Endings after which a doubled final consonant of the base is undone ("bagging" -> "bag").
constexpr std::array<std::string_view, 4> kDoublingSuffixes = {"ed", "ing", "er", "est"};

// WordNet lexicographer files of nouns that name physical things and kinds of person: animal,
// artifact, body, food, location, object, person, phenomenon, plant, substance.
constexpr std::array<int, 10> kConcreteNounFiles = {5, 6, 8, 13, 15, 17, 18, 19, 20, 27};

// Phrases by which a definition says that its word is offensive.
constexpr std::array<std::string_view, 17> kOffensivePhrases = {
    "offensive term",   "offensive name",  "offensive word",       "offensive slang",
    "(offensive",       "ethnic slur",     "obscene term",         "obscene word",
    "vulgar term",      "vulgar slang",    "vulgar expression",    "vulgar word",
    "(vulgar",          "derogatory term", "derogatory reference", "(derogatory",
    "disparaging term",
};

// Usage domains (WordNet's ";u" pointers) that mark a sense as offensive: the target synset
// holds one of these words.
constexpr std::array<std::string_view, 3> kOffensiveUsageDomains = {"obscenity", "ethnic_slur",
                                                                    "disparagement"};

// The SCOWL spelling categories whose words are accepted: the common list, the American and
// British spellings with their almost-equal and also-acceptable variants.
constexpr std::array<std::string_view, 8> kAcceptedCategories = {
    "english",   "american",  "british",           "british_z",
    "variant_1", "variant_2", "british_variant_1", "british_variant_2",
};
constexpr std::array<int, 10> kScowlSizes = {10, 20, 35, 40, 50, 55, 60, 70, 80, 95};

bool readFile(const std::filesystem::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << "ERROR: Could not open file: " << path.string() << "\n";
        return false;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    out = std::move(buffer).str();
    return true;
}

// Writes the file under a temporary name first, so that a failed write never leaves a
// truncated file under the final name (the build would take it as up to date).
bool writeAtomically(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::path temporary = path;
    temporary += ".partial";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.close();
        if (!out) {
            std::cerr << "ERROR: Could not write file: " << temporary.string() << "\n";
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return false;
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::cerr << "ERROR: Could not rename " << temporary.string() << " to " << path.string()
                  << ": " << error.message() << "\n";
        std::filesystem::remove(temporary, error);
        return false;
    }
    return true;
}

// Calls f(line) for every line of text, without its line break.
template <typename F>
void forEachLine(std::string_view text, F&& f) {
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        f(line);
        if (end == std::string_view::npos) {
            break;
        }
        text.remove_prefix(end + 1);
    }
}

// Splits off the next space-separated field of `rest`.
std::string_view nextField(std::string_view& rest) {
    const std::size_t start = rest.find_first_not_of(' ');
    if (start == std::string_view::npos) {
        rest = {};
        return {};
    }
    rest.remove_prefix(start);
    const std::size_t end = rest.find(' ');
    std::string_view field = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
    return field;
}

unsigned long parseNumber(std::string_view text, int base = 10) {
    unsigned long value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value, base);
    return value;
}

bool isLowerAsciiWord(std::string_view word) {
    return !word.empty() &&
           std::all_of(word.begin(), word.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

std::string toLowerAscii(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lowered;
}

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

std::string_view trim(std::string_view text, std::string_view junk = " \t") {
    const std::size_t start = text.find_first_not_of(junk);
    if (start == std::string_view::npos) {
        return {};
    }
    const std::size_t end = text.find_last_not_of(junk);
    return text.substr(start, end - start + 1);
}

// One sense of a word as WordNet spells it exactly (in lower case).
struct Sense {
    std::string_view gloss;
    int tagCount = 0;
    int lexFile = 0;  // WordNet lexicographer file of the synset
};

// An index lemma of one part of speech: its synsets in sense order and their tag counts.
struct Lemma {
    std::vector<std::uint32_t> offsets;
    std::vector<int> tagCounts;
};

// What the master dictionary knows of a word, filled in three passes.
struct Entry {
    std::string word;
    std::array<std::vector<Sense>, kPosCount> senses;
    std::optional<Pos> ownPos;  // part of speech of the word's own definition
    std::optional<std::string> referenceWord;
    std::optional<Pos> referencePos;  // part of speech through which the base was found
    GlossParts gloss;                 // of ownPos's first sense
    std::vector<std::string> examples;
    // Only from the SCOWL sizes whose words need a WordNet definition or base to be accepted.
    bool definedOnly = false;
};

int tagSum(const std::vector<Sense>& senses) {
    int sum = 0;
    for (const Sense& s : senses) {
        sum += s.tagCount;
    }
    return sum;
}

}  // namespace

std::optional<std::string> foldToAsciiWord(std::string_view line) {
    // Lower-case letters of the Latin-1 supplement (U+00DF to U+00FF, UTF-8 C3 9F to C3 BF),
    // folded; '?' marks the two that are not letters (multiplication and division signs).
    static constexpr std::string_view kFold = "saaaaaaaceeeeiiiidnooooo?ouuuuyty";
    std::string word;
    word.reserve(line.size());
    for (std::size_t i = 0; i < line.size(); ++i) {
        const auto c = static_cast<unsigned char>(line[i]);
        if (c >= 'a' && c <= 'z') {
            word += static_cast<char>(c);
        } else if (c == 0xC3 && i + 1 < line.size()) {
            const auto next = static_cast<unsigned char>(line[i + 1]);
            if (next < 0x9F || next > 0xBF || kFold[next - 0x9F] == '?') {
                return std::nullopt;  // capitals and symbols
            }
            word += kFold[next - 0x9F];
            if (next == 0x9F) {
                word += 's';  // sharp s
            }
            ++i;
        } else {
            return std::nullopt;
        }
    }
    if (word.empty()) {
        return std::nullopt;
    }
    return word;
}

GlossParts splitGloss(std::string_view gloss) {
    GlossParts parts;
    const std::size_t firstQuote = gloss.find('"');
    parts.definition = std::string(trim(gloss.substr(0, firstQuote), " \t;:,"));
    std::replace(parts.definition.begin(), parts.definition.end(), '`', '\'');
    if (firstQuote == std::string_view::npos) {
        return parts;
    }
    std::string_view rest = gloss.substr(firstQuote + 1);
    while (true) {
        const std::size_t close = rest.find('"');
        if (close == std::string_view::npos) {
            break;  // an unmatched quote ends the examples
        }
        std::string example(trim(rest.substr(0, close)));
        std::replace(example.begin(), example.end(), '`', '\'');
        if (!example.empty()) {
            parts.examples.push_back(std::move(example));
        }
        rest.remove_prefix(close + 1);
        const std::size_t open = rest.find('"');
        if (open == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(open + 1);
    }
    return parts;
}

namespace {

// The WordNet database and the blocklist, read once per run, with the lookups the rules use.
struct WordNetSources {
    std::array<std::string, kPosCount> data;
    std::array<std::unordered_map<std::string, Lemma>, kPosCount> index;
    std::array<std::unordered_map<std::string, std::vector<std::string>>, kPosCount> exceptions;
    std::unordered_map<std::uint32_t, bool> offensiveDomainCache;
    std::unordered_set<std::string> blocklist;

    bool load(const BuilderOptions& options) {
        for (int p = 0; p < kPosCount; ++p) {
            const std::string name = kPosFileNames[p];
            std::string indexText, excText;
            if (!readFile(options.wordnetDir / ("data." + name), data[p]) ||
                !readFile(options.wordnetDir / ("index." + name), indexText) ||
                !readFile(options.wordnetDir / (name + ".exc"), excText)) {
                return false;
            }
            parseIndex(indexText, index[p]);
            parseExceptions(excText, exceptions[p]);
        }
        std::string counts;
        if (!readFile(options.wordnetDir / "cntlist.rev", counts)) {
            return false;
        }
        parseTagCounts(counts);
        if (options.blocklistPath) {
            std::string text;
            if (!readFile(*options.blocklistPath, text)) {
                return false;
            }
            forEachLine(text, [&](std::string_view line) {
                line = trim(line.substr(0, line.find('#')));
                if (!line.empty()) {
                    blocklist.emplace(line);
                }
            });
        }
        return true;
    }

    // index.<pos>: lemma pos synset_cnt p_cnt [ptr_symbol...] sense_cnt tagsense_cnt offsets...
    // Only lemmas that can be master words (a to z) are kept.
    static void parseIndex(std::string_view text, std::unordered_map<std::string, Lemma>& out) {
        forEachLine(text, [&](std::string_view line) {
            if (line.empty() || line[0] == ' ') {
                return;  // licence header
            }
            std::string_view rest = line;
            const std::string_view lemma = nextField(rest);
            if (!isLowerAsciiWord(lemma)) {
                return;
            }
            nextField(rest);  // pos
            const unsigned long synsetCount = parseNumber(nextField(rest));
            const unsigned long pointerCount = parseNumber(nextField(rest));
            for (unsigned long i = 0; i < pointerCount; ++i) {
                nextField(rest);
            }
            nextField(rest);  // sense_cnt (same as synset_cnt)
            nextField(rest);  // tagsense_cnt
            Lemma& entry = out[std::string(lemma)];
            for (unsigned long i = 0; i < synsetCount; ++i) {
                entry.offsets.push_back(static_cast<std::uint32_t>(parseNumber(nextField(rest))));
            }
            entry.tagCounts.assign(entry.offsets.size(), 0);
        });
    }

    // <pos>.exc: inflected-form base-form [base-form...]
    static void parseExceptions(std::string_view text,
                                std::unordered_map<std::string, std::vector<std::string>>& out) {
        forEachLine(text, [&](std::string_view line) {
            std::string_view rest = line;
            const std::string_view form = nextField(rest);
            if (!isLowerAsciiWord(form)) {
                return;
            }
            std::vector<std::string>& bases = out[std::string(form)];
            for (std::string_view base = nextField(rest); !base.empty(); base = nextField(rest)) {
                bases.emplace_back(base);
            }
        });
    }

    // cntlist.rev: sense_key sense_number tag_cnt, where sense_key is lemma%ss_type:...
    // Sense numbers follow the index's synset order.
    void parseTagCounts(std::string_view text) {
        forEachLine(text, [&](std::string_view line) {
            std::string_view rest = line;
            const std::string_view key = nextField(rest);
            const std::size_t percent = key.find('%');
            if (percent == std::string_view::npos || percent + 1 >= key.size()) {
                return;
            }
            const std::string_view lemma = key.substr(0, percent);
            if (!isLowerAsciiWord(lemma)) {
                return;
            }
            Pos pos;
            switch (key[percent + 1]) {
                case '1':
                    pos = kNoun;
                    break;
                case '2':
                    pos = kVerb;
                    break;
                case '3':
                case '5':
                    pos = kAdj;
                    break;
                case '4':
                    pos = kAdv;
                    break;
                default:
                    return;
            }
            const unsigned long senseNumber = parseNumber(nextField(rest));
            const unsigned long tagCount = parseNumber(nextField(rest));
            auto it = index[pos].find(std::string(lemma));
            if (it == index[pos].end() || senseNumber == 0 ||
                senseNumber > it->second.tagCounts.size()) {
                return;
            }
            it->second.tagCounts[senseNumber - 1] = static_cast<int>(tagCount);
        });
    }

    bool isLemma(Pos pos, const std::string& word) const { return index[pos].count(word) > 0; }

    // The line of data.<pos> for a synset: offsets are byte positions in the file.
    std::string_view synsetLine(Pos pos, std::uint32_t offset) const {
        const std::string& text = data[pos];
        if (offset >= text.size()) {
            return {};
        }
        const std::size_t end = text.find('\n', offset);
        return std::string_view(text).substr(offset, end == std::string::npos ? end : end - offset);
    }

    // A data line: offset lex_filenum ss_type w_cnt (word lex_id)... p_cnt (ptr)... | gloss
    struct SynsetFields {
        std::vector<std::string_view> words;  // adjective markers such as "(p)" stripped
        std::vector<std::uint32_t> usageDomains;
        std::string_view gloss;
        int lexFile = 0;
    };
    SynsetFields parseSynset(Pos pos, std::uint32_t offset) const {
        return parseSynsetLine(pos, synsetLine(pos, offset));
    }
    static SynsetFields parseSynsetLine(Pos pos, std::string_view line) {
        SynsetFields fields;
        const std::size_t bar = line.find(" | ");
        if (bar != std::string_view::npos) {
            fields.gloss = trim(line.substr(bar + 3));
            line = line.substr(0, bar);
        }
        std::string_view rest = line;
        nextField(rest);  // offset
        fields.lexFile = static_cast<int>(parseNumber(nextField(rest)));
        nextField(rest);  // ss_type
        const unsigned long wordCount = parseNumber(nextField(rest), 16);
        for (unsigned long i = 0; i < wordCount; ++i) {
            std::string_view word = nextField(rest);
            if (pos == kAdj && !word.empty() && word.back() == ')') {
                word = word.substr(0, word.rfind('('));
            }
            fields.words.push_back(word);
            nextField(rest);  // lex_id
        }
        const unsigned long pointerCount = parseNumber(nextField(rest));
        for (unsigned long i = 0; i < pointerCount; ++i) {
            const std::string_view symbol = nextField(rest);
            const std::string_view target = nextField(rest);
            const std::string_view targetPos = nextField(rest);
            nextField(rest);  // source/target
            if (symbol == ";u" && targetPos == "n") {
                fields.usageDomains.push_back(static_cast<std::uint32_t>(parseNumber(target)));
            }
        }
        return fields;
    }

    bool isOffensiveDomain(std::uint32_t offset) {
        auto [it, inserted] = offensiveDomainCache.emplace(offset, false);
        if (inserted) {
            for (std::string_view w : parseSynset(kNoun, offset).words) {
                if (std::find(kOffensiveUsageDomains.begin(), kOffensiveUsageDomains.end(), w) !=
                    kOffensiveUsageDomains.end()) {
                    it->second = true;
                }
            }
        }
        return it->second;
    }

    bool isOffensiveSynset(const SynsetFields& fields) {
        for (std::uint32_t domain : fields.usageDomains) {
            if (isOffensiveDomain(domain)) {
                return true;
            }
        }
        const std::string definition = toLowerAscii(splitGloss(fields.gloss).definition);
        for (std::string_view phrase : kOffensivePhrases) {
            if (contains(definition, phrase)) {
                return true;
            }
        }
        return false;
    }

    // Whether any sense of the word, spelled exactly so, in any part of speech is offensive.
    // Capitalised homonyms do not count: the slur "Nip" says nothing about "nipping".
    bool isOffensiveWord(const std::string& word) {
        for (int p = 0; p < kPosCount; ++p) {
            auto it = index[p].find(word);
            if (it == index[p].end()) {
                continue;
            }
            for (std::uint32_t offset : it->second.offsets) {
                const SynsetFields fields = parseSynset(static_cast<Pos>(p), offset);
                if (std::find(fields.words.begin(), fields.words.end(), word) !=
                        fields.words.end() &&
                    isOffensiveSynset(fields)) {
                    return true;
                }
            }
        }
        return false;
    }

    // The senses of a word in which WordNet spells it exactly as given: an index lemma is
    // lower case, but its synsets may hold only a capitalised form (a proper noun).
    std::vector<Sense> exactSenses(Pos pos, const std::string& word) const {
        std::vector<Sense> senses;
        auto it = index[pos].find(word);
        if (it == index[pos].end()) {
            return senses;
        }
        const Lemma& lemma = it->second;
        for (std::size_t i = 0; i < lemma.offsets.size(); ++i) {
            const SynsetFields fields = parseSynset(pos, lemma.offsets[i]);
            if (std::find(fields.words.begin(), fields.words.end(), word) != fields.words.end()) {
                senses.push_back({fields.gloss, lemma.tagCounts[i], fields.lexFile});
            }
        }
        return senses;
    }

    // Whether `token` is `base` or one of its inflections (exception lists or suffix rules).
    bool isFormOf(const std::string& token, const std::string& base) const {
        if (token == base) {
            return true;
        }
        for (int p = 0; p < kPosCount; ++p) {
            auto it = exceptions[p].find(token);
            if (it != exceptions[p].end() &&
                std::find(it->second.begin(), it->second.end(), base) != it->second.end()) {
                return true;
            }
        }
        for (const SuffixRule& rule : kSuffixRules) {
            if (token.size() > rule.suffix.size() && token.ends_with(rule.suffix)) {
                std::string candidate = token.substr(0, token.size() - rule.suffix.size());
                candidate += rule.ending;
                if (candidate == base && isLemma(rule.pos, base)) {
                    return true;
                }
            }
        }
        return false;
    }

    // Sum of the tag counts of an index lemma's senses in one part of speech.
    int lemmaTagSum(Pos pos, const std::string& word) const {
        auto it = index[pos].find(word);
        if (it == index[pos].end()) {
            return 0;
        }
        int sum = 0;
        for (int count : it->second.tagCounts) {
            sum += count;
        }
        return sum;
    }

    // The words a token can be a form of: itself and its bases by the exception lists and the
    // suffix rules (base a lemma of the rule's part of speech).
    std::vector<std::string> basesOf(const std::string& token) const {
        std::vector<std::string> bases = {token};
        for (int p = 0; p < kPosCount; ++p) {
            auto it = exceptions[p].find(token);
            if (it != exceptions[p].end()) {
                bases.insert(bases.end(), it->second.begin(), it->second.end());
            }
        }
        for (const SuffixRule& rule : kSuffixRules) {
            if (token.size() > rule.suffix.size() && token.ends_with(rule.suffix)) {
                std::string base = token.substr(0, token.size() - rule.suffix.size());
                base += rule.ending;
                if (isLemma(rule.pos, base)) {
                    bases.push_back(std::move(base));
                }
            }
        }
        return bases;
    }

    // For each of `words`: how many synsets that do not hold the word use it, or one of its
    // forms, in their example sentences. A word's own examples only illustrate it, so they are
    // no evidence that it is used.
    std::unordered_map<std::string, int> exampleUses(
        const std::unordered_set<std::string>& words) const {
        std::unordered_map<std::string, int> uses;
        std::vector<std::string> found;
        for (int p = 0; p < kPosCount; ++p) {
            forEachLine(data[p], [&](std::string_view line) {
                const std::size_t bar = line.find(" | ");
                if (line.empty() || line[0] == ' ' || bar == std::string_view::npos ||
                    line.find('"', bar) == std::string_view::npos) {
                    return;  // licence header, or a gloss without examples
                }
                found.clear();
                std::string token;
                auto take = [&]() {
                    if (!token.empty()) {
                        for (std::string& base : basesOf(token)) {
                            if (words.count(base)) {
                                found.push_back(std::move(base));
                            }
                        }
                    }
                    token.clear();
                };
                const SynsetFields fields = parseSynsetLine(static_cast<Pos>(p), line);
                for (const std::string& example : splitGloss(fields.gloss).examples) {
                    for (char c : example) {
                        if (c >= 'A' && c <= 'Z') {
                            token += static_cast<char>(c - 'A' + 'a');
                        } else if (c >= 'a' && c <= 'z') {
                            token += c;
                        } else {
                            take();
                        }
                    }
                    take();
                }
                std::sort(found.begin(), found.end());
                found.erase(std::unique(found.begin(), found.end()), found.end());
                for (const std::string& word : found) {
                    const bool member =
                        std::any_of(fields.words.begin(), fields.words.end(),
                                    [&](std::string_view w) { return toLowerAscii(w) == word; });
                    if (!member) {
                        ++uses[word];
                    }
                }
            });
        }
        return uses;
    }

    bool exampleShowsWord(std::string_view example, const std::string& word) const {
        std::string token;
        auto check = [&]() {
            const bool found = !token.empty() && isFormOf(token, word);
            token.clear();
            return found;
        };
        for (char c : example) {
            if (c >= 'A' && c <= 'Z') {
                token += static_cast<char>(c - 'A' + 'a');
            } else if (c >= 'a' && c <= 'z') {
                token += c;
            } else if (check()) {
                return true;
            }
        }
        return check();
    }
};

// The largest spoken word-frequency file read: the list used by the build is about 2.5 MB.
constexpr std::uintmax_t kMaxSpokenListBytes = 64u << 20;

// How often a word and its inflections are used in the spoken word-frequency list: each entry
// counts for its own spelling (case folded) and for every WordNet base it can be a form of (by
// the exception lists, and by the suffix rules when WordNet does not know the spelling itself).
// False (with a line on stderr) when the file is missing, too large or not a list of
// {"word": text, "count": whole number} objects.
bool readSpokenFamilies(const std::filesystem::path& path, const WordNetSources& wn,
                        std::unordered_map<std::string, long long>& families) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size > kMaxSpokenListBytes) {
        std::cerr << "ERROR: Could not read the word-frequency list (missing, or over "
                  << (kMaxSpokenListBytes >> 20) << " MiB): " << path.string() << "\n";
        return false;
    }
    std::string text;
    if (!readFile(path, text)) {
        return false;
    }
    const nlohmann::json list = nlohmann::json::parse(text, nullptr, false);
    if (!list.is_array()) {
        std::cerr << "ERROR: The word-frequency list is not a JSON array: " << path.string()
                  << "\n";
        return false;
    }
    for (const nlohmann::json& entry : list) {
        const auto word = entry.is_object() ? entry.find("word") : entry.end();
        const auto count = entry.is_object() ? entry.find("count") : entry.end();
        if (!entry.is_object() || word == entry.end() || !word->is_string() ||
            count == entry.end() || !count->is_number_unsigned()) {
            std::cerr << "ERROR: The word-frequency list holds an entry that is not "
                         "{\"word\": text, \"count\": whole number}: "
                      << entry.dump().substr(0, 80) << "\n";
            return false;
        }
        const std::string token = toLowerAscii(word->get_ref<const std::string&>());
        if (!isLowerAsciiWord(token)) {
            continue;  // fragments such as "don't" and foreign spellings
        }
        const long long uses = count->get<long long>();
        for (const std::string& base : wn.basesOf(token)) {
            families[base] += uses;
        }
    }
    return true;
}

// One run of the builder: the entries of every accepted word, filled in passes, then the two
// lists made from them.
class BuildRun {
  public:
    BuildRun(const BuilderOptions& options, WordNetSources& wn, BuildCounts& counts)
        : options_(options), wn_(wn), counts_(counts) {}

    bool run() {
        if (!wn_.load(options_) || !readScowl()) {
            return false;
        }
        if (options_.frequencyPath &&
            !readSpokenFamilies(*options_.frequencyPath, wn_, spokenFamilies_)) {
            return false;
        }
        defineEntries();
        linkBasesAndExamples();
        std::error_code error;
        std::filesystem::create_directories(options_.outputDir, error);
        if (error) {
            std::cerr << "ERROR: Could not create folder: " << options_.outputDir.string() << "\n";
            return false;
        }
        const std::string master = masterText();
        const std::string puzzles = puzzleText();
        return writeAtomically(options_.outputDir / "masterDictionary.txt", master) &&
               writeAtomically(options_.outputDir / "wordListLength7.txt", puzzles);
    }

  private:
    // Accepted words (each with whether it comes only from the defined-only sizes) and the
    // puzzle candidates with their smallest SCOWL size, from SCOWL, sorted by word, a word's
    // plain listing before its defined-only one, which the removal of duplicates then drops.
    bool readScowl() {
        const int largestSize = std::max(options_.maxAcceptedSize, options_.maxDefinedOnlySize);
        for (std::string_view category : kAcceptedCategories) {
            for (int size : kScowlSizes) {
                if (size > largestSize) {
                    break;
                }
                const bool definedOnly = size > options_.maxAcceptedSize;
                const auto path =
                    options_.scowlDir / (std::string(category) + "-words." + std::to_string(size));
                if (!std::filesystem::exists(path)) {
                    continue;  // not every category has every size
                }
                std::string text;
                if (!readFile(path, text)) {
                    return false;
                }
                const bool forPuzzles = category == "english" && size <= options_.maxPuzzleSize;
                forEachLine(text, [&](std::string_view line) {
                    if (auto word = foldToAsciiWord(line)) {
                        if (forPuzzles && word->size() == 7) {
                            puzzleSource_.emplace(*word, size);  // sizes come in ascending order
                        }
                        words_.emplace_back(std::move(*word), definedOnly);
                    }
                });
            }
        }
        std::sort(words_.begin(), words_.end());
        words_.erase(std::unique(words_.begin(), words_.end(),
                                 [](const auto& a, const auto& b) { return a.first == b.first; }),
                     words_.end());
        if (words_.empty()) {
            std::cerr << "ERROR: no SCOWL words found in " << options_.scowlDir.string() << "\n";
            return false;
        }
        return true;
    }

    // Each word's own senses and the part of speech of its definition: the most tagged one.
    void defineEntries() {
        entries_.resize(words_.size());
        position_.reserve(words_.size());
        for (std::size_t i = 0; i < words_.size(); ++i) {
            Entry& e = entries_[i];
            e.word = std::move(words_[i].first);
            e.definedOnly = words_[i].second;
            position_.emplace(e.word, i);
            for (int p = 0; p < kPosCount; ++p) {
                e.senses[p] = wn_.exactSenses(static_cast<Pos>(p), e.word);
                if (e.senses[p].empty()) {
                    continue;
                }
                if (!e.ownPos) {
                    e.ownPos = static_cast<Pos>(p);
                    continue;
                }
                // Ties go to more senses, then to the earlier part of speech.
                const auto& best = e.senses[*e.ownPos];
                const int sum = tagSum(e.senses[p]), bestSum = tagSum(best);
                if (sum > bestSum || (sum == bestSum && e.senses[p].size() > best.size())) {
                    e.ownPos = static_cast<Pos>(p);
                }
            }
            if (!e.ownPos) {
                continue;
            }
            // The first sense that defines something: a gloss made only of examples does not.
            for (const Sense& sense : e.senses[*e.ownPos]) {
                GlossParts gloss = splitGloss(sense.gloss);
                if (!gloss.definition.empty()) {
                    e.gloss = std::move(gloss);
                    break;
                }
            }
            if (e.gloss.definition.empty()) {
                e.ownPos.reset();
            }
        }
        words_.clear();
    }

    const Entry* definedEntry(const std::string& word) const {
        auto it = position_.find(word);
        return it != position_.end() && entries_[it->second].ownPos ? &entries_[it->second]
                                                                    : nullptr;
    }

    // Base words and the examples that show the word. A word of the plainly accepted sizes
    // takes its base from those sizes only, so that the rarer words accepted for their
    // definitions change none of its entries ("crosses" stays a form of "cross", not "crosse").
    void linkBasesAndExamples() {
        for (Entry& e : entries_) {
            auto isBase = [&](const std::string& base) {
                const Entry* b = definedEntry(base);
                return b && (e.definedOnly || !b->definedOnly);
            };
            std::vector<std::pair<std::string, Pos>> candidates;
            for (int p = 0; p < kPosCount; ++p) {
                auto it = wn_.exceptions[p].find(e.word);
                if (it == wn_.exceptions[p].end()) {
                    continue;
                }
                for (const std::string& base : it->second) {
                    if (base != e.word && isBase(base)) {
                        candidates.emplace_back(base, static_cast<Pos>(p));
                    }
                }
            }
            // The suffix rules only for words that WordNet does not know as they are spelled:
            // a word with senses of its own is a base itself ("bed" is not a form of "be").
            const bool hasOwnSenses = std::any_of(e.senses.begin(), e.senses.end(),
                                                  [](const auto& s) { return !s.empty(); });
            if (candidates.empty() && !hasOwnSenses) {
                for (const SuffixRule& rule : kSuffixRules) {
                    if (e.word.size() <= rule.suffix.size() || !e.word.ends_with(rule.suffix)) {
                        continue;
                    }
                    std::string base = e.word.substr(0, e.word.size() - rule.suffix.size());
                    base += rule.ending;
                    if (wn_.isLemma(rule.pos, base) && isBase(base)) {
                        candidates.emplace_back(std::move(base), rule.pos);
                    }
                }
            }
            if (!candidates.empty()) {
                // The first base found; of its parts of speech among the candidates, the most
                // used.
                const std::string base = candidates.front().first;
                const Entry& baseEntry = *definedEntry(base);
                Pos pos = candidates.front().second;
                for (const auto& [word, p] : candidates) {
                    if (word == base &&
                        tagSum(baseEntry.senses[p]) > tagSum(baseEntry.senses[pos])) {
                        pos = p;
                    }
                }
                e.referenceWord = base;
                e.referencePos = pos;
            }
            for (const std::string& example : e.gloss.examples) {
                if (wn_.exampleShowsWord(example, e.word)) {
                    e.examples.push_back(example);
                }
            }
        }
    }

    // A word of the defined-only sizes is accepted when it has a definition or a base. No
    // entry points to one that is not: a base always has a definition.
    static bool accepted(const Entry& e) { return !e.definedOnly || e.ownPos || e.referenceWord; }

    // The master dictionary, in the byte order of `word` (the order of the entries).
    std::string masterText() {
        std::string master;
        master.reserve(entries_.size() * 100);
        for (const Entry& e : entries_) {
            if (!accepted(e)) {
                continue;
            }
            const std::optional<Pos> shownPos = e.ownPos ? e.ownPos : e.referencePos;
            nlohmann::ordered_json line;
            line["word"] = e.word;
            line["partOfSpeech"] = shownPos ? kPosNames[*shownPos] : "";
            if (e.ownPos) {
                line["definition"] = e.gloss.definition;
                ++counts_.withDefinition;
            }
            if (e.referenceWord) {
                line["referenceWord"] = *e.referenceWord;
                ++counts_.withReferenceWord;
            }
            if (!e.examples.empty()) {
                line["examples"] = e.examples;
                ++counts_.withExamples;
            }
            if (!e.ownPos && !e.referenceWord) {
                ++counts_.withNeither;
            }
            master += line.dump();
            master += '\n';
            ++counts_.masterEntries;
        }
        return master;
    }

    // Evidence in WordNet that a puzzle candidate is in common use, and whether it is formed
    // from another word (by an inflection or a derivational ending); a word formed so is only as
    // well known as its own use, however common its base.
    struct Usage {
        int evidence = 0;
        bool formed = false;
    };
    Usage usageOf(const Entry& e, const std::unordered_map<std::string, int>& exampleUses) const {
        Usage u;
        for (const auto& senses : e.senses) {
            u.evidence += tagSum(senses);
        }
        auto uses = exampleUses.find(e.word);
        if (uses != exampleUses.end()) {
            u.evidence += uses->second;
        }
        // Every verb has its -ing and -ed forms and nearly every noun its plural, so these are
        // used about as often as their base in that part of speech; comparatives are not (one
        // says "more secure" rather than "securer").
        int baseTags = 0;
        for (int p = 0; p < kPosCount; ++p) {
            auto it = wn_.exceptions[p].find(e.word);
            if (it == wn_.exceptions[p].end()) {
                continue;
            }
            for (const std::string& base : it->second) {
                if (base != e.word) {
                    u.formed = true;
                    if (p == kNoun || p == kVerb) {
                        baseTags = std::max(baseTags, wn_.lemmaTagSum(static_cast<Pos>(p), base));
                    }
                }
            }
        }
        for (const SuffixRule& rule : kSuffixRules) {
            if (e.word.size() <= rule.suffix.size() || !e.word.ends_with(rule.suffix)) {
                continue;
            }
            std::string base = e.word.substr(0, e.word.size() - rule.suffix.size());
            base += rule.ending;
            if (base != e.word && wn_.isLemma(rule.pos, base)) {
                u.formed = true;
                if (rule.pos == kNoun || rule.pos == kVerb) {
                    baseTags = std::max(baseTags, wn_.lemmaTagSum(rule.pos, base));
                }
            }
        }
        u.evidence += baseTags;
        for (const Derivation& d : kDerivations) {
            if (e.word.size() > d.suffix.size() + 2 && e.word.ends_with(d.suffix)) {
                std::string base = e.word.substr(0, e.word.size() - d.suffix.size());
                base += d.ending;
                u.formed = u.formed || (base != e.word && definedEntry(base));
            }
        }
        for (std::string_view suffix : kDoublingSuffixes) {
            if (e.word.size() > suffix.size() + 3 && e.word.ends_with(suffix)) {
                const std::string stem = e.word.substr(0, e.word.size() - suffix.size());
                if (stem[stem.size() - 1] == stem[stem.size() - 2]) {
                    u.formed = u.formed || definedEntry(stem.substr(0, stem.size() - 1));
                }
            }
        }
        return u;
    }

    static bool namesAThing(const Entry& e) {
        return std::any_of(e.senses[kNoun].begin(), e.senses[kNoun].end(), [](const Sense& s) {
            return std::find(kConcreteNounFiles.begin(), kConcreteNounFiles.end(), s.lexFile) !=
                   kConcreteNounFiles.end();
        });
    }

    // Whether a candidate not left out for other reasons is in common use. Without a spoken
    // list, the candidates of the larger puzzle sizes need WordNet evidence of use. With one, a
    // word spoken often enough is common whatever WordNet says, and a word hardly ever spoken
    // is not, whatever its size; in between, WordNet's evidence decides as before. Names of
    // physical things and of kinds of person (animals, plants, foods, artefacts...) that are
    // not formed from another word are kept either way: everybody knows them, yet neither
    // written texts nor films often name them.
    bool isCommon(const Entry& e, bool largerSize,
                  const std::unordered_map<std::string, int>& exampleUses) {
        const Usage usage = largerSize || options_.frequencyPath
                                ? usageOf(e, exampleUses)
                                : Usage{options_.minPuzzleEvidence, false};
        const bool keptAsThing = !usage.formed && namesAThing(e);
        const bool byWordNet =
            !largerSize || usage.evidence >= options_.minPuzzleEvidence || keptAsThing;
        if (!options_.frequencyPath) {
            return byWordNet;
        }
        const auto family = spokenFamilies_.find(e.word);
        const long long spoken = family == spokenFamilies_.end() ? 0 : family->second;
        bool common = byWordNet;
        if (spoken <= options_.rareSpokenCount) {
            common = keptAsThing;
            if (!common) {
                ++counts_.puzzlesRareInSpeech;
            }
        } else if (spoken >= options_.commonSpokenCount) {
            common = true;
        }
        if (common != byWordNet) {
            (common ? counts_.spokenRestoredPuzzleWords : counts_.spokenDroppedPuzzleWords)
                .push_back(e.word);
        }
        return common;
    }

    // Puzzle words: seven letters, spelled the same everywhere, with a definition of their own,
    // not blocked, never offensive, not an inflection of a base that is hardly ever used in
    // that part of speech ("tinning" of the verb "tin"), and in common use.
    std::string puzzleText() {
        std::unordered_set<std::string> largerSizeCandidates;
        for (const auto& [word, size] : puzzleSource_) {
            if (size > options_.commonPuzzleSize) {
                largerSizeCandidates.insert(word);
            }
        }
        const std::unordered_map<std::string, int> exampleUses =
            wn_.exampleUses(largerSizeCandidates);
        std::unordered_map<std::string, std::size_t> anagramCounts;
        auto letters = [](std::string word) {
            std::sort(word.begin(), word.end());
            return word;
        };
        for (const Entry& e : entries_) {
            if (e.word.size() == 7 && accepted(e)) {
                ++anagramCounts[letters(e.word)];
            }
        }
        std::string puzzles;
        for (const Entry& e : entries_) {
            if (e.word.size() != 7 || !e.ownPos || !puzzleSource_.count(e.word)) {
                continue;
            }
            if (wn_.blocklist.count(e.word)) {
                ++counts_.puzzlesBlocked;
                continue;
            }
            if (wn_.isOffensiveWord(e.word) ||
                (e.referenceWord && wn_.isOffensiveWord(*e.referenceWord))) {
                ++counts_.puzzlesOffensive;
                continue;
            }
            if (e.referenceWord &&
                tagSum(definedEntry(*e.referenceWord)->senses[*e.referencePos]) == 0) {
                ++counts_.puzzlesWeakInflection;
                continue;
            }
            if (!isCommon(e, largerSizeCandidates.count(e.word) > 0, exampleUses)) {
                ++counts_.puzzlesUncommon;
                counts_.uncommonPuzzleWords.push_back(e.word);
                continue;
            }
            puzzles += nlohmann::ordered_json{{"word", e.word}}.dump();
            puzzles += '\n';
            ++counts_.puzzleWords;
            ++counts_.puzzleAnagramHistogram[anagramCounts[letters(e.word)]];
        }
        return puzzles;
    }

    const BuilderOptions& options_;
    WordNetSources& wn_;
    BuildCounts& counts_;
    std::vector<std::pair<std::string, bool>> words_;
    std::unordered_map<std::string, int> puzzleSource_;
    std::vector<Entry> entries_;
    std::unordered_map<std::string, std::size_t> position_;
    std::unordered_map<std::string, long long> spokenFamilies_;
};

}  // namespace

struct WordListBuilder::Impl {
    WordNetSources sources;
};

WordListBuilder::WordListBuilder(BuilderOptions options)
    : options_(std::move(options)), impl_(std::make_unique<Impl>()) {}

WordListBuilder::~WordListBuilder() = default;

bool WordListBuilder::run() {
    counts_ = {};
    impl_->sources = WordNetSources{};
    return BuildRun(options_, impl_->sources, counts_).run();
}

}  // namespace wordlist
