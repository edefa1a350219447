// Picture files are judged by their header before a pixel is decoded; a picture's opaque area
// (a hit area) is the box of its pixels at least an eighth opaque.
#include "platform/image.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/renderer.h"
#include "platform/runtime.h"
#include "tests/support/pictureFiles.h"
#include "tests/support/tempFolder.h"

namespace {

TEST(ImageFileHeader, SizesComeFromTheHeaderAndBombsAreNeverDecoded) {
    TempFolder folder;
    platform::Runtime rt{[] {
        platform::Runtime::Options o;
        o.clock = std::make_shared<platform::VirtualClock>();
        o.headless = true;
        o.windowWidth = 160;
        o.windowHeight = 240;
        return o;
    }()};
    struct Case {
        const char* name;
        std::string bytes;
        // Kept apart from shown, because a header can be readable and its picture still be
        // refused, as at 4097 x 1.
        std::optional<std::pair<long, long>> size;  // what the header says; none: unreadable
        bool shown;                                 // an Image of it holds a picture
    };
    const std::string png = btw_test::encodedPicture(5, 3);
    // In a PNG the width takes bytes 16 to 19 and the height bytes 20 to 23, so the cut at 20
    // bytes leaves the size incomplete.
    const Case cases[] = {
        {"png", png, {{5, 3}}, true},
        {"jpeg", btw_test::encodedPicture(7, 2, true), {{7, 2}}, true},
        {"the largest side allowed", btw_test::encodedPicture(4096, 1), {{4096, 1}}, true},
        {"one pixel wider", btw_test::encodedPicture(4097, 1), {{4097, 1}}, false},
        {"a small file claiming 16384 x 16384",
         btw_test::pngHeaderClaiming(16384, 16384),
         {{16384, 16384}},
         false},
        {"a cut-off header", png.substr(0, 20), std::nullopt, false},
        {"not a picture", "<html>sign in</html>", std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.empty());
        // Each case overwrites the same file, so a result remembered by path would show up as the
        // previous picture's. The name has no extension, which leaves the bytes to tell the
        // format.
        folder.write("picture", c.bytes);
        const std::string file = (folder / "picture").string();
        const auto header = platform::readImageFileHeader(file);
        // Has to stop the test on a mismatch, since the size is read below whenever there is a
        // header.
        ASSERT_EQ(header.has_value(), c.size.has_value());
        if (header) {
            EXPECT_EQ(header->width, c.size->first);
            EXPECT_EQ(header->height, c.size->second);
        }
        platform::Image::Options options;
        options.path = file;
        options.width = 10;
        options.height = 10;
        // The three ways of judging a file must agree; an empty message from checkImageFile means
        // it is accepted.
        EXPECT_EQ(!platform::Image(options).isPlaceholder(), c.shown);
        EXPECT_EQ(platform::isDecodableImage(file), c.shown);
        EXPECT_EQ(platform::checkImageFile(file, 4096, 4096).empty(), c.shown);
    }
    // Within the header's limits, a picture larger than asked for is refused by its header.
    folder.write("picture", png);
    // The picture is 5 x 3: its height fits and its width does not, so one side over the limit is
    // enough.
    EXPECT_NE(platform::checkImageFile((folder / "picture").string(), 4, 4), "");
}

// Alpha maps, a row a string: '.' none, 'e' 31 (just short of an eighth), 'E' 32, 'x' 255.
TEST(OpaqueArea, IsTheBoxOfThePixelsAtLeastAnEighthOpaque) {
    struct Case {
        const char* name;
        std::vector<std::string> alpha;
        std::optional<platform::Bounds> area;
    };
    // Areas are fractions of the picture, with the far edge one past the last pixel. Column 2 of 5
    // gives 2/5..3/5 = 0.4..0.6, and row 1 of 3 gives 1/3..2/3. In the widening case rows 0 to 2
    // of 4 give 0..0.75.
    const Case cases[] = {
        {"nothing drawn", {".....", ".....", "....."}, std::nullopt},
        {"faint everywhere", {"eeeee", "eeeee", "eeeee"}, std::nullopt},
        {"one pixel at the threshold",
         {".....", "..E..", "....."},
         {{0.4f, 1 / 3.f, 0.6f, 2 / 3.f}}},
        {"later rows widen the first row's box",
         {"..x..", "x....", "....x", "....."},
         {{0, 0, 1, 0.75f}}},
        {"empty rows above, between and below",
         {".....", "...x.", ".....", ".x...", "....."},
         {{0.2f, 0.2f, 0.8f, 0.8f}}},
        {"a faint ring around an opaque middle",
         {"eeeee", "e.x.e", "eeeee"},
         {{0.4f, 1 / 3.f, 0.6f, 2 / 3.f}}},
        {"one opaque pixel alone", {"x"}, {{0, 0, 1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::Pixels pixels;
        // Taken from the first row, so the rows of a case must be equally long or the bytes would
        // not match the size.
        pixels.width = static_cast<int>(c.alpha[0].size());
        pixels.height = static_cast<int>(c.alpha.size());
        for (const std::string& row : c.alpha) {
            for (const char a : row) {
                // An eighth of 255 is 31.875, so 32 is the first whole value that reaches it.
                const uint8_t alpha = a == 'x' ? 255 : a == 'E' ? 32 : a == 'e' ? 31 : 0;
                // Even transparent pixels get the same colour, so only alpha can decide the area.
                pixels.rgba.insert(pixels.rgba.end(), {200, 100, 50, alpha});
            }
        }
        const auto picture = platform::Picture::fromPixels(pixels);
        ASSERT_NE(picture, nullptr);
        const std::optional<platform::Bounds> area = platform::opaqueArea(*picture);
        ASSERT_EQ(area.has_value(), c.area.has_value());
        if (area) {
            EXPECT_FLOAT_EQ(area->xMin, c.area->xMin);
            EXPECT_FLOAT_EQ(area->yMin, c.area->yMin);
            EXPECT_FLOAT_EQ(area->xMax, c.area->xMax);
            EXPECT_FLOAT_EQ(area->yMax, c.area->yMax);
        }
    }
}

}  // namespace
