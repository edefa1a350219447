#pragma once
// The words the local game service shows: the name of each leaderboard and the title and
// description of each achievement of the game network.
#include <string>
#include <string_view>
#include <vector>

namespace services {

// Our words for one achievement of the game network.
struct twk_localAchievementText {
    std::string_view key;
    std::string_view title;
    std::string_view description;
};

// The texts of the 21 achievements, in the order the achievement view lists them. Each
// description says what twk_achievementHelper checks for that achievement.
const std::vector<twk_localAchievementText>& twk_localAchievementTexts();

// The keys of the boards in the order of their tabs: all-time first, then the modes.
const std::vector<std::string_view>& twk_localBoardKeysInTabOrder();

// A board's name on its tab ("All Time", "Classic", ...); the key itself for a board of
// another key.
std::string twk_localBoardName(const std::string& key);

}  // namespace services
