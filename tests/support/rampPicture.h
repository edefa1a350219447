// Test helper: a picture of colour ramps, so that any resampling or misplacement shows.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/image.h"

namespace btw_test {

// Red rises along the columns, green along the rows, blue mixes both; each pixel's opacity is
// `alpha(x, y)`.
template <class Alpha>
std::shared_ptr<platform::Picture> rampPicture(int w, int h, Alpha alpha) {
    platform::Pixels p;
    p.width = w;
    p.height = h;
    p.rgba.resize(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::uint8_t* px = &p.rgba[(static_cast<std::size_t>(y) * w + x) * 4];
            px[0] = static_cast<std::uint8_t>(x * 255 / std::max(1, w - 1));
            px[1] = static_cast<std::uint8_t>(y * 255 / std::max(1, h - 1));
            px[2] = static_cast<std::uint8_t>((x * 37 + y * 11) & 0xff);
            px[3] = static_cast<std::uint8_t>(alpha(x, y));
        }
    }
    return platform::Picture::fromPixels(p);
}

// Colour ramps, every pixel opaque unless `holes`, which makes every third column translucent.
inline std::shared_ptr<platform::Picture> opaqueRampPicture(int w, int h, bool holes = false) {
    return rampPicture(w, h, [holes](int x, int) { return holes && x % 3 == 0 ? 90 : 255; });
}

}  // namespace btw_test
