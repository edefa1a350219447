#pragma once
// A sound player for tests: it records the file name of every play and the channel of every stop.
// The files are really decoded, by a mixer without a device, so a missing or broken effect file
// still shows (its play is recorded as "").
#include <filesystem>
#include <string>
#include <vector>

#include "lib/twk_soundController.h"
#include "platform/audio.h"

namespace testsupport {

class recordingSoundPlayer final : public lib::twk_soundPlayer {
  public:
    platform::SoundHandle load(const std::filesystem::path& path) override {
        return files_.load(path);
    }
    void play(const platform::SoundHandle& sound, const platform::PlayOptions&) override {
        plays.push_back(sound ? sound->path().filename().string() : "");
    }
    void stop(int channel) override { stops.push_back(channel); }

    std::vector<std::string> plays;  // file names ("button_push.wav"), oldest first
    std::vector<int> stops;

  private:
    platform::Audio files_{{.openDevice = false}};
};

}  // namespace testsupport
