// A miniature WordNet database and SCOWL folder, written to disk in the packages' own formats,
// so that the builder's rules can be tried on a handful of words.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/wordlist/wordlist_builder.h"

namespace wordlist_test {

class SourceFixture {
  public:
    // pos: 'n', 'v', 'a' (adjective, may carry markers such as "ablaze(p)") or 'r' (adverb).
    struct Synset {
        char pos = 'n';
        std::vector<std::string> words;  // as WordNet spells them (case kept)
        std::string gloss;
        std::vector<int> usageDomains;  // ids of noun synsets this one is a usage of
        std::vector<int> tagCounts;     // per word; missing means 0
        int lexFile = 0;                // lexicographer file, e.g. 6 for noun.artifact
    };

    // The sources live in a folder of their own per test and process (test runs of several
    // build trees may share the temporary folder), removed again at the end.
    explicit SourceFixture(const std::string& name)
        : root_(std::filesystem::path(testing::TempDir()) /
                ("wordlist_" + name + "_" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(root_);
    }
    ~SourceFixture() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    SourceFixture(const SourceFixture&) = delete;
    SourceFixture& operator=(const SourceFixture&) = delete;

    // Adds a synset; its senses come after the earlier synsets of the same words and part of
    // speech. Returns an id for usageDomains.
    int synset(char pos, std::vector<std::string> words, std::string gloss,
               std::vector<int> tagCounts = {}, std::vector<int> usageDomains = {}) {
        synsets_.push_back({pos, std::move(words), std::move(gloss), std::move(usageDomains),
                            std::move(tagCounts)});
        return static_cast<int>(synsets_.size()) - 1;
    }
    void lexFile(int synsetId, int file) { synsets_[synsetId].lexFile = file; }
    void exception(char pos, const std::string& form, const std::string& base) {
        exceptions_[pos] += form + " " + base + "\n";
    }
    // A SCOWL list, e.g. scowl("english", 10, {...}).
    void scowl(const std::string& category, int size, const std::vector<std::string>& words) {
        std::string& text = scowl_[category + "-words." + std::to_string(size)];
        for (const std::string& w : words) {
            text += w + "\n";
        }
    }
    void blocklist(const std::string& text) { blocklist_ = text; }
    // The spoken word-frequency list, as the raw text of its JSON file.
    void frequency(const std::string& json) { frequency_ = json; }

    std::filesystem::path wordnetDir() const { return root_ / "wordnet"; }
    std::filesystem::path scowlDir() const { return root_ / "scowl"; }
    std::filesystem::path outDir() const { return root_ / "out"; }

    // Writes the sources to disk.
    void write() const {
        std::filesystem::create_directories(wordnetDir());
        std::filesystem::create_directories(scowlDir());
        writeWordNet();
        for (const auto& [name, text] : scowl_) {
            writeFile(scowlDir() / name, text);
        }
        if (blocklist_) {
            writeFile(root_ / "blocklist.txt", *blocklist_);
        }
        if (frequency_) {
            writeFile(root_ / "frequency.json", *frequency_);
        }
    }

    wordlist::BuilderOptions options() const {
        wordlist::BuilderOptions o;
        o.wordnetDir = wordnetDir();
        o.scowlDir = scowlDir();
        o.outputDir = outDir();
        if (blocklist_) {
            o.blocklistPath = root_ / "blocklist.txt";
        }
        if (frequency_) {
            o.frequencyPath = root_ / "frequency.json";
        }
        return o;
    }

    // Writes the sources, runs the builder and reads both outputs back.
    struct Result {
        bool ok = false;
        wordlist::BuildCounts counts;
        std::map<std::string, nlohmann::json> master;
        std::vector<std::string> masterOrder;
        std::vector<std::string> puzzles;
    };
    Result build() const {
        write();
        wordlist::WordListBuilder builder(options());
        Result r;
        r.ok = builder.run();
        r.counts = builder.counts();
        if (!r.ok) {
            return r;
        }
        std::istringstream master(readFile(outDir() / "masterDictionary.txt"));
        for (std::string line; std::getline(master, line);) {
            nlohmann::json e = nlohmann::json::parse(line);
            r.masterOrder.push_back(e["word"]);
            r.master[e["word"]] = e;
        }
        std::istringstream puzzles(readFile(outDir() / "wordListLength7.txt"));
        for (std::string line; std::getline(puzzles, line);) {
            r.puzzles.push_back(nlohmann::json::parse(line)["word"]);
        }
        return r;
    }

    static std::string readFile(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static void writeFile(const std::filesystem::path& path, const std::string& text) {
        std::ofstream out(path, std::ios::binary);
        out << text;
    }

  private:
    static const char* fileName(char pos) {
        switch (pos) {
            case 'n':
                return "noun";
            case 'v':
                return "verb";
            case 'a':
                return "adj";
            default:
                return "adv";
        }
    }
    static char senseKeyType(char pos) {
        switch (pos) {
            case 'n':
                return '1';
            case 'v':
                return '2';
            case 'a':
                return '3';
            default:
                return '4';
        }
    }
    static std::string lemmaOf(const std::string& word) {
        std::string lemma = word.substr(0, word.find('('));
        for (char& c : lemma) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        return lemma;
    }

    // A data line with `offset` in the first field; every offset is eight digits wide, so the
    // line's length does not depend on the offsets.
    std::string dataLine(const Synset& s, const std::vector<long>& offsets, long offset) const {
        char buffer[64];
        std::string line;
        std::snprintf(buffer, sizeof buffer, "%08ld %02d %c %02x ", offset, s.lexFile,
                      s.pos == 'r' ? 'r' : s.pos, static_cast<unsigned>(s.words.size()));
        line += buffer;
        for (const std::string& w : s.words) {
            line += w + " 0 ";
        }
        std::snprintf(buffer, sizeof buffer, "%03zu", s.usageDomains.size());
        line += buffer;
        for (int domain : s.usageDomains) {
            std::snprintf(buffer, sizeof buffer, " ;u %08ld n 0000", offsets[domain]);
            line += buffer;
        }
        line += " | " + s.gloss + "  \n";
        return line;
    }

    void writeWordNet() const {
        // Offsets: byte positions of each synset's line in its data file.
        std::vector<long> offsets(synsets_.size(), 0);
        std::map<char, long> sizes;
        for (std::size_t i = 0; i < synsets_.size(); ++i) {
            offsets[i] = sizes[synsets_[i].pos];
            sizes[synsets_[i].pos] += static_cast<long>(dataLine(synsets_[i], offsets, 0).size());
        }
        std::map<char, std::string> data;
        // lemma -> its synsets in sense order, per part of speech
        std::map<char, std::map<std::string, std::vector<std::size_t>>> index;
        std::string counts;
        for (std::size_t i = 0; i < synsets_.size(); ++i) {
            const Synset& s = synsets_[i];
            data[s.pos] += dataLine(s, offsets, offsets[i]);
            for (std::size_t w = 0; w < s.words.size(); ++w) {
                const std::string lemma = lemmaOf(s.words[w]);
                auto& senses = index[s.pos][lemma];
                senses.push_back(i);
                const int tags = w < s.tagCounts.size() ? s.tagCounts[w] : 0;
                if (tags > 0) {
                    counts += lemma + "%" + senseKeyType(s.pos) +
                              ":00:00:: " + std::to_string(senses.size()) + " " +
                              std::to_string(tags) + "\n";
                }
            }
        }
        for (char pos : {'n', 'v', 'a', 'r'}) {
            std::string indexText = "  1 This is a licence header line.\n";
            for (const auto& [lemma, senses] : index[pos]) {
                indexText += lemma + " " + pos + " " + std::to_string(senses.size()) + " 0 " +
                             std::to_string(senses.size()) + " 0";
                for (std::size_t synset : senses) {
                    char buffer[16];
                    std::snprintf(buffer, sizeof buffer, " %08ld", offsets[synset]);
                    indexText += buffer;
                }
                indexText += "  \n";
            }
            writeFile(wordnetDir() / (std::string("data.") + fileName(pos)), data[pos]);
            writeFile(wordnetDir() / (std::string("index.") + fileName(pos)), indexText);
            auto exc = exceptions_.find(pos);
            writeFile(wordnetDir() / (std::string(fileName(pos)) + ".exc"),
                      exc == exceptions_.end() ? "" : exc->second);
        }
        writeFile(wordnetDir() / "cntlist.rev", counts);
    }

    std::filesystem::path root_;
    std::vector<Synset> synsets_;
    std::map<char, std::string> exceptions_;
    std::map<std::string, std::string> scowl_;
    std::optional<std::string> blocklist_;
    std::optional<std::string> frequency_;
};

}  // namespace wordlist_test
