#pragma once
// Images: a picture file drawn at a given size in content units.
//
// On screens with at least 1.5 pixels per content unit the file "name@2x.ext" is used instead of
// "name.ext" when it exists, and from 3.5 pixels per content unit "name@4x.ext" (falling back to
// @2x, then the plain file); the two thresholds are the current runtime's content settings. Decoded
// pictures are cached per file, so many images of one file share one surface (and one texture per
// renderer). A missing or unreadable file logs an error and gives an empty (transparent)
// placeholder of the asked size.
#include <memory>
#include <optional>
#include <string>

#include "platform/display.h"

struct SDL_Surface;

namespace platform {

struct Pixels;

// A decoded picture shared between images (and between the texture caches of renderers).
struct Picture {
    explicit Picture(SDL_Surface* owned);
    ~Picture();
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    SDL_Surface* surface;  // RGBA32
    int pixelWidth() const;
    int pixelHeight() const;

    // A copy of the picture's pixels (RGBA, rows without padding); empty for a picture without
    // a surface.
    Pixels pixels() const;
    // A new picture of the given pixels; null when they are empty or inconsistent.
    static std::shared_ptr<Picture> fromPixels(const Pixels& pixels);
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
    // Drops every cached picture not used by a live image.
    static void trimCache();

    // Null for a placeholder.
    const std::shared_ptr<Picture>& picture() const { return picture_; }
    // Shows another picture at the same size (null shows nothing, like a placeholder).
    void setPicture(std::shared_ptr<Picture> picture) { picture_ = std::move(picture); }
    bool isPlaceholder() const { return picture_ == nullptr; }
    // The file actually read (empty for pictures from memory).
    const std::string& resolvedPath() const { return resolvedPath_; }

    const char* kindName() const override { return "image"; }
    void draw(DrawContext& context, const Affine& parentToPixels, float parentAlpha) override;

  private:
    std::shared_ptr<Picture> picture_;
    std::string resolvedPath_;
};

// Whether the file holds a picture this platform can decode. The file is decoded in full (so a
// cut-off one fails too) and nothing is kept or cached.
bool isDecodableImage(const std::string& file);

}  // namespace platform
