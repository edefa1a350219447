/*
 * Maps a touch phase to its fixed lower-case text; a value outside the enumeration comes out as
 * "cancelled".
 */
#include "platform/input_types.h"

namespace platform {

const char* touchPhaseName(TouchPhase phase) {
    switch (phase) {
        case TouchPhase::Began:
            return "began";
        case TouchPhase::Moved:
            return "moved";
        case TouchPhase::Ended:
            return "ended";
        case TouchPhase::Cancelled:
            return "cancelled";
    }
    return "cancelled";
}

}  // namespace platform
