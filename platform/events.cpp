/*
 * Keeps the listeners of all event names in one list; a dispatch walks it, skips other names and
 * stops at the first answer.
 */
#include "platform/events.h"

#include <nlohmann/json.hpp>

namespace platform {

Events::Events() = default;
Events::~Events() = default;

ListenerHandle Events::addListener(ScopeRef scope, const std::string& name, Listener listener) {
    // An empty function would throw when dispatch called it, so it is turned away with a default
    // handle.
    if (!listener) {
        return {};
    }
    return listeners_.add(scope, Entry{name, std::move(listener)});
}

bool Events::removeListener(ListenerHandle handle) {
    return listeners_.remove(handle);
}

bool Events::hasListener(const std::string& name) const {
    return listeners_.any([&](const Entry& e) { return e.name == name; });
}

nlohmann::json Events::dispatch(const std::string& name, const nlohmann::json& payload) {
    nlohmann::json result;
    listeners_.walk([&](CallbackList<Entry>::Item& item) {
        if (item.payload.name != name) {
            // False lets the walk go on; true, below, ends it.
            return false;
        }
        nlohmann::json answer = item.payload.listener(payload);
        if (answer.is_null()) {
            return false;
        }
        result = std::move(answer);
        return true;
    });
    return result;
}

}  // namespace platform
