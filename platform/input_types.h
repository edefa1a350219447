#pragma once
// Input event records shared by the touch and key dispatchers and the display objects' handlers.
#include <cstdint>
#include <string>

namespace platform {

class DisplayObject;
class TouchDispatcher;

enum class TouchPhase { Began, Moved, Ended, Cancelled };

// "began", "moved", "ended", "cancelled".
const char* touchPhaseName(TouchPhase phase);

struct TouchEvent {
    TouchPhase phase = TouchPhase::Began;
    float x = 0, y = 0;               // content units
    float xStart = 0, yStart = 0;     // where this touch began
    int64_t id = 0;                   // stable for the life of one touch
    DisplayObject* target = nullptr;  // the object whose handler is being called
    double timeMs = 0;
    // The dispatcher that delivered the event: the one whose focus a handler takes or releases.
    // None for an event that no dispatcher delivered.
    TouchDispatcher* dispatcher = nullptr;
};

enum class KeyPhase { down, up };

// "down" or "up", as the log lines say it.
inline const char* keyPhaseName(KeyPhase phase) {
    return phase == KeyPhase::down ? "down" : "up";
}

struct KeyEvent {
    std::string keyName;  // e.g. "back", "a", "volumeUp"
    KeyPhase phase = KeyPhase::down;
    bool shift = false;  // a Shift key was held (Shift+Tab)
};

}  // namespace platform
