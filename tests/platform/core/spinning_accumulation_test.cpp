// A spinning accumulation holds exact sums: taking copies out leaves, to the pixel, what adding
// only the others gives, whatever the order, and taking all out leaves nothing.
#include "platform/spinning_accumulation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/image.h"
#include "platform/renderer.h"

namespace platform {
namespace {

// Bright, translucent and clear pixels, so that sums pass 255 and faint edges round to nothing.
std::shared_ptr<Picture> flareLike(int side) {
    Pixels p;
    p.width = p.height = side;
    p.rgba.resize(static_cast<size_t>(side) * side * 4);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            uint8_t* px = &p.rgba[(static_cast<size_t>(y) * side + x) * 4];
            const int ray = std::min(std::abs(x - side / 2), std::abs(y - side / 2));
            px[0] = static_cast<uint8_t>(255 - ray * 3);
            px[1] = static_cast<uint8_t>(120 + (x * 7) % 100);
            px[2] = static_cast<uint8_t>((x * 13 + y * 5) % 256);
            px[3] = static_cast<uint8_t>(ray < 4 ? 255 : ray < 12 ? 200 - ray * 10 : (x + y) % 3);
        }
    }
    return Picture::fromPixels(p);
}

std::vector<uint8_t> pixelsOf(const SpinningAccumulation& a) {
    return a.picture()->pixels().rgba;
}

TEST(SpinningAccumulation, TakingCopiesOutLeavesWhatTheOthersAloneGive) {
    const auto picture = flareLike(37);
    const std::vector<float> kept = {3.5f, 97.25f, -140.0f, 211.7f, 33.0f};
    const std::vector<float> gone = {12.0f, 3.5f, 300.1f, -77.7f};  // one angle shared with kept
    SpinningAccumulation others(picture, 40, 40, 0.5f);
    for (float d : kept) {
        others.add(d);
    }
    SpinningAccumulation all(picture, 40, 40, 0.5f);
    // Added interleaved, taken out in another order.
    for (size_t i = 0; i < kept.size(); ++i) {
        all.add(kept[i]);
        if (i < gone.size()) {
            all.add(gone[i]);
        }
    }
    const std::vector<uint8_t> summed = pixelsOf(all);
    EXPECT_NE(summed, pixelsOf(others));
    for (auto it = gone.rbegin(); it != gone.rend(); ++it) {
        all.remove(*it);
    }
    EXPECT_EQ(all.count(), kept.size());
    EXPECT_EQ(pixelsOf(all), pixelsOf(others));

    // Saturated pixels (sums past 255) come back too once enough is taken out.
    size_t saturated = 0;
    for (size_t i = 0; i < summed.size(); i += 4) {
        saturated += summed[i] == 255 ? 1 : 0;
    }
    EXPECT_GT(saturated, 20u);

    for (float d : kept) {
        all.remove(d);
    }
    EXPECT_EQ(all.count(), 0u);
    const std::vector<uint8_t> empty = pixelsOf(all);
    for (size_t i = 0; i < empty.size(); i += 4) {
        ASSERT_EQ(empty[i] | empty[i + 1] | empty[i + 2], 0) << "pixel " << i / 4;
    }
}

}  // namespace
}  // namespace platform
