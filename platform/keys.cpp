/*
 * Turns SDL key events into named KeyEvents and offers them to handlers until one takes them.
 * handleSdlEvent does the conversion through keyName, and dispatch runs the handlers and then the
 * default handling; keyCode goes the other way, from a name to a code. Dispatchers form a chain
 * through previous_, with the newest one current.
 */
#include "platform/keys.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>

#include "platform/log.h"
#include "platform/runtime.h"

namespace platform {
namespace {

KeyDispatcher* gCurrentKeys = nullptr;

struct Named {
    SDL_Keycode code;
    const char* name;
};

// Keys whose name is not simply their character. The first entry of a name is its code.
constexpr Named kNamed[] = {
    {SDLK_ESCAPE, "back"},
    {SDLK_AC_BACK, "back"},
    {SDLK_BACKSPACE, "deleteBack"},
    {SDLK_DELETE, "deleteForward"},
    {SDLK_RETURN, "enter"},
    {SDLK_KP_ENTER, "enter"},
    {SDLK_SPACE, "space"},
    {SDLK_TAB, "tab"},
    {SDLK_UP, "up"},
    {SDLK_DOWN, "down"},
    {SDLK_LEFT, "left"},
    {SDLK_RIGHT, "right"},
    {SDLK_HOME, "home"},
    {SDLK_END, "end"},
    {SDLK_PAGEUP, "pageUp"},
    {SDLK_PAGEDOWN, "pageDown"},
    {SDLK_VOLUMEUP, "volumeUp"},
    {SDLK_VOLUMEDOWN, "volumeDown"},
    {SDLK_MUTE, "mute"},
    {SDLK_MENU, "menu"},
    {SDLK_APPLICATION, "menu"},
    {SDLK_AC_SEARCH, "search"},
    {SDLK_LSHIFT, "leftShift"},
    {SDLK_RSHIFT, "rightShift"},
    {SDLK_LCTRL, "leftControl"},
    {SDLK_RCTRL, "rightControl"},
    {SDLK_LALT, "leftAlt"},
    {SDLK_RALT, "rightAlt"},
};

}  // namespace

// A runtime is optional: when none is given and none is current, nothing listens for SDL events,
// but dispatch can still be called directly.
KeyDispatcher::KeyDispatcher(Options options) : options_(std::move(options)) {
    if (!options_.runtime) {
        options_.runtime = Runtime::current();
    }
    if (options_.listen && options_.runtime) {
        options_.runtime->addInputSink(
            scope_, [this](const SDL_Event& event) { return handleSdlEvent(event); });
    }
    // Remembered so that the earlier dispatcher becomes current again when this one is destroyed.
    previous_ = gCurrentKeys;
    gCurrentKeys = this;
}

KeyDispatcher::~KeyDispatcher() {
    // scope_ goes with this object and takes the input sink with it.
    if (gCurrentKeys == this) {
        gCurrentKeys = previous_;
    }
}

KeyDispatcher* KeyDispatcher::current() {
    return gCurrentKeys;
}

ListenerHandle KeyDispatcher::addHandler(ScopeRef scope, Handler handler) {
    return handlers_.add(scope, std::move(handler));
}

bool KeyDispatcher::removeHandler(ListenerHandle handle) {
    return handlers_.remove(handle);
}

bool KeyDispatcher::dispatch(const KeyEvent& event) {
    bool handled = false;
    handlers_.walk([&](CallbackList<Handler>::Item& item) {
        handled = item.payload(event);
        return handled;
    });
    if (!handled) {
        // There are three cases: no value leaves the built-in back handling, a function replaces
        // it, and a value holding an empty function turns default handling off altogether.
        if (options_.defaultHandling) {
            if (*options_.defaultHandling) {
                (*options_.defaultHandling)(event);
            }
        } else if (event.keyName == "back" && event.phase == KeyPhase::down && options_.runtime) {
            logInfo("The back key was not handled: leaving the app");
            options_.runtime->quit(0);
        }
    }
    return handled;
}

// The result says only that this was a key event, not that a handler took it; dispatch's own
// result is dropped.
bool KeyDispatcher::handleSdlEvent(const SDL_Event& event) {
    if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP) {
        return false;
    }
    // Repeats count as key events but are not dispatched, so holding an arrow key moves the focus
    // by one control only.
    if (event.key.repeat != 0) {
        return true;
    }
    KeyEvent key;
    key.keyName = keyName(event.key.keysym.sym);
    key.phase = event.type == SDL_KEYDOWN ? KeyPhase::down : KeyPhase::up;
    key.shift = (event.key.keysym.mod & KMOD_SHIFT) != 0;
    // A key without a name could not be told from any other such key, so it is not dispatched.
    if (!key.keyName.empty()) {
        dispatch(key);
    }
    return true;
}

// The table comes first, so its names win over SDL's: Escape is "back", not "escape".
std::string KeyDispatcher::keyName(int32_t sdlKeyCode) {
    for (const Named& named : kNamed) {
        if (named.code == sdlKeyCode) {
            return named.name;
        }
    }
    if (sdlKeyCode == SDLK_UNKNOWN) {
        return "";
    }
    // SDL's own name, in lower camel case: "F1" -> "f1", "Keypad 7" -> "keypad7".
    std::string sdlName = SDL_GetKeyName(sdlKeyCode);
    std::string name;
    bool upper = false;
    for (char c : sdlName) {
        unsigned char u = static_cast<unsigned char>(c);
        if (std::isspace(u)) {
            // Only a space after the first character raises the next letter. Capitals inside a
            // word are lowered, so "ScrollLock" becomes "scrolllock", while "Keypad 7" loses just
            // its space.
            upper = !name.empty();
            continue;
        }
        name += static_cast<char>(upper ? std::toupper(u) : std::tolower(u));
        upper = false;
    }
    return name;
}

// Tries the table, then single characters, then SDL's names. "menu" gives SDLK_MENU, the first
// entry with that name.
std::optional<int32_t> KeyDispatcher::keyCode(std::string_view name) {
    for (const Named& named : kNamed) {
        if (name == named.name) {
            return named.code;
        }
    }
    if (name.size() == 1) {
        unsigned char c = static_cast<unsigned char>(name[0]);
        // SDL's codes for lower-case letters and digits are their ASCII values, so the character
        // is its own code.
        if (std::islower(c) || std::isdigit(c)) {
            return static_cast<int32_t>(c);
        }
    }
    // Anything else SDL knows by that name ("f1", "keypad7"), matched through keyName().
    for (int scancode = 0; scancode < SDL_NUM_SCANCODES; ++scancode) {
        // Keys without a character have codes made from their scancode (this works before SDL
        // is initialised, unlike the layout lookup).
        SDL_Keycode code = SDL_SCANCODE_TO_KEYCODE(static_cast<SDL_Scancode>(scancode));
        // Each candidate goes through keyName, so a name matches here in exactly the spelling that
        // dispatched events carry.
        if (code != SDL_SCANCODE_TO_KEYCODE(SDL_SCANCODE_UNKNOWN) && keyName(code) == name) {
            return code;
        }
    }
    return std::nullopt;
}

}  // namespace platform
