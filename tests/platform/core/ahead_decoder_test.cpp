// Pictures decoded ahead: the runtime's decoder decodes the program's own picture files on its
// threads while the screen that shows them is built, the frame after that makes their textures,
// and what is drawn is the same as when every file is decoded at once.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "platform/ahead_decoder.h"
#include "platform/image.h"
#include "platform/renderer.h"
#include "platform/runtime.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

fs::path testFolder(const char* what) {
    return fs::temp_directory_path() /
           ("btw-decoder-" + std::string(what) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
}

// A size x size picture, one colour per quarter, so a picture turned or shifted shows.
std::string writePng(const fs::path& file, int size) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_RGBA32);
    const SDL_Color quarters[] = {
        {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 128}};
    for (int q = 0; q < 4; ++q) {
        const SDL_Rect r{(q % 2) * size / 2, (q / 2) * size / 2, size / 2, size / 2};
        const SDL_Color c = quarters[q];
        SDL_FillRect(s, &r, SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a));
    }
    EXPECT_EQ(IMG_SavePNG(s, file.string().c_str()), 0);
    SDL_FreeSurface(s);
    return file.string();
}

// The file's first bytes only: its header holds, its pixels are missing.
void cutAfterHeader(const std::string& file) {
    std::string bytes;
    {
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes.substr(0, 40);
}

Runtime::Options runtimeOptions(const fs::path& resources, int threads) {
    Runtime::Options o;
    o.clock = std::make_shared<VirtualClock>();
    o.headless = true;
    o.windowWidth = 640;  // one pixel per content unit
    o.windowHeight = 960;
    o.seed = 1;
    o.resourceDir = resources.string();
    o.aheadDecoderThreads = threads;
    return o;
}

TEST(AheadDecoder, HandsOverTheSamePixelsWhoeverAsksFirst) {
    const fs::path dir = testFolder("pending");
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string file = writePng(dir / "quarters.png", 64);
    SDL_Surface* direct = decodePictureFile(file);
    ASSERT_NE(direct, nullptr);
    auto same = [&](SDL_Surface* s) {
        return s != nullptr && s->w == direct->w && s->h == direct->h &&
               s->format->format == SDL_PIXELFORMAT_RGBA32 &&
               std::memcmp(s->pixels, direct->pixels, static_cast<size_t>(direct->pitch) * 64) == 0;
    };
    {
        AheadDecoder none({});
        EXPECT_EQ(none.decode(file), nullptr);  // no threads: the caller decodes
    }
    AheadDecoder decoder({.threads = 2});
    // Decoded by a worker, then taken; and taken at once, whether a worker began or not.
    auto ahead = decoder.decode(file);
    decoder.waitIdle();
    EXPECT_TRUE(ahead->ready());
    SDL_Surface* first = ahead->take();
    EXPECT_TRUE(same(first));
    EXPECT_EQ(ahead->take(), nullptr);  // once only
    EXPECT_FALSE(ahead->ready());
    for (int i = 0; i < 8; ++i) {
        SDL_Surface* now = decoder.decode(file)->take();
        EXPECT_TRUE(same(now)) << i;
        SDL_FreeSurface(now);
    }
    // Files nobody waits for any more are not a leak (checked under the sanitizers), and a file
    // that does not decode gives null.
    for (int i = 0; i < 8; ++i) {
        decoder.decode(file);
    }
    cutAfterHeader(file);
    EXPECT_EQ(decoder.decode(file)->take(), nullptr);
    decoder.waitIdle();
    EXPECT_EQ(decoder.queued(), 0u);
    SDL_FreeSurface(first);
    SDL_FreeSurface(direct);
    fs::remove_all(dir);
}

// Within the resource folder an image is built from its file's header alone and its pixels are
// decoded meanwhile; its texture is made by the frame after the decode, before the image is on
// the stage. Outside it (downloads, saved pictures) a file is decoded at once, so a damaged one
// is a placeholder as before. Drawn, both ways give the same pixels as without a decoder.
TEST(AheadDecoder, ImagesOfTheResourcesAreDecodedAheadAndDrawTheSame) {
    const fs::path resources = testFolder("resources");
    const fs::path elsewhere = testFolder("elsewhere");
    for (const fs::path& d : {resources, elsewhere}) {
        fs::remove_all(d);
        fs::create_directories(d);
    }
    writePng(resources / "own.png", 64);
    writePng(resources / "damaged.png", 64);
    cutAfterHeader((resources / "damaged.png").string());
    const std::string outside = writePng(elsewhere / "saved.png", 64);
    writePng(elsewhere / "damaged.png", 64);
    cutAfterHeader((elsewhere / "damaged.png").string());

    auto drawn = [&](int threads) {
        Runtime rt(runtimeOptions(resources, threads));
        auto make = [](const std::string& path, float x) {
            auto image = std::make_shared<Image>(Image::Options{path, 32, 32, 1.0});
            image->setPosition(x, 40);
            return image;
        };
        auto own = make("own.png", 40);
        auto saved = make(outside, 100);
        auto damagedOwn = make("damaged.png", 160);
        auto damagedElsewhere = make((elsewhere / "damaged.png").string(), 100);
        EXPECT_TRUE(damagedElsewhere->isPlaceholder());
        EXPECT_EQ(saved->picture()->holdsPixels(), true);
        EXPECT_FALSE(own->isPlaceholder());
        EXPECT_FLOAT_EQ(own->width(), 32);
        if (threads > 0) {
            EXPECT_FALSE(own->picture()->holdsPixels());  // the header alone so far
            EXPECT_FALSE(damagedOwn->isPlaceholder());    // its header holds
            rt.aheadDecoder().waitIdle();
            EXPECT_TRUE(own->picture()->pixelsReady());
            rt.advanceFrames(1);  // nothing on the stage yet: the frame only uploads
            EXPECT_EQ(rt.renderer().textureBytes(), 64u * 64 * 4);
            EXPECT_FALSE(own->picture()->holdsPixels());  // uploaded, then freed
        }
        rt.stage().insert(own);
        rt.stage().insert(saved);
        rt.stage().insert(damagedOwn);  // draws nothing, and does not fail
        rt.advanceFrames(1);
        EXPECT_EQ(rt.renderer().textureBytes(), 2u * 64 * 64 * 4);
        return rt.renderer().readPixels();
    };
    const Pixels atOnce = drawn(0);
    const Pixels ahead = drawn(2);
    ASSERT_EQ(atOnce.rgba.size(), ahead.rgba.size());
    EXPECT_EQ(atOnce.rgba, ahead.rgba);
    EXPECT_EQ(ahead.at(30, 30).r, 1.0f);  // the red quarter of the own picture
    EXPECT_EQ(ahead.at(30, 30).g, 0.0f);
    EXPECT_EQ(ahead.at(90, 50).b, 1.0f);  // the blue one of the saved picture
    for (const fs::path& d : {resources, elsewhere}) {
        fs::remove_all(d);
    }
}

}  // namespace
}  // namespace platform
