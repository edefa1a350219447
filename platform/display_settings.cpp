/*
 * Derives the uniform scale, the bars and the pixel density from the window, drawable and content
 * sizes, and picks an image suffix by comparing such a density with two thresholds.
 */
#include "platform/display_settings.h"

#include <algorithm>

namespace platform {

Letterbox computeLetterbox(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight,
                           const ContentSettings& content) {
    Letterbox box;
    // Guards the divisions below: scale and density stay 1, the bars 0.
    if (windowWidth <= 0 || windowHeight <= 0 || content.width <= 0 || content.height <= 0) {
        box.contentWidth = box.visibleWidth = content.width;
        box.contentHeight = box.visibleHeight = content.height;
        return box;
    }
    // A 1280 x 960 window gives min(2, 1) = 1, visibleWidth 1280 and originX 320.
    box.scale = std::min(static_cast<double>(windowWidth) / content.width,
                         static_cast<double>(windowHeight) / content.height);
    box.contentWidth = content.width;
    box.contentHeight = content.height;
    box.visibleWidth = windowWidth / box.scale;
    box.visibleHeight = windowHeight / box.scale;
    box.originX = (box.visibleWidth - content.width) / 2;
    box.originY = (box.visibleHeight - content.height) / 2;
    // Drawable pixels per window point (above 1 on high-density screens).
    double density = 1.0;
    if (drawableWidth > 0) {
        density = static_cast<double>(drawableWidth) / windowWidth;
    } else if (drawableHeight > 0) {
        density = static_cast<double>(drawableHeight) / windowHeight;
    }
    box.pixelsPerContentUnit = box.scale * density;
    return box;
}

const char* imageSuffixFor(double pixelsPerContentUnit, const ContentSettings& content) {
    // The higher threshold goes first: by default 4 also passes the "@2x" test.
    if (pixelsPerContentUnit >= content.suffix4xFrom) {
        return "@4x";
    }
    if (pixelsPerContentUnit >= content.suffix2xFrom) {
        return "@2x";
    }
    return "";
}

}  // namespace platform
