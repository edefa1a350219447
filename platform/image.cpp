#include "platform/image.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <unordered_map>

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

bool isFile(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// The current runtime's picture reserve, or null.
PictureReserve* reserve() {
    Runtime* runtime = Runtime::current();
    return runtime ? &runtime->pictureReserve() : nullptr;
}

void keepForReuse(const std::shared_ptr<Picture>& picture) {
    if (PictureReserve* r = reserve()) {
        r->keep(picture);
    }
}

std::shared_ptr<Picture> loadPicture(const std::string& file) {
    auto& cache = pictureCache();
    std::error_code ec;
    const auto modified = std::filesystem::last_write_time(file, ec);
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
        cache.erase(it);
    }
    SDL_Surface* surface = IMG_Load(file.c_str());
    if (!surface) {
        return nullptr;
    }
    auto picture = std::make_shared<Picture>(surface, file);
    if (!picture->holdsPixels()) {
        return nullptr;
    }
    if (!ec) {
        cache.emplace(file, CachedPicture{picture, modified, size});
        keepForReuse(picture);
    }
    return picture;
}

// How many pixels of the chosen file make one content unit at its nominal size.
double variantFactor(const std::string& plain, const std::string& chosen) {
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
    if (surface_) {
        width_ = surface_->w;
        height_ = surface_->h;
    }
}

Picture::Picture(std::string sourceFile, int width, int height)
    : surface_(nullptr), sourceFile_(std::move(sourceFile)), width_(width), height_(height) {}

Picture::~Picture() {
    SDL_FreeSurface(surface_);
}

SDL_Surface* Picture::surface() const {
    if (!surface_ && !sourceFile_.empty() && width_ > 0) {
        SDL_Surface* again = asRgba(IMG_Load(sourceFile_.c_str()));
        if (again && (again->w != width_ || again->h != height_)) {
            logError("Picture: '" + sourceFile_ + "' changed size since it was read");
            SDL_FreeSurface(again);
            again = nullptr;
        } else if (!again) {
            logError("Picture: cannot read '" + sourceFile_ + "' again: " + IMG_GetError());
        }
        surface_ = again;
    }
    return surface_;
}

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
    return std::make_shared<Picture>(surface);
}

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
    if (suffix == "@4x" || suffix == "@2x") {
        if (auto f = withSuffix(plain, "@2x"); isFile(f)) {
            return f;
        }
    }
    return plain;
}

void Image::trimCache() {
    std::erase_if(pictureCache(), [](const auto& item) { return item.second.picture.expired(); });
}

Image::Image(Options options) {
    hitWithinOwnRect_ = true;
    double ppcu = 1;
    if (options.pixelsPerContentUnit) {
        ppcu = *options.pixelsPerContentUnit;
    } else if (Runtime* rt = Runtime::current()) {
        ppcu = rt->pixelsPerContentUnit();
    }
    const std::string plain = resolve(options.path);
    resolvedPath_ = chooseVariant(options.path, ppcu);
    picture_ = loadPicture(resolvedPath_);
    setWidth(options.width);
    setHeight(options.height);
    if (!picture_) {
        logError("Image: cannot read image file '" + resolvedPath_ + "' (" + IMG_GetError() +
                 "); drawing an empty placeholder");
        return;
    }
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

Image::Image(std::shared_ptr<Picture> picture, float w, float h) : picture_(std::move(picture)) {
    hitWithinOwnRect_ = true;
    setWidth(w);
    setHeight(h);
}

void Image::digestLook(LookDigest& digest) const {
    DisplayObject::digestLook(digest);
    digest.add(static_cast<const void*>(picture_.get()));
    if (picture_) {
        digest.add(picture_->revision());
    }
}

void Image::draw(DrawContext& context, const Affine& parentToPixels, float parentAlpha) {
    const float alphaHere = parentAlpha * alpha;
    if (!isVisible || alphaHere <= 0.0f || !picture_) {
        return;
    }
    context.drawPicture(localTransform().then(parentToPixels), localRect(), picture_,
                        Color{tint.r, tint.g, tint.b, alphaHere}, blendMode);
}

bool isDecodableImage(const std::string& file) {
    SDL_Surface* surface = IMG_Load(file.c_str());
    if (surface == nullptr) {
        return false;
    }
    SDL_FreeSurface(surface);
    return true;
}

std::shared_ptr<Picture> decodeImageFile(const std::string& file) {
    SDL_Surface* surface = IMG_Load(file.c_str());
    if (surface == nullptr) {
        return nullptr;
    }
    auto picture = std::make_shared<Picture>(surface);
    return picture->holdsPixels() ? picture : nullptr;
}

}  // namespace platform
