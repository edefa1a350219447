/*
 * Checks the conversions from 0-255 channels and from hex strings to fractions between 0 and 1,
 * and the exact messages of the ColorError that bad input throws. The inputs are plain values and
 * the tests share no state, so they can run in any order.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "lib/tarnwickLib.h"

namespace tl = tarnwickLib;
using ::testing::DoubleEq;
using ::testing::ElementsAre;

TEST(Colors, ConvertToFractions) {
    // 51 / 255 is 0.2 and can be compared exactly; fractions such as 88 / 255 use DoubleEq, which
    // allows for the last bits.
    EXPECT_THAT(tl::convertRGB(255, 0, 51), ElementsAre(1.0, 0.0, 0.2));
    EXPECT_THAT(tl::convertRGBToTable(0, 255, 102), ElementsAre(0.0, 1.0, 0.4));
    EXPECT_THAT(
        tl::convertRGBA(88, 192, 181, 0),
        ElementsAre(DoubleEq(88 / 255.0), DoubleEq(192 / 255.0), DoubleEq(181 / 255.0), 0.0));
    EXPECT_THAT(tl::convertRGBAToTable(0, 0, 0), ElementsAre(0.0, 0.0, 0.0, 1.0));  // alpha 255
    // The pair 33 is 51 in decimal and so gives 0.2; both letter cases are accepted.
    EXPECT_THAT(tl::convertHexColor("#FF3300"), ElementsAre(1.0, 0.2, 0.0));
    EXPECT_THAT(tl::convertHexColor("#ff3300"), ElementsAre(1.0, 0.2, 0.0));
}

TEST(Colors, BadArgumentsThrowTheirMessages) {
    // NaN is neither below 0 nor above 255, so a range check that just looks for values outside
    // would let it through.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const char* rgb3 = "You must pass all 3 RGB values within a range of 0-255";
    const char* rgb = "You must pass RGB values within a range of 0-255";
    const char* alpha = "You must pass alpha value within a range of 0-255";
    const char* hex = "The hex value must be passed in the form of #XXXXXX";
    const struct {
        std::function<void()> call;
        const char* message;
    } cases[] = {
        {[] { tl::convertRGB(256, 0, 0); }, rgb3},
        {[] { tl::convertRGB(0, -1, 0); }, rgb3},
        {[nan] { tl::convertRGB(0, 0, nan); }, rgb3},
        {[] { tl::convertRGBToTable(0, 0, 300); }, rgb3},
        {[] { tl::convertRGBA(-0.5, 0, 0, 255); }, rgb},
        {[] { tl::convertRGBAToTable(0, 0, 256); }, rgb},
        {[] { tl::convertRGBA(0, 0, 0, 256); }, alpha},
        {[] { tl::convertRGBAToTable(0, 0, 0, -1); }, alpha},
        {[] { tl::convertRGBA(999, 0, 0, 999); }, rgb},  // colour checked before alpha
        {[] { tl::convertHexColor("FF3300"); }, hex},
        {[] { tl::convertHexColor("#FF33000"); }, hex},
        {[] { tl::convertHexColor(""); }, hex},
        {[] { tl::convertHexColor("#GG0000"); }, hex},
    };
    for (const auto& c : cases) {
        // Catching by hand lets the message be compared. An exception of another type leaves the
        // loop and fails the test.
        try {
            c.call();
            ADD_FAILURE() << "no error for a case expecting: " << c.message;
        } catch (const tl::ColorError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    // The range ends are valid.
    EXPECT_NO_THROW(tl::convertRGBA(0, 255, 0, 255));
}

TEST(Colors, BitmapTextColorFillsMissingChannelsAndKeepsTheNinthValue) {
    using V = std::vector<std::optional<double>>;
    // No input at all gives opaque white. In the next check the empty green and the absent alpha
    // both become 1.0.
    EXPECT_THAT(tl::convertToBitmapTextColor({}), ElementsAre(1.0, 1.0, 1.0, 1.0));
    EXPECT_THAT(tl::convertToBitmapTextColor(V{255, std::nullopt, 51}),
                ElementsAre(1.0, 1.0, 0.2, 1.0));
    EXPECT_THAT(tl::convertToBitmapTextColor(V{0, 0, 0, 0, 51, std::nullopt, 255, std::nullopt, 7}),
                ElementsAre(0.0, 0.0, 0.0, 0.0, 0.2, 1.0, 7.0));
}
