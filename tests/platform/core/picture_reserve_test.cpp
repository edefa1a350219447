// The picture reserve of a runtime: file pictures stay for reuse after their last image goes,
// within the budget, oldest unused first out; a file written again is not served stale.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/image.h"
#include "platform/picture_reserve.h"
#include "platform/renderer.h"
#include "platform/runtime.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Three 10 x 10 pictures are 1,200 bytes: one more than the budget allows.
constexpr size_t kBudget = 1000;
constexpr size_t kPicture = 10 * 10 * 4;

struct PictureReserveTest : ::testing::Test {
    fs::path dir = fs::temp_directory_path() /
                   ("btw-reserve-" +
                    std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                    "-" + std::to_string(::getpid()));
    Runtime rt{[] {
        Runtime::Options o;
        o.clock = std::make_shared<VirtualClock>();
        o.headless = true;
        o.windowWidth = 320;
        o.windowHeight = 480;
        o.seed = 1;
        o.pictureReserveBytes = kBudget;
        return o;
    }()};

    PictureReserveTest() {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~PictureReserveTest() override { fs::remove_all(dir); }

    std::string png(const std::string& name, int w, int h, SDL_Color c) {
        const std::string file = (dir / name).string();
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a));
        EXPECT_EQ(IMG_SavePNG(s, file.c_str()), 0);
        SDL_FreeSurface(s);
        return file;
    }
    // Shows the file for one frame (so it is uploaded), then takes the image away again.
    std::weak_ptr<Picture> showOnce(const std::string& file) {
        auto image = std::make_shared<Image>(Image::Options{file, 40, 40, {}});
        rt.stage().insert(image);
        rt.advanceFrames(1);
        std::weak_ptr<Picture> picture = image->picture();
        image->removeSelf();
        return picture;
    }
};

TEST_F(PictureReserveTest, AnUnusedPictureIsReusedUntilTheBudgetNeedsItsRoom) {
    const std::string red = png("red.png", 10, 10, {255, 0, 0, 255});
    const std::string green = png("green.png", 10, 10, {0, 255, 0, 255});
    const std::string blue = png("blue.png", 10, 10, {0, 0, 255, 255});

    auto first = showOnce(red);
    ASSERT_FALSE(first.expired()) << "kept after its last image went";
    // Shown again: the same decoded picture and texture, and it draws as before.
    auto again = std::make_shared<Image>(Image::Options{red, 40, 40, {}});
    EXPECT_EQ(again->picture(), first.lock());
    rt.stage().insert(again);
    rt.advanceFrames(1);
    // (Drawn at 20 x 20 pixels on two frames in a row, it has a copy at that size besides.)
    EXPECT_EQ(rt.renderer().textureBytes() - rt.renderer().scaledCopyBytes(), kPicture);
    const Color shown = rt.renderer().readPixels().at(5, 5);  // inside the image's corner
    EXPECT_GT(shown.r, 0.9f);
    EXPECT_LT(shown.g, 0.1f);

    // Red stays in use while green and blue pass: the in-use one counts against the budget but
    // is never let go; the oldest unused one (green) makes room for blue.
    auto second = showOnce(green);
    EXPECT_FALSE(second.expired());
    auto third = showOnce(blue);
    EXPECT_FALSE(first.expired());
    EXPECT_TRUE(second.expired());
    EXPECT_FALSE(third.expired());
    EXPECT_EQ(rt.pictureReserve().bytes(), 2 * kPicture);
    EXPECT_LE(rt.pictureReserve().bytes(), kBudget);

    // Once red is unused too, it is the oldest (it was asked for before blue) and goes next.
    again->removeSelf();
    again.reset();
    auto fourth = showOnce(green);
    EXPECT_TRUE(first.expired());
    EXPECT_FALSE(third.expired());
    EXPECT_FALSE(fourth.expired());
    rt.advanceFrames(1);
    EXPECT_LE(rt.renderer().textureBytes() - rt.renderer().scaledCopyBytes(), kBudget);
}

TEST_F(PictureReserveTest, AFileWrittenAgainIsReadAgainAndItsOldPictureLetGo) {
    const std::string file = png("share.png", 10, 10, {255, 0, 0, 255});
    auto old = showOnce(file);
    ASSERT_FALSE(old.expired());
    png("share.png", 12, 10, {0, 0, 255, 255});  // another size: the file's state differs
    auto image = std::make_shared<Image>(Image::Options{file, 40, 40, {}});
    ASSERT_TRUE(image->picture());
    EXPECT_EQ(image->picture()->pixelWidth(), 12);
    EXPECT_TRUE(old.expired()) << "the stale picture is not kept";
    EXPECT_EQ(rt.pictureReserve().bytes(), 12u * 10 * 4);
}

}  // namespace
}  // namespace platform
