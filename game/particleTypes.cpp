#include "game/particleTypes.h"

#include "res/globals.h"

namespace game {

// Reads default-constructed paths, so the result does not follow the selected skin.
std::string defaultSkinImageFolder() {
    return res::Paths{}.skins + "designer/images/";
}

particleTypes::particleTypes(particleTypesOptions options) {
    const std::string folder =
        options.imageFolder ? *options.imageFolder : defaultSkinImageFolder();
    using platform::BlendMode;
    using platform::ParticleTypeOptions;

    ParticleTypeOptions circularFlare;
    circularFlare.imagePath = folder + "effect_circularFlare.png";
    circularFlare.width = circularFlare.height = 400;
    circularFlare.alphaStart = 0;
    circularFlare.fadeInSpeed = 1;
    circularFlare.alphaMax = 0.5f;
    circularFlare.scaleStart = 1;
    circularFlare.scaleInSpeed = 0.8f;
    circularFlare.scaleMax = 3;
    circularFlare.scaleOutStartMs = 2000;
    circularFlare.scaleOutSpeed = 1.5f;
    circularFlare.scaleCycle = true;
    circularFlare.blendMode = BlendMode::Normal;
    circularFlare.lifetimeMs = 9999999;
    // A round glow: the flares of a visit (one a second, for as long as the screen stays) are
    // drawn as one stack, so a long visit costs no more a frame than a short one.
    circularFlare.radialPicture = true;
    particles_["circularFlare"] = {"PARTICLE_CIRCULAR_FLARE", circularFlare};

    ParticleTypeOptions ring;
    ring.imagePath = folder + "effect_ring.png";
    ring.width = ring.height = 512;
    ring.alphaStart = 0;
    ring.fadeInSpeed = 1;
    ring.alphaMax = 1;
    ring.fadeOutStartMs = 2000;
    ring.fadeOutSpeed = 1;
    ring.scaleStart = 0.01f;
    ring.scaleInSpeed = 0.5f;
    ring.blendMode = BlendMode::Normal;
    ring.lifetimeMs = 6000;
    // A round picture too, with sharp rims: each ring is blended straight into the target at
    // its own whole-pixel place, touching only its rim, instead of stretched and then blended.
    ring.radialPicture = true;
    ring.radialAtOwnPlaces = true;
    particles_["ring"] = {"PARTICLE_RING", ring};

    ParticleTypeOptions starFlare;
    starFlare.imagePath = folder + "flare.png";
    starFlare.width = starFlare.height = 128;
    starFlare.rotationStart = 0;
    starFlare.rotationStartMax = 360;
    starFlare.spinDegreesPerSecond = 30;
    starFlare.alphaStart = 0;
    starFlare.fadeInSpeed = 1;
    starFlare.alphaMax = 0.5f;
    starFlare.blendMode = BlendMode::Additive;
    starFlare.lifetimeMs = 999999;
    // Once faded in, a star's flares are summed into one picture spinning with them.
    starFlare.mergeWhenSettled = true;
    particles_["gameOverStarFlare"] = {"PARTICLE_GAME_OVER_STAR_FLARE", starFlare};

    ParticleTypeOptions barFlare;
    barFlare.imagePath = folder + "flare.png";
    barFlare.width = barFlare.height = 64;
    barFlare.rotationStart = 0;
    barFlare.rotationStartMax = 360;
    barFlare.spinDegreesPerSecond = 30;
    barFlare.alphaStart = 0;
    barFlare.fadeInSpeed = 1;
    barFlare.alphaMax = 0.3f;
    barFlare.fadeOutStartMs = 1000;
    barFlare.fadeOutSpeed = 1;
    barFlare.blendMode = BlendMode::Additive;
    barFlare.lifetimeMs = 2000;
    particles_["timerBarFlare"] = {"PARTICLE_TIMER_BAR_FLARE", barFlare};
}

// The pointer leads into the map, so it must not outlive the catalogue.
const particleTypeEntry* particleTypes::find(const std::string& key) const {
    const auto it = particles_.find(key);
    return it == particles_.end() ? nullptr : &it->second;
}

bool particleTypes::registerWith(platform::ParticleSystem& system, const std::string& key) const {
    const particleTypeEntry* entry = find(key);
    if (!entry) {
        return false;
    }
    system.registerType(entry->name, entry->options);
    return true;
}

}  // namespace game
