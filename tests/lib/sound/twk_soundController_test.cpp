/*
 * Checks how a sound controller turns sound ids into plays on numbered channels. Most tests hand
 * the controller a recording player and compare the recorded file, channel and loop count with
 * what is expected. Plays without a channel of their own draw one from a rotation kept by the
 * controller, so many checks use the channel of a later play to see whether an earlier one moved
 * it on. The last test replaces the recorder with a real mixer and the game's own sound files.
 */
#include "lib/twk_soundController.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "res/res_soundDescriptors.h"
#include "tests/support/logCapture.h"
#include "tests/support/tempFolder.h"

namespace {

// Shows which file each play asked for, on which channel. Files are only checked for being
// there, by a mixer without a device.
class RecordingPlayer final : public lib::twk_soundPlayer {
  public:
    // A channel of -1 records that the controller passed none, which keeps that case apart from
    // the real channel 0.
    struct Play {
        std::string file;  // "" for a sound that could not be loaded
        int channel = -1;
        int loops = 0;
        // Comparing all three fields lets a whole list of plays be checked with one EXPECT_EQ; the
        // stream operator makes a mismatch readable.
        bool operator==(const Play&) const = default;
        friend std::ostream& operator<<(std::ostream& out, const Play& play) {
            return out << play.file << "@" << play.channel << " loops " << play.loops;
        }
    };

    platform::SoundHandle load(const std::filesystem::path& path) override {
        return files_.load(path);
    }
    // Accepts a null sound as well, since an id whose file failed to load can still be played.
    void play(const platform::SoundHandle& sound, const platform::PlayOptions& options) override {
        plays.push_back({.file = sound ? sound->path().filename().string() : "",
                         .channel = options.channel.value_or(-1),
                         .loops = options.loops});
    }
    void stop(int channel) override { stops.push_back(channel); }

    std::vector<Play> plays;
    std::vector<int> stops;

  private:
    platform::Audio files_{{.openDevice = false}};
};

using Play = RecordingPlayer::Play;

class SoundControllerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // One byte of text is no sound data, but it is enough here because nothing decodes these
        // files.
        for (const char* name : {"a.wav", "b.wav", "c.wav"}) {
            std::ofstream(dir.path / name) << "x";
        }
    }

    // The controller shares ownership of the fixture's player, so a test can read the recorded
    // plays while the controller is in use. The defaults come from a static function because a
    // default argument cannot call a member function that needs an object.
    lib::twk_soundController make(std::vector<lib::twk_soundDescriptor> descriptors = defaults(),
                                  bool enabled = true) {
        return lib::twk_soundController({.soundDescriptors = std::move(descriptors),
                                         .isSoundEnabled = enabled,
                                         .resourceDirectory = dir.path,
                                         .player = player});
    }
    static std::vector<lib::twk_soundDescriptor> defaults() {
        return {{.id = "a", .soundFilename = "a.wav"},
                {.id = "b", .soundFilename = "b.wav"},
                {.id = "c", .soundFilename = "c.wav"}};
    }

    TempFolder dir;
    std::shared_ptr<RecordingPlayer> player = std::make_shared<RecordingPlayer>();
};

// The expected list is channels 0 to 32 once, then 10 to 32 twice: 33 + 2 * 23 = 79 plays.
// Channels 0 to 9 are handed out by the first pass and not again.
TEST_F(SoundControllerTest, PlaysWithoutChannelRunThroughAllChannelsThenRepeatFromTen) {
    lib::twk_soundController sounds = make();
    std::vector<int> expected;
    for (int channel = 0; channel <= 32; ++channel) {
        expected.push_back(channel);
    }
    for (int pass = 0; pass < 2; ++pass) {
        for (int channel = 10; channel <= 32; ++channel) {
            expected.push_back(channel);
        }
    }
    // Alternating two ids shows that the rotation belongs to the controller and not to each sound.
    for (std::size_t i = 0; i < expected.size(); ++i) {
        sounds.playSound(i % 2 ? "b" : "a");
    }

    std::vector<int> channels;
    for (const Play& play : player->plays) {
        channels.push_back(play.channel);
    }
    EXPECT_EQ(channels, expected);
    // Stops the test before the indexes below could run past the end of a shorter list.
    ASSERT_GE(channels.size(), 34u);
    EXPECT_EQ(channels[32], 32);  // the 33rd play
    EXPECT_EQ(channels[33], 10);  // the 34th
    EXPECT_EQ(player->plays[1], (Play{.file = "b.wav", .channel = 1, .loops = 0}));
}

// Refused plays must not use up a channel: the first "a" is dropped, so the second gets channel 0,
// and "c" gets channel 1 although two plays of "b" were refused in between. Naming a channel does
// not get round the switch either.
TEST_F(SoundControllerTest, SwitchedOffPlaysNothingAndKeepsTheRotation) {
    lib::twk_soundController sounds = make(defaults(), /*enabled=*/false);
    sounds.playSound("a");
    sounds.setSoundEnabled(true);
    sounds.playSound("a");
    sounds.setSoundEnabled(false);
    sounds.playSound("b");
    sounds.playSound("b", lib::twk_soundPlayOptions{.channel = 4});
    EXPECT_FALSE(sounds.isSoundEnabled());
    sounds.setSoundEnabled(true);
    sounds.playSound("c");

    EXPECT_EQ(player->plays, (std::vector<Play>{{.file = "a.wav", .channel = 0},
                                                {.file = "c.wav", .channel = 1}}));
    // Switching off stops no sound already playing.
    EXPECT_TRUE(player->stops.empty());
}

// Neither an unknown id nor an empty one may move the rotation, so the known sound that follows
// still gets channel 0.
TEST_F(SoundControllerTest, UnknownIdPlaysNothingAndKeepsTheRotation) {
    lib::twk_soundController sounds = make();
    sounds.playSound("nothing");
    sounds.playSound("");
    sounds.playSound("a");
    EXPECT_EQ(player->plays, (std::vector<Play>{{.file = "a.wav", .channel = 0}}));
}

// A play's options over its descriptor's options over the defaults, and whether the play took
// a channel of the rotation (which then moves from 3 to 4).
TEST_F(SoundControllerTest, PlayOptionsLieOverTheDescriptorsOwn) {
    // The first two option fields are the input; channel and loops are what the recorded play must
    // show.
    struct Case {
        const char* name;
        lib::twk_soundPlayOptions descriptor;
        std::optional<lib::twk_soundPlayOptions> play;
        int channel;
        int loops;
    };
    // Options are merged field by field. With loops 2 in the descriptor and channel 20 in the
    // play, the result is channel 20 with 2 loops. Channel 0 is there to show that a zero counts
    // as given and is not mistaken for an absent value.
    const Case cases[] = {
        {"nothing given", {}, std::nullopt, 3, 0},
        {"empty play options", {}, lib::twk_soundPlayOptions{}, 3, 0},
        {"play names a channel", {}, lib::twk_soundPlayOptions{.channel = 0}, 0, 0},
        {"play loops", {.loops = 2}, lib::twk_soundPlayOptions{.loops = -1}, 3, -1},
        {"descriptor's loops kept", {.loops = 2}, lib::twk_soundPlayOptions{.channel = 20}, 20, 2},
        {"descriptor names a channel", {.channel = 7, .loops = 1}, std::nullopt, 7, 1},
        {"play's channel wins", {.channel = 7}, lib::twk_soundPlayOptions{.channel = 9}, 9, 0},
        {"descriptor's channel kept", {.channel = 7}, lib::twk_soundPlayOptions{.loops = 3}, 7, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorder is shared by all cases and has to be emptied, while the rotation starts
        // again at 0 with each new controller.
        player->plays.clear();
        lib::twk_soundController sounds =
            make({{.id = "plain", .soundFilename = "a.wav"},
                  {.id = "tested", .soundFilename = "b.wav", .options = c.descriptor}});
        // These plays take channels 0, 1 and 2, so the tested one gets 3 if it draws from the
        // rotation.
        for (int i = 0; i < 3; ++i) {
            sounds.playSound("plain");
        }
        sounds.playSound("tested", c.play);
        sounds.playSound("plain");

        ASSERT_EQ(player->plays.size(), 5u);
        EXPECT_EQ(player->plays[3],
                  (Play{.file = "b.wav", .channel = c.channel, .loops = c.loops}));
        // A channel named on either side bypasses the rotation. The next plain play then gets 3;
        // otherwise 3 is taken and it gets 4.
        const bool tookRotation = !c.descriptor.channel && !(c.play && c.play->channel);
        EXPECT_EQ(player->plays[4].channel, tookRotation ? 4 : 3);

        // The stored descriptor is never changed by a play.
        sounds.playSound("tested");
        const lib::twk_soundPlayOptions& stored = sounds.sounds().at("tested").descriptor.options;
        EXPECT_EQ(stored.channel, c.descriptor.channel);
        EXPECT_EQ(stored.loops, c.descriptor.loops);
        EXPECT_EQ(player->plays.back().loops, c.descriptor.loops.value_or(0));
    }
}

// Replacement is checked both within the starting list and through a later loadSound. Loading
// takes no channel, so the two plays still get 0 and 1.
TEST_F(SoundControllerTest, ALaterDescriptorWithTheSameIdReplacesTheEarlier) {
    lib::twk_soundController sounds =
        make({{.id = "x", .soundFilename = "a.wav"},
              {.id = "y", .soundFilename = "c.wav"},
              {.id = "x", .soundFilename = "b.wav", .options = {.loops = 1}}});
    EXPECT_EQ(sounds.sounds().size(), 2u);
    sounds.playSound("x");
    EXPECT_TRUE(sounds.loadSound({.soundDescriptor = {.id = "y", .soundFilename = "a.wav"}}));
    sounds.playSound("y");

    EXPECT_EQ(player->plays, (std::vector<Play>{{.file = "b.wav", .channel = 0, .loops = 1},
                                                {.file = "a.wav", .channel = 1, .loops = 0}}));
}

TEST_F(SoundControllerTest, MissingFileIsALoggedErrorAndTheOthersStillLoad) {
    btw_test::LogCapture log;
    // The controller's own mixer without a device also checks that files are there.
    lib::twk_soundController sounds(
        {.soundDescriptors = {{.id = "a", .soundFilename = "a.wav"},
                              {.id = "gone", .soundFilename = "gone.wav"},
                              {.id = "c", .soundFilename = "c.wav"}},
         .resourceDirectory = dir.path});

    // Other kinds of log lines are allowed; just the errors are counted, and there must be exactly
    // one for the one missing file.
    std::vector<std::string> errors;
    for (const std::string& line : log.lines) {
        if (line.starts_with("ERROR: ")) {
            errors.push_back(line);
        }
    }
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("\"gone\""), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("gone.wav"), std::string::npos) << errors[0];
    EXPECT_NE(sounds.sounds().at("a").sound, nullptr);
    EXPECT_NE(sounds.sounds().at("c").sound, nullptr);
    // The id stays listed with a null sound, so at() still finds it and its descriptor is kept.
    EXPECT_EQ(sounds.sounds().at("gone").sound, nullptr);
    EXPECT_FALSE(sounds.loadSound({.soundDescriptor = {.id = "a", .soundFilename = "none.wav"}}));
    EXPECT_EQ(sounds.sounds().at("a").sound, nullptr);  // replaced all the same

    // Nothing to hear, and nothing breaks.
    sounds.playSound("gone");
    sounds.playSound("a");
    sounds.stopChannel(0);
}

// The game's nine effects, decoded by the mixer on SDL's dummy audio driver.
TEST(SoundControllerMixerTest, PlaysTheGamesEffectsOnTheMixer) {
    // The last argument 0 keeps a driver already chosen in the environment. This has to come
    // before the mixer is created, because SDL looks the driver up when audio starts.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const char* resources = std::getenv("BTW_RESOURCE_DIR");
    // The folder must be given by whoever runs the test; stopping here avoids building a path from
    // a null pointer.
    ASSERT_NE(resources, nullptr);
    platform::Audio audio;
    // A mixer without a device merely looks whether files exist, so decoding is tested only if one
    // was opened.
    ASSERT_TRUE(audio.hasDevice());

    // Capturing starts before the controller is built, as its constructor does the loading and
    // logging.
    btw_test::LogCapture log;
    const std::vector<lib::twk_soundDescriptor> descriptors =
        lib::twk_soundDescriptorsFrom(res::res_soundDescriptors());
    lib::twk_soundController sounds({.soundDescriptors = descriptors,
                                     .resourceDirectory = std::filesystem::path(resources),
                                     .player = std::make_shared<lib::twk_audioSoundPlayer>(audio)});
    // The message is evaluated only when the check fails, that is when there is a first line to
    // show.
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
    // Equal sizes also prove the ids distinct, since a repeated id would have replaced an entry.
    ASSERT_EQ(sounds.sounds().size(), descriptors.size());

    // Each plays, repeating until stopped, on the next channel of its own.
    int channel = 0;
    for (const lib::twk_soundDescriptor& descriptor : descriptors) {
        SCOPED_TRACE(descriptor.id);
        EXPECT_NE(sounds.sounds().at(descriptor.id).sound, nullptr);
        // Endless looping keeps the earlier sounds playing while the later ones start, so the
        // checks do not depend on how long an effect lasts.
        sounds.playSound(descriptor.id, lib::twk_soundPlayOptions{.loops = -1});
        EXPECT_TRUE(audio.isPlaying(channel));
        ++channel;
    }
    // The counter has now reached the number of descriptors, the first channel not yet used. A
    // refused play further down would have landed here.
    EXPECT_FALSE(audio.isPlaying(channel));

    // Switched off: the sounds playing go on, a new one does not start.
    sounds.setSoundEnabled(false);
    sounds.playSound(descriptors.front().id, lib::twk_soundPlayOptions{.loops = -1});
    EXPECT_FALSE(audio.isPlaying(channel));
    EXPECT_TRUE(audio.isPlaying(0));

    sounds.stopChannel(0);
    EXPECT_FALSE(audio.isPlaying(0));
    EXPECT_TRUE(audio.isPlaying(1));
    // Calling destroy a second time must be harmless. The mixer is declared before the controller
    // and therefore outlives it.
    sounds.destroy();
    sounds.destroy();
}

}  // namespace
