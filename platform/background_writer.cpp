/*
 * Queues file contents under one mutex and writes them one at a time on a thread started when
 * first needed. submit() stores the data and wakes run(), which moves each entry into writingPath_
 * and writingData_ before releasing the lock for the disk work. Failures collect in failures_
 * until a submit() or flush() logs them.
 */
#include "platform/background_writer.h"

#include "platform/files.h"
#include "platform/log.h"

namespace platform {

BackgroundWriter::~BackgroundWriter() {
    flush();
    {
        // Set under the mutex, so run() cannot miss it between testing its condition and going to
        // sleep.
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
}

BackgroundWriter& BackgroundWriter::shared() {
    static BackgroundWriter writer;
    return writer;
}

void BackgroundWriter::submit(const std::filesystem::path& target, std::string data, Target how) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        targets_.insert_or_assign(target, std::move(how));
        // A path already queued keeps its place in order_ and only its content changes: submitting
        // A, B, A before any write starts writes A's newest content, then B.
        auto [entry, added] = queued_.insert_or_assign(target, std::move(data));
        if (added) {
            order_.push_back(target);
        }
        if (!thread_.joinable()) {
            thread_ = std::thread([this] { run(); });
        }
    }
    wake_.notify_one();
    reportFailures();
}

std::optional<std::string> BackgroundWriter::pendingContent(
    const std::filesystem::path& target) const {
    std::lock_guard<std::mutex> lock(mutex_);
    // The queue is searched first, because a file resubmitted during its own write has newer
    // content here than in writingData_.
    if (const auto it = queued_.find(target); it != queued_.end()) {
        return it->second;
    }
    if (writingPath_ && *writingPath_ == target) {
        return writingData_;
    }
    return std::nullopt;
}

size_t BackgroundWriter::flush() {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        idle_.wait(lock, [this] { return order_.empty() && !writingPath_; });
    }
    return reportFailures();
}

size_t BackgroundWriter::pendingCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return order_.size() + (writingPath_ ? 1 : 0);
}

size_t BackgroundWriter::reportFailures() {
    std::vector<std::string> failures;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        failures.swap(failures_);
    }
    for (const std::string& failure : failures) {
        logError(failure);
    }
    return failures.size();
}

void BackgroundWriter::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return stopping_ || !order_.empty(); });
        if (order_.empty()) {
            return;  // stopping, with nothing left
        }
        writingPath_ = order_.front();
        order_.pop_front();
        auto entry = queued_.find(*writingPath_);
        writingData_ = std::move(entry->second);
        queued_.erase(entry);
        const std::filesystem::path path = *writingPath_;
        const Target how = targets_[path];
        // The write and onFailed run without the mutex, so submit() is not held up by them.
        // writingPath_ stays set meanwhile, so onFailed must not call flush(), which would wait
        // for this same write.
        lock.unlock();
        const WriteResult written = writeFileSafely(path, writingData_, how.within);
        if (!written && how.onFailed) {
            how.onFailed();
        }
        lock.lock();
        if (!written) {
            failures_.push_back("files: could not write " + path.string() +
                                " in the background: " + written.reason);
        } else if (!written.folderFlushFailure.empty()) {
            failures_.push_back("files: could not flush the folder of " + path.string() + ": " +
                                written.folderFlushFailure);
        }
        writingPath_.reset();
        writingData_.clear();
        idle_.notify_all();
    }
}

}  // namespace platform
