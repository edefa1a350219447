#pragma once
// Scoped cancellation.
//
// An object that schedules work (timers, transitions, frame or event listeners) owns a Scope and
// passes it when scheduling. Work registered under a scope holds only a weak token of it; when the
// Scope is destroyed (or cancelAll() is called) every token expires, and the scheduler drops the
// work the next time it looks at it without ever calling its callback. Destroying the owner is
// therefore enough: no callback can reach a dead object.
#include <cstdint>
#include <memory>

namespace platform {

// Identifies one registered listener (frame, input or named-event) for removal.
struct ListenerHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const ListenerHandle&) const = default;
};

// What schedulers keep: expired once its scope is gone or cancelled.
class ScopeToken {
  public:
    ScopeToken() = default;  // an unscoped token: never expires
    bool expired() const { return scoped_ && token_.expired(); }
    bool scoped() const { return scoped_; }

  private:
    friend class Scope;
    explicit ScopeToken(std::weak_ptr<const int> token) : token_(std::move(token)), scoped_(true) {}
    std::weak_ptr<const int> token_;
    bool scoped_ = false;
};

class Scope {
  public:
    Scope() : alive_(std::make_shared<const int>(0)) {}
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    ~Scope() = default;

    // Cancels everything scheduled under this scope so far; the scope stays usable.
    void cancelAll() { alive_ = std::make_shared<const int>(0); }
    ScopeToken token() const { return ScopeToken(alive_); }

  private:
    std::shared_ptr<const int> alive_;
};

// Token for an optional scope pointer (null: unscoped).
inline ScopeToken tokenOf(const Scope* scope) {
    return scope ? scope->token() : ScopeToken{};
}

}  // namespace platform
