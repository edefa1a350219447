#pragma once
// The catalogue of the particle effects the game draws: the flares and rings behind the final
// score and the earned stars, and the flare at the moving end of the timer bar. A screen registers
// an entry with the particle system under the entry's name and its options as they are.

#include <map>
#include <optional>
#include <string>

#include "platform/particles.h"

namespace game {

struct particleTypesOptions {
    // Folder of the effect images, relative to the resource directory; the designer skin's image
    // folder (defaultSkinImageFolder()) when absent. The boot passes the selected skin's.
    std::optional<std::string> imageFolder{};
};

struct particleTypeEntry {
    std::string name;  // the type name to register under
    platform::ParticleTypeOptions options;
};

class particleTypes {
  public:
    explicit particleTypes(particleTypesOptions options = {});

    // Keyed "circularFlare", "ring", "gameOverStarFlare", "timerBarFlare".
    const std::map<std::string, particleTypeEntry>& particles() const { return particles_; }
    // The entry of that key; null for an unknown key.
    const particleTypeEntry* find(const std::string& key) const;
    // Registers the entry of that key with the system; false for an unknown key.
    bool registerWith(platform::ParticleSystem& system, const std::string& key) const;

    // Releases nothing: the catalogue holds no resource.
    void destroy() {}

  private:
    std::map<std::string, particleTypeEntry> particles_;
};

// The folder the catalogue and the timer bar read their images from by default: the designer
// skin's, "assets/skins/designer/images/".
std::string defaultSkinImageFolder();

}  // namespace game
