#pragma once
// A game service for tests.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "services/twk_gameService.h"

namespace testsupport {

// One call as the recording service saw it.
struct recordedGameServiceCall {
    std::string kind{};     // "init", "request" or "show"
    std::string command{};  // for "init": the provider's name
    std::optional<nlohmann::json> params{};
    bool hasListener = false;
    bool operator==(const recordedGameServiceCall&) const = default;
};

// A scripted service for tests: records every call, answers from its script, and delivers reply
// events when the test says so.
class recordingGameService : public services::twk_gameService {
  public:
    // What "isConnected" and "isReady" answer.
    bool connected = false;
    // Answers of the other commands (requests and views alike); true when a command has none.
    std::map<std::string, std::optional<bool>> results{};

    std::vector<recordedGameServiceCall> calls{};

    void init(const services::twk_gameServiceInitOptions& options) override;
    std::optional<bool> request(const services::twk_gameServiceCall& call) override;
    std::optional<bool> show(const services::twk_gameServiceCall& call) override;

    // Delivers the event to the listener of the latest call of that command ("init" for the
    // latest initialisation's sign-in listener); false when there is no such call or it had no
    // listener.
    bool reply(std::string_view command, const services::twk_gameServiceEvent& event);
    // The calls of one kind with their commands, in order ("request:login", "show:leaderboards").
    std::vector<std::string> commands() const;
    void clear();

  private:
    std::optional<bool> record(std::string kind, const services::twk_gameServiceCall& call);

    std::vector<services::twk_gameServiceListener> listeners_{};
};

}  // namespace testsupport
