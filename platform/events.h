#pragma once
// Named application-wide events: dispatch with a result, listen, stop listening.
//
// Listeners of a name are called in the order they were added until one returns a value other
// than null; that value is the dispatch's result (null when none answers). A listener added during
// a dispatch is first called by the next dispatch; one removed during a dispatch is not called
// (the walk rules of platform/callback_list.h).
#include <cstdint>
#include <functional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/callback_list.h"
#include "platform/scope.h"

namespace platform {

class Events {
  public:
    using Listener = std::function<nlohmann::json(const nlohmann::json& payload)>;

    Events();
    ~Events();

    ListenerHandle addListener(ScopeRef scope, const std::string& name, Listener listener);
    // False when it was not listening (removed before, or its scope is gone).
    bool removeListener(ListenerHandle handle);
    bool hasListener(const std::string& name) const;
    // Listeners still listening.
    size_t liveCount() const { return listeners_.liveCount(); }
    nlohmann::json dispatch(const std::string& name, const nlohmann::json& payload);

  private:
    struct Entry {
        std::string name;
        Listener listener;
    };
    CallbackList<Entry> listeners_;
};

}  // namespace platform
