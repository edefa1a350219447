/*
 * Turns rectangles, pictures and line segments given in local space into pixels, and keeps the
 * textures they need. DrawContext maps a shape to pixels, settles a postponed clear and picks a
 * route: a plain fill or copy, a direct write into the target surface, or a quad for the renderer.
 * TextureCache supplies the picture's full-size texture or, for an upright picture drawn at
 * another size, a stretched copy once that size has been asked for on more than one frame. Ages
 * are counted in frames, so beginFrame() must run once per frame for copies to be made and idle
 * ones to go.
 */
#include "platform/draw_context.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/image.h"
#include "platform/turned_blit.h"

namespace platform {
namespace {

// Clamps before scaling, so 1.2 gives 255 instead of wrapping, and rounds to nearest: 0.5 gives
// lround(127.5) = 128.
Uint8 toByte(float v) {
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

SDL_Color toSdl(Color c) {
    return SDL_Color{toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a)};
}

SDL_BlendMode toSdl(BlendMode mode) {
    return mode == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
}

// Scale and translation only, not mirrored: the fast axis-aligned paths apply.
bool axisAligned(const Affine& m) {
    // The zeros are compared exactly, so the slightest turn takes the quad path, and so does a
    // mirrored or zero scale.
    return m.b == 0 && m.c == 0 && m.a > 0 && m.d > 0;
}

// Holds only for maps that axisAligned() accepts, because b and c are ignored. With a = 2 and tx =
// 10, local x from -5 to 5 becomes x = 0 and width 20.
SDL_FRect pixelRect(const Affine& m, const Bounds& r) {
    return SDL_FRect{static_cast<float>(m.a * r.xMin + m.tx),
                     static_cast<float>(m.d * r.yMin + m.ty), static_cast<float>(m.a * r.width()),
                     static_cast<float>(m.d * r.height())};
}

// Whether `outer` holds all of `inner`.
bool holds(const SDL_Rect& outer, const SDL_Rect& inner) {
    return outer.x <= inner.x && outer.y <= inner.y && outer.x + outer.w >= inner.x + inner.w &&
           outer.y + outer.h >= inner.y + inner.h;
}

// Whether a quad lies wholly outside the clip (so drawing it would change nothing).
bool outside(const Point (&p)[4], const std::vector<SDL_Rect>& clips) {
    // Without a clip nothing is culled here, not even a quad beyond the target's edges.
    if (clips.empty()) {
        return false;
    }
    const SDL_Rect& c = clips.back();
    float x0 = p[0].x, y0 = p[0].y, x1 = x0, y1 = y0;
    for (const Point& q : p) {
        x0 = std::min(x0, q.x);
        y0 = std::min(y0, q.y);
        x1 = std::max(x1, q.x);
        y1 = std::max(y1, q.y);
    }
    // Compares bounding boxes with a pixel to spare, so the test errs towards drawing: a turned
    // quad whose box overlaps the clip is kept even if the quad itself misses it.
    return x1 < static_cast<float>(c.x) - 1 || y1 < static_cast<float>(c.y) - 1 ||
           x0 > static_cast<float>(c.x + c.w) + 1 || y0 > static_cast<float>(c.y + c.h) + 1;
}

// The corners must run around the outline, starting at the local top left: the texture coordinates
// are handed out in that order and the two triangles share the diagonal from corner 0 to corner 2.
// A zigzag order, such as the one pushClip() uses for its bounds, would fold the quad. A null
// texture gives a plain coloured quad.
void quad(SDL_Renderer* renderer, SDL_Texture* texture, const Point (&p)[4], SDL_Color color,
          const SDL_FRect& uvRect = SDL_FRect{0, 0, 1, 1}) {
    SDL_Vertex v[4];
    const float u0 = uvRect.x, v0 = uvRect.y, u1 = uvRect.x + uvRect.w, v1 = uvRect.y + uvRect.h;
    const SDL_FPoint uv[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    for (int i = 0; i < 4; ++i) {
        v[i].position = SDL_FPoint{p[i].x, p[i].y};
        v[i].color = color;
        v[i].tex_coord = uv[i];
    }
    static const int indices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer, texture, v, 4, indices, 6);
}

}  // namespace

// The offsets are in content units and name the content point that lands on pixel (0, 0). With
// ppcu = 2 and offsetX = -320, content x = 0 is drawn at pixel 640.
Affine contentToPixels(double ppcu, float offsetX, float offsetY) {
    return Affine{ppcu, 0, 0, ppcu, -offsetX * ppcu, -offsetY * ppcu};
}

TextureCache::TextureCache(SDL_Renderer* renderer, Options options)
    : renderer_(renderer), options_(options) {}

// The renderer must still exist at this point: SDL destroys a renderer's textures along with it,
// which would leave these handles dangling.
TextureCache::~TextureCache() {
    for (auto& [key, entry] : entries_) {
        dropScaled(entry);
        if (entry.texture) {
            SDL_DestroyTexture(entry.texture);
        }
    }
}

// The byte counters fall only for records that hold a texture, as scaledCopy() counted them.
// Clearing the map also forgets which sizes were asked for, so a size has to be asked for on two
// frames again before it gets a new copy.
void TextureCache::dropScaled(Entry& entry) {
    for (auto& [key, copy] : entry.scaled) {
        if (copy.texture) {
            SDL_DestroyTexture(copy.texture);
            bytes_ -= copy.bytes;
            scaledBytes_ -= copy.bytes;
        }
    }
    entry.scaled.clear();
}

namespace {

bool allOpaque(const SDL_Surface* surface) {
    // A format without alpha bits cannot be transparent, so its pixels need no look.
    if (surface->format->Amask == 0) {
        return true;
    }
    const Uint32 mask = surface->format->Amask;
    for (int y = 0; y < surface->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(
            static_cast<const uint8_t*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch);
        // ANDs a row together, so one comparison per row is enough: with mask 0xFF000000, a single
        // pixel of alpha 0x7F clears the top bit and `all` no longer equals the mask. The scan
        // ends at the first such row.
        Uint32 all = mask;
        for (int x = 0; x < surface->w; ++x) {
            all &= row[x];
        }
        if (all != mask) {
            return false;
        }
    }
    return true;
}

bool opaquePixels(const SDL_Surface* surface) {
    // The size test has to come first, since allOpaque() reads each pixel as a Uint32. Pictures of
    // another depth count as not opaque and are simply blended.
    return surface->format->BytesPerPixel == 4 && allOpaque(surface);
}

// Whether the texture's format keeps an alpha channel.
bool keepsAlpha(SDL_Texture* texture) {
    Uint32 format = 0;
    // A failed query counts as keeping alpha, so get() then updates the texture in place instead
    // of replacing it.
    return SDL_QueryTexture(texture, &format, nullptr, nullptr, nullptr) != 0 ||
           SDL_ISPIXELFORMAT_ALPHA(format);
}

}  // namespace

// Overwrites the whole texture from a surface of the same size, converting only when the layouts
// differ. A false return may leave the upper bands already rewritten; upload() discards the
// texture in that case.
bool TextureCache::update(SDL_Texture* texture, SDL_Surface* surface) {
    Uint32 format = 0;
    SDL_QueryTexture(texture, &format, nullptr, nullptr, nullptr);
    if (format == surface->format->format) {
        return SDL_UpdateTexture(texture, nullptr, surface->pixels, surface->pitch) == 0;
    }
    // Converted a band of rows at a time, so a large picture (a font atlas) needs no second
    // copy of its pixels at once.
    constexpr int kRows = 32;
    std::vector<Uint32> band(static_cast<size_t>(surface->w) * kRows);
    for (int y = 0; y < surface->h; y += kRows) {
        // The last band may be shorter: 70 rows go as 32, 32 and 6. The band's pitch is w * 4, so
        // the texture's format must have four bytes per pixel.
        const int rows = std::min(kRows, surface->h - y);
        const auto* from = static_cast<const uint8_t*>(surface->pixels) +
                           static_cast<size_t>(y) * static_cast<size_t>(surface->pitch);
        const SDL_Rect part{0, y, surface->w, rows};
        if (SDL_ConvertPixels(surface->w, rows, surface->format->format, from, surface->pitch,
                              format, band.data(), surface->w * 4) != 0 ||
            SDL_UpdateTexture(texture, &part, band.data(), surface->w * 4) != 0) {
            return false;
        }
    }
    return true;
}

// The caller owns the returned texture, null on failure. `opaque` is worked out only when a
// texture format is configured and the surface has four bytes per pixel; otherwise it stays false
// and the picture is blended.
SDL_Texture* TextureCache::upload(SDL_Surface* surface, bool& opaque) {
    opaque = false;
    if (options_.textureFormat == 0 || surface->format->BytesPerPixel != 4) {
        return SDL_CreateTextureFromSurface(renderer_, surface);
    }
    opaque = opaquePixels(surface);
    const Uint32 format = opaque && options_.opaqueTextureFormat != 0 ? options_.opaqueTextureFormat
                                                                      : options_.textureFormat;
    // Streaming access is what later allows makeReadableScaledCopy(), blitUprightCopy() and
    // blitTurned() to lock the texture and read its pixels; all three refuse other textures.
    SDL_Texture* texture = SDL_CreateTexture(
        renderer_, format,
        options_.readableTextures ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC,
        surface->w, surface->h);
    if (texture && !update(texture, surface)) {
        SDL_DestroyTexture(texture);
        return nullptr;
    }
    return texture;
}

// Looks the picture up by address alone, so it relies on get() or scaledCopy() having just checked
// the entry, as copyAligned() does. An unknown picture counts as not opaque.
bool TextureCache::isOpaque(const Picture* picture) const {
    const auto it = entries_.find(picture);
    return it != entries_.end() && it->second.opaque;
}

// Hands out the full-size texture and notes the use, which restarts the idle count in
// letGoOfIdleFullTextures(). A texture let go earlier is uploaded again here, with the same
// settings as in get().
SDL_Texture* TextureCache::full(Entry& entry, const std::shared_ptr<Picture>& picture) {
    entry.lastFull = frame_;
    if (entry.texture) {
        return entry.texture;
    }
    // Let go while only its copies were drawn: made again from the file's pixels, and kept from
    // now on (a picture needed whole again is one that animates now and then: a tile's letters).
    entry.mayLetGo = false;
    SDL_Surface* surface = picture->surface();
    if (!surface) {
        return nullptr;
    }
    entry.texture = upload(surface, entry.opaque);
    if (!entry.texture) {
        return nullptr;
    }
    nextSweep_ = std::min(nextSweep_, frame_ + 1);  // its copies may go again
    SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(entry.texture, SDL_ScaleModeLinear);
    // Pairs with the subtraction made when the texture was let go; the entry kept its size for
    // this.
    bytes_ += entry.bytes;
    if (options_.releasePixels) {
        picture->releasePixels();
    }
    return entry.texture;
}

// Finds the entry by address and confirms through its weak pointer that it is still the same
// picture. A live entry is refreshed when its revision moved and passed to full(); otherwise a new
// entry is made. The cache keeps ownership of the texture. Null comes back for a null picture,
// missing pixels or a failed upload.
SDL_Texture* TextureCache::get(const std::shared_ptr<Picture>& picture) {
    if (!picture) {
        return nullptr;
    }
    auto it = entries_.find(picture.get());
    if (it != entries_.end()) {
        if (it->second.picture.lock() == picture) {
            Entry& entry = it->second;
            if (entry.revision != picture->revision() && entry.texture) {
                // Pixels rewritten in place (a picture made in memory keeps them).
                dropScaled(entry);
                SDL_Surface* surface = picture->surface();
                if (surface) {
                    // Judged again because copyAligned() copies instead of blending on the
                    // strength of this flag: left true by mistake, it would let transparent pixels
                    // overwrite what lies below.
                    entry.opaque = opaquePixels(surface);
                }
                if (surface && !entry.opaque && !keepsAlpha(entry.texture)) {
                    // No longer opaque: its texture in the opaque layout would lose the alpha.
                    bool opaque = false;
                    // The old texture is destroyed only once its replacement exists, so after a
                    // failed upload there is still one to draw.
                    if (SDL_Texture* texture = upload(surface, opaque)) {
                        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
                        SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
                        SDL_DestroyTexture(entry.texture);
                        entry.texture = texture;
                    }
                } else if (surface) {
                    update(entry.texture, surface);
                }
                entry.revision = picture->revision();
            }
            return full(entry, picture);
        }
        // A dead picture whose address was reused.
        dropScaled(it->second);
        if (it->second.texture) {
            SDL_DestroyTexture(it->second.texture);
            bytes_ -= it->second.bytes;
        }
        entries_.erase(it);
    }
    SDL_Surface* surface = picture->surface();
    if (!surface) {
        return nullptr;
    }
    bool opaque = false;
    SDL_Texture* texture = upload(surface, opaque);
    if (!texture) {
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    // Only a large picture that can be read from its file again may lose its full-size texture;
    // the others could not be restored, or would free too little.
    const bool mayLetGo = options_.fullTextureIdleFrames > 0 && picture->readsAgainFromFile() &&
                          picture->byteSize() >= options_.fullTextureMinBytes;
    // The picture is held weakly, so the cache keeps no picture alive, and purge() collects the
    // textures of those that died. The current frame goes in as the last full-size use.
    entries_.emplace(picture.get(), Entry{picture,
                                          texture,
                                          picture->byteSize(),
                                          picture->revision(),
                                          opaque,
                                          {},
                                          frame_,
                                          mayLetGo,
                                          0});
    bytes_ += picture->byteSize();
    if (options_.releasePixels) {
        picture->releasePixels();
    }
    return texture;
}

// Returns null when `full` is not a streaming texture or a step fails; makeScaledCopy() then draws
// the copy through a render target instead. The caller owns the result.
SDL_Texture* TextureCache::makeReadableScaledCopy(SDL_Texture* full, Uint32 format,
                                                  const SDL_Rect& source, int w, int h) {
    int access = 0;
    if (SDL_QueryTexture(full, nullptr, &access, nullptr, nullptr) != 0 ||
        access != SDL_TEXTUREACCESS_STREAMING) {
        return nullptr;
    }
    SDL_Texture* copy = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (!copy) {
        return nullptr;
    }
    // The software renderer's stretch of a picture drawn replacing, unmodulated, at this size
    // (its linear stretch between surfaces of one layout), into memory that can be read later.
    void *from = nullptr, *to = nullptr;
    int fromPitch = 0, toPitch = 0;
    bool stretched = false;
    if (SDL_LockTexture(full, nullptr, &from, &fromPitch) == 0) {
        SDL_UnlockTexture(full);  // a software renderer's texture keeps its pixels in place
        if (SDL_LockTexture(copy, nullptr, &to, &toPitch) == 0) {
            int fullW = 0, fullH = 0;
            SDL_QueryTexture(full, nullptr, nullptr, &fullW, &fullH);
            // Both surfaces only borrow the textures' memory, so freeing them leaves the pixels in
            // place, and SDL_FreeSurface() accepts null if one could not be made. The copy stays
            // locked until the stretch has been written.
            SDL_Surface* in =
                SDL_CreateRGBSurfaceWithFormatFrom(from, fullW, fullH, 32, fromPitch, format);
            SDL_Surface* out = SDL_CreateRGBSurfaceWithFormatFrom(to, w, h, 32, toPitch, format);
            stretched = in && out && SDL_SoftStretchLinear(in, &source, out, nullptr) == 0;
            SDL_FreeSurface(in);
            SDL_FreeSurface(out);
            SDL_UnlockTexture(copy);
        }
    }
    if (!stretched) {
        SDL_DestroyTexture(copy);
        return nullptr;
    }
    SDL_SetTextureBlendMode(copy, SDL_BLENDMODE_BLEND);
    return copy;
}

// Produces a w x h texture of the `source` part in the same format as `full`. It leaves blend mode
// and modulation changed on `full`, which works because the drawing methods set both again before
// they use a texture.
SDL_Texture* TextureCache::makeScaledCopy(SDL_Texture* full, const SDL_Rect& source, int w, int h) {
    Uint32 format = 0;
    if (SDL_QueryTexture(full, &format, nullptr, nullptr, nullptr) != 0) {
        return nullptr;
    }
    if (options_.readableTextures) {
        if (SDL_Texture* readable = makeReadableScaledCopy(full, format, source, w, h)) {
            return readable;
        }
    }
    SDL_Texture* copy = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!copy) {
        return nullptr;
    }
    // The same stretch the renderer does when the picture is drawn at this size: its pixels
    // replaced, not blended, with no modulation.
    SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
    if (SDL_SetRenderTarget(renderer_, copy) != 0) {
        SDL_DestroyTexture(copy);
        return nullptr;
    }
    // With blending off the alpha values are carried over as they are; blended, they would mix
    // with the new texture's undefined contents. Modulation left by an earlier draw would
    // otherwise be baked into the copy.
    SDL_SetTextureBlendMode(full, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(full, 255, 255, 255);
    SDL_SetTextureAlphaMod(full, 255);
    const int drawn = SDL_RenderCopy(renderer_, full, &source, nullptr);
    SDL_SetRenderTarget(renderer_, previous);
    if (drawn != 0) {
        SDL_DestroyTexture(copy);
        return nullptr;
    }
    SDL_SetTextureBlendMode(copy, SDL_BLENDMODE_BLEND);
    return copy;
}

// Destroys the least recently drawn copies until `bytes` more fit the budget. With a budget of
// 100, 80 in use and 30 wanted, dropping an oldest copy of 20 leaves 60 + 30 = 90, which fits.
// Copies drawn on this frame are spared, so false can come back after some older ones have already
// gone.
bool TextureCache::makeRoom(size_t bytes) {
    if (bytes > options_.scaledCopyBudget) {
        return false;
    }
    while (scaledBytes_ + bytes > options_.scaledCopyBudget) {
        Scaled* oldest = nullptr;
        for (auto& [picture, entry] : entries_) {
            for (auto& [key, copy] : entry.scaled) {
                if (copy.texture && copy.lastFrame < frame_ &&
                    (!oldest || copy.lastFrame < oldest->lastFrame)) {
                    oldest = &copy;
                }
            }
        }
        if (!oldest) {
            return false;  // every copy is in use on this frame
        }
        SDL_DestroyTexture(oldest->texture);
        oldest->texture = nullptr;
        bytes_ -= oldest->bytes;
        scaledBytes_ -= oldest->bytes;
        oldest->bytes = 0;
        // The record stays, dated to this frame: asked for again now, the size is drawn stretched,
        // and a new copy can follow on the next frame. This stops sizes from pushing each other
        // out and back within one frame.
        oldest->firstFrame = oldest->lastFrame = frame_;  // asked for again later, made again
    }
    return true;
}

// Returns null whenever the caller should stretch the full-size texture itself. A size first asked
// for on frame 10 is only recorded; asked for again on frame 11, it gets its copy. A size that
// changes on every frame, as in a zoom, therefore costs no copies.
SDL_Texture* TextureCache::scaledCopy(const std::shared_ptr<Picture>& picture,
                                      const SDL_Rect& source, int w, int h, bool periodic) {
    if (!keepsScaledCopies() || !picture || w <= 0 || h <= 0) {
        return nullptr;
    }
    auto it = entries_.find(picture.get());
    if (it == entries_.end() || it->second.picture.lock() != picture) {
        // Not drawn before: its full-size texture first (drawn stretched this frame).
        if (!get(picture)) {
            return nullptr;
        }
        // get() may have erased a dead picture's entry and inserted a new one, so the old iterator
        // cannot be used.
        it = entries_.find(picture.get());
    } else if (it->second.revision != picture->revision()) {
        get(picture);  // pixels rewritten in place: the texture updated, its copies gone
    }
    Entry& entry = it->second;
    if (periodic) {
        // Keeps the full-size texture from being let go for periodicSizeFrames, as new copies at
        // periodic sizes are likely to need it.
        entry.lastPeriodic = frame_;
    }
    // The source rectangle is part of the key, so two regions of one picture at the same size have
    // separate copies. A new record starts with firstFrame 0, which marks it as not yet asked for.
    Scaled& copy = entry.scaled[{source.x, source.y, source.w, source.h, w, h}];
    if (copy.firstFrame != 0 && !copy.texture && forgotten(copy)) {
        copy = Scaled{};  // as if the sweep had come by (beginFrame())
    }
    if (copy.firstFrame == 0) {
        copy.firstFrame = copy.lastFrame = frame_;
        copy.periodic = periodic;
        return nullptr;
    }
    // Must be worked out before lastFrame is overwritten on the next line.
    const bool lastFrameToo = copy.lastFrame + 1 >= frame_;
    copy.lastFrame = frame_;
    copy.periodic = copy.periodic || periodic;
    // The second test covers a size asked for twice on its first frame: it still waits for the
    // next one.
    if (copy.texture || copy.firstFrame == frame_) {
        return copy.texture;
    }
    const size_t bytes = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
    if (!lastFrameToo && scaledBytes_ + bytes > options_.scaledCopyBudget) {
        return nullptr;  // a periodic size back again: only into room that is free
    }
    // Room is made before full() is called, so a copy that cannot fit does not cause a let-go
    // texture to be uploaded again.
    if (!makeRoom(bytes)) {
        return nullptr;
    }
    SDL_Texture* whole = full(entry, picture);
    if (!whole) {
        return nullptr;
    }
    copy.texture = makeScaledCopy(whole, source, w, h);
    // Bytes are counted only on success; after a failure the record stays without a texture and
    // the next frame tries again. The sweep is brought forward to the first frame this copy could
    // be idle too long: drawn on frame 100 with 60 idle frames allowed, that is 161.
    if (copy.texture) {
        copy.bytes = bytes;
        bytes_ += bytes;
        scaledBytes_ += bytes;
        nextSweep_ = std::min(nextSweep_, frame_ + options_.scaledCopyIdleFrames + 1);
    }
    return copy.texture;
}

bool TextureCache::forgotten(const Scaled& request) const {
    // Meant for records without a copy. A plain size last asked for on frame 10 is remembered on
    // 11 and forgotten on 12; a periodic one lasts for periodicSizeFrames, so with 600 it is
    // remembered up to frame 610.
    return request.lastFrame + (request.periodic ? options_.periodicSizeFrames : 1) < frame_;
}

// Advances the frame number that all ages are measured against, then frees what has been idle too
// long. It belongs before the frame's drawing: the copies drawn on the previous frame are then
// exactly one frame old.
void TextureCache::beginFrame() {
    ++frame_;
    // A copy goes on the first frame it has been idle too long, and the sweep finds it then: no
    // copy's time comes before nextSweep_ (a copy drawn since only comes later). Sizes asked for
    // without a copy are forgotten by scaledCopy() itself when their time has passed, so the sweep
    // only frees their entries, now and then.
    constexpr uint64_t kForgetEvery = 64;
    // Walking all the copies is skipped until one may be due or 64 frames have passed since the
    // last walk: after a sweep on frame 100, the next comes by frame 164. Full-size textures are
    // checked on every frame either way.
    if (frame_ < nextSweep_ && frame_ < lastSweep_ + kForgetEvery) {
        letGoOfIdleFullTextures();
        return;
    }
    lastSweep_ = frame_;
    // Starts from "no copy due" and is lowered below by each copy that stays and can expire.
    nextSweep_ = std::numeric_limits<uint64_t>::max();
    for (auto& [picture, entry] : entries_) {
        for (auto it = entry.scaled.begin(); it != entry.scaled.end();) {
            Scaled& copy = it->second;
            // The copies of a picture whose full-size texture went stay (making one again would
            // read the file).
            const bool idle = copy.texture
                                  ? entry.texture != nullptr &&
                                        copy.lastFrame + options_.scaledCopyIdleFrames < frame_
                                  : forgotten(copy);
            // Copies whose full-size texture is gone set no date here, which is why full() asks
            // for a sweep on the next frame once it has brought the texture back.
            if (copy.texture && entry.texture && !idle) {
                nextSweep_ =
                    std::min(nextSweep_, copy.lastFrame + options_.scaledCopyIdleFrames + 1);
            }
            if (idle) {
                if (copy.texture) {
                    SDL_DestroyTexture(copy.texture);
                    bytes_ -= copy.bytes;
                    scaledBytes_ -= copy.bytes;
                }
                it = entry.scaled.erase(it);
            } else {
                ++it;
            }
        }
    }
    letGoOfIdleFullTextures();
}

// Frees full-size textures of pictures that are currently drawn through their copies alone. The
// entry remains with a null texture, and full() uploads it again when needed.
void TextureCache::letGoOfIdleFullTextures() {
    if (options_.fullTextureIdleFrames == 0) {
        return;
    }
    for (auto& [picture, entry] : entries_) {
        // With 100 idle frames allowed, a texture last used on frame 50 is kept through frame 150
        // and may go on 151. A recent periodic request holds it longer.
        if (!entry.texture || !entry.mayLetGo ||
            entry.lastFull + options_.fullTextureIdleFrames >= frame_ ||
            (entry.lastPeriodic != 0 &&
             entry.lastPeriodic + options_.periodicSizeFrames >= frame_)) {
            continue;
        }
        // beginFrame() has just advanced frame_, so this looks for a copy drawn on the frame
        // before. A picture that is not being drawn at all keeps its texture, as it would
        // otherwise have to be read again on its return.
        const bool copyDrawn = std::any_of(entry.scaled.begin(), entry.scaled.end(), [&](auto& c) {
            return c.second.texture && c.second.lastFrame + 1 >= frame_;
        });
        if (copyDrawn) {
            SDL_DestroyTexture(entry.texture);
            entry.texture = nullptr;
            bytes_ -= entry.bytes;
        }
    }
}

size_t TextureCache::fullTexturesLetGo() const {
    // Expired pictures are left out: they are waiting for purge(), not drawn through copies.
    return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(), [](auto& e) {
        return e.second.texture == nullptr && !e.second.picture.expired();
    }));
}

size_t TextureCache::scaledCount() const {
    size_t count = 0;
    for (const auto& [picture, entry] : entries_) {
        for (const auto& [key, copy] : entry.scaled) {
            // Records without a texture are sizes merely asked for, so they do not count.
            count += copy.texture ? 1 : 0;
        }
    }
    return count;
}

// Without this call, the textures of a dead picture stay until a new picture happens to reuse its
// address and get() notices.
void TextureCache::purge() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.picture.expired()) {
            dropScaled(it->second);
            if (it->second.texture) {
                SDL_DestroyTexture(it->second.texture);
                bytes_ -= it->second.bytes;
            }
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

DrawContext::DrawContext(SDL_Renderer* renderer, TextureCache& textures, double ppcu)
    : renderer_(renderer), textures_(textures), pixelsPerContentUnit_(ppcu) {}

void DrawContext::fillRect(const Affine& m, const Bounds& local, Color color, BlendMode mode) {
    if (color.a <= 0 || local.width() <= 0 || local.height() <= 0) {
        return;
    }
    SDL_Color c = toSdl(color);
    // Comes before the colour is set, because clearNow() changes the renderer's draw colour and
    // blend mode itself.
    clearNow();
    if (axisAligned(m)) {
        // An opaque colour blended normally replaces what is below: a plain fill gives the same
        // pixels at a fraction of the cost of the renderer's per-pixel blend.
        const bool replaces = mode == BlendMode::Normal && c.a == 255;
        SDL_SetRenderDrawBlendMode(renderer_, replaces ? SDL_BLENDMODE_NONE : toSdl(mode));
        SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
        SDL_FRect r = pixelRect(m, local);
        SDL_RenderFillRectF(renderer_, &r);
        return;
    }
    SDL_SetRenderDrawBlendMode(renderer_, toSdl(mode));
    const Point p[4] = {m.apply(local.xMin, local.yMin), m.apply(local.xMax, local.yMin),
                        m.apply(local.xMax, local.yMax), m.apply(local.xMin, local.yMax)};
    if (!outside(p, clips_)) {
        quad(renderer_, nullptr, p, c);
    }
}

void DrawContext::drawPicture(const Affine& m, const Bounds& local,
                              const std::shared_ptr<Picture>& picture, Color modulate,
                              BlendMode mode) {
    if (modulate.a <= 0 || local.width() <= 0 || local.height() <= 0 || !picture) {
        return;
    }
    SDL_Color c = toSdl(modulate);
    if (axisAligned(m)) {
        copyAligned(picture, SDL_Rect{0, 0, picture->pixelWidth(), picture->pixelHeight()},
                    pixelRect(m, local), c, mode);
        return;
    }
    // Turned or mirrored pictures are drawn from the full-size texture; stretched copies serve
    // upright ones only.
    SDL_Texture* texture = textures_.get(picture);
    if (!texture) {
        return;
    }
    const Point p[4] = {m.apply(local.xMin, local.yMin), m.apply(local.xMax, local.yMin),
                        m.apply(local.xMax, local.yMax), m.apply(local.xMin, local.yMax)};
    // Tested before clearNow(), so a picture that is culled leaves the clear pending for a later
    // one that might cover it.
    if (outside(p, clips_)) {
        return;
    }
    clearNow();
    if (blitTurned(texture, p, SDL_FRect{0, 0, 1, 1}, c, mode)) {
        return;
    }
    // The colour travels in the quad's vertices, so modulation that copyAligned() may have left on
    // the texture is set back to neutral.
    SDL_SetTextureBlendMode(texture, toSdl(mode));
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
    quad(renderer_, texture, p, c);
}

void DrawContext::drawPictureRegion(const Affine& m, const Bounds& local,
                                    const std::shared_ptr<Picture>& picture, const SDL_Rect& source,
                                    Color modulate, BlendMode mode, bool periodicSize) {
    if (modulate.a <= 0 || local.width() <= 0 || local.height() <= 0 || source.w <= 0 ||
        source.h <= 0 || !picture) {
        return;
    }
    SDL_Color c = toSdl(modulate);
    if (axisAligned(m)) {
        copyAligned(picture, source, pixelRect(m, local), c, mode, periodicSize);
        return;
    }
    SDL_Texture* texture = textures_.get(picture);
    if (!texture) {
        return;
    }
    const float w = static_cast<float>(picture->pixelWidth());
    const float h = static_cast<float>(picture->pixelHeight());
    // Source pixels become fractions of the whole picture: x = 64 in a picture 256 pixels wide
    // gives 0.25.
    const SDL_FRect uv{source.x / w, source.y / h, source.w / w, source.h / h};
    const Point p[4] = {m.apply(local.xMin, local.yMin), m.apply(local.xMax, local.yMin),
                        m.apply(local.xMax, local.yMax), m.apply(local.xMin, local.yMax)};
    if (outside(p, clips_)) {
        return;
    }
    clearNow();
    if (blitTurned(texture, p, uv, c, mode)) {
        return;
    }
    SDL_SetTextureBlendMode(texture, toSdl(mode));
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
    quad(renderer_, texture, p, c, uv);
}

// Writes an unstretched upright picture straight into the target surface. True means it is dealt
// with, even if nothing of it shows; false leaves the drawing to the SDL calls in copyAligned().
bool DrawContext::blitUprightCopy(SDL_Texture* texture, const SDL_Rect& source,
                                  const SDL_Rect& drawn, SDL_Color color, BlendMode mode,
                                  bool replaces) {
    if (!blitsTurned_ || !target_ || source.w != drawn.w || source.h != drawn.h) {
        return false;
    }
    Uint32 format = 0;
    int access = 0, w = 0, h = 0;
    bool sourceAlpha = true, targetAlpha = true;
    if (SDL_QueryTexture(texture, &format, &access, &w, &h) != 0 ||
        access != SDL_TEXTUREACCESS_STREAMING || !turnedBlitSourceFormat(format, sourceAlpha) ||
        !turnedBlitTargetFormat(target_->format->format, targetAlpha)) {
        return false;
    }
    // A replacing copy is a plain copy of rows when both layouts are the same (SDL's too).
    if (replaces ? format != target_->format->format
                 : !blitsUpright(sourceAlpha, color, toSdl(mode))) {
        return false;
    }
    // A software renderer's streaming texture hands out its own pixels.
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) {
        return false;
    }
    SDL_UnlockTexture(texture);
    SDL_Surface* surface = targetPixels();  // what was queued before is drawn first
    if (!surface) {
        return false;
    }
    // The pixels SDL's blit writes: the drawn rectangle within the target and the clip.
    SDL_Rect clip{0, 0, surface->w, surface->h}, area{};
    if (SDL_RenderIsClipEnabled(renderer_)) {
        SDL_Rect rendererClip;
        SDL_RenderGetClipRect(renderer_, &rendererClip);
        SDL_IntersectRect(&clip, &rendererClip, &clip);
    }
    if (!SDL_IntersectRect(&drawn, &clip, &area)) {
        return true;  // nothing of it shows
    }
    // Moves the source start by as much as the clip cut off: drawn at x = -5 with the clip
    // starting at 0, copying begins 5 pixels into the source.
    const SDL_Point from{source.x + area.x - drawn.x, source.y + area.y - drawn.y};
    // A region reaching past the texture would read foreign memory, so it is left to SDL.
    if (from.x < 0 || from.y < 0 || from.x + area.w > w || from.y + area.h > h) {
        return false;
    }
    if (replaces) {
        // Copied row by row because the two pitches can differ and only part of each row is
        // wanted; both layouts have four bytes per pixel.
        for (int y = 0; y < area.h; ++y) {
            std::memcpy(static_cast<uint8_t*>(surface->pixels) +
                            static_cast<ptrdiff_t>(area.y + y) * surface->pitch + area.x * 4,
                        static_cast<const uint8_t*>(pixels) +
                            static_cast<ptrdiff_t>(from.y + y) * pitch + from.x * 4,
                        static_cast<size_t>(area.w) * 4);
        }
        return true;
    }
    const TurnedTarget target{.pixels = static_cast<uint32_t*>(surface->pixels),
                              .pitch = surface->pitch,
                              .width = surface->w,
                              .height = surface->h,
                              .hasAlpha = targetAlpha,
                              .clip = clip};
    return blitUpright(target,
                       TurnedSource{static_cast<const uint32_t*>(pixels), pitch, w, h, sourceAlpha},
                       from, area, color, toSdl(mode));
}

// Writes a turned picture straight into the target surface, and returns false when the texture,
// the target or the shape does not allow it, so that the caller draws the quad through SDL. The
// corners come in the order quad() uses.
bool DrawContext::blitTurned(SDL_Texture* texture, const Point (&p)[4], const SDL_FRect& uv,
                             SDL_Color color, BlendMode mode) {
    if (!blitsTurned_ || !target_) {
        return false;
    }
    Uint32 format = 0;
    int access = 0, w = 0, h = 0;
    bool sourceAlpha = true;
    if (SDL_QueryTexture(texture, &format, &access, &w, &h) != 0 ||
        access != SDL_TEXTUREACCESS_STREAMING || !turnedBlitSourceFormat(format, sourceAlpha)) {
        return false;
    }
    const SDL_FPoint corners[4] = {
        {p[0].x, p[0].y}, {p[1].x, p[1].y}, {p[2].x, p[2].y}, {p[3].x, p[3].y}};
    if (!drawnAsTriangles(corners)) {
        return false;
    }
    // A software renderer's streaming texture hands out its own pixels, which stay where they
    // are after the unlock.
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) {
        return false;
    }
    SDL_UnlockTexture(texture);
    SDL_Surface* surface = targetPixels();  // what was queued before is drawn first
    bool hasAlpha = false;
    if (!surface || !turnedBlitTargetFormat(surface->format->format, hasAlpha)) {
        return false;
    }
    TurnedTarget target{.pixels = static_cast<uint32_t*>(surface->pixels),
                        .pitch = surface->pitch,
                        .width = surface->w,
                        .height = surface->h,
                        .hasAlpha = hasAlpha,
                        .clip = SDL_Rect{0, 0, surface->w, surface->h}};
    // The clip SDL applies (the renderer's), as the triangles would be clipped to it.
    if (SDL_RenderIsClipEnabled(renderer_)) {
        // The surface's own rectangle set above applies only while the renderer has no clip.
        SDL_RenderGetClipRect(renderer_, &target.clip);
    }
    const bool drawn = blitTurnedQuad(
        target, TurnedSource{static_cast<const uint32_t*>(pixels), pitch, w, h, sourceAlpha},
        corners, uv, color, toSdl(mode));
    turnedBlits_ += drawn ? 1 : 0;
    return drawn;
}

// Draws an upright picture in a fixed order: cull, choose copy or full texture, settle the pending
// clear, then write directly or through SDL. The clear is settled only once a texture is in hand;
// dropped earlier, it would leave old pixels behind if the picture then could not be drawn.
void DrawContext::copyAligned(const std::shared_ptr<Picture>& picture, const SDL_Rect& source,
                              const SDL_FRect& r, SDL_Color c, BlendMode mode, bool periodicSize) {
    // Whole pixels, as the software renderer takes a drawn rectangle (it drops the fractions).
    const SDL_Rect drawn{static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.w),
                         static_cast<int>(r.h)};
    if (!clips_.empty() && !SDL_HasIntersection(&drawn, &clips_.back())) {
        return;  // nothing of it shows (the renderer would still stretch it)
    }
    SDL_Texture* copy = nullptr;
    if (textures_.keepsScaledCopies() && (drawn.w != source.w || drawn.h != source.h)) {
        copy = textures_.scaledCopy(picture, source, drawn.w, drawn.h, periodicSize);
    }
    // The full-size texture only when no copy serves (it may have been let go).
    SDL_Texture* texture = copy ? nullptr : textures_.get(picture);
    if (!copy && !texture) {
        return;
    }
    SDL_Texture* used = copy ? copy : texture;
    // An opaque picture drawn at full strength replaces what is below: blending it gives the
    // same pixels, but copying its rows costs far less. (A stretch of opaque pixels is opaque.)
    const bool replaces = mode == BlendMode::Normal && c.r == 255 && c.g == 255 && c.b == 255 &&
                          c.a == 255 && textures_.isOpaque(picture.get());
    if (pendingClear_) {
        // The pixels it writes: the drawn rectangle within the clip (the target without one).
        const SDL_Rect bound = drawableArea();
        SDL_Rect written{};
        // A clear can be left out only if opaque pixels land on everything it would have cleared.
        // A whole clear ignores the clip, so it also needs an empty clip stack; an area clear
        // needs just its own rectangle covered.
        const bool covers = replaces && SDL_IntersectRect(&drawn, &bound, &written) &&
                            (pendingClear_->whole ? clips_.empty() && holds(written, bound)
                                                  : holds(written, pendingClear_->area));
        if (covers) {
            pendingClear_.reset();
            clearLeftOut_ = true;
        } else {
            clearNow();
        }
    }
    if (blitUprightCopy(used, copy ? SDL_Rect{0, 0, drawn.w, drawn.h} : source, drawn, c, mode,
                        replaces)) {
        return;
    }
    SDL_SetTextureBlendMode(used, replaces ? SDL_BLENDMODE_NONE : toSdl(mode));
    SDL_SetTextureColorMod(used, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(used, c.a);
    // The copy goes to the whole-pixel rectangle it was made for, so it is not stretched a second
    // time.
    if (copy) {
        SDL_RenderCopy(renderer_, copy, nullptr, &drawn);
    } else {
        SDL_RenderCopyF(renderer_, texture, &source, &r);
    }
}

void DrawContext::drawSegment(const Affine& m, Point from, Point to, float width, Color color,
                              BlendMode mode) {
    if (color.a <= 0 || width <= 0) {
        return;
    }
    const Point a = m.apply(from.x, from.y);
    const Point b = m.apply(to.x, to.y);
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length = std::hypot(dx, dy);
    // Also covers a segment that the map shrinks to a point; the division by length below needs
    // this.
    if (length <= 0) {
        return;
    }
    // The root of the determinant is the average scale: scales of 2 and 8 give sqrt(16) = 4. At
    // least one pixel is kept, so thin lines do not vanish when scaled down.
    const double pixelWidth = std::max(1.0, width * std::sqrt(std::fabs(m.a * m.d - m.b * m.c)));
    // The normal, half the width long: a segment running right at width 4 gives (0, 2), so the
    // quad extends 2 pixels to either side.
    const float nx = static_cast<float>(-dy / length * pixelWidth / 2);
    const float ny = static_cast<float>(dx / length * pixelWidth / 2);
    const Point p[4] = {
        {a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}};
    if (outside(p, clips_)) {
        return;
    }
    clearNow();
    SDL_SetRenderDrawBlendMode(renderer_, toSdl(mode));
    quad(renderer_, nullptr, p, toSdl(color));
}

// Narrows the clip to the screen bounds of a local rectangle. On false nothing was pushed and
// nothing inside can show, so the caller must not call popClip(), which would remove an outer
// clip.
bool DrawContext::pushClip(const Affine& m, const Bounds& local) {
    const Point corners[4] = {m.apply(local.xMin, local.yMin), m.apply(local.xMax, local.yMin),
                              m.apply(local.xMin, local.yMax), m.apply(local.xMax, local.yMax)};
    float x0 = corners[0].x, y0 = corners[0].y, x1 = x0, y1 = y0;
    for (const auto& p : corners) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    // The edges are rounded and the size taken from them, so neighbouring clips meet without a
    // gap: 10.4 to 20.6 becomes 10 to 21, width 11.
    SDL_Rect r{static_cast<int>(std::lround(x0)), static_cast<int>(std::lround(y0)), 0, 0};
    r.w = static_cast<int>(std::lround(x1)) - r.x;
    r.h = static_cast<int>(std::lround(y1)) - r.y;
    // Each entry is already cut down to the one below it, so the top of the stack alone is the
    // effective clip.
    if (!clips_.empty()) {
        SDL_Rect both;
        if (!SDL_IntersectRect(&r, &clips_.back(), &both)) {
            return false;
        }
        r = both;
    }
    if (r.w <= 0 || r.h <= 0) {
        return false;
    }
    clips_.push_back(r);
    applyClip();
    return true;
}

void DrawContext::popClip() {
    if (!clips_.empty()) {
        clips_.pop_back();
    }
    applyClip();
}

SDL_Rect DrawContext::drawableArea() const {
    if (!clips_.empty()) {
        return clips_.back();
    }
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return SDL_Rect{0, 0, w, h};
}

// Gives direct access to the target's pixels, or null while a texture is the render target, since
// drawing then goes elsewhere. Only two 32-bit layouts that need no lock are accepted.
SDL_Surface* DrawContext::targetPixels() {
    if (!target_ || SDL_GetRenderTarget(renderer_)) {
        return nullptr;
    }
    const Uint32 format = target_->format->format;
    if ((format != SDL_PIXELFORMAT_ARGB8888 && format != SDL_PIXELFORMAT_RGB888) ||
        SDL_MUSTLOCK(target_)) {
        return nullptr;
    }
    // The clear has to be queued before the flush, and the flush must finish before pixels are
    // written directly; otherwise older queued drawing would later land on top of them.
    clearNow();
    SDL_RenderFlush(renderer_);
    return target_;
}

// Postpones a clear so that an opaque picture covering it can make it unnecessary; a null area
// means the whole target. A clear still pending from before is carried out first.
void DrawContext::clearFirst(const SDL_Rect* area, Color color) {
    clearNow();
    clearLeftOut_ = false;
    pendingClear_ = PendingClear{
        .whole = area == nullptr, .area = area ? *area : SDL_Rect{}, .color = toSdl(color)};
}

// Call it after the last drawing: if nothing has settled the clear by then, it happens here. True
// means a picture covered the area and the clear was left out.
bool DrawContext::finishClear() {
    clearNow();
    return clearLeftOut_;
}

void DrawContext::clearNow() {
    if (!pendingClear_) {
        return;
    }
    const PendingClear clear = *pendingClear_;
    pendingClear_.reset();
    // Blending is off so that a translucent clear colour replaces the old pixels instead of mixing
    // with them.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, clear.color.r, clear.color.g, clear.color.b, clear.color.a);
    if (clear.whole) {
        SDL_RenderClear(renderer_);  // the whole target, whatever the clip
        return;
    }
    // The current clip could cut the area short, so it is swapped for the area itself and restored
    // by applyClip() afterwards.
    SDL_RenderSetClipRect(renderer_, &clear.area);
    SDL_RenderFillRect(renderer_, &clear.area);
    applyClip();
}

void DrawContext::applyClip() {
    // Null turns clipping off. The renderer's clip has to match the top of the stack, because
    // blitUprightCopy() and blitTurned() read it back from the renderer.
    SDL_RenderSetClipRect(renderer_, clips_.empty() ? nullptr : &clips_.back());
}

}  // namespace platform
