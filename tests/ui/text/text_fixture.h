// Shared by the UI tests: a headless runtime on a virtual clock, the generated fonts registered
// from the configuration, a tiny font built in memory whose every metric the tests know.
// Log lines are collected with tests/support/logCapture.h.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "lib/tarnwickLib.h"
#include "platform/bitmap_font.h"
#include "platform/image.h"
#include "platform/log.h"
#include "platform/renderer.h"
#include "platform/runtime.h"
#include "res/globals.h"
#include "tests/support/headlessRuntime.h"
#include "ui/twk_bitmapText.h"

namespace uitest {

using btw_test::resourceDir;

// The tiny font: size 32, line height 30, base 24; glyphs are solid white rectangles.
struct TinyGlyph {
    char letter;
    int x, y, width, height, xoffset, yoffset, xadvance;
};
inline const std::vector<TinyGlyph>& tinyGlyphs() {
    static const std::vector<TinyGlyph> glyphs = {
        {' ', 0, 0, 0, 0, 0, 0, 6},
        {'A', 0, 0, 10, 20, 1, 4, 12},
        {'B', 12, 0, 8, 16, 0, 8, 10},
        {'W', 22, 0, 14, 20, 0, 4, 16},
    };
    return glyphs;
}
inline const TinyGlyph& tiny(char letter) {
    for (const auto& g : tinyGlyphs()) {
        if (g.letter == letter) {
            return g;
        }
    }
    throw std::out_of_range("no tiny glyph");
}
constexpr int kTinySize = 32, kTinyLineHeight = 30, kTinyKernAB = -3;

inline nlohmann::json tinyDescriptor() {
    nlohmann::json chars = nlohmann::json::array();
    for (const auto& g : tinyGlyphs()) {
        chars.push_back(
            {{"id", int(g.letter)},
             {"x", g.x},
             {"y", g.y},
             {"width", g.width},
             {"height", g.height},
             {"xoffset", g.xoffset},
             {"yoffset", g.yoffset},
             {"xadvance", g.xadvance},
             {"page", 0},
             {"chnl", 0},
             {"letter", g.letter == ' ' ? std::string("space") : std::string(1, g.letter)}});
    }
    return {
        {"info", {{"face", "tiny"}, {"file", "tiny.png"}, {"size", kTinySize}}},
        {"common", {{"lineHeight", kTinyLineHeight}, {"base", 24}, {"scaleW", 64}, {"scaleH", 32}}},
        {"chars", chars},
        {"kerning", {{{"first", int('A')}, {"second", int('B')}, {"amount", kTinyKernAB}}}}};
}

inline std::shared_ptr<platform::Picture> tinyAtlas() {
    platform::Pixels p;
    p.width = 64;
    p.height = 32;
    p.rgba.assign(size_t(p.width) * p.height * 4, 0);
    for (const auto& g : tinyGlyphs()) {
        for (int y = g.y; y < g.y + g.height; ++y) {
            for (int x = g.x; x < g.x + g.width; ++x) {
                uint8_t* px = &p.rgba[(size_t(y) * p.width + x) * 4];
                px[0] = px[1] = px[2] = px[3] = 255;
            }
        }
    }
    return platform::Picture::fromPixels(p);
}

// A headless runtime of 640 x 960 pixels (one pixel per content unit) with every configured
// font and the tiny font registered.
class UiTest : public ::testing::Test {
  protected:
    static platform::Runtime::Options runtimeOptions(std::shared_ptr<platform::VirtualClock> c) {
        return btw_test::headlessOptions({.clock = std::move(c),
                                          .windowWidth = 640,
                                          .windowHeight = 960,
                                          .withResources = true});
    }
    UiTest() : runtime(runtimeOptions(clock)), globals(res::makeGlobals(res::GlobalsOptions{})) {}
    void SetUp() override {
        platform::BitmapFonts::unregisterAll();
        ASSERT_TRUE(runtime.renderer().ok());
        platform::BitmapFonts::registerFont(
            "tiny", platform::BitmapFont::fromDescriptor(tinyDescriptor(), tinyAtlas()));
    }
    void TearDown() override { platform::BitmapFonts::unregisterAll(); }
    bool registerConfiguredFonts() {
        return ui::twk_bitmapText::registerFonts(globals.bitmapFonts, globals.paths.bitmapFonts,
                                                 false);
    }

    // Declared first: the runtime is made with it.
    std::shared_ptr<platform::VirtualClock> clock = std::make_shared<platform::VirtualClock>();
    platform::Runtime runtime;
    res::Globals globals;
};

}  // namespace uitest
