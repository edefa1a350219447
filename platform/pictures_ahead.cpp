/*
 * Builds each declared picture through a short-lived Image and keeps only the shared picture it
 * yields. All the work happens in the constructor, on the caller's thread, and the destructor just
 * drops the pointers. Files, radial pictures, ready pictures and font atlases all pass through one
 * filter that skips nulls and repeats.
 */
#include "platform/pictures_ahead.h"

#include <algorithm>
#include <stdexcept>

#include "platform/bitmap_font.h"
#include "platform/image.h"
#include "platform/radial_profile.h"
#include "platform/runtime.h"

namespace platform {

PicturesAhead::PicturesAhead(Options options) {
    if (!options.runtime) {
        throw std::invalid_argument("PicturesAhead needs the runtime");
    }
    Runtime& runtime = *options.runtime;
    // Leaves pictures_ empty, so even ready-made options.pictures are not held.
    if (!runtime.aheadDecoder().enabled()) {
        return;
    }
    auto hold = [this](std::shared_ptr<Picture> picture) {
        if (picture && std::find(pictures_.begin(), pictures_.end(), picture) == pictures_.end()) {
            pictures_.push_back(std::move(picture));
        }
    };
    // The screen's images resolve a path the same way, so they find its picture in the per-file
    // cache.
    auto pictureOf = [&runtime](const std::string& file) {
        return Image(Image::Options{file, 1, 1, runtime.pixelsPerContentUnit()}).picture();
    };
    for (const std::string& file : options.files) {
        hold(pictureOf(file));
    }
    for (const std::string& file : options.radialPictures) {
        // The profile request comes before hold(), which takes the pointer by move and leaves this
        // one empty.
        if (std::shared_ptr<Picture> picture = pictureOf(file)) {
            RadialProfiles::shared().readAhead(*picture);
            hold(std::move(picture));
        }
    }
    for (std::shared_ptr<Picture>& picture : options.pictures) {
        hold(std::move(picture));
    }
    for (const std::string& id : options.fonts) {
        if (const auto font = BitmapFonts::find(id)) {
            hold(font->atlas());
        }
    }
}

PicturesAhead::~PicturesAhead() = default;

}  // namespace platform
