/*
 * Walks the step list as a chain of timers: runFrom() announces a step and schedules its work, and
 * the timer callback runs that work and calls runFrom() for the next index. loading_ marks the
 * span of a run, while scope_ holds the pending timer and supplies the tokens checked after
 * callbacks.
 */
#include "lib/twk_genericLoader.h"

#include <stdexcept>

#include "lib/tarnwickLib.h"
#include "platform/runtime.h"
#include "platform/timers.h"

namespace lib {

namespace {
constexpr const char* kFile = "twk_genericLoader";
}

twk_genericLoader::twk_genericLoader(twk_genericLoaderOptions options)
    : options_(std::move(options)) {
    if (options_.timers == nullptr) {
        throw std::invalid_argument("twk_genericLoader needs timers");
    }
}

void twk_genericLoader::addActionItem(twk_addActionItemOptions options) {
    if (!options.actionItem) {
        tarnwickLib::printError("No actionItem given; an empty step takes its place", kFile,
                                "addActionItem()");
        // The empty step is still announced, with an empty record, and still takes its pause.
        actionItems_.push_back(twk_actionItem{});
        return;
    }
    actionItems_.push_back(std::move(*options.actionItem));
}

bool twk_genericLoader::startLoad() {
    // A second chain over the same list would interleave its steps with the first.
    if (loading_) {
        tarnwickLib::printError("A load is already under way", kFile, "startLoad()");
        return false;
    }
    loading_ = true;
    // With no steps, onComplete runs in here, before startLoad() returns true.
    runFrom(0);
    return true;
}

void twk_genericLoader::destroy() {
    scope_.cancelAll();
    loading_ = false;
}

void twk_genericLoader::runFrom(size_t index) {
    if (index >= actionItems_.size()) {
        // Cleared before the call, so that onComplete can start another load.
        loading_ = false;
        if (options_.onComplete) {
            options_.onComplete(nlohmann::json::object());
        }
        return;
    }
    // Copies: a callback may add steps, which can move the list.
    const nlohmann::json params = actionItems_[index].onActionItemExecuteParams;
    // A callback may destroy the loader (or call destroy()); the token tells.
    const platform::ScopeToken alive = scope_.token();
    if (options_.onActionItemExecute) {
        options_.onActionItemExecute(params);
        if (alive.expired()) {
            return;
        }
    }
    options_.timers->after(scope_, options_.delayBetweenExecutionsInMilliseconds, [this, index] {
        const std::function<void()> work = actionItems_[index].execute;
        const platform::ScopeToken stillAlive = scope_.token();
        if (work) {
            work();
            if (stillAlive.expired()) {
                return;
            }
        }
        // The list size is read again there, so a step appended by the work of the last one still
        // runs before completion.
        runFrom(index + 1);
    });
}

}  // namespace lib
