// The sound effects, in the order the sound controller loads them at boot.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace res {

struct SoundPlayOptions {
    int loops = 0;  // 0: play once
};

struct SoundDescriptor {
    std::string id;
    std::string soundFilename;  // path in the resource directory
    SoundPlayOptions options;
};

// `soundsPath` is the sounds folder of the resource directory (paths.sounds of GLOBALS).
std::vector<SoundDescriptor> res_soundDescriptors(std::string_view soundsPath = "assets/sounds/");

}  // namespace res
