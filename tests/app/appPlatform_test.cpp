#include "app/appPlatform.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <string>

#include "platform/bitmap_font.h"
#include "platform/image.h"
#include "tests/support/tempFolder.h"

namespace {

namespace fs = std::filesystem;

TEST(AppPlatform, TheFoldersGoToTheFilesAndTheRuntimeAndTheServicesAreLive) {
    // Fonts are registered for the whole process: one left by an earlier test's boot would draw
    // the alert below in the game, where it waits for a press.
    platform::BitmapFonts::unregisterAll();
    TempFolder temp;
    const fs::path resources = temp.path / "resources";
    fs::create_directories(resources);
    SDL_Surface* dot = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(dot, nullptr);
    ASSERT_EQ(IMG_SavePNG(dot, (resources / "dot.png").c_str()), 0);
    SDL_FreeSurface(dot);

    app::appPlatform::Options options;
    options.resourceDir = resources;
    options.dataDir = temp.path / "data";
    options.headless = true;
    {
        app::appPlatform shell(options);
        EXPECT_EQ(platform::Runtime::current(), &shell.runtime());
        EXPECT_EQ(shell.files().path(platform::Directory::Resource), resources);
        EXPECT_EQ(shell.runtime().resourceDir(), resources.string());
        EXPECT_TRUE(fs::is_directory(temp.path / "data" / "documents"));
        EXPECT_EQ(shell.files().path(platform::Directory::Temporary), temp.path / "data" / "tmp");
        // Relative image paths are read from the resource folder.
        EXPECT_FALSE(platform::Image({"dot.png", 0, 0, std::nullopt}).isPlaceholder());
        // The densities of the image variants are the entry's display settings.
        EXPECT_EQ(shell.runtime().contentSettings().suffix2xFrom, 1.5);
        EXPECT_EQ(shell.runtime().contentSettings().suffix4xFrom, 3.5);

        // The HTTP client is polled by the frame loop: a request that fails at once is answered
        // in the next frame, without anyone calling poll().
        bool answered = false;
        shell.http().get("unknown-scheme://nowhere",
                         [&](const platform::HttpResult& result) { answered = result.isError; });
        EXPECT_FALSE(answered);
        shell.runtime().advanceFrames(1);
        EXPECT_TRUE(answered);

        // The mixer is open (the tests' dummy audio driver), and a headless alert never waits.
        EXPECT_TRUE(shell.audio().hasDevice());
        int button = -1;
        shell.native().alerts->showAlert({"Title", "Message", {"Yes", "No"}, 1},
                                         [&](int chosen) { button = chosen; });
        EXPECT_EQ(button, 1);
    }
    EXPECT_EQ(platform::Runtime::current(), nullptr);
}

}  // namespace
