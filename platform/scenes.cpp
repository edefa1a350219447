/*
 * Changes the scene on screen and the overlays above it, one request at a time. Requests wait in
 * queue_ until pump() applies them between frames; a fade sets busy_, which holds the rest back
 * until finishChange(). Scene handlers run in the middle of these steps and may remove scenes, so
 * code that goes on after a handler or a timer keeps a Ref (name and serial) and looks the scene
 * up again with live(). A dropped scene leaves scenes_ at once but stays allocated in graveyard_
 * for a while, since its own code may still be running. Overlays and back key layers draw their
 * order numbers from one counter, which decides who gets the back key.
 */
#include "platform/scenes.h"

#include <algorithm>
#include <stdexcept>

#include "platform/log.h"
#include "platform/runtime.h"

namespace platform {
namespace {

// Covers any window: invisible, and hit only while it is blocking.
std::shared_ptr<Rect> makeBlocker(const char* name) {
    // Callers switch on isHitTestable alone, so a blocker takes touches without being drawn.
    auto blocker = std::make_shared<Rect>(100000.0f, 100000.0f);
    blocker->name = name;
    blocker->isVisible = false;
    blocker->isHitTestable = false;
    blocker->touchHandler = [](const TouchEvent&) { return true; };
    return blocker;
}

// overlayName is left unset; the overlay code fills it in for the scene below.
SceneEvent eventFor(const std::string& sceneName, ScenePhase phase,
                    const nlohmann::json& params = nullptr, const std::any& request = {}) {
    SceneEvent event;
    event.sceneName = sceneName;
    event.phase = phase;
    event.params = params;
    event.request = request;
    return event;
}

}  // namespace

Scene::Scene() : view_(std::make_shared<Group>()) {}

Scene::~Scene() = default;

SceneManager::SceneManager(Options options) : options_(std::move(options)) {
    runtime_ = options_.runtime;
    if (runtime_ == nullptr) {
        throw std::invalid_argument("the scene manager needs its runtime");
    }
    // Without a root of its own the manager hangs its layer on the runtime's stage.
    if (!options_.root) {
        options_.root = runtime_->stagePtr();
    }
    layer_ = std::make_shared<Group>();
    layer_->name = "scenes";
    scenesLayer_ = std::make_shared<Group>();
    scenesLayer_->name = "scenes.screens";
    overlayLayer_ = std::make_shared<Group>();
    overlayLayer_->name = "scenes.overlay";
    changeBlocker_ = makeBlocker("scenes.changeBlocker");
    // The insertion order is the stacking order: screens at the bottom, overlays above them, and
    // the change blocker last, so that while it is on it is hit before either.
    layer_->insert(scenesLayer_);
    layer_->insert(overlayLayer_);
    layer_->insert(changeBlocker_);
    options_.root->insert(layer_);
}

SceneManager::~SceneManager() {
    // Scenes are dropped while the layer is still attached, so their destroy handlers run with the
    // views in place.
    close();
    layer_->removeSelf();
}

void SceneManager::close() {
    // Set before anything else, because destroy handlers below may make new requests: schedule()
    // then arranges nothing, and dropScene() leaves the graveyard to this method.
    closing_ = true;
    queue_.clear();
    for (Overlay& overlay : overlays_) {
        if (overlay.blocker) {
            overlay.blocker->removeSelf();
        }
    }
    overlays_.clear();
    currentName_.clear();
    // Takes the first entry afresh each time instead of iterating, because dropScene() erases from
    // the map and runs a handler that may drop further scenes.
    while (!scenes_.empty()) {
        dropScene(scenes_.begin()->first);
    }
    graveyard_.clear();
    backKeyLayers_.clear();
}

void SceneManager::registerScene(const std::string& name, Factory factory) {
    // Replaces an earlier factory of the same name; a scene already made from that one stays as it
    // is.
    factories_[name] = std::move(factory);
}

bool SceneManager::isRegistered(const std::string& name) const {
    auto found = factories_.find(name);
    // An empty factory keeps its map entry but counts as not registered.
    return found != factories_.end() && found->second;
}

std::vector<std::string> SceneManager::registeredNames() const {
    std::vector<std::string> names;
    for (const auto& [name, factory] : factories_) {
        if (factory) {
            names.push_back(name);
        }
    }
    return names;
}

// True means the request was queued, not that the scene has changed. A name without a factory is
// accepted while a scene of that name exists. The test is repeated in applyGoto(), since things
// may change before the queue is reached.
bool SceneManager::gotoScene(const std::string& name, GotoOptions options) {
    if (!isRegistered(name) && !getScene(name)) {
        logError("gotoScene: there is no scene named '" + name + "'; the scene does not change");
        return false;
    }
    // The `true` fills the isModal field, which a goto does not read.
    enqueue({Kind::Goto, name, options.effect, options.timeMs, std::move(options.params), true,
             std::move(options.request)});
    return true;
}

bool SceneManager::showOverlay(const std::string& name, OverlayOptions options) {
    if (!isRegistered(name) && !getScene(name)) {
        logError("showOverlay: there is no scene named '" + name + "'; nothing opens");
        return false;
    }
    enqueue({Kind::ShowOverlay, name, options.effect, options.timeMs, std::move(options.params),
             options.isModal, std::move(options.request)});
    return true;
}

// An empty name means the overlay on top when the request is applied, not when it is made, so two
// such calls in a row close the top two overlays.
void SceneManager::hideOverlay(HideOverlayOptions options) {
    enqueue({Kind::HideOverlay, std::move(options.name), options.effect, options.timeMs, nullptr,
             true});
}

std::string SceneManager::getSceneName(SceneSlot which) const {
    switch (which) {
        case SceneSlot::current:
            // Already the new scene while the old one is still fading out, since applyGoto() sets
            // the name at the start of the change.
            return currentName_;
        case SceneSlot::previous:
            return previousName_;
        case SceneSlot::topOverlay: {
            const Overlay* top = topOverlay();
            return top ? top->ref.name : "";
        }
    }
    return "";
}

std::vector<std::string> SceneManager::overlayNames() const {
    // Bottom to top, the order in which they were opened.
    std::vector<std::string> names;
    for (const Overlay& overlay : overlays_) {
        names.push_back(overlay.ref.name);
    }
    return names;
}

const SceneManager::Overlay* SceneManager::topOverlay() const {
    return overlays_.empty() ? nullptr : &overlays_.back();
}

Scene* SceneManager::getScene(const std::string& name) const {
    auto found = scenes_.find(name);
    return found == scenes_.end() ? nullptr : found->second.get();
}

// Acts at once, without the queue. The outgoing scene of a running fade is no longer the current
// one, so it can be removed here; the callbacks of the fade then find it gone through live().
bool SceneManager::removeScene(const std::string& name) {
    const bool isOverlay = std::any_of(overlays_.begin(), overlays_.end(),
                                       [&](const Overlay& o) { return o.ref.name == name; });
    if (name == currentName_ || isOverlay) {
        logError("removeScene: '" + name + "' is on screen and stays");
        return false;
    }
    if (!getScene(name)) {
        return false;
    }
    dropScene(name);
    return true;
}

ListenerHandle SceneManager::addBackKeyLayer(ScopeRef scope, std::string name,
                                             BackKeyHandler handler) {
    // Layers whose scope has ended are skipped by backKeyTarget() and swept out here, so the list
    // does not keep growing.
    std::erase_if(backKeyLayers_, [](const BackKeyLayer& layer) { return layer.scope.expired(); });
    if (!handler) {
        return {};
    }
    const ListenerHandle handle{detail::nextCallbackId()};
    backKeyLayers_.push_back(
        {handle, scope.token(), std::move(name), std::move(handler), nextOrder_++});
    return handle;
}

bool SceneManager::removeBackKeyLayer(ListenerHandle handle) {
    const auto found =
        std::find_if(backKeyLayers_.begin(), backKeyLayers_.end(),
                     [&](const BackKeyLayer& layer) { return layer.handle == handle; });
    if (!handle || found == backKeyLayers_.end()) {
        return false;
    }
    // A layer whose scope has ended is erased too, but reported as false, as if it had gone by
    // itself.
    const bool live = !found->scope.expired();
    backKeyLayers_.erase(found);
    return live;
}

// The newest of the live layers and the top overlay wins. With an overlay of order 5 and a layer
// of order 6 the layer gets the key; once an overlay of order 7 opens, that one does. The current
// scene comes last.
BackKeyTarget SceneManager::backKeyTarget() const {
    const BackKeyLayer* layer = nullptr;
    for (const BackKeyLayer& candidate : backKeyLayers_) {
        if (!candidate.scope.expired() && (layer == nullptr || candidate.order > layer->order)) {
            layer = &candidate;
        }
    }
    const Overlay* overlay = topOverlay();
    if (layer != nullptr && (overlay == nullptr || layer->order > overlay->order)) {
        return {BackKeyTarget::Kind::Layer, layer->name, layer->handler};
    }
    // An overlay without a handler still ends the search with an empty one, so the key does not
    // fall through to the scene beneath.
    if (overlay != nullptr) {
        Scene* scene = live(overlay->ref);
        return {BackKeyTarget::Kind::Overlay, overlay->ref.name,
                scene ? scene->onBackKey : BackKeyHandler{}};
    }
    if (Scene* scene = getScene(currentName_)) {
        return {BackKeyTarget::Kind::Scene, currentName_, scene->onBackKey};
    }
    return {};
}

bool SceneManager::dispatchBackKey(const KeyEvent& event) {
    // A copy: the handler may remove its layer or its scene.
    const BackKeyHandler handler = backKeyTarget().handler;
    return handler ? handler(event) : false;
}

void SceneManager::enqueue(Request request) {
    queue_.push_back(std::move(request));
    schedule();
}

void SceneManager::schedule() {
    // scheduled_ keeps a single pump pending, however many requests arrive before it runs.
    if (scheduled_ || closing_ || !runtime_) {
        return;
    }
    scheduled_ = true;
    runtime_->runBetweenFrames(scope_, [this] { pump(); });
}

void SceneManager::pump() {
    // Cleared first, so that a request made by a handler during apply() can schedule again. If the
    // loop below takes that request already, the later pump finds nothing to do.
    scheduled_ = false;
    while (!busy_ && !queue_.empty()) {
        // Moved out before it is applied, because handlers may add to queue_ and so move its
        // elements.
        Request request = std::move(queue_.front());
        queue_.erase(queue_.begin());
        apply(request);
    }
}

void SceneManager::apply(const Request& request) {
    switch (request.kind) {
        case Kind::Goto:
            applyGoto(request);
            break;
        case Kind::ShowOverlay:
            applyShowOverlay(request);
            break;
        case Kind::HideOverlay:
            applyHideOverlay(request, true);
            break;
    }
}

// Without a fade the whole change happens in this call: the old scene's hide (Will), the new
// scene's create if it does not exist yet, its show (Will), then the old one's hide (Did) and
// destroy, and the new one's show (Did). A fade puts the last three on timers.
void SceneManager::applyGoto(const Request& request) {
    // Returns before the overlays are closed, so going to the current scene leaves them open.
    if (request.name == currentName_ && getScene(currentName_)) {
        logInfo("gotoScene: '" + request.name + "' is already the current scene");
        return;
    }
    closeAllOverlays();
    // Tested again: the request has waited in the queue, and the overlays' handlers have just run.
    if (!getScene(request.name) && !isRegistered(request.name)) {
        logError("gotoScene: scene '" + request.name + "' is not registered");
        return;
    }
    Ref prevRef = refOf(getScene(currentName_));
    previousName_ = currentName_;
    // Set before the handlers run, so that they see the new name and removeScene() already
    // protects the new scene instead of the old.
    currentName_ = request.name;
    const bool fading = request.effect == SceneEffect::Fade && request.timeMs > 0;

    if (Scene* prev = live(prevRef)) {
        prev->hide(eventFor(prev->name(), ScenePhase::Will));
    }
    Scene* next = ensureCreated(request.name, request.params, request.request);
    Ref nextRef = refOf(next);
    if (next) {
        // In a fade the new scene stays out of sight until the old one has gone; alpha 0 is where
        // its fade-in starts.
        next->view_->isVisible = !fading;
        next->view_->alpha = fading ? 0.0f : 1.0f;
        next->show(eventFor(next->name(), ScenePhase::Will, request.params, request.request));
    }

    // Copies, because the request belongs to pump() and is gone by the time a fade's timers fire.
    nlohmann::json params = request.params;
    std::any typed = request.request;
    // The old scene goes once it is off screen.
    auto hidden = [this, prevRef] {
        if (Scene* prev = live(prevRef)) {
            prev->view_->isVisible = false;
            prev->view_->alpha = 1;
            prev->hide(eventFor(prev->name(), ScenePhase::Did));
        }
        // Looked up again, since the hide handler just called may have removed the scene itself.
        if (live(prevRef) && prevRef.name != currentName_) {
            dropScene(prevRef.name);
        }
    };
    auto shown = [this, nextRef, params, typed] {
        if (Scene* next = live(nextRef)) {
            next->view_->isVisible = true;
            next->view_->alpha = 1;
            next->show(eventFor(next->name(), ScenePhase::Did, params, typed));
        }
    };
    if (!fading) {
        hidden();
        shown();
        return;
    }

    busy_ = true;
    setBlocking(true);
    // Both halves end at fixed times from the start, so frame rounding does not add up.
    const double startMs = runtime_ ? runtime_->timers().now() : 0;
    // With a start at 1000 and timeMs 500, the fade-out is due at 1250 and endMs is 1500. If a
    // frame ends it only at 1260, the fade-in is given 240 ms and is still due at 1500.
    const double half = request.timeMs / 2;
    const double endMs = startMs + request.timeMs;
    auto fadeIn = [this, nextRef, endMs, shown] {
        Scene* next = live(nextRef);
        if (!next) {
            // Needed even with no scene to show: otherwise busy_ and the blocker would stay on and
            // the queue would stand still.
            finishChange();
            return;
        }
        next->view_->isVisible = true;
        fade(next->view_.get(), 1, endMs - runtime_->timers().now(), [this, shown] {
            shown();
            finishChange();
        });
    };
    if (Scene* prev = live(prevRef)) {
        fade(prev->view_.get(), 0, half, [hidden, fadeIn] {
            hidden();
            fadeIn();
        });
    } else {
        // With no old scene to fade out, the fade-in starts now and gets the full time instead of
        // half.
        fadeIn();
    }
}

void SceneManager::applyShowOverlay(const Request& request) {
    if (!getScene(currentName_)) {
        logError("showOverlay: no current scene to open '" + request.name + "' above");
        return;
    }
    if (request.name == currentName_) {
        logError("showOverlay: '" + request.name + "' is the current scene");
        return;
    }
    // There is one scene object per name, so a name can be in the stack only once.
    for (const Overlay& open : overlays_) {
        if (open.ref.name == request.name) {
            logError("showOverlay: '" + request.name + "' is open already");
            return;
        }
    }
    const Overlay* top = topOverlay();
    // Taken before the new entry is pushed, after which topOverlay() would return the new overlay
    // itself.
    Ref belowRef = top ? top->ref : refOf(getScene(currentName_));
    Scene* overlay = ensureCreated(request.name, request.params, request.request);
    if (!overlay) {
        return;
    }
    Ref overlayRef = refOf(overlay);
    const bool fading = request.effect == SceneEffect::Fade && request.timeMs > 0;
    // The order number is drawn after the create handler has run. A back key layer added in create
    // therefore ranks below this overlay, while one added in its show handler ranks above it.
    Overlay entry{overlayRef, nullptr, nextOrder_++};
    if (request.isModal) {
        entry.blocker = makeBlocker("scenes.modalBlocker");
        entry.blocker->isHitTestable = true;
        // Inserted before the overlay's view, so it lies under this overlay but over those opened
        // earlier.
        overlayLayer_->insert(entry.blocker);
    }
    overlays_.push_back(std::move(entry));
    // ensureCreated() puts a new view among the screens; as an overlay it belongs in this layer.
    overlayLayer_->insert(overlay->viewPtr());

    if (Scene* below = live(belowRef)) {
        SceneEvent told = eventFor(below->name(), ScenePhase::Will, request.params);
        told.overlayName = request.name;
        below->overlayShown(told);
    }
    // The handler above may have closed the manager, so the earlier pointer cannot be relied on.
    overlay = live(overlayRef);
    if (!overlay) {
        return;
    }
    overlay->view_->isVisible = true;
    overlay->view_->alpha = fading ? 0.0f : 1.0f;
    overlay->show(eventFor(overlay->name(), ScenePhase::Will, request.params, request.request));

    nlohmann::json params = request.params;
    std::any typed = request.request;
    auto shown = [this, overlayRef, params, typed] {
        if (Scene* shownOverlay = live(overlayRef)) {
            shownOverlay->view_->alpha = 1;
            shownOverlay->show(eventFor(shownOverlay->name(), ScenePhase::Did, params, typed));
        }
    };
    // The show handler may have ended the overlay too; shown() then does nothing, and no fade
    // starts on a missing view.
    if (!fading || !live(overlayRef)) {
        shown();
        return;
    }
    busy_ = true;
    setBlocking(true);
    fade(overlay->view_.get(), 1, request.timeMs, [this, shown] {
        shown();
        finishChange();
    });
}

// Closes from the top down, without fades, so that each overlay is finished before the next. The
// loop ends because overlays requested by handlers meanwhile only join the queue.
void SceneManager::closeAllOverlays() {
    while (!overlays_.empty()) {
        applyHideOverlay({Kind::HideOverlay, "", SceneEffect::None, 0, nullptr, true}, false);
    }
}

void SceneManager::applyHideOverlay(const Request& request, bool mayFade) {
    auto found = request.name.empty()
                     ? (overlays_.empty() ? overlays_.end() : overlays_.end() - 1)
                     : std::find_if(overlays_.begin(), overlays_.end(),
                                    [&](const Overlay& o) { return o.ref.name == request.name; });
    if (found == overlays_.end()) {
        logInfo(request.name.empty() ? std::string("hideOverlay: no overlay is open")
                                     : "hideOverlay: '" + request.name + "' is not open");
        return;
    }
    // Copied, because the handlers called below may change overlays_ and invalidate `found`.
    const Ref overlayRef = found->ref;
    const std::string name = overlayRef.name;
    // The one below is told: the overlay under it, or the current scene.
    auto belowOf = [this](const Ref& ref) -> Scene* {
        // Searched by serial when called, as the stack may have changed since the request. In a
        // stack A, B, C, hiding B tells A, and hiding A tells the current scene.
        auto at = std::find_if(overlays_.begin(), overlays_.end(),
                               [&](const Overlay& o) { return o.ref.serial == ref.serial; });
        if (at != overlays_.end() && at != overlays_.begin()) {
            return live((at - 1)->ref);
        }
        return getScene(currentName_);
    };
    // Takes it out of the stack, with its blocker.
    auto unlist = [this](const Ref& ref) {
        auto at = std::find_if(overlays_.begin(), overlays_.end(),
                               [&](const Overlay& o) { return o.ref.serial == ref.serial; });
        if (at != overlays_.end()) {
            if (at->blocker) {
                at->blocker->removeSelf();
            }
            overlays_.erase(at);
        }
    };
    Scene* overlay = live(overlayRef);
    // The scene went earlier, so its entry and blocker are removed without any events.
    if (!overlay) {
        unlist(overlayRef);
        return;
    }
    overlay->hide(eventFor(name, ScenePhase::Will));
    overlay = live(overlayRef);

    auto closed = [this, overlayRef, name, belowOf, unlist] {
        // Must be asked before unlist(), since the position in the stack tells which scene is
        // below.
        Scene* below = belowOf(overlayRef);
        Ref belowRef = refOf(below);
        if (Scene* closing = live(overlayRef)) {
            closing->hide(eventFor(name, ScenePhase::Did));
        }
        unlist(overlayRef);
        if (live(overlayRef)) {
            // A closed overlay is destroyed, so the next showOverlay() makes a new one through its
            // factory.
            dropScene(name);
        }
        if (Scene* stillBelow = live(belowRef)) {
            SceneEvent told = eventFor(stillBelow->name(), ScenePhase::Did);
            told.overlayName = name;
            stillBelow->overlayHidden(told);
        }
    };
    const bool fading = mayFade && request.effect == SceneEffect::Fade && request.timeMs > 0;
    // If the hide handler removed the scene, closed() still has to take the entry out and tell the
    // one below.
    if (!fading || !overlay) {
        closed();
        return;
    }
    busy_ = true;
    setBlocking(true);
    fade(overlay->view_.get(), 0, request.timeMs, [this, closed] {
        closed();
        finishChange();
    });
}

void SceneManager::fade(Group* view, float alpha, double ms, std::function<void()> then) {
    // A late frame can leave the fade-in with a negative remainder; it then ends as soon as a
    // timer can.
    ms = std::max(ms, 0.0);
    if (!runtime_) {
        then();
        return;
    }
    // One handle serves for both scenes and overlays, as busy_ lets a single change fade at a
    // time.
    if (fadeHandle_) {
        runtime_->transitions().cancel(fadeHandle_);
        fadeHandle_ = {};
    }
    if (view) {
        TransitionOptions options;
        options.alpha = alpha;
        options.timeMs = ms;
        fadeHandle_ = runtime_->transitions().to(scope_, view->shared_from_this(), options);
    }
    // The step ends on a timer of the manager's own, so it ends even when the view (and with it
    // its transition) is removed halfway. Timers run before transitions in a frame: the
    // transition is stopped here and the continuation sets the end state itself.
    runtime_->timers().after(scope_, ms, [this, then = std::move(then)] {
        if (fadeHandle_) {
            runtime_->transitions().cancel(fadeHandle_);
            // Cleared before then(), which may start the second half of a scene fade and store its
            // own handle here.
            fadeHandle_ = {};
        }
        then();
    });
}

void SceneManager::finishChange() {
    busy_ = false;
    setBlocking(false);
    if (!queue_.empty()) {
        // Scheduled instead of pumped directly: this runs in the timer step, and the next change
        // should wait until the frame has been drawn.
        schedule();
    }
}

// Returns the scene of that name, making it if needed. An existing scene gets no create event, so
// params and request do not reach it here. Null means there was no usable factory, or the scene
// did not survive its own create handler.
Scene* SceneManager::ensureCreated(const std::string& name, const nlohmann::json& params,
                                   const std::any& request) {
    if (Scene* existing = getScene(name)) {
        return existing;
    }
    auto factory = factories_.find(name);
    if (factory == factories_.end() || !factory->second) {
        logError("scene '" + name + "' is not registered");
        return nullptr;
    }
    std::unique_ptr<Scene> scene = factory->second();
    if (!scene) {
        logError("the factory of scene '" + name + "' made nothing");
        return nullptr;
    }
    scene->name_ = name;
    scene->manager_ = this;
    // Tells this scene from earlier or later ones of the same name; live() relies on it.
    scene->serial_ = nextSerial_++;
    scene->view_->name = name;
    // Hidden until the caller shows it, so a create handler can build the view unseen.
    scene->view_->isVisible = false;
    scenesLayer_->insert(scene->view_);
    Scene* created = scene.get();
    Ref ref = refOf(created);
    // Stored before create() is called, so the handler can find its own scene with getScene().
    scenes_[name] = std::move(scene);
    created->create(eventFor(name, ScenePhase::Will, params, request));
    return live(ref);
}

// A Ref {"menu", 3} gives null once that scene is dropped, even if a new "menu" with serial 7 has
// taken its place. Serial 0 marks the empty Ref.
Scene* SceneManager::live(const Ref& ref) const {
    if (ref.serial == 0) {
        return nullptr;
    }
    Scene* scene = getScene(ref.name);
    return scene && scene->serial_ == ref.serial ? scene : nullptr;
}

SceneManager::Ref SceneManager::refOf(Scene* scene) const {
    return scene ? Ref{scene->name_, scene->serial_} : Ref{};
}

// The name is taken by value because close() passes the key of the very map entry erased here.
void SceneManager::dropScene(std::string name) {
    auto found = scenes_.find(name);
    if (found == scenes_.end()) {
        return;
    }
    std::unique_ptr<Scene> scene = std::move(found->second);
    // Out of the map before the destroy handler runs, so a removal of the same name from inside it
    // finds nothing and the scene is not destroyed twice.
    scenes_.erase(found);
    scene->destroy(eventFor(name, ScenePhase::Did));
    scene->scope_.cancelAll();
    scene->view_->removeSelf();
    // Kept alive for now, because the caller may be one of this scene's own handlers; freeing it
    // here would destroy the function being run. Later work between frames clears it.
    graveyard_.push_back(std::move(scene));
    if (runtime_ && !closing_) {
        runtime_->runBetweenFrames(scope_, [this] { graveyard_.clear(); });
    }
}

void SceneManager::setBlocking(bool blocking) {
    // The blocker is the top child of layer_, so while a fade runs, touches stop here instead of
    // reaching a half-shown scene.
    changeBlocker_->isHitTestable = blocking;
}

}  // namespace platform
