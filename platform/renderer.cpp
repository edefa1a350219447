#include "platform/renderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <future>

#include "platform/bitmap_text.h"
#include "platform/draw_context.h"
#include "platform/files.h"
#include "platform/image.h"
#include "platform/log.h"

namespace platform {
namespace {

// The flag lets both constructors and savePixels() call this without caring which of them runs
// first.
void startImageCodecs() {
    static bool started = false;
    if (!started) {
        IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
        started = true;
    }
}

// w and h must be the size of `rect`, or of the whole output when it is null, because they set
// both the buffer size and the row pitch. A failed read is logged but still returns a block of w x
// h, so callers may index it.
Pixels readRect(SDL_Renderer* renderer, const SDL_Rect* rect, int w, int h) {
    Pixels pixels;
    if (!renderer || w <= 0 || h <= 0) {
        return pixels;
    }
    pixels.width = w;
    pixels.height = h;
    pixels.rgba.assign(static_cast<size_t>(w) * h * 4, 0);
    if (SDL_RenderReadPixels(renderer, rect, SDL_PIXELFORMAT_RGBA32, pixels.rgba.data(), w * 4) !=
        0) {
        logError(std::string("Renderer: cannot read pixels: ") + SDL_GetError());
    }
    return pixels;
}

// A surface that owns a copy of the pixels.
SDL_Surface* surfaceOf(const Pixels& pixels) {
    // Empty pixels give null, which savePixels() reports as nothing to save.
    if (pixels.width <= 0 || pixels.height <= 0) {
        return nullptr;
    }
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormat(0, pixels.width, pixels.height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        return nullptr;
    }
    // Copied row by row because a surface's pitch may be larger than width * 4.
    for (int row = 0; row < pixels.height; ++row) {
        std::memcpy(static_cast<uint8_t*>(s->pixels) + static_cast<size_t>(row) * s->pitch,
                    pixels.rgba.data() + static_cast<size_t>(row) * pixels.width * 4,
                    static_cast<size_t>(pixels.width) * 4);
    }
    return s;
}

// An SDL stream that collects what is written to it in a string, so that encoded pictures reach
// the disk through the one safe write.
SDL_RWops* stringWriter(std::string& out) {
    SDL_RWops* rw = SDL_AllocRW();
    if (rw == nullptr) {
        return nullptr;
    }
    rw->type = SDL_RWOPS_UNKNOWN;
    // The stream only borrows the string, which must outlive it; savePixels() keeps both in one
    // scope.
    rw->hidden.unknown.data1 = &out;
    rw->hidden.unknown.data2 = nullptr;  // the write position, as an offset
    rw->size = [](SDL_RWops* self) -> Sint64 {
        return static_cast<Sint64>(static_cast<std::string*>(self->hidden.unknown.data1)->size());
    };
    rw->seek = [](SDL_RWops* self, Sint64 offset, int whence) -> Sint64 {
        const auto* text = static_cast<std::string*>(self->hidden.unknown.data1);
        const auto position = reinterpret_cast<intptr_t>(self->hidden.unknown.data2);
        // Any whence other than SET and CUR counts from the end of the text. With 100 bytes
        // written, offset -4 from the end gives position 96.
        const Sint64 base = whence == RW_SEEK_SET   ? 0
                            : whence == RW_SEEK_CUR ? position
                                                    : static_cast<Sint64>(text->size());
        if (base + offset < 0) {
            return SDL_SetError("seek before the start");
        }
        self->hidden.unknown.data2 = reinterpret_cast<void*>(static_cast<intptr_t>(base + offset));
        return base + offset;
    };
    // The stream is write-only, so a read reports zero objects.
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    rw->write = [](SDL_RWops* self, const void* data, size_t size, size_t count) -> size_t {
        auto* text = static_cast<std::string*>(self->hidden.unknown.data1);
        const auto position =
            static_cast<size_t>(reinterpret_cast<intptr_t>(self->hidden.unknown.data2));
        const size_t bytes = size * count;
        // Grows the string only when the write runs past its end, so an encoder can seek back and
        // overwrite earlier bytes. With 10 bytes held, writing 4 at position 8 grows it to 12 and
        // replaces bytes 8 to 11. A gap left by seeking past the end is filled with zero bytes.
        if (text->size() < position + bytes) {
            text->resize(position + bytes);
        }
        text->replace(position, bytes, static_cast<const char*>(data), bytes);
        self->hidden.unknown.data2 =
            reinterpret_cast<void*>(static_cast<intptr_t>(position + bytes));
        return count;
    };
    // Frees the stream alone; the encoded bytes stay in the caller's string.
    rw->close = [](SDL_RWops* self) -> int {
        SDL_FreeRW(self);
        return 0;
    };
    return rw;
}

// Encodes the pixels and writes them safely; "" once written, else why not. Safe on any thread
// (the image codecs are started by the thread that reads the pixels).
std::string encodeAndWrite(const Pixels& pixels, const std::string& path, bool jpeg, int quality) {
    SDL_Surface* s = surfaceOf(pixels);
    if (!s) {
        return "Renderer: nothing to save to '" + path + "'";
    }
    std::string encoded;
    SDL_RWops* out = stringWriter(encoded);
    const int rc = out == nullptr ? -1
                   : jpeg         ? IMG_SaveJPG_RW(s, out, 1, quality)
                                  : IMG_SavePNG_RW(s, out, 1);
    SDL_FreeSurface(s);
    if (rc != 0) {
        return "Renderer: cannot save '" + path + "': " + IMG_GetError();
    }
    const WriteResult written = writeFileSafely(path, encoded);
    if (!written) {
        return "Renderer: cannot save '" + path + "': " + written.reason;
    }
    return {};
}

bool savePixels(const Pixels& pixels, const std::string& path, bool jpeg, int quality) {
    startImageCodecs();
    const std::string failure = encodeAndWrite(pixels, path, jpeg, quality);
    if (!failure.empty()) {
        logError(failure);
    }
    return failure.empty();
}

// The clear colour as the draw colour, written without blending.
void useClearColor(SDL_Renderer* renderer, Color c) {
    // Clamping comes before the scaling so that a component outside 0 to 1 cannot wrap around in a
    // byte: 1.2 gives 255, and 0.5 gives 127.5, rounded to 128.
    auto byte = [](float v) {
        return static_cast<Uint8>(std::lround(std::clamp(v, 0.f, 1.f) * 255));
    };
    // With blending on, filling with a transparent clear colour would leave the old pixels in
    // place.
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, byte(c.r), byte(c.g), byte(c.b), byte(c.a));
}

void clearTo(SDL_Renderer* renderer, Color c) {
    useClearColor(renderer, c);
    // Also leaves the clip off for whatever is drawn next.
    SDL_RenderSetClipRect(renderer, nullptr);
    SDL_RenderClear(renderer);
}

using PixelRect = Renderer::PixelRect;

// The headless target's pixels, in the textures' layout (see Renderer::makeTextureCache()).
constexpr Uint32 kHeadlessFormat = SDL_PIXELFORMAT_ARGB8888;

// An empty rectangle adds nothing, so a default one can start a running union. Without these
// tests, uniting it with {10, 10, 20, 20} would stretch the result to the corner (0, 0).
PixelRect unite(const PixelRect& a, const PixelRect& b) {
    if (a.empty()) {
        return b;
    }
    if (b.empty()) {
        return a;
    }
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

// Rectangles that do not meet would give inverted edges, such as x from 8 to 5; they are turned
// into the all-zero rectangle.
PixelRect intersect(const PixelRect& a, const PixelRect& b) {
    PixelRect r{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1),
                std::min(a.y1, b.y1)};
    return r.empty() ? PixelRect{} : r;
}

bool operator==(const PixelRect& a, const PixelRect& b) {
    return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}

// Content bounds in pixels, widened by a margin for the rounding of edges and clips.
// `origin`: content units from the target's top-left to content (0, 0), as in the letterbox.
PixelRect pixelsAround(const Bounds& b, double ppcu, float originX = 0, float originY = 0) {
    constexpr int kMargin = 2;
    if (!(b.xMax >= b.xMin && b.yMax >= b.yMin)) {
        return {};
    }
    auto lo = [&](float v, float origin) {
        return static_cast<int>(std::clamp(std::floor((v + origin) * ppcu), -1e8, 1e8)) - kMargin;
    };
    auto hi = [&](float v, float origin) {
        return static_cast<int>(std::clamp(std::ceil((v + origin) * ppcu), -1e8, 1e8)) + kMargin;
    };
    return {lo(b.xMin, originX), lo(b.yMin, originY), hi(b.xMax, originX), hi(b.yMax, originY)};
}

void addGeometry(LookDigest& digest, const DisplayObject& object) {
    const Affine& m = object.contentTransform();
    for (double v : {m.a, m.b, m.c, m.d, m.tx, m.ty}) {
        digest.add(static_cast<float>(v));
        // The hash takes the full double, so a change lost in narrowing to float still alters the
        // digest.
        digest.add(static_cast<uint64_t>(std::hash<double>{}(v)));
    }
    digest.add(object.width());
    digest.add(object.height());
    digest.add(object.anchorX());
    digest.add(object.anchorY());
}

// The geometry of a whole subtree, for kinds that draw their children themselves.
void addSubtreeGeometry(LookDigest& digest, const DisplayObject& object) {
    addGeometry(digest, object);
    if (const auto* group = dynamic_cast<const Group*>(&object)) {
        // The count and the child addresses go in too, so that swapping children with equal
        // geometry, or adding and removing some, changes the digest. Hidden children are included.
        digest.add(static_cast<uint64_t>(group->numChildren()));
        for (const auto& child : group->children()) {
            digest.add(static_cast<const void*>(child.get()));
            addSubtreeGeometry(digest, *child);
        }
    }
}

// Stamps of the lists of drawn objects, unique in the process (DisplayObject::drawnReach).
uint64_t nextListing() {
    static uint64_t listings = 0;
    return ++listings;
}

struct DrawnLister {
    double ppcu;
    std::vector<Renderer::Drawn>* out;
    float originX = 0;  // the letterbox's bars, in content units
    float originY = 0;
    uint64_t listing = 0;

    // Lists what the object draws; returns the pixels it and its subtree may touch (also kept
    // as its reach of this listing).
    PixelRect visit(const DisplayObject& object, float parentAlpha, const PixelRect& clip) {
        const PixelRect reach = entries(object, parentAlpha, clip);
        object.drawnReach = {reach.x0, reach.y0, reach.x1, reach.y1, listing};
        return reach;
    }

    PixelRect entries(const DisplayObject& object, float parentAlpha, const PixelRect& clip) {
        if (!object.isVisible) {
            return {};
        }
        const float alphaHere = parentAlpha * object.alpha;
        if (alphaHere <= 0.0f) {
            return {};
        }
        const auto* group = dynamic_cast<const Group*>(&object);
        const auto* container = dynamic_cast<const Container*>(&object);
        const std::string_view kind = object.kindName();
        if (container) {
            // The clip the container's draw sets (rounded as there), a pixel wider for the
            // rounding of a transform computed through another chain.
            const Affine m =
                object.contentTransform().then(contentToPixels(ppcu, -originX, -originY));
            const Bounds local = object.localRect();
            const Point corners[4] = {
                m.apply(local.xMin, local.yMin), m.apply(local.xMax, local.yMin),
                m.apply(local.xMin, local.yMax), m.apply(local.xMax, local.yMax)};
            float x0 = corners[0].x, y0 = corners[0].y, x1 = x0, y1 = y0;
            for (const auto& p : corners) {
                x0 = std::min(x0, p.x);
                y0 = std::min(y0, p.y);
                x1 = std::max(x1, p.x);
                y1 = std::max(y1, p.y);
            }
            const PixelRect own{
                static_cast<int>(std::lround(x0)) - 1, static_cast<int>(std::lround(y0)) - 1,
                static_cast<int>(std::lround(x1)) + 1, static_cast<int>(std::lround(y1)) + 1};
            const PixelRect inside = intersect(clip, own);
            if (inside.empty()) {
                return {};
            }
            PixelRect reach;
            for (const auto& child : container->children()) {
                reach = unite(reach, visit(*child, alphaHere, inside));
            }
            return reach;
        }
        // A bitmap text draws its characters and nothing else (but the origin marker): each
        // glyph is listed with its own place, so a wobbling line damages its glyphs' pixels,
        // not its whole block's.
        const auto* text =
            kind == "bitmapText" ? dynamic_cast<const BitmapText*>(&object) : nullptr;
        if (group &&
            (kind == "group" || kind == "emitter" || (text && !text->options().showOrigin))) {
            PixelRect reach;
            for (const auto& child : group->children()) {
                reach = unite(reach, visit(*child, alphaHere, clip));
            }
            return reach;
        }
        Renderer::Drawn entry;
        entry.object = &object;
        LookDigest look;
        object.digestLook(look);
        look.add(alphaHere);
        for (int v : {clip.x0, clip.y0, clip.x1, clip.y1}) {
            look.add(static_cast<uint64_t>(static_cast<uint32_t>(v)));
        }
        Bounds bounds = object.contentBounds();
        if (group) {
            // Drawn by the kind itself, children and all.
            addSubtreeGeometry(look, object);
            const Bounds children = group->Group::contentBounds();
            entry.bounds = unite(pixelsAround(bounds, ppcu, originX, originY),
                                 pixelsAround(children, ppcu, originX, originY));
        } else {
            addGeometry(look, object);
            entry.bounds = pixelsAround(bounds, ppcu, originX, originY);
        }
        entry.bounds = intersect(entry.bounds, clip);
        entry.look = look.value();
        if (!entry.bounds.empty()) {
            out->push_back(entry);
        }
        return entry.bounds;
    }
};

}  // namespace

// Compares with the names rendererKindName() gives, so the two cannot drift apart. The match is
// exact and case-sensitive.
std::optional<RendererKind> rendererKindNamed(const std::string& name) {
    for (RendererKind kind : {RendererKind::Auto, RendererKind::Gpu, RendererKind::Software}) {
        if (name == rendererKindName(kind)) {
            return kind;
        }
    }
    return std::nullopt;
}

const char* rendererKindName(RendererKind kind) {
    switch (kind) {
        case RendererKind::Auto:
            return "auto";
        case RendererKind::Gpu:
            return "gpu";
        case RendererKind::Software:
            return "software";
    }
    return "auto";
}

RendererKind chooseRendererKind(RendererKind requested, const std::filesystem::path& driFolder) {
    if (requested != RendererKind::Auto) {
        return requested;
    }
    // The error_code forms do not throw; a folder that cannot be opened gives the end iterator,
    // and the loop is not entered.
    std::error_code error;
    for (std::filesystem::directory_iterator it(driFolder, error), end; !error && it != end;
         it.increment(error)) {
        // rfind() from position 0 tests the start of the name: renderD128 matches, card0 does not.
        if (it->path().filename().string().rfind("renderD", 0) == 0) {
            return RendererKind::Gpu;
        }
    }
    return RendererKind::Software;
}

Color Pixels::at(int px, int py) const {
    // pixel() indexes without a check, so the test has to come first.
    if (px < 0 || py < 0 || px >= width || py >= height) {
        return Color{0, 0, 0, 0};
    }
    const uint8_t* p = pixel(px, py);
    return Color{p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

Uint32 Renderer::headlessFormat() const {
    return options_.headlessPixelFormat != 0 ? options_.headlessPixelFormat : kHeadlessFormat;
}

Renderer::Renderer(Options options) : options_(std::move(options)) {
    startImageCodecs();
    const int w = std::max(1, options_.windowWidth);
    const int h = std::max(1, options_.windowHeight);
    if (options_.headless) {
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, headlessFormat());
        if (surface_) {
            renderer_ = SDL_CreateSoftwareRenderer(surface_);
        }
    } else {
        kind_ = chooseRendererKind(options_.kind);
        if (kind_ == RendererKind::Software) {
            // Before the window surface exists: the surface is then plain memory shown by the
            // window system, not a GL texture. A value in the environment wins over this one.
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        }
        Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED, width = w, height = h;
        SDL_DisplayMode screen{};
        if (options_.fullscreen) {
            flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
            // Made at the screen's size and place from the start, so that it covers the screen
            // also where no window manager acts on the full-screen request (a bare X server).
            if (SDL_GetDesktopDisplayMode(0, &screen) == 0 && screen.w > 0 && screen.h > 0) {
                x = 0;
                y = 0;
                width = screen.w;
                height = screen.h;
            }
        }
        window_ = SDL_CreateWindow(options_.title.c_str(), x, y, width, height, flags);
        if (window_) {
            // Small enough for any desktop, large enough to stay usable.
            SDL_SetWindowMinimumSize(window_, options_.content.width / 4,
                                     options_.content.height / 4);
            if (kind_ == RendererKind::Gpu) {
                renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
            }
            if (!renderer_) {
                renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
            }
        }
    }
    if (!renderer_) {
        logError(std::string("Renderer: no SDL renderer: ") + SDL_GetError());
    } else {
        if (window_) {
            SDL_RendererInfo info{};
            SDL_GetRendererInfo(renderer_, &info);
            // The environment's hints may have picked another driver than the one asked for.
            kind_ = info.name && std::strcmp(info.name, "software") == 0 ? RendererKind::Software
                                                                         : RendererKind::Gpu;
            logInfo(std::string("Renderer: ") + rendererKindName(kind_) + " (asked " +
                    rendererKindName(options_.kind) + "), SDL driver " +
                    (info.name ? info.name : "?"));
        }
        textures_ = makeTextureCache();
    }
    updateLetterbox();
}

Renderer::~Renderer() {
    // Textures belong to the SDL renderer, and the renderer draws onto the surface or window, so
    // they are released in that order.
    textures_.reset();
    if (renderer_) {
        SDL_DestroyRenderer(renderer_);
    }
    if (surface_) {
        SDL_FreeSurface(surface_);
    }
    if (window_) {
        SDL_DestroyWindow(window_);
    }
}

std::unique_ptr<TextureCache> Renderer::makeTextureCache() const {
    TextureCache::Options textures{.releasePixels = true};
    if (kind_ == RendererKind::Software) {
        // The layout of the headless target and of an X window's memory: SDL's fast blends and
        // its generated modulating ones apply between the two (with RGBA textures it took its
        // slow generic blitter for every modulated or added picture on the headless target).
        textures.textureFormat = SDL_PIXELFORMAT_ARGB8888;
        Uint32 target = SDL_PIXELFORMAT_UNKNOWN;
        if (surface_) {
            target = surface_->format->format;
        } else if (window_) {
            target = SDL_GetWindowPixelFormat(window_);
        }
        if (options_.opaqueInTargetLayout && SDL_BYTESPERPIXEL(target) == 4 &&
            !SDL_ISPIXELFORMAT_ALPHA(target) && !SDL_ISPIXELFORMAT_FOURCC(target)) {
            // Opaque pictures (backgrounds) are then copied row by row where SDL would mask
            // the alpha of every pixel away between the two layouts.
            textures.opaqueTextureFormat = target;
        }
        textures.readableTextures = options_.turnedBlits;
    }
    if (kind_ == RendererKind::Software && options_.scaledCopies) {
        // Room for pictures drawn at another size than their own: twice the target's pixels,
        // at least 4 MiB (a picture covering the window, its glyphs and icons).
        int w = options_.windowWidth, h = options_.windowHeight;
        if (renderer_) {
            SDL_GetRendererOutputSize(renderer_, &w, &h);
        }
        textures.scaledCopyBudget =
            std::max(size_t{4} << 20, static_cast<size_t>(std::max(w, 1)) * std::max(h, 1) * 8);
        // A background or a font atlas drawn only through its copies for 30 drawn frames lets
        // its full-size texture go (3 MiB each for a background and the large font at 1x).
        textures.fullTextureIdleFrames = 30;
    }
    return std::make_unique<TextureCache>(renderer_, textures);
}

// Takes two sizes, window points and output pixels, which differ on a high-density display: a 480
// x 720 window may have 960 x 1440 pixels. Headless, both come from the options.
void Renderer::updateLetterbox() {
    int ww = options_.windowWidth, wh = options_.windowHeight;
    int dw = ww, dh = wh;
    if (window_) {
        SDL_GetWindowSize(window_, &ww, &wh);
        if (renderer_) {
            SDL_GetRendererOutputSize(renderer_, &dw, &dh);
        } else {
            dw = ww;
            dh = wh;
        }
    }
    letterbox_ = computeLetterbox(ww, wh, dw, dh, options_.content);
}

void Renderer::resize(int windowWidth, int windowHeight) {
    if (windowWidth <= 0 || windowHeight <= 0) {
        return;
    }
    options_.windowWidth = windowWidth;
    options_.windowHeight = windowHeight;
    if (options_.headless &&
        (!surface_ || surface_->w != windowWidth || surface_->h != windowHeight)) {
        textures_.reset();
        if (renderer_) {
            SDL_DestroyRenderer(renderer_);
            renderer_ = nullptr;
        }
        if (surface_) {
            SDL_FreeSurface(surface_);
        }
        surface_ =
            SDL_CreateRGBSurfaceWithFormat(0, windowWidth, windowHeight, 32, headlessFormat());
        if (surface_) {
            renderer_ = SDL_CreateSoftwareRenderer(surface_);
        }
        if (renderer_) {
            textures_ = makeTextureCache();
        }
    }
    updateLetterbox();
    invalidate();
}

void Renderer::render(DisplayObject& root, const std::vector<PixelRect>* areas) const {
    textures_->purge();
    textures_->beginFrame();
    // Content (0, 0) sits past the bar on the left and the one at the top.
    const Affine toPixels =
        contentToPixels(letterbox_.pixelsPerContentUnit, static_cast<float>(-letterbox_.originX),
                        static_cast<float>(-letterbox_.originY));
    // The memory a software renderer draws into, for objects that blend into it themselves.
    SDL_Surface* target = nullptr;
    if (kind_ == RendererKind::Software || options_.headless) {
        target = surface_ ? surface_ : window_ ? SDL_GetWindowSurface(window_) : nullptr;
    }
    // A software renderer draws whole pixels, so its clear can be left out under an opaque
    // picture that covers what it would clear (DrawContext::clearFirst()).
    const bool lazyClear = kind_ == RendererKind::Software && options_.leaveOutCoveredClears;
    if (!areas) {
        DrawContext context(renderer_, *textures_, letterbox_.pixelsPerContentUnit);
        context.setTargetSurface(target);
        context.blitTurnedPictures(options_.turnedBlits);
        if (lazyClear) {
            SDL_RenderSetClipRect(renderer_, nullptr);
            context.clearFirst(nullptr, options_.clearColor);
        } else {
            clearTo(renderer_, options_.clearColor);
        }
        root.draw(context, toPixels, 1.0f);
        clearsLeftOut_ += context.finishClear() ? 1 : 0;
        turnedBlits_ += context.turnedBlits();
    }
    for (const PixelRect& area : areas ? *areas : std::vector<PixelRect>{}) {
        DrawContext context(renderer_, *textures_, letterbox_.pixelsPerContentUnit);
        context.setTargetSurface(target);
        context.blitTurnedPictures(options_.turnedBlits);
        const SDL_Rect rect{area.x0, area.y0, area.x1 - area.x0, area.y1 - area.y0};
        context.limitTo(rect);
        // The objects just listed each reach their own pixels: a part's walk goes down only
        // where it meets them.
        context.passOverUnreached(listing_, rect);
        context.clearFirst(&rect, options_.clearColor);
        if (!lazyClear) {
            context.finishClear();
        }
        root.draw(context, toPixels, 1.0f);
        clearsLeftOut_ += context.finishClear() ? 1 : 0;
        turnedBlits_ += context.turnedBlits();
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
}

Renderer::PixelRect Renderer::outputRect() const {
    int w = 0, h = 0;
    if (renderer_) {
        SDL_GetRendererOutputSize(renderer_, &w, &h);
    }
    return {0, 0, w, h};
}

bool Renderer::keepsPixels() const {
    return kind_ == RendererKind::Software;
}

std::vector<Renderer::Drawn> Renderer::listDrawn(const Group& root) const {
    std::vector<Drawn> list;
    list.reserve(drawn_.size() + 16);  // about the last frame's, grown once rather than by steps
    listing_ = nextListing();
    DrawnLister lister{letterbox_.pixelsPerContentUnit, &list,
                       static_cast<float>(letterbox_.originX),
                       static_cast<float>(letterbox_.originY), listing_};
    lister.visit(root, 1.0f, outputRect());
    return list;
}

void Renderer::present(const std::vector<PixelRect>* parts) {
    // A software window's frame is its memory, which the window system copies to the screen:
    // after a partial redraw, only the parts redrawn need copying.
    constexpr Uint32 kUnseen = SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED;
    if (parts && window_ && kind_ == RendererKind::Software &&
        (SDL_GetWindowFlags(window_) & kUnseen) == 0) {
        std::vector<SDL_Rect> rects;
        rects.reserve(parts->size());
        for (const PixelRect& part : *parts) {
            rects.push_back(SDL_Rect{part.x0, part.y0, part.x1 - part.x0, part.y1 - part.y0});
        }
        SDL_RenderFlush(renderer_);
        if (SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size())) ==
            0) {
            return;
        }
    }
    SDL_RenderPresent(renderer_);
}

void Renderer::draw(DisplayObject& root) {
    if (!renderer_) {
        return;
    }
    render(root);
    SDL_RenderPresent(renderer_);
    ++presents_;
    // What is on screen now is not known to be the last root's frame.
    invalidated_ = true;
}

bool Renderer::drawIfChanged(const std::shared_ptr<Group>& root) {
    if (!renderer_ || !root) {
        return false;
    }
    const bool sameRoot = lastRoot_.lock() == root;
    const bool listsDrawn = options_.redrawDamageOnly && keepsPixels();
    const bool counted = root->changeCount() != lastChangeCount_;
    // The look digest tells a still frame at the cost of one walk. When the tree counted a change
    // the frame is compared entry by entry anyway (listDrawn()), so an animated screen skips it;
    // the next frame without a counted change then takes the list's comparison instead.
    std::optional<uint64_t> digest;
    if (!counted || !listsDrawn) {
        LookDigest look;
        root->digestLook(look);
        digest = look.value();
    }
    if (!invalidated_ && sameRoot && !counted && lastDigest_ && digest == lastDigest_) {
        textures_->purge();  // textures of pictures that died go even while nothing is drawn
        return false;
    }
    const PixelRect whole = outputRect();
    std::vector<Drawn> drawn;
    std::vector<PixelRect> parts{whole};
    if (listsDrawn) {
        drawn = listDrawn(*root);
        if (!invalidated_ && sameRoot) {
            const std::vector<PixelRect> changed = damageBetween(drawn_, drawn);
            if (changed.empty() && !counted) {
                // Only objects that draw nothing changed: the pixels are the same.
                drawn_ = std::move(drawn);
                lastDigest_ = digest;
                textures_->purge();
                return false;
            }
            // Each part costs a walk of the tree: parts close together are drawn as one unless
            // that draws many more pixels (about what a walk costs, 64 x 64).
            constexpr int kGap = 16;
            constexpr long long kSlack = 64 * 64;
            constexpr size_t kMaxParts = 8;
            parts = gatherDamage(changed, kGap, kSlack, kMaxParts);
            long long area = 0;
            for (const PixelRect& part : parts) {
                area += part.area();
            }
            // A change no entry shows (a picture rewritten in place), or most of the target.
            if (parts.empty() || area * 2 > whole.area()) {
                parts = {whole};
            }
        }
    }
    const bool all = parts.size() == 1 && parts.front() == whole;
    render(*root, all ? nullptr : &parts);
    present(all ? nullptr : &parts);
    ++presents_;
    drawn_ = std::move(drawn);
    lastRedrawn_ = PixelRect{};
    for (const PixelRect& part : parts) {
        lastRedrawn_ = unite(lastRedrawn_, part);
    }
    lastRedrawnParts_ = std::move(parts);
    lastRoot_ = root;
    lastChangeCount_ = root->changeCount();
    lastDigest_ = digest;
    invalidated_ = false;
    return true;
}

std::vector<Renderer::PixelRect> Renderer::damageBetween(const std::vector<Drawn>& before,
                                                         const std::vector<Drawn>& after) const {
    // Where each object was in the last frame's list. Mostly both lists hold the same objects in
    // the same order, so the entry after the last one found is tried first; the sorted index
    // (kept between frames, like the flags, so a frame allocates nothing) only when it is not.
    std::vector<std::pair<const DisplayObject*, size_t>>& earlier = earlierScratch_;
    earlier.clear();
    auto indexOf = [&](const DisplayObject* object, size_t next) -> std::optional<size_t> {
        if (next < before.size() && before[next].object == object) {
            return next;
        }
        if (earlier.empty()) {
            earlier.reserve(before.size());
            for (size_t i = 0; i < before.size(); ++i) {
                earlier.emplace_back(before[i].object, i);
            }
            std::sort(earlier.begin(), earlier.end());
        }
        const auto found = std::lower_bound(earlier.begin(), earlier.end(),
                                            std::pair<const DisplayObject*, size_t>{object, 0});
        if (found == earlier.end() || found->first != object) {
            return std::nullopt;
        }
        return found->second;
    };
    std::vector<char>& kept = keptScratch_;
    kept.assign(before.size(), 0);
    std::vector<PixelRect> damage;
    const PixelRect whole = outputRect();
    auto add = [&](const PixelRect& r) {
        const PixelRect inside = intersect(r, whole);
        if (!inside.empty()) {
            damage.push_back(inside);
        }
    };
    size_t lastIndex = 0;
    bool first = true;
    for (const Drawn& entry : after) {
        const std::optional<size_t> found = indexOf(entry.object, first ? 0 : lastIndex + 1);
        if (!found) {
            add(entry.bounds);
            continue;
        }
        const size_t i = *found;
        if (!first && i < lastIndex) {
            // Entries common to both frames changed their order: anything may look different.
            return {whole};
        }
        first = false;
        lastIndex = i;
        kept[i] = 1;
        const Drawn& old = before[i];
        if (old.look != entry.look || !(old.bounds == entry.bounds)) {
            add(old.bounds);
            add(entry.bounds);
        }
    }
    for (size_t i = 0; i < before.size(); ++i) {
        if (!kept[i]) {
            add(before[i].bounds);
        }
    }
    return damage;
}

std::vector<Renderer::PixelRect> gatherDamage(const std::vector<Renderer::PixelRect>& rects,
                                              int gap, long long slack, size_t maxParts) {
    auto near = [gap](const PixelRect& a, const PixelRect& b) {
        return a.x0 - gap < b.x1 && b.x0 - gap < a.x1 && a.y0 - gap < b.y1 && b.y0 - gap < a.y1;
    };
    // Pixels the rectangle around both covers beyond what the two cover.
    auto added = [](const PixelRect& a, const PixelRect& b) {
        return unite(a, b).area() - a.area() - b.area() + intersect(a, b).area();
    };
    std::vector<PixelRect> parts;
    // Adds r, joined with every part near it whose joining adds at most `slack` pixels (and so
    // on with the joined rectangle).
    auto place = [&](PixelRect r) {
        for (bool grew = true; grew;) {
            grew = false;
            for (size_t i = 0; i < parts.size();) {
                if (near(parts[i], r) && added(parts[i], r) <= slack) {
                    r = unite(r, parts[i]);
                    parts[i] = parts.back();
                    parts.pop_back();
                    grew = true;
                } else {
                    ++i;
                }
            }
        }
        parts.push_back(r);
    };
    for (const PixelRect& r : rects) {
        if (!r.empty()) {
            place(r);
        }
    }
    while (parts.size() > std::max<size_t>(maxParts, 1)) {
        size_t bestI = 0, bestJ = 1;
        long long bestAdded = -1;
        for (size_t i = 0; i < parts.size(); ++i) {
            for (size_t j = i + 1; j < parts.size(); ++j) {
                const long long more = added(parts[i], parts[j]);
                if (bestAdded < 0 || more < bestAdded) {
                    bestAdded = more;
                    bestI = i;
                    bestJ = j;
                }
            }
        }
        const PixelRect joined = unite(parts[bestI], parts[bestJ]);
        parts.erase(parts.begin() + static_cast<long>(bestJ));
        parts.erase(parts.begin() + static_cast<long>(bestI));
        place(joined);
    }
    return parts;
}

void Renderer::redrawForReading() const {
    if (keepsPixels()) {
        return;  // the surface still holds the last frame
    }
    // Nothing is drawn if that root is gone or drawIfChanged() has not drawn yet.
    if (auto root = lastRoot_.lock()) {
        render(*root);
    }
}

void Renderer::uploadWhenDecoded(const std::shared_ptr<Picture>& picture) {
    if (picture && textures_) {
        uploadAhead_.push_back(picture);
    }
}

size_t Renderer::uploadDecoded(size_t budgetBytes) {
    if (!textures_ || uploadAhead_.empty()) {
        return 0;
    }
    size_t uploaded = 0;
    std::erase_if(uploadAhead_, [&](const std::weak_ptr<Picture>& weak) {
        const std::shared_ptr<Picture> picture = weak.lock();
        if (!picture) {
            return true;
        }
        if (uploaded > 0 && uploaded + picture->byteSize() > budgetBytes) {
            return false;  // the next frame's
        }
        if (!picture->pixelsReady()) {
            return false;
        }
        textures_->get(picture);
        uploaded += picture->byteSize();
        return true;
    });
    return uploaded;
}

size_t Renderer::textureBytes() const {
    if (!textures_) {
        return 0;
    }
    // Purging first keeps pictures that died since the last frame out of the sum.
    textures_->purge();
    return textures_->bytes();
}

size_t Renderer::scaledCopyCount() const {
    return textures_ ? textures_->scaledCount() : 0;
}

size_t Renderer::scaledCopyBytes() const {
    return textures_ ? textures_->scaledBytes() : 0;
}

Pixels Renderer::readPixels() const {
    if (!renderer_) {
        return {};
    }
    redrawForReading();
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return readRect(renderer_, nullptr, w, h);
}

bool Renderer::savePng(const std::string& path) const {
    return savePixels(readPixels(), path, false, 0);
}

std::shared_ptr<Image> Renderer::captureRect(float cx, float cy, float w, float h) const {
    if (!renderer_ || w <= 0 || h <= 0) {
        return std::make_shared<Image>(nullptr, std::max(w, 0.f), std::max(h, 0.f));
    }
    redrawForReading();
    const double ppcu = letterbox_.pixelsPerContentUnit;
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    SDL_Rect want{static_cast<int>(std::lround((cx + letterbox_.originX) * ppcu)),
                  static_cast<int>(std::lround((cy + letterbox_.originY) * ppcu)),
                  static_cast<int>(std::lround(w * ppcu)), static_cast<int>(std::lround(h * ppcu))};
    const SDL_Rect screen{0, 0, ow, oh};
    SDL_Rect inside;
    Pixels pixels;
    pixels.width = std::max(1, want.w);
    pixels.height = std::max(1, want.h);
    pixels.rgba.assign(static_cast<size_t>(pixels.width) * pixels.height * 4, 0);
    if (SDL_IntersectRect(&want, &screen, &inside)) {
        // Parts outside the screen stay transparent.
        Pixels part = readRect(renderer_, &inside, inside.w, inside.h);
        for (int row = 0; row < inside.h; ++row) {
            const int dy = inside.y - want.y + row;
            const int dx = inside.x - want.x;
            if (dy < 0 || dy >= pixels.height) {
                continue;
            }
            std::memcpy(&pixels.rgba[(static_cast<size_t>(dy) * pixels.width + dx) * 4],
                        &part.rgba[static_cast<size_t>(row) * inside.w * 4],
                        static_cast<size_t>(inside.w) * 4);
        }
    }
    auto picture = std::make_shared<Picture>(surfaceOf(pixels));
    return std::make_shared<Image>(std::move(picture), w, h);
}

// ---- RenderTarget

RenderTarget::RenderTarget(Options options) : options_(options) {
    startImageCodecs();
    // A width of 33 at 1.5 pixels per unit is 49.5 and gives 50 pixels; the minimum of 1 keeps the
    // surface from having no size.
    const int w =
        std::max(1, static_cast<int>(std::lround(options_.width * options_.pixelsPerContentUnit)));
    const int h =
        std::max(1, static_cast<int>(std::lround(options_.height * options_.pixelsPerContentUnit)));
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (surface_) {
        renderer_ = SDL_CreateSoftwareRenderer(surface_);
    }
    if (!renderer_) {
        logError(std::string("RenderTarget: no software renderer: ") + SDL_GetError());
        // Leaves the cache null; the other methods test renderer_ before they touch it.
        return;
    }
    textures_ = std::make_unique<TextureCache>(renderer_);
    clear();
}

RenderTarget::~RenderTarget() {
    textures_.reset();
    if (renderer_) {
        SDL_DestroyRenderer(renderer_);
    }
    if (surface_) {
        SDL_FreeSurface(surface_);
    }
}

void RenderTarget::clear() {
    if (renderer_) {
        clearTo(renderer_, options_.clearColor);
    }
}

// Does not clear first, so several objects can be drawn over one another. The ancestors give the
// object its position, but their alpha and clips have no effect, because only the object's own
// draw runs, starting at alpha 1.
void RenderTarget::draw(DisplayObject& object, float offsetX, float offsetY) {
    if (!renderer_) {
        return;
    }
    Affine parentToContent;
    if (const Group* parent = object.parent()) {
        parentToContent = parent->contentTransform();
    }
    DrawContext context(renderer_, *textures_, options_.pixelsPerContentUnit);
    object.draw(
        context,
        parentToContent.then(contentToPixels(options_.pixelsPerContentUnit, offsetX, offsetY)),
        1.0f);
    SDL_RenderSetClipRect(renderer_, nullptr);
    // SDL may batch drawing commands; flushing makes the surface hold the result at once.
    SDL_RenderFlush(renderer_);
}

Pixels RenderTarget::readPixels() const {
    if (!renderer_) {
        return {};
    }
    return readRect(renderer_, nullptr, surface_->w, surface_->h);
}

bool RenderTarget::savePng(const std::string& path) const {
    return savePixels(readPixels(), path, false, 0);
}

bool RenderTarget::saveJpeg(const std::string& path, int quality) const {
    // The quality is held within 1 to 100 before it reaches the encoder.
    return savePixels(readPixels(), path, true, std::clamp(quality, 1, 100));
}

std::future<std::string> RenderTarget::saveInBackground(const std::string& path, bool jpeg,
                                                        int quality) const {
    startImageCodecs();
    return std::async(std::launch::async,
                      [pixels = readPixels(), path, jpeg, quality = std::clamp(quality, 1, 100)] {
                          return encodeAndWrite(pixels, path, jpeg, quality);
                      });
}

std::shared_ptr<Image> RenderTarget::toImage() const {
    // Without a renderer there are no pixels, and the picture is built from a null surface; the
    // image still has the target's content size.
    auto picture = std::make_shared<Picture>(surfaceOf(readPixels()));
    return std::make_shared<Image>(std::move(picture), options_.width, options_.height);
}

}  // namespace platform
