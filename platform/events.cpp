#include "platform/events.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace platform {

struct Events::Entry {
    uint64_t id;
    std::string name;
    Listener listener;
    ScopeToken scope;
    bool removed;
};

Events::Events() = default;
Events::~Events() = default;

ListenerHandle Events::addListener(const std::string& name, Listener listener, const Scope* scope) {
    if (!listener) {
        return {};
    }
    uint64_t id = nextId_++;
    entries_.push_back(Entry{id, name, std::move(listener), tokenOf(scope), false});
    return ListenerHandle{id};
}

bool Events::removeListener(ListenerHandle handle) {
    for (auto& entry : entries_) {
        if (entry.id == handle.id && !entry.removed) {
            entry.removed = true;
            compact();
            return true;
        }
    }
    return false;
}

bool Events::hasListener(const std::string& name) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) {
        return !e.removed && !e.scope.expired() && e.name == name;
    });
}

nlohmann::json Events::dispatch(const std::string& name, const nlohmann::json& payload) {
    nlohmann::json result;
    // Only the listeners present when the dispatch starts take part; the list may grow (and
    // reallocate) while a listener runs, so entries are addressed by index and the callback is
    // copied out before it is called.
    const size_t count = entries_.size();
    ++depth_;
    for (size_t i = 0; i < count; ++i) {
        if (entries_[i].removed || entries_[i].name != name) {
            continue;
        }
        if (entries_[i].scope.expired()) {
            entries_[i].removed = true;
            continue;
        }
        Listener listener = entries_[i].listener;
        nlohmann::json answer = listener(payload);
        if (!answer.is_null()) {
            result = std::move(answer);
            break;
        }
    }
    --depth_;
    compact();
    return result;
}

void Events::compact() {
    if (depth_ > 0) {
        return;
    }
    std::erase_if(entries_, [](const Entry& e) { return e.removed || e.scope.expired(); });
}

}  // namespace platform
