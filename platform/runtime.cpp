/*
 * Owns the program's clock, SDL startup, renderer and stage, and turns the passing of time into
 * frames. Real-time running, single steps and virtual-time advances all end in runFrameAt(), which
 * passes one frame time to timers, input, transitions, frame listeners and drawing, in a fixed
 * order. Frame times are milliseconds since startMs_, taken at the end of construction, while the
 * clock's own readings are absolute. Callbacks are registered under a scope, and quitting only
 * sets a flag that the loops check between frames.
 */
#include "platform/runtime.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/background_writer.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/stderr_capture.h"

namespace platform {
namespace {

// Set by the first runtime constructed and cleared only by that one's destructor, so destroying a
// second runtime leaves it alone. Null while there is none.
Runtime* gCurrentRuntime = nullptr;

// Frame times are multiples of a non-representable fraction; compare with a little slack.
constexpr double kFrameTimeSlackMs = 1e-6;

}  // namespace

Runtime* Runtime::current() {
    return gCurrentRuntime;
}

Runtime::Runtime(Options options)
    : options_(std::move(options)),
      pictureReserve_({.budgetBytes = options_.pictureReserveBytes}),
      aheadDecoder_(std::make_unique<AheadDecoder>(
          AheadDecoder::Options{.threads = options_.aheadDecoderThreads})) {
    if (!options_.resourceDir || options_.resourceDir->empty()) {
        options_.resourceDir = resolveResourceDirectory().string();
    }
    if (gCurrentRuntime) {
        logError("Runtime: a second runtime was created; the first one stays current");
    } else {
        gCurrentRuntime = this;
    }
    clock_ = options_.clock ? options_.clock : std::make_shared<RealClock>();
    if (options_.headless) {
        // Has to come before SDL_Init, which is when SDL chooses its video driver; the dummy
        // driver needs no display.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    }
    StderrCapture capture;  // the window-system libraries' own lines go to the log
    // A failure is logged and construction goes on. sdlStarted_ then keeps processInput() from
    // polling SDL and the destructor from calling SDL_Quit().
    const bool started = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
    logLibraryLines("window system", capture.finish());
    if (!started) {
        logError(std::string("Runtime: SDL_Init failed: ") + SDL_GetError());
    } else {
        sdlStarted_ = true;
    }
    // Without a given seed the start time in whole seconds is used, so two runs begun within the
    // same second get the same random sequence.
    seed_ = options_.seed ? *options_.seed : static_cast<uint32_t>(clock_->calendarSeconds());
    random_.seed(seed_);
    Renderer::Options ro;
    ro.headless = options_.headless;
    ro.kind = options_.renderer;
    ro.windowWidth = options_.windowWidth;
    ro.windowHeight = options_.windowHeight;
    ro.fullscreen = options_.fullscreen;
    ro.title = options_.title;
    ro.clearColor = options_.clearColor;
    ro.content = options_.content;
    renderer_ = std::make_unique<Renderer>(ro);
    stage_ = std::make_shared<Group>();
    stage_->name = "stage";
    topLayer_ = std::make_shared<Group>();
    topLayer_->name = "topLayer";
    startMs_ = clock_->nowMs();
    timers_.setNow(0);
    transitions_.setNow(0);
}

Runtime::~Runtime() {
    // Saves handed to the background writer reach the disk before the runtime ends.
    BackgroundWriter::shared().flush();
    // Everything that may hold SDL resources goes before SDL itself.
    betweenFrames_.clear();
    frameListeners_.clear();
    resizeListeners_.clear();
    inputSinks_.clear();
    firstInputSinks_.clear();
    timers_.cancelAll();
    transitions_.cancelAll();
    topLayer_->clear();
    stage_->clear();
    topLayer_.reset();
    stage_.reset();
    pictureReserve_.clear();
    renderer_.reset();
    aheadDecoder_.reset();  // its workers stop before SDL does
    if (sdlStarted_) {
        SDL_Quit();
    }
    if (gCurrentRuntime == this) {
        gCurrentRuntime = nullptr;
    }
}

ListenerHandle Runtime::addInputSink(ScopeRef scope, InputSink sink) {
    return inputSinks_.add(scope, std::move(sink));
}

ListenerHandle Runtime::addFrameListener(ScopeRef scope, FrameListener listener) {
    return frameListeners_.add(scope, std::move(listener));
}

ListenerHandle Runtime::addResizeListener(ScopeRef scope, ResizeListener listener) {
    return resizeListeners_.add(scope, std::move(listener));
}

// Keeps the object centred and scaled evenly so that it covers the visible area, now and after
// each resize. The larger of the two ratios wins and the scale never falls below 1: a 400 x 800
// object in a visible area of 500 x 800 gets max(1, 1.25, 1) = 1.25, overflowing in height rather
// than leaving bare sides.
void Runtime::coverWindow(ScopeRef scope, const std::shared_ptr<DisplayObject>& object, float width,
                          float height) {
    // Written as !(x > 0) so that NaN is turned away along with zero and negative sizes, before
    // they become divisors.
    if (!object || !(width > 0) || !(height > 0)) {
        return;
    }
    // Holds the object weakly, so the listener does not keep it alive; once the object is gone the
    // call does nothing.
    auto fit = [weak = std::weak_ptr<DisplayObject>(object), width, height](const Letterbox& box) {
        auto target = weak.lock();
        if (!target) {
            return;
        }
        const double scale = std::max({1.0, box.visibleWidth / width, box.visibleHeight / height});
        target->setAnchor(0.5f, 0.5f);
        target->setPosition(static_cast<float>(box.contentWidth / 2),
                            static_cast<float>(box.contentHeight / 2));
        target->setScale(static_cast<float>(scale), static_cast<float>(scale));
    };
    fit(letterbox());
    addResizeListener(scope, std::move(fit));
}

ListenerHandle Runtime::addFirstInputSink(ScopeRef scope, InputSink sink) {
    return firstInputSinks_.add(scope, std::move(sink));
}

bool Runtime::removeInputSink(ListenerHandle handle) {
    return inputSinks_.remove(handle) || firstInputSinks_.remove(handle);
}

bool Runtime::removeFrameListener(ListenerHandle handle) {
    return frameListeners_.remove(handle);
}

// Detaches the top layer while it is empty, else makes it the stage's last child. runFrameAt()
// calls it before input and again before drawing, since callbacks in between may fill the layer or
// add siblings above it.
void Runtime::raiseTopLayer() {
    if (topLayer_->numChildren() == 0) {
        if (topLayer_->parent() == stage_.get()) {
            stage_->remove(*topLayer_);
        }
        return;
    }
    // Inserting counts as a change to the tree, so doing it when the layer is already last would
    // make drawIfChanged() redraw a still screen.
    if (stage_->children().empty() || stage_->children().back() != topLayer_) {
        stage_->insert(topLayer_);  // moves it to the top; a move keeps its transitions
    }
}

// The event waits for the next processInput(), where it comes after those polled from SDL. This
// works even when SDL did not start.
void Runtime::pushEvent(const SDL_Event& event) {
    queued_.push_back(event);
}

void Runtime::runBetweenFrames(ScopeRef scope, std::function<void()> work) {
    if (work) {
        betweenFrames_.emplace_back(scope.token(), std::move(work));
    }
}

void Runtime::dispatchEvent(const SDL_Event& event) {
    bool taken = false;
    firstInputSinks_.walkNewestFirst([&](CallbackList<InputSink>::Item& item) {
        // Holds the answer of the last sink asked, so this relies on the walk ending at the first
        // true. A taken event never reaches the ordinary sinks.
        taken = item.payload(event);
        return taken;
    });
    if (taken) {
        return;
    }
    inputSinks_.walk([&](CallbackList<InputSink>::Item& item) { return item.payload(event); });
}

void Runtime::processInput() {
    SDL_Event event;
    std::vector<SDL_Event> events;
    if (sdlStarted_) {
        while (SDL_PollEvent(&event)) {
            events.push_back(event);
        }
    }
    // Emptied before anything is dispatched, so an event pushed by a handler waits for the next
    // frame instead of extending this loop.
    std::vector<SDL_Event> queued = std::move(queued_);
    queued_.clear();
    events.insert(events.end(), queued.begin(), queued.end());
    for (const SDL_Event& e : events) {
        if (e.type == SDL_QUIT) {
            quit(0);
        } else if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            // The renderer goes first, so that listeners receive the letter-box of the new size.
            renderer_->resize(e.window.data1, e.window.data2);
            const Letterbox box = renderer_->letterbox();
            resizeListeners_.walk(
                [&](CallbackList<ResizeListener>::Item& item) { item.payload(box); });
        } else if (e.type == SDL_WINDOWEVENT && (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                                                 e.window.event == SDL_WINDOWEVENT_SHOWN ||
                                                 e.window.event == SDL_WINDOWEVENT_RESTORED)) {
            renderer_->invalidate();  // the window's pixels may be gone
        } else if (e.type == SDL_RENDER_TARGETS_RESET || e.type == SDL_RENDER_DEVICE_RESET) {
            renderer_->invalidate();
        }
        // Quit and window events are passed on to the sinks too, after their handling here.
        dispatchEvent(e);
    }
}

Runtime::LiveWork Runtime::liveWork() const {
    size_t betweenFrames = 0;
    for (const auto& [token, work] : betweenFrames_) {
        // Work of an ended scope stays in the list until the next frame drops it, so it is not
        // counted.
        betweenFrames += token.expired() ? 0 : 1;
    }
    return {.timers = timers_.liveCount(),
            .transitions = transitions_.liveCount(),
            .eventListeners = events_.liveCount(),
            .inputSinks = inputSinks_.liveCount() + firstInputSinks_.liveCount(),
            .frameListeners = frameListeners_.liveCount(),
            .betweenFrames = betweenFrames};
}

void Runtime::stepFrame() {
    runFrameAt(clock_->nowMs());
}

void Runtime::runFrameAt(double clockMs) {
    const double now = clockMs - startMs_;
    FrameEvent frameEvent;
    frameEvent.timeMs = now;
    frameEvent.deltaMs = now - frameTimeMs_;
    frameEvent.frame = ++frame_;
    frameTimeMs_ = now;
    // Moved ahead of input, so that handlers work with this frame's time and not the previous
    // one's.
    timers_.setNow(now);
    transitions_.setNow(now);

    raiseTopLayer();
    processInput();
    timers_.update(now);
    transitions_.update(now);

    frameListeners_.walk(
        [&](CallbackList<FrameListener>::Item& item) { item.payload(frameEvent); });

    raiseTopLayer();
    if (drawsFrames_) {
        renderer_->drawIfChanged(stage_);
    }
    // Pictures decoded ahead get their textures in the frames before they are first drawn (a
    // fade's first half), a few megabytes a frame.
    renderer_->uploadDecoded(size_t{8} << 20);

    // Work queued from here on waits for the next frame.
    auto work = std::move(betweenFrames_);
    betweenFrames_.clear();
    for (auto& [token, fn] : work) {
        // Tested just before each call, so work is also skipped when an earlier item in the same
        // batch ended its scope.
        if (!token.expired()) {
            fn();
        }
    }
}

void Runtime::advanceFrames(int frames) {
    auto* clock = dynamic_cast<VirtualClock*>(clock_.get());
    if (!clock) {
        logError("Runtime::advanceFrames needs a VirtualClock");
        return;
    }
    for (int i = 0; i < frames && !quitRequested_; ++i) {
        // Multiplied from the frame number rather than added up, so rounding errors do not build
        // up over many frames.
        const double at = static_cast<double>(frame_ + 1) * kFrameMs;
        clock->set(startMs_ + at);
        runFrameAt(startMs_ + at);
        // Keeps a later advanceMs() counting from at least this frame.
        targetMs_ = std::max(targetMs_, at);
    }
}

void Runtime::advanceMs(double ms) {
    auto* clock = dynamic_cast<VirtualClock*>(clock_.get());
    if (!clock) {
        logError("Runtime::advanceMs needs a VirtualClock");
        return;
    }
    // The part of a request too short for a frame is carried over. If frames were 16 ms apart, a
    // first advanceMs(10) would run none and leave the target at 10; a second would raise it to 20
    // and run the frame at 16. Negative amounts count as 0.
    targetMs_ = std::max(targetMs_, frameTimeMs_) + std::max(0.0, ms);
    while (!quitRequested_) {
        const double at = static_cast<double>(frame_ + 1) * kFrameMs;
        if (at > targetMs_ + kFrameTimeSlackMs) {
            break;
        }
        clock->set(startMs_ + at);
        runFrameAt(startMs_ + at);
    }
}

int Runtime::run() {
    // A quit requested before run() is forgotten here.
    quitRequested_ = false;
    if (dynamic_cast<VirtualClock*>(clock_.get())) {
        // Virtual time: frames follow one another at once, each at its exact time.
        while (!quitRequested_) {
            advanceFrames(1);
        }
        return exitCode_;
    }
    double next = clock_->nowMs();
    while (!quitRequested_) {
        stepFrame();
        // The schedule advances by exact frame lengths, not from the time of waking, so
        // oversleeping once does not shift later frames. When up to 250 ms behind, frames follow
        // without a delay until they catch up.
        next += kFrameMs;
        const double now = clock_->nowMs();
        if (next > now) {
            SDL_Delay(static_cast<Uint32>(std::floor(next - now)));
        } else if (now - next > 250) {
            next = now;  // after a long stall, do not try to catch up
        }
    }
    return exitCode_;
}

// The frame in progress still finishes. The last call decides the exit code, so a window's quit
// event sets it back to 0.
void Runtime::quit(int exitCode) {
    quitRequested_ = true;
    exitCode_ = exitCode;
}

// Takes the injected source first, then the current runtime's clock, so that virtual time is
// respected, and the system clock only when there is no runtime.
int64_t calendarSecondsNow(const std::function<int64_t()>& injected) {
    if (injected) {
        return injected();
    }
    if (gCurrentRuntime != nullptr) {
        return gCurrentRuntime->calendarSeconds();
    }
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace platform
