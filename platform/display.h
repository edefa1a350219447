#pragma once
// The scene graph: the display object base, groups and clipping containers.
//
// Objects are held by std::shared_ptr; a group owns its children. Positions are in the parent's
// space in content units; rotation is in degrees, clockwise (y grows downwards). An object's own
// rectangle spans [-anchorX * width, (1 - anchorX) * width] x [-anchorY * height, ...] around its
// origin. Groups ignore their anchor: children are placed relative to the group's origin.
// Removing an object from its parent bumps the lifetime generation of it and all its descendants,
// which quietly ends their transitions (see transition.h). Moving an object into another group
// with insert() does not.
//
// A kind of its own overrides draw() (drawing through the primitives of draw_context.h) and, when
// its hit shape is not its own rectangle, hitTestInParent().
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input_types.h"

namespace platform {

class Group;
class DrawContext;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;  // fractions 0..1
};

enum class BlendMode { Normal, Additive };

struct Point {
    float x = 0, y = 0;
};

// Axis-aligned rectangle in content units.
struct Bounds {
    float xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    float width() const { return xMax - xMin; }
    float height() const { return yMax - yMin; }
    bool contains(float px, float py) const {
        return px >= xMin && px <= xMax && py >= yMin && py <= yMax;
    }
};

// 2D affine map: (x, y) -> (a x + c y + tx, b x + d y + ty).
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Point apply(float x, float y) const {
        return {static_cast<float>(a * x + c * y + tx), static_cast<float>(b * x + d * y + ty)};
    }
    Affine then(const Affine& outer) const;  // outer after this
    Affine inverse() const;
};

class DisplayObject : public std::enable_shared_from_this<DisplayObject> {
  public:
    float x = 0, y = 0;
    float xScale = 1, yScale = 1;
    float rotation = 0;  // degrees
    float alpha = 1;
    float width = 0, height = 0;  // own size before scaling (groups: unused)
    float anchorX = 0.5f, anchorY = 0.5f;
    bool isVisible = true;
    // Hit even while invisible or fully transparent (for itself and, on a group, its subtree).
    bool isHitTestable = false;

  protected:
    // Set by kinds whose hit shape lies within their own rectangle (rect, image, text, container),
    // so a group can reject them without a call. A subclass that hits outside it clears this.
    // Kept beside the fields above, so that a group's hit test reads one cache line per child.
    bool hitWithinOwnRect_ = false;

  public:
    Color tint;  // multiplies the object's own colours (not its children's); tint alpha is ignored
    BlendMode blendMode = BlendMode::Normal;
    std::string name;  // for lookups by tools and tests
    // Touch handler; returning true consumes the event.
    std::function<bool(const TouchEvent&)> touchHandler;

    DisplayObject() = default;
    DisplayObject(const DisplayObject&) = delete;
    DisplayObject& operator=(const DisplayObject&) = delete;
    virtual ~DisplayObject();

    Group* parent() const { return parent_; }
    // Removes this object from its parent and cancels its and its descendants' transitions.
    // False when it had no parent.
    bool removeSelf();

    // Changes whenever this object (or an ancestor) is removed from its parent.
    uint32_t lifetimeGeneration() const { return generation_; }

    void setPosition(float px, float py) {
        x = px;
        y = py;
    }
    void setScale(float sx, float sy) {
        xScale = sx;
        yScale = sy;
    }
    void setAnchor(float ax, float ay) {
        anchorX = ax;
        anchorY = ay;
    }

    // Parent space <- local space.
    Affine localTransform() const;
    // Content space <- local space (through every ancestor).
    Affine contentTransform() const;
    Point localToContent(float lx, float ly) const;
    Point contentToLocal(float cx, float cy) const;
    // The object's own rectangle in local space.
    Bounds localRect() const;
    // Axis-aligned bounds on screen, in content units (groups: union of their visible children).
    virtual Bounds contentBounds() const;

    // Topmost object under the content point, or null. Invisible and fully transparent objects
    // (or those under such an ancestor) are skipped unless hit-testable; a container's children
    // are only hit inside its rectangle.
    DisplayObject* hitTest(float contentX, float contentY);

    // "group", "container", "rect", "line", "image", "text".
    virtual const char* kindName() const = 0;

    // Draws the object with `toPixels` mapping its parent's space to pixels.
    virtual void draw(DrawContext& context, const Affine& parentToPixels, float parentAlpha) = 0;

    // Hit test with the hidden state inherited from ancestors: maps the point into the parent's
    // space and calls hitTestInParent().
    virtual DisplayObject* hitTestFrom(float contentX, float contentY, bool hiddenAbove);

    // The tree walk proper: (parentX, parentY) is the point in the parent's space, so a group
    // maps the point once for all its children. Kinds with their own hit shape override this one.
    // The default hits the object's own rectangle.
    virtual DisplayObject* hitTestInParent(float parentX, float parentY, bool hiddenAbove);

    // The point of the parent's space in this object's local space (false when the object is
    // scaled to nothing and has no inverse).
    bool parentToLocal(float parentX, float parentY, Point& local) const;

    // False only when the parent-space point is surely outside the object's own rectangle: exact
    // for unturned, unmirrored objects; for the others, outside the circle around the object's
    // origin that holds the rectangle at any angle (so most misses need no trigonometry).
    bool rectMayContain(float parentX, float parentY) const {
        if (rotation != 0.0f || xScale <= 0.0f || yScale <= 0.0f) {
            const float reachX =
                std::max(std::fabs(anchorX), std::fabs(1 - anchorX)) * width * std::fabs(xScale);
            const float reachY =
                std::max(std::fabs(anchorY), std::fabs(1 - anchorY)) * height * std::fabs(yScale);
            const float dx = parentX - x, dy = parentY - y;
            return !(dx * dx + dy * dy > reachX * reachX + reachY * reachY);
        }
        const float w = width * xScale, h = height * yScale;
        const float left = x - anchorX * w, top = y - anchorY * h;
        return parentX >= left && parentX <= left + w && parentY >= top && parentY <= top + h;
    }

  protected:
    bool hiddenHere(bool hiddenAbove) const { return hiddenAbove || !isVisible || alpha <= 0.0f; }
    // Hidden for hit testing: hidden here and not marked hit-testable.
    bool hitHidden(bool hiddenAbove) const { return hiddenHere(hiddenAbove) && !isHitTestable; }
    virtual void bumpGeneration();

  private:
    friend class Group;
    Group* parent_ = nullptr;
    uint32_t generation_ = 0;
};

class Group : public DisplayObject {
  public:
    Group() = default;
    ~Group() override;

    // Inserts on top (drawn last). An object in another group is moved here.
    void insert(std::shared_ptr<DisplayObject> child);
    // Inserts at `index` (0 = bottom), clamped to [0, numChildren()].
    void insert(size_t index, std::shared_ptr<DisplayObject> child);
    // Removes the child (cancelling its transitions); returns it, or null when not a child.
    std::shared_ptr<DisplayObject> remove(DisplayObject& child);
    std::shared_ptr<DisplayObject> remove(size_t index);
    // Removes every child.
    void clear();

    size_t numChildren() const { return children_.size(); }
    DisplayObject* child(size_t index) const {
        return index < children_.size() ? children_[index].get() : nullptr;
    }
    std::shared_ptr<DisplayObject> childPtr(size_t index) const {
        return index < children_.size() ? children_[index] : nullptr;
    }
    const std::vector<std::shared_ptr<DisplayObject>>& children() const { return children_; }
    // Index of the child, or -1.
    int indexOf(const DisplayObject& child) const;
    // Depth-first search of the subtree (this group excluded) for the first object of that name.
    DisplayObject* findByName(std::string_view objectName) const;

    Bounds contentBounds() const override;
    const char* kindName() const override { return "group"; }
    void draw(DrawContext& context, const Affine& parentToPixels, float parentAlpha) override;
    DisplayObject* hitTestInParent(float parentX, float parentY, bool hiddenAbove) override;

  protected:
    void bumpGeneration() override;
    void drawChildren(DrawContext& context, const Affine& toPixels, float alphaHere);
    // Children from the top down; (localX, localY) is in this group's space.
    DisplayObject* hitTestChildren(float localX, float localY, bool hidden);

  private:
    std::shared_ptr<DisplayObject> detach(size_t index);
    std::vector<std::shared_ptr<DisplayObject>> children_;
};

// A group that clips its children to its own rectangle (width x height around its anchor).
// Clipping is to the rectangle's axis-aligned screen bounds.
class Container : public Group {
  public:
    Container(float w, float h) {
        width = w;
        height = h;
        hitWithinOwnRect_ = true;
    }
    Bounds contentBounds() const override;
    const char* kindName() const override { return "container"; }
    void draw(DrawContext& context, const Affine& parentToPixels, float parentAlpha) override;
    DisplayObject* hitTestInParent(float parentX, float parentY, bool hiddenAbove) override;
};

}  // namespace platform
