#pragma once
// What a display object's draw() gets: the SDL renderer being drawn into, its texture cache and
// the drawing primitives every kind of object is made of. Coordinates handed to the primitives
// are in the object's local space; `toPixels` maps them onto the target.
#include <SDL.h>

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/display.h"

namespace platform {

struct Picture;

// One texture per picture and renderer. Entries whose picture has died are dropped by purge().
// With `releasePixels`, a picture read from a file frees its decoded pixels once uploaded (the
// window's renderer; render targets keep them, as they draw rarely and read back).
//
// Scaled copies: a software renderer stretches a picture on the CPU each time it is drawn at
// another size than its own (into a temporary picture of the drawn size, then blended). With a
// copy budget, a picture (or a part of it, a glyph of an atlas) asked for at one pixel size on two
// drawn frames in a row gets a copy at that size, made once by the renderer's own stretch (so it
// holds the very pixels a stretch would give) and then drawn unscaled. A size asked for on one
// frame only (an animated scale) gets none, unless the draw says its size is periodic (a wobble
// that comes back to the same sizes every cycle): such a size gets a copy when it is asked for
// again within a while, if the budget has room for it without letting other copies go (so
// periodic sizes never push each other out, to be made again each cycle). Copies go with their
// picture, when its pixels are
// rewritten, when they were not drawn for a while, and when a new one needs their room in the
// budget (least recently drawn first); they count in bytes().
//
// Full-size textures drawn only through copies: with `fullTextureIdleFrames`, a picture read from
// a file whose full-size texture was not needed for that many drawn frames while one of its
// copies was drawn (a background or a font atlas at a window's size) lets that texture go; it is
// made again from the file when something needs it (a new size, a turned draw), and then kept.
// Its copies stay while the full-size texture is let go, unless the budget needs their room.
class TextureCache {
  public:
    struct Options {
        bool releasePixels = false;
        // Bytes all scaled copies may hold together; 0 keeps none.
        size_t scaledCopyBudget = 0;
        // Drawn frames a copy stays without being drawn.
        uint64_t scaledCopyIdleFrames = 300;
        // Drawn frames a periodic size asked for without a copy is remembered.
        uint64_t periodicSizeFrames = 120;
        // Drawn frames after which a full-size texture needed by no draw but its copies' goes (see
        // above); 0 keeps them. Only pictures of at least `fullTextureMinBytes` let theirs go.
        uint64_t fullTextureIdleFrames = 0;
        size_t fullTextureMinBytes = 512 << 10;
        // The pixel format of the textures (SDL_PIXELFORMAT_*); 0 takes the picture's own. A
        // software renderer blends fastest between textures and a target of the same layout.
        uint32_t textureFormat = 0;
        // The layout of textures of pictures whose pixels are all opaque; 0 takes textureFormat.
        // The target's own layout (without alpha) makes drawing them a row copy where the
        // texture format would mask every pixel's alpha away on the way.
        uint32_t opaqueTextureFormat = 0;
        // Textures whose pixels can be read (streaming ones: a software renderer then hands out
        // the texture's own memory), for drawing them turned without SDL (turned_blit.h).
        bool readableTextures = false;
    };
    TextureCache(SDL_Renderer* renderer, Options options);
    explicit TextureCache(SDL_Renderer* renderer, bool releasePixels = false)
        : TextureCache(renderer, Options{.releasePixels = releasePixels}) {}
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The full-size texture of the picture (made now if it has none).
    SDL_Texture* get(const std::shared_ptr<Picture>& picture);
    // The copy of `source` (pixels of the picture) at w x h pixels, or null when there is none to
    // draw (first frame at that size, no room): then stretch the full-size texture.
    // `periodic`: the size comes back every cycle of an animation (see above).
    SDL_Texture* scaledCopy(const std::shared_ptr<Picture>& picture, const SDL_Rect& source, int w,
                            int h, bool periodic = false);
    bool keepsScaledCopies() const { return options_.scaledCopyBudget > 0; }
    // Whether every pixel of the picture's texture is opaque (known once it was uploaded).
    bool isOpaque(const Picture* picture) const;
    // A new frame is drawn: ages the scaled copies and forgets sizes not asked for last frame.
    void beginFrame();
    void purge();
    size_t size() const { return entries_.size(); }
    // Bytes of the textures held (4 per pixel), dead pictures' and scaled copies included until
    // purge().
    size_t bytes() const { return bytes_; }
    // Bytes of the scaled copies alone, and how many there are.
    size_t scaledBytes() const { return scaledBytes_; }
    size_t scaledCount() const;
    // How many pictures are drawn from their copies alone, their full-size texture let go.
    size_t fullTexturesLetGo() const;

  private:
    struct Scaled {
        SDL_Texture* texture = nullptr;  // null while only asked for once
        uint64_t firstFrame = 0;
        uint64_t lastFrame = 0;
        size_t bytes = 0;
        bool periodic = false;
    };
    struct Entry {
        std::weak_ptr<Picture> picture;
        SDL_Texture* texture;  // null once let go (see above)
        size_t bytes;          // of the full-size texture
        uint64_t revision;
        bool opaque;
        // Keyed by source rectangle and drawn size.
        std::map<std::array<int, 6>, Scaled> scaled;
        uint64_t lastFull = 0;  // the last drawn frame that needed the full-size texture
        bool mayLetGo = false;  // its picture's pixels can be read again from their file
        // The last drawn frame that asked for a periodic size: while they come back, a size
        // without a copy (no free room, its first turn) needs the full-size texture again.
        uint64_t lastPeriodic = 0;
    };
    void dropScaled(Entry& entry);
    // Whether a size asked for without a copy has not been asked for long enough to be forgotten.
    bool forgotten(const Scaled& request) const;
    // The entry's full-size texture, made again from the picture's pixels if it was let go.
    SDL_Texture* full(Entry& entry, const std::shared_ptr<Picture>& picture);
    void letGoOfIdleFullTextures();
    // A texture of the picture's pixels, in the texture format; whether they are all opaque.
    SDL_Texture* upload(SDL_Surface* surface, bool& opaque);
    // A scaled copy in readable memory (a streaming texture) when the full texture is one too.
    SDL_Texture* makeReadableScaledCopy(SDL_Texture* full, Uint32 format, const SDL_Rect& source,
                                        int w, int h);
    // Writes the pixels into the texture, converted to its format.
    static bool update(SDL_Texture* texture, SDL_Surface* surface);
    SDL_Texture* makeScaledCopy(SDL_Texture* full, const SDL_Rect& source, int w, int h);
    // Frees copies not drawn this frame, least recently drawn first, until `bytes` more fit.
    bool makeRoom(size_t bytes);
    SDL_Renderer* renderer_;
    Options options_;
    size_t bytes_ = 0;
    size_t scaledBytes_ = 0;
    uint64_t frame_ = 1;
    // The first frame a copy may have been idle too long, and the last frame swept.
    uint64_t nextSweep_ = 0;
    uint64_t lastSweep_ = 0;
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
    // `periodicSize`: its drawn size comes back every cycle of an animation (TextureCache).
    void drawPictureRegion(const Affine& toPixels, const Bounds& local,
                           const std::shared_ptr<Picture>& picture, const SDL_Rect& source,
                           Color modulate, BlendMode mode, bool periodicSize = false);
    // A thick segment between two local points; width in local units.
    void drawSegment(const Affine& toPixels, Point from, Point to, float width, Color color,
                     BlendMode mode);

    // Clipping to the pixel bounds of a local rectangle, nested clips intersect. pushClip returns
    // false (and pushes nothing) when the visible area is empty.
    bool pushClip(const Affine& toPixels, const Bounds& local);
    void popClip();
    // Pictures drawn turned go straight into the target surface (setTargetSurface()), by
    // blitTurnedQuad() (the same pixels as SDL's triangles, for a fraction of the cost), when the
    // formats of both allow it; off, or without a target, they are left to SDL.
    void blitTurnedPictures(bool on) { blitsTurned_ = on; }
    // Pictures drawn by blitTurnedQuad() so far.
    uint64_t turnedBlits() const { return turnedBlits_; }

    // Limits every draw to `area` (pixels), as the outermost clip.
    void limitTo(const SDL_Rect& area) {
        clips_.assign(1, area);
        applyClip();
    }
    // Objects whose reach this frame's listing wrote (DisplayObject::drawnReach) are drawn only
    // where it meets `area`, the part being drawn; 0: everything is drawn.
    void passOverUnreached(uint64_t listing, const SDL_Rect& area) {
        listing_ = listing;
        reachArea_ = area;
    }
    // Whether drawing the object (and what is under it) may change a pixel of the part.
    bool reaches(const DisplayObject& object) const {
        const DisplayObject::DrawnReach& r = object.drawnReach;
        return listing_ == 0 || r.listing != listing_ ||
               (r.x0 < reachArea_.x + reachArea_.w && reachArea_.x < r.x1 &&
                r.y0 < reachArea_.y + reachArea_.h && reachArea_.y < r.y1);
    }
    // `area` (pixels; null: the whole target) is cleared to `color` before the first draw that
    // may touch it, unless that first draw is an opaque picture at full strength whose pixels
    // cover all of it: it replaces every pixel the clear would write, so the clear is left out
    // (a frame or a damaged part under an opaque background). Software renderers only, whose
    // drawn rectangles are whole pixels. A clear still pending is done first.
    void clearFirst(const SDL_Rect* area, Color color);
    // Does the clear still pending, if any. Returns whether the last clear asked for was left out.
    bool finishClear();
    // The pixels a draw may touch now: the current clip, or the whole target.
    SDL_Rect drawableArea() const;

    // Direct access to a software target's memory, for objects that blend into it themselves:
    // the surface the renderer draws into (its queued draws done first), or null where there is
    // none to write (a GPU renderer, a texture target, a layout other than 32-bit xRGB). The
    // renderer hands the surface in; nothing else draws into it while an object writes.
    void setTargetSurface(SDL_Surface* surface) { target_ = surface; }
    SDL_Surface* targetPixels();

  private:
    void applyClip();
    // Before a draw that may touch the pending clear's area: the clear is done now.
    void clearNow();
    // An upright picture at its own size (`source` of `texture` onto `drawn`) copied or blended
    // into a software target by our own loops, with SDL's pixels; false when left to SDL.
    bool blitUprightCopy(SDL_Texture* texture, const SDL_Rect& source, const SDL_Rect& drawn,
                         SDL_Color color, BlendMode mode, bool replaces);
    // A turned picture drawn by blitTurnedQuad(); false when it must be left to SDL.
    bool blitTurned(SDL_Texture* texture, const Point (&corners)[4], const SDL_FRect& uv,
                    SDL_Color color, BlendMode mode);
    // An axis-aligned copy of `source` onto the pixel rectangle `r`.
    void copyAligned(const std::shared_ptr<Picture>& picture, const SDL_Rect& source,
                     const SDL_FRect& r, SDL_Color c, BlendMode mode, bool periodicSize = false);
    SDL_Renderer* renderer_;
    TextureCache& textures_;
    double pixelsPerContentUnit_;
    std::vector<SDL_Rect> clips_;
    SDL_Surface* target_ = nullptr;
    bool blitsTurned_ = false;
    uint64_t turnedBlits_ = 0;
    struct PendingClear {
        bool whole = true;
        SDL_Rect area{};
        SDL_Color color{};
    };
    std::optional<PendingClear> pendingClear_;
    uint64_t listing_ = 0;
    SDL_Rect reachArea_{};
    bool clearLeftOut_ = false;
};

// The affine that maps content units onto pixels at a density, with an offset in content units.
Affine contentToPixels(double pixelsPerContentUnit, float offsetX = 0, float offsetY = 0);

}  // namespace platform
