#pragma once
// A vertical scroll view: a clipping container whose content group grows with what is inserted.
//
// The view's origin is its top-left corner; inserted objects are placed in the content group's
// space, (0, 0) being the content's top-left. The content height is the lowest bottom edge of the
// content's children. Dragging moves the content vertically only; past either end it follows the
// finger at half the distance. On release the content keeps the finger's speed (measured over the
// last 100 ms) and slows by `friction` per 1/60 s, stopping at the ends; content dragged past an
// end springs back in 300 ms. Momentum and spring run on the runtime's frames, so they follow the
// injected clock.
//
// Touches: a touch that begins on the view (its background, or a child that does not consume it)
// starts a drag and takes the touch's focus. A child that consumes "began" (a button) and later
// decides the touch is a scroll calls takeFocus(event): the view takes the focus, the child gets
// "cancelled", and the drag goes on from the touch's current point.
#include <functional>
#include <memory>
#include <optional>

#include "platform/display.h"
#include "platform/scope.h"
#include "platform/shapes.h"
#include "platform/transition.h"

namespace platform {

class Runtime;

class ScrollView : public Container {
  public:
    struct Options {
        float width = 640;
        float height = 960;
        std::optional<Color> backgroundColor;  // none: the background is invisible
        bool hideScrollBar = false;
        Color scrollBarColor{0.5f, 0.5f, 0.5f, 0.7f};
        float scrollBarWidth = 6;
        float topPadding = 0;        // room above the content
        float bottomPadding = 0;     // room below it
        double friction = 0.972;     // share of the speed kept per 1/60 s
        bool isLocked = false;       // no scrolling by touch
        Runtime* runtime = nullptr;  // default: Runtime::current()
    };
    explicit ScrollView(Options options);
    ~ScrollView() override;

    // Adds to the content (on top) and grows the content height.
    void insert(std::shared_ptr<DisplayObject> child);
    Group& content() { return *content_; }
    // Re-measures the content after children moved or changed size.
    void updateContentHeight();
    float contentHeight() const { return contentHeight_; }

    // How far the content is scrolled up: 0 at the top, maxScroll() at the bottom (outside that
    // range only while dragged or springing back).
    float scrollY() const { return -offset_; }
    float maxScroll() const;
    // Jumps to that position, clamped; stops any motion.
    void scrollToY(float y);
    bool isDragging() const { return dragging_; }
    bool isMoving() const { return velocity_ != 0 || static_cast<bool>(spring_); }

    void setLocked(bool locked) { options_.isLocked = locked; }
    // Takes over a touch that a child has been receiving.
    void takeFocus(const TouchEvent& event);

    const char* kindName() const override { return "scrollView"; }

  private:
    struct Sample {
        double timeMs;
        float offset;
    };
    bool onTouch(const TouchEvent& event);
    void beginDrag(const TouchEvent& event);
    void endDrag(bool withMomentum);
    void onFrame(double deltaMs);
    void setOffset(float offset);
    void springBack();
    void stopMotion();
    float minOffset() const { return -maxScroll(); }
    void layoutScrollBar();

    Options options_;
    Runtime* runtime_ = nullptr;
    std::shared_ptr<Rect> background_;
    std::shared_ptr<Group> content_;
    std::shared_ptr<Rect> scrollBar_;
    float contentHeight_ = 0;
    float offset_ = 0;  // content displacement: 0 at the top, negative when scrolled down
    bool dragging_ = false;
    int64_t dragTouch_ = 0;
    float dragFingerY_ = 0;
    float dragStartOffset_ = 0;
    std::vector<Sample> samples_;
    double velocity_ = 0;  // content units per ms
    TransitionHandle spring_;
    double springEndsMs_ = 0;
    Scope scope_;
};

}  // namespace platform
