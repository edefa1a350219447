#include "platform/picture_decoder.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/image.h"
#include "tests/support/headlessRuntime.h"
#include "tests/support/pictureFiles.h"
#include "tests/support/tempFolder.h"

namespace {

using platform::DecodedPicture;
using platform::PictureDecoder;

// A decode that waits until the test opens the gate, then decodes the file with SDL_image. It
// counts the files that reached it and tells when every copy of it is gone (the decoder's thread
// ended and freed what it held).
struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    int entered = 0;
    int copiesAlive = 0;

    void release() {
        std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }
    void waitUntilEntered(int n) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return entered >= n; });
    }
    void waitUntilLetGo() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return copiesAlive == 0; });
    }
    int enteredNow() {
        std::lock_guard lock(mutex);
        return entered;
    }
};

PictureDecoder::DecodeFunction gatedDecode(const std::shared_ptr<Gate>& gate) {
    struct Held {
        explicit Held(std::shared_ptr<Gate> g) : gate(std::move(g)) {
            std::lock_guard lock(gate->mutex);
            ++gate->copiesAlive;
        }
        ~Held() {
            std::lock_guard lock(gate->mutex);
            --gate->copiesAlive;
            gate->changed.notify_all();
        }
        std::shared_ptr<Gate> gate;
    };
    auto held = std::make_shared<Held>(gate);
    return [held](const std::string& file) -> SDL_Surface* {
        Gate& g = *held->gate;
        {
            std::unique_lock lock(g.mutex);
            ++g.entered;
            g.changed.notify_all();
            g.changed.wait(lock, [&g] { return g.open; });
        }
        return IMG_Load(file.c_str());
    };
}

class PictureDecoderTest : public ::testing::Test {
  protected:
    std::string write(const std::string& name, const std::string& bytes) {
        const auto path = tmp.path / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }
    TempFolder tmp;
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
};

// The frames go on while a picture is decoded; its picture arrives in a later frame, the same
// pixels a decode on the spot gives, and it can let go of its pixels once they are uploaded.
TEST_F(PictureDecoderTest, FramesGoOnWhileAPictureDecodesAndItArrivesInALaterFrame) {
    const std::string file = write("big.png", btw_test::encodedPicture(1200, 800));
    btw_test::HeadlessRuntime h;
    PictureDecoder decoder({.decodeFile = gatedDecode(gate)});
    decoder.attach(h.runtime);
    std::optional<DecodedPicture> got;
    decoder.decode(file, 1200, 800, [&](const DecodedPicture& d) { got = d; });
    gate->waitUntilEntered(1);
    h.runtime.advanceFrames(30);  // the decode is held up: every frame returns without it
    EXPECT_FALSE(got);
    EXPECT_EQ(decoder.pendingCount(), 1u);

    gate->release();
    decoder.detach();
    for (int i = 0; i < 100 && !got; ++i) {
        decoder.poll(100);
    }
    ASSERT_TRUE(got);
    ASSERT_TRUE(got->picture) << got->errorText;
    EXPECT_EQ(got->picture->pixelWidth(), 1200);
    EXPECT_EQ(got->picture->pixelHeight(), 800);
    EXPECT_EQ(got->picture->pixels().rgba, platform::decodeImageFile(file)->pixels().rgba);
    EXPECT_TRUE(got->picture->releasePixels()) << "read again from its file when asked";
    EXPECT_EQ(got->picture->pixels().width, 1200);
}

// A file is judged by its header before any decode: what is no picture, or declares more than
// the asked bound or than any picture of the program, never reaches the decoder's thread. What
// passes the header but does not decode fails too. Every answer comes from a poll, not at once.
TEST_F(PictureDecoderTest, HeadersAreJudgedFirstAndFailuresAreToldFromAPoll) {
    gate->release();
    PictureDecoder decoder({.decodeFile = gatedDecode(gate)});
    std::string truncated = btw_test::encodedPicture(64, 64);
    truncated.resize(truncated.size() / 2);
    struct Case {
        std::string name, bytes;
        long bound;
        std::string why;
    };
    const std::vector<Case> cases = {
        {"text.png", "<html>not found</html>", 100, "not a PNG or JPEG picture"},
        {"wide.png", btw_test::encodedPicture(101, 10), 100,
         "101 x 10 pixels, more than 100 x 100"},
        {"bomb.png", btw_test::pngHeaderClaiming(16384, 16384), 1 << 20,
         "16384 x 16384 pixels, more than 4096 x 4096"},
        {"cut.png", truncated, 100, "its pixels do not decode"},
        {"fine.jpg", btw_test::encodedPicture(100, 60, true), 100, ""},
    };
    std::map<std::string, DecodedPicture> got;
    for (const Case& c : cases) {
        decoder.decode(write(c.name, c.bytes), c.bound, c.bound,
                       [&got, name = c.name](const DecodedPicture& d) { got[name] = d; });
    }
    EXPECT_TRUE(got.empty());
    for (int i = 0; i < 100 && decoder.pendingCount() > 0; ++i) {
        decoder.poll(100);
    }
    for (const Case& c : cases) {
        ASSERT_EQ(got.count(c.name), 1u) << c.name;
        EXPECT_EQ(got[c.name].picture == nullptr, !c.why.empty()) << c.name;
        EXPECT_EQ(got[c.name].errorText.substr(0, c.why.size()), c.why) << c.name;
    }
    EXPECT_EQ(got["fine.jpg"].picture->pixelWidth(), 100);
    EXPECT_EQ(gate->enteredNow(), 2) << "only the two whose header passed were decoded";
}

// A cancelled request, or one whose scope is gone, is never answered; the decoder's end waits for
// no decode: its thread finishes the one it is on, drops it and lets go of everything.
TEST_F(PictureDecoderTest, CancelledAndOrphanedRequestsAreDroppedAndTheEndWaitsForNoDecode) {
    const std::string a = write("a.png", btw_test::encodedPicture(40, 40));
    const std::string b = write("b.png", btw_test::encodedPicture(40, 40));
    int calls = 0;
    {
        PictureDecoder decoder({.decodeFile = gatedDecode(gate)});
        auto owner = std::make_unique<platform::Scope>();
        decoder.decode(
            a, 40, 40, [&](const DecodedPicture&) { ++calls; }, owner.get());
        const auto second = decoder.decode(b, 40, 40, [&](const DecodedPicture&) { ++calls; });
        gate->waitUntilEntered(1);
        owner.reset();
        EXPECT_TRUE(decoder.cancel(second));
        EXPECT_FALSE(decoder.cancel(second));
        decoder.poll();
        EXPECT_EQ(decoder.pendingCount(), 0u);
        decoder.decode(a, 40, 40, [&](const DecodedPicture&) { ++calls; });
        // Destroyed with a decode held up inside its thread.
    }
    gate->release();
    gate->waitUntilLetGo();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(gate->enteredNow(), 1) << "the requests queued behind it were dropped undecoded";
}

}  // namespace
