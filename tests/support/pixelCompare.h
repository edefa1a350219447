// Test helper: comparing two frames (or pictures) read back as RGBA pixels.
#pragma once

#include <cstddef>
#include <cstring>

#include "platform/image.h"

namespace btw_test {

// How many pixels differ in any channel; -1 when the sizes differ.
inline long differingPixels(const platform::Pixels& a, const platform::Pixels& b) {
    if (a.width != b.width || a.height != b.height) {
        return -1;
    }
    long count = 0;
    for (std::size_t i = 0; i < a.rgba.size(); i += 4) {
        count += std::memcmp(&a.rgba[i], &b.rgba[i], 4) != 0 ? 1 : 0;
    }
    return count;
}

// Index of the first pixel where two frames differ, or -1; 0 when the sizes differ.
inline long firstDifferingPixel(const platform::Pixels& a, const platform::Pixels& b) {
    if (a.width != b.width || a.height != b.height) {
        return 0;
    }
    for (std::size_t i = 0; i < a.rgba.size(); ++i) {
        if (a.rgba[i] != b.rgba[i]) {
            return static_cast<long>(i / 4);
        }
    }
    return -1;
}

}  // namespace btw_test
