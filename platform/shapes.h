#pragma once
// Filled rectangles (with an optional stroke) and poly-lines.
#include <vector>

#include "platform/display.h"

namespace platform {

class Rect : public DisplayObject {
  public:
    Color fillColor;  // white by default
    Color strokeColor{0, 0, 0, 1};
    float strokeWidth = 0;  // content units, drawn inside the rectangle's edge

    Rect(float w, float h) {
        setWidth(w);
        setHeight(h);
        hitWithinOwnRect_ = true;
    }
    Rect(float w, float h, Color fill) : Rect(w, h) { fillColor = fill; }

    const char* kindName() const override { return "rect"; }
    void digestLook(LookDigest& digest) const override;
    void draw(DrawContext& context, const Affine& parentToPixels, float parentAlpha) override;
};

// Connected segments through `points` (local space, around the object's origin; anchor unused).
class Line : public DisplayObject {
  public:
    std::vector<Point> points;
    Color color;
    float strokeWidth = 1;

    Line(Point from, Point to) : points{from, to} {}
    void append(Point p) { points.push_back(p); }

    const char* kindName() const override { return "line"; }
    void digestLook(LookDigest& digest) const override;
    void draw(DrawContext& context, const Affine& parentToPixels, float parentAlpha) override;
    DisplayObject* hitTestInParent(float parentX, float parentY, bool hiddenAbove) override;
    Bounds contentBounds() const override;
};

}  // namespace platform
