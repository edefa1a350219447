/*
 * Implements the game service without a store behind it, once as a logged refusal and once as a
 * scripted recorder. In the recorder, init, request and show each append one entry to calls and
 * one listener to listeners_, so an index means the same call in both lists. reply() walks that
 * history backwards to find the listener to answer. The lists must grow and empty together, so a
 * caller that wants a fresh history uses clear() rather than emptying the public calls.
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
    // Reached only by a value that has no case above; an enumerator added without one would be
    // logged and recorded under an empty name.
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
    return false;
}

std::optional<bool> twk_desktopGameService::show(const twk_gameServiceCall& call) {
    tarnwickLib::printInfo(std::string(kNotAvailable) + call.command, kFile, "show");
    return false;
}

// ----- recording

void twk_recordingGameService::init(const twk_gameServiceInitOptions& options) {
    calls.push_back({.kind = "init",
                     .command = std::string(twk_gameServiceProviderName(options.provider)),
                     .params = nlohmann::json{{"leaderboards", options.leaderboards},
                                              {"achievements", options.achievements},
                                              {"savedGames", options.savedGames}},
                     .hasListener = static_cast<bool>(options.listener)});
    // Stored even when empty, because skipping it would shift later listeners away from their
    // calls.
    listeners_.push_back(options.listener);
}

std::optional<bool> twk_recordingGameService::request(const twk_gameServiceCall& call) {
    // These two answer from connected, so an entry for them in results has no effect. The call is
    // still recorded, and the answer of record() is dropped.
    if (call.command == "isConnected" || call.command == "isReady") {
        record("request", call);
        return connected;
    }
    return record("request", call);
}

std::optional<bool> twk_recordingGameService::show(const twk_gameServiceCall& call) {
    return record("show", call);
}

std::optional<bool> twk_recordingGameService::record(std::string kind,
                                                     const twk_gameServiceCall& call) {
    calls.push_back({.kind = std::move(kind),
                     .command = call.command,
                     .params = call.params,
                     .hasListener = static_cast<bool>(call.listener)});
    listeners_.push_back(call.listener);
    const auto found = results.find(call.command);
    // A scripted std::nullopt is passed on as no answer, which differs from a command missing from
    // results.
    return found == results.end() ? std::optional<bool>(true) : found->second;
}

bool twk_recordingGameService::reply(std::string_view command, const twk_gameServiceEvent& event) {
    // The test comes before the decrement: three calls give i = 2, 1, 0, and an empty history
    // skips the loop without wrapping the unsigned index.
    for (std::size_t i = calls.size(); i-- > 0;) {
        // An init entry holds the provider's name as its command, so it is found by kind; the
        // other branch excludes init, so asking for "gameCenter" does not hit it.
        const bool matches = command == "init"
                                 ? calls[i].kind == "init"
                                 : calls[i].kind != "init" && calls[i].command == command;
        if (!matches) {
            continue;
        }
        // A copy: the listener may make new calls, which grow the lists.
        const twk_gameServiceListener listener = listeners_[i];
        // The latest match decides: an older call of the same command is not tried, even if it had
        // a listener.
        if (!listener) {
            return false;
        }
        listener(event);
        return true;
    }
    return false;
}

std::vector<std::string> twk_recordingGameService::commands() const {
    std::vector<std::string> out;
    out.reserve(calls.size());
    for (const twk_recordedGameServiceCall& call : calls) {
        out.push_back(call.kind + ":" + call.command);
    }
    return out;
}

void twk_recordingGameService::clear() {
    calls.clear();
    listeners_.clear();
}

}  // namespace services
