#include "platform/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <system_error>

#include "platform/log.h"
#include "platform/stderr_capture.h"

namespace platform {
namespace {

// Negative and NaN input gives 0, and 2.5 gives 1. The test is negated because comparisons with
// NaN are false; std::min would hand NaN on.
float clampVolume(float volume) {
    if (!(volume >= 0.0f)) {  // also catches NaN
        return 0.0f;
    }
    return std::min(volume, 1.0f);
}

}  // namespace

Sound::~Sound() {
    // Freeing a chunk halts every channel still playing it, so a sound can never be mixed from
    // freed memory. After the mixer closed, no channel exists and this only frees the samples.
    if (chunk_ != nullptr) {
        Mix_FreeChunk(static_cast<Mix_Chunk*>(chunk_));
    }
}

Audio::Audio(Options options)
    : enabled_(options.enabled),
      masterVolume_(clampVolume(options.masterVolume)),
      effectVolume_(clampVolume(options.effectVolume)) {
    if (!options.openDevice) {
        logInfo("audio: unavailable (no device asked for); sounds will not play");
        return;
    }
    // Without a sound card the sound library prints its own lines on standard error; they go
    // to the log instead, and the caller tells the player in one line that sound is off.
    StderrCapture capture;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        logLibraryLines("sound library", capture.finish());
        logError(std::string("audio: unavailable, cannot start SDL audio: ") + SDL_GetError());
        return;
    }
    audioSubsystem_ = true;
    if (Mix_OpenAudio(options.frequency, MIX_DEFAULT_FORMAT, options.outputChannels,
                      options.chunkSize) != 0) {
        logLibraryLines("sound library", capture.finish());
        logError(std::string("audio: unavailable, no device opens: ") + Mix_GetError());
        return;
    }
    logLibraryLines("sound library", capture.finish());
    Mix_AllocateChannels(std::max(1, options.mixingChannels));
    device_ = std::make_shared<char>(0);
    applyVolume();
}

Audio::~Audio() {
    if (device_) {
        Mix_HaltChannel(-1);
        device_.reset();  // sounds still held elsewhere now play nothing
        Mix_CloseAudio();
    }
    if (audioSubsystem_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

int Audio::channelCount() const {
    // An argument of -1 asks for the current count and changes nothing.
    return device_ ? Mix_AllocateChannels(-1) : 0;
}

SoundHandle Audio::load(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        logError("audio: cannot load " + path.string() + ": no such file");
        return nullptr;
    }
    // Sound's constructor is private and open to its friend Audio, so std::make_shared could not
    // call it.
    SoundHandle sound(new Sound());
    sound->path_ = path;
    if (!device_) {
        return sound;  // silent mode: the file is there, nothing is decoded
    }
    Mix_Chunk* chunk = Mix_LoadWAV(path.string().c_str());
    if (chunk == nullptr) {
        logError("audio: cannot load " + path.string() + ": " + Mix_GetError());
        return nullptr;
    }
    sound->chunk_ = chunk;
    sound->device_ = device_;
    return sound;
}

std::optional<int> Audio::play(const SoundHandle& sound, const PlayOptions& options) {
    if (!enabled_ || !device_ || !sound || sound->chunk_ == nullptr || sound->device_.expired()) {
        return std::nullopt;
    }
    int channel = -1;
    if (options.channel) {
        channel = *options.channel;
        // An explicit -1 is refused, since the mixer would take it as any free channel. With 33
        // channels, 32 is the last number accepted.
        if (channel < 0 || channel >= channelCount()) {
            logError("audio: no channel " + std::to_string(channel) + " (there are " +
                     std::to_string(channelCount()) + ")");
            return std::nullopt;
        }
    }
    // 0 plays once and 2 plays three times; anything below -1 becomes -1, endless.
    const int loops = std::max(-1, options.loops);
    const int used = Mix_PlayChannel(channel, static_cast<Mix_Chunk*>(sound->chunk_), loops);
    if (used < 0) {
        logError("audio: cannot play " + sound->path().string() + ": " + Mix_GetError());
        return std::nullopt;
    }
    // A channel may have been given another volume by a caller of the mixer; plays always
    // start at the module's volume.
    Mix_Volume(used, mixerVolume());
    return used;
}

void Audio::stop(int channel) {
    // Mix_HaltChannel(-1) would stop all channels, so negative numbers are filtered out.
    if (device_ && channel >= 0 && channel < channelCount()) {
        Mix_HaltChannel(channel);
    }
}

void Audio::stopAll() {
    if (device_) {
        Mix_HaltChannel(-1);
    }
}

bool Audio::isPlaying(int channel) const {
    return device_ && channel >= 0 && channel < channelCount() && Mix_Playing(channel) != 0;
}

void Audio::setMasterVolume(float volume) {
    masterVolume_ = clampVolume(volume);
    applyVolume();
}

void Audio::setEffectVolume(float volume) {
    effectVolume_ = clampVolume(volume);
    applyVolume();
}

int Audio::mixerVolume() const {
    if (!device_) {
        return 0;
    }
    // Factors of 0.5 and 0.5 give 0.25 * 128 = 32.
    return static_cast<int>(std::lround(masterVolume_ * effectVolume_ * MIX_MAX_VOLUME));
}

void Audio::applyVolume() {
    if (device_) {
        Mix_Volume(-1, mixerVolume());
    }
}

}  // namespace platform
