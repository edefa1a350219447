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
// The geometry (position, scale, rotation, size, anchor) is read through getters and changed
// through setters. Each object caches its local and content transforms and its hit reach (the
// region of its parent's space where a point can hit it or anything under it); a setter marks
// them stale along the path that depends on it (transforms downwards, reaches upwards), so they
// are recomputed only when asked for after a change. A group keeps its children's reaches side
// by side and passes over a child, or a whole subtree, whose reach misses the point. The root of
// a tree counts every change beneath it (Group::changeCount()).
//
// A kind of its own overrides draw() (drawing through the primitives of draw_context.h) and, when
// its hit shape is not its own rectangle, hitTestInParent() (and localHitReach(), when it can
// bound the shape; without it the kind's reach is unbounded and it is always asked).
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

// A running 64-bit digest of the values an object's look depends on (its plain fields: alpha,
// visibility, colours, pictures, text). Two equal digests of a tree whose change count did not
// move mean the tree would draw the same pixels again.
class LookDigest {
  public:
    void add(uint64_t v) { value_ ^= v + 0x9e3779b97f4a7c15ull + (value_ << 6) + (value_ >> 2); }
    void add(float v);
    void add(const void* p) { add(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p))); }
    void add(std::string_view text);
    uint64_t value() const { return value_; }

  private:
    uint64_t value_ = 0xcbf29ce484222325ull;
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
    float alpha = 1;
    bool isVisible = true;
    // Hit even while invisible or fully transparent (for itself and, on a group, its subtree).
    bool isHitTestable = false;
    // A control the keyboard focus reaches (platform/keyboard_focus.h): the buttons mark their
    // view, so Tab and the arrows move to it and Enter or Space press it.
    bool isKeyboardFocusable = false;
    Color tint;  // multiplies the object's own colours (not its children's); tint alpha is ignored
    BlendMode blendMode = BlendMode::Normal;
    std::string name;  // for lookups by tools and tests
    // Touch handler; returning true consumes the event.
    std::function<bool(const TouchEvent&)> touchHandler;

    // The pixels the object and everything under it may touch in a frame a renderer draws in
    // parts, stamped with that frame's listing (written by the renderer's list of drawn objects,
    // Renderer::drawIfChanged()); a part's walk passes over what it does not reach
    // (DrawContext::reaches()). Other frames and renderers find another stamp and ignore it.
    struct DrawnReach {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        uint64_t listing = 0;
    };
    mutable DrawnReach drawnReach;

    DisplayObject() { ++live_; }
    DisplayObject(const DisplayObject&) = delete;
    DisplayObject& operator=(const DisplayObject&) = delete;
    virtual ~DisplayObject();

    // Display objects in existence in the process (UI thread only), for tests that look for
    // leaks.
    static int64_t liveCount() { return live_; }

    Group* parent() const { return parent_; }
    // Removes this object from its parent and cancels its and its descendants' transitions.
    // False when it had no parent.
    bool removeSelf();

    // Changes whenever this object (or an ancestor) is removed from its parent.
    uint32_t lifetimeGeneration() const { return generation_; }

    // The geometry. Every setter marks the object's transform (or size) changed, so that the
    // cached transforms and hit bounds of it, its ancestors and its descendants are recomputed
    // when next asked for, and counts a change of the tree (Group::changeCount()).
    float x() const { return x_; }
    float y() const { return y_; }
    float xScale() const { return xScale_; }
    float yScale() const { return yScale_; }
    float rotation() const { return rotation_; }  // degrees
    // Own size before scaling (groups: unused, apart from containers).
    float width() const { return width_; }
    float height() const { return height_; }
    float anchorX() const { return anchorX_; }
    float anchorY() const { return anchorY_; }

    void setX(float value);
    void setY(float value);
    void setPosition(float px, float py);
    void setXScale(float value);
    void setYScale(float value);
    void setScale(float sx, float sy);
    void setRotation(float degrees);
    void setWidth(float value);
    void setHeight(float value);
    void setSize(float w, float h);
    void setAnchorX(float value);
    void setAnchorY(float value);
    void setAnchor(float ax, float ay);

    // Parent space <- local space (cached).
    const Affine& localTransform() const;
    // Content space <- local space (through every ancestor; cached).
    const Affine& contentTransform() const;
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

    // Adds what the object's look depends on beyond its geometry: the base adds alpha,
    // visibility, tint and blend mode; a kind adds its own fields (colours, picture, text); a
    // group adds its visible children. The renderer skips a frame when neither this digest of
    // the stage nor the stage's change count moved.
    virtual void digestLook(LookDigest& digest) const;
    // Counts a change of the tree for a change of look that no field shows (pixels of a shared
    // picture rewritten in place, say), so that the next frame is drawn.
    void markLookChanged() { markChanged(false); }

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
        if (rotation_ != 0.0f || xScale_ <= 0.0f || yScale_ <= 0.0f) {
            const float reachX = std::max(std::fabs(anchorX_), std::fabs(1 - anchorX_)) * width_ *
                                 std::fabs(xScale_);
            const float reachY = std::max(std::fabs(anchorY_), std::fabs(1 - anchorY_)) * height_ *
                                 std::fabs(yScale_);
            const float dx = parentX - x_, dy = parentY - y_;
            return !(dx * dx + dy * dy > reachX * reachX + reachY * reachY);
        }
        const float w = width_ * xScale_, h = height_ * yScale_;
        const float left = x_ - anchorX_ * w, top = y_ - anchorY_ * h;
        return parentX >= left && parentX <= left + w && parentY >= top && parentY <= top + h;
    }

    // The region of the parent's space outside which a point can hit neither this object nor
    // anything under it (false: unbounded, for kinds with a hit shape of their own). Cached.
    bool hitReach(Bounds& inParent) const;

  protected:
    bool hiddenHere(bool hiddenAbove) const { return hiddenAbove || !isVisible || alpha <= 0.0f; }
    // Hidden for hit testing: hidden here and not marked hit-testable.
    bool hitHidden(bool hiddenAbove) const { return hiddenHere(hiddenAbove) && !isHitTestable; }
    virtual void bumpGeneration();

    // The hit reach in local space (false: unbounded). The default is the own rectangle for
    // kinds with hitWithinOwnRect_, unbounded for the others. An empty reach (xMin > xMax) holds
    // no point.
    virtual bool localHitReach(Bounds& local) const;

    // Set by kinds whose hit shape lies within their own rectangle (rect, image, text, container,
    // bitmap text), so that their hit reach is that rectangle. A kind that hits outside it leaves
    // this unset.
    bool hitWithinOwnRect_ = false;

  private:
    friend class Group;
    static inline int64_t live_ = 0;
    // Records a change: the local transform (when `transform`), this object's hit reach and every
    // ancestor's go stale, the world transforms of this subtree too, and the root counts it.
    void markChanged(bool transform);
    // Stores the values and, when that changed anything, records the change.
    void change(float& field, float value, bool transform);
    void change(float& first, float firstValue, float& second, float secondValue, bool transform);
    // Marks the cached world transform of this object and its descendants stale. A stale object
    // has only stale descendants, so the walk stops at the first stale one.
    void invalidateWorld() const;
    virtual void invalidateChildrenWorld() const {}

    float x_ = 0, y_ = 0;
    float xScale_ = 1, yScale_ = 1;
    float rotation_ = 0;
    float width_ = 0, height_ = 0;
    float anchorX_ = 0.5f, anchorY_ = 0.5f;

    Group* parent_ = nullptr;
    uint32_t generation_ = 0;
    uint64_t changeCount_ = 0;  // counted on the root only

    mutable bool localDirty_ = true;
    mutable bool worldDirty_ = true;
    mutable bool reachDirty_ = true;
    mutable bool reachBounded_ = false;
    mutable Bounds reach_;
    mutable Affine local_;
    mutable Affine world_;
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

    // On the root of a tree (the stage): grows with every setter call, insert and remove
    // anywhere in the tree, so a caller that remembers it can tell whether anything changed
    // since. Direct writes of the plain fields (alpha, isVisible, tint, ...) are not counted;
    // digestLook() covers them.
    uint64_t changeCount() const { return changeCount_; }

    Bounds contentBounds() const override;
    const char* kindName() const override { return "group"; }
    // Its own look and, when it is drawn at all (visible, not fully transparent), its children's.
    void digestLook(LookDigest& digest) const override;
    void draw(DrawContext& context, const Affine& parentToPixels, float parentAlpha) override;
    DisplayObject* hitTestInParent(float parentX, float parentY, bool hiddenAbove) override;

  protected:
    // A group's hit reach is the union of its children's (its own rectangle when
    // hitWithinOwnRect_ is set).
    bool localHitReach(Bounds& local) const override;
    void bumpGeneration() override;
    void drawChildren(DrawContext& context, const Affine& toPixels, float alphaHere);
    // Children from the top down; (localX, localY) is in this group's space. A child whose hit
    // reach does not hold the point is passed over without touching it.
    DisplayObject* hitTestChildren(float localX, float localY, bool hidden);

  private:
    friend class DisplayObject;
    std::shared_ptr<DisplayObject> detach(size_t index);
    // A child joined or left: the cached reaches go stale and the root counts a change.
    void childrenChanged();
    // The children's hit reaches in this group's space, one per child, rebuilt when stale.
    void refreshChildReach() const;
    void invalidateChildrenWorld() const override;

    std::vector<std::shared_ptr<DisplayObject>> children_;
    mutable std::vector<Bounds> childReach_;
    mutable bool childReachDirty_ = true;
};

// A group that clips its children to its own rectangle (width x height around its anchor).
// Clipping is to the rectangle's axis-aligned screen bounds.
class Container : public Group {
  public:
    Container(float w, float h) {
        setSize(w, h);
        hitWithinOwnRect_ = true;
    }
    Bounds contentBounds() const override;
    const char* kindName() const override { return "container"; }
    void draw(DrawContext& context, const Affine& parentToPixels, float parentAlpha) override;
    DisplayObject* hitTestInParent(float parentX, float parentY, bool hiddenAbove) override;
};

}  // namespace platform
