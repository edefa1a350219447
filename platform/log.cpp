/*
 * Passes messages to a replaceable sink, or to SDL's log when none is set, and drops them while
 * logging is off, as it is at start; the switch and the sink are shared by the whole process.
 */
#include "platform/log.h"

#include <SDL.h>

namespace platform {
namespace {

bool gEnabled = false;
LogSink gSink;

void emit(LogLevel level, const std::string& message) {
    if (!gEnabled) {
        return;
    }
    if (gSink) {
        gSink(level, message);
        return;
    }
    if (level == LogLevel::Error) {
        // Passed as an argument and not as the format, so percent signs in a message print as they
        // stand.
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "%s", message.c_str());
    } else {
        SDL_LogInfo(SDL_LOG_CATEGORY_APPLICATION, "%s", message.c_str());
    }
}

}  // namespace

void setLoggingEnabled(bool enabled) {
    gEnabled = enabled;
}
bool isLoggingEnabled() {
    return gEnabled;
}
void setLogSink(LogSink sink) {
    gSink = std::move(sink);
}
void logInfo(const std::string& message) {
    emit(LogLevel::Info, message);
}
void logError(const std::string& message) {
    emit(LogLevel::Error, message);
}

}  // namespace platform
