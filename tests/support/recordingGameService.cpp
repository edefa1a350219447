/*
 * Logs the calls made to a game service together with their listeners, so that a test can later
 * answer in the service's place. init(), request() and show() each add one entry to calls and one
 * to listeners_, and the two lists must stay the same length and order. reply() relies on this: it
 * searches calls from the newest back and uses the listener at the same index.
 */
#include "tests/support/recordingGameService.h"

#include <utility>

namespace testsupport {

void recordingGameService::init(const services::twk_gameServiceInitOptions& options) {
    calls.push_back(
        {.kind = "init",
         .command = std::string(services::twk_gameServiceProviderName(options.provider)),
         .params = nlohmann::json{{"leaderboards", options.leaderboards},
                                  {"achievements", options.achievements},
                                  {"savedGames", options.savedGames}},
         .hasListener = static_cast<bool>(options.listener)});
    listeners_.push_back(options.listener);
}

std::optional<bool> recordingGameService::request(const services::twk_gameServiceCall& call) {
    if (call.command == "isConnected" || call.command == "isReady") {
        // The result of record() is dropped here, so an entry in results for these two commands
        // has no effect.
        record("request", call);
        return connected;
    }
    return record("request", call);
}

std::optional<bool> recordingGameService::show(const services::twk_gameServiceCall& call) {
    return record("show", call);
}

std::optional<bool> recordingGameService::record(std::string kind,
                                                 const services::twk_gameServiceCall& call) {
    calls.push_back({.kind = std::move(kind),
                     .command = call.command,
                     .params = call.params,
                     .hasListener = static_cast<bool>(call.listener)});
    listeners_.push_back(call.listener);
    const auto found = results.find(call.command);
    // An entry that holds nullopt is returned as nullopt; only a command without an entry gets
    // true.
    return found == results.end() ? std::optional<bool>(true) : found->second;
}

bool recordingGameService::reply(std::string_view command,
                                 const services::twk_gameServiceEvent& event) {
    // The decrement sits in the test, so three calls are visited as 2, 1, 0, and an empty list
    // ends the loop without the unsigned index wrapping.
    for (std::size_t i = calls.size(); i-- > 0;) {
        const bool matches = command == "init"
                                 ? calls[i].kind == "init"
                                 : calls[i].kind != "init" && calls[i].command == command;
        if (!matches) {
            continue;
        }
        // A copy: the listener may make new calls, which grow the lists.
        const services::twk_gameServiceListener listener = listeners_[i];
        // The search ends at the latest match: an older call of the same command that did have a
        // listener is not tried.
        if (!listener) {
            return false;
        }
        listener(event);
        return true;
    }
    return false;
}

std::vector<std::string> recordingGameService::commands() const {
    std::vector<std::string> out;
    out.reserve(calls.size());
    for (const recordedGameServiceCall& call : calls) {
        out.push_back(call.kind + ":" + call.command);
    }
    return out;
}

void recordingGameService::clear() {
    calls.clear();
    listeners_.clear();
}

}  // namespace testsupport
