/*
 * Keeps a recency list and a pointer index in step, so finding, promoting or dropping a picture
 * needs no search through the list; each change must update both and the byte total.
 */
#include "platform/picture_reserve.h"

#include "platform/image.h"

namespace platform {

PictureReserve::PictureReserve(Options options) : options_(options) {}

void PictureReserve::keep(const std::shared_ptr<Picture>& picture) {
    if (!picture || options_.budgetBytes == 0) {
        return;
    }
    if (!pictures_.empty() && pictures_.front() == picture) {
        return;  // already the most recent: the common case of many glyphs of one atlas
    }
    if (auto it = index_.find(picture.get()); it != index_.end()) {
        // Splicing leaves list iterators valid, so the index entry needs no change.
        pictures_.splice(pictures_.begin(), pictures_, it->second);
        return;
    }
    pictures_.push_front(picture);
    index_.emplace(picture.get(), pictures_.begin());
    bytes_ += picture->byteSize();
    trim();
}

void PictureReserve::forget(const Picture* picture) {
    auto it = index_.find(picture);
    if (it == index_.end()) {
        return;
    }
    // Subtracted before the erase, which may destroy the picture.
    bytes_ -= (*it->second)->byteSize();
    pictures_.erase(it->second);
    index_.erase(it);
}

void PictureReserve::clear() {
    index_.clear();
    pictures_.clear();
    bytes_ = 0;
}

void PictureReserve::trim() {
    // Walks from the oldest and passes over pictures in use, so the total can stay above budget.
    for (auto it = pictures_.end(); bytes_ > options_.budgetBytes && it != pictures_.begin();) {
        --it;
        // Only the reserve holds it: nothing on screen uses it.
        if (it->use_count() == 1) {
            bytes_ -= (*it)->byteSize();
            index_.erase(it->get());
            it = pictures_.erase(it);
        }
    }
}

}  // namespace platform
