#pragma once
// What a display object's draw() gets: the SDL renderer being drawn into, its texture cache and
// the drawing primitives every kind of object is made of. Coordinates handed to the primitives
// are in the object's local space; `toPixels` maps them onto the target.
#include <SDL.h>

#include <map>
#include <memory>
#include <vector>

#include "platform/display.h"

namespace platform {

struct Picture;

// One texture per picture and renderer. Entries whose picture has died are dropped by purge().
// With `releasePixels`, a picture read from a file frees its decoded pixels once uploaded (the
// window's renderer; render targets keep them, as they draw rarely and read back).
class TextureCache {
  public:
    explicit TextureCache(SDL_Renderer* renderer, bool releasePixels = false)
        : renderer_(renderer), releasePixels_(releasePixels) {}
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    SDL_Texture* get(const std::shared_ptr<Picture>& picture);
    void purge();
    size_t size() const { return entries_.size(); }
    // Bytes of the textures held (4 per pixel), dead pictures' included until purge().
    size_t bytes() const { return bytes_; }

  private:
    struct Entry {
        std::weak_ptr<Picture> picture;
        SDL_Texture* texture;
        size_t bytes;
        uint64_t revision;
    };
    SDL_Renderer* renderer_;
    bool releasePixels_;
    size_t bytes_ = 0;
    std::map<const Picture*, Entry> entries_;
};

class DrawContext {
  public:
    DrawContext(SDL_Renderer* renderer, TextureCache& textures, double pixelsPerContentUnit);

    SDL_Renderer* renderer() const { return renderer_; }
    double pixelsPerContentUnit() const { return pixelsPerContentUnit_; }

    // A filled rectangle `local` in local space.
    void fillRect(const Affine& toPixels, const Bounds& local, Color color, BlendMode mode);
    // The picture stretched over `local`, its colours multiplied by `modulate`.
    void drawPicture(const Affine& toPixels, const Bounds& local,
                     const std::shared_ptr<Picture>& picture, Color modulate, BlendMode mode);
    // The part `source` of the picture (in its pixels) stretched over `local`, as drawPicture.
    void drawPictureRegion(const Affine& toPixels, const Bounds& local,
                           const std::shared_ptr<Picture>& picture, const SDL_Rect& source,
                           Color modulate, BlendMode mode);
    // A thick segment between two local points; width in local units.
    void drawSegment(const Affine& toPixels, Point from, Point to, float width, Color color,
                     BlendMode mode);

    // Clipping to the pixel bounds of a local rectangle, nested clips intersect. pushClip returns
    // false (and pushes nothing) when the visible area is empty.
    bool pushClip(const Affine& toPixels, const Bounds& local);
    void popClip();
    // Limits every draw to `area` (pixels), as the outermost clip.
    void limitTo(const SDL_Rect& area) {
        clips_.assign(1, area);
        applyClip();
    }

  private:
    void applyClip();
    SDL_Renderer* renderer_;
    TextureCache& textures_;
    double pixelsPerContentUnit_;
    std::vector<SDL_Rect> clips_;
};

// The affine that maps content units onto pixels at a density, with an offset in content units.
Affine contentToPixels(double pixelsPerContentUnit, float offsetX = 0, float offsetY = 0);

}  // namespace platform
