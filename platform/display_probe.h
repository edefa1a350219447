#pragma once
// Whether a window can be opened at all. Without a display server SDL does not fail: it falls
// back to an off-screen video driver, and a windowed run would go on invisibly until killed.
#include <optional>
#include <string>

namespace platform {

// Starts SDL's video and looks at the driver it chose. Returns why no window can be shown (no
// driver starts, or only an off-screen one that SDL_VIDEODRIVER did not ask for), or nothing
// when a display is there; video then stays started for the runtime. What the window-system
// libraries print while SDL tries them goes to the info log, not to the terminal.
std::optional<std::string> missingDisplayReason();

// Whether SDL video driver `name` draws nowhere visible.
bool isOffscreenVideoDriver(const char* name);

}  // namespace platform
