#include "platform/shapes.h"

#include <algorithm>
#include <cmath>

#include "platform/draw_context.h"

namespace platform {
namespace {

Color tinted(Color c, const Color& tint, float alpha) {
    return Color{c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * alpha};
}

float distanceToSegment(Point p, Point a, Point b) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float len2 = dx * dx + dy * dy;
    float t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

}  // namespace

void Rect::draw(DrawContext& context, const Affine& parentToPixels, float parentAlpha) {
    const float alphaHere = parentAlpha * alpha;
    if (!isVisible || alphaHere <= 0.0f) {
        return;
    }
    const Affine m = localTransform().then(parentToPixels);
    const Bounds r = localRect();
    const float sw = std::min({strokeWidth, r.width() / 2, r.height() / 2});
    if (sw <= 0) {
        context.fillRect(m, r, tinted(fillColor, tint, alphaHere), blendMode);
        return;
    }
    const Bounds inner{r.xMin + sw, r.yMin + sw, r.xMax - sw, r.yMax - sw};
    context.fillRect(m, inner, tinted(fillColor, tint, alphaHere), blendMode);
    const Color stroke = tinted(strokeColor, tint, alphaHere);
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
    if (points.empty()) {
        Point o = m.apply(0, 0);
        return Bounds{o.x, o.y, o.x, o.y};
    }
    Point first = m.apply(points[0].x, points[0].y);
    Bounds b{first.x, first.y, first.x, first.y};
    for (const auto& p : points) {
        Point q = m.apply(p.x, p.y);
        b.xMin = std::min(b.xMin, q.x);
        b.yMin = std::min(b.yMin, q.y);
        b.xMax = std::max(b.xMax, q.x);
        b.yMax = std::max(b.yMax, q.y);
    }
    const float half =
        static_cast<float>(strokeWidth / 2 * std::sqrt(std::fabs(m.a * m.d - m.b * m.c)));
    return Bounds{b.xMin - half, b.yMin - half, b.xMax + half, b.yMax + half};
}

}  // namespace platform
