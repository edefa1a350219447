#pragma once
// The runtime: clock, frame loop, and the platform services game code reaches for.
//
// One frame (stepFrame) runs, in this order:
//   1. input: SDL events, then events queued with pushEvent(), each offered to the input sinks in
//      the order they were added until one returns true; quit and window-resize are handled here;
//   2. timers, 3. transitions, 4. frame listeners (FrameEvent with the frame's time in ms),
//   5. drawing of the stage, skipped when the stage did not change since the last frame drawn
//      (Renderer::drawIfChanged), 6. work queued with runBetweenFrames().
// Time is read from the injected Clock once per frame; everything in the frame sees that time.
//
// Runtime::current() is the one live runtime (set by the constructor, cleared by the destructor;
// at most one may exist), so game modules can use timers, transitions and the display as
// platform services without threading a pointer through every constructor.
//
// Tests use a VirtualClock and advanceFrames()/advanceMs(): frame n is at exactly n * 1000 / 60 ms
// after the clock's start. advanceMs() adds to a target time and runs every frame whose time is
// at or before the target, so fractions of a frame carry over between calls (ten advanceMs(10)
// run the same 6 frames as one advanceMs(100)).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ahead_decoder.h"
#include "platform/callback_list.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/events.h"
#include "platform/picture_reserve.h"
#include "platform/random.h"
#include "platform/renderer.h"
#include "platform/scope.h"
#include "platform/timers.h"
#include "platform/transition.h"

union SDL_Event;

namespace platform {

struct FrameEvent {
    double timeMs = 0;   // ms since start
    double deltaMs = 0;  // since the previous frame
    uint64_t frame = 0;  // 1 for the first frame
};

class Runtime {
  public:
    static constexpr double kFrameMs = 1000.0 / 60.0;

    struct Options {
        std::shared_ptr<Clock> clock;  // default: a RealClock
        bool headless = false;         // dummy video driver, software renderer, pixels readable
        // Windowed: which renderer draws the window (see Renderer::Options::kind).
        RendererKind renderer = RendererKind::Auto;
        int windowWidth = 480;
        int windowHeight = 720;
        bool fullscreen = false;  // windowed only: see Renderer::Options::fullscreen
        std::string title = "Brisk Tile Words";
        // The one seeding of the generator; default: the calendar time in seconds.
        std::optional<uint32_t> seed;
        // Where relative image, font and sound paths are looked up; default (also for an empty
        // one): platform::resolveResourceDirectory(), the rule the file API uses.
        std::optional<std::string> resourceDir;
        Color clearColor{0, 0, 0, 1};
        // The content area and the densities of the image variants. The frame rate stays 60.
        ContentSettings content;
        // Bytes of file pictures kept for reuse after their last user goes (picture_reserve.h);
        // default 0: every picture goes with its last user.
        size_t pictureReserveBytes = 0;
        // Worker threads that decode the program's own picture files (those of the resource
        // directory) ahead of the frame that first draws them (ahead_decoder.h); default 0:
        // every picture is decoded when it is read.
        int aheadDecoderThreads = 0;
    };
    explicit Runtime(Options options);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    static Runtime* current();

    Timers& timers() { return timers_; }
    Transitions& transitions() { return transitions_; }
    Events& events() { return events_; }
    Random& random() { return random_; }
    // What the generator was seeded with.
    uint32_t seedUsed() const { return seed_; }
    PictureReserve& pictureReserve() { return pictureReserve_; }
    AheadDecoder& aheadDecoder() { return *aheadDecoder_; }
    Renderer& renderer() { return *renderer_; }
    Clock& clock() { return *clock_; }
    // The root of everything drawn.
    Group& stage() { return *stage_; }
    const std::shared_ptr<Group>& stagePtr() const { return stage_; }
    // A layer above everything else on the stage (named "topLayer"), for what the platform shows
    // above every scene. Before each frame's input and again before its drawing, the runtime
    // makes it the stage's last child while it holds anything, so whatever is inserted into the
    // stage later (the scene manager's layer, say) stays below it: it is drawn last and
    // hit-tested first. While it is empty it is kept off the stage, which then holds only what
    // others put there.
    Group& topLayer() { return *topLayer_; }

    // Time of the current frame, in ms since start.
    double getTimer() const { return frameTimeMs_; }
    int64_t calendarSeconds() const { return clock_->calendarSeconds(); }
    double contentWidth() const { return renderer_->contentWidth(); }
    double contentHeight() const { return renderer_->contentHeight(); }
    double pixelsPerContentUnit() const { return renderer_->pixelsPerContentUnit(); }
    // Where the content area sits in the window and how much of the window the bars beside it
    // take (platform/display_settings.h); it changes when the window is resized.
    const Letterbox& letterbox() const { return renderer_->letterbox(); }
    // Called after the window changed size and the letterbox followed, before the event goes to
    // the input sinks, so a screen can fit what covers the visible area within the same frame.
    using ResizeListener = std::function<void(const Letterbox&)>;
    ListenerHandle addResizeListener(ScopeRef scope, ResizeListener listener);
    // Keeps `object` (`width` x `height` units before scaling) centred on the content area and
    // scaled up, never down, just enough to cover the whole window, bars included: now and after
    // every resize while `scope` lives and the object does. For backgrounds and the dimmed
    // covers of overlays; the interface itself stays in the content area.
    void coverWindow(ScopeRef scope, const std::shared_ptr<DisplayObject>& object, float width,
                     float height);
    const std::optional<std::string>& resourceDir() const { return options_.resourceDir; }
    const ContentSettings& contentSettings() const { return options_.content; }
    uint64_t frameCount() const { return frame_; }

    // The lists follow the walk rules of platform/callback_list.h.
    using InputSink = std::function<bool(const SDL_Event&)>;
    ListenerHandle addInputSink(ScopeRef scope, InputSink sink);
    // A sink offered every event before all those of addInputSink (the latest such sink first),
    // for what covers the whole window in the top layer and must see input before the scenes.
    ListenerHandle addFirstInputSink(ScopeRef scope, InputSink sink);
    bool removeInputSink(ListenerHandle handle);
    // Queues a synthetic event for the next frame's input step.
    void pushEvent(const SDL_Event& event);

    using FrameListener = std::function<void(const FrameEvent&)>;
    ListenerHandle addFrameListener(ScopeRef scope, FrameListener listener);
    bool removeFrameListener(ListenerHandle handle);

    // Runs `work` after the current frame has been drawn (or after the next one, when called
    // between frames).
    void runBetweenFrames(ScopeRef scope, std::function<void()> work);

    // The work registered now whose scope is still there, by kind: what a test compares with a
    // baseline to find work that outlives its owner.
    struct LiveWork {
        size_t timers = 0;
        size_t transitions = 0;
        size_t eventListeners = 0;
        size_t inputSinks = 0;  // first sinks included
        size_t frameListeners = 0;
        size_t betweenFrames = 0;
        bool operator==(const LiveWork&) const = default;
    };
    LiveWork liveWork() const;

    // One frame at the clock's current time.
    void stepFrame();
    // VirtualClock only (logs an error otherwise).
    void advanceFrames(int frames);
    void advanceMs(double ms);

    // Whether each frame ends by drawing the stage (the default). The script driver turns it off
    // while a headless run waits, since nobody sees those frames; everything else in a frame
    // runs as usual.
    void setDrawsFrames(bool draws) { drawsFrames_ = draws; }
    bool drawsFrames() const { return drawsFrames_; }

    // Play loop: paces frames to 60 per second until quit. Returns the exit code. With a
    // VirtualClock the frames run back to back without waiting (scripted headless runs).
    int run();
    void quit(int exitCode = 0);
    bool quitRequested() const { return quitRequested_; }
    // The code given to the last quit().
    int exitCode() const { return exitCode_; }

  private:
    void processInput();
    void dispatchEvent(const SDL_Event& event);
    void raiseTopLayer();
    void runFrameAt(double clockMs);

    Options options_;
    std::shared_ptr<Clock> clock_;
    Timers timers_;
    Transitions transitions_;
    Events events_;
    Random random_;
    PictureReserve pictureReserve_;
    std::unique_ptr<AheadDecoder> aheadDecoder_;
    std::unique_ptr<Renderer> renderer_;
    std::shared_ptr<Group> stage_;
    std::shared_ptr<Group> topLayer_;
    CallbackList<InputSink> inputSinks_;
    CallbackList<InputSink> firstInputSinks_;  // offered before inputSinks_, newest first
    CallbackList<FrameListener> frameListeners_;
    CallbackList<ResizeListener> resizeListeners_;
    std::vector<std::pair<ScopeToken, std::function<void()>>> betweenFrames_;
    std::vector<SDL_Event> queued_;
    double frameTimeMs_ = 0;
    double startMs_ = 0;
    double targetMs_ = 0;  // advanceMs target, relative to start
    bool drawsFrames_ = true;
    uint64_t frame_ = 0;
    uint32_t seed_ = 0;
    bool quitRequested_ = false;
    int exitCode_ = 0;
    bool sdlStarted_ = false;
};

// The calendar time in whole seconds for a module whose clock is optional: `injected` when
// given, else the live runtime's clock (a test's virtual one), else the system clock. The one
// place that fallback is written.
int64_t calendarSecondsNow(const std::function<int64_t()>& injected = {});

}  // namespace platform
