#pragma once
// Host names looked up on threads of our own, so that no frame and no exit waits on the system's
// resolver (which may take many seconds to give up on a name server that never answers).
//
// lookup(name) queues a name; the answers arrive in takeAnswers(), which the asking thread calls
// when it suits it (the HTTP client does in every poll()). A name already queued or being looked
// up is not queued again. At most Options::maxThreads lookups run at once, each on a thread that
// ends when nothing is queued; the others wait in turn, at most Options::maxWaiting of them.
//
// A lookup that never returns keeps its thread for as long as it lasts. Every thread is detached
// and shares with the resolver only a block of state that it keeps alive itself, so destroying
// the resolver never waits: its threads find it gone, drop their answers and end.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform {

struct NameAnswer {
    std::vector<std::string> addresses;  // numeric (IPv6 without brackets); empty on failure
    std::string errorText;               // why there is no address
};

// Looks one name up, blocking for as long as it takes. Called on the resolver's threads, so it
// must be safe to call from any thread and must not reach state that may be gone by the time it
// returns.
using ResolveFunction = std::function<NameAnswer(const std::string& name)>;

// The system's resolver (getaddrinfo): stream addresses of either family, at most eight. A name
// under the reserved top-level domain .invalid is refused without asking anyone.
NameAnswer resolveWithSystem(const std::string& name);
bool isReservedInvalidName(const std::string& name);

class NameResolver {
  public:
    struct Options {
        ResolveFunction resolve = resolveWithSystem;
        std::size_t maxThreads = 2;   // lookups running at once
        std::size_t maxWaiting = 32;  // names queued behind them; more are refused at once
    };

    NameResolver() : NameResolver(Options{}) {}
    explicit NameResolver(Options options);
    // Never waits for a lookup: the threads still running end on their own.
    ~NameResolver();
    NameResolver(const NameResolver&) = delete;
    NameResolver& operator=(const NameResolver&) = delete;

    // Queues `name`; false (and no answer will come) when too many names are waiting already.
    // True without queuing it again when it is queued or being looked up.
    bool lookup(const std::string& name);

    // The answers that arrived since the last call, in the order they arrived.
    std::vector<std::pair<std::string, NameAnswer>> takeAnswers();

    // Names queued or being looked up.
    std::size_t unansweredCount() const;

  private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};

}  // namespace platform
