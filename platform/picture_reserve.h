#pragma once
// The picture reserve: pictures read from files, kept alive a while after their last user goes.
//
// A screen built again soon after it was left (the menu after the statistics, the game over
// after the next game) then finds its decoded pictures, font atlases included, and their
// textures still there instead of reading and decoding the files again. The reserve holds every
// file picture handed to it, most recently asked for first, and counts 4 bytes per pixel (one
// texture each). Beyond its budget it releases the pictures that nothing else uses, oldest
// first; a picture in use is never released by it (its users own it) but counts against the
// budget, so in-use and reserved pictures together stay within it whenever the in-use ones
// alone do. A budget of 0 keeps nothing: every picture then goes with its last user.
#include <cstddef>
#include <list>
#include <memory>
#include <unordered_map>

namespace platform {

struct Picture;

class PictureReserve {
  public:
    struct Options {
        // Bytes of file pictures held in all, in use or not; default 0: none kept.
        size_t budgetBytes = 0;
    };
    explicit PictureReserve(Options options);
    PictureReserve(const PictureReserve&) = delete;
    PictureReserve& operator=(const PictureReserve&) = delete;

    // Holds the picture as the most recent one, then releases unused pictures beyond the budget.
    void keep(const std::shared_ptr<Picture>& picture);
    // Lets go of the picture (a file that was written again: its old picture is stale).
    void forget(const Picture* picture);
    // Lets go of every picture.
    void clear();

    size_t budgetBytes() const { return options_.budgetBytes; }
    // Pictures held and their bytes, the ones in use included.
    size_t size() const { return pictures_.size(); }
    size_t bytes() const { return bytes_; }
    bool holds(const Picture* picture) const { return index_.contains(picture); }

  private:
    void trim();

    Options options_;
    std::list<std::shared_ptr<Picture>> pictures_;  // most recent first
    std::unordered_map<const Picture*, std::list<std::shared_ptr<Picture>>::iterator> index_;
    size_t bytes_ = 0;
};

}  // namespace platform
