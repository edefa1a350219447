#pragma once
// Drawing a display tree through SDL_Renderer.
//
// Windowed: a resizable upright window with an accelerated (or software) renderer. Headless: no
// window; SDL's software renderer draws onto an in-memory RGBA surface of the window size, whose
// pixels readPixels() returns. draw() clears to the clear colour, draws the tree mapped through
// the letter-box, and presents. drawIfChanged() does so only when the stage may look different
// from the last presented frame (see there), so a still screen costs no drawing at all.
#include <cstdint>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/display.h"
#include "platform/display_settings.h"

struct SDL_Renderer;
struct SDL_Window;
struct SDL_Surface;

namespace platform {

class Image;
class TextureCache;
struct Picture;

// RGBA pixels, 4 bytes each, row after row.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    // Components of pixel (px, py); zeros outside.
    Color at(int px, int py) const;
    const uint8_t* pixel(int px, int py) const { return &rgba[(size_t(py) * width + px) * 4]; }
};

// How a window is drawn. Gpu: SDL's accelerated renderer (its software one if none works).
// Software: SDL's software renderer drawing straight into the window surface, with the window
// framebuffer's GL acceleration off, so no GL library is loaded. Auto: see chooseRendererKind().
enum class RendererKind { Auto, Gpu, Software };

// "auto", "gpu", "software"; nullopt for anything else.
std::optional<RendererKind> rendererKindNamed(const std::string& name);
const char* rendererKindName(RendererKind kind);

// What Auto means on this machine: Gpu when `driFolder` holds a GPU render node (an entry named
// renderD*), else Software, since then any GL would be a software rasteriser costing more than
// SDL's own. An unreadable or missing folder counts as no GPU. Gpu and Software stay as they are.
RendererKind chooseRendererKind(RendererKind requested,
                                const std::filesystem::path& driFolder = "/dev/dri");

class Renderer {
  public:
    struct Options {
        bool headless = false;
        // Windowed only (headless always draws with the software renderer into memory). The
        // environment's SDL_RENDER_DRIVER and SDL_FRAMEBUFFER_ACCELERATION still win over it.
        RendererKind kind = RendererKind::Auto;
        int windowWidth = 480;  // window points (headless: pixels)
        int windowHeight = 720;
        // Windowed only: the window covers the whole screen at the desktop's own mode (no mode
        // change); its size is then the screen's, and the content is letter-boxed into it like
        // into any window. The window size above is what it returns to when it leaves.
        bool fullscreen = false;
        std::string title = "Brisk Tile Words";
        ContentSettings content;
        Color clearColor{0, 0, 0, 1};
        // Software targets (headless, or a window with the software renderer) keep their pixels
        // between frames, so drawIfChanged() redraws only the damaged rectangle there (see
        // there). False: every frame is drawn whole.
        bool redrawDamageOnly = true;
        // Software targets keep a copy of each picture drawn at a constant size other than its
        // own, at that size, rather than stretching it on every frame (TextureCache).
        bool scaledCopies = true;
        // Software targets: pictures whose pixels are all opaque get textures in the target's
        // own layout when it has no alpha (an X window's memory), so drawing them copies rows.
        bool opaqueInTargetLayout = true;
        // Headless only: the pixel layout of the target (SDL_PIXELFORMAT_*); 0 is ARGB8888, the
        // layout of the textures. XRGB8888 draws as into an X window's memory.
        uint32_t headlessPixelFormat = 0;
        // Software targets leave out the clear of a frame or a damaged part that an opaque
        // picture drawn first covers (DrawContext::clearFirst()); false always clears.
        bool leaveOutCoveredClears = true;
        // Software targets draw turned pictures themselves, with the pixels SDL's triangles
        // give (turned_blit.h); false leaves them to SDL.
        bool turnedBlits = true;
    };
    explicit Renderer(Options options);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // False when SDL could not give a renderer (then draw() does nothing).
    bool ok() const { return renderer_ != nullptr; }
    bool headless() const { return options_.headless; }
    // The renderer in use: Software headless, else what the window was given (never Auto).
    RendererKind kind() const { return kind_; }

    // Clears, draws `root` in content space and presents.
    void draw(DisplayObject& root);
    // Draws and presents `root` as draw() does, unless nothing changed since the last frame
    // drawn here: the same root, the same change count (geometry, inserts, removes, marks), the
    // same look digest (alpha, visibility, colours, pictures, text) and no invalidate() since.
    // Returns whether it drew. The last frame stays readable (readPixels, captureRect).
    //
    // On a target that keeps its pixels, the frame is compared with the last one drawn: every
    // drawn object (a kind that draws its children itself counts as one, with its subtree) is
    // listed with the pixels it may touch and a digest of what its pixels depend on (look,
    // transform, size, alpha through its ancestors, clip). The rectangle around the entries that
    // appeared, vanished or differ is cleared and the tree drawn clipped to it. The whole frame is
    // drawn instead on the first frame, after invalidate(), for another root, when the entries
    // common to both frames changed their order, when the tree counted a change that no entry
    // shows (a picture rewritten in place) and when the damage covers most of the target.
    bool drawIfChanged(const std::shared_ptr<Group>& root);
    // The next drawIfChanged() draws (window exposed or resized, clear colour changed).
    void invalidate() { invalidated_ = true; }
    // Frames presented so far, by draw() and drawIfChanged().
    uint64_t presentCount() const { return presents_; }
    // Pixel rectangle, x0 and y0 included, x1 and y1 not.
    struct PixelRect {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool empty() const { return x1 <= x0 || y1 <= y0; }
        long long area() const { return empty() ? 0 : 1LL * (x1 - x0) * (y1 - y0); }
    };
    // What the last frame drawn by drawIfChanged() redrew: all of the target after a full redraw,
    // else the rectangle around the parts it redrew.
    PixelRect lastRedrawn() const { return lastRedrawn_; }
    // The parts themselves (one rectangle after a full redraw); they may overlap.
    const std::vector<PixelRect>& lastRedrawnParts() const { return lastRedrawnParts_; }
    // Bytes of the textures this renderer holds for live pictures (4 per pixel), as of the last
    // frame.
    size_t textureBytes() const;
    // A picture whose pixels are being decoded ahead (ahead_decoder.h): uploadDecoded() makes
    // its texture once they are ready, so the frame that first draws it does not. Held weakly.
    void uploadWhenDecoded(const std::shared_ptr<Picture>& picture);
    // Makes the textures of the pictures handed to uploadWhenDecoded() whose pixels are ready,
    // up to about `budgetBytes` of them (one at least when any is ready), and forgets the ones
    // that died. Returns the bytes uploaded. The runtime calls it after each frame's drawing.
    size_t uploadDecoded(size_t budgetBytes);

    const Letterbox& letterbox() const { return letterbox_; }
    double contentWidth() const { return letterbox_.contentWidth; }
    double contentHeight() const { return letterbox_.contentHeight; }
    double pixelsPerContentUnit() const { return letterbox_.pixelsPerContentUnit; }
    // Re-reads the window size (the runtime calls it on resize events). Headless: resizes the
    // surface to the given size.
    void resize(int windowWidth, int windowHeight);

    // The last drawn frame. Windowed, the back buffer is undefined after a present, so the last
    // root given to drawIfChanged() is drawn again (without presenting) before reading.
    Pixels readPixels() const;
    bool savePng(const std::string& path) const;
    // A new image of a content rectangle of the last drawn frame, sized w x h content units.
    std::shared_ptr<Image> captureRect(float cx, float cy, float w, float h) const;

    void setClearColor(Color color) {
        options_.clearColor = color;
        invalidate();
    }
    SDL_Renderer* sdlRenderer() const { return renderer_; }
    SDL_Window* window() const { return window_; }

    // One entry of a frame's list of what it draws (see drawIfChanged()).
    struct Drawn {
        const DisplayObject* object = nullptr;
        PixelRect bounds;
        uint64_t look = 0;
    };

    // The scaled copies held now (see Options::scaledCopies): how many, and their bytes.
    // Turned pictures drawn by blitTurnedQuad() so far (Options::turnedBlits).
    uint64_t turnedBlitCount() const { return turnedBlits_; }
    // Clears of a frame or a damaged part left out so far, because an opaque picture drawn first
    // covered all of it (software targets).
    uint64_t clearsLeftOut() const { return clearsLeftOut_; }
    size_t scaledCopyCount() const;
    size_t scaledCopyBytes() const;

  private:
    void updateLetterbox();
    std::unique_ptr<TextureCache> makeTextureCache() const;
    // The headless target's pixel layout (Options::headlessPixelFormat).
    uint32_t headlessFormat() const;
    // Draws the tree; with `areas`, only inside each of them (cleared first), else everything.
    void render(DisplayObject& root, const std::vector<PixelRect>* areas = nullptr) const;
    PixelRect outputRect() const;
    // Shows the frame drawn; `parts`: only they were redrawn.
    void present(const std::vector<PixelRect>* parts);
    // Whether the target's pixels stay as they were between frames (software targets).
    bool keepsPixels() const;
    std::vector<Drawn> listDrawn(const Group& root) const;
    // Rectangles around what differs between two frames' lists, each entry's old and new place
    // (all of the target when in doubt), before they are gathered (gatherDamage()).
    std::vector<PixelRect> damageBetween(const std::vector<Drawn>& before,
                                         const std::vector<Drawn>& after) const;
    std::vector<Drawn> drawn_;
    // The stamp of the last list of drawn objects (DisplayObject::drawnReach).
    mutable uint64_t listing_ = 0;
    // damageBetween()'s working storage, kept so that a frame allocates none.
    mutable std::vector<std::pair<const DisplayObject*, size_t>> earlierScratch_;
    mutable std::vector<char> keptScratch_;
    PixelRect lastRedrawn_;
    std::vector<PixelRect> lastRedrawnParts_;
    // Windowed: draws the last root again into the back buffer, for reading it.
    void redrawForReading() const;
    Options options_;
    std::weak_ptr<Group> lastRoot_;
    uint64_t lastChangeCount_ = 0;
    std::optional<uint64_t> lastDigest_;  // none when the last frame drawn skipped it
    bool invalidated_ = true;
    uint64_t presents_ = 0;
    SDL_Window* window_ = nullptr;
    SDL_Surface* surface_ = nullptr;  // headless target
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<TextureCache> textures_;
    mutable uint64_t turnedBlits_ = 0;
    mutable uint64_t clearsLeftOut_ = 0;
    std::vector<std::weak_ptr<Picture>> uploadAhead_;
    Letterbox letterbox_;
    RendererKind kind_ = RendererKind::Software;
};

// The parts of a frame to redraw, from the rectangles around what changed: two that overlap or
// lie within `gap` pixels of each other become the one around both when that covers at most
// `slack` pixels more than the two do (else both stay, and their overlap is drawn twice), and
// while more than `maxParts` are left, the two whose joining adds the fewest pixels are joined.
// Empty rectangles are dropped.
std::vector<Renderer::PixelRect> gatherDamage(const std::vector<Renderer::PixelRect>& rects,
                                              int gap, long long slack, size_t maxParts);

// An off-screen picture to draw display objects into, then save or turn into an image.
// Always drawn with the software renderer, so it works the same windowed and headless.
class RenderTarget {
  public:
    struct Options {
        float width = 640;  // content units
        float height = 960;
        double pixelsPerContentUnit = 1;
        Color clearColor{0, 0, 0, 0};
    };
    explicit RenderTarget(Options options);
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    bool ok() const { return renderer_ != nullptr; }
    void clear();
    // Draws the object as if the target's top-left were content (offsetX, offsetY).
    void draw(DisplayObject& object, float offsetX = 0, float offsetY = 0);

    Pixels readPixels() const;
    bool savePng(const std::string& path) const;
    bool saveJpeg(const std::string& path, int quality = 90) const;
    // savePng() (or saveJpeg()) with the encoding and the safe write on a thread of their own, so
    // the frame pays only for reading the pixels, which happens now: the target may be drawn
    // again or go at once. The future gives "" once the file is written, else why it was not
    // (for the caller to log); its destructor waits for the write.
    std::future<std::string> saveInBackground(const std::string& path, bool jpeg = false,
                                              int quality = 90) const;
    // A copy of the current pixels as an image of the target's content size.
    std::shared_ptr<Image> toImage() const;

  private:
    Options options_;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<TextureCache> textures_;
};

}  // namespace platform
