// Resident texture bytes of every screen at two pixels per content unit (@2x images), against
// the budget of 64 MiB. Each figure is printed, so the test run is also the report.
#include <gtest/gtest.h>

#include <iostream>
#include <string>

#include "platform/renderer.h"
#include "platform/runtime.h"
#include "tests/support/screenHarness.h"

namespace {

constexpr size_t kBudgetBytes = size_t{64} << 20;

TEST(TextureBudget, EveryScreenHoldsAtMost64MiBOfTexturesAt2x) {
    // The screens the app registers today; each new screen joins the table.
    for (const char* scene : {"scene_splash"}) {
        SCOPED_TRACE(scene);
        testsupport::screenHarness::Options options;
        options.windowWidth = 1280;
        options.windowHeight = 1920;
        testsupport::screenHarness h(options);
        ASSERT_DOUBLE_EQ(h.runtime().pixelsPerContentUnit(), 2.0);
        ASSERT_TRUE(h.open(scene));
        h.advanceMs(2000);
        const size_t bytes = h.runtime().renderer().textureBytes();
        std::cout << "texture budget: " << scene << " holds " << bytes << " bytes ("
                  << static_cast<double>(bytes) / (1 << 20) << " MiB) at @2x\n";
        EXPECT_GT(bytes, 0u);  // something was drawn and counted
        EXPECT_LE(bytes, kBudgetBytes);
    }
}

}  // namespace
