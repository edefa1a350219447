#pragma once
// Scoped cancellation.
//
// An object that schedules work (timers, transitions, frame or event listeners) owns a Scope and
// passes it when scheduling. Work registered under a scope holds only a weak token of it; when the
// Scope is destroyed (or cancelAll() is called) every token expires, and the scheduler drops the
// work the next time it looks at it without ever calling its callback. Destroying the owner is
// therefore enough: no callback can reach a dead object.
//
// Scheduling always names its scope (a ScopeRef): a Scope, or `processWide` for the few pieces of
// work that are meant to live as long as the process (or the scheduler) does. There is no default,
// so a scope cannot be forgotten.
#include <cstdint>
#include <memory>

namespace platform {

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
    Scope() : alive_(std::make_shared<const int>(0)) { ++live_; }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    ~Scope() { --live_; }

    // Scopes in existence in the process (UI thread only), for tests that look for leaks.
    static int64_t liveCount() { return live_; }

    // Cancels everything scheduled under this scope so far; the scope stays usable.
    void cancelAll() { alive_ = std::make_shared<const int>(0); }
    ScopeToken token() const { return ScopeToken(alive_); }

  private:
    std::shared_ptr<const int> alive_;
    static inline int64_t live_ = 0;
};

// Token for an optional scope pointer (null: unscoped), for the requests that still take one
// (HTTP requests, native-host callbacks).
inline ScopeToken tokenOf(const Scope* scope) {
    return scope ? scope->token() : ScopeToken{};
}

// The marker for work that no owner's scope bounds: it lives until it ends, is removed, or its
// scheduler goes.
struct ProcessWide {
    explicit constexpr ProcessWide() = default;
};
inline constexpr ProcessWide processWide{};

// The scope argument of every scheduling call: a Scope (by reference) or processWide.
class ScopeRef {
  public:
    ScopeRef(const Scope& scope) : token_(scope.token()) {}  // NOLINT: implicit by design
    ScopeRef(ProcessWide) {}                                 // NOLINT: implicit by design
    ScopeToken token() const { return token_; }

  private:
    ScopeToken token_;
};

}  // namespace platform
