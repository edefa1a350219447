#pragma once
// Name lookups for tests, which never ask the system's resolver: one that answers from a table
// (every other name is unknown), and one that never answers until the test lets it.
#include <condition_variable>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/name_resolver.h"

namespace testsupport {

// Answers each name from `table` (name -> its addresses); any other name is unknown. With an
// empty table it refuses every name: a test that needs no network gives it to be sure that
// nothing it runs asks a real name server. `asked` (when given) collects the names in the
// order they were looked up; it must outlive the client.
struct AskedNames {
    mutable std::mutex mutex;
    std::vector<std::string> names;
    std::vector<std::string> copy() const {
        std::lock_guard lock(mutex);
        return names;
    }
};

inline platform::ResolveFunction namesFromTable(
    std::map<std::string, std::vector<std::string>> table = {},
    std::shared_ptr<AskedNames> asked = nullptr) {
    return [table = std::move(table), asked = std::move(asked)](const std::string& name) {
        if (asked) {
            std::lock_guard lock(asked->mutex);
            asked->names.push_back(name);
        }
        const auto it = table.find(name);
        if (it == table.end()) {
            return platform::NameAnswer{{}, "unknown name"};
        }
        return platform::NameAnswer{it->second, {}};
    };
}

// A name server that never answers: every lookup blocks inside function() until release(). The
// test sees how many lookups are blocked (waitUntilBlocked) and, after release(), that every copy
// of the function was let go, that is that the resolver's threads have ended and freed what they
// held (waitUntilLetGo). Its destructor releases the lookups, so no thread stays blocked.
class SilentResolver {
  public:
    SilentResolver() : gate_(std::make_shared<Gate>()) {}
    ~SilentResolver() { release(); }
    SilentResolver(const SilentResolver&) = delete;
    SilentResolver& operator=(const SilentResolver&) = delete;

    platform::ResolveFunction function() {
        auto held = std::make_shared<Held>(gate_);
        {
            std::lock_guard lock(gate_->mutex);
            ++gate_->copiesAlive;
        }
        return [held](const std::string&) {
            Gate& gate = *held->gate;
            std::unique_lock lock(gate.mutex);
            ++gate.blocked;
            ++gate.entered;
            gate.changed.notify_all();
            gate.changed.wait(lock, [&gate] { return gate.released; });
            --gate.blocked;
            return platform::NameAnswer{{"127.0.0.1"}, {}};
        };
    }

    // Waits until `count` lookups are blocked inside the function at once.
    void waitUntilBlocked(std::size_t count) {
        std::unique_lock lock(gate_->mutex);
        gate_->changed.wait(lock, [&] { return gate_->blocked >= count; });
    }
    std::size_t blocked() const {
        std::lock_guard lock(gate_->mutex);
        return gate_->blocked;
    }
    // Lookups that ever entered the function.
    std::size_t entered() const {
        std::lock_guard lock(gate_->mutex);
        return gate_->entered;
    }

    void release() {
        std::lock_guard lock(gate_->mutex);
        gate_->released = true;
        gate_->changed.notify_all();
    }

    // After release(): waits until no copy of any function() is left.
    void waitUntilLetGo() {
        std::unique_lock lock(gate_->mutex);
        gate_->changed.wait(lock, [&] { return gate_->copiesAlive == 0; });
    }

  private:
    struct Gate {
        mutable std::mutex mutex;
        std::condition_variable changed;
        std::size_t blocked = 0;
        std::size_t entered = 0;
        std::size_t copiesAlive = 0;
        bool released = false;
    };
    // Shared by every copy of one function(); its end is the end of the last copy.
    struct Held {
        explicit Held(std::shared_ptr<Gate> gate) : gate(std::move(gate)) {}
        ~Held() {
            std::lock_guard lock(gate->mutex);
            --gate->copiesAlive;
            gate->changed.notify_all();
        }
        std::shared_ptr<Gate> gate;
    };
    std::shared_ptr<Gate> gate_;
};

}  // namespace testsupport
