/*
 * Keeps the tree of display objects: builds their transforms, routes changes up and down the tree,
 * and uses both for drawing, measuring and hit testing. A setter goes through change() to
 * markChanged(), which marks cached transforms stale downwards and cached hit areas stale upwards,
 * and counts the change at the top object. The caches are refilled on demand: contentTransform()
 * asks the parent first, and hitReach() asks the children. Drawing carries a pixel transform and a
 * multiplied alpha down the tree, while hit testing carries the point down in each parent's
 * coordinates. Groups share ownership of their children, and each child points back with a plain
 * pointer that has to be cleared when it leaves.
 */
#include "platform/display.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <numbers>

#include "platform/draw_context.h"
#include "platform/log.h"

namespace platform {
namespace {

// Transforms all four corners because rotation or a negative scale can make any of them the
// extreme one. The result is axis-aligned, so a 10 by 10 square turned by 45 degrees gives a box
// about 14.14 wide and high.
Bounds boundsOfCorners(const Affine& m, const Bounds& r) {
    const Point corners[4] = {m.apply(r.xMin, r.yMin), m.apply(r.xMax, r.yMin),
                              m.apply(r.xMin, r.yMax), m.apply(r.xMax, r.yMax)};
    Bounds b{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
    for (const auto& p : corners) {
        b.xMin = std::min(b.xMin, p.x);
        b.yMin = std::min(b.yMin, p.y);
        b.xMax = std::max(b.xMax, p.x);
        b.yMax = std::max(b.yMax, p.y);
    }
    return b;
}

constexpr float kInfinity = std::numeric_limits<float>::infinity();
// Stands for an unbounded reach. Group::localHitReach() recognises it by xMin being minus
// infinity, so a bounded reach must keep a finite or positive infinite xMin.
constexpr Bounds kEverywhere{-kInfinity, -kInfinity, kInfinity, kInfinity};
// The inverted box is the neutral start for a union by min and max: the first real box replaces
// all four edges.
constexpr Bounds kNowhere{kInfinity, kInfinity, -kInfinity, -kInfinity};

// Widens a reach a little, so that rounding between it and the exact hit test (which works in
// floats from the object's fields) never passes over a point on an edge.
Bounds padded(const Bounds& b) {
    // The second term grows with the coordinates, as float rounding does: a box from -1000 to 500
    // is widened by 0.001 + 0.01 = 0.011 on each side.
    const float px = 1e-3f + 1e-5f * std::max(std::fabs(b.xMin), std::fabs(b.xMax));
    const float py = 1e-3f + 1e-5f * std::max(std::fabs(b.yMin), std::fabs(b.yMax));
    return Bounds{b.xMin - px, b.yMin - py, b.xMax + px, b.yMax + py};
}

}  // namespace

// Applies this transform first and o second. Scaling by 2 and then moving by 10 takes x = 3 to 16;
// the other order would give 26.
Affine Affine::then(const Affine& o) const {
    return Affine{o.a * a + o.c * b, o.b * a + o.d * b,          o.a * c + o.c * d,
                  o.b * c + o.d * d, o.a * tx + o.c * ty + o.tx, o.b * tx + o.d * ty + o.ty};
}

// A collapsed transform, such as one with a zero scale, yields all zeros instead of dividing by
// zero. parentToLocal() relies on those zeros to tell that there is no inverse.
Affine Affine::inverse() const {
    const double det = a * d - b * c;
    if (det == 0 || !std::isfinite(det)) {
        return Affine{0, 0, 0, 0, 0, 0};
    }
    const double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    return Affine{ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

DisplayObject::~DisplayObject() {
    --live_;
}

bool DisplayObject::removeSelf() {
    if (!parent_) {
        return false;
    }
    // The returned pointer may be the last owner, in which case this object is destroyed at the
    // end of the expression. Nothing may touch its members after this call.
    return parent_->remove(*this) != nullptr;
}

void DisplayObject::bumpGeneration() {
    ++generation_;
}

// Pass true when the change alters localTransform(), since that also moves all descendants. The
// hit reach goes stale either way, because size and anchor shape it too.
void DisplayObject::markChanged(bool transform) {
    if (transform) {
        localDirty_ = true;
        invalidateWorld();
    }
    reachDirty_ = true;
    DisplayObject* top = this;
    // The walk goes to the root even when the flags on the way are already set, because the count
    // has to land on the top object for each change.
    for (Group* p = parent_; p; p = p->parent_) {
        p->childReachDirty_ = true;
        p->reachDirty_ = true;
        top = p;
    }
    ++top->changeCount_;
}

void DisplayObject::change(float& field, float value, bool transform) {
    if (field != value) {
        field = value;
        markChanged(transform);
    }
}

// Sets two fields as one change, so moving in x and y together is marked and counted once.
void DisplayObject::change(float& first, float firstValue, float& second, float secondValue,
                           bool transform) {
    if (first != firstValue || second != secondValue) {
        first = firstValue;
        second = secondValue;
        markChanged(transform);
    }
}

void DisplayObject::invalidateWorld() const {
    // Stopping here rests on an invariant: below a stale object everything is stale as well.
    // contentTransform() keeps it by refreshing the ancestors before it clears an object's own
    // flag.
    if (worldDirty_) {
        return;
    }
    worldDirty_ = true;
    invalidateChildrenWorld();
}

void DisplayObject::setX(float value) {
    change(x_, value, true);
}

void DisplayObject::setY(float value) {
    change(y_, value, true);
}

void DisplayObject::setXScale(float value) {
    change(xScale_, value, true);
}

void DisplayObject::setYScale(float value) {
    change(yScale_, value, true);
}

void DisplayObject::setRotation(float degrees) {
    change(rotation_, degrees, true);
}

// Size and anchor shape localRect() but do not enter localTransform(), so changing them leaves the
// children of a group where they are.
void DisplayObject::setWidth(float value) {
    change(width_, value, false);
}

void DisplayObject::setHeight(float value) {
    change(height_, value, false);
}

void DisplayObject::setAnchorX(float value) {
    change(anchorX_, value, false);
}

void DisplayObject::setAnchorY(float value) {
    change(anchorY_, value, false);
}

void DisplayObject::setPosition(float px, float py) {
    change(x_, px, y_, py, true);
}

void DisplayObject::setScale(float sx, float sy) {
    change(xScale_, sx, yScale_, sy, true);
}

void DisplayObject::setSize(float w, float h) {
    change(width_, w, height_, h, false);
}

void DisplayObject::setAnchor(float ax, float ay) {
    change(anchorX_, ax, anchorY_, ay, false);
}

const Affine& DisplayObject::localTransform() const {
    if (localDirty_) {
        // Without rotation the matrix needs no sine or cosine, and its off-diagonal terms are
        // exactly zero.
        if (rotation_ == 0.0f) {
            local_ = Affine{xScale_, 0, 0, yScale_, x_, y_};
        } else {
            const double r = rotation_ * std::numbers::pi / 180.0;
            const double cs = std::cos(r), sn = std::sin(r);
            local_ = Affine{cs * xScale_, sn * xScale_, -sn * yScale_, cs * yScale_, x_, y_};
        }
        localDirty_ = false;
    }
    return local_;
}

const Affine& DisplayObject::contentTransform() const {
    if (worldDirty_) {
        // The recursion ends at the object without a parent, whose own transform already leads to
        // content coordinates.
        world_ = parent_ ? localTransform().then(parent_->contentTransform()) : localTransform();
        worldDirty_ = false;
    }
    return world_;
}

// Returning false means the object may be hit outside its rectangle, so no bound can be given and
// local is left unset.
bool DisplayObject::localHitReach(Bounds& local) const {
    if (!hitWithinOwnRect_) {
        return false;
    }
    local = localRect();
    return true;
}

// Gives the cached area, in the parent's coordinates, outside which a hit test can skip this
// object. It may be larger than the exact shape but must not be smaller, or hits would be lost.
bool DisplayObject::hitReach(Bounds& inParent) const {
    if (reachDirty_) {
        Bounds local;
        reachBounded_ = localHitReach(local);
        if (!reachBounded_) {
            // Infinite and inverted boxes are assigned directly rather than transformed: infinity
            // times a zero matrix term would give NaN. An empty group arrives here inverted and so
            // reaches nowhere.
            reach_ = kEverywhere;
        } else if (!(local.xMin <= local.xMax && local.yMin <= local.yMax)) {
            reach_ = kNowhere;
        } else {
            reach_ = padded(boundsOfCorners(localTransform(), local));
        }
        reachDirty_ = false;
    }
    inParent = reach_;
    return reachBounded_;
}

Point DisplayObject::localToContent(float lx, float ly) const {
    return contentTransform().apply(lx, ly);
}

Point DisplayObject::contentToLocal(float cx, float cy) const {
    return contentTransform().inverse().apply(cx, cy);
}

// The local origin lies at the anchor point: a width of 100 with anchorX 0.25 spans x from -25 to
// 75.
Bounds DisplayObject::localRect() const {
    return Bounds{-anchorX_ * width_, -anchorY_ * height_, (1 - anchorX_) * width_,
                  (1 - anchorY_) * height_};
}

Bounds DisplayObject::contentBounds() const {
    return boundsOfCorners(contentTransform(), localRect());
}

DisplayObject* DisplayObject::hitTest(float contentX, float contentY) {
    // The hidden state that the ancestors hand down, root first.
    std::vector<const Group*> chain;
    for (const Group* p = parent_; p; p = p->parent_) {
        chain.push_back(p);
    }
    bool hidden = false;
    // The chain was collected from the parent upwards, so it is read backwards to let each
    // ancestor combine its own state with the one from above.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        hidden = (*it)->hitHidden(hidden);
    }
    return hitTestFrom(contentX, contentY, hidden);
}

DisplayObject* DisplayObject::hitTestFrom(float contentX, float contentY, bool hiddenAbove) {
    Point p{contentX, contentY};
    if (parent_) {
        p = parent_->contentToLocal(contentX, contentY);
    }
    return hitTestInParent(p.x, p.y, hiddenAbove);
}

// Returns false when the object is collapsed and no local point exists. Otherwise, with x 100 and
// xScale 2, the parent's 110 becomes local 5.
bool DisplayObject::parentToLocal(float px, float py, Point& local) const {
    if (rotation_ == 0.0f) {
        if (xScale_ == 0.0f || yScale_ == 0.0f) {
            return false;
        }
        local = {(px - x_) / xScale_, (py - y_) / yScale_};
        return true;
    }
    const Affine inv = localTransform().inverse();
    if (inv.a == 0 && inv.b == 0 && inv.c == 0 && inv.d == 0) {
        return false;
    }
    local = inv.apply(px, py);
    return true;
}

DisplayObject* DisplayObject::hitTestInParent(float px, float py, bool hiddenAbove) {
    if (hitHidden(hiddenAbove)) {
        return nullptr;
    }
    // Upright, unflipped objects are tested directly in the parent's coordinates. A negative scale
    // or a rotation takes the longer way through parentToLocal().
    if (rotation_ == 0.0f && xScale_ > 0.0f && yScale_ > 0.0f) {
        return rectMayContain(px, py) ? this : nullptr;
    }
    Point local;
    if (!parentToLocal(px, py, local)) {
        return nullptr;
    }
    return localRect().contains(local.x, local.y) ? this : nullptr;
}

// ---- Group

Group::~Group() {
    // Children may outlive the group through other owners, so their back pointer is cleared and
    // their transforms, which included this group, go stale.
    for (auto& child : children_) {
        child->parent_ = nullptr;
        child->invalidateWorld();
        child->bumpGeneration();
    }
}

void Group::childrenChanged() {
    childReachDirty_ = true;
    markChanged(false);
}

void Group::invalidateChildrenWorld() const {
    for (const auto& child : children_) {
        child->invalidateWorld();
    }
}

void Group::refreshChildReach() const {
    if (!childReachDirty_) {
        return;
    }
    // childReach_ runs parallel to children_, index for index. Any change to the order or number
    // of children must therefore go through childrenChanged() before the reaches are read again.
    childReach_.resize(children_.size());
    for (size_t i = 0; i < children_.size(); ++i) {
        children_[i]->hitReach(childReach_[i]);
    }
    childReachDirty_ = false;
}

// Unless hits are confined to the group's own rectangle, the reach is the union of the children's
// reaches, which are already in this group's local coordinates. One unbounded child makes the
// whole group unbounded.
bool Group::localHitReach(Bounds& local) const {
    if (hitWithinOwnRect_) {
        return DisplayObject::localHitReach(local);
    }
    refreshChildReach();
    local = kNowhere;
    for (size_t i = 0; i < children_.size(); ++i) {
        const Bounds& b = childReach_[i];
        if (b.xMin == -kInfinity) {
            return false;  // an unbounded child
        }
        local.xMin = std::min(local.xMin, b.xMin);
        local.yMin = std::min(local.yMin, b.yMin);
        local.xMax = std::max(local.xMax, b.xMax);
        local.yMax = std::max(local.yMax, b.yMax);
    }
    return true;
}

void Group::insert(std::shared_ptr<DisplayObject> child) {
    insert(children_.size(), std::move(child));
}

void Group::insert(size_t index, std::shared_ptr<DisplayObject> child) {
    if (!child) {
        return;
    }
    // Walking up from this group finds the child if it is the group itself or one of its
    // ancestors; inserting it would close a loop and the parent walks would not end.
    for (const DisplayObject* p = this; p; p = p->parent_) {
        if (p == child.get()) {
            logError("Group::insert: an object cannot be inserted into itself or its descendant");
            return;
        }
    }
    if (Group* old = child->parent_) {
        int at = old->indexOf(*child);
        if (at >= 0) {
            // A move uses detach() rather than remove(), so the child's generation stays the same
            // when it only changes place or parent.
            old->detach(static_cast<size_t>(at));
        }
    }
    // The index counts after the child has left its old place. Moving A to index 2 in A, B, C
    // gives B, C, A. The clamp also covers an append within the same group, whose index was taken
    // before the list shrank.
    index = std::min(index, children_.size());
    child->parent_ = this;
    child->invalidateWorld();
    children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), std::move(child));
    childrenChanged();
}

// The index must be valid; callers check it. The returned pointer keeps the child alive after it
// leaves the list.
std::shared_ptr<DisplayObject> Group::detach(size_t index) {
    std::shared_ptr<DisplayObject> child = std::move(children_[index]);
    children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(index));
    child->parent_ = nullptr;
    child->invalidateWorld();
    childrenChanged();
    return child;
}

std::shared_ptr<DisplayObject> Group::remove(DisplayObject& child) {
    int at = indexOf(child);
    if (at < 0) {
        return nullptr;
    }
    return remove(static_cast<size_t>(at));
}

std::shared_ptr<DisplayObject> Group::remove(size_t index) {
    if (index >= children_.size()) {
        return nullptr;
    }
    auto child = detach(index);
    // Raised after the child is out of the tree, and for a group it runs through the whole
    // subtree.
    child->bumpGeneration();
    return child;
}

void Group::clear() {
    // Detach first, then let go: destructors of the children may touch this group.
    std::vector<std::shared_ptr<DisplayObject>> old = std::move(children_);
    children_.clear();
    for (auto& child : old) {
        child->parent_ = nullptr;
        child->invalidateWorld();
    }
    // One mark covers the removal of all children, and it comes while old still keeps them alive.
    childrenChanged();
    for (auto& child : old) {
        child->bumpGeneration();
    }
}

int Group::indexOf(const DisplayObject& child) const {
    for (size_t i = 0; i < children_.size(); ++i) {
        if (children_[i].get() == &child) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Searches depth first: a child's whole subtree comes before its next sibling, and the first match
// wins when names repeat. The group's own name is not tested.
DisplayObject* Group::findByName(std::string_view objectName) const {
    for (const auto& child : children_) {
        if (child->name == objectName) {
            return child.get();
        }
        if (auto* group = dynamic_cast<const Group*>(child.get())) {
            if (auto* found = group->findByName(objectName)) {
                return found;
            }
        }
    }
    return nullptr;
}

void Group::bumpGeneration() {
    DisplayObject::bumpGeneration();
    for (auto& child : children_) {
        child->bumpGeneration();
    }
}

Bounds Group::contentBounds() const {
    bool any = false;
    Bounds total;
    for (const auto& child : children_) {
        if (!child->isVisible) {
            continue;
        }
        Bounds b = child->contentBounds();
        // The first visible child sets the box, so the default values of total do not enter the
        // union.
        if (!any) {
            total = b;
            any = true;
        } else {
            total.xMin = std::min(total.xMin, b.xMin);
            total.yMin = std::min(total.yMin, b.yMin);
            total.xMax = std::max(total.xMax, b.xMax);
            total.yMax = std::max(total.yMax, b.yMax);
        }
    }
    // With no visible child the result is a box of zero size at the group's origin. A visible but
    // empty child group thus still adds its origin to its parent's bounds.
    if (!any) {
        Point origin = localToContent(0, 0);
        return Bounds{origin.x, origin.y, origin.x, origin.y};
    }
    return total;
}

// Works on the bit pattern, so any change of representation counts, even 0.0 against -0.0.
void LookDigest::add(float v) {
    uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    add(static_cast<uint64_t>(bits));
}

void LookDigest::add(std::string_view text) {
    add(static_cast<uint64_t>(std::hash<std::string_view>{}(text)));
    add(static_cast<uint64_t>(text.size()));
}

// Position and size are left out, as their setters report through markChanged(). The object's
// address is included, so an identical-looking replacement still changes the digest, and digests
// compare only within one run.
void DisplayObject::digestLook(LookDigest& digest) const {
    digest.add(static_cast<const void*>(this));
    digest.add(alpha);
    // Visibility takes bit 0 and the blend mode the bits above it: visible with mode 2 gives 1 | 4
    // = 5.
    digest.add(static_cast<uint64_t>(isVisible) | (static_cast<uint64_t>(blendMode) << 1));
    digest.add(tint.r);
    digest.add(tint.g);
    digest.add(tint.b);
}

void Group::digestLook(LookDigest& digest) const {
    DisplayObject::digestLook(digest);
    if (!isVisible || alpha <= 0.0f) {
        return;  // nothing below is drawn, so nothing below can change the picture
    }
    for (const auto& child : children_) {
        child->digestLook(digest);
    }
    // The count marks where a group ends, so a child moving from a nested group to its parent
    // changes the digest.
    digest.add(static_cast<uint64_t>(children_.size()));
}

void Group::draw(DrawContext& context, const Affine& parentToPixels, float parentAlpha) {
    if (!isVisible) {
        return;
    }
    const float alphaHere = parentAlpha * alpha;
    if (alphaHere <= 0.0f) {
        return;
    }
    drawChildren(context, localTransform().then(parentToPixels), alphaHere);
}

// Later children are painted over earlier ones, which is why hitTestChildren() goes through the
// list backwards.
void Group::drawChildren(DrawContext& context, const Affine& toPixels, float alphaHere) {
    // A child's draw may not change the tree, but hold each child while it draws all the same.
    for (size_t i = 0; i < children_.size(); ++i) {
        if (context.reaches(*children_[i])) {
            children_[i]->draw(context, toPixels, alphaHere);
        }
    }
}

DisplayObject* Group::hitTestChildren(float lx, float ly, bool hidden) {
    // The reaches lie side by side, so the walk reads a child only where its reach holds the
    // point.
    refreshChildReach();
    // The test comes before the decrement, so three children are visited as 2, 1, 0 and an empty
    // list ends at once, without the unsigned index wrapping inside the loop.
    for (size_t i = children_.size(); i-- > 0;) {
        if (!childReach_[i].contains(lx, ly)) {
            continue;
        }
        if (DisplayObject* hit = children_[i]->hitTestInParent(lx, ly, hidden)) {
            return hit;
        }
    }
    return nullptr;
}

// A group is not itself a hit; it returns the topmost child that accepts the point, or null.
DisplayObject* Group::hitTestInParent(float px, float py, bool hiddenAbove) {
    const bool hidden = hitHidden(hiddenAbove);
    // A hidden subtree can still hold a hit-testable object, so only an empty group stops here.
    if (children_.empty()) {
        return nullptr;
    }
    Point local;
    if (!parentToLocal(px, py, local)) {
        return nullptr;
    }
    return hitTestChildren(local.x, local.y, hidden);
}

// ---- Container

Bounds Container::contentBounds() const {
    return boundsOfCorners(contentTransform(), localRect());
}

void Container::draw(DrawContext& context, const Affine& parentToPixels, float parentAlpha) {
    if (!isVisible) {
        return;
    }
    const float alphaHere = parentAlpha * alpha;
    if (alphaHere <= 0.0f) {
        return;
    }
    const Affine toPixels = localTransform().then(parentToPixels);
    // When the clip is refused, nothing is drawn and popClip() is skipped too, so pushes and pops
    // stay paired.
    if (!context.pushClip(toPixels, localRect())) {
        return;
    }
    drawChildren(context, toPixels, alphaHere);
    context.popClip();
}

DisplayObject* Container::hitTestInParent(float px, float py, bool hiddenAbove) {
    const bool hidden = hitHidden(hiddenAbove);
    Point local;
    // Matches the clip in draw(): a point outside the rectangle misses even where a child extends
    // beyond it.
    if (!parentToLocal(px, py, local) || !localRect().contains(local.x, local.y)) {
        return nullptr;
    }
    return hitTestChildren(local.x, local.y, hidden);
}

}  // namespace platform
