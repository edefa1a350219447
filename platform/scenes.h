#pragma once
// The scene manager: named screens, moves between them, a stack of overlays, and the way of the
// back key.
//
// A scene is a class derived from Scene, registered by name with a factory. The manager creates it
// when it is asked for, gives it a view group (inserted into the manager's layer on the stage),
// calls its steps and frees it:
//   create(event)          once, before it is first shown; event.params is the request's record
//                          and event.request its typed part (a screen's own request type)
//   show(event)            phase "will" before it comes on screen, "did" once it is fully shown
//   hide(event)            phase "will" before it leaves, "did" once it is off screen
//   destroy(event)         when it is removed (its hide "did" after a move away, hideOverlay,
//                          removeScene, or the manager's end); its view is then removed and its
//                          scope cancelled, so the scene's pending timers and transitions never
//                          fire, and the scene object is deleted between frames
//   overlayShown / overlayHidden(event)
//                          the scene directly below is told when an overlay opens above it
//                          (before the overlay's show "will") and after it closed (after the
//                          overlay's destroy); event.overlayName names the overlay
//
// The manager owns every scene's lifetime: a screen never removes another one. Anything a scene
// made that hangs off its view or is scheduled under its scope ends with it.
//
// Changes (gotoScene, showOverlay, hideOverlay) are queued and applied between frames, after the
// frame has been drawn, in the order they were asked for; a change that fades holds the queue until
// it has finished. An unknown scene name is logged and changes nothing.
//
// gotoScene(name, {effect, timeMs, params, request}): every open overlay is closed first, topmost
// first (no effect). Then the current scene's hide "will", the new scene's create and show "will".
// With no effect both finish at once: old hide "did" (and its destroy), new show "did". With a fade
// the old view fades out over the first half of timeMs, its hide "did" and destroy run, then the
// new view fades in over the second half and its show "did" runs. While a fade runs, touches on the
// screen are swallowed. Going to the scene that is already current does nothing.
//
// showOverlay(name, {effect, timeMs, params, isModal, request}) opens a scene above the current one
// and above the overlays already open (a stack); a modal overlay swallows every touch that misses
// it, so nothing below it gets one. hideOverlay({effect, timeMs, name}) closes the topmost overlay,
// or the one named, and removes it.
//
// The back key (backKeyTarget, dispatchBackKey) goes to the topmost thing on screen: the newest
// back-key layer (a popover or a service's view that registered with addBackKeyLayer) or overlay,
// whichever opened last, else the current scene. That one alone decides: its handler's answer is
// the result, and without a handler the key is left to the platform.
//
// A scene is freed between frames after its removal, so a scene may remove itself from inside
// one of its own steps.
#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/display.h"
#include "platform/input_types.h"
#include "platform/scope.h"
#include "platform/shapes.h"
#include "platform/timers.h"
#include "platform/transition.h"

namespace platform {

class Runtime;
class SceneManager;

enum class ScenePhase { Will, Did };

struct SceneEvent {
    std::string sceneName;  // the scene receiving the step
    ScenePhase phase = ScenePhase::Will;
    nlohmann::json params;  // the parameter record of the request (null when none)
    // The typed part of the request (create and show steps; empty when none): a value of the
    // type the scene is opened with, which the platform passes on without knowing it.
    std::any request;
    std::string overlayName;  // overlayShown / overlayHidden: the overlay's name
    // "will" or "did".
    const char* phaseName() const { return phase == ScenePhase::Will ? "will" : "did"; }
};

class Scene {
  public:
    Scene();
    virtual ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    Group& view() { return *view_; }
    const std::shared_ptr<Group>& viewPtr() const { return view_; }
    // Pass it when scheduling timers and transitions: they end with the scene.
    Scope& scope() { return scope_; }
    const Scope* scopePtr() const { return &scope_; }
    SceneManager* manager() const { return manager_; }

    // The scene's own back-key handling, when it offers one: true when the key was handled.
    std::function<bool(const KeyEvent&)> onBackKey;

  protected:
    virtual void create(const SceneEvent&) {}
    virtual void show(const SceneEvent&) {}
    virtual void hide(const SceneEvent&) {}
    virtual void destroy(const SceneEvent&) {}
    virtual void overlayShown(const SceneEvent&) {}
    virtual void overlayHidden(const SceneEvent&) {}

  private:
    friend class SceneManager;
    std::string name_;
    std::shared_ptr<Group> view_;
    Scope scope_;
    SceneManager* manager_ = nullptr;
    uint64_t serial_ = 0;
};

enum class SceneEffect { None, Fade };

struct GotoOptions {
    SceneEffect effect = SceneEffect::None;
    double timeMs = 250;
    nlohmann::json params;
    std::any request{};  // handed to the scene's create and show steps as event.request
};

struct OverlayOptions {
    SceneEffect effect = SceneEffect::None;
    double timeMs = 250;
    nlohmann::json params;
    bool isModal = true;
    std::any request{};
};

struct HideOverlayOptions {
    SceneEffect effect = SceneEffect::None;
    double timeMs = 250;
    // The overlay to close; empty: the topmost one.
    std::string name = {};
};

using BackKeyHandler = std::function<bool(const KeyEvent&)>;

// Where the back key goes now (SceneManager::backKeyTarget).
struct BackKeyTarget {
    enum class Kind { None, Layer, Overlay, Scene };
    Kind kind = Kind::None;
    std::string name;        // the layer's, overlay's or scene's name
    BackKeyHandler handler;  // empty: the target offers no back-key handling
};

// A place a scene can hold: the one on show, the one before it, the topmost open overlay.
enum class SceneSlot { current, previous, topOverlay };

class SceneManager {
  public:
    using Factory = std::function<std::unique_ptr<Scene>()>;

    struct Options {
        Runtime* runtime = nullptr;        // required (std::invalid_argument without it)
        std::shared_ptr<Group> root = {};  // default: the runtime's stage
    };
    explicit SceneManager(Options options);
    ~SceneManager();
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    // Registers (or replaces) the factory of a scene name.
    void registerScene(const std::string& name, Factory factory);
    bool isRegistered(const std::string& name) const;
    // Every registered scene name, in alphabetical order.
    std::vector<std::string> registeredNames() const;

    // False (with a log line) for an unknown name; otherwise the change is queued.
    bool gotoScene(const std::string& name, GotoOptions options = {});
    bool showOverlay(const std::string& name, OverlayOptions options = {});
    void hideOverlay(HideOverlayOptions options = {});

    // The name of the scene in that place, or "" when there is none.
    std::string getSceneName(SceneSlot which) const;
    // The open overlays, bottom to top.
    std::vector<std::string> overlayNames() const;
    // The scene object of that name while it is created, or null.
    Scene* getScene(const std::string& name) const;

    // Removes a created scene now (destroy step, view removed, work cancelled). The current scene
    // and the open overlays cannot be removed (logged, false).
    bool removeScene(const std::string& name);
    // Removes every created scene, the current one and the overlays included (destroy steps run),
    // and accepts no change afterwards. The owner calls it before it takes down what the scenes
    // use; the destructor does the same.
    void close();

    // Registers something on screen that the back key reaches before what was opened earlier
    // (a popover, a service's view), under `name` for the log. It lasts until the handle is
    // removed or the scope ends; its handler's answer is the key's result.
    ListenerHandle addBackKeyLayer(ScopeRef scope, std::string name, BackKeyHandler handler);
    bool removeBackKeyLayer(ListenerHandle handle);
    // The topmost thing on screen that the back key goes to (see above).
    BackKeyTarget backKeyTarget() const;
    // Hands the key to the target's handler: its answer, or false when it has none.
    bool dispatchBackKey(const KeyEvent& event);

    // True while a change is queued or running.
    bool isChanging() const { return busy_ || !queue_.empty(); }
    // The layer holding every scene view.
    Group& layer() { return *layer_; }

  private:
    enum class Kind { Goto, ShowOverlay, HideOverlay };
    struct Request {
        Kind kind = Kind::Goto;
        std::string name;
        SceneEffect effect = SceneEffect::None;
        double timeMs = 0;
        nlohmann::json params;
        bool isModal = true;
        std::any request{};
    };
    struct Ref {
        std::string name;
        uint64_t serial = 0;
    };
    struct Overlay {
        Ref ref;
        std::shared_ptr<Rect> blocker;  // modal overlays only: just below the overlay's view
        uint64_t order = 0;             // when it opened, among overlays and back-key layers
    };
    struct BackKeyLayer {
        ListenerHandle handle;
        ScopeToken scope;
        std::string name;
        BackKeyHandler handler;
        uint64_t order = 0;
    };

    void enqueue(Request request);
    void schedule();
    void pump();
    void apply(const Request& request);
    void applyGoto(const Request& request);
    void applyShowOverlay(const Request& request);
    void applyHideOverlay(const Request& request, bool mayFade);
    void closeAllOverlays();
    const Overlay* topOverlay() const;
    // After `ms`, runs `then` (on the manager's scope); fades `view` to `alpha` meanwhile.
    void fade(Group* view, float alpha, double ms, std::function<void()> then);
    void finishChange();

    Scene* ensureCreated(const std::string& name, const nlohmann::json& params,
                         const std::any& request);
    Scene* live(const Ref& ref) const;
    Ref refOf(Scene* scene) const;
    void dropScene(std::string name);  // by value: callers pass keys of scenes_
    void setBlocking(bool blocking);

    Options options_;
    Runtime* runtime_ = nullptr;
    std::shared_ptr<Group> layer_;
    std::shared_ptr<Group> scenesLayer_;
    std::shared_ptr<Group> overlayLayer_;
    std::shared_ptr<Rect> changeBlocker_;
    std::map<std::string, Factory> factories_;
    std::map<std::string, std::unique_ptr<Scene>> scenes_;
    std::vector<std::unique_ptr<Scene>> graveyard_;
    std::vector<Request> queue_;
    std::string currentName_, previousName_;
    std::vector<Overlay> overlays_;  // bottom to top
    std::vector<BackKeyLayer> backKeyLayers_;
    uint64_t nextSerial_ = 1;
    uint64_t nextOrder_ = 1;
    bool busy_ = false;
    bool scheduled_ = false;
    bool closing_ = false;
    TransitionHandle fadeHandle_;
    Scope scope_;
};

}  // namespace platform
