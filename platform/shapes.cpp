/*
 * Draws rectangles and poly-lines through a DrawContext, and gives lines their own hit test and
 * bounds. Both draw methods combine the parent's alpha and transform with the object's own, and
 * return early when nothing would show. A line is handled segment by segment throughout, so it
 * needs two points to be drawn or hit.
 */
#include "platform/shapes.h"

#include <algorithm>
#include <cmath>

#include "platform/draw_context.h"

namespace platform {
namespace {

Color tinted(Color c, const Color& tint, float alpha) {
    // Only the tint's colour channels count; opacity comes from the colour and the accumulated
    // alpha.
    return Color{c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * alpha};
}

float distanceToSegment(Point p, Point a, Point b) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float len2 = dx * dx + dy * dy;
    float t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0.0f;
    // Clamping keeps the nearest point on the segment: from (13, 4) to the segment (0, 0)-(10, 0),
    // t falls from 1.3 to 1 and the distance is 5. A zero-length segment leaves t at 0 and
    // measures to a.
    t = std::clamp(t, 0.0f, 1.0f);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

}  // namespace

void Rect::digestLook(LookDigest& digest) const {
    DisplayObject::digestLook(digest);
    digest.add(fillColor.r);
    digest.add(fillColor.g);
    digest.add(fillColor.b);
    digest.add(fillColor.a);
    digest.add(strokeColor.r);
    digest.add(strokeColor.g);
    digest.add(strokeColor.b);
    digest.add(strokeColor.a);
    digest.add(strokeWidth);
}

void Line::digestLook(LookDigest& digest) const {
    DisplayObject::digestLook(digest);
    digest.add(color.r);
    digest.add(color.g);
    digest.add(color.b);
    digest.add(color.a);
    digest.add(strokeWidth);
    for (const Point& p : points) {
        digest.add(p.x);
        digest.add(p.y);
    }
    digest.add(static_cast<uint64_t>(points.size()));
}

void Rect::draw(DrawContext& context, const Affine& parentToPixels, float parentAlpha) {
    const float alphaHere = parentAlpha * alpha;
    if (!isVisible || alphaHere <= 0.0f) {
        return;
    }
    const Affine m = localTransform().then(parentToPixels);
    const Bounds r = localRect();
    // The stroke is capped at half the shorter side so that inner never inverts: a 10 by 4
    // rectangle with stroke 3 uses 2.
    const float sw = std::min({strokeWidth, r.width() / 2, r.height() / 2});
    if (sw <= 0) {
        context.fillRect(m, r, tinted(fillColor, tint, alphaHere), blendMode);
        return;
    }
    const Bounds inner{r.xMin + sw, r.yMin + sw, r.xMax - sw, r.yMax - sw};
    context.fillRect(m, inner, tinted(fillColor, tint, alphaHere), blendMode);
    const Color stroke = tinted(strokeColor, tint, alphaHere);
    // Top and bottom strips span the full width, the side strips only the inner height. Nothing
    // overlaps, so a translucent stroke does not darken at the corners or show the fill beneath
    // it.
    context.fillRect(m, Bounds{r.xMin, r.yMin, r.xMax, inner.yMin}, stroke, blendMode);
    context.fillRect(m, Bounds{r.xMin, inner.yMax, r.xMax, r.yMax}, stroke, blendMode);
    context.fillRect(m, Bounds{r.xMin, inner.yMin, inner.xMin, inner.yMax}, stroke, blendMode);
    context.fillRect(m, Bounds{inner.xMax, inner.yMin, r.xMax, inner.yMax}, stroke, blendMode);
}

void Line::draw(DrawContext& context, const Affine& parentToPixels, float parentAlpha) {
    const float alphaHere = parentAlpha * alpha;
    if (!isVisible || alphaHere <= 0.0f || points.size() < 2) {
        return;
    }
    const Affine m = localTransform().then(parentToPixels);
    const Color c = tinted(color, tint, alphaHere);
    for (size_t i = 1; i < points.size(); ++i) {
        context.drawSegment(m, points[i - 1], points[i], strokeWidth, c, blendMode);
    }
}

DisplayObject* Line::hitTestInParent(float px, float py, bool hiddenAbove) {
    if (hitHidden(hiddenAbove) || points.size() < 2) {
        return nullptr;
    }
    Point local;
    if (!parentToLocal(px, py, local)) {
        return nullptr;
    }
    // At least half a unit either side responds, however thin the line; width 4 gives a reach of
    // 2. The distance is in local units, so it scales with the object.
    const float reach = std::max(strokeWidth / 2, 0.5f);
    for (size_t i = 1; i < points.size(); ++i) {
        if (distanceToSegment(local, points[i - 1], points[i]) <= reach) {
            return this;
        }
    }
    return nullptr;
}

Bounds Line::contentBounds() const {
    const Affine m = contentTransform();
    Point o = m.apply(points.empty() ? 0.0f : points[0].x, points.empty() ? 0.0f : points[0].y);
    // Starts as a zero-size box at the first point, or at the local origin when there are no
    // points; that is the result if no segment follows.
    Bounds b{o.x, o.y, o.x, o.y};
    auto grow = [&](float lx, float ly) {
        Point q = m.apply(lx, ly);
        b.xMin = std::min(b.xMin, q.x);
        b.yMin = std::min(b.yMin, q.y);
        b.xMax = std::max(b.xMax, q.x);
        b.yMax = std::max(b.yMax, q.y);
    };
    // The corners of each drawn segment: the stroke spreads across the segment, not along it.
    const float half = strokeWidth / 2;
    for (size_t i = 1; i < points.size(); ++i) {
        const Point a = points[i - 1], c = points[i];
        const float len = std::hypot(c.x - a.x, c.y - a.y);
        // (nx, ny) is the segment's normal, half a stroke long. For (0, 0)-(10, 0) at width 4 it
        // is (0, 2), giving a box 10 by 4 before the transform. Corners are transformed before
        // taking extremes, so rotation is covered; a zero-length segment adds just its point.
        const float nx = len > 0 ? -(c.y - a.y) / len * half : 0;
        const float ny = len > 0 ? (c.x - a.x) / len * half : 0;
        grow(a.x + nx, a.y + ny);
        grow(a.x - nx, a.y - ny);
        grow(c.x + nx, c.y + ny);
        grow(c.x - nx, c.y - ny);
    }
    return b;
}

}  // namespace platform
