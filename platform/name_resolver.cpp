/*
 * Looks host names up on detached threads and collects the answers for the caller. lookup queues a
 * name and starts a thread if fewer than the limit run; Shared::work takes names until the queue
 * is empty, and takeAnswers hands over what has arrived. Everything they share sits in one Shared
 * block under its mutex, which is let go during the lookup itself.
 */
#include "platform/name_resolver.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <deque>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

namespace platform {

// Ignores case and trailing dots: "Host.INVALID." matches, while "notinvalid" does not, since the
// ending must be a label of its own.
bool isReservedInvalidName(const std::string& name) {
    std::string lower;
    for (char c : name) {
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    while (!lower.empty() && lower.back() == '.') {
        lower.pop_back();
    }
    return lower == "invalid" ||
           (lower.size() > 8 && lower.compare(lower.size() - 8, 8, ".invalid") == 0);
}

NameAnswer resolveWithSystem(const std::string& name) {
    constexpr std::size_t kMaxAddresses = 8;
    NameAnswer answer;
    if (isReservedInvalidName(name)) {
        // Reserved never to exist (RFC 6761): no name server is asked.
        answer.errorText = "a name under .invalid never exists";
        return answer;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // Without a socket type, getaddrinfo may list the same address once for each type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int code = ::getaddrinfo(name.c_str(), nullptr, &hints, &found);
    if (code != 0) {
        answer.errorText = ::gai_strerror(code);
        return answer;
    }
    for (const addrinfo* a = found; a != nullptr && answer.addresses.size() < kMaxAddresses;
         a = a->ai_next) {
        char text[INET6_ADDRSTRLEN] = {};
        const void* raw = nullptr;
        if (a->ai_family == AF_INET) {
            raw = &reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr;
        } else if (a->ai_family == AF_INET6) {
            raw = &reinterpret_cast<const sockaddr_in6*>(a->ai_addr)->sin6_addr;
        }
        // Entries of other families leave raw null and are skipped. Duplicates are dropped before
        // they count, so the limit applies to distinct addresses.
        if (raw != nullptr && ::inet_ntop(a->ai_family, raw, text, sizeof text) != nullptr &&
            std::find(answer.addresses.begin(), answer.addresses.end(), text) ==
                answer.addresses.end()) {
            answer.addresses.emplace_back(text);
        }
    }
    ::freeaddrinfo(found);
    if (answer.addresses.empty()) {
        answer.errorText = "no address";
    }
    return answer;
}

// What the resolver and its threads share. A thread holds it by a shared pointer of its own, so
// it lives as long as the longest lookup, whatever becomes of the resolver.
struct NameResolver::Shared {
    // Guards the state that changes. The function and the two limits are set before any thread
    // starts, which is why work may call resolve without the lock.
    std::mutex mutex;
    ResolveFunction resolve;
    std::size_t maxThreads = 0;
    std::size_t maxWaiting = 0;
    std::deque<std::string> waiting;
    std::set<std::string> asked;  // waiting or being looked up
    std::vector<std::pair<std::string, NameAnswer>> answers;
    std::size_t threads = 0;
    bool closed = false;

    static void work(std::shared_ptr<Shared> self) {
        for (;;) {
            std::string name;
            {
                std::lock_guard lock(self->mutex);
                // The check and the count change under one lock, so lookup either queues a name
                // while this thread will still look, or sees the lower count and can start
                // another.
                if (self->closed || self->waiting.empty()) {
                    --self->threads;
                    return;
                }
                name = std::move(self->waiting.front());
                self->waiting.pop_front();
            }
            // Runs unlocked, so a slow lookup holds up neither callers nor the other threads, nor
            // the destructor.
            NameAnswer answer = self->resolve(name);
            std::lock_guard lock(self->mutex);
            // Has to come before name is moved from below. From here the name can be queued again,
            // even if its answer has not been taken yet.
            self->asked.erase(name);
            if (!self->closed) {
                self->answers.emplace_back(std::move(name), std::move(answer));
            }
        }
    }
};

NameResolver::NameResolver(Options options) : shared_(std::make_shared<Shared>()) {
    shared_->resolve = std::move(options.resolve);
    // With a limit of zero no thread would ever start and queued names would wait for good, so
    // there is at least one.
    shared_->maxThreads = std::max<std::size_t>(1, options.maxThreads);
    shared_->maxWaiting = options.maxWaiting;
}

NameResolver::~NameResolver() {
    std::lock_guard lock(shared_->mutex);
    // Threads in the middle of a lookup see this when they return, drop the answer and end. The
    // lock is released before shared_ lets go of the block, because members are destroyed after
    // the body.
    shared_->closed = true;
    shared_->waiting.clear();
    shared_->answers.clear();
}

bool NameResolver::lookup(const std::string& name) {
    std::lock_guard lock(shared_->mutex);
    // Comes before the limit check, so a name already asked for is accepted even when the queue is
    // full.
    if (shared_->asked.count(name) != 0) {
        return true;
    }
    if (shared_->waiting.size() >= shared_->maxWaiting) {
        return false;
    }
    shared_->waiting.push_back(name);
    shared_->asked.insert(name);
    if (shared_->threads < shared_->maxThreads) {
        try {
            std::thread(&Shared::work, shared_).detach();
            // Counted only once the thread exists. The new thread cannot lower the count first,
            // because it needs the mutex held here.
            ++shared_->threads;
        } catch (const std::system_error& error) {
            // If other threads are running, they will reach the queued names, and the failure to
            // add one more does no harm.
            if (shared_->threads == 0) {
                // Nobody will take the names: they are answered at once.
                for (std::string& waiting : shared_->waiting) {
                    shared_->asked.erase(waiting);
                    shared_->answers.emplace_back(
                        std::move(waiting),
                        NameAnswer{{}, std::string("cannot start a lookup: ") + error.what()});
                }
                shared_->waiting.clear();
            }
        }
    }
    return true;
}

std::vector<std::pair<std::string, NameAnswer>> NameResolver::takeAnswers() {
    std::lock_guard lock(shared_->mutex);
    return std::exchange(shared_->answers, {});
}

std::size_t NameResolver::unansweredCount() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->asked.size();
}

}  // namespace platform
