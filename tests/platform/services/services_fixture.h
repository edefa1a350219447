#pragma once
// Helpers shared by the platform service tests: a private temporary folder and a log capture.
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/log.h"
#include "platform/runtime.h"

namespace btw_test {

// A fresh folder under the system's temporary directory, removed with everything in it.
class TempDir {
  public:
    TempDir() {
        std::random_device seed;
        path_ = std::filesystem::temp_directory_path() /
                ("btw-services-" + std::to_string(seed()) + "-" + std::to_string(seed()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// Turns logging on and collects every line while alive.
class LogCapture {
  public:
    LogCapture() : wasEnabled_(platform::isLoggingEnabled()) {
        platform::setLoggingEnabled(true);
        platform::setLogSink([this](platform::LogLevel level, const std::string& line) {
            lines_.push_back((level == platform::LogLevel::Error ? "E " : "I ") + line);
        });
    }
    ~LogCapture() {
        platform::setLogSink({});
        platform::setLoggingEnabled(wasEnabled_);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& lines() const { return lines_; }
    // True when some line contains `text`.
    bool has(const std::string& text) const {
        for (const auto& line : lines_) {
            if (line.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

  private:
    bool wasEnabled_;
    std::vector<std::string> lines_;
};

// A headless runtime on a virtual clock.
struct HeadlessRuntime {
    std::shared_ptr<platform::VirtualClock> clock = std::make_shared<platform::VirtualClock>();
    platform::Runtime runtime{options(clock)};

  private:
    static platform::Runtime::Options options(std::shared_ptr<platform::VirtualClock> c) {
        platform::Runtime::Options o;
        o.clock = std::move(c);
        o.headless = true;
        o.seed = 1;
        return o;
    }
};

}  // namespace btw_test
