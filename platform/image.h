#pragma once
// Images: a picture file drawn at a given size in content units.
//
// On screens with at least 1.5 pixels per content unit the file "name@2x.ext" is used instead of
// "name.ext" when it exists, and from 3.5 pixels per content unit "name@4x.ext" (falling back to
// @2x, then the plain file); the two thresholds are the current runtime's content settings. Decoded
// pictures are cached per file while an image uses them, so many images of one file share one
// picture (and one texture per renderer); when the last user goes, the picture and its textures
// go too, unless the current runtime's picture reserve keeps them for reuse (picture_reserve.h). A
// picture read from a file frees its decoded pixels once the window's renderer has uploaded them
// and decodes them again only if something asks for them (a render target, a copy); pictures made
// in memory (captures, render targets) keep theirs. A missing or unreadable file logs an error and
// gives an empty (transparent) placeholder of the asked size.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/display.h"

struct SDL_Surface;

namespace platform {

struct Pixels;
class AheadDecoder;
class PendingPixels;

// A decoded picture shared between images (and between the texture caches of renderers).
struct Picture {
    // Takes the surface (converted to RGBA32). With a source file, the pixels may be released
    // and are read again from that file when next asked for.
    explicit Picture(SDL_Surface* owned, std::string sourceFile = {});
    // A picture of a file known to be width x height pixels, not decoded yet: its pixels are
    // read when first asked for, or taken from `pending` when the runtime's decoder was given the
    // file (ahead_decoder.h).
    Picture(std::string sourceFile, int width, int height,
            std::shared_ptr<PendingPixels> pending = nullptr);
    ~Picture();
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    // The decoded pixels (RGBA32), decoded again after releasePixels(); null for none.
    SDL_Surface* surface() const;
    // The file the pixels come from; empty for a picture made in memory.
    const std::string& sourceFile() const { return sourceFile_; }
    int pixelWidth() const { return width_; }
    int pixelHeight() const { return height_; }
    // Bytes of the pixels (and of one texture of them): width x height x 4.
    size_t byteSize() const { return static_cast<size_t>(width_) * height_ * 4; }
    // Whether the decoded pixels are held now.
    bool holdsPixels() const { return surface_ != nullptr; }
    // Whether asking for the pixels now costs no decoding: they are held, or decoded ahead and
    // waiting to be taken.
    bool pixelsReady() const;
    // Runs `read` on the pixels being decoded ahead before they are handed to the picture, on the
    // thread that decodes them (PendingPixels::readWhenDecoded), so what is derived from them
    // needs no decoding later. False when the picture's pixels are not being decoded ahead (held,
    // released, or read without the decoder).
    bool readWhenDecoded(std::function<void(const SDL_Surface&)> read);
    // Has `decoder` decode the pixels of a picture read from a file again, off the frame, after
    // they were released (something that reads pixels, a render target, is about to draw it), so
    // the next surface() takes them without decoding. False when they are held or being decoded
    // already, or the decoder has no threads.
    bool decodeAgainAhead(AheadDecoder& decoder);
    // Frees the decoded pixels of a picture read from a file; a picture without a source file
    // keeps them. Returns whether they were freed.
    bool releasePixels();
    // Whether its pixels are read again from its file when asked for after releasePixels().
    bool readsAgainFromFile() const { return !sourceFile_.empty(); }

    // A copy of the picture's pixels (RGBA, rows without padding); empty for a picture without
    // a surface.
    Pixels pixels() const;
    // A new picture of the given pixels; null when they are empty or inconsistent.
    static std::shared_ptr<Picture> fromPixels(const Pixels& pixels);

    // A picture made in memory whose pixels its owner rewrites in place: after writing, the
    // owner calls pixelsChanged(), and a texture made of an earlier revision is updated before
    // it is drawn again.
    void pixelsChanged() { ++revision_; }
    uint64_t revision() const { return revision_; }

  private:
    mutable SDL_Surface* surface_;
    mutable std::shared_ptr<PendingPixels> pending_;
    std::string sourceFile_;
    int width_ = 0, height_ = 0;
    uint64_t revision_ = 0;
};

class Image : public DisplayObject {
  public:
    struct Options {
        std::string path;  // relative paths are resolved against the runtime's resource directory
        float width = 0;   // content units; 0 takes the picture's pixel size
        float height = 0;
        // Density used for choosing a variant; default: the current runtime's (1 without one).
        std::optional<double> pixelsPerContentUnit;
    };
    explicit Image(Options options);
    // An image of an existing picture (captures, render targets).
    Image(std::shared_ptr<Picture> picture, float w, float h);

    // The file that will be read for `path` at this density.
    static std::string chooseVariant(const std::string& path, double pixelsPerContentUnit);
    // Drops the cache entries of pictures no image uses any more.
    static void trimCache();

    // Null for a placeholder.
    const std::shared_ptr<Picture>& picture() const { return picture_; }
    // Shows another picture at the same size (null shows nothing, like a placeholder).
    void setPicture(std::shared_ptr<Picture> picture) {
        if (picture != picture_) {
            picture_ = std::move(picture);
            markLookChanged();
        }
    }
    bool isPlaceholder() const { return picture_ == nullptr; }
    // The file actually read (empty for pictures from memory).
    const std::string& resolvedPath() const { return resolvedPath_; }

    // The part of the image that takes touches, as fractions of its rectangle ((0, 0) its
    // top-left corner, (1, 1) its bottom-right); none: all of it.
    std::optional<Bounds> hitArea;

    const char* kindName() const override { return "image"; }
    void digestLook(LookDigest& digest) const override;
    void draw(DrawContext& context, const Affine& parentToPixels, float parentAlpha) override;
    DisplayObject* hitTestInParent(float parentX, float parentY, bool hiddenAbove) override;

  private:
    std::shared_ptr<Picture> picture_;
    std::string resolvedPath_;
};

// The smallest rectangle holding every pixel of the picture that is at least an eighth opaque,
// as fractions of the picture (an Image's hitArea); none for a picture with no such pixel. Kept
// per file for the run (the file unchanged since), so a picture whose pixels were freed after
// its upload is not decoded again for it on a later visit.
std::optional<Bounds> opaqueArea(const Picture& picture);

// Whether the file holds a picture this platform can decode. The file is decoded in full (so a
// cut-off one fails too) and nothing is kept or cached.
bool isDecodableImage(const std::string& file);
// The file's picture, decoded now and kept by no cache; null when it cannot be decoded.
std::shared_ptr<Picture> decodeImageFile(const std::string& file);

// The pixel size a PNG or JPEG file declares, read from its first bytes alone (the PNG header
// chunk, the JPEG frame header found within the first 64 KiB), so a picture is judged before a
// single pixel is decoded; nothing for other formats or a damaged header.
// The largest side of any picture file the program decodes, in pixels.
inline constexpr long kMaxPictureSide = 4096;
struct ImageFileHeader {
    enum class Format { png, jpeg };
    Format format = Format::png;
    long width = 0;
    long height = 0;
};
std::optional<ImageFileHeader> readImageFileHeader(const std::string& file);
// Whether the file is a PNG or JPEG whose header declares at most maxWidth x maxHeight pixels
// and whose pixels then decode in full; the reason when it is not ("" when it is). The pixels are
// decoded only once the header passed, so a small file that claims a huge picture costs nothing.
std::string checkImageFile(const std::string& file, long maxWidth, long maxHeight);

}  // namespace platform
