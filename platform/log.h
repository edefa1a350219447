#pragma once
// Platform logging: a tiny sink so platform pieces can report without the higher logging library.
// Silent until enabled; the default sink writes through SDL_Log to stderr.
#include <functional>
#include <string>

namespace platform {

enum class LogLevel { Info, Error };

using LogSink = std::function<void(LogLevel, const std::string&)>;

void setLoggingEnabled(bool enabled);
bool isLoggingEnabled();
// Replaces the sink; an empty function restores the default (SDL_Log).
void setLogSink(LogSink sink);

void logInfo(const std::string& message);
void logError(const std::string& message);

}  // namespace platform
