#pragma once
// Picture files decoded on a thread of their own, so that no frame waits on a large picture (a
// downloaded promotion picture may be 4,096 pixels a side: a quarter of a second and more to
// decode). Only the texture is made on the frame thread, when the picture is first drawn.
//
// decode(file, ...) judges the file by its header first, on the calling thread (a file that is
// no PNG or JPEG, or declares more than the asked bound or kMaxPictureSide a side, is refused
// without a pixel decoded); the pixels are then decoded, one file at a time, by the decoder's
// thread, and the picture (RGBA32, able to release its pixels once uploaded) is handed over in a
// later poll() on the thread that polls, with the reason when it failed. attach(runtime) polls
// in every frame. A request whose scope is gone, or that was cancelled, is dropped unseen.
//
// Memory is bounded: one decode runs at a time, and decoded pictures wait to be handed over only
// up to Options::maxHeldBytes (beyond it the thread waits for the next poll). The thread is
// detached and shares only a block of state it keeps alive, so destroying the decoder never
// waits for a decode: the thread finishes the one it is on, drops it and ends.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/scope.h"

struct SDL_Surface;

namespace platform {

class Runtime;
struct Picture;

struct DecodedPicture {
    std::shared_ptr<Picture> picture;  // null when the file was refused or did not decode
    std::string errorText;             // why; empty on success
};

class PictureDecoder {
  public:
    // Decodes a whole file into a surface of any format, or null (run on the decoder's thread).
    using DecodeFunction = std::function<SDL_Surface*(const std::string& file)>;
    struct Options {
        // Decoded pixels waiting to be handed over (one picture always may).
        std::size_t maxHeldBytes = 64u << 20;
        // How a file is decoded; default SDL_image's IMG_Load. Tests give one that waits.
        DecodeFunction decodeFile{};
    };
    using Callback = std::function<void(const DecodedPicture&)>;
    struct RequestId {
        std::uint64_t value = 0;
        explicit operator bool() const { return value != 0; }
    };

    PictureDecoder() : PictureDecoder(Options{}) {}
    explicit PictureDecoder(Options options);
    ~PictureDecoder();
    PictureDecoder(const PictureDecoder&) = delete;
    PictureDecoder& operator=(const PictureDecoder&) = delete;

    // Decodes `file`, whose header must declare at most maxWidth x maxHeight pixels; `done` is
    // called from a later poll(), never from here.
    RequestId decode(const std::string& file, long maxWidth, long maxHeight, Callback done,
                     const Scope* scope = nullptr);
    // Drops the request unseen; false when it is unknown or delivered already.
    bool cancel(RequestId id);

    // Hands over the finished pictures; returns how many callbacks ran. With waitMs > 0 it first
    // waits up to that long for a decode to finish when one is under way (for tools and tests;
    // the frame loop passes 0).
    std::size_t poll(int waitMs = 0);
    // Requests neither delivered nor dropped.
    std::size_t pendingCount() const;

    void attach(Runtime& runtime);
    void detach();

  private:
    struct Shared;
    struct Waiting;
    void start(std::uint64_t id, const std::string& file);

    std::shared_ptr<Shared> shared_;
    std::map<std::uint64_t, std::unique_ptr<Waiting>> waiting_;
    std::uint64_t nextId_ = 1;
    bool polling_ = false;
    std::shared_ptr<char> alive_ = std::make_shared<char>(0);
    Scope frameScope_;  // ends the frame listener with the decoder
};

}  // namespace platform
