#pragma once
// Keeps what libraries print on standard error out of the terminal for a while. The sound and
// window-system libraries (ALSA, Wayland's client library) write their own diagnostics straight
// to file descriptor 2 when no sound card or display is there; those lines mean nothing to a
// player. While a capture lives, descriptor 2 points at a temporary file; `finish()` puts the
// terminal back and returns the lines written meanwhile, so the caller can pass them to the log.
#include <string>
#include <vector>

namespace platform {

class StderrCapture {
  public:
    StderrCapture();
    ~StderrCapture();  // finishes and drops the lines if `finish()` was not called
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // Restores standard error and returns the non-empty lines written since construction, in
    // order. Later calls return nothing. A capture that could not start returns nothing and
    // never hid anything.
    std::vector<std::string> finish();

  private:
    int savedFd_ = -1;
    int fileFd_ = -1;
};

// Hands each captured line to the info log, prefixed with `source` ("sound library: ALSA lib
// ..."), so `--log` still shows them.
void logLibraryLines(const std::string& source, const std::vector<std::string>& lines);

}  // namespace platform
