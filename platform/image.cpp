/*
 * Turns picture files and raw pixel blocks into shared RGBA pictures and draws them as display
 * objects. An Image picks the density variant of its path, gets the picture through a cache of
 * weak references, and works out missing sides from the pixel size. The file header is read before
 * the pixels, so an oversized picture is refused early and a resource picture can exist with its
 * size known while its pixels are still being decoded. Pixels read from a file can be freed and
 * are fetched again by the next call that needs them. The picture cache and the opaque-area table
 * last for the whole run and use an entry only while the file's modification time and size still
 * match.
 */
#include "platform/image.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/ahead_decoder.h"
#include "platform/display_settings.h"
#include "platform/draw_context.h"
#include "platform/log.h"
#include "platform/renderer.h"
#include "platform/runtime.h"

namespace platform {
namespace {

// A decoded picture and the state of its file when it was read: a file written again during the
// run (a saved share picture, a downloaded promotion image) is read again rather than shown stale.
struct CachedPicture {
    std::weak_ptr<Picture> picture;  // the images own it
    std::filesystem::file_time_type modified;
    std::uintmax_t size = 0;
};

std::unordered_map<std::string, CachedPicture>& pictureCache() {
    static std::unordered_map<std::string, CachedPicture> cache;
    return cache;
}

// Absolute and empty paths come back unchanged. With resource directory "/res", "ui/a.png" becomes
// "/res/ui/a.png"; without a runtime or a directory it stays relative to the working directory.
std::string resolve(const std::string& path) {
    if (path.empty() || path.front() == '/') {
        return path;
    }
    if (Runtime* rt = Runtime::current(); rt && rt->resourceDir()) {
        return (std::filesystem::path(*rt->resourceDir()) / path).string();
    }
    return path;
}

std::string withSuffix(const std::string& path, const char* suffix) {
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return path + suffix;
    }
    return path.substr(0, dot) + suffix + path.substr(dot);
}

// The error_code overload doesn't throw: a missing file or an unreadable folder simply counts as
// no file.
bool isFile(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// The current runtime's picture reserve, or null.
PictureReserve* reserve() {
    Runtime* runtime = Runtime::current();
    return runtime ? &runtime->pictureReserve() : nullptr;
}

// Without a runtime nothing is kept, and since the cache holds weak references the picture then
// lives only as long as its users.
void keepForReuse(const std::shared_ptr<Picture>& picture) {
    if (PictureReserve* r = reserve()) {
        r->keep(picture);
    }
}

// The current runtime's decoder when it decodes `file` ahead: a picture of the program's own
// resources. Any other file (a download, a saved picture) is decoded when it is read, so one that
// does not decode is known at once and shown as a placeholder.
AheadDecoder* decoderAheadFor(const std::string& file) {
    Runtime* runtime = Runtime::current();
    if (!runtime || !runtime->aheadDecoder().enabled() || !runtime->resourceDir()) {
        return nullptr;
    }
    std::string folder = *runtime->resourceDir();
    if (folder.empty()) {
        return nullptr;
    }
    // The closing slash makes the prefix test stop at a folder boundary: "/res" alone would also
    // match "/resources/a.png".
    if (folder.back() != '/') {
        folder += '/';
    }
    // A path such as "/res/../x.png" starts with the folder yet leads out of it, hence the second
    // test.
    const bool own = file.starts_with(folder) && file.find("/../") == std::string::npos;
    return own ? &runtime->aheadDecoder() : nullptr;
}

// Tries the cache, then the header, then either decoding ahead or decoding on the spot. Returns
// null when the file is too large or can't be decoded; an ahead-decoded picture is returned before
// it is known whether its pixels decode.
std::shared_ptr<Picture> loadPicture(const std::string& file) {
    auto& cache = pictureCache();
    std::error_code ec;
    const auto modified = std::filesystem::last_write_time(file, ec);
    // The size is asked for only if the time could be read, so from here on ec tells whether both
    // values are usable.
    const std::uintmax_t size = ec ? 0 : std::filesystem::file_size(file, ec);
    if (ec) {
        cache.erase(file);  // gone or unreadable: the load below fails and says why
    } else if (auto it = cache.find(file); it != cache.end()) {
        auto alive = it->second.picture.lock();
        if (alive && it->second.modified == modified && it->second.size == size) {
            keepForReuse(alive);
            return alive;
        }
        if (alive && reserve() != nullptr) {
            reserve()->forget(alive.get());  // the file changed: its old picture is stale
        }
        // Expired and outdated entries both go. The emplace further down leaves an existing key
        // untouched, so an entry left here would shut out the new picture.
        cache.erase(it);
    }
    // No picture of the program is larger: a file that claims more is refused before a pixel is
    // decoded (a small file may declare a picture of gigabytes).
    const auto header = readImageFileHeader(file);
    // The limit itself is allowed: a side of 4096 passes, 4097 is refused.
    if (header && (header->width > kMaxPictureSide || header->height > kMaxPictureSide)) {
        logError("image: " + file + " declares " + std::to_string(header->width) + " x " +
                 std::to_string(header->height) + " pixels, more than " +
                 std::to_string(kMaxPictureSide) + " a side; not decoded");
        return nullptr;
    }
    std::shared_ptr<Picture> picture;
    // Decoding ahead needs the header as well, because the picture must report its size before its
    // pixels exist.
    if (AheadDecoder* decoder = decoderAheadFor(file); decoder && header) {
        picture =
            std::make_shared<Picture>(file, static_cast<int>(header->width),
                                      static_cast<int>(header->height), decoder->decode(file));
        if (Runtime* runtime = Runtime::current()) {
            runtime->renderer().uploadWhenDecoded(picture);
        }
    } else {
        SDL_Surface* surface = IMG_Load(file.c_str());
        if (!surface) {
            return nullptr;
        }
        picture = std::make_shared<Picture>(surface, file);
        // The load succeeded, so missing pixels here mean the conversion to RGBA32 failed.
        if (!picture->holdsPixels()) {
            return nullptr;
        }
    }
    // Without a known time and size a later call could not tell whether the entry is current. Both
    // were read before decoding, so a file rewritten in between no longer matches and is read
    // again next time.
    if (!ec) {
        cache.emplace(file, CachedPicture{picture, modified, size});
        keepForReuse(picture);
    }
    return picture;
}

// How many pixels of the chosen file make one content unit at its nominal size.
double variantFactor(const std::string& plain, const std::string& chosen) {
    // Judged by the file really chosen, not by the density asked for: when "@4x" is wanted but
    // only "@2x" exists, the factor is 2. A 400-pixel-wide "@4x" file is thus 100 content units
    // wide.
    if (chosen == plain) {
        return 1;
    }
    if (chosen == withSuffix(plain, "@4x")) {
        return 4;
    }
    if (chosen == withSuffix(plain, "@2x")) {
        return 2;
    }
    return 1;
}

}  // namespace

namespace {

// Takes ownership of the surface: the original is freed even when the conversion fails and null is
// returned. RGBA32 means the bytes R, G, B, A in memory order on any machine, which the row copies
// and the alpha test below depend on.
SDL_Surface* asRgba(SDL_Surface* surface) {
    if (surface && surface->format->format != SDL_PIXELFORMAT_RGBA32) {
        SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(surface);
        return converted;
    }
    return surface;
}

}  // namespace

Picture::Picture(SDL_Surface* owned, std::string sourceFile)
    : surface_(asRgba(owned)), sourceFile_(std::move(sourceFile)) {
    // A null surface leaves the size at 0 x 0, which also keeps surface() from trying to read the
    // file again.
    if (surface_) {
        width_ = surface_->w;
        height_ = surface_->h;
    }
}

// The size is taken on the caller's word here; surface() compares it with the decoded pixels once
// they arrive.
Picture::Picture(std::string sourceFile, int width, int height,
                 std::shared_ptr<PendingPixels> pending)
    : surface_(nullptr),
      pending_(std::move(pending)),
      sourceFile_(std::move(sourceFile)),
      width_(width),
      height_(height) {}

bool Picture::pixelsReady() const {
    return surface_ != nullptr || (pending_ && pending_->ready());
}

// SDL_FreeSurface ignores null, the state after a release or before the first decoding.
Picture::~Picture() {
    SDL_FreeSurface(surface_);
}

// Const for callers, but fills the mutable surface_ on demand, so a call may cost a full decoding.
// After a failure surface_ stays null, and the next call tries the file again.
SDL_Surface* Picture::surface() const {
    if (!surface_ && !sourceFile_.empty() && width_ > 0) {
        SDL_Surface* again = pending_ ? pending_->take() : decodePictureFile(sourceFile_);
        // The pending result can be taken once. Clearing it sends a later request, after
        // releasePixels(), back to the file or to a new decodeAgainAhead().
        pending_.reset();
        // Layout and textures may already rest on width_ and height_, so pixels of another size
        // are dropped rather than adopted.
        if (again && (again->w != width_ || again->h != height_)) {
            logError("Picture: '" + sourceFile_ + "' changed size since it was read");
            SDL_FreeSurface(again);
            again = nullptr;
        } else if (!again) {
            logError("Picture: cannot decode '" + sourceFile_ + "'");
        }
        surface_ = again;
    }
    return surface_;
}

bool Picture::readWhenDecoded(std::function<void(const SDL_Surface&)> read) {
    return pending_ && !surface_ && pending_->readWhenDecoded(std::move(read));
}

// Only a picture that has a file and a known size, and neither holds nor awaits pixels, qualifies;
// this prevents a second decoding of the same content.
bool Picture::decodeAgainAhead(AheadDecoder& decoder) {
    if (surface_ || pending_ || sourceFile_.empty() || width_ <= 0) {
        return false;
    }
    pending_ = decoder.decode(sourceFile_);
    // If the decoder returned null, pending_ stays empty and surface() decodes the file itself.
    return pending_ != nullptr;
}

// Refused for a picture made in memory, whose pixels could not be recovered. The width and height
// stay valid, but a pointer obtained earlier from surface() dangles after a successful release.
bool Picture::releasePixels() {
    if (!surface_ || sourceFile_.empty()) {
        return false;
    }
    SDL_FreeSurface(surface_);
    surface_ = nullptr;
    return true;
}

Pixels Picture::pixels() const {
    Pixels out;
    SDL_Surface* surface = this->surface();
    if (!surface) {
        return out;
    }
    out.width = surface->w;
    out.height = surface->h;
    // The surface's pitch may be larger than width x 4 because of padding, so rows are copied one
    // by one: a 3-pixel row is 12 bytes here even if the surface spaces its rows 16 bytes apart.
    const size_t row = static_cast<size_t>(surface->w) * 4;
    out.rgba.resize(row * static_cast<size_t>(surface->h));
    SDL_LockSurface(surface);
    for (int y = 0; y < surface->h; ++y) {
        std::memcpy(out.rgba.data() + row * static_cast<size_t>(y),
                    static_cast<const uint8_t*>(surface->pixels) +
                        static_cast<size_t>(surface->pitch) * static_cast<size_t>(y),
                    row);
    }
    SDL_UnlockSurface(surface);
    return out;
}

std::shared_ptr<Picture> Picture::fromPixels(const Pixels& pixels) {
    // A negative width is clamped before the cast, which would otherwise turn it into a huge
    // unsigned number. The buffer must then match exactly: 2 x 3 pixels need 24 bytes.
    const size_t row = static_cast<size_t>(std::max(pixels.width, 0)) * 4;
    if (pixels.width <= 0 || pixels.height <= 0 ||
        pixels.rgba.size() != row * static_cast<size_t>(pixels.height)) {
        return nullptr;
    }
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, pixels.width, pixels.height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        logError(std::string("Picture: cannot create a surface: ") + SDL_GetError());
        return nullptr;
    }
    SDL_LockSurface(surface);
    for (int y = 0; y < pixels.height; ++y) {
        std::memcpy(static_cast<uint8_t*>(surface->pixels) +
                        static_cast<size_t>(surface->pitch) * static_cast<size_t>(y),
                    pixels.rgba.data() + row * static_cast<size_t>(y), row);
    }
    SDL_UnlockSurface(surface);
    // No source file is passed, so releasePixels() will refuse and these pixels stay for the
    // picture's lifetime.
    return std::make_shared<Picture>(surface);
}

// Looks for variants from the wanted density downwards and never upwards. The plain path is
// returned without checking that it exists; a missing file shows up when it is loaded.
std::string Image::chooseVariant(const std::string& path, double ppcu) {
    const std::string plain = resolve(path);
    const Runtime* runtime = Runtime::current();
    const ContentSettings settings = runtime ? runtime->contentSettings() : ContentSettings{};
    const std::string suffix = imageSuffixFor(ppcu, settings);
    if (suffix == "@4x") {
        if (auto f = withSuffix(plain, "@4x"); isFile(f)) {
            return f;
        }
    }
    // "@4x" is tested here too, so a picture without that variant falls back to "@2x" before the
    // plain file.
    if (suffix == "@4x" || suffix == "@2x") {
        if (auto f = withSuffix(plain, "@2x"); isFile(f)) {
            return f;
        }
    }
    return plain;
}

// Removes only entries whose picture is gone; one still held by an image or by the reserve stays
// and can be found again.
void Image::trimCache() {
    std::erase_if(pictureCache(), [](const auto& item) { return item.second.picture.expired(); });
}

Image::Image(Options options) {
    hitWithinOwnRect_ = true;
    // An explicit density wins over the runtime's; with neither, 1 is used.
    double ppcu = 1;
    if (options.pixelsPerContentUnit) {
        ppcu = *options.pixelsPerContentUnit;
    } else if (Runtime* rt = Runtime::current()) {
        ppcu = rt->pixelsPerContentUnit();
    }
    const std::string plain = resolve(options.path);
    resolvedPath_ = chooseVariant(options.path, ppcu);
    picture_ = loadPicture(resolvedPath_);
    // Set before the placeholder's early return, so a missing file still takes up the requested
    // size.
    setWidth(options.width);
    setHeight(options.height);
    if (!picture_) {
        logError("Image: cannot read image file '" + resolvedPath_ + "' (" + IMG_GetError() +
                 "); drawing an empty placeholder");
        return;
    }
    // Converts pixels to content units. A 400 x 200 "@2x" file is naturally 200 x 100; asked for
    // with width 50 alone, it gets height 50 x 100 / 200 = 25. If both sides are given they are
    // used as they are, even when that stretches the picture.
    const double factor = variantFactor(plain, resolvedPath_);
    const float natW = static_cast<float>(picture_->pixelWidth() / factor);
    const float natH = static_cast<float>(picture_->pixelHeight() / factor);
    if (width() <= 0 && height() <= 0) {
        setWidth(natW);
        setHeight(natH);
    } else if (width() <= 0) {
        setWidth(natH > 0 ? height() * natW / natH : 0);
    } else if (height() <= 0) {
        setHeight(natW > 0 ? width() * natH / natW : 0);
    }
}

// The size is taken as given, with no fallback to the picture's own, and resolvedPath_ stays empty
// because no file is involved.
Image::Image(std::shared_ptr<Picture> picture, float w, float h) : picture_(std::move(picture)) {
    hitWithinOwnRect_ = true;
    setWidth(w);
    setHeight(h);
}

void Image::digestLook(LookDigest& digest) const {
    DisplayObject::digestLook(digest);
    // The address reveals a swapped picture; the revision reveals pixels rewritten in place, where
    // the address stays the same.
    digest.add(static_cast<const void*>(picture_.get()));
    if (picture_) {
        digest.add(picture_->revision());
    }
}

DisplayObject* Image::hitTestInParent(float parentX, float parentY, bool hiddenAbove) {
    if (!hitArea) {
        return DisplayObject::hitTestInParent(parentX, parentY, hiddenAbove);
    }
    Point local;
    if (hitHidden(hiddenAbove) || !parentToLocal(parentX, parentY, local)) {
        return nullptr;
    }
    const Bounds rect = localRect();
    // An empty rectangle has no inside, and the fractions below would divide by zero.
    if (rect.width() <= 0 || rect.height() <= 0) {
        return nullptr;
    }
    // Converts the point to fractions of the rectangle, the units of hitArea: with xMin -100 and
    // width 200, local x 0 becomes 0.5. The area therefore stays right when the image is resized.
    return hitArea->contains((local.x - rect.xMin) / rect.width(),
                             (local.y - rect.yMin) / rect.height())
               ? this
               : nullptr;
}

namespace {

// The opaque areas of picture files, with the state of the file they were read from.
struct KeptOpaqueArea {
    std::filesystem::file_time_type modified;
    std::uintmax_t size = 0;
    // Empty in a stored entry is an answer too: no pixel was opaque enough.
    std::optional<Bounds> area;
};

// Entries hold no pixels, so a result outlasts both the release of the picture's pixels and the
// picture itself.
std::unordered_map<std::string, KeptOpaqueArea>& opaqueAreas() {
    static std::unordered_map<std::string, KeptOpaqueArea> kept;
    return kept;
}

// Finds the box by scanning inwards from the edges, stopping in each row as soon as the answer is
// known. May decode the picture through surface().
std::optional<Bounds> readOpaqueArea(const Picture& picture) {
    SDL_Surface* surface = picture.surface();
    if (!surface || surface->w <= 0 || surface->h <= 0) {
        return std::nullopt;
    }
    const int width = surface->w, height = surface->h;
    SDL_LockSurface(surface);
    const auto* pixels = static_cast<const uint8_t*>(surface->pixels);
    const auto row = [&](int y) { return pixels + static_cast<size_t>(surface->pitch) * y; };
    const auto opaque = [](const uint8_t* r, int x) {
        // Byte 3 of an RGBA32 pixel is its alpha; 32 of 255 is about an eighth.
        return r[static_cast<size_t>(x) * 4 + 3] >= 32;
    };
    // The first opaque pixel of row y from x = from to x < to, or `to` for none.
    const auto firstIn = [&](int y, int from, int to) {
        const uint8_t* r = row(y);
        int x = from;
        while (x < to && !opaque(r, x)) {
            ++x;
        }
        return x;
    };
    // The last opaque pixel of row y from x = from down to x > to, or `to` for none.
    const auto lastIn = [&](int y, int from, int to) {
        const uint8_t* r = row(y);
        int x = from;
        while (x > to && !opaque(r, x)) {
            --x;
        }
        return x;
    };
    // The rows above the first opaque one and below the last are read whole; between them only
    // what lies outside the columns found so far can widen the box.
    int top = 0, left = width;
    // The condition also sets left: when the loop stops at an opaque row, left is that row's first
    // opaque column. A result equal to width means the row had none.
    while (top < height && (left = firstIn(top, 0, width)) == width) {
        ++top;
    }
    if (top == height) {
        SDL_UnlockSurface(surface);
        return std::nullopt;
    }
    // Column left is known to be opaque, so the search ends there at the latest and right is never
    // smaller than left.
    int right = lastIn(top, width - 1, left);
    int bottom = height - 1;
    // Row top is known to be opaque, so the search stops there without reading it again.
    while (bottom > top && firstIn(bottom, 0, width) == width) {
        --bottom;
    }
    for (int y = top + 1; y <= bottom; ++y) {
        // Only columns outside the box are read: with left 10 and right 50 in a width of 100, that
        // is 0 to 9 and 51 to 99. Finding nothing returns the old bound, so the box can only grow.
        left = std::min(left, firstIn(y, 0, left));
        right = std::max(right, lastIn(y, width - 1, right));
    }
    SDL_UnlockSurface(surface);
    const auto w = static_cast<float>(width), h = static_cast<float>(height);
    // The far edges lie after the last opaque pixel, hence the + 1: a single opaque pixel in
    // column 3 of 10 spans 0.3 to 0.4.
    return Bounds{static_cast<float>(left) / w, static_cast<float>(top) / h,
                  static_cast<float>(right + 1) / w, static_cast<float>(bottom + 1) / h};
}

}  // namespace

std::optional<Bounds> opaqueArea(const Picture& picture) {
    const std::string& file = picture.sourceFile();
    // A picture made in memory has no file state to compare and its pixels may be rewritten, so it
    // is scanned on each call.
    if (file.empty()) {
        return readOpaqueArea(picture);
    }
    std::error_code ec;
    const auto modified = std::filesystem::last_write_time(file, ec);
    const std::uintmax_t size = ec ? 0 : std::filesystem::file_size(file, ec);
    auto& kept = opaqueAreas();
    if (const auto it = kept.find(file);
        !ec && it != kept.end() && it->second.modified == modified && it->second.size == size) {
        return it->second.area;
    }
    // Pixels held from before may be of an older content of the file: not kept for it.
    const bool readNow = !picture.holdsPixels();
    // This call may load the pixels, which is why readNow had to be noted before it.
    const std::optional<Bounds> area = readOpaqueArea(picture);
    if (!ec && readNow && picture.pixelWidth() > 0) {
        kept[file] = KeptOpaqueArea{modified, size, area};
    }
    return area;
}

void Image::draw(DrawContext& context, const Affine& parentToPixels, float parentAlpha) {
    const float alphaHere = parentAlpha * alpha;
    if (!isVisible || alphaHere <= 0.0f || !picture_) {
        return;
    }
    // The tint gives only the colour; opacity comes from this object's alpha multiplied by its
    // parent's.
    context.drawPicture(localTransform().then(parentToPixels), localRect(), picture_,
                        Color{tint.r, tint.g, tint.b, alphaHere}, blendMode);
}

bool isDecodableImage(const std::string& file) {
    if (const auto header = readImageFileHeader(file);
        header && (header->width > kMaxPictureSide || header->height > kMaxPictureSide)) {
        return false;
    }
    SDL_Surface* surface = IMG_Load(file.c_str());
    if (surface == nullptr) {
        return false;
    }
    SDL_FreeSurface(surface);
    return true;
}

std::shared_ptr<Picture> decodeImageFile(const std::string& file) {
    if (const auto header = readImageFileHeader(file);
        header && (header->width > kMaxPictureSide || header->height > kMaxPictureSide)) {
        return nullptr;
    }
    SDL_Surface* surface = IMG_Load(file.c_str());
    if (surface == nullptr) {
        return nullptr;
    }
    // Made without a source file, so the picture keeps its pixels and no longer depends on the
    // file, which may be changed or deleted afterwards.
    auto picture = std::make_shared<Picture>(surface);
    return picture->holdsPixels() ? picture : nullptr;
}

namespace {

// The most significant byte comes first: 0x01 0x00 gives 256. Where long has 32 bits, a four-byte
// value with its top bit set comes out negative, which the callers' check for values <= 0 rejects.
long bigEndian(const unsigned char* p, int bytes) {
    long value = 0;
    for (int i = 0; i < bytes; ++i) {
        value = (value << 8) | p[i];
    }
    return value;
}

}  // namespace

std::optional<ImageFileHeader> readImageFileHeader(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    // A PNG's size is in its first 24 bytes; only a JPEG needs more of the file.
    static constexpr std::size_t kPngHead = 24;
    static constexpr std::size_t kScan = 64 * 1024;
    std::vector<unsigned char> head(kPngHead);
    in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
    // A file shorter than asked for leaves fewer bytes; cutting the buffer to what was read lets
    // the size checks below guard every access.
    head.resize(static_cast<std::size_t>(in.gcount()));
    if (head.size() == kPngHead && head[0] == 0xff && head[1] == 0xd8) {  // shorter: all read
        // Growing the vector keeps the first 24 bytes, and the read goes on right behind them.
        head.resize(kScan);
        in.read(reinterpret_cast<char*>(head.data() + kPngHead),
                static_cast<std::streamsize>(kScan - kPngHead));
        head.resize(kPngHead + static_cast<std::size_t>(in.gcount()));
    }
    static constexpr unsigned char kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // After the 8-byte signature come a 4-byte chunk length, the chunk name at 12, the width at 16
    // and the height at 20. IHDR has to be the first chunk, so another name there means a damaged
    // file.
    if (head.size() >= 24 && std::memcmp(head.data(), kPng, 8) == 0) {
        if (std::memcmp(head.data() + 12, "IHDR", 4) != 0) {
            return std::nullopt;
        }
        const long width = bigEndian(head.data() + 16, 4);
        const long height = bigEndian(head.data() + 20, 4);
        if (width <= 0 || height <= 0) {
            return std::nullopt;
        }
        return ImageFileHeader{ImageFileHeader::Format::png, width, height};
    }
    if (head.size() >= 4 && head[0] == 0xff && head[1] == 0xd8) {
        // Segments after the start marker until a frame header (SOF0..SOF15 but for DHT, JPG
        // and DAC, which share the range); each segment states its own length.
        std::size_t at = 2;
        // Four bytes are needed to go on: two for the marker and two for the segment length.
        while (at + 4 <= head.size()) {
            if (head[at] != 0xff) {
                return std::nullopt;
            }
            const unsigned char marker = head[at + 1];
            if (marker == 0xff) {
                ++at;  // fill byte
                continue;
            }
            // The length counts its own two bytes but not the marker, so a value below 2 cannot be
            // valid.
            const std::size_t length = static_cast<std::size_t>(bigEndian(&head[at + 2], 2));
            if (marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 &&
                marker != 0xcc) {
                // Behind the length come one byte of precision, then height at offset 5 and width
                // at offset 7, two bytes each, so nine bytes from the marker must be present. The
                // height comes first, unlike in a PNG.
                if (length < 7 || at + 9 > head.size()) {
                    return std::nullopt;
                }
                const long height = bigEndian(&head[at + 5], 2);
                const long width = bigEndian(&head[at + 7], 2);
                if (width <= 0 || height <= 0) {
                    return std::nullopt;
                }
                return ImageFileHeader{ImageFileHeader::Format::jpeg, width, height};
            }
            if (marker == 0xd9 || marker == 0xda || length < 2) {
                return std::nullopt;  // the image data began (or ended) without a frame header
            }
            // Skips the marker and the segment: from 2 with length 16 to 20. As length is at least
            // 2, each step advances by four or more and the loop ends; a segment reaching past the
            // bytes read ends it without a result.
            at += 2 + length;
        }
    }
    return std::nullopt;
}

// Runs the cheap header checks before the full decoding and returns the first reason that applies.
std::string checkImageFile(const std::string& file, long maxWidth, long maxHeight) {
    const auto header = readImageFileHeader(file);
    if (!header) {
        return "not a PNG or JPEG picture (or its header is damaged)";
    }
    if (header->width > maxWidth || header->height > maxHeight) {
        return std::to_string(header->width) + " x " + std::to_string(header->height) +
               " pixels, more than " + std::to_string(maxWidth) + " x " + std::to_string(maxHeight);
    }
    // This step applies kMaxPictureSide as well, so passing larger limits does not let a larger
    // picture through.
    if (!isDecodableImage(file)) {
        return "its pixels do not decode";
    }
    return "";
}

}  // namespace platform
