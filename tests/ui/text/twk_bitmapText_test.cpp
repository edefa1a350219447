/*
 * Checks what a bitmap text makes of its options: font registration, scaling, measuring,
 * alignment, wrapping, colours and the pixels finally drawn, with a short look at system-font text
 * at the end. Expected values are worked out in the tests from the tiny font's metrics or from the
 * descriptor files on disk, then compared with what the text reports. The fixture registers just
 * the tiny font, so tests on the configured fonts must call registerConfiguredFonts() before they
 * create a text. The drawing tests put the text on the stage, run a frame and read the renderer's
 * pixels back.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <numbers>

#include "platform/bitmap_text.h"
#include "tests/support/logCapture.h"
#include "tests/ui/text/text_fixture.h"
#include "ui/twk_bitmapText.h"
#include "ui/twk_text.h"

namespace uitest {
namespace {

using ui::twk_bitmapText;

// Options not set here keep their defaults, including centred flow and origin. At the default size
// the scale is 1, so font units and content units are the same.
twk_bitmapText::Options tinyText(std::string text, double fontSize = kTinySize) {
    twk_bitmapText::Options o;
    o.text = std::move(text);
    o.fontId = "tiny";
    o.fontSize = fontSize;
    return o;
}

nlohmann::json readDescriptor(const std::string& id) {
    std::ifstream in(resourceDir() + "/assets/bitmapFonts/font_" + id + ".json");
    // With exceptions off, a missing or malformed file gives a discarded value instead of a throw
    // from the parser. The test then fails at its first key lookup.
    return nlohmann::json::parse(in, nullptr, false);
}

using BitmapTextTest = UiTest;

TEST_F(BitmapTextTest, RegistersEveryConfiguredFontFromItsDescriptor) {
    ASSERT_TRUE(registerConfiguredFonts());
    ASSERT_EQ(globals.bitmapFonts.size(), 4u);
    for (const auto& [id, entry] : globals.bitmapFonts) {
        SCOPED_TRACE(id);
        const auto font = platform::BitmapFonts::find(id);
        ASSERT_NE(font, nullptr);
        const nlohmann::json d = readDescriptor(id);
        EXPECT_EQ(font->size(), entry.size);
        EXPECT_EQ(font->lineHeight(), d["common"]["lineHeight"].get<int>());
        EXPECT_EQ(font->base(), d["common"]["base"].get<int>());
        EXPECT_EQ(font->glyphCount(), 95u);
        ASSERT_NE(font->atlas(), nullptr);
        EXPECT_EQ(font->atlas()->pixelWidth(), d["common"]["scaleW"].get<int>());
        // The descriptor lists its characters in code order from 32, so the index is the code
        // minus 32, for example 40 for H. The three codes are the first, one from the middle and
        // the last: 32 to 126 makes the 95 glyphs counted above.
        for (int code : {32, int('H'), 126}) {
            const auto& c = d["chars"][code - 32];
            const platform::BitmapGlyph* g = font->glyph(uint32_t(code));
            ASSERT_NE(g, nullptr) << code;
            EXPECT_EQ(g->x, c["x"].get<int>());
            EXPECT_EQ(g->width, c["width"].get<int>());
            EXPECT_EQ(g->yoffset, c["yoffset"].get<int>());
            EXPECT_EQ(g->xadvance, c["xadvance"].get<int>());
        }
        // The codes just outside either end must give null and not a neighbouring glyph.
        EXPECT_EQ(font->glyph(31), nullptr);
        EXPECT_EQ(font->glyph(127), nullptr);
    }
}

TEST_F(BitmapTextTest, AFontThatCannotBeReadIsReportedAndLeftUnregistered) {
    btw_test::LogCapture logs{btw_test::kBothLogs};
    // Works on a copy of the configured fonts with two bad entries added, so the good ones show
    // that one failure does not stop the rest from being registered.
    std::map<std::string, res::BitmapFont> fonts = globals.bitmapFonts;
    fonts["broken"] = {
        .id = "broken", .charsetType = "GLYPH_DESIGNER", .dataFile = "font_none", .size = 64};
    fonts["strip"] = {.id = "strip", .charsetType = "DEFAULT", .dataFile = "", .size = 64};
    // The result is false as soon as some font fails, even though the others are registered and
    // usable.
    EXPECT_FALSE(ui::twk_bitmapText::registerFonts(fonts, globals.paths.bitmapFonts, false));
    EXPECT_EQ(platform::BitmapFonts::find("broken"), nullptr);
    EXPECT_EQ(platform::BitmapFonts::find("strip"), nullptr);
    EXPECT_NE(platform::BitmapFonts::find("defaultNormal_medium"), nullptr);
    EXPECT_EQ(logs.containing("font_none.json"), 2u);  // the renderer's line and the module's
    EXPECT_EQ(logs.containing("unsupported charsetType \"DEFAULT\""), 1u);

    // A descriptor whose glyph lies outside its atlas is refused.
    nlohmann::json bad = tinyDescriptor();
    // Entry 1 is A, 10 pixels wide. Moved to x 60 it would end at 70, past the atlas width of 64.
    bad["chars"][1]["x"] = 60;
    std::string error;
    EXPECT_EQ(platform::BitmapFont::fromDescriptor(bad, tinyAtlas(), &error), nullptr);
    EXPECT_NE(error.find("outside the atlas"), std::string::npos) << error;
}

TEST_F(BitmapTextTest, ScaleIsTheSizeOverTheNativeSize) {
    ASSERT_TRUE(registerConfiguredFonts());
    // The cases imply native sizes of 64, 256 and 128 pixels: 156 / 256 = 0.609375 and 96 / 128 =
    // 0.75. Dividing by a power of two is exact in binary, so no tolerance is needed.
    const struct {
        const char* fontId;
        double fontSize;
        double scale;
    } cases[] = {
        {"defaultNormal_medium", 32, 0.5},           {"defaultNormal_medium", 34, 0.53125},
        {"defaultNormal_extraLarge", 156, 0.609375}, {"letterTile_medium", 72, 1.125},
        {"defaultNormal_large", 96, 0.75},
    };
    for (const auto& c : cases) {
        twk_bitmapText::Options o;
        o.fontId = c.fontId;
        o.fontSize = c.fontSize;
        twk_bitmapText text(o);
        EXPECT_DOUBLE_EQ(text.xScale(), c.scale) << c.fontId << " " << c.fontSize;
        EXPECT_DOUBLE_EQ(text.yScale(), c.scale) << c.fontId << " " << c.fontSize;
    }
}

TEST_F(BitmapTextTest, OnlyAFontIdShowsThePlaceholderCentredOnTheOrigin) {
    ASSERT_TRUE(registerConfiguredFonts());
    twk_bitmapText::Options o;
    o.fontId = "defaultNormal_medium";
    auto text = std::make_shared<twk_bitmapText>(o);
    runtime.stage().insert(text);
    EXPECT_EQ(text->text(), "ENTER TEXT HERE");
    EXPECT_EQ(text->numCharacters(), 15u);
    EXPECT_FLOAT_EQ(text->xScale(), 0.5f);
    const platform::Bounds b = text->contentBounds();
    // Equal distances on both sides of zero mean that the block is centred on the text's position,
    // which is the default origin on both axes.
    EXPECT_NEAR(b.xMin, -b.xMax, 1e-3);
    EXPECT_NEAR(b.yMin, -b.yMax, 1e-3);
    EXPECT_NEAR(b.height(), 74 * 0.5, 1e-3);  // one line of the 64-pixel font
    EXPECT_GT(b.width(), 100);
}

TEST_F(BitmapTextTest, LinesMeasureTheirAdvancesWithSpacingAndKerning) {
    const int a = tiny('A').xadvance, b = tiny('B').xadvance, w = tiny('W').xadvance,
              space = tiny(' ').xadvance;
    // With advances of 12 for A, 10 for B, 16 for W and 6 for the space, "AB" measures 12 - 3 + 10
    // = 19 and "WAB" 35. "A B" is 28, because the space between the letters keeps the kerning pair
    // from applying. Empty text still counts as one line of full height and no width.
    const struct {
        const char* text;
        double charSpacing;
        int width;
    } cases[] = {
        {"A", 0, a},
        {"AB", 0, a + kTinyKernAB + b},  // the one kerned pair
        {"BA", 0, b + a},
        {"WAB", 0, w + a + kTinyKernAB + b},
        {"A B", 0, a + space + b},
        {"AB", 4, a + kTinyKernAB + 4 + b},  // spacing between characters, not after the last
        {"", 0, 0},
    };
    for (const auto& c : cases) {
        auto o = tinyText(c.text);
        // Cases with no spacing leave the option unset, so they also cover its default.
        if (c.charSpacing != 0) {
            o.charSpacing = c.charSpacing;
        }
        twk_bitmapText text(o);
        SCOPED_TRACE(c.text);
        ASSERT_EQ(text.numLines(), 1u);
        EXPECT_FLOAT_EQ(text.lineWidth(0), float(c.width));
        EXPECT_FLOAT_EQ(text.width(), float(c.width));
        EXPECT_FLOAT_EQ(text.height(), float(kTinyLineHeight));
    }
}

TEST_F(BitmapTextTest, LinesStackByLineHeightAndAlignWithinTheBlock) {
    // "WAB" over "A": the block is the wider line; the flow places the shorter one.
    const float wide =
        float(tiny('W').xadvance + tiny('A').xadvance + kTinyKernAB + tiny('B').xadvance);
    const float narrow = float(tiny('A').xadvance);
    // "WAB" is 35 wide and "A" 12, so centred flow starts the second line at (35 - 12) / 2 = 11.5.
    // A centred origin moves the block's corner to -17.5 and, with a height of 30 + 6 + 30 = 66,
    // to -33.
    const struct {
        const char* name;
        platform::TextFlow flow;
        twk_bitmapText::OriginX originX;
        twk_bitmapText::OriginY originY;
        float secondLineStart;  // pen of "A" on line two, relative to the block's left edge
        float blockLeft, blockTop;
    } cases[] = {
        {"left flow, left top", platform::TextFlow::Left, twk_bitmapText::OriginX::left,
         twk_bitmapText::OriginY::top, 0, 0, 0},
        {"centred flow, left top", platform::TextFlow::Center, twk_bitmapText::OriginX::left,
         twk_bitmapText::OriginY::top, (wide - narrow) / 2, 0, 0},
        {"left flow, centre", platform::TextFlow::Left, twk_bitmapText::OriginX::center,
         twk_bitmapText::OriginY::center, 0, -wide / 2, -(2 * kTinyLineHeight + 6) / 2.0f},
        {"centred flow, centre top", platform::TextFlow::Center, twk_bitmapText::OriginX::center,
         twk_bitmapText::OriginY::top, (wide - narrow) / 2, -wide / 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto o = tinyText("WAB\nA");
        o.textFlow = c.flow;
        o.originX = c.originX;
        o.originY = c.originY;
        o.lineSpacing = 6;
        twk_bitmapText text(o);
        ASSERT_EQ(text.numLines(), 2u);
        EXPECT_FLOAT_EQ(text.width(), wide);
        EXPECT_FLOAT_EQ(text.height(), 2 * kTinyLineHeight + 6);
        const auto& chars = text.characters();
        ASSERT_EQ(chars.size(), 4u);
        const TinyGlyph& g = tiny('A');
        // The line break produces no character of its own, so index 3 is the A of the second line.
        // Lines are numbered from 0.
        const auto& second = chars[3];
        EXPECT_EQ(second.line, 1);
        // The rest position is the centre of the glyph's box, not its pen position. In the first
        // case that is 1 + 10 / 2 = 6 across and 30 + 6 + 4 + 20 / 2 = 50 down.
        EXPECT_FLOAT_EQ(second.restX, c.blockLeft + c.secondLineStart + g.xoffset + g.width / 2.0f);
        EXPECT_FLOAT_EQ(second.restY,
                        c.blockTop + kTinyLineHeight + 6 + g.yoffset + g.height / 2.0f);
        const TinyGlyph& first = tiny('W');
        EXPECT_FLOAT_EQ(chars[0].restX, c.blockLeft + first.xoffset + first.width / 2.0f);
    }
}

TEST_F(BitmapTextTest, WrappingBreaksAtSpacesAndKeepsEveryLineWithinTheWidth) {
    // Screen wrap width 60 at size 64 (scale 2): 30 font units; "A" is 12 and a space 6.
    auto o = tinyText("A A A AB WBW", 64);
    o.wrapWidth = 60;
    twk_bitmapText text(o);
    ASSERT_TRUE(text.options().wrapWidth);
    // The option is given in screen units, but the text keeps it divided by its scale, so reading
    // it back gives font units.
    EXPECT_FLOAT_EQ(*text.options().wrapWidth, 30);
    // "A A" is 30 wide and fits; "AB" (19) goes alone as "A AB" would be 37; the word "WBW"
    // (42) is wider than the line and breaks between its characters, as many as fit.
    std::vector<std::string> lines(text.numLines());
    // The lines are rebuilt from the characters' line numbers. A space at which a line breaks
    // leaves no character behind, or the first line would read "A A" with a trailing space.
    for (const auto& c : text.characters()) {
        lines[size_t(c.line)] += char(c.code);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"A A", "A", "AB", "WB", "W"}));
    // The first line is exactly 30 wide, so a line that just reaches the limit must still be
    // accepted.
    for (size_t l = 0; l < text.numLines(); ++l) {
        EXPECT_LE(text.lineWidth(l), 30.0f) << l;
    }
    EXPECT_LE(text.contentBounds().width(), 60.0f);

    // setWrapWidth is in the text's own units.
    text.setWrapWidth(100);
    // At 100 units, adding a space and "WBW" to the first line would take 73 + 6 + 42 = 121, so
    // the last word moves down whole and is no longer split.
    EXPECT_EQ(text.numLines(), 2u);  // "A A A AB" (73) and "WBW" (42)
}

TEST_F(BitmapTextTest, WrapWidthOnScreenBecomesFontUnitsOfTheUnscaledText) {
    ASSERT_TRUE(registerConfiguredFonts());
    twk_bitmapText::Options o;
    o.fontId = "defaultNormal_medium";
    o.fontSize = 32;
    o.wrapWidth = 600;
    o.text =
        "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG AND KEEPS RUNNING FAR AWAY FROM HOME "
        "UNTIL THE SUN GOES DOWN";
    twk_bitmapText text(o);
    ASSERT_TRUE(text.options().wrapWidth);
    // At size 32 the 64-pixel font has a scale of 0.5, so 600 units on screen hold 600 / 0.5 =
    // 1200 font units.
    EXPECT_FLOAT_EQ(*text.options().wrapWidth, 1200);
    ASSERT_GE(text.numLines(), 2u);
    const auto font = platform::BitmapFonts::find("defaultNormal_medium");
    const float space = float(font->glyph(' ')->xadvance);
    // Each line is within 1200 units and the next line's first word would not have fitted.
    std::vector<std::string> words(text.numLines());
    for (const auto& c : text.characters()) {
        if (words[size_t(c.line)].find(' ') == std::string::npos || c.line == 0) {
            words[size_t(c.line)] += char(c.code);
        }
    }
    for (size_t l = 0; l < text.numLines(); ++l) {
        EXPECT_LE(text.lineWidth(l), 1200.0f);
        if (l + 1 < text.numLines()) {
            std::string next = words[l + 1].substr(0, words[l + 1].find(' '));
            float w = 0;
            for (char ch : next) {
                w += float(font->glyph(uint32_t(ch))->xadvance);
            }
            // Proves that the lines are filled greedily: the width so far plus a space and the
            // next word has to exceed the limit. Without this check, a wrap that broke far too
            // early would pass.
            EXPECT_GT(text.lineWidth(l) + space + w, 1200.0f)
                << "line " << l << " could take " << next;
        }
    }
    EXPECT_LE(text.contentBounds().width(), 600.0f + 1e-3f);
}

TEST_F(BitmapTextTest, CharactersWithoutAGlyphAreLeftOutWithALogLine) {
    btw_test::LogCapture logs{btw_test::kBothLogs};
    // The literal is split after \xA9 because B is a hexadecimal digit and would otherwise be read
    // as part of the escape. The two bytes are one character in UTF-8, U+00E9.
    twk_bitmapText text(
        tinyText("A\xC3\xA9"
                 "B\tA"));  // é and a tab: not in the font
    std::string shown;
    for (const auto& c : text.characters()) {
        shown += char(c.code);
    }
    EXPECT_EQ(shown, "ABA");
    // A dropped character leaves no gap and does not separate its neighbours: A and B are kerned
    // as if adjacent, giving 12 - 3 + 10 + 12 = 31.
    EXPECT_FLOAT_EQ(text.lineWidth(0), float(12 + kTinyKernAB + 10 + 12));
    EXPECT_EQ(logs.containing("U+00E9, U+0009"), 1u);

    // A font that is not registered draws nothing and says so.
    twk_bitmapText::Options o;
    o.fontId = "noSuchFont";
    twk_bitmapText none(o);
    EXPECT_EQ(none.numCharacters(), 0u);
    // Without a font there is no native size to divide by, so the scale falls back to 1.
    EXPECT_DOUBLE_EQ(none.fontScale(), 1);
    EXPECT_EQ(logs.containing("\"noSuchFont\" is not registered"), 1u);
}

TEST_F(BitmapTextTest, ChangeTextShowsNumbersInDecimalAndChangeColorTintsEveryCharacter) {
    ASSERT_TRUE(registerConfiguredFonts());
    twk_bitmapText::Options o;
    o.fontId = "defaultNormal_medium";
    o.fontColor = std::vector<double>{255, 0, 51};
    twk_bitmapText text(o);
    ASSERT_GT(text.numCharacters(), 0u);
    // Components of fontColor run from 0 to 255 and are divided down for the tint: 51 / 255 = 0.2.
    EXPECT_FLOAT_EQ(text.glyph(0).tint.b, 0.2f);
    EXPECT_FLOAT_EQ(text.glyph(0).alpha, 1.0f);  // the missing alpha counts as 255
    for (const auto& [number, shown] : {std::pair{42.0, "42"}, {1.5, "1.5"}, {1e20, "1e+20"}}) {
        text.changeText(number);
        EXPECT_EQ(text.text(), shown);
    }
    text.changeText("12");
    // Unlike fontColor, changeColor() takes components from 0 to 1. The fourth one ends up in the
    // glyph's alpha, not in its tint.
    text.changeColor(0, 1, 0, 0.5);
    ASSERT_EQ(text.numCharacters(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_FLOAT_EQ(text.glyph(i).tint.r, 0);
        EXPECT_FLOAT_EQ(text.glyph(i).tint.g, 1);
        EXPECT_FLOAT_EQ(text.glyph(i).alpha, 0.5f);
    }
    text.changeText("345");  // the colour stays with the new characters
    EXPECT_FLOAT_EQ(text.glyph(2).tint.g, 1);
}

TEST_F(BitmapTextTest, ARecordNamesTheAlignmentInWordsAndAnUnknownNameIsLoggedAsCentre) {
    using X = twk_bitmapText::OriginX;
    using Y = twk_bitmapText::OriginY;
    // RIGHT is a known flow but not a known origin, so the third record has three unknown names
    // and expects three log lines. A value that is not a string, as in the last record, also gives
    // the centre but logs nothing.
    const struct {
        nlohmann::json record;
        platform::TextFlow flow;
        X originX;
        Y originY;
        std::size_t unknown;  // log lines naming an unknown value
    } cases[] = {
        {{{"textFlow", "LEFT"}, {"originX", "LEFT"}, {"originY", "TOP"}},
         platform::TextFlow::Left,
         X::left,
         Y::top,
         0},
        {{{"textFlow", "RIGHT"}, {"originX", "CENTER"}, {"originY", "CENTER"}},
         platform::TextFlow::Right,
         X::center,
         Y::center,
         0},
        {{{"textFlow", "middle"}, {"originX", "RIGHT"}, {"originY", "BOTTOM"}},
         platform::TextFlow::Center,
         X::center,
         Y::center,
         3},
        {{{"textFlow", 4}}, platform::TextFlow::Center, X::center, Y::center, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record.dump());
        // A new capture for each record keeps the lines of earlier records out of the count.
        btw_test::LogCapture log;
        const twk_bitmapText::Options o = twk_bitmapText::Options::fromRecord(c.record);
        EXPECT_EQ(o.textFlow, c.flow);
        EXPECT_EQ(o.originX, c.originX);
        EXPECT_EQ(o.originY, c.originY);
        EXPECT_EQ(log.containing("using CENTER"), c.unknown);
    }
}

TEST_F(BitmapTextTest, CallersOptionsAreFilledFromTheDefaultTextOptions) {
    const nlohmann::json& defaults = globals.defaultBitmapTextOptions;
    const nlohmann::json given = {{"text", "SCORE"}, {"fontSize", 34}, {"fontColor", {69, 69, 76}}};
    // Values the caller gives win over the defaults. The colour is filled by position, so three
    // given components keep their values and only the fourth is taken from the default.
    const nlohmann::json merged = twk_bitmapText::withDefaults(given, defaults);
    EXPECT_EQ(merged["text"], "SCORE");
    EXPECT_EQ(merged["fontSize"], 34);
    EXPECT_EQ(merged["fontColor"], nlohmann::json({69, 69, 76, 255}));  // gains the alpha only
    EXPECT_EQ(merged["fontId"], "defaultNormal_medium");
    EXPECT_EQ(merged["x"], 0);

    const twk_bitmapText::Options o = twk_bitmapText::Options::fromRecord(merged);
    EXPECT_EQ(o.text, "SCORE");
    EXPECT_EQ(o.fontId, "defaultNormal_medium");
    EXPECT_DOUBLE_EQ(o.fontSize, 34);
    EXPECT_EQ(o.fontColor, (std::vector<double>{69, 69, 76, 255}));
    EXPECT_EQ(o.textFlow, platform::TextFlow::Center);  // not in the record: the module's default
    EXPECT_FALSE(o.wrapWidth);
    EXPECT_DOUBLE_EQ(*o.verticalAlignmentAdjustmentOffset, 0);

    // An empty record takes its values from the defaults, whose text is an empty string. That
    // counts as a given text, so the placeholder does not appear.
    const twk_bitmapText::Options fromDefaults = twk_bitmapText::Options::fromRecord(
        twk_bitmapText::withDefaults(nlohmann::json::object(), defaults));
    EXPECT_EQ(fromDefaults.text, "");
    EXPECT_DOUBLE_EQ(fromDefaults.fontSize, 24);
    EXPECT_EQ(fromDefaults.fontColor, (std::vector<double>{255, 255, 255, 255}));
}

// ---- drawing --------------------------------------------------------------------------------

struct Rgb {
    // Holds doubles because an expected colour can be a fraction, such as a component multiplied
    // by the coverage.
    double r, g, b;
};

// Compares red, green and blue and leaves alpha out; a difference equal to the tolerance still
// passes. The caller's counter goes up for each bad pixel, but only the first five are reported,
// so a misplaced glyph does not flood the output.
void expectNear(const platform::Pixels& got, int x, int y, Rgb want, double tolerance,
                int& failures) {
    const uint8_t* p = got.pixel(x, y);
    if (std::fabs(p[0] - want.r) > tolerance || std::fabs(p[1] - want.g) > tolerance ||
        std::fabs(p[2] - want.b) > tolerance) {
        if (failures++ < 5) {
            ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << int(p[0]) << "," << int(p[1])
                          << "," << int(p[2]) << ", want " << want.r << "," << want.g << ","
                          << want.b;
        }
    }
}

TEST_F(BitmapTextTest, ScaledAndTurnedTextDrawsItsGlyphBoxesInItsColour) {
    // The glyph boxes of "AB" in the text's own units, placed by the pen with the kerning.
    struct Box {
        double x0, y0, x1, y1;
    };
    std::vector<Box> boxes;
    // Follows the pen as the layout does. A covers x 1 to 11; the pen then moves to 12 - 3 = 9, so
    // B covers 9 to 17 and the two boxes overlap by 2 units.
    double pen = 0;
    char previous = 0;
    for (char ch : std::string("AB")) {
        if (previous == 'A' && ch == 'B') {
            pen += kTinyKernAB;
        }
        const TinyGlyph& g = tiny(ch);
        boxes.push_back({pen + g.xoffset, double(g.yoffset), pen + g.xoffset + g.width,
                         double(g.yoffset + g.height)});
        pen += g.xadvance;
        previous = ch;
    }
    // Twice the tiny font's size, top-left at (100, 200), upright and turned a quarter.
    for (float rotation : {0.0f, 90.0f}) {
        SCOPED_TRACE("rotation " + std::to_string(rotation));
        // Both rotations share one runtime, so the text of the first pass has to go or it would be
        // drawn again in the second.
        runtime.stage().clear();
        auto o = tinyText("AB", 2 * kTinySize);
        // With the origin at the top left, the text's position is both the corner of the block and
        // the point it turns about. The mapping back from pixels below depends on that.
        o.textFlow = platform::TextFlow::Left;
        o.originX = twk_bitmapText::OriginX::left;
        o.originY = twk_bitmapText::OriginY::top;
        o.x = 100;
        o.y = 200;
        o.fontColor = std::vector<double>{255, 51, 0};
        auto text = std::make_shared<twk_bitmapText>(o);
        text->setRotation(rotation);
        runtime.stage().insert(text);
        runtime.advanceFrames(1);
        const platform::Pixels px = runtime.renderer().readPixels();
        ASSERT_EQ(px.width, 640);

        const double angle = rotation * std::numbers::pi / 180, c = std::cos(angle),
                     s = std::sin(angle);
        int failures = 0, inked = 0;
        for (int y = 100; y < 300; ++y) {
            for (int x = 20; x < 200; ++x) {
                // The pixel's centre in the text's own units (clockwise turn, y downwards).
                const double dx = x + 0.5 - 100, dy = y + 0.5 - 200;
                // Undoes the placement in reverse: the offset from the text's position is turned
                // back, then divided by the scale of 2. At 90 degrees, pixel (80, 210) has offsets
                // of -19.5 and 10.5 and maps to (5.25, 9.75), inside the box of A.
                const double lx = (c * dx + s * dy) / 2, ly = (-s * dx + c * dy) / 2;
                bool inside = false, nearEdge = false;
                for (const Box& b : boxes) {
                    inside |= lx > b.x0 && lx < b.x1 && ly > b.y0 && ly < b.y1;
                    const double m = 0.75;  // a pixel and a half on screen
                    const bool nearX = std::fabs(lx - b.x0) < m || std::fabs(lx - b.x1) < m;
                    const bool nearY = std::fabs(ly - b.y0) < m || std::fabs(ly - b.y1) < m;
                    // Being level with an edge is not enough: the pixel must also lie within that
                    // edge's length, widened by the margin. Otherwise, whole rows and columns of
                    // background would be left out.
                    nearEdge |= (nearX && ly > b.y0 - m && ly < b.y1 + m) ||
                                (nearY && lx > b.x0 - m && lx < b.x1 + m);
                }
                // Pixels along an edge can be a blend of glyph and background, so neither expected
                // colour would fit them.
                if (nearEdge) {
                    continue;
                }
                inked += inside;
                expectNear(px, x, y, inside ? Rgb{255, 51, 0} : Rgb{0, 0, 0}, 3, failures);
            }
        }
        EXPECT_EQ(failures, 0);
        // Guards against a test that compares background only. The two boxes cover 200 + 128 - 32
        // = 296 square units, or 1184 pixels at twice the size, before the edge strips are taken
        // off.
        EXPECT_GT(inked, 600);
    }
}

TEST_F(BitmapTextTest, AGeneratedGlyphDrawsAsItsAtlasCoverageTimesTheColour) {
    ASSERT_TRUE(registerConfiguredFonts());
    const nlohmann::json d = readDescriptor("defaultNormal_medium");
    twk_bitmapText::Options o;
    o.fontId = "defaultNormal_medium";
    o.fontSize = 64;  // native size: one atlas pixel per screen pixel
    o.text = "HR";
    o.originX = twk_bitmapText::OriginX::left;
    o.originY = twk_bitmapText::OriginY::top;
    o.x = 100;
    o.y = 100;
    o.fontColor = std::vector<double>{255, 128, 0, 255};
    runtime.stage().insert(std::make_shared<twk_bitmapText>(o));
    runtime.advanceFrames(1);
    const platform::Pixels px = runtime.renderer().readPixels();

    SDL_Surface* loaded = IMG_Load(
        (resourceDir() + "/assets/bitmapFonts/" + d["info"]["file"].get<std::string>()).c_str());
    ASSERT_NE(loaded, nullptr);
    // The conversion makes a new surface, so the loaded one can be freed right after it. RGBA32
    // fixes the byte order as red, green, blue, alpha whatever the platform, which the offset of 3
    // below needs.
    SDL_Surface* atlas = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    const auto alphaAt = [&](int x, int y) {
        // Rows are stepped by the pitch, in bytes, because a surface may pad its rows beyond width
        // * 4.
        return static_cast<const uint8_t*>(atlas->pixels)[y * atlas->pitch + x * 4 + 3] / 255.0;
    };
    int failures = 0, inked = 0;
    // The pen adds up advances alone, so the two letters chosen must have no kerning between them.
    // At native size and an integer position, whole numbers are enough.
    int pen = 0;
    for (char ch : std::string("HR")) {
        const auto& c = d["chars"][ch - 32];
        const int gx = c["x"], gy = c["y"], w = c["width"], h = c["height"];
        const int left = 100 + pen + c["xoffset"].get<int>(), top = 100 + c["yoffset"].get<int>();
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const double a = alphaAt(gx + x, gy + y);
                inked += a > 0.5;
                // Over the black background the drawn colour is the text colour times the
                // coverage: with a coverage of 0.5 the pixel should be about (127.5, 64, 0).
                expectNear(px, left + x, top + y, Rgb{255 * a, 128 * a, 0}, 4, failures);
            }
        }
        pen += c["xadvance"].get<int>();
    }
    // Freed only here because alphaAt reads this surface's pixels throughout the loop above.
    SDL_FreeSurface(atlas);
    EXPECT_EQ(failures, 0);
    EXPECT_GT(inked, 200);
    // Nothing is drawn above the line or left of the text.
    for (int x = 60; x < 300; ++x) {
        // Row 98 is two pixels above the top of the text at 100. A tolerance of 0 demands pure
        // black, so even a faint bleed from a neighbouring atlas row would count.
        expectNear(px, x, 98, Rgb{0, 0, 0}, 0, failures);
    }
    EXPECT_EQ(failures, 0);
}

// ---- system-font text -----------------------------------------------------------------------

TEST_F(BitmapTextTest, SystemFontTextTakesItsColourAndBox) {
    ui::twk_text plain;
    EXPECT_EQ(plain.text(), "ENTER TEXT HERE");
    EXPECT_FLOAT_EQ(plain.fontSize(), 24);
    EXPECT_EQ(plain.options().align, platform::TextAlign::Center);
    EXPECT_FLOAT_EQ(plain.color().r, 1);

    ui::twk_text::Options o;
    o.text = "a text long enough to need more than one line in its box";
    o.width = 200;
    o.height = 300;
    // Were the alpha used, this text would be fully transparent; the colour read back below must
    // still have an alpha of 1.
    o.fontColor = {51, 102, 255, 0};  // alpha is ignored
    o.x = 10;
    ui::twk_text boxed(o);
    EXPECT_FLOAT_EQ(boxed.width(), 200);
    EXPECT_FLOAT_EQ(boxed.height(), 300);
    EXPECT_FLOAT_EQ(boxed.x(), 10);
    EXPECT_FLOAT_EQ(boxed.color().g, 0.4f);
    EXPECT_FLOAT_EQ(boxed.color().a, 1);
    boxed.setText("short");
    // The given height is a fixed box: a short text that needs a single line does not shrink it.
    EXPECT_FLOAT_EQ(boxed.height(), 300);

    // One component above 255, one below 0 and a list with only two components. Each must be
    // refused by the constructor itself, so no text with a bad colour comes to exist.
    for (const std::vector<double>& bad :
         {std::vector<double>{256, 0, 0}, std::vector<double>{0, -1, 0},
          std::vector<double>{0, 0}}) {
        ui::twk_text::Options b;
        b.fontColor = bad;
        EXPECT_THROW(ui::twk_text{b}, tarnwickLib::ColorError);
    }
}

}  // namespace
}  // namespace uitest
