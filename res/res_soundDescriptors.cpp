/*
 * Turns a fixed table of ids and file names into sound descriptors with full paths, keeping the
 * table's order.
 */
#include "res/res_soundDescriptors.h"

#include <utility>

namespace res {

std::vector<SoundDescriptor> res_soundDescriptors(std::string_view soundsPath) {
    static constexpr std::pair<std::string_view, std::string_view> kSounds[] = {
        {"beginGame", "beginGame4.wav"},
        {"correctGuess", "correctGuess5.wav"},
        {"earnStar", "earnStar.wav"},
        {"incorrectGuess", "incorrectGuess2.wav"},
        {"menuTransition", "button_push.wav"},
        {"noStar", "noStar.wav"},
        {"quitRound", "quitRound.wav"},
        {"skip", "skip.wav"},
        {"timeUp", "timeUp2.wav"},
    };
    std::vector<SoundDescriptor> descriptors;
    for (const auto& [id, file] : kSounds) {
        // The path is joined without adding a separator, so soundsPath must end in a slash:
        // "assets/sounds/" and "skip.wav" give "assets/sounds/skip.wav".
        descriptors.push_back({.id = std::string(id),
                               .soundFilename = std::string(soundsPath) + std::string(file),
                               .options = {.loops = 0}});
    }
    return descriptors;
}

}  // namespace res
