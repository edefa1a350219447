// Textures held by what uses them: decoded pixels go once uploaded, textures go with the last
// image of their picture (a font's atlas with its last text), and the renderer reports what it
// holds.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/bitmap_font.h"
#include "platform/bitmap_text.h"
#include "platform/image.h"
#include "platform/renderer.h"
#include "platform/runtime.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

struct TextureLife : ::testing::Test {
    fs::path dir = fs::temp_directory_path() /
                   ("btw-textures-" +
                    std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                    "-" + std::to_string(::getpid()));
    Runtime rt{[] {
        Runtime::Options o;
        o.clock = std::make_shared<VirtualClock>();
        o.headless = true;
        o.windowWidth = 320;
        o.windowHeight = 480;
        o.seed = 1;
        return o;
    }()};

    TextureLife() {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~TextureLife() override { fs::remove_all(dir); }

    std::string png(const std::string& name, int w, int h, SDL_Color c) {
        const std::string file = (dir / name).string();
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a));
        EXPECT_EQ(IMG_SavePNG(s, file.c_str()), 0);
        SDL_FreeSurface(s);
        return file;
    }
    // The textures of the pictures themselves, without the copies at their drawn size (those
    // are counted and released in scaled_copies_test.cpp).
    size_t pictureTextureBytes() {
        return rt.renderer().textureBytes() - rt.renderer().scaledCopyBytes();
    }
    std::shared_ptr<Image> show(const std::string& file) {
        Image::Options o;
        o.path = file;
        o.width = 40;
        o.height = 40;
        auto image = std::make_shared<Image>(o);
        rt.stage().insert(image);
        return image;
    }
};

TEST_F(TextureLife, AFilePictureFreesItsPixelsOnceUploadedAndReadsThemAgainWhenAsked) {
    auto image = show(png("green.png", 10, 20, SDL_Color{0, 255, 0, 255}));
    std::shared_ptr<Picture> picture = image->picture();
    ASSERT_TRUE(picture && picture->holdsPixels());
    rt.advanceFrames(1);
    EXPECT_FALSE(picture->holdsPixels());
    EXPECT_EQ(picture->pixelWidth(), 10);
    EXPECT_EQ(picture->pixelHeight(), 20);

    // A copy and a render target still get the pixels: decoded again from the file.
    EXPECT_EQ(picture->pixels().at(3, 3).g, 1.0f);
    RenderTarget::Options targetOptions;
    targetOptions.width = 40;
    targetOptions.height = 40;
    RenderTarget target(targetOptions);
    target.draw(*image, image->x() - 20, image->y() - 20);
    EXPECT_EQ(target.readPixels().at(20, 20).g, 1.0f);

    // A picture made in memory has nothing to read again and keeps its pixels.
    Pixels dot{1, 1, {255, 0, 0, 255}};
    image->setPicture(Picture::fromPixels(dot));
    rt.advanceFrames(1);
    EXPECT_TRUE(image->picture()->holdsPixels());
}

TEST_F(TextureLife, TexturesAreCountedOncePerPictureAndGoWithTheirLastImage) {
    const std::string file = png("blue.png", 10, 20, SDL_Color{0, 0, 255, 255});
    auto first = show(file);
    auto second = show(file);  // the same picture: one texture
    auto other = show(png("red.png", 4, 4, SDL_Color{255, 0, 0, 255}));
    EXPECT_EQ(first->picture(), second->picture());
    rt.advanceFrames(1);
    EXPECT_EQ(pictureTextureBytes(), 10u * 20 * 4 + 4 * 4 * 4);

    std::weak_ptr<Picture> shared = first->picture();
    first->removeSelf();
    first.reset();
    rt.advanceFrames(1);
    EXPECT_EQ(pictureTextureBytes(), 10u * 20 * 4 + 4 * 4 * 4);  // one user is left
    second->removeSelf();
    second.reset();
    EXPECT_TRUE(shared.expired());  // the file cache does not keep it
    rt.advanceFrames(1);
    EXPECT_EQ(pictureTextureBytes(), 4u * 4 * 4);
    other->removeSelf();
    other.reset();
    EXPECT_EQ(rt.renderer().textureBytes(), 0u);

    // Shown again, the file is read again.
    auto again = show(file);
    ASSERT_TRUE(again->picture());
    rt.advanceFrames(1);
    EXPECT_EQ(pictureTextureBytes(), 10u * 20 * 4);
}

// A registered font holds neither pixels nor a texture of its atlas until a text is drawn, and
// gives both up with its last text; a later text reads the file again and draws the same.
TEST_F(TextureLife, AFontAtlasIsReadWhenATextIsDrawnAndGoesWithItsLastText) {
    png("atlas.png", 16, 8, SDL_Color{255, 255, 255, 255});
    const nlohmann::json descriptor = {{"info", {{"size", 8}, {"file", "atlas.png"}}},
                                       {"common", {{"lineHeight", 8}, {"base", 8}}},
                                       {"chars",
                                        {{{"id", 65},
                                          {"x", 0},
                                          {"y", 0},
                                          {"width", 8},
                                          {"height", 8},
                                          {"xoffset", 0},
                                          {"yoffset", 0},
                                          {"xadvance", 8}}}}};
    std::ofstream(dir / "font.json") << descriptor.dump();
    ASSERT_TRUE(BitmapFonts::loadFont("lazyAtlas", dir / "font.json"));
    auto font = BitmapFonts::find("lazyAtlas");
    ASSERT_TRUE(font);
    EXPECT_FALSE(font->atlas()->holdsPixels());
    EXPECT_EQ(font->atlas()->pixelWidth(), 16);

    auto showText = [&] {
        BitmapText::Options o;
        o.fontId = "lazyAtlas";
        o.text = "AA";
        auto text = std::make_shared<BitmapText>(o);
        text->setPosition(100, 100);
        rt.stage().insert(text);
        rt.advanceFrames(1);
        return text;
    };
    auto text = showText();
    EXPECT_EQ(rt.renderer().textureBytes(), 16u * 8 * 4);
    std::weak_ptr<Picture> atlas = font->atlas();
    EXPECT_FALSE(atlas.lock()->holdsPixels());  // uploaded, then freed
    const Color drawn =
        rt.renderer().readPixels().at(static_cast<int>(100 * rt.pixelsPerContentUnit()),
                                      static_cast<int>(100 * rt.pixelsPerContentUnit()));

    text->removeSelf();
    text.reset();
    EXPECT_TRUE(atlas.expired());
    EXPECT_EQ(rt.renderer().textureBytes(), 0u);

    text = showText();
    EXPECT_EQ(rt.renderer().textureBytes(), 16u * 8 * 4);
    const Color again =
        rt.renderer().readPixels().at(static_cast<int>(100 * rt.pixelsPerContentUnit()),
                                      static_cast<int>(100 * rt.pixelsPerContentUnit()));
    EXPECT_EQ(again.r, drawn.r);
    EXPECT_GT(again.r, 0.5f);  // the glyph's white, not the black clear colour
    BitmapFonts::unregisterAll();
}

// Registering a font reads only its atlas's header: the size checks the glyphs, the pixels are
// not decoded (an atlas cut off after its header still registers, and fails only when drawn), and
// an atlas whose header is missing, damaged or larger than any picture the program decodes is
// refused with the file named.
TEST_F(TextureLife, AFontIsRegisteredFromItsAtlasHeaderAlone) {
    const std::string whole = png("whole.png", 16, 8, SDL_Color{255, 255, 255, 255});
    std::string bytes;
    {
        std::ifstream in(whole, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    auto write = [&](const std::string& name, const std::string& content) {
        std::ofstream(dir / name, std::ios::binary) << content;
    };
    write("cut.png", bytes.substr(0, 33));  // signature and header chunk, no pixel data
    std::string huge = bytes.substr(0, 33);
    huge[18] = 0x20;  // width 8,192 + 16
    write("huge.png", huge);
    write("text.png", "not a picture at all");
    struct Case {
        const char* atlas;
        int glyphRight;  // x + width of the one glyph
        bool registered;
    };
    const Case cases[] = {{"whole.png", 16, true}, {"cut.png", 16, true},
                          {"cut.png", 17, false},  {"huge.png", 8, false},
                          {"text.png", 8, false},  {"missing.png", 8, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.atlas) + " glyph to x " + std::to_string(c.glyphRight));
        const nlohmann::json descriptor = {{"info", {{"size", 8}, {"file", c.atlas}}},
                                           {"common", {{"lineHeight", 8}, {"base", 8}}},
                                           {"chars",
                                            {{{"id", 65},
                                              {"x", c.glyphRight - 8},
                                              {"y", 0},
                                              {"width", 8},
                                              {"height", 8},
                                              {"xoffset", 0},
                                              {"yoffset", 0},
                                              {"xadvance", 8}}}}};
        std::ofstream(dir / "font.json") << descriptor.dump();
        std::string error;
        auto font = BitmapFont::load(dir / "font.json", &error);
        ASSERT_EQ(font != nullptr, c.registered) << error;
        if (font) {
            EXPECT_EQ(font->atlas()->pixelWidth(), 16);
            EXPECT_EQ(font->atlas()->pixelHeight(), 8);
            EXPECT_FALSE(font->atlas()->holdsPixels());
        } else if (c.glyphRight <= 16) {
            EXPECT_NE(error.find(c.atlas), std::string::npos) << error;
        }
    }
}

}  // namespace
}  // namespace platform
