#pragma once
// The fixed content area and its letter-box mapping onto the window.
//
// The 640 x 960 content area is scaled uniformly so that all of it is visible, and centred:
// scale = min(windowW / 640, windowH / 960). A window of another shape has bars on two sides
// (left and right, or top and bottom), each `originX` or `originY` content units wide; the whole
// window shows content x from -originX to 640 + originX and y from -originY to 960 + originY (the
// visible area). The interface is laid out in the 640 x 960 content area alone; screens extend
// only their background over the visible area. Pixels per content unit = scale x (drawable
// pixels / window points).
namespace platform {

struct ContentSettings {
    int width = 640;
    int height = 960;
    int framesPerSecond = 60;
    double suffix2xFrom = 1.5;  // pixels per content unit from which "@2x" files are used
    double suffix4xFrom = 3.5;  // ... and "@4x"
};

struct Letterbox {
    double scale = 1;           // window points per content unit
    double contentWidth = 640;  // the content area, whatever the window's shape
    double contentHeight = 960;
    double originX = 0;         // content units from the window's left edge to content x = 0
    double originY = 0;         // ... from its top edge to content y = 0
    double visibleWidth = 640;  // the whole window in content units: contentWidth + 2 x originX
    double visibleHeight = 960;
    double pixelsPerContentUnit = 1;
};

Letterbox computeLetterbox(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight,
                           const ContentSettings& content = {});

// "@4x", "@2x" or "" for a density.
const char* imageSuffixFor(double pixelsPerContentUnit, const ContentSettings& content = {});

}  // namespace platform
