// Picture files are judged by their header before a pixel is decoded.
#include "platform/image.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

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
        std::optional<std::pair<long, long>> size;  // what the header says; none: unreadable
        bool shown;                                 // an Image of it holds a picture
    };
    const std::string png = btw_test::encodedPicture(5, 3);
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
        folder.write("picture", c.bytes);
        const std::string file = (folder / "picture").string();
        const auto header = platform::readImageFileHeader(file);
        ASSERT_EQ(header.has_value(), c.size.has_value());
        if (header) {
            EXPECT_EQ(header->width, c.size->first);
            EXPECT_EQ(header->height, c.size->second);
        }
        platform::Image::Options options;
        options.path = file;
        options.width = 10;
        options.height = 10;
        EXPECT_EQ(!platform::Image(options).isPlaceholder(), c.shown);
        EXPECT_EQ(platform::isDecodableImage(file), c.shown);
        EXPECT_EQ(platform::checkImageFile(file, 4096, 4096).empty(), c.shown);
    }
    // Within the header's limits, a picture larger than asked for is refused by its header.
    folder.write("picture", png);
    EXPECT_NE(platform::checkImageFile((folder / "picture").string(), 4, 4), "");
}

}  // namespace
