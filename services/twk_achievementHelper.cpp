/*
 * Tests achievement keys against a table of rules and asks the game network to unlock those that
 * hold. updateAchievementProgressAll walks the store's table of keys and ids and hands each pair
 * to updateAchievementProgressById, which asks isEarned and then sends the unlock. Most rules read
 * the statistics vault at the moment of the call, so the finished game must already be folded in;
 * two rules look at the finished game itself. Missing or mistyped statistics count as 0, which is
 * below every threshold.
 */
#include "services/twk_achievementHelper.h"

#include <cmath>
#include <functional>
#include <map>
#include <stdexcept>

#include "game/dictionaryAtlas.h"
#include "game/gameSession.h"
#include "lib/tarnwickLib.h"
#include "lib/twk_dataVault.h"
#include "res/globals.h"
#include "services/twk_gameNetwork.h"

namespace services {

namespace {

constexpr std::string_view kFile = "twk_achievementHelper";

// Static, so that modeRecord can return a reference that outlives the call when there is no record
// to point at.
const nlohmann::json& emptyRecord() {
    static const nlohmann::json empty = nlohmann::json::object();
    return empty;
}

// A number of the record at that key; 0 when it is missing or not a number.
double numberAt(const nlohmann::json& record, std::string_view key) {
    if (!record.is_object()) {
        return 0;
    }
    const auto found = record.find(key);
    // Only JSON numbers count: a stored text "12" gives 0, just like a missing key.
    return found != record.end() && found->is_number() ? found->get<double>() : 0;
}

// The result refers into the vault's own data, so use it before that data changes. The mode's
// entry may be of any type; numberAt checks that it is an object.
const nlohmann::json& modeRecord(const nlohmann::json& stats, std::string_view modeId) {
    if (!stats.is_object()) {
        return emptyRecord();
    }
    const auto modes = stats.find("gameModes");
    if (modes == stats.end() || !modes->is_object()) {
        return emptyRecord();
    }
    const auto mode = modes->find(modeId);
    return mode == modes->end() ? emptyRecord() : *mode;
}

double modeNumber(const nlohmann::json& stats, std::string_view modeId, std::string_view key) {
    return numberAt(modeRecord(stats, modeId), key);
}

}  // namespace

// The network, vault and atlas are borrowed and must outlive the helper's use of them. The
// achievement table may be absent: that is no error, it just leaves nothing to evaluate.
twk_achievementHelper::twk_achievementHelper(twk_achievementHelperOptions options)
    : appStoreId_(options.appStoreId.value_or(std::string("google"))),
      gameNetwork_(options.twk_gameNetworkRef),
      statsVault_(options.appStatsDataVaultRef),
      achievementIds_(std::move(options.achievementIds)),
      atlas_(options.dictionaryAtlasRef) {
    if (gameNetwork_ == nullptr || statsVault_ == nullptr || atlas_ == nullptr) {
        throw std::invalid_argument(
            "twk_achievementHelper needs the game network, the statistics vault and the "
            "dictionary atlas");
    }
}

bool twk_achievementHelper::isAppStoreSupported() const {
    // This is a list of exclusions, so any other store id, even an unknown one, counts as
    // supported.
    return appStoreId_ != "windowsPhone" && appStoreId_ != "nook";
}

const nlohmann::json& twk_achievementHelper::stats() const {
    return statsVault_->data;
}

double twk_achievementHelper::dictionaryShare() const {
    // An empty list returns early, since the division below would otherwise be by zero.
    const std::size_t length = atlas_->getDictionaryLength(game::dictionaryIds::wordListLength7);
    if (length == 0) {
        return 0;
    }
    // Both branches give an iterator of the same JSON value, which the comparison with end() below
    // requires; statistics that are not an object simply end up as no words made.
    const auto made = stats().is_object() ? stats().find("allWordsMade") : stats().end();
    // Counts the entries of allWordsMade; their values are not read.
    const std::size_t wordsMade =
        made != stats().end() && made->is_object() ? made->size() : std::size_t{0};
    const double share = static_cast<double>(wordsMade) / static_cast<double>(length) * 100;
    // Scaling by 100 before the floor keeps two decimals: 2 words of 3 give 66.666..., then
    // floor(6667.17) = 6667, so 66.67. The percentage rules in isEarned compare this rounded
    // value.
    return std::floor(share * 100 + 0.5) / 100;
}

bool twk_achievementHelper::isEarned(const std::string& key,
                                     const game::gameSession* finishedGame) const {
    const nlohmann::json& s = stats();
    using Rule = std::function<bool()>;
    // Built anew on each call because the rules capture the local s and finishedGame by reference;
    // the map must not be made static or kept beyond the call. Only the rule that is looked up
    // runs, so dictionaryShare() is computed just for the percentage keys.
    const std::map<std::string_view, Rule> rules = {
        {"oneGameCompleted", [&] { return numberAt(s, "totalAllGamesPlayed") >= 1; }},
        {"earnSpeedBonusForTheFirstTime",
         [&] { return numberAt(s, "totalNumberOfTimesSpeedBonusEarned") >= 1; }},
        {"earn25PercentDictionary", [&] { return dictionaryShare() >= 25; }},
        {"earn50PercentDictionary", [&] { return dictionaryShare() >= 50; }},
        {"earn90PercentDictionary", [&] { return dictionaryShare() >= 90; }},
        {"earn100PercentDictionary", [&] { return dictionaryShare() >= 100; }},
        {"earn1000Score", [&] { return numberAt(s, "allTimeScore") >= 1000; }},
        {"classic3Star", [&] { return modeNumber(s, "classic", "stars") >= 3; }},
        {"timeTrial3Star", [&] { return modeNumber(s, "timeTrial", "stars") >= 3; }},
        {"lightning3Star", [&] { return modeNumber(s, "lightning", "stars") >= 3; }},
        {"zen200Score", [&] { return modeNumber(s, "zen", "highScore") >= 200; }},
        {"play100GamesClassicMode",
         [&] { return modeNumber(s, "classic", "totalGamesPlayed") >= 100; }},
        {"play500GamesClassicMode",
         [&] { return modeNumber(s, "classic", "totalGamesPlayed") >= 500; }},
        {"play100GamesTimeTrialMode",
         [&] { return modeNumber(s, "timeTrial", "totalGamesPlayed") >= 100; }},
        {"play500GamesTimeTrialMode",
         [&] { return modeNumber(s, "timeTrial", "totalGamesPlayed") >= 500; }},
        {"play100GamesLightningMode",
         [&] { return modeNumber(s, "lightning", "totalGamesPlayed") >= 100; }},
        {"play500GamesLightningMode",
         [&] { return modeNumber(s, "lightning", "totalGamesPlayed") >= 500; }},
        {"play30MinutesZenMode",
         [&] { return modeNumber(s, "zen", "totalPlayTimeInSeconds") >= 1800; }},
        {"play2HoursZenMode",
         [&] { return modeNumber(s, "zen", "totalPlayTimeInSeconds") >= 7200; }},
        {"classic120SecondGame",
         [&] {
             // The null check must come first, as an evaluation may have no finished game; this
             // rule then does not hold. The limit is inclusive: exactly 120 seconds earns it.
             return finishedGame != nullptr && finishedGame->modeId() == "classic" &&
                    finishedGame->elapsedGameTimeInSeconds() >= 120;
         }},
        {"lightning60SecondGame",
         [&] {
             return finishedGame != nullptr && finishedGame->modeId() == "lightning" &&
                    finishedGame->elapsedGameTimeInSeconds() >= 60;
         }},
    };
    const auto rule = rules.find(key);
    // A key without a rule is never earned, so a store's table may hold keys unknown here.
    return rule != rules.end() && rule->second();
}

bool twk_achievementHelper::updateAchievementProgressById(
    const twk_achievementHelperUpdateByIdOptions& options) {
    if (!options.achievementName.has_value()) {
        tarnwickLib::printError("Missing option: achievementName", kFile,
                                "updateAchievementProgressById");
        return false;
    }
    if (!options.achievementId.has_value()) {
        tarnwickLib::printError("Missing option: achievementId", kFile,
                                "updateAchievementProgressById");
        return false;
    }
    // Store support is not checked here but in updateAchievementProgressAll, so a direct caller
    // must ask isAppStoreSupported() itself.
    if (!isEarned(*options.achievementName, options.finishedGame)) {
        return false;
    }
    tarnwickLib::printInfo(
        "EARNED ACHIEVEMENT! Name=" + *options.achievementName + " Id=" + *options.achievementId,
        kFile, "updateAchievementProgressById");
    // The constructor refuses a null network, but destroy() clears the pointer later. An earned
    // achievement then still returns true, with no unlock sent.
    if (gameNetwork_ != nullptr) {
        gameNetwork_->unlockAchievement({.achievementId = *options.achievementId});
    }
    return true;
}

void twk_achievementHelper::updateAchievementProgressAll(
    const twk_achievementHelperUpdateAllOptions& options) {
    if (!isAppStoreSupported()) {
        tarnwickLib::printInfo("Achievements are not supported for app store id = " + appStoreId_,
                               kFile, "updateAchievementProgressAll");
        return;
    }
    // An absent table becomes JSON null, which the object check below turns away. The named copy
    // also has to live through the loop, because items() only refers to it.
    const nlohmann::json ids = achievementIds_.value_or(nlohmann::json(nullptr));
    if (!ids.is_object()) {
        return;
    }
    for (const auto& [key, id] : ids.items()) {
        // An id of another type, such as null, skips that one achievement; get<std::string>()
        // would throw and end the whole evaluation.
        if (!id.is_string()) {
            continue;
        }
        updateAchievementProgressById({.achievementName = key,
                                       .achievementId = id.get<std::string>(),
                                       .finishedGame = options.finishedGame});
    }
}

}  // namespace services
