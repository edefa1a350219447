/*
 * Supplies the fixed wording and tab order for the local game views. The tables are keyed by the
 * game network's own keys, and the views join them with the record, which decides what is shown. A
 * new board or achievement therefore needs the same key here as in the network's data.
 */
#include "services/twk_localGameTexts.h"

namespace services {

namespace {

struct BoardName {
    std::string_view key;
    std::string_view name;
};
// The order of this table is the order of the tabs. "allTimeScore" is also the record's default
// key for the total board, so the two must agree.
constexpr BoardName kBoardNames[] = {{"allTimeScore", "All Time"},
                                     {"classic", "Classic"},
                                     {"timeTrial", "Time Trial"},
                                     {"lightning", "Lightning"},
                                     {"zen", "Zen"}};

}  // namespace

const std::vector<twk_localAchievementText>& twk_localAchievementTexts() {
    // Built once, on the first call. The views into the text stay valid because they point at
    // string literals, which live as long as the program; text built at run time could not be
    // stored this way.
    static const std::vector<twk_localAchievementText> texts = {
        {"oneGameCompleted", "First Round", "Play a game of any mode to its end."},
        {"earnSpeedBonusForTheFirstTime", "Quick Thinker",
         "Find a word fast enough to earn a speed bonus."},
        {"earn25PercentDictionary", "Word Collector",
         "Make a quarter of all the words the dictionary knows."},
        {"earn50PercentDictionary", "Half the Book", "Make half of the dictionary's words."},
        {"earn90PercentDictionary", "Almost Everything",
         "Make nine in ten of the dictionary's words."},
        {"earn100PercentDictionary", "Walking Dictionary", "Make every word in the dictionary."},
        {"earn1000Score", "Four Figures", "Reach 1000 points in total over all your games."},
        {"classic3Star", "Classic Star", "Earn three stars in Classic."},
        {"timeTrial3Star", "Against the Clock", "Earn three stars in Time Trial."},
        {"lightning3Star", "Lightning Strikes", "Earn three stars in Lightning."},
        // Zen's score carries over from visit to visit: its best is a running total.
        {"zen200Score", "Calm Mind", "Bring your running Zen score up to 200 points."},
        {"play100GamesClassicMode", "Classic Regular", "Play 100 games of Classic."},
        {"play500GamesClassicMode", "Classic Devotee", "Play 500 games of Classic."},
        {"play100GamesTimeTrialMode", "Time Keeper", "Play 100 games of Time Trial."},
        {"play500GamesTimeTrialMode", "Time Master", "Play 500 games of Time Trial."},
        {"play100GamesLightningMode", "Storm Chaser", "Play 100 games of Lightning."},
        {"play500GamesLightningMode", "Thunder Lord", "Play 500 games of Lightning."},
        {"play30MinutesZenMode", "Quiet Half Hour", "Spend 30 minutes in Zen in all."},
        {"play2HoursZenMode", "Deep Calm", "Spend two hours in Zen in all."},
        {"classic120SecondGame", "Still Going",
         "Keep a Classic game alive for two minutes or more."},
        {"lightning60SecondGame", "Lasting Spark",
         "Keep a Lightning game going for a minute or more."},
    };
    return texts;
}

const std::vector<std::string_view>& twk_localBoardKeysInTabOrder() {
    // Taken from kBoardNames so that order and names have a single source and cannot drift apart.
    static const std::vector<std::string_view> keys = [] {
        std::vector<std::string_view> out;
        for (const BoardName& board : kBoardNames) {
            out.push_back(board.key);
        }
        return out;
    }();
    return keys;
}

// A key without an entry still gets a readable tab: "timeTrial" gives "Time Trial", while "daily"
// comes back as "daily".
std::string twk_localBoardName(const std::string& key) {
    for (const BoardName& board : kBoardNames) {
        if (board.key == key) {
            return std::string(board.name);
        }
    }
    return key;
}

}  // namespace services
