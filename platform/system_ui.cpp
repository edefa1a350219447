/*
 * Keeps one process-wide flag that the setter overwrites and the getter returns.
 */
#include "platform/system_ui.h"

namespace platform {
namespace {
bool gStatusBarHidden = false;
}

void setStatusBarHidden(bool hidden) {
    gStatusBarHidden = hidden;
}

bool isStatusBarHidden() {
    return gStatusBarHidden;
}

}  // namespace platform
