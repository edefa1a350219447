// Test fixture helper: collects log lines and switches logging on or off for one test.
#pragma once

#include <string>
#include <vector>

#include "lib/tarnwickLib.h"

class LogCapture {
  public:
    explicit LogCapture(bool loggingOn = true) {
        tarnwickLib::setLoggingEnabled(loggingOn);
        tarnwickLib::setLogSink([this](std::string_view line) { lines.emplace_back(line); });
    }
    ~LogCapture() {
        tarnwickLib::setLogSink({});
        tarnwickLib::setLoggingEnabled(false);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines;
};
