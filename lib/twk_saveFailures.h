#pragma once
// twk_saveFailures: where stored files report that a save failed, so that the player can be
// told once per run.
//
// report() may be called from any thread (whichever thread writes the files); the UI thread
// asks takeFirstUnannounced() between frames. The first failure of the run is handed out once;
// later ones are counted and logged by their reporters, never announced again.
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>

namespace lib {

class twk_saveFailures {
  public:
    // Thread-safe.
    void report(const std::string& filename);
    // The name of the run's first failed file, the first time it is asked after that failure;
    // nothing afterwards, and nothing before any failure.
    std::optional<std::string> takeFirstUnannounced();
    std::size_t count() const;

  private:
    mutable std::mutex mutex_;
    std::size_t count_ = 0;
    std::string first_;
    bool announced_ = false;
};

}  // namespace lib
