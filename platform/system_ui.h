#pragma once
// The device's own interface around the app. The desktop window has no status bar, so hiding it
// only records the wish (which the app states once at start-up).
namespace platform {

void setStatusBarHidden(bool hidden);
bool isStatusBarHidden();

}  // namespace platform
