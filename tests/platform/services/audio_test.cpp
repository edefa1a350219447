/*
 * Checks how platform::Audio loads, plays, stops and scales sounds, with SDL_mixer called directly
 * to read or disturb channel volumes. The fixture writes a three-second WAV before each test; a
 * test loads it into a handle, plays that on a numbered channel and then looks at the channel.
 * Refused calls show up as null handles, empty optionals and captured log lines. The last test
 * covers running without a device and a handle held longer than its mixer.
 */
#include "platform/audio.h"

#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>

#include "tests/support/logCapture.h"
#include "tests/support/tempFolder.h"

namespace fs = std::filesystem;

namespace {

// A mono 16-bit PCM WAV file of a quiet square wave, long enough to still play while a test
// looks at its channel.
void writeWav(const fs::path& p, int milliseconds) {
    const uint32_t rate = 22050;
    // At 22050 samples a second, 3000 ms gives 66150 samples and, at two bytes each, 132300 data
    // bytes. The product is taken in 32 bits before the division, so lengths above about 194
    // seconds would wrap.
    const uint32_t samples = rate * static_cast<uint32_t>(milliseconds) / 1000;
    const uint32_t dataBytes = samples * 2;
    std::ofstream out(p, std::ios::binary);
    // The bytes go out in the host's order, which matches WAV's little-endian fields on a
    // little-endian machine.
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The size counts what follows this field: 4 bytes of WAVE, 24 for the format chunk, 8 for the
    // data header, then the samples.
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    for (uint32_t i = 0; i < samples; ++i) {
        // The sign flips every 50 samples, so one wave takes 100 samples, about 220 Hz.
        u16(static_cast<uint16_t>((i / 50) % 2 ? 1000 : -1000));
    }
}

class AudioTest : public ::testing::Test {
  protected:
    // The last argument 0 keeps a driver already set in the environment; otherwise the dummy
    // driver lets the device open without sound hardware.
    static void SetUpTestSuite() { setenv("SDL_AUDIODRIVER", "dummy", 0); }
    void SetUp() override {
        wav = tmp.path / "tap.wav";
        writeWav(wav, 3000);
    }
    TempFolder tmp;
    fs::path wav;
};

TEST_F(AudioTest, MissingOrBrokenFilesGiveNullHandlesAndLogLines) {
    platform::Audio audio;
    ASSERT_TRUE(audio.hasDevice());
    std::ofstream(tmp.path / "broken.wav") << "not a sound at all";

    btw_test::LogCapture log{btw_test::kPlatformLines};
    // The last path is the folder itself, which exists but is no sound.
    for (const fs::path& p : {tmp.path / "missing.wav", tmp.path / "broken.wav", tmp.path}) {
        SCOPED_TRACE(p.string());
        EXPECT_EQ(audio.load(p), nullptr);
        EXPECT_TRUE(log.has(p.string()));
    }
    EXPECT_EQ(audio.play(nullptr), std::nullopt);
    EXPECT_EQ(audio.play(nullptr, {.channel = 3, .loops = 0}), std::nullopt);
}

TEST_F(AudioTest, PlaysOnNumberedChannelsAndStops) {
    platform::Audio audio;
    ASSERT_TRUE(audio.hasDevice());
    EXPECT_EQ(audio.channelCount(), 33);
    platform::SoundHandle sound = audio.load(wav);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->path(), wav);

    // The 33 channels are numbered 0 to 32, so this is the highest one.
    EXPECT_EQ(audio.play(sound, {.channel = 32, .loops = 0}), 32);
    EXPECT_EQ(audio.play(sound, {.channel = 10, .loops = 0}), 10);
    EXPECT_EQ(audio.play(sound), 0);  // the first free channel
    EXPECT_TRUE(audio.isPlaying(32));
    EXPECT_TRUE(audio.isPlaying(10));
    EXPECT_FALSE(audio.isPlaying(11));

    audio.stop(32);
    EXPECT_FALSE(audio.isPlaying(32));
    EXPECT_TRUE(audio.isPlaying(10));

    btw_test::LogCapture log{btw_test::kPlatformLines};
    EXPECT_EQ(audio.play(sound, {.channel = 33, .loops = 0}), std::nullopt);
    EXPECT_EQ(audio.play(sound, {.channel = -1, .loops = 0}), std::nullopt);
    EXPECT_TRUE(log.has("no channel 33"));
    audio.stop(99);  // out of range: nothing happens

    // Switching off stops new plays only.
    audio.setEnabled(false);
    EXPECT_EQ(audio.play(sound, {.channel = 5, .loops = 0}), std::nullopt);
    EXPECT_FALSE(audio.isPlaying(5));
    EXPECT_TRUE(audio.isPlaying(10));

    audio.stopAll();
    EXPECT_FALSE(audio.isPlaying(10));
    EXPECT_FALSE(audio.isPlaying(0));
}

TEST_F(AudioTest, VolumeIsMasterTimesEffectClamped) {
    platform::Audio audio({.masterVolume = 0.5f, .effectVolume = 2.0f});
    ASSERT_TRUE(audio.hasDevice());
    EXPECT_EQ(audio.effectVolume(), 1.0f);
    // Effect volume 2.0 is clamped to 1.0, so the result is 128 * 0.5 * 1.0 = 64 on SDL_mixer's 0
    // to 128 scale.
    EXPECT_EQ(audio.mixerVolume(), 64);
    // Passing -1 asks for the volume without changing it.
    EXPECT_EQ(Mix_Volume(7, -1), 64);

    audio.setEffectVolume(0.5f);
    EXPECT_EQ(audio.mixerVolume(), 32);
    EXPECT_EQ(Mix_Volume(7, -1), 32);

    // A channel changed behind the module's back plays at the module's volume again.
    platform::SoundHandle sound = audio.load(wav);
    Mix_Volume(4, 128);
    EXPECT_EQ(audio.play(sound, {.channel = 4, .loops = 0}), 4);
    EXPECT_EQ(Mix_Volume(4, -1), 32);

    audio.setMasterVolume(-3.0f);
    EXPECT_EQ(audio.masterVolume(), 0.0f);
    EXPECT_EQ(audio.mixerVolume(), 0);
}

TEST_F(AudioTest, SilentModeAndSoundsThatOutliveTheirMixer) {
    {
        btw_test::LogCapture log{btw_test::kPlatformLines};
        platform::Audio silent({.openDevice = false});
        EXPECT_FALSE(silent.hasDevice());
        EXPECT_TRUE(log.has("audio: unavailable"));
        platform::SoundHandle sound = silent.load(wav);
        ASSERT_NE(sound, nullptr);  // the file exists; nothing is decoded
        EXPECT_EQ(silent.load(tmp.path / "missing.wav"), nullptr);
        EXPECT_EQ(silent.play(sound, {.channel = 1, .loops = 0}), std::nullopt);
        EXPECT_FALSE(silent.isPlaying(1));
        EXPECT_EQ(silent.channelCount(), 0);
        EXPECT_EQ(silent.mixerVolume(), 0);
    }

    platform::SoundHandle kept;
    {
        platform::Audio first;
        kept = first.load(wav);
        ASSERT_NE(kept, nullptr);
        // Loops of -1 repeat without end, so the sound cannot finish before the mixer closes.
        EXPECT_EQ(first.play(kept, {.channel = 2, .loops = -1}), 2);
    }  // the mixer closes while the sound plays and is still held
    platform::Audio second;
    // The handle belongs to the first mixer, so the second refuses to play it.
    EXPECT_EQ(second.play(kept), std::nullopt);
    kept.reset();  // freeing it after its mixer is gone is safe
    EXPECT_FALSE(second.isPlaying(2));
}

}  // namespace
