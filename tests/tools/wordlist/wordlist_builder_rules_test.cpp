// The builder's rules on miniature sources: which words are accepted, how an entry is made
// (part of speech, definition, examples, base word) and which words become puzzles.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/tools/wordlist/source_fixture.h"
#include "tools/wordlist/wordlist_builder.h"

namespace {

using nlohmann::json;
using wordlist_test::SourceFixture;

std::string field(const json& entry, const char* name) {
    return entry.value(name, "");
}

TEST(FoldToAsciiWord, FoldsAccentsAndRejectsWhatIsNotALowerCaseWord) {
    const struct {
        const char* line;
        std::optional<std::string> word;
    } cases[] = {
        {"house", "house"},
        {"caf\xC3\xA9", "cafe"},    // café
        {"na\xC3\xAFve", "naive"},  // naïve
        {"fa\xC3\xA7"
         "ade",
         "facade"},  // façade
        {"\xC3\xA9"
         "clair",
         "eclair"},  // éclair
        {"stra\xC3\x9F"
         "e",
         "strasse"},  // straße
        {"m\xC3\xB1"
         "ana",
         "mnana"},  // ñ folds to n
        {"\xC3\x89"
         "clair",
         std::nullopt},  // capital É
        {"Paris", std::nullopt},
        {"don't", std::nullopt},
        {"co-op", std::nullopt},
        {"mp3", std::nullopt},
        {"a\xC3\xB7"
         "b",
         std::nullopt},             // division sign
        {"caf\xC3", std::nullopt},  // cut-off UTF-8 sequence
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(wordlist::foldToAsciiWord(c.line), c.word) << c.line;
    }
}

TEST(SplitGloss, SeparatesTheDefinitionFromItsQuotedExamples) {
    const struct {
        const char* gloss;
        const char* definition;
        std::vector<std::string> examples;
    } cases[] = {
        {"a room where books are kept", "a room where books are kept", {}},
        {"move fast; \"he ran to the store\"; \"run!\"",
         "move fast",
         {"he ran to the store", "run!"}},
        {"a tall tree;  ", "a tall tree", {}},
        // WordNet's inner quotes become apostrophes, in the definition and in the examples.
        {"used in the phrase `to your credit'; \"words like `truth'\"",
         "used in the phrase 'to your credit'",
         {"words like 'truth'"}},
        // Text between and after examples (attributions) is not an example.
        {"be; \"to be or not to be\" - Shakespeare; \"so be it\"",
         "be",
         {"to be or not to be", "so be it"}},
        // A gloss made only of an example defines nothing.
        {"\"the sun is up\"", "", {"the sun is up"}},
        // An unmatched quote ends the examples.
        {"odd; \"closed\"; \"open", "odd", {"closed"}},
    };
    for (const auto& c : cases) {
        const wordlist::GlossParts parts = wordlist::splitGloss(c.gloss);
        EXPECT_EQ(parts.definition, c.definition) << c.gloss;
        EXPECT_EQ(parts.examples, c.examples) << c.gloss;
    }
}

TEST(WordListBuilder, AcceptsTheMergedSpellingListsSortedWithoutDuplicates) {
    SourceFixture f("accepted");
    f.synset('n', {"apple"}, "fruit with red or yellow skin");
    f.scowl("english", 10, {"zebra", "apple", "Paris", "don't"});
    f.scowl("american", 20, {"apple", "caf\xC3\xA9", "color"});
    f.scowl("british", 35, {"cafe", "colour"});
    f.scowl("british_z", 50, {"organize"});
    f.scowl("variant_1", 55, {"na\xC3\xAFve"});
    f.scowl("british_variant_2", 60, {"encyclopaedia"});
    // A word of the defined-only size that WordNet does not know, and lists that are not
    // spelling lists.
    f.scowl("english", 70, {"zymurgy"});
    f.scowl("english-abbreviations", 10, {"etc"});
    f.scowl("american-proper-names", 10, {"smith"});
    f.scowl("variant_3", 10, {"fantasie"});
    const SourceFixture::Result r = f.build();
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.masterOrder,
              (std::vector<std::string>{"apple", "cafe", "color", "colour", "encyclopaedia",
                                        "naive", "organize", "zebra"}));
    // A word WordNet does not know keeps an empty part of speech and nothing else.
    EXPECT_EQ(r.master.at("zebra"), json::parse(R"({"word":"zebra","partOfSpeech":""})"));
    EXPECT_EQ(r.counts.masterEntries, 8u);
    EXPECT_EQ(r.counts.withDefinition, 1u);
    EXPECT_EQ(r.counts.withNeither, 7u);
}

TEST(WordListBuilder, SuffixRulesApplyOnlyToWordsWithoutSensesOfTheirOwn) {
    SourceFixture f("suffix");
    f.synset('v', {"be"}, "have the quality of being");
    f.synset('n', {"bed"}, "a piece of furniture to sleep on");
    f.synset('v', {"even"}, "make level");
    f.synset('n', {"evening"}, "the latter part of the day");
    f.synset('v', {"walk"}, "use one's feet to advance");
    f.synset('n', {"player"}, "a person who participates");
    f.synset('a', {"green"}, "of the colour of grass");
    f.synset('n', {"box"}, "a container");
    // "hanks" is a WordNet lemma only as a proper noun: its gloss must not leak in, and the
    // word is still taken apart.
    f.synset('n', {"Hanks"}, "United States film actor");
    f.synset('n', {"hank"}, "a coil of yarn");
    f.scowl("english", 10,
            {"be", "bed", "even", "evening", "walk", "walked", "player", "players", "green",
             "greener", "box", "boxes", "hank", "hanks"});
    const SourceFixture::Result r = f.build();
    ASSERT_TRUE(r.ok);

    const struct {
        const char* word;
        const char* referenceWord;  // "" for none
        const char* partOfSpeech;
        bool hasDefinition;
    } cases[] = {
        {"bed", "", "noun", true},
        {"evening", "", "noun", true},
        {"walked", "walk", "verb", false},
        {"players", "player", "noun", false},
        {"greener", "green", "adjective", false},
        {"boxes", "box", "noun", false},
        {"hanks", "hank", "noun", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        const json& e = r.master.at(c.word);
        EXPECT_EQ(field(e, "referenceWord"), c.referenceWord) << e.dump();
        EXPECT_EQ(field(e, "partOfSpeech"), c.partOfSpeech) << e.dump();
        EXPECT_EQ(e.contains("definition"), c.hasDefinition) << e.dump();
    }
    EXPECT_EQ(r.counts.withReferenceWord, 5u);
}

TEST(WordListBuilder, ExceptionListsComeFirstAndTheBaseMustBeADefinedMasterWord) {
    SourceFixture f("exceptions");
    f.synset('v', {"go"}, "change location");
    f.synset('n', {"goose"}, "a web-footed bird");
    f.synset('v', {"find"}, "come upon after searching");
    f.synset('v', {"found"}, "set up or establish");
    f.synset('v', {"smite"}, "strike with a firm blow");
    f.exception('v', "went", "go");
    f.exception('n', "geese", "goose");
    f.exception('v', "found", "find");
    f.exception('v', "smote", "smite");  // "smite" is not accepted
    f.exception('n', "lice", "louse");   // "louse" is accepted but WordNet has no sense of it
    f.exception('v', "bed", "bed");      // a form that is its own base points nowhere
    f.synset('n', {"bed"}, "a piece of furniture to sleep on");
    f.scowl("english", 10,
            {"go", "went", "goose", "geese", "find", "found", "smote", "lice", "louse", "bed"});
    const SourceFixture::Result r = f.build();
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(field(r.master.at("went"), "referenceWord"), "go");
    EXPECT_EQ(field(r.master.at("geese"), "referenceWord"), "goose");
    // A lemma keeps its own definition and also points to the base it is a form of.
    EXPECT_EQ(field(r.master.at("found"), "referenceWord"), "find");
    EXPECT_EQ(field(r.master.at("found"), "definition"), "set up or establish");
    for (const char* word : {"smote", "lice", "bed"}) {
        EXPECT_FALSE(r.master.at(word).contains("referenceWord")) << r.master.at(word).dump();
    }
}

TEST(WordListBuilder, LargerSizeWordsNeedADefinitionOrABaseAndChangeNoSmallerSizeEntry) {
    SourceFixture f("defined_only");
    f.synset('n', {"falafel"}, "croquette of mashed chick peas");
    f.synset('n', {"teahouse"}, "a restaurant where tea is served");
    f.synset('n', {"compression"}, "the act of compressing");
    f.synset('v', {"smite"}, "strike with a firm blow");
    f.exception('v', "smote", "smite");
    f.synset('n', {"Cabernet"}, "a red wine");  // WordNet spells it only with a capital
    f.synset('n', {"miso"}, "\"miso soup\"");   // a gloss that defines nothing
    f.synset('n', {"cross"}, "a marked figure");
    f.synset('n', {"crosse"}, "a stick used in lacrosse");
    f.synset('n', {"sashimi"}, "thinly sliced raw fish");
    f.scowl("english", 10, {"cross", "crosses"});
    f.scowl("english", 60, {"compression"});
    f.scowl("english", 70,
            {"falafel", "teahouse", "teahouses", "compressions", "smite", "smote", "cabernet",
             "miso", "crosse", "blorft"});
    f.scowl("british", 70, {"falafels"});
    f.scowl("english", 80, {"sashimi"});  // beyond the largest size
    const SourceFixture::Result r = f.build();
    ASSERT_TRUE(r.ok);

    const struct {
        const char* word;
        const char* referenceWord;  // "" for none
        const char* partOfSpeech;
        bool hasDefinition;
    } accepted[] = {
        {"falafel", "", "noun", true},
        {"teahouse", "", "noun", true},
        {"crosse", "", "noun", true},
        {"smite", "", "verb", true},
        {"compressions", "compression", "noun", false},  // base of a smaller size
        {"teahouses", "teahouse", "noun", false},        // base of the same size
        {"falafels", "falafel", "noun", false},          // another spelling list
        {"smote", "smite", "verb", false},               // exception list
    };
    for (const auto& c : accepted) {
        SCOPED_TRACE(c.word);
        ASSERT_TRUE(r.master.count(c.word));
        const json& e = r.master.at(c.word);
        EXPECT_EQ(field(e, "referenceWord"), c.referenceWord) << e.dump();
        EXPECT_EQ(field(e, "partOfSpeech"), c.partOfSpeech) << e.dump();
        EXPECT_EQ(e.contains("definition"), c.hasDefinition) << e.dump();
    }
    for (const char* word : {"cabernet", "miso", "blorft", "sashimi"}) {
        EXPECT_FALSE(r.master.count(word)) << word;
    }
    // "crosses" matches "crosse" by the first suffix rule, but keeps the base of its own sizes.
    EXPECT_EQ(field(r.master.at("crosses"), "referenceWord"), "cross");
    EXPECT_EQ(r.counts.masterEntries, 11u);
    EXPECT_EQ(r.counts.withDefinition, 6u);
}

TEST(WordListBuilder, PartOfSpeechIsTheMostTaggedThenTheOneWithMoreSensesThenTheEarlier) {
    SourceFixture f("pos");
    // Most tag counts wins although the noun comes first.
    f.synset('n', {"pitch"}, "a sticky black substance");
    f.synset('v', {"pitch"}, "set the level of", {1});
    f.synset('v', {"pitch"}, "throw", {3});
    // No counts: more senses wins.
    f.synset('a', {"fast"}, "acting or moving quickly");
    f.synset('r', {"fast"}, "quickly");
    f.synset('r', {"fast"}, "firmly");
    // Equal counts and senses: noun, verb, adjective, adverb in that order.
    f.synset('v', {"sound"}, "make a noise", {2});
    f.synset('n', {"sound"}, "what is heard", {2});
    f.synset('r', {"round"}, "in a circle");
    f.synset('a', {"round"}, "having a curved shape");
    // Adjective markers are not part of the word.
    f.synset('a', {"ablaze(p)"}, "lighted up by fire");
    // A first sense that is only an example gives way to the next one.
    f.synset('n', {"hello"}, "\"she said hello\"");
    f.synset('n', {"hello"}, "an expression of greeting");
    f.scowl("english", 10, {"pitch", "fast", "sound", "round", "ablaze", "hello"});
    const SourceFixture::Result r = f.build();
    ASSERT_TRUE(r.ok);
    const struct {
        const char* word;
        const char* partOfSpeech;
        const char* definition;
    } cases[] = {
        {"pitch", "verb", "set the level of"},  // the part's first sense, not its most tagged
        {"fast", "adverb", "quickly"},
        {"sound", "noun", "what is heard"},
        {"round", "adjective", "having a curved shape"},
        {"ablaze", "adjective", "lighted up by fire"},
        {"hello", "noun", "an expression of greeting"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(field(r.master.at(c.word), "partOfSpeech"), c.partOfSpeech) << c.word;
        EXPECT_EQ(field(r.master.at(c.word), "definition"), c.definition) << c.word;
    }
}

TEST(WordListBuilder, KeepsOnlyTheExamplesThatShowTheWordOrOneOfItsForms) {
    SourceFixture f("examples");
    f.synset('v', {"sprint", "run"},
             "move fast; \"he ran to the store\"; \"she runs daily\"; "
             "\"they walked home\"; \"Run!\"; \"the `run' was long\"; "
             "\"a rerun\"");
    f.exception('v', "ran", "run");
    f.scowl("english", 10, {"run", "sprint"});
    const SourceFixture::Result r = f.build();
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.master.at("run")["examples"],
              json({"he ran to the store", "she runs daily", "Run!", "the 'run' was long"}));
    // The synonym shares the gloss but none of its examples shows it.
    EXPECT_EQ(field(r.master.at("sprint"), "definition"), "move fast");
    EXPECT_FALSE(r.master.at("sprint").contains("examples"));
    EXPECT_EQ(r.counts.withExamples, 1u);
}

TEST(WordListBuilder, PuzzlesAreCommonSevenLetterWordsThatAreNotOffensiveWeakOrBlocked) {
    SourceFixture f("puzzles");
    const int obscenity = f.synset('n', {"obscenity"}, "an obscene word");
    const int ethnicSlur = f.synset('n', {"ethnic_slur"}, "a slur");
    f.synset('n', {"kitchen"}, "a room for cooking");
    f.synset('n', {"parties"}, "happy gatherings");
    f.synset('n', {"pirates"}, "sea robbers");
    f.synset('v', {"dance"}, "move to music", {5});
    f.synset('n', {"dancing"}, "taking steps to music");
    // "tinning" is a form of the verb "tin", which no tagged text ever used.
    f.synset('n', {"tin"}, "a metal", {9});
    f.synset('v', {"tin"}, "plate with tin");
    f.synset('n', {"tinning"}, "applying solder");
    f.exception('v', "tinning", "tin");
    f.synset('n', {"bastard"}, "insulting term of address", {}, {obscenity});
    f.synset('n', {"mongrel"}, "(derogatory) a person of mixed origin");
    // A capitalised slur says nothing about the lower-case verb and its forms.
    f.synset('n', {"Nip"}, "(offensive slang) a person of Japanese descent", {}, {ethnicSlur});
    f.synset('v', {"nip"}, "give a small bite", {2});
    f.synset('a', {"nipping"}, "sharp and biting");
    f.exception('v', "nipping", "nip");
    f.synset('a', {"genital"}, "of the sex organs");
    f.synset('a', {"colored"}, "having colour");
    f.synset('n', {"abalone"}, "an edible sea snail");
    f.synset('n', {"Chicago"}, "a city in Illinois");
    f.scowl("english", 10,
            {"kitchen", "parties", "pirates", "dance", "dancing", "tin", "tinning", "bastard",
             "mongrel", "nip", "nipping", "genital", "reddish", "chicago"});
    f.scowl("english", 40, {"abalone"});   // too rare for a puzzle
    f.scowl("american", 10, {"colored"});  // not spelled the same everywhere
    f.scowl("american", 60, {"traipse"});  // no WordNet sense; counts as an anagram
    f.blocklist("# reviewed words\ngenital   # not for a family game\n\n");
    const SourceFixture::Result r = f.build();
    ASSERT_TRUE(r.ok);

    EXPECT_EQ(r.puzzles,
              (std::vector<std::string>{"dancing", "kitchen", "nipping", "parties", "pirates"}));
    // Every word is still accepted.
    for (const char* word : {"tinning", "bastard", "mongrel", "genital", "colored", "abalone",
                             "reddish", "chicago", "traipse"}) {
        EXPECT_TRUE(r.master.count(word)) << word;
    }
    EXPECT_FALSE(r.master.at("chicago").contains("definition"));
    EXPECT_EQ(r.counts.puzzleWords, 5u);
    EXPECT_EQ(r.counts.puzzlesBlocked, 1u);
    EXPECT_EQ(r.counts.puzzlesOffensive, 2u);
    EXPECT_EQ(r.counts.puzzlesWeakInflection, 1u);
    // parties, pirates and traipse share their letters.
    EXPECT_EQ(r.counts.puzzleAnagramHistogram,
              (std::map<std::size_t, std::size_t>{{1, 3}, {3, 2}}));
}

TEST(WordListBuilder, LargerSizePuzzlesNeedEvidenceOfUseUnlessTheyNameAThing) {
    SourceFixture f("commonness");
    // Nouns are in noun.cognition (9), which names no physical thing, unless told.
    auto add = [&](char pos, const char* word, const char* gloss, std::vector<int> tags = {},
                   int lexFile = 9) {
        f.lexFile(f.synset(pos, {word}, gloss, std::move(tags)), pos == 'n' ? lexFile : 0);
    };
    add('n', "balcony", "a platform outside a window", {2});  // two tags
    add('n', "lottery", "a game of chance", {1});             // a tag and an example use
    add('v', "win", "be the winner; \"she won the lottery\"");
    add('n', "tabloid", "a newspaper; \"a tabloid story\"");     // its own example: no use
    add('v', "read", "look at text; \"he read the tabloids\"");  // two uses by forms of it
    add('n', "gossip", "idle talk; \"tabloid gossip\"");
    // Its own example is no use, and a synset that uses it twice is one use.
    add('n', "operand", "a quantity; \"the operand is zero\"");
    add('n', "math", "a science; \"operand times operand\"");
    add('a', "simplex", "allowing one direction at a time", {1});  // one tag
    add('n', "pumpkin", "a large orange fruit", {}, 13);           // noun.food
    add('n', "anagram", "a word made by reordering letters");      // a smaller size
    // Forms of other words: a noun or verb inflection borrows its base's tags, a comparative
    // or a derivation does not, and naming a thing does not exempt them.
    add('v', "beg", "ask for alms", {3});
    add('n', "begging", "a solicitation of money", {}, 4);
    f.exception('v', "begging", "beg");
    add('v', "bush", "provide with a bushing");
    add('n', "bushing", "a cylindrical lining", {}, 6);  // noun.artifact
    add('a', "secure", "free from danger", {7});
    add('n', "securer", "someone who obtains", {}, 18);  // noun.person
    add('n', "shell", "a hard outer covering", {9});
    add('n', "sheller", "a worker who removes shells", {1}, 18);
    f.scowl("english", 10, {"win", "read", "gossip", "math", "beg", "bush", "secure", "shell"});
    f.scowl("english", 20, {"anagram"});
    f.scowl("english", 35,
            {"balcony", "lottery", "tabloid", "operand", "simplex", "pumpkin", "begging", "bushing",
             "securer", "sheller"});
    const SourceFixture::Result r = f.build();
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.puzzles, (std::vector<std::string>{"anagram", "balcony", "begging", "lottery",
                                                   "pumpkin", "tabloid"}));
    EXPECT_EQ(r.counts.uncommonPuzzleWords,
              (std::vector<std::string>{"bushing", "operand", "securer", "sheller", "simplex"}));
    EXPECT_EQ(r.counts.puzzlesUncommon, 5u);
    EXPECT_EQ(r.counts.puzzleWords, 6u);
    // The words left out are still accepted.
    for (const char* word : {"bushing", "operand", "securer", "sheller", "simplex"}) {
        EXPECT_TRUE(r.master.count(word)) << word;
    }
}

TEST(WordListBuilder, TheSpokenListOverrulesWordNetAtBothEndsAndCountsInflections) {
    SourceFixture f("spoken");
    auto add = [&](char pos, const char* word, const char* gloss, std::vector<int> tags = {},
                   int lexFile = 9) {
        f.lexFile(f.synset(pos, {word}, gloss, std::move(tags)), pos == 'n' ? lexFile : 0);
    };
    add('n', "awesome", "causing wonder");                     // no WordNet evidence, often spoken
    add('n', "calorie", "a unit of heat");                     // spoken mostly in the plural
    add('n', "caprice", "a sudden desire");                    // in between: WordNet decides
    add('n', "balcony", "a platform outside a window", {2});   // in between, with evidence
    add('n', "liturgy", "a form of worship", {5});             // WordNet evidence, never spoken
    add('n', "jackdaw", "a small crow", {}, 5);                // never spoken, but an animal
    add('n', "anagram", "a word made by reordering letters");  // smaller size, never spoken
    add('n', "kitchen", "a room for cooking");                 // smaller size, often spoken
    f.scowl("english", 20, {"anagram", "kitchen"});
    f.scowl("english", 35, {"awesome", "calorie", "caprice", "balcony", "liturgy", "jackdaw"});
    // Case is folded, fragments are skipped; "calories" counts for "calorie".
    f.frequency(R"([{"word": "Awesome", "count": 20}, {"word": "awesome", "count": 10},
        {"word": "calorie", "count": 12}, {"word": "calories", "count": 14},
        {"word": "caprice", "count": 10}, {"word": "balcony", "count": 25},
        {"word": "liturgy", "count": 2}, {"word": "kitchen", "count": 900},
        {"word": "don't", "count": 5000}])");
    const SourceFixture::Result r = f.build();
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.puzzles,
              (std::vector<std::string>{"awesome", "balcony", "calorie", "jackdaw", "kitchen"}));
    EXPECT_EQ(r.counts.uncommonPuzzleWords,
              (std::vector<std::string>{"anagram", "caprice", "liturgy"}));
    EXPECT_EQ(r.counts.puzzlesRareInSpeech, 2u);
    EXPECT_EQ(r.counts.spokenRestoredPuzzleWords, (std::vector<std::string>{"awesome", "calorie"}));
    EXPECT_EQ(r.counts.spokenDroppedPuzzleWords, (std::vector<std::string>{"anagram", "liturgy"}));
    for (const char* word : {"anagram", "caprice", "liturgy"}) {
        EXPECT_TRUE(r.master.count(word)) << word;
    }
}

TEST(WordListBuilder, RefusesASpokenListThatIsNotAListOfWordCounts) {
    const char* broken[] = {
        R"({"word": "kitchen", "count": 3})",               // not a list
        R"([{"word": "kitchen", "count": -3}])",            // a negative count
        R"([{"word": "kitchen", "count": 2.5}])",           // not a whole number
        R"([{"word": 7, "count": 3}])",                     // not a word
        R"([{"word": "kitchen"}])",                         // no count
        R"([{"word": "kitchen", "count": 3}, "kitchen"])",  // not an object
        R"([{"word": "kitchen", "count": 3})",              // cut short
    };
    for (const char* text : broken) {
        SourceFixture f("spokenBroken");
        f.synset('n', {"kitchen"}, "a room for cooking");
        f.scowl("english", 10, {"kitchen"});
        f.frequency(text);
        const SourceFixture::Result r = f.build();
        EXPECT_FALSE(r.ok) << text;
        EXPECT_FALSE(std::filesystem::exists(f.outDir() / "wordListLength7.txt")) << text;
    }
}

TEST(WordListBuilder, FailsWithoutTouchingEarlierOutputWhenASourceIsMissing) {
    SourceFixture f("failure");
    f.synset('n', {"kitchen"}, "a room for cooking");
    f.scowl("english", 10, {"kitchen"});
    ASSERT_TRUE(f.build().ok);
    const auto masterPath = f.outDir() / "masterDictionary.txt";
    const std::string before = SourceFixture::readFile(masterPath);
    ASSERT_FALSE(before.empty());

    std::filesystem::remove(f.wordnetDir() / "index.verb");
    wordlist::WordListBuilder missingIndex(f.options());
    EXPECT_FALSE(missingIndex.run());

    f.write();
    wordlist::BuilderOptions noBlocklist = f.options();
    noBlocklist.blocklistPath = f.wordnetDir() / "no-such-blocklist.txt";
    wordlist::WordListBuilder missingBlocklist(noBlocklist);
    EXPECT_FALSE(missingBlocklist.run());

    wordlist::BuilderOptions noScowl = f.options();
    noScowl.scowlDir = f.wordnetDir() / "no-such-folder";
    wordlist::WordListBuilder missingScowl(noScowl);
    EXPECT_FALSE(missingScowl.run());

    EXPECT_EQ(SourceFixture::readFile(masterPath), before);
    EXPECT_FALSE(std::filesystem::exists(f.outDir() / "masterDictionary.txt.partial"));
}

}  // namespace
