#pragma once
// An ordered loader: runs a list of steps one after the other, announcing each step before its
// work and leaving a fixed pause between the announcement and the work, so that whatever the
// announcement changes on screen is drawn before the work holds the program's single thread.
//
// Run, for step i from the first: call onActionItemExecute with the step's parameters at once,
// start a timer of delayBetweenExecutionsInMilliseconds, and when it fires run the step's work,
// then go on with step i + 1. After the last step, call onComplete with an empty record. Steps
// never overlap: the next announcement comes only after the previous work has returned.
//
// The timers run under the loader's own scope: a loader destroyed mid-run does nothing more.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/scope.h"

namespace platform {
class Timers;
}

namespace lib {

// One step: the record handed to onActionItemExecute, and the work.
struct twk_actionItem {
    nlohmann::json onActionItemExecuteParams = nlohmann::json::object();
    std::function<void()> execute{};
};

struct twk_genericLoaderOptions {
    // Called with a step's parameters just before its pause; optional.
    std::function<void(const nlohmann::json& params)> onActionItemExecute{};
    // Pause between announcing a step and running its work.
    double delayBetweenExecutionsInMilliseconds = 200;
    // Called with an empty record after the last step; optional.
    std::function<void(const nlohmann::json& event)> onComplete{};
    // Required: where the pauses are timed (the runtime's timers).
    platform::Timers* timers = nullptr;
};

struct twk_addActionItemOptions {
    // The step to append; without one an empty step takes its place (with an error line).
    std::optional<twk_actionItem> actionItem = std::nullopt;
};

class twk_genericLoader {
  public:
    // Throws std::invalid_argument when there are no timers.
    explicit twk_genericLoader(twk_genericLoaderOptions options = {});
    twk_genericLoader(const twk_genericLoader&) = delete;
    twk_genericLoader& operator=(const twk_genericLoader&) = delete;

    void addActionItem(twk_addActionItemOptions options);
    // Runs the steps from the first. False (with an error line) while a run is under way.
    bool startLoad();
    // Stops a run under way: no further announcement, work or completion. Nothing to release.
    void destroy();

    const std::vector<twk_actionItem>& actionItems() const { return actionItems_; }
    bool isLoading() const { return loading_; }
    std::string toString() const { return "twk_genericLoader"; }

  private:
    void runFrom(size_t index);

    twk_genericLoaderOptions options_;
    std::vector<twk_actionItem> actionItems_;
    bool loading_ = false;
    platform::Scope scope_;
};

}  // namespace lib
