// Test helper: collects log lines while alive, from the library's log (tarnwickLib), the
// platform's log or both, and switches logging on (or off) for that time; the sinks are removed
// and the previous on/off state is restored afterwards.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "lib/tarnwickLib.h"
#include "platform/log.h"

namespace btw_test {

class LogCapture {
  public:
    struct Options {
        // Logging on or off while the capture is alive.
        bool loggingOn = true;
        // Collect the library's lines (tarnwickLib's sink).
        bool lib = true;
        // Collect the platform's lines (platform::setLogSink).
        bool platform = false;
        // Platform lines start with "E " for an error and "I " for information.
        bool levelPrefix = false;
    };

    // The library's lines, logging on.
    LogCapture() : LogCapture(Options{}) {}
    // The library's lines, logging on or off.
    explicit LogCapture(bool loggingOn) : LogCapture(Options{.loggingOn = loggingOn}) {}
    explicit LogCapture(Options options)
        : options_(options), wasEnabled_(platform::isLoggingEnabled()) {
        platform::setLoggingEnabled(options.loggingOn);
        if (options.lib) {
            tarnwickLib::setLogSink([this](std::string_view line) { lines.emplace_back(line); });
        }
        if (options.platform) {
            const bool prefix = options.levelPrefix;
            platform::setLogSink([this, prefix](platform::LogLevel level, const std::string& line) {
                if (prefix) {
                    lines.push_back((level == platform::LogLevel::Error ? "E " : "I ") + line);
                } else {
                    lines.push_back(line);
                }
            });
        }
    }
    ~LogCapture() {
        if (options_.lib) {
            tarnwickLib::setLogSink({});
        }
        if (options_.platform) {
            platform::setLogSink({});
        }
        platform::setLoggingEnabled(wasEnabled_);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // True when some line contains `text`.
    bool has(const std::string& text) const { return containing(text) > 0; }
    // How many lines contain `part`.
    size_t containing(const std::string& part) const {
        size_t n = 0;
        for (const auto& line : lines) {
            n += line.find(part) != std::string::npos;
        }
        return n;
    }

    std::vector<std::string> lines;

  private:
    Options options_;
    bool wasEnabled_;
};

}  // namespace btw_test

namespace btw_test {

// The platform's lines only, each starting with its level ("E " or "I ").
inline constexpr LogCapture::Options kPlatformLines{
    .loggingOn = true, .lib = false, .platform = true, .levelPrefix = true};
// The lines of both logs, without level prefixes.
inline constexpr LogCapture::Options kBothLogs{
    .loggingOn = true, .lib = true, .platform = true, .levelPrefix = false};

}  // namespace btw_test
