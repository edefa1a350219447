// A particle stack draws from its picture's radial profile. A picture of the program's files has
// freed its pixels once its texture is made, so the profile is read while the pixels are decoded
// ahead (on the decoder's thread) and kept for the run: no frame decodes the file again for it.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/ahead_decoder.h"
#include "platform/image.h"
#include "platform/particle_layers.h"
#include "platform/pictures_ahead.h"
#include "platform/radial_profile.h"
#include "platform/runtime.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// A round picture file: a glow fading from the centre, or a ring.
void writeRoundPng(const fs::path& file, bool ring) {
    const int size = 48;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double r = std::hypot(x + 0.5 - size / 2.0, y + 0.5 - size / 2.0) / (size / 2.0);
            const double a =
                ring ? std::max(0.0, 1 - std::fabs(r - 0.8) * 8) : std::max(0.0, 1 - r);
            auto* p = static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4;
            p[0] = 250;
            p[1] = static_cast<Uint8>(120 + 100 * r);
            p[2] = ring ? 200 : 60;
            p[3] = static_cast<Uint8>(std::lround(a * 230));
        }
    }
    ASSERT_EQ(IMG_SavePNG(s, file.string().c_str()), 0);
    SDL_FreeSurface(s);
}

// The profile read straight from the file's pixels.
RadialProfile profileOfFile(const fs::path& file) {
    SDL_Surface* s = decodePictureFile(file.string());
    EXPECT_NE(s, nullptr);
    RadialProfile p = s ? RadialProfile::read(*s) : RadialProfile{};
    SDL_FreeSurface(s);
    return p;
}

TEST(RadialProfiles, AProfileReadAheadSparesTheFrameItsDecoding) {
    const fs::path dir = fs::temp_directory_path() / "btw-radial-profiles";
    fs::remove_all(dir);
    fs::create_directories(dir);
    writeRoundPng(dir / "glow.png", false);
    writeRoundPng(dir / "ring.png", true);
    RadialProfiles::shared().clear();

    Runtime::Options o;
    o.clock = std::make_shared<VirtualClock>();
    o.headless = true;
    o.windowWidth = 640;
    o.windowHeight = 960;
    o.resourceDir = dir.string();
    o.aheadDecoderThreads = 2;
    Runtime rt(o);
    // The glow is declared as a round picture, the ring as a plain one.
    PicturesAhead::Options declared;
    declared.runtime = &rt;
    declared.files = {"ring.png"};
    declared.radialPictures = {"glow.png"};
    PicturesAhead ahead(declared);
    ASSERT_EQ(ahead.pictures().size(), 2u);
    const std::shared_ptr<Picture> ring = ahead.pictures()[0];
    const std::shared_ptr<Picture> glow = ahead.pictures()[1];
    rt.aheadDecoder().waitIdle();
    rt.advanceFrames(1);  // the textures are made and the pixels freed
    ASSERT_FALSE(glow->holdsPixels());
    ASSERT_FALSE(ring->holdsPixels());

    // A stack of the glow decodes nothing; one of the ring, whose profile was not read ahead,
    // has to decode its file again.
    const RadialParticleStack glowStack(glow, 200);
    EXPECT_FALSE(glow->holdsPixels());
    const RadialParticleStack ringStack(ring, 200, true);
    EXPECT_TRUE(ring->holdsPixels());

    // The profiles kept are those of the files' pixels.
    const auto keptGlow = RadialProfiles::shared().of(*glow);
    ASSERT_NE(keptGlow, nullptr);
    const RadialProfile glowPixels = profileOfFile(dir / "glow.png");
    EXPECT_EQ(keptGlow->bytes, glowPixels.bytes);
    EXPECT_EQ(keptGlow->innerReach, glowPixels.innerReach);
    EXPECT_GT(keptGlow->bytes.size(), 20u);
    const auto keptRing = RadialProfiles::shared().of(*ring);
    ASSERT_NE(keptRing, nullptr);
    EXPECT_EQ(keptRing->bytes, profileOfFile(dir / "ring.png").bytes);
    EXPECT_EQ(RadialProfiles::shared().size(), 2u);

    // A file written again since is read again, not served the old profile.
    const auto before = fs::last_write_time(dir / "glow.png");
    fs::copy_file(dir / "ring.png", dir / "glow.png", fs::copy_options::overwrite_existing);
    fs::last_write_time(dir / "glow.png", before + std::chrono::seconds(2));
    const auto again = RadialProfiles::shared().of(*glow);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->bytes, keptRing->bytes);
    EXPECT_EQ(again->innerReach, keptRing->innerReach);
    EXPECT_NE(again->bytes, glowPixels.bytes);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace platform
