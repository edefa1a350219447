#pragma once
// Key input: SDL key presses become KeyEvents with a key name and a phase, "down" or "up".
//
// Names: Escape and the Android back key (AC Back) are "back"; Backspace is "deleteBack", so it
// stays free for typing. Letters and digits are themselves ("a", "7"); other keys have lower
// camel-case names ("enter", "space", "tab", "up", "volumeUp", "menu", "f1", ...). Auto-repeated
// presses of a held key are not delivered: one "down", then one "up".
//
// Each event goes to the handlers in the order they were added until one returns true. When none
// does, the default handling runs: for "back" "down" that is leaving the app (Runtime::quit), as
// the back key does on a phone; other keys have none. A handler added during a dispatch is first
// called for the next event; one removed during a dispatch is not called (the walk rules of
// platform/callback_list.h).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/callback_list.h"
#include "platform/input_types.h"
#include "platform/scope.h"

union SDL_Event;

namespace platform {

class Runtime;

class KeyDispatcher {
  public:
    using Handler = std::function<bool(const KeyEvent&)>;

    struct Options {
        // Default: Runtime::current(). Needed for listening and for the default back handling.
        Runtime* runtime = nullptr;
        // Registers with the runtime as an input sink for SDL key events.
        bool listen = true;
        // Runs for events no handler took. Default: "back" "down" quits the runtime.
        std::optional<std::function<void(const KeyEvent&)>> defaultHandling;
    };
    explicit KeyDispatcher(Options options);
    ~KeyDispatcher();
    KeyDispatcher(const KeyDispatcher&) = delete;
    KeyDispatcher& operator=(const KeyDispatcher&) = delete;

    static KeyDispatcher* current();

    ListenerHandle addHandler(ScopeRef scope, Handler handler);
    bool removeHandler(ListenerHandle handle);
    // Handlers still registered (their scope there).
    size_t liveCount() const { return handlers_.liveCount(); }

    // True when a handler took the event (the default handling was suppressed).
    bool dispatch(const KeyEvent& event);
    // Converts SDL_KEYDOWN / SDL_KEYUP. True when it was a key event.
    bool handleSdlEvent(const SDL_Event& event);

    // The name of an SDL key code ("" for SDLK_UNKNOWN).
    static std::string keyName(int32_t sdlKeyCode);
    // An SDL key code with that name, if any ("back" gives Escape).
    static std::optional<int32_t> keyCode(std::string_view name);

  private:
    Options options_;
    Scope scope_;  // bounds the input sink registered with the runtime
    CallbackList<Handler> handlers_;
    KeyDispatcher* previous_ = nullptr;
};

}  // namespace platform
