#pragma once
// Short sound effects on SDL_mixer: decoded into memory when loaded, played on numbered channels.
//
// Without an audio device (none present, or it cannot be opened) the module works silently:
// loading still checks that the file is there, playing does nothing and reports no channel.
// SDL_AUDIODRIVER=dummy gives a real mixer with no sound card, which is what tests use.

#include <filesystem>
#include <memory>
#include <optional>

namespace platform {

class Audio;

// A loaded effect. Held through SoundHandle; a null handle is "nothing loaded" and plays nothing.
// A sound may outlive the Audio that loaded it; it then plays nothing.
class Sound {
public:
    ~Sound();
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    friend class Audio;
    Sound() = default;
    std::filesystem::path path_;
    void* chunk_ = nullptr;  // Mix_Chunk; null when loaded without a device
    std::shared_ptr<char> device_;
};
using SoundHandle = std::shared_ptr<Sound>;

struct AudioOptions {
    int frequency = 44100;
    int outputChannels = 2;  // stereo
    int chunkSize = 1024;
    int mixingChannels = 33;  // channels 0..32
    bool enabled = true;
    float masterVolume = 1.0f;  // 0..1
    float effectVolume = 1.0f;  // 0..1
};

struct PlayOptions {
    std::optional<int> channel;  // default: the first free channel
    int loops = 0;               // extra repetitions; -1 repeats until stopped
};

class Audio {
public:
    explicit Audio(AudioOptions options = {});
    ~Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    // True when a mixer is open (a real or dummy device); false in silent mode.
    bool hasDevice() const { return device_ != nullptr; }
    int channelCount() const;

    // Decodes a whole effect file (WAV and whatever else SDL_mixer reads) into memory. A missing
    // or unreadable file logs a line and gives a null handle.
    SoundHandle load(const std::filesystem::path& path);

    // Plays the sound; returns the channel it plays on, or nothing when nothing was played
    // (disabled, null handle, silent mode, channel out of range, no free channel).
    std::optional<int> play(const SoundHandle& sound, const PlayOptions& options = {});
    void stop(int channel);
    void stopAll();
    bool isPlaying(int channel) const;

    // Disabling stops new plays only; sounds already playing go on.
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }

    // Volumes from 0 to 1 (clamped); what a channel plays at is master x effect.
    void setMasterVolume(float volume);
    void setEffectVolume(float volume);
    float masterVolume() const { return masterVolume_; }
    float effectVolume() const { return effectVolume_; }
    // The mixer's channel volume now in use, 0..128 (0 in silent mode).
    int mixerVolume() const;

private:
    void applyVolume();

    std::shared_ptr<char> device_;  // alive while the mixer is open; sounds watch it
    bool enabled_ = true;
    float masterVolume_ = 1.0f;
    float effectVolume_ = 1.0f;
    bool audioSubsystem_ = false;
};

}  // namespace platform
