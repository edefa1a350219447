#pragma once
// Named application-wide events: dispatch with a result, listen, stop listening.
//
// Listeners of a name are called in the order they were added until one returns a value other
// than null; that value is the dispatch's result (null when none answers). A listener added during
// a dispatch is first called by the next dispatch; one removed during a dispatch is not called.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/scope.h"

namespace platform {

class Events {
  public:
    using Listener = std::function<nlohmann::json(const nlohmann::json& payload)>;

    Events();
    ~Events();

    ListenerHandle addListener(const std::string& name, Listener listener,
                               const Scope* scope = nullptr);
    bool removeListener(ListenerHandle handle);
    bool hasListener(const std::string& name) const;
    nlohmann::json dispatch(const std::string& name, const nlohmann::json& payload);

  private:
    struct Entry;
    void compact();
    std::vector<Entry> entries_;
    uint64_t nextId_ = 1;
    int depth_ = 0;
};

}  // namespace platform
