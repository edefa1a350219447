// The rules shown before the first game of a mode. There is none for classic, which has the
// tutorial instead.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace res {

struct RuleDescriptor {
    std::string id;
    std::string titleText;
    std::string objectiveText;
    std::vector<std::string> ruleTexts;  // in the order shown
    // The options field set to true (and the options saved) when the player continues.
    std::string updateValueOnCompletion;
};

// Keyed by game mode id: timeTrial, lightning, zen.
const std::map<std::string, RuleDescriptor>& res_ruleDescriptors();

}  // namespace res
