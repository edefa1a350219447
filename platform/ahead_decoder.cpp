/*
 * Decodes picture files on worker threads and hands each result over once. decode() puts a weak
 * reference to a shared PendingPixels in the queue; a worker claims it with begin(), decodes
 * without holding a lock and publishes through finish(), while take() may claim it first and
 * decode on its own thread. The decoder's mutex guards the queue and the busy count, each record's
 * mutex its state, pixels and readers. A worker takes the decoder's lock before the record's.
 */
#include "platform/ahead_decoder.h"

#include <SDL.h>
#include <SDL_image.h>

namespace platform {

SDL_Surface* decodePictureFile(const std::string& file) {
    SDL_Surface* surface = IMG_Load(file.c_str());
    if (surface && surface->format->format != SDL_PIXELFORMAT_RGBA32) {
        SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
        // The loaded surface is freed even when the conversion failed, and the caller then gets
        // null.
        SDL_FreeSurface(surface);
        return converted;
    }
    return surface;
}

PendingPixels::PendingPixels(std::string file) : file_(std::move(file)) {}

PendingPixels::~PendingPixels() {
    // Holds pixels only if they were decoded and not taken; freeing null does nothing.
    SDL_FreeSurface(surface_);
}

SDL_Surface* PendingPixels::take() {
    std::unique_lock lock(mutex_);
    if (state_ == State::queued) {
        // Set before the lock is released, so a worker's begin() now fails and the file is not
        // decoded twice. Readers offered from here on are turned away.
        state_ = State::taken;
        const auto readers = std::move(readers_);
        readers_.clear();
        lock.unlock();
        SDL_Surface* surface = decodePictureFile(file_);
        if (surface) {
            for (const auto& read : readers) {
                read(*surface);
            }
        }
        return surface;
    }
    // Passes at once for done and for taken; in the second case surface_ is null, and so is the
    // result.
    doneChanged_.wait(lock, [this] { return state_ != State::decoding; });
    state_ = State::taken;
    SDL_Surface* surface = surface_;
    surface_ = nullptr;
    return surface;
}

bool PendingPixels::ready() const {
    std::lock_guard lock(mutex_);
    return state_ == State::done;
}

bool PendingPixels::readWhenDecoded(std::function<void(const SDL_Surface&)> read) {
    std::lock_guard lock(mutex_);
    switch (state_) {
        case State::queued:
        case State::decoding:
            readers_.push_back(std::move(read));
            return true;
        case State::done:
            if (surface_) {
                // Runs under the lock, so take() cannot give the pixels away meanwhile. The reader
                // must not call back into this object, as the mutex is not recursive.
                read(*surface_);
            }
            return surface_ != nullptr;
        case State::taken:
            break;
    }
    return false;
}

bool PendingPixels::begin() {
    std::lock_guard lock(mutex_);
    if (state_ != State::queued) {
        return false;
    }
    state_ = State::decoding;
    return true;
}

void PendingPixels::finish(SDL_Surface* surface) {
    // The readers run before the pixels can be taken (the state stays `decoding`), without the
    // lock, so one added meanwhile runs too.
    for (;;) {
        std::vector<std::function<void(const SDL_Surface&)>> readers;
        {
            std::lock_guard lock(mutex_);
            if (readers_.empty()) {
                // Published under the same lock that found no readers left, so none can be added
                // in between and missed.
                surface_ = surface;
                state_ = State::done;
                break;
            }
            readers.swap(readers_);
        }
        if (surface) {
            for (const auto& read : readers) {
                read(*surface);
            }
        }
    }
    doneChanged_.notify_all();
}

AheadDecoder::AheadDecoder(Options options) : options_(options) {}

AheadDecoder::~AheadDecoder() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // Records dropped here stay in the queued state, so their holders can still call take(),
        // which needs nothing from the decoder.
        queue_.clear();
    }
    changed_.notify_all();
    for (std::thread& worker : workers_) {
        worker.join();
    }
}

std::shared_ptr<PendingPixels> AheadDecoder::decode(const std::string& file) {
    if (!enabled()) {
        return nullptr;
    }
    auto pending = std::make_shared<PendingPixels>(file);
    {
        std::lock_guard lock(mutex_);
        if (workers_.empty()) {
            // The loaders' one-time set-up happens here, on the caller's thread, not in a race
            // between workers.
            IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
            for (int i = 0; i < options_.threads; ++i) {
                workers_.emplace_back([this] { work(); });
            }
        }
        queue_.push_back(pending);
    }
    changed_.notify_one();
    return pending;
}

void AheadDecoder::waitIdle() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return queue_.empty() && busy_ == 0; });
}

size_t AheadDecoder::queued() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

void AheadDecoder::work() {
    // What SDL keeps per thread (the error text of a file that did not decode) goes with it.
    struct ThreadDataCleanup {
        ~ThreadDataCleanup() { SDL_TLSCleanup(); }
    } cleanup;
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_) {
            return;
        }
        // Null when the picture has died, since the queue does not keep records alive.
        std::shared_ptr<PendingPixels> pending = queue_.front().lock();
        queue_.pop_front();
        if (!pending || !pending->begin()) {
            // Skipping an entry may have emptied the queue, and no finished decode will follow to
            // wake waitIdle().
            if (queue_.empty() && busy_ == 0) {
                changed_.notify_all();  // waitIdle
            }
            continue;
        }
        // Counted under the same hold of the lock as the pop, so waitIdle() cannot see an empty
        // queue and no busy worker while this file is in hand.
        ++busy_;
        lock.unlock();
        pending->finish(decodePictureFile(pending->file()));
        pending.reset();  // a picture that died meanwhile frees the pixels here
        lock.lock();
        --busy_;
        changed_.notify_all();
    }
}

}  // namespace platform
