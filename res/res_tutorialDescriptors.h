// The tutorials: one, for classic, in five steps of a text and an image.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace res {

struct TutorialImage {
    std::string file;  // in the skin's image folder
    int width = 0;     // display size in content units
    int height = 0;
};

struct TutorialStep {
    std::string text;
    TutorialImage image;
};

struct TutorialDescriptor {
    std::string id;
    std::string titleText;
    // The options field set to true (and the options saved) when the tutorial is finished or
    // skipped.
    std::string updateValueOnCompletion;
    std::vector<TutorialStep> steps;
};

// Keyed by game mode id: classic.
const std::map<std::string, TutorialDescriptor>& res_tutorialDescriptors();

}  // namespace res
