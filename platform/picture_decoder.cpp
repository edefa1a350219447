#include "platform/picture_decoder.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/image.h"
#include "platform/log.h"
#include "platform/runtime.h"

namespace platform {

namespace {

SDL_Surface* decodeWithSdlImage(const std::string& file) {
    return IMG_Load(file.c_str());
}

}  // namespace

// What the decoder and its thread share; the thread holds it by a shared pointer of its own.
struct PictureDecoder::Shared {
    struct Job {
        std::uint64_t id = 0;
        std::string file;
    };
    struct Result {
        std::uint64_t id = 0;
        SDL_Surface* surface = nullptr;  // RGBA32; null when the file did not decode
        std::size_t bytes = 0;
    };

    std::mutex mutex;
    std::condition_variable taken;     // poll() took results, or the decoder went
    std::condition_variable finished;  // a decode finished
    DecodeFunction decode;
    std::size_t maxHeldBytes = 0;
    std::deque<Job> queue;
    std::vector<Result> done;
    std::size_t heldBytes = 0;
    bool threadRunning = false;
    bool closed = false;

    ~Shared() {
        for (Result& result : done) {
            SDL_FreeSurface(result.surface);
        }
    }

    static void work(std::shared_ptr<Shared> self) {
        // SDL keeps per-thread data (its error text) for a thread it did not make until told.
        struct ThreadDataCleanup {
            ~ThreadDataCleanup() { SDL_TLSCleanup(); }
        } cleanup;
        for (;;) {
            Job job;
            {
                std::unique_lock lock(self->mutex);
                // Decoded pixels wait for the frame thread only up to the bound.
                self->taken.wait(lock, [&] {
                    return self->closed || self->done.empty() ||
                           self->heldBytes < self->maxHeldBytes;
                });
                if (self->closed || self->queue.empty()) {
                    self->threadRunning = false;
                    return;
                }
                job = std::move(self->queue.front());
                self->queue.pop_front();
            }
            SDL_Surface* surface = self->decode(job.file);
            if (surface != nullptr && surface->format->format != SDL_PIXELFORMAT_RGBA32) {
                SDL_Surface* converted =
                    SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
                SDL_FreeSurface(surface);
                surface = converted;
            }
            std::lock_guard lock(self->mutex);
            if (self->closed) {
                SDL_FreeSurface(surface);
                continue;  // ends at the top
            }
            const std::size_t bytes =
                surface ? static_cast<std::size_t>(surface->pitch) * surface->h : 0;
            self->heldBytes += bytes;
            self->done.push_back(Result{job.id, surface, bytes});
            self->finished.notify_all();
        }
    }
};

// A request on the polling thread's side.
struct PictureDecoder::Waiting {
    std::string file;
    Callback done;
    ScopeToken owner;
    std::string refused;  // a reason found before any decoding: delivered at the next poll
};

PictureDecoder::PictureDecoder(Options options) : shared_(std::make_shared<Shared>()) {
    shared_->decode = options.decodeFile ? std::move(options.decodeFile) : decodeWithSdlImage;
    shared_->maxHeldBytes = options.maxHeldBytes;
}

PictureDecoder::~PictureDecoder() {
    std::lock_guard lock(shared_->mutex);
    shared_->closed = true;
    shared_->queue.clear();
    shared_->taken.notify_all();
}

PictureDecoder::RequestId PictureDecoder::decode(const std::string& file, long maxWidth,
                                                 long maxHeight, Callback done,
                                                 const Scope* scope) {
    const std::uint64_t id = nextId_++;
    auto request = std::make_unique<Waiting>();
    request->file = file;
    request->done = std::move(done);
    request->owner = tokenOf(scope);
    // Judged by its header here: a refused file costs one short read and no thread.
    const auto header = readImageFileHeader(file);
    const long wide = std::min(maxWidth, kMaxPictureSide);
    const long high = std::min(maxHeight, kMaxPictureSide);
    if (!header) {
        request->refused = "not a PNG or JPEG picture (or its header is damaged)";
    } else if (header->width > wide || header->height > high) {
        request->refused = std::to_string(header->width) + " x " + std::to_string(header->height) +
                           " pixels, more than " + std::to_string(wide) + " x " +
                           std::to_string(high);
    }
    const bool refused = !request->refused.empty();
    waiting_.emplace(id, std::move(request));
    if (!refused) {
        start(id, file);
    }
    return RequestId{id};
}

void PictureDecoder::start(std::uint64_t id, const std::string& file) {
    std::lock_guard lock(shared_->mutex);
    shared_->queue.push_back(Shared::Job{id, file});
    if (!shared_->threadRunning) {
        try {
            std::thread(&Shared::work, shared_).detach();
            shared_->threadRunning = true;
        } catch (const std::system_error& error) {
            shared_->queue.pop_back();
            waiting_.at(id)->refused = std::string("cannot start the decoder: ") + error.what();
        }
    }
}

bool PictureDecoder::cancel(RequestId id) {
    const auto it = waiting_.find(id.value);
    if (it == waiting_.end()) {
        return false;
    }
    waiting_.erase(it);
    std::lock_guard lock(shared_->mutex);
    std::erase_if(shared_->queue, [&](const Shared::Job& job) { return job.id == id.value; });
    return true;
}

std::size_t PictureDecoder::poll(int waitMs) {
    if (polling_) {
        return 0;
    }
    // Requests whose owner is gone are dropped before their pixels are decoded, if they were
    // not yet.
    for (auto it = waiting_.begin(); it != waiting_.end();) {
        const auto next = std::next(it);
        if (it->second->owner.expired()) {
            cancel(RequestId{it->first});
        }
        it = next;
    }
    std::vector<Shared::Result> results;
    {
        std::unique_lock lock(shared_->mutex);
        if (waitMs > 0 && shared_->done.empty() &&
            (!shared_->queue.empty() || shared_->threadRunning)) {
            shared_->finished.wait_for(lock, std::chrono::milliseconds(waitMs),
                                       [&] { return !shared_->done.empty(); });
        }
        results = std::exchange(shared_->done, {});
        shared_->heldBytes = 0;
        shared_->taken.notify_all();
    }
    // Refused requests first, then the decoded ones in the order they finished. Each stays in
    // the book until its turn, so a callback may still cancel one that comes after it.
    std::vector<std::pair<std::uint64_t, DecodedPicture>> ready;
    for (const auto& [id, request] : waiting_) {
        if (!request->refused.empty()) {
            ready.emplace_back(id, DecodedPicture{nullptr, request->refused});
        }
    }
    for (Shared::Result& result : results) {
        const auto it = waiting_.find(result.id);
        if (it == waiting_.end()) {
            SDL_FreeSurface(result.surface);  // cancelled meanwhile
            continue;
        }
        DecodedPicture out;
        if (result.surface == nullptr) {
            out.errorText = "its pixels do not decode";
        } else {
            out.picture = std::make_shared<Picture>(result.surface, it->second->file);
        }
        ready.emplace_back(result.id, std::move(out));
    }

    std::size_t delivered = 0;
    const std::weak_ptr<char> alive = alive_;
    polling_ = true;
    for (auto& [id, out] : ready) {
        const auto it = waiting_.find(id);
        if (it == waiting_.end()) {
            continue;  // cancelled by an earlier callback
        }
        const std::unique_ptr<Waiting> request = std::move(it->second);
        waiting_.erase(it);
        if (request->owner.expired() || !request->done) {
            continue;
        }
        if (!out.errorText.empty()) {
            logError("picture: " + request->file + ": " + out.errorText);
        }
        request->done(out);
        ++delivered;
        if (alive.expired()) {
            return delivered;  // a callback destroyed the decoder
        }
    }
    polling_ = false;
    return delivered;
}

std::size_t PictureDecoder::pendingCount() const {
    return waiting_.size();
}

void PictureDecoder::attach(Runtime& runtime) {
    frameScope_.cancelAll();
    runtime.addFrameListener(frameScope_, [this](const FrameEvent&) { poll(); });
}

void PictureDecoder::detach() {
    frameScope_.cancelAll();
}

}  // namespace platform
