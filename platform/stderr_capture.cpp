/*
 * Swaps descriptor 2 for a temporary file and later swaps it back, turning the file's contents
 * into lines. A savedFd_ of zero or more marks a running capture. The constructor leaves both
 * descriptors at -1 when a step fails, and finish() resets them, so the destructor can call it
 * again.
 */
#include "platform/stderr_capture.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/log.h"

namespace platform {

StderrCapture::StderrCapture() {
    std::fflush(stderr);
    std::FILE* file = std::tmpfile();  // unnamed: gone with its last descriptor
    if (file == nullptr) {
        return;
    }
    fileFd_ = dup(fileno(file));
    std::fclose(file);
    if (fileFd_ < 0) {
        return;
    }
    savedFd_ = dup(STDERR_FILENO);
    if (savedFd_ < 0 || dup2(fileFd_, STDERR_FILENO) < 0) {
        if (savedFd_ >= 0) {
            close(savedFd_);
            savedFd_ = -1;
        }
        close(fileFd_);
        fileFd_ = -1;
    }
}

StderrCapture::~StderrCapture() {
    finish();
}

std::vector<std::string> StderrCapture::finish() {
    std::vector<std::string> lines;
    if (savedFd_ < 0) {
        return lines;
    }
    std::fflush(stderr);
    dup2(savedFd_, STDERR_FILENO);
    close(savedFd_);
    savedFd_ = -1;
    std::string text;
    // The duplicated descriptors share one file offset, which the captured writes left at the end.
    if (lseek(fileFd_, 0, SEEK_SET) == 0) {
        char buffer[4096];
        for (ssize_t n; (n = read(fileFd_, buffer, sizeof buffer)) > 0;) {
            text.append(buffer, static_cast<size_t>(n));
        }
    }
    close(fileFd_);
    fileFd_ = -1;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        if (end > start) {
            lines.push_back(text.substr(start, end - start));
        }
        // Steps past the newline, so "a\n\nb" gives "a" and "b"; an unterminated last line ends
        // the loop.
        start = end + 1;
    }
    return lines;
}

void logLibraryLines(const std::string& source, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        logInfo(source + ": " + line);
    }
}

}  // namespace platform
