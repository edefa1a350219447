#pragma once
// The program's short sound effects, played by id.
//
// Every effect is decoded into memory when the controller is made, so a play starts at once
// without reading a file. Plays that name no channel take the channels 0, 1, ... 32 in turn, then
// 10, 11, ... 32 again and again: each effect starts on a channel of its own, and in the repeating
// part a channel comes round every 23 plays (a sound still playing there is cut off). Channels 1
// to 9 are only used by the first pass after start; channel 0 is a channel like any other (the
// platform plays on exactly the channel it is given).
//
// Loading and playing go through a twk_soundPlayer: the app's mixer (twk_audioSoundPlayer over
// platform::Audio) or, in tests, a recorder that shows which sound went to which channel.

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio.h"

namespace lib {

// Options of one play. A field left empty takes the value beneath it: a descriptor's options lie
// over the defaults, a play's options over the descriptor's.
struct twk_soundPlayOptions {
    std::optional<int> channel{};  // empty: the next channel of the rotation
    std::optional<int> loops{};    // extra repetitions, -1 until stopped; empty: 0 (play once)
};

struct twk_soundDescriptor {
    std::string id = "";
    // Relative to the controller's resource directory (an absolute path is taken as it is).
    std::string soundFilename = "";
    twk_soundPlayOptions options = {};
};

// Makes controller descriptors from a table of records with the same fields (id, soundFilename,
// options.loops), such as the game's own descriptor table.
template <class DescriptorTable>
std::vector<twk_soundDescriptor> twk_soundDescriptorsFrom(const DescriptorTable& table) {
    std::vector<twk_soundDescriptor> descriptors;
    for (const auto& entry : table) {
        descriptors.push_back({.id = entry.id,
                               .soundFilename = entry.soundFilename,
                               .options = {.loops = entry.options.loops}});
    }
    return descriptors;
}

// Where sounds are decoded and played.
class twk_soundPlayer {
  public:
    virtual ~twk_soundPlayer() = default;
    // The decoded sound, or null (with a log line) when the file is missing or unreadable.
    virtual platform::SoundHandle load(const std::filesystem::path& path) = 0;
    // Plays on options.channel (always set by the controller). A null sound plays nothing.
    virtual void play(const platform::SoundHandle& sound, const platform::PlayOptions& options) = 0;
    virtual void stop(int channel) = 0;
};

// The platform's mixer. The Audio must outlive the player; the app keeps its one Audio for the
// whole run.
class twk_audioSoundPlayer final : public twk_soundPlayer {
  public:
    explicit twk_audioSoundPlayer(platform::Audio& audio) : audio_(audio) {}
    platform::SoundHandle load(const std::filesystem::path& path) override;
    void play(const platform::SoundHandle& sound, const platform::PlayOptions& options) override;
    void stop(int channel) override;

  private:
    platform::Audio& audio_;
};

struct twk_soundControllerOptions {
    // Loaded in this order; a later descriptor with an id already loaded replaces the earlier.
    std::vector<twk_soundDescriptor> soundDescriptors{};
    bool isSoundEnabled = true;
    // Folder the descriptors' file names are relative to; when absent, the one
    // platform::resolveResourceDirectory() finds.
    std::optional<std::filesystem::path> resourceDirectory{};
    // When absent, the controller keeps a mixer of its own without a device: files are still
    // checked when loaded, and nothing is heard.
    std::shared_ptr<twk_soundPlayer> player{};
};

struct twk_soundLoadOptions {
    twk_soundDescriptor soundDescriptor{};
};

class twk_soundController {
  public:
    // The first channel of the rotation's repeating part and its last channel.
    static constexpr int kRepeatFromChannel = 10;
    static constexpr int kLastChannel = 32;

    // A stored descriptor (a copy, never changed by a play) with its decoded sound, null when
    // the file could not be loaded.
    struct LoadedSound {
        twk_soundDescriptor descriptor{};
        platform::SoundHandle sound{};
    };

    explicit twk_soundController(twk_soundControllerOptions options = {});

    // Stores a copy of the descriptor under its id, replacing any earlier one, and decodes its
    // file. False, with a log line, when the file could not be loaded; the id is then kept with no
    // sound, so its plays are heard as nothing.
    bool loadSound(const twk_soundLoadOptions& options);
    // Plays the sound of the id with its descriptor's options, `options` laid over them. Nothing
    // happens while sound is off or for an id never loaded; neither moves the rotation.
    void playSound(const std::string& soundId,
                   const std::optional<twk_soundPlayOptions>& options = std::nullopt);
    // Stops whatever plays on the channel.
    void stopChannel(int channel);
    // Off stops new plays only; sounds already playing go on.
    void setSoundEnabled(bool enabled) { isSoundEnabled_ = enabled; }
    // Nothing to release: the sounds go with the controller.
    void destroy() {}

    bool isSoundEnabled() const { return isSoundEnabled_; }
    // The channel the next play without a channel of its own takes.
    int nextChannel() const { return nextChannel_; }
    const std::map<std::string, LoadedSound>& sounds() const { return sounds_; }

  private:
    std::filesystem::path resourceDirectory_;
    std::shared_ptr<twk_soundPlayer> player_;
    std::map<std::string, LoadedSound> sounds_{};
    bool isSoundEnabled_;
    int nextChannel_ = 0;
};

}  // namespace lib
