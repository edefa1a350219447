#pragma once
// The ahead decoder: the program's own picture files decoded on worker threads, ahead of the
// frame that first draws them. (Downloaded pictures, which are checked before they count, go
// through PictureDecoder in picture_decoder.h instead.)
//
// A screen is built at the start of the fade that brings it, and drawn first halfway through it
// (125 ms later), or it is announced by a pause (the splash's, the game's time up). A picture
// whose size is known from its file's header can be built at once and its pixels decoded
// meanwhile, so the frame that draws it only uploads them. decode() queues a file and gives the
// pending pixels; whoever asks for them first gets them: a decode that has not begun is done on
// the asking thread at once (nothing waits behind other files), one that runs is waited for, one
// done is handed over.
//
// Decoding costs memory only for the pictures asked for, and the pixels go with their picture: a
// queued file whose picture died (its screen went before it was drawn) is not decoded, and pixels
// decoded for a picture that died are freed with their pending record. With no threads (the
// default) nothing is queued and decode() gives null: callers decode when they need the pixels.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct SDL_Surface;

namespace platform {

// The pixels of one file, decoded or being decoded.
class PendingPixels {
  public:
    explicit PendingPixels(std::string file);
    ~PendingPixels();
    PendingPixels(const PendingPixels&) = delete;
    PendingPixels& operator=(const PendingPixels&) = delete;

    // The decoded pixels (RGBA32, the caller owns them), or null when the file does not decode;
    // decodes them here if no worker has begun, waits for the one that has. Once only: later
    // calls give null.
    SDL_Surface* take();
    // Whether take() would hand them over without decoding or waiting.
    bool ready() const;
    // Runs `read` on the pixels before they are handed over: on the thread that decodes them once
    // they are there (a worker's, or take()'s when no worker has begun), or at once on the calling
    // thread when they are decoded and waiting. False once they were handed over. Pixels that do
    // not decode are never read.
    bool readWhenDecoded(std::function<void(const SDL_Surface&)> read);
    const std::string& file() const { return file_; }

  private:
    friend class AheadDecoder;
    enum class State { queued, decoding, done, taken };
    // Worker side: false when the pixels are no longer wanted or someone else decodes them.
    bool begin();
    void finish(SDL_Surface* surface);

    const std::string file_;
    mutable std::mutex mutex_;
    std::condition_variable doneChanged_;
    State state_ = State::queued;
    SDL_Surface* surface_ = nullptr;
    std::vector<std::function<void(const SDL_Surface&)>> readers_;
};

class AheadDecoder {
  public:
    struct Options {
        // Worker threads, started with the first file queued; default 0: none, nothing is queued.
        int threads = 0;
    };
    explicit AheadDecoder(Options options);
    // Drops what is still queued and waits for the files being decoded.
    ~AheadDecoder();
    AheadDecoder(const AheadDecoder&) = delete;
    AheadDecoder& operator=(const AheadDecoder&) = delete;

    bool enabled() const { return options_.threads > 0; }
    // Queues the file; null when the decoder has no threads.
    std::shared_ptr<PendingPixels> decode(const std::string& file);
    // Waits until nothing is queued or being decoded (benchmarks and tests).
    void waitIdle();
    // Files queued and not yet begun.
    size_t queued() const;

  private:
    void work();

    Options options_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::weak_ptr<PendingPixels>> queue_;
    size_t busy_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

// The file's pixels as RGBA32, decoded on the calling thread; null when it does not decode.
SDL_Surface* decodePictureFile(const std::string& file);

}  // namespace platform
