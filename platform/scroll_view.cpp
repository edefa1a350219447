/*
 * Turns touches and frames into one number, offset_, which drag, glide, spring and jump write
 * through setOffset, so the content's position and the bar stay in step. onTouch drives a drag;
 * endDrag then chooses what follows: a spring if the content is past an end, a glide run by
 * onFrame if the finger was fast enough, otherwise rest. stopMotion ends spring and glide before a
 * drag or a jump takes over the offset. Offsets are zero or negative within the range, from
 * minOffset() up to 0.
 */
#include "platform/scroll_view.h"

#include <algorithm>
#include <cmath>

#include "platform/easing.h"
#include "platform/runtime.h"
#include "platform/touch.h"

namespace platform {
namespace {

constexpr double kSampleWindowMs = 100;
constexpr double kStopSpeed = 0.02;  // content units per ms
constexpr double kSpringMs = 300;
constexpr float kMinBarHeight = 20;

}  // namespace

ScrollView::ScrollView(Options options)
    : Container(options.width, options.height), options_(std::move(options)) {
    setAnchorX(0);
    setAnchorY(0);
    runtime_ = options_.runtime ? options_.runtime : Runtime::current();

    background_ = std::make_shared<Rect>(options_.width, options_.height);
    background_->setAnchor(0, 0);
    background_->name = "scrollView.background";
    if (options_.backgroundColor) {
        background_->fillColor = *options_.backgroundColor;
    } else {
        background_->isVisible = false;
        background_->isHitTestable = true;  // touches between children still scroll
    }
    content_ = std::make_shared<Group>();
    content_->name = "scrollView.content";
    scrollBar_ = std::make_shared<Rect>(options_.scrollBarWidth, kMinBarHeight);
    scrollBar_->setAnchor(0, 0);
    scrollBar_->name = "scrollView.scrollBar";
    scrollBar_->fillColor = options_.scrollBarColor;
    scrollBar_->isVisible = false;
    // The qualified calls bypass ScrollView's own insert, which would put these parts inside
    // content_. The order stacks the bar over the content and the content over the background.
    Group::insert(background_);
    Group::insert(content_);
    Group::insert(scrollBar_);
    setOffset(0);

    touchHandler = [this](const TouchEvent& event) { return onTouch(event); };
    if (runtime_) {
        runtime_->addFrameListener(scope_,
                                   [this](const FrameEvent& frame) { onFrame(frame.deltaMs); });
    }
}

// Destroying scope_ expires the tokens of the frame listener and the spring, so their callbacks,
// which capture this, cannot run afterwards.
ScrollView::~ScrollView() = default;

void ScrollView::insert(std::shared_ptr<DisplayObject> child) {
    content_->insert(std::move(child));
    updateContentHeight();
}

void ScrollView::updateContentHeight() {
    float bottom = 0;
    for (const auto& child : content_->children()) {
        Bounds bounds = child->contentBounds();
        if (bounds.width() <= 0 && bounds.height() <= 0) {
            continue;  // nothing visible in it
        }
        // The bounds are converted back into the content group's space, so the measured height
        // does not depend on how far the view is scrolled.
        bottom = std::max(bottom, content_->contentToLocal(bounds.xMin, bounds.yMax).y);
    }
    contentHeight_ = bottom;
    // A drag or spring may hold the offset outside the range, so only the bar is refreshed then;
    // at rest, shrunken content pulls the offset back in.
    if (!dragging_ && !spring_) {
        setOffset(std::clamp(offset_, minOffset(), 0.0f));
    } else {
        layoutScrollBar();
    }
}

float ScrollView::maxScroll() const {
    // With height 960, content 1500 and paddings 10 and 20, the result is 570; content that fits
    // gives 0, which keeps every clamp to minOffset() and 0 valid.
    float total = options_.topPadding + contentHeight_ + options_.bottomPadding;
    return std::max(0.0f, total - options_.height);
}

void ScrollView::scrollToY(float y) {
    stopMotion();
    setOffset(-std::clamp(y, 0.0f, maxScroll()));
}

void ScrollView::setOffset(float offset) {
    offset_ = offset;
    content_->setY(options_.topPadding + offset_);
    layoutScrollBar();
}

void ScrollView::layoutScrollBar() {
    float total = options_.topPadding + contentHeight_ + options_.bottomPadding;
    if (options_.hideScrollBar || total <= options_.height) {
        scrollBar_->isVisible = false;
        return;
    }
    // With height 960 and total 1920 the bar is 480 high and can travel 480; at offset -480 of 960
    // the share is 0.5, so it sits at 240. The early return above also keeps maxScroll() from
    // being zero in the division.
    float barHeight = std::max(kMinBarHeight, options_.height * options_.height / total);
    float travel = options_.height - barHeight;
    float share = std::clamp(-offset_ / maxScroll(), 0.0f, 1.0f);
    scrollBar_->isVisible = true;
    scrollBar_->setHeight(barHeight);
    scrollBar_->setX(options_.width - options_.scrollBarWidth - 2);
    scrollBar_->setY(share * travel);
}

void ScrollView::stopMotion() {
    velocity_ = 0;
    if (spring_ && runtime_) {
        runtime_->transitions().cancel(spring_);
    }
    spring_ = {};
}

bool ScrollView::onTouch(const TouchEvent& event) {
    if (options_.isLocked) {
        return false;
    }
    switch (event.phase) {
        case TouchPhase::Began:
            beginDrag(event);
            if (TouchDispatcher* dispatcher = TouchDispatcher::current()) {
                dispatcher->setFocus(*this, event.id);
            }
            return true;
        case TouchPhase::Moved: {
            if (!dragging_ || event.id != dragTouch_) {
                return false;
            }
            // Measured from the drag's start rather than the last move, so the halving below never
            // compounds. A wanted offset of 40 shows as 20; with bottom -500, -560 becomes -530.
            float wanted = dragStartOffset_ + (event.y - dragFingerY_);
            // Past an end the content follows at half the distance.
            float top = 0, bottom = minOffset();
            if (wanted > top) {
                wanted = top + (wanted - top) / 2;
            } else if (wanted < bottom) {
                wanted = bottom + (wanted - bottom) / 2;
            }
            setOffset(wanted);
            samples_.push_back({event.timeMs, offset_});
            while (samples_.size() > 1 &&
                   samples_.front().timeMs < event.timeMs - kSampleWindowMs) {
                samples_.erase(samples_.begin());
            }
            return true;
        }
        case TouchPhase::Ended:
        case TouchPhase::Cancelled:
            if (!dragging_ || event.id != dragTouch_) {
                return false;
            }
            // The lift adds a sample of its own, so time spent holding still counts against the
            // speed. A cancelled touch gives no momentum but can still spring back.
            if (event.phase == TouchPhase::Ended) {
                samples_.push_back({event.timeMs, offset_});
            }
            endDrag(event.phase == TouchPhase::Ended);
            return true;
    }
    return false;
}

void ScrollView::beginDrag(const TouchEvent& event) {
    // Motion stops first because updateContentHeight clamps the offset only when no spring is
    // active; the start offset is read after that clamp, so a drag that catches a spring begins
    // from the end of the range.
    stopMotion();
    updateContentHeight();
    dragging_ = true;
    dragTouch_ = event.id;
    dragFingerY_ = event.y;
    dragStartOffset_ = offset_;
    samples_.clear();
    samples_.push_back({event.timeMs, offset_});
}

void ScrollView::takeFocus(const TouchEvent& event) {
    if (options_.isLocked) {
        return;
    }
    if (TouchDispatcher* dispatcher = TouchDispatcher::current()) {
        dispatcher->handOver(*this, event);
    }
    beginDrag(event);
}

void ScrollView::endDrag(bool withMomentum) {
    dragging_ = false;
    dragTouch_ = 0;
    velocity_ = 0;
    if (withMomentum && !samples_.empty()) {
        // Only the last moments count: a finger held still before lifting gives no flick.
        const double since = samples_.back().timeMs - kSampleWindowMs;
        // After a 300 ms hold only the lift's sample survives, and one sample yields no speed.
        // Offsets -100 and -160 taken 60 ms apart give -1 unit per ms.
        std::erase_if(samples_, [since](const Sample& s) { return s.timeMs < since; });
    }
    if (withMomentum && samples_.size() >= 2) {
        const Sample& first = samples_.front();
        const Sample& last = samples_.back();
        double span = last.timeMs - first.timeMs;
        if (span > 0) {
            velocity_ = (last.offset - first.offset) / span;
        }
    }
    samples_.clear();
    // Being past an end outranks momentum: the speed is dropped so that onFrame and the spring do
    // not both move the content.
    if (offset_ > 0 || offset_ < minOffset()) {
        velocity_ = 0;
        springBack();
    } else if (std::abs(velocity_) < kStopSpeed) {
        velocity_ = 0;
    }
}

void ScrollView::springBack() {
    float target = std::clamp(offset_, minOffset(), 0.0f);
    if (!runtime_) {
        setOffset(target);
        return;
    }
    TransitionOptions options;
    options.timeMs = kSpringMs;
    options.easing = easing::outQuad;
    spring_ = runtime_->transitions().value(
        scope_, offset_, target, [this](double value) { setOffset(static_cast<float>(value)); },
        options);
    // Recorded so that onFrame can clear spring_ once the time is up; until then isMoving() stays
    // true and re-measuring does not clamp.
    springEndsMs_ = runtime_->getTimer() + kSpringMs;
}

void ScrollView::onFrame(double deltaMs) {
    // Frame listeners run after transitions: the spring has set its end value by now.
    if (spring_ && runtime_->getTimer() >= springEndsMs_) {
        spring_ = {};
    }
    if (velocity_ == 0 || dragging_ || deltaMs <= 0) {
        return;
    }
    float next = offset_ + static_cast<float>(velocity_ * deltaMs);
    // The exponent makes slowing independent of frame rate: at friction 0.972, one 33.3 ms frame
    // keeps about 0.945, the same as two of 16.7 ms.
    velocity_ *= std::pow(options_.friction, deltaMs / (1000.0 / 60.0));
    float clamped = std::clamp(next, minOffset(), 0.0f);
    // A clamp that changed the value means an end was reached, so the glide stops there without a
    // bounce.
    if (clamped != next || std::abs(velocity_) < kStopSpeed) {
        velocity_ = 0;
    }
    setOffset(clamped);
}

}  // namespace platform
