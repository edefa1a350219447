/*
 * Holds the tutorial texts, image names and display sizes as one constant table and lends it out
 * by reference. Nothing is loaded or checked here, so a wrong file name or size shows up only
 * where the images are used.
 */
#include "res/res_tutorialDescriptors.h"

namespace res {

const std::map<std::string, TutorialDescriptor>& res_tutorialDescriptors() {
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // returned reference. An entry's key and its .id are written separately and must be kept
    // equal.
    static const std::map<std::string, TutorialDescriptor> descriptors = {
        {"classic",
         {
             .id = "classic",
             .titleText = "Tutorial",
             .updateValueOnCompletion = "hasViewedClassicTutorial",
             .steps =
                 {
                     {"Make a word from the 7 letters by tapping them.",
                      {"tutorial_classic_step1.png", 500, 486}},
                     {"Every time you find a word, a new set of letters will appear.",
                      {"tutorial_classic_step2.png", 500, 486}},
                     {"You will earn additional time and score for each word found. Make as many "
                      "words as you can before the timer runs out.",
                      {"tutorial_classic_step3.png", 450, 46}},
                     {"If you get stuck, you can use a skip. You get a limited number of skips "
                      "per game.",
                      {"tutorial_classic_step4.png", 120, 116}},
                     {"Make a word quickly to earn a speed score bonus!",
                      {"tutorial_classic_step5.png", 397, 40}},
                 },
         }},
    };
    return descriptors;
}

}  // namespace res
