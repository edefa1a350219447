/*
 * Supplies the rule texts per game mode as one fixed table, built on first use and then shared by
 * reference.
 */
#include "res/res_ruleDescriptors.h"

namespace res {

// The times and skip counts are plain text, not read from the GameMode records. Whoever changes a
// mode's gameTimeInSeconds or skipWordLimit has to change the sentence here as well.
const std::map<std::string, RuleDescriptor>& res_ruleDescriptors() {
    // A function-local static is initialised once, even with concurrent first calls, and the
    // returned reference stays valid until the program's static objects are destroyed. Each id
    // repeats its map key, so the two must be kept equal.
    static const std::map<std::string, RuleDescriptor> descriptors = {
        {"timeTrial",
         {
             .id = "timeTrial",
             .titleText = "Time Trial Rules",
             .objectiveText = "Score as many words as you can before the timer runs out.",
             .ruleTexts = {"The timer starts at 120 seconds.",
                           "Scoring a word does NOT award additional time.",
                           "You get 15 skips per game."},
             .updateValueOnCompletion = "hasViewedTimeTrialRules",
         }},
        {"lightning",
         {
             .id = "lightning",
             .titleText = "Lightning Rules",
             .objectiveText = "Score as many words as you can before the timer runs out.",
             .ruleTexts = {"The timer starts at 20 seconds.",
                           "Scoring a word will reset the timer to 20 seconds.",
                           "You get 15 skips per game."},
             .updateValueOnCompletion = "hasViewedLightningRules",
         }},
        {"zen",
         {
             .id = "zen",
             .titleText = "Zen Rules",
             .objectiveText = "Lay back, relax, and de-stress as you find words.",
             .ruleTexts = {"There is NO timer.", "You get UNLIMITED skips.",
                           "Your score continues to accumulate over different game sessions."},
             .updateValueOnCompletion = "hasViewedZenRules",
         }},
    };
    return descriptors;
}

}  // namespace res
