/*
 * Resizes display objects to fit or fill a box and turns display objects into new images or image
 * files. The fitting functions measure the object, refuse one without a size, work out a factor
 * and multiply it into what the object already has. Saving runs through one helper that checks the
 * request and draws the object off screen; the picture is then written at once or handed on for a
 * background write. Copying is a save to a temporary file followed by loading that file back,
 * while cropping draws straight into an image. No state is kept here between calls, but the
 * objects passed in are changed in place by fitting and cropping.
 */
#include "ui/twk_image.h"

#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <future>
#include <system_error>

#include "lib/tarnwickLib.h"
#include "platform/renderer.h"
#include "platform/runtime.h"
#include "platform/shapes.h"

namespace ui::twk_image {
namespace {

constexpr const char* kFile = "twk_image";

// A measured width and height. Callers test empty() before dividing by either side.
struct Size {
    double width = 0;
    double height = 0;
    // Negated comparisons make NaN count as empty along with zero and negative sizes; a plain <= 0
    // test would let NaN through into the divisions.
    bool empty() const { return !(width > 0) || !(height > 0); }
};

// Chooses which size a factor is based on: the extent of the content bounds, or the object's own
// width and height. The same box can therefore give different factors for one object, depending on
// useContentSize.
Size measure(const platform::DisplayObject& src, bool useContentSize) {
    if (useContentSize) {
        const platform::Bounds b = src.contentBounds();
        return {b.width(), b.height()};
    }
    return {src.width(), src.height()};
}

Size onScreen(const platform::DisplayObject& src) {
    return measure(src, true);
}

// Returns true when the caller must stop, after logging under the caller's method name. It runs
// before a factor is applied, so a refused object keeps its scale and size.
bool refuseEmpty(const Size& size, const char* method) {
    if (!size.empty()) {
        return false;
    }
    tarnwickLib::printError("Cannot fit an object of no size", kFile, method);
    return true;
}

// Applies the factor unless it would enlarge and enlarging is off.
bool shouldApply(double factor, const FitOptions& options) {
    // A factor of exactly 1 passes, so the result then reports the change as done although the
    // size stays the same.
    return options.enlargeIfSmaller || factor <= 1;
}

// Lets the format check ignore case: "photo.JPG" gives ".jpg". A name that is nothing but ".png"
// has no extension by std::filesystem's rules and gives an empty string.
std::string lowerExtension(const std::string& name) {
    std::string ext = std::filesystem::path(name).extension().string();
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold for non-ASCII bytes.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

}  // namespace

// Gives the largest factor at which the whole source stays inside the box, and tells which side
// meets the box exactly. A source without a size gives the default result.
ScaleFactorResult calculateScaleFactorForAspectFit(double sourceWidth, double sourceHeight,
                                                   double boxWidth, double boxHeight) {
    if (Size{sourceWidth, sourceHeight}.empty()) {
        return {};
    }
    // Tries the height first and switches to the width if the result would be too wide. For
    // 200x100 in a 100x100 box the height gives 1, the width would be 200, so the factor becomes
    // 100 / 200 = 0.5.
    ScaleFactorResult r{boxHeight / sourceHeight, kSnappedToHeight};
    if (boxWidth < sourceWidth * r.scaleFactor) {
        r = {boxWidth / sourceWidth, kSnappedToWidth};
    }
    return r;
}

// Gives the smallest factor at which the source covers the whole box, so one side may stick out.
// The comparison is the reverse of the one for fitting.
ScaleFactorResult calculateScaleFactorForAspectFill(double sourceWidth, double sourceHeight,
                                                    double boxWidth, double boxHeight) {
    if (Size{sourceWidth, sourceHeight}.empty()) {
        return {};
    }
    // For 100x200 in a 100x100 box the height gives 0.5, which leaves the width at 50, short of
    // 100, so the width decides and the factor becomes 1. For 200x100 the height's factor of 1
    // already covers the box and stands.
    ScaleFactorResult r{boxHeight / sourceHeight, kSnappedToHeight};
    if (sourceWidth * r.scaleFactor < boxWidth) {
        r = {boxWidth / sourceWidth, kSnappedToWidth};
    }
    return r;
}

ScaleResult scaleAspectFit(platform::DisplayObject& src, double boxWidth, double boxHeight,
                           const FitOptions& options) {
    const Size size = measure(src, options.useContentSize);
    if (refuseEmpty(size, "scaleAspectFit")) {
        return {};
    }
    ScaleResult r;
    // Assigns just the base part of the result, so didScale keeps its default until the factor is
    // really applied. The factor is returned even when it was not applied; callers must check
    // didScale before using it, as crop does.
    static_cast<ScaleFactorResult&>(r) =
        calculateScaleFactorForAspectFit(size.width, size.height, boxWidth, boxHeight);
    if (shouldApply(r.scaleFactor, options)) {
        // The factor multiplies the present scale instead of replacing it, so an object at scale 2
        // with a factor of 0.5 ends at 1, and a mirrored object with a negative scale stays
        // mirrored.
        src.setXScale(static_cast<float>(src.xScale() * r.scaleFactor));
        src.setYScale(static_cast<float>(src.yScale() * r.scaleFactor));
        r.didScale = true;
    }
    return r;
}

// Works like scaleAspectFit but writes the new size into width and height and does not set the
// scale itself. The factor may come from the content bounds, yet it is applied to the object's own
// width and height.
TransformResult transformAspectFit(platform::DisplayObject& src, double boxWidth, double boxHeight,
                                   const FitOptions& options) {
    const Size size = measure(src, options.useContentSize);
    if (refuseEmpty(size, "transformAspectFit")) {
        return {};
    }
    TransformResult r;
    static_cast<ScaleFactorResult&>(r) =
        calculateScaleFactorForAspectFit(size.width, size.height, boxWidth, boxHeight);
    if (shouldApply(r.scaleFactor, options)) {
        src.setWidth(static_cast<float>(src.width() * r.scaleFactor));
        src.setHeight(static_cast<float>(src.height() * r.scaleFactor));
        r.didTransform = true;
    }
    return r;
}

// Differs from scaleAspectFit just in the factor, which makes the object cover the box. With
// enlargeIfSmaller off, an object that would have to grow is left alone and may not cover it.
ScaleResult scaleAspectFill(platform::DisplayObject& src, double boxWidth, double boxHeight,
                            const FitOptions& options) {
    const Size size = measure(src, options.useContentSize);
    if (refuseEmpty(size, "scaleAspectFill")) {
        return {};
    }
    ScaleResult r;
    static_cast<ScaleFactorResult&>(r) =
        calculateScaleFactorForAspectFill(size.width, size.height, boxWidth, boxHeight);
    if (shouldApply(r.scaleFactor, options)) {
        src.setXScale(static_cast<float>(src.xScale() * r.scaleFactor));
        src.setYScale(static_cast<float>(src.yScale() * r.scaleFactor));
        r.didScale = true;
    }
    return r;
}

// Stretches each axis by its own factor, so the proportions may change: 50x20 into 100x10 doubles
// the x scale and halves the y scale. Of the options only useContentSize is read, so enlarging is
// not held back here.
bool scaleToDimensions(platform::DisplayObject& src, double boxWidth, double boxHeight,
                       const FitOptions& options) {
    const Size size = measure(src, options.useContentSize);
    if (refuseEmpty(size, "scaleToDimensions")) {
        return false;
    }
    src.setXScale(static_cast<float>(src.xScale() * (boxWidth / size.width)));
    src.setYScale(static_cast<float>(src.yScale() * (boxHeight / size.height)));
    return true;
}

ScaleFactorResult scaleDownToBoundsAspectFit(platform::DisplayObject& src, double boxWidth,
                                             double boxHeight) {
    const double width = src.width(), height = src.height();
    // An object that exceeds the box on neither side is left untouched and gives the default
    // result, so this function does nothing to objects that are already small enough.
    if (!(boxWidth < width || boxHeight < height)) {
        return {};
    }
    const Size screen = onScreen(src);
    if (refuseEmpty(screen, "scaleDownToBoundsAspectFit")) {
        return {};
    }
    const double overWidth = std::max(0.0, width - boxWidth);
    const double overHeight = std::max(0.0, height - boxHeight);
    ScaleFactorResult r = overWidth > overHeight
                              ? ScaleFactorResult{boxWidth / screen.width, kSnappedToWidth}
                              : ScaleFactorResult{boxHeight / screen.height, kSnappedToHeight};
    src.setXScale(static_cast<float>(src.xScale() * r.scaleFactor));
    src.setYScale(static_cast<float>(src.yScale() * r.scaleFactor));
    return r;
}

// Cuts a rectangle, given in the source's own units, out of the source and returns it as a new
// image. The source is moved into a temporary group, and its transform is reset and perhaps scaled
// down; nothing here restores its old parent or transform. Null is returned only for a null
// source.
std::shared_ptr<platform::Image> crop(platform::Runtime& runtime,
                                      std::shared_ptr<platform::DisplayObject> src, double x,
                                      double y, double width, double height) {
    if (!src) {
        tarnwickLib::printError("Nothing to crop", kFile, "crop");
        return nullptr;
    }
    platform::Runtime* rt = &runtime;
    auto group = std::make_shared<platform::Group>();
    rt->stage().insert(group);
    group->insert(src);
    // Measured in its own units: a scale or turn left over from earlier use would shift the
    // rectangle away from what it names.
    src->setScale(1, 1);
    // With the anchor and position at zero, the source's top left corner coincides with the
    // group's origin, so x and y count from that corner.
    src->setRotation(0);
    src->setAnchor(0, 0);
    src->setPosition(0, 0);

    // Shrinks a source larger than the content area so that it fits, but never enlarges a smaller
    // one. The size is taken from width and height, not from the content bounds.
    const ScaleResult fit = scaleAspectFit(*src, rt->contentWidth(), rt->contentHeight(),
                                           {.enlargeIfSmaller = false, .useContentSize = false});
    // The rectangle has to shrink with the source. With a 320x480 content area and a 640x480
    // source the factor is 0.5, so x = 100 and width = 200 become 50 and 100. An unapplied factor
    // must not be used, hence the 1.
    const double applied = fit.didScale ? fit.scaleFactor : 1.0;
    auto frame = std::make_shared<platform::Rect>(static_cast<float>(width * applied),
                                                  static_cast<float>(height * applied));
    // The rectangle serves just to find the content bounds of the area to capture; hidden, it does
    // not paint over the picture.
    frame->isVisible = false;
    frame->setAnchor(0, 0);
    frame->setPosition(static_cast<float>(x * applied), static_cast<float>(y * applied));
    group->insert(frame);

    const platform::Bounds bounds = frame->contentBounds();
    std::shared_ptr<platform::Image> captured;
    // A rectangle without an area skips the drawing and ends in the blank image below, as does a
    // target that could not be made.
    if (bounds.width() > 0 && bounds.height() > 0) {
        // Drawn off screen, so no extra frame is presented to the window.
        platform::RenderTarget target({.width = bounds.width(),
                                       .height = bounds.height(),
                                       .pixelsPerContentUnit = rt->pixelsPerContentUnit(),
                                       .clearColor = {0, 0, 0, 0}});
        if (target.ok()) {
            // The whole stage is drawn, with the rectangle's top left corner given as the origin,
            // so the target's size does the cutting.
            target.draw(rt->stage(), bounds.xMin, bounds.yMin);
            captured = target.toImage();
        }
    }
    if (!captured) {
        tarnwickLib::printError("Cannot capture the rectangle", kFile, "crop");
        // A failed capture still gives an image, one without a picture but with the rectangle's
        // size, so callers can place it as usual. The max keeps a negative extent from becoming
        // its size.
        captured = std::make_shared<platform::Image>(nullptr, std::max(0.f, bounds.width()),
                                                     std::max(0.f, bounds.height()));
    }
    captured->setPosition(static_cast<float>(rt->contentWidth() / 2),
                          static_cast<float>(rt->contentHeight() / 2));
    // Takes the temporary group off the stage and empties it, so neither the source nor the helper
    // rectangle stays on display through it.
    group->removeSelf();
    group->clear();
    return captured;
}

namespace {

// The object drawn off screen for save(), with the file and format it goes to; none (with an
// error line) when it cannot be saved.
struct DrawnForSaving {
    std::unique_ptr<platform::RenderTarget> picture;
    std::string target;
    bool jpeg = false;
    // Runs from 0 to 100 and is passed on for JPEG alone.
    int quality = 100;
};

// Makes the checks before it draws, so a refused request costs no off-screen picture. The order
// matters: files and runtime are tested before they are used below.
std::optional<DrawnForSaving> drawForSaving(platform::DisplayObject& src,
                                            const SaveOptions& options) {
    if (!options.files) {
        tarnwickLib::printError("No directories to save into", kFile, "save");
        return std::nullopt;
    }
    if (!options.runtime) {
        tarnwickLib::printError("No runtime to draw with", kFile, "save");
        return std::nullopt;
    }
    const platform::Runtime& rt = *options.runtime;
    // The default name ends in .jpg, so a save without a file name is a JPEG and jpegQuality
    // applies to it.
    const std::string fileName = options.fileName.value_or(
        "image-createdate-" + std::to_string(rt.calendarSeconds()) + ".jpg");
    if (options.baseDir == platform::Directory::Resource) {
        tarnwickLib::printError("The resource directory is read-only: " + fileName, kFile, "save");
        return std::nullopt;
    }
    const std::string ext = lowerExtension(fileName);
    const bool jpeg = ext == ".jpg" || ext == ".jpeg";
    if (!jpeg && ext != ".png") {
        tarnwickLib::printError("Unknown image format: " + fileName, kFile, "save");
        return std::nullopt;
    }
    // The path is put directly in front of the name, so it must bring its own separator: "shots/"
    // and "a.png" give "shots/a.png".
    const std::filesystem::path target =
        options.files->pathFor(options.filePath + fileName, options.baseDir);
    // An empty path is taken as a refusal by pathFor, and a path without a last component names no
    // file to write.
    if (target.empty() || target.filename().empty()) {
        tarnwickLib::printError("Refused file name: " + options.filePath + fileName, kFile, "save");
        return std::nullopt;
    }
    if (!options.files->createDirectoryAt(target.parent_path())) {
        return std::nullopt;
    }

    const platform::Bounds bounds = src.contentBounds();
    // Full resolution uses the screen's pixel density, otherwise one pixel stands for one content
    // unit. At a density of 2, an object of 100x50 units becomes 200x100 pixels or 100x50.
    const double density = options.isFullResolution ? rt.pixelsPerContentUnit() : 1.0;
    auto picture = std::make_unique<platform::RenderTarget>(
        platform::RenderTarget::Options{.width = std::max(1.f, bounds.width()),
                                        .height = std::max(1.f, bounds.height()),
                                        .pixelsPerContentUnit = density,
                                        .clearColor = options.backgroundColor});
    if (!picture->ok()) {
        tarnwickLib::printError("No off-screen picture to draw into", kFile, "save");
        return std::nullopt;
    }
    // The corner of the bounds is passed as the origin, so the object lands in the picture
    // wherever it stands on the stage.
    picture->draw(src, bounds.xMin, bounds.yMin);
    const int quality =
        static_cast<int>(std::lround(std::clamp(options.jpegQuality, 0.0, 1.0) * 100));
    return DrawnForSaving{std::move(picture), target.string(), jpeg, quality};
}

}  // namespace

bool save(platform::DisplayObject& src, const SaveOptions& options) {
    const std::optional<DrawnForSaving> drawn = drawForSaving(src, options);
    if (!drawn) {
        return false;
    }
    // The platform's safe write: a failure leaves the old file and no half one.
    const bool written = drawn->jpeg ? drawn->picture->saveJpeg(drawn->target, drawn->quality)
                                     : drawn->picture->savePng(drawn->target);
    if (!written) {
        tarnwickLib::printError("Cannot write " + drawn->target, kFile, "save");
        return false;
    }
    return true;
}

// Draws the object before returning and hands on just the writing of the finished picture.
std::future<std::string> saveInBackground(platform::DisplayObject& src,
                                          const SaveOptions& options) {
    const std::optional<DrawnForSaving> drawn = drawForSaving(src, options);
    if (!drawn) {
        // A refusal comes back as a future that is already fulfilled with a message, so callers
        // wait on the result in the same way in either case.
        std::promise<std::string> refused;
        refused.set_value("The picture was not drawn (see above)");
        return refused.get_future();
    }
    return drawn->picture->saveInBackground(drawn->target, drawn->jpeg, drawn->quality);
}

// Returns a new image of the object, centred in the content area but not inserted into any group,
// or null when saving or reading back fails. Each call uses the same temporary file name, so a
// later copy replaces the earlier file.
std::shared_ptr<platform::Image> copy(platform::DisplayObject& src, const CopyOptions& options) {
    SaveOptions saving;
    saving.fileName = kCopyFileName;
    saving.baseDir = platform::Directory::Temporary;
    saving.isFullResolution = options.isFullResolution;
    saving.backgroundColor = options.backgroundColor;
    saving.jpegQuality = options.jpegQuality;
    saving.files = options.files;
    saving.runtime = options.runtime;
    // A successful save also proves that files and runtime are set, which the code below relies on
    // when it dereferences them.
    if (!save(src, saving)) {
        return nullptr;
    }
    const std::filesystem::path file =
        options.files->pathFor(kCopyFileName, platform::Directory::Temporary);
    // Read past the shared picture cache: an earlier copy under the same name may still be
    // cached there with its old pixels.
    SDL_Surface* surface = IMG_Load(file.string().c_str());
    if (!surface) {
        tarnwickLib::printError(
            std::string("Cannot read back ") + kCopyFileName + ": " + IMG_GetError(), kFile,
            "copy");
        return nullptr;
    }
    // The image gets its size in content units with the same minimum of 1 as the saved picture, so
    // a full resolution copy has more pixels but the same size on display.
    const platform::Bounds bounds = src.contentBounds();
    auto image = std::make_shared<platform::Image>(std::make_shared<platform::Picture>(surface),
                                                   std::max(1.f, bounds.width()),
                                                   std::max(1.f, bounds.height()));
    image->setPosition(static_cast<float>(options.runtime->contentWidth() / 2),
                       static_cast<float>(options.runtime->contentHeight() / 2));
    return image;
}

// Width divided by height, so 400x300 gives about 1.33. A height of zero gives 0 instead of a
// division by zero, and callers that divide by the ratio must expect that.
double getImageAspectRatio(const platform::DisplayObject& src) {
    return src.height() != 0 ? static_cast<double>(src.width()) / src.height() : 0.0;
}

}  // namespace ui::twk_image
