/*
 * Keeps a table of sounds by id, each with its descriptor and loaded handle, and plays them
 * through a replaceable player. Loading resolves the filename against resourceDirectory_; playing
 * looks up the id, lays the call's options over the descriptor's and picks a channel if neither
 * names one. The constructor settles the directory and player first, because loading its
 * descriptors needs both.
 */
#include "lib/twk_soundController.h"

#include <utility>

#include "lib/tarnwickLib.h"
#include "platform/files.h"

namespace lib {

namespace {

constexpr const char* kFile = "twk_soundController";

// A mixer without a device, for a controller given no player.
class silentSoundPlayer final : public twk_soundPlayer {
  public:
    platform::SoundHandle load(const std::filesystem::path& path) override {
        return audio_.load(path);
    }
    void play(const platform::SoundHandle& sound, const platform::PlayOptions& options) override {
        audio_.play(sound, options);
    }
    void stop(int channel) override { audio_.stop(channel); }

  private:
    platform::Audio audio_{{.openDevice = false}};
};

std::filesystem::path defaultResourceDirectory() {
    return platform::resolveResourceDirectory();
}

// `top` laid over `base`, the fields `top` has winning.
twk_soundPlayOptions merged(twk_soundPlayOptions base, const twk_soundPlayOptions& top) {
    // Only fields that are set override. A base with channel 3 and loops 0 under a `top` with just
    // loops 2 gives channel 3, loops 2.
    if (top.channel) {
        base.channel = top.channel;
    }
    if (top.loops) {
        base.loops = top.loops;
    }
    return base;
}

}  // namespace

platform::SoundHandle twk_audioSoundPlayer::load(const std::filesystem::path& path) {
    return audio_.load(path);
}

void twk_audioSoundPlayer::play(const platform::SoundHandle& sound,
                                const platform::PlayOptions& options) {
    audio_.play(sound, options);
}

void twk_audioSoundPlayer::stop(int channel) {
    audio_.stop(channel);
}

twk_soundController::twk_soundController(twk_soundControllerOptions options)
    : resourceDirectory_(options.resourceDirectory ? std::move(*options.resourceDirectory)
                                                   : defaultResourceDirectory()),
      player_(options.player ? std::move(options.player) : std::make_shared<silentSoundPlayer>()),
      isSoundEnabled_(options.isSoundEnabled) {
    // Results are ignored, so one sound that fails to load is logged and the rest still load.
    for (twk_soundDescriptor& descriptor : options.soundDescriptors) {
        loadSound({.soundDescriptor = std::move(descriptor)});
    }
}

bool twk_soundController::loadSound(const twk_soundLoadOptions& options) {
    const twk_soundDescriptor& descriptor = options.soundDescriptor;
    // Creates the entry or reuses it: loading an id again replaces its descriptor and sound. The
    // entry stays even when the load fails.
    LoadedSound& entry = sounds_[descriptor.id];
    entry.descriptor = descriptor;
    entry.sound = player_->load(resourceDirectory_ / descriptor.soundFilename);
    if (!entry.sound) {
        tarnwickLib::printError(
            "Cannot load sound \"" + descriptor.id + "\" from " + descriptor.soundFilename, kFile,
            "loadSound()");
        return false;
    }
    return true;
}

void twk_soundController::playSound(const std::string& soundId,
                                    const std::optional<twk_soundPlayOptions>& options) {
    // Tested before the lookup, so with sound off an unknown id is not logged either.
    if (!isSoundEnabled_) {
        return;
    }
    const auto found = sounds_.find(soundId);
    if (found == sounds_.end()) {
        tarnwickLib::printInfo("No sound \"" + soundId + "\"", kFile, "playSound()");
        return;
    }
    const LoadedSound& entry = found->second;
    // A copy, so the options of one call do not alter the descriptor for later ones.
    twk_soundPlayOptions play = entry.descriptor.options;
    if (options) {
        play = merged(play, *options);
    }
    // Only sounds without a channel of their own advance the rotation. When nextChannel_ equals
    // kLastChannel, this sound plays there and the next one gets kRepeatFromChannel.
    if (!play.channel) {
        play.channel = nextChannel_;
        nextChannel_ = nextChannel_ + 1 > kLastChannel ? kRepeatFromChannel : nextChannel_ + 1;
    }
    player_->play(entry.sound, {.channel = play.channel, .loops = play.loops.value_or(0)});
}

void twk_soundController::stopChannel(int channel) {
    // Not tied to isSoundEnabled_, so a channel can be stopped while sound is off.
    player_->stop(channel);
}

}  // namespace lib
