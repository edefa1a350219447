// Shared by the button tests: the UI fixture's headless runtime with a touch dispatcher, solid
// colour images written to a temporary folder, and a recorder of the events the owner receives.
#pragma once

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/image.h"
#include "platform/renderer.h"
#include "platform/touch.h"
#include "tests/support/tempFolder.h"
#include "tests/ui/text/text_fixture.h"

namespace buttontest {

using platform::TouchPhase;

struct Rgb {
    uint8_t r, g, b;
};
inline constexpr Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kGrey{128, 128, 128},
    kWhite{255, 255, 255};

// One event as an owner's handler saw it.
struct Seen {
    std::string handler;  // "press", "release", "event"
    std::string phase;
    std::string targetId;
    float x = 0, y = 0;
};

class ButtonTest : public uitest::UiTest {
  protected:
    ~ButtonTest() override { platform::Image::trimCache(); }

    // A fully opaque image file of one colour (one file per colour).
    std::string image(Rgb color) {
        const std::string name = "c" + std::to_string(color.r) + "_" + std::to_string(color.g) +
                                 "_" + std::to_string(color.b) + ".png";
        const std::filesystem::path path = folder_.path / name;
        if (!std::filesystem::exists(path)) {
            platform::Pixels p;
            p.width = p.height = 8;
            p.rgba.clear();
            for (int i = 0; i < p.width * p.height; ++i) {
                p.rgba.insert(p.rgba.end(), {color.r, color.g, color.b, 255});
            }
            auto picture = platform::Picture::fromPixels(p);
            EXPECT_EQ(IMG_SavePNG(picture->surface(), path.string().c_str()), 0) << IMG_GetError();
        }
        return path.string();
    }

    // Draws one frame and reads the pixel at content point (x, y).
    std::array<int, 3> pixelAt(int x, int y) {
        runtime.advanceFrames(1);
        const platform::Pixels px = runtime.renderer().readPixels();
        const uint8_t* p = &px.rgba[(size_t(y) * px.width + x) * 4];
        return {p[0], p[1], p[2]};
    }

    // A touch along the points, began at the first and ended (or cancelled) at the last.
    int64_t drag(const std::vector<std::array<float, 2>>& points,
                 TouchPhase end = TouchPhase::Ended) {
        const int64_t id = touch.nextTouchId();
        for (size_t i = 0; i < points.size(); ++i) {
            const TouchPhase phase = i == 0                   ? TouchPhase::Began
                                     : i + 1 == points.size() ? end
                                                              : TouchPhase::Moved;
            touch.dispatch(phase, points[i][0], points[i][1], id);
        }
        return id;
    }

    platform::TouchDispatcher touch{{.runtime = &runtime, .root = nullptr, .listen = true}};
    std::vector<Seen> seen;

  private:
    TempFolder folder_;
};

// Records every call of a handler of the button family into `into`.
template <class Event>
auto recorder(std::vector<Seen>& into, const char* handler) {
    return [&into, handler](const Event& e) {
        into.push_back({handler, e.phaseName(), e.target ? e.target->id : "", e.x, e.y});
    };
}

inline size_t count(const std::vector<Seen>& seen, const std::string& handler) {
    size_t n = 0;
    for (const auto& s : seen) {
        n += s.handler == handler;
    }
    return n;
}

}  // namespace buttontest
