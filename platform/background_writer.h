#pragma once
// Files written off the UI thread, so that no frame waits on the disk.
//
// Each write is writeFileSafely()'s (a temporary file in the same folder, flushed, renamed over
// the old file, the folder flushed), done by a writer thread of its own, in the order the files
// were submitted. A file submitted again before it was written is written once, with its newest
// content: it goes from its old content to the newest, never through a stale one. Until a file
// is written, pendingContent() gives its newest content, and readWholeFile() reads that, so the
// program sees what it saved at once. flush() waits until every submitted file is on disk; the
// program calls it before it exits and when it goes to the background (the runtime's destructor
// does too). Failures are logged on the thread that calls submit() or flush(), not on the writer.
//
// The writer thread starts with the first submit() and ends with the writer.
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace platform {

// How one file is written: the folder it must stay in (see writeFileSafely's `within`) and
// whom to tell when its write fails, on the writer thread (so it must be thread-safe). The
// newest submit of a file decides.
struct BackgroundWriteTarget {
    std::filesystem::path within{};
    std::function<void()> onFailed{};
};

class BackgroundWriter {
  public:
    BackgroundWriter() = default;
    // Flushes, then ends the writer thread.
    ~BackgroundWriter();
    BackgroundWriter(const BackgroundWriter&) = delete;
    BackgroundWriter& operator=(const BackgroundWriter&) = delete;

    // The process-wide writer.
    static BackgroundWriter& shared();

    using Target = BackgroundWriteTarget;
    void submit(const std::filesystem::path& target, std::string data, Target how = {});
    // The newest content submitted for the file and not yet written.
    std::optional<std::string> pendingContent(const std::filesystem::path& target) const;
    // Waits until every submitted file is written. Returns how many writes failed since the last
    // report (each logged).
    size_t flush();
    // Files submitted and not yet written.
    size_t pendingCount() const;

  private:
    void run();
    size_t reportFailures();

    mutable std::mutex mutex_;
    std::condition_variable wake_;  // work, or the end
    std::condition_variable idle_;  // a write finished
    std::deque<std::filesystem::path> order_;
    std::map<std::filesystem::path, std::string> queued_;
    std::map<std::filesystem::path, Target> targets_;
    std::optional<std::filesystem::path> writingPath_;
    std::string writingData_;
    std::vector<std::string> failures_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace platform
