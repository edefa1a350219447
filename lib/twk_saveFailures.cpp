/*
 * Counts failed saves under one mutex and keeps only the first filename, because count_ is tested
 * before it rises; announced_ then lets that name out once.
 */
#include "lib/twk_saveFailures.h"

namespace lib {

void twk_saveFailures::report(const std::string& filename) {
    const std::lock_guard lock(mutex_);
    if (count_++ == 0) {
        first_ = filename;
    }
}

std::optional<std::string> twk_saveFailures::takeFirstUnannounced() {
    const std::lock_guard lock(mutex_);
    if (count_ == 0 || announced_) {
        return std::nullopt;
    }
    announced_ = true;
    return first_;
}

std::size_t twk_saveFailures::count() const {
    const std::lock_guard lock(mutex_);
    return count_;
}

}  // namespace lib
