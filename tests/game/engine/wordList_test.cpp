#include "game/wordList.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/support/tempFolder.h"

namespace {

using game::WordList;

struct Loaded {
    WordList list;
    std::vector<std::string> errors;
};

// Wraps WordList::parse with the fixture's file name, which the error messages are later expected
// to contain. The callback refers to the local vector, and that vector is moved into the result
// once parsing is over, so the callback must not be called after this function returns.
Loaded parse(std::string text, bool checkSorted = false) {
    std::vector<std::string> errors;
    WordList::LoadOptions options;
    options.checkSorted = checkSorted;
    options.onError = [&errors](const std::string& m) { errors.push_back(m); };
    WordList list = WordList::parse(std::move(text), "fixture.txt", options);
    return {std::move(list), std::move(errors)};
}

TEST(WordList, DecodesEveryKeptFieldWithItsEscapes) {
    Loaded l = parse(
        R"({"word":"cafe","partOfSpeech":"noun","definition":"a \"small\" restaurant\\bar\nsecond line","referenceWord":"caf\u00e9","examples":["at the cafe","\ud83d\ude00 cafe"]})"
        "\n"
        R"({"word":"dog"})"
        "\n");
    // front() is evaluated just when the assertion fails, which is when errors has an element.
    ASSERT_TRUE(l.errors.empty()) << l.errors.front();
    ASSERT_EQ(l.list.size(), 2u);
    game::WordEntryView e = l.list.entry(0);
    EXPECT_EQ(e.word, "cafe");
    EXPECT_EQ(e.partOfSpeech, "noun");
    EXPECT_EQ(e.definition, "a \"small\" restaurant\\bar\nsecond line");
    EXPECT_EQ(e.referenceWord, "caf\xC3\xA9");
    ASSERT_EQ(e.examples.size(), 2u);
    EXPECT_EQ(e.examples[0], "at the cafe");
    EXPECT_EQ(e.examples[1], "\xF0\x9F\x98\x80 cafe");

    game::WordEntryView d = l.list.entry(1);
    EXPECT_EQ(d.word, "dog");
    EXPECT_FALSE(d.partOfSpeech);
    EXPECT_FALSE(d.definition);
    EXPECT_FALSE(d.referenceWord);
    // A separate flag tells a missing example list from an empty one; the next test expects
    // "examples": [] to survive into the JSON.
    EXPECT_FALSE(d.hasExamples);
    EXPECT_EQ(d.toJson(), nlohmann::json({{"word", "dog"}}));
}

TEST(WordList, AgreesWithAGeneralJsonReaderOnTheRecord) {
    // The nested value holds brackets and an escaped quote, so skipping a field that is not kept
    // still has to follow JSON's string and nesting rules. The definition decodes to "/slashA".
    const std::string line =
        R"({ "word" : "tab\tbed", "other": {"deep": [1, -2.5e3, true, null, "x\"y"]}, "definition": "\/slash\u0041", "examples": [] , "n": 0 })";
    Loaded l = parse(line);
    ASSERT_EQ(l.list.size(), 1u) << (l.errors.empty() ? "" : l.errors.front());
    nlohmann::json expected = nlohmann::json::parse(line);
    expected.erase("other");
    expected.erase("n");
    EXPECT_EQ(l.list.entry(0).toJson(), expected);
}

// Lines in the lists' own compact layout take a shortcut; lines that only nearly match it must
// fall back to the full decoder. Every line must give the record a general JSON reader gives.
TEST(WordList, CompactAndOtherLayoutsDecodeAlike) {
    const std::vector<std::string> lines = {
        R"({"word":"a"})", R"({"word":"ab","partOfSpeech":"noun"})",
        R"({"word":"ab","partOfSpeech":"noun","definition":"d","referenceWord":"ba","examples":["x","y z"]})",
        R"({"word":"ab","definition":"d","examples":[]})", R"({"word":"ab","referenceWord":"ba"})",
        R"({"word":"ab","examples":["only"]})",
        // Near misses of the compact layout:
        R"({"partOfSpeech":"noun","word":"ab"})",               // another order
        R"({"word":"ab","definition":"say \"hi\""})",           // an escape
        R"({"word":"ab","examples":["x",3,"y"]})",              // a non-text example
        R"({"word":"ab","examples":["x"] })",                   // a space
        R"({"word":"ab","extra":{"k":[1]},"definition":"d"})",  // a field of no use
        R"({"word":"ab","definition":"d"}   )",                 // spaces at the end
    };
    for (const std::string& line : lines) {
        // The same line is given twice, so the second record shows that decoding the first left
        // the text after it intact. The second copy also ends without a line break.
        Loaded l = parse(line + "\n" + line);
        ASSERT_EQ(l.list.size(), 2u) << line;
        nlohmann::json expected = nlohmann::json::parse(line);
        expected.erase("extra");
        if (expected.contains("examples")) {
            nlohmann::json texts = nlohmann::json::array();
            // Examples that are not text are dropped and the others keep their order: ["x",3,"y"]
            // is expected as ["x","y"]. An empty list stays in the record as an empty list.
            for (const auto& e : expected["examples"]) {
                if (e.is_string())
                    texts.push_back(e);
            }
            expected["examples"] = texts;
        }
        EXPECT_EQ(l.list.entry(0).toJson(), expected) << line;
        EXPECT_EQ(l.list.entry(1).toJson(), expected) << line;
    }
}

TEST(WordList, SkipsBadLinesNamingFileAndLineAndKeepsTheRest) {
    struct Case {
        std::string line;
        std::string why;
    };
    // These cover a number with a leading zero, a raw control byte, a lone high surrogate and an
    // empty line, which counts as an error between two records. The first UTF-8 case splits its
    // literal after \x80 because a following b would be read as another hex digit.
    const std::vector<Case> bad = {
        {"not json", "Not valid JSON"},
        {R"({"word":"open)", "Not valid JSON"},
        {R"({"word":"a"} trailing)", "Not valid JSON"},
        {R"({"word":"a",})", "Not valid JSON"},
        {"{\"word\":\"ctl\x01\"}", "Not valid JSON"},
        {R"({"word":"bad\q"})", "Not valid JSON"},
        {R"({"word":"\ud800"})", "Not valid JSON"},
        {R"({"x": 01})", "Not valid JSON"},
        {"", "Not valid JSON"},
        {R"({"definition":"no word"})", "Entry without a word"},
        {R"({"word":7})", "Entry without a word"},
        // Bytes that are not UTF-8, in a kept field, an example or a field of no use: a stray
        // continuation byte, a cut-off sequence, overlong forms, a surrogate, beyond U+10FFFF.
        {"{\"word\":\"a\x80"
         "b\"}",
         "Not valid UTF-8"},
        {"{\"word\":\"ab\",\"definition\":\"caf\xC3\"}", "Not valid UTF-8"},
        {"{\"word\":\"ab\",\"examples\":[\"\xC0\xAF\"]}", "Not valid UTF-8"},
        {"{\"word\":\"ab\",\"other\":\"\xE0\x80\xAF\"}", "Not valid UTF-8"},
        {"{\"word\":\"\xED\xA0\x80\"}", "Not valid UTF-8"},
        {"{\"word\":\"\xF4\x90\x80\x80\"}", "Not valid UTF-8"},
        {"{\"word\":\"\xFF\"}", "Not valid UTF-8"},
        // A rejected line whose first text unescapes to a line break is still dropped whole.
        {R"({"word":"a\n{\"word\":\"evil\"}\n",x})", "Not valid JSON"},
    };
    for (const Case& c : bad) {
        // The bad line sits between two good ones. The last record's definition is checked as well
        // as its word, so leftovers of the rejected line would show up in either field.
        Loaded l =
            parse("{\"word\":\"aa\"}\n" + c.line + "\n{\"word\":\"zz\",\"definition\":\"d\"}\n");
        ASSERT_EQ(l.list.size(), 2u) << c.line;
        EXPECT_EQ(l.list.word(0), "aa");
        EXPECT_EQ(l.list.word(1), "zz");
        EXPECT_EQ(l.list.entry(1).definition, "d") << c.line;
        ASSERT_EQ(l.errors.size(), 1u) << c.line;
        EXPECT_EQ(l.errors[0], c.why + " in fixture.txt at line 2, line skipped") << c.line;
    }
}

// Both decoders keep UTF-8 of every length, the general one also right after an escape it
// unescaped in place.
TEST(WordList, KeepsUtf8OfEveryLengthAndTurnsItBackIntoJson) {
    const std::string word = "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xF4\x8F\xBF\xBFplain";
    const std::string compact = "{\"word\":\"" + word + "\",\"definition\":\"d\xC3\xA9\"}";
    // Ends in a multi-byte character, so the bytes the unescaping leaves behind are not ASCII.
    const std::string tail = word.substr(2) + "\xC3\xA9";
    // The field order and the space after each colon keep this line out of the compact layout. The
    // two escapes take four bytes in the source and two once decoded, so the tail has to move
    // forward by two bytes.
    const std::string general = "{\"definition\": \"d\xC3\xA9\", \"word\": \"\\n\\t" + tail + "\"}";
    Loaded l = parse(compact + "\n" + general + "\n");
    ASSERT_TRUE(l.errors.empty()) << l.errors.front();
    ASSERT_EQ(l.list.size(), 2u);
    EXPECT_EQ(l.list.word(0), word);
    EXPECT_EQ(l.list.word(1), "\n\t" + tail);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(l.list.entry(i).definition, "d\xC3\xA9");
        EXPECT_EQ(nlohmann::json::parse(l.list.entry(i).toOneLineText())["word"], l.list.word(i));
    }
}

// The carriage return has to count as white space after the record; other text after the closing
// brace is an error.
TEST(WordList, AcceptsCarriageReturnsAndAMissingLastLineBreak) {
    Loaded l = parse("{\"word\":\"one\"}\r\n{\"word\":\"two\"}");
    EXPECT_TRUE(l.errors.empty());
    ASSERT_EQ(l.list.size(), 2u);
    EXPECT_EQ(l.list.word(1), "two");
}

TEST(WordList, FindsByBinarySearchAndReportsAnUnsortedListOnce) {
    Loaded sorted = parse("{\"word\":\"ant\"}\n{\"word\":\"bee\"}\n{\"word\":\"cat\"}\n", true);
    EXPECT_TRUE(sorted.list.isSorted());
    EXPECT_EQ(sorted.list.find("ant"), 0u);
    EXPECT_EQ(sorted.list.find("cat"), 2u);
    EXPECT_FALSE(sorted.list.find("aaa"));
    // "bees" falls between "bee" and "cat" and begins with a stored word, so a prefix match must
    // not count as found.
    EXPECT_FALSE(sorted.list.find("bees"));
    EXPECT_FALSE(sorted.list.find("zzz"));

    Loaded unsorted = parse(
        "{\"word\":\"bee\"}\n{\"word\":\"ant\"}\n{\"word\":\"cat\"}\n{\"word\":\"cat\"}\n", true);
    EXPECT_FALSE(unsorted.list.isSorted());
    ASSERT_EQ(unsorted.errors.size(), 1u);
    EXPECT_NE(unsorted.errors[0].find("not sorted at line 2"), std::string::npos);
}

}  // namespace

// A list loaded from a file reads each entry's fields from its line again: every entry must be
// the one parsing the same text in memory gives, around skipped lines, escapes (unescaped in
// place when loading), carriage returns and a missing last line break; the open file is read
// even once renamed over or deleted.
TEST(WordListFromFile, EntriesReadAgainEqualThoseHeldInMemory) {
    const std::string text =
        "{\"word\":\"ant\",\"partOfSpeech\":\"noun\",\"definition\":\"small\",\"examples\":[\"one "
        "ant\"]}\n"
        "not json\n"
        R"({"definition": "a \"b\"\nc", "word": "bee", "referenceWord": "b\u00e9e"})"
        "\r\n"
        "{\"word\":\"cat\",\"examples\":[]}\n"
        "{\"word\":\"dog\",\"definition\":\"caf\xC3\xA9\"}";
    TempFolder folder;
    const auto file = folder.path / "list.txt";
    std::ofstream(file, std::ios::binary) << text;
    std::vector<std::string> errors;
    WordList::LoadOptions options;
    options.checkSorted = true;
    options.onError = [&errors](const std::string& m) { errors.push_back(m); };
    std::optional<WordList> loaded = WordList::load(file, options);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(errors.size(), 1u);  // the line that is not JSON
    Loaded held = parse(text, true);
    ASSERT_EQ(loaded->size(), held.list.size());
    ASSERT_EQ(loaded->size(), 4u);

    std::filesystem::rename(folder.path / "list.txt", folder.path / "moved.txt");
    std::ofstream(folder.path / "list.txt") << "{\"word\":\"other\"}\n";
    for (size_t i = 0; i < held.list.size(); ++i) {
        EXPECT_EQ(loaded->word(i), held.list.word(i));
        EXPECT_EQ(loaded->entry(i).toJson(), held.list.entry(i).toJson()) << held.list.word(i);
    }
    std::filesystem::remove(folder.path / "moved.txt");
    EXPECT_EQ(loaded->entry(1).referenceWord,
              "b\xC3\xA9"
              "e");
    EXPECT_EQ(loaded->find("dog"), 3u);
    // A view outlives the list it came from: it holds the texts read from the file.
    game::WordEntryView kept = loaded->entry(0);
    loaded.reset();
    EXPECT_EQ(kept.definition, "small");
    ASSERT_EQ(kept.examples.size(), 1u);
    EXPECT_EQ(kept.examples[0], "one ant");
    EXPECT_EQ(errors.size(), 1u);
}

// A copy is a list of its own: once the original is gone it still gives every word and entry,
// whether the entries are held in memory or read again from the file.
TEST(WordList, ACopyOutlivesItsOriginal) {
    const std::string text =
        "{\"word\":\"ant\",\"definition\":\"small\",\"examples\":[\"one ant\"]}\n"
        R"({"word": "bee", "referenceWord": "b\u00e9e"})"
        "\n{\"word\":\"cat\"}\n";
    const Loaded reference = parse(text, true);
    TempFolder folder;
    const auto file = folder.path / "list.txt";
    std::ofstream(file, std::ios::binary) << text;
    for (const bool fromFile : {false, true}) {
        SCOPED_TRACE(fromFile ? "read from a file" : "parsed in memory");
        std::optional<WordList> original =
            fromFile ? WordList::load(file, {.onError = {}, .checkSorted = true})
                     : parse(text, true).list;
        ASSERT_TRUE(original);
        WordList copy(*original);
        WordList assigned;
        assigned = *original;
        original.reset();
        for (const WordList* list : {&copy, &assigned}) {
            ASSERT_EQ(list->size(), reference.list.size());
            EXPECT_TRUE(list->isSorted());
            for (size_t i = 0; i < list->size(); ++i) {
                EXPECT_EQ(list->word(i), reference.list.word(i));
                EXPECT_EQ(list->entry(i).toJson(), reference.list.entry(i).toJson());
            }
            EXPECT_EQ(list->find("cat"), 2u);
        }
    }
}

// The file is outside input: rewritten in place after loading (cut short, another word on the
// line, a line that no longer decodes), an entry is its word alone, reported, never another
// word's fields.
TEST(WordListFromFile, ALineChangedSinceLoadingGivesTheWordAloneAndIsReported) {
    const std::string line0 = "{\"word\":\"ant\",\"definition\":\"first\"}\n";
    const std::string line1 = "{\"word\":\"bee\",\"definition\":\"second\"}\n";
    struct Case {
        const char* what;
        std::string rewritten;
    };
    const std::vector<Case> cases = {
        {"cut short", line0 + line1.substr(0, 10)},
        {"another word", line0 + "{\"word\":\"bat\",\"definition\":\"second\"}\n"},
        {"no longer JSON", line0 + "{\"word\":\"bee\",\"definition\":\"second\"]\n"},
        {"two entries on its place", line0 + "{\"word\":\"bee\"}\n{\"word\":\"be\"}\n"},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        const auto file = folder.path / "list.txt";
        std::ofstream(file, std::ios::binary) << line0 + line1;
        std::vector<std::string> errors;
        WordList::LoadOptions options;
        options.onError = [&errors](const std::string& m) { errors.push_back(m); };
        std::optional<WordList> list = WordList::load(file, options);
        ASSERT_TRUE(list);
        {
            std::fstream inPlace(file, std::ios::in | std::ios::out | std::ios::binary);
            inPlace << c.rewritten;
        }
        std::filesystem::resize_file(file, c.rewritten.size());
        EXPECT_EQ(list->entry(0).definition, "first") << c.what;
        const game::WordEntryView changed = list->entry(1);
        EXPECT_EQ(changed.word, "bee") << c.what;
        EXPECT_FALSE(changed.definition) << c.what;
        EXPECT_EQ(changed.toJson(), nlohmann::json({{"word", "bee"}})) << c.what;
        ASSERT_EQ(errors.size(), 1u) << c.what;
        EXPECT_NE(errors[0].find("list.txt changed since it was loaded: 'bee'"), std::string::npos)
            << errors[0];
    }
}

// A file is read a part of about a mebibyte at a time: across part boundaries, with a line longer
// than a part, a bad line and an unsorted word past the first part, loading gives the entries and
// the reports (line numbers included) that decoding the whole text at once gives; an empty file
// gives an empty list.
TEST(WordListFromFile, ReadInPartsDecodesAsTheWholeTextDoes) {
    std::string text;
    for (int i = 0; i < 40000; ++i) {
        char word[16];
        std::snprintf(word, sizeof word, "w%06d", i * 2);
        text += std::string("{\"word\":\"") + word + "\",\"definition\":\"number " +
                std::to_string(i) + "\"}\n";
        if (i == 9000) {
            text += "{\"word\":\"w018001\",\"definition\":\"" + std::string(1500000, 'x') + "\"}\n";
        }
        if (i == 21000) {
            text += "not json\n{\"word\":\"a\"}\n";
        }
    }
    TempFolder folder;
    const auto file = folder.path / "parts.txt";
    std::ofstream(file, std::ios::binary) << text;
    std::vector<std::string> fromFileErrors;
    WordList::LoadOptions options;
    options.checkSorted = true;
    options.onError = [&fromFileErrors](const std::string& m) { fromFileErrors.push_back(m); };
    std::optional<WordList> loaded = WordList::load(file, options);
    ASSERT_TRUE(loaded);
    std::vector<std::string> wholeErrors;
    WordList::LoadOptions named = options;
    named.onError = [&wholeErrors](const std::string& m) { wholeErrors.push_back(m); };
    Loaded held{WordList::parse(text, "parts.txt", named), {}};
    ASSERT_EQ(held.list.size(), 40002u);
    ASSERT_EQ(loaded->size(), held.list.size());
    EXPECT_EQ(fromFileErrors, wholeErrors);
    ASSERT_EQ(wholeErrors.size(), 2u);  // the bad line and the word out of order
    EXPECT_FALSE(loaded->isSorted());
    for (size_t i = 0; i < held.list.size(); ++i) {
        ASSERT_EQ(loaded->word(i), held.list.word(i)) << i;
    }
    for (size_t i : {size_t{0}, size_t{9000}, size_t{9001}, size_t{9002}, size_t{21001},
                     size_t{21002}, size_t{40001}}) {
        EXPECT_EQ(loaded->entry(i).toJson(), held.list.entry(i).toJson()) << i;
    }
    EXPECT_EQ(loaded->entry(9001).definition->size(), 1500000u);

    std::ofstream(folder.path / "empty.txt", std::ios::binary) << "";
    std::optional<WordList> empty = WordList::load(folder.path / "empty.txt", options);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
}
