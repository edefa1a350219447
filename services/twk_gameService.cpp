/*
 * Gives providers their log names and implements the desktop service, which logs each call and
 * offers nothing. init() only reports the provider that was asked for, while request() and show()
 * report the command and refuse it.
 */
#include "services/twk_gameService.h"

#include <utility>

#include "lib/tarnwickLib.h"

namespace services {

namespace {
constexpr std::string_view kFile = "twk_gameService";
constexpr std::string_view kNotAvailable = "No game service is available on this platform: ";
}  // namespace

std::string_view twk_gameServiceProviderName(twk_gameServiceProvider provider) {
    switch (provider) {
        case twk_gameServiceProvider::googlePlayGames:
            return "googlePlayGames";
        case twk_gameServiceProvider::gameCenter:
            return "gameCenter";
        case twk_gameServiceProvider::gameCircle:
            return "gameCircle";
    }
    // Reached only by a value outside the enumerators, such as one made by a cast.
    return "";
}

// ----- desktop

void twk_desktopGameService::init(const twk_gameServiceInitOptions& options) {
    tarnwickLib::printInfo(
        std::string(kNotAvailable) + std::string(twk_gameServiceProviderName(options.provider)),
        kFile, "init");
}

std::optional<bool> twk_desktopGameService::request(const twk_gameServiceCall& call) {
    tarnwickLib::printInfo(std::string(kNotAvailable) + call.command, kFile, "request");
    // A definite false rather than an empty result, so the caller can tell a refusal from an
    // answer still to come.
    return false;
}

std::optional<bool> twk_desktopGameService::show(const twk_gameServiceCall& call) {
    tarnwickLib::printInfo(std::string(kNotAvailable) + call.command, kFile, "show");
    return false;
}

}  // namespace services
