#pragma once
// The fixed content area and its letter-box mapping onto the window.
//
// The 640 x 960 content area is scaled uniformly so that all of it is visible and sits against the
// window's top-left corner: scale = min(windowW / 640, windowH / 960); the actual content size is
// window / scale (so at least 640 x 960, extra room on the right or at the bottom); content (0, 0)
// is the window's top-left. Pixels per content unit = scale x (drawable pixels / window points).
namespace platform {

struct ContentSettings {
    int width = 640;
    int height = 960;
    int framesPerSecond = 60;
    double suffix2xFrom = 1.5;  // pixels per content unit from which "@2x" files are used
    double suffix4xFrom = 3.5;  // ... and "@4x"
};

struct Letterbox {
    double scale = 1;            // window points per content unit
    double contentWidth = 640;   // actual content width (>= 640)
    double contentHeight = 960;  // actual content height (>= 960)
    double pixelsPerContentUnit = 1;
};

Letterbox computeLetterbox(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight,
                           const ContentSettings& content = {});

// "@4x", "@2x" or "" for a density.
const char* imageSuffixFor(double pixelsPerContentUnit, const ContentSettings& content = {});

}  // namespace platform
