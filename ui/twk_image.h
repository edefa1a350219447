#pragma once
// twk_image: free functions on a display object (an image, a group, an off-screen snapshot).
//
// Fitting. The aspect fit factor is the smaller of W / w and H / h, the fill factor the larger;
// a tie is snapped to "height". With enlargeIfSmaller off, a factor above 1 is computed and
// returned but not applied. By default an object is measured by its on-screen size (its content
// bounds, after its own and its parents' scale); with useContentSize off by its own width and
// height. An object of no size (a group without visible children, say) is never scaled: the
// result is factor 1, snapped to "none", with an error line.
//
// Pictures. save() draws the object off screen, in its current place, onto a background colour
// and writes it as PNG or JPEG by the file name's extension; the file is written beside its
// target and renamed over it, so a failed save never leaves half a file. crop() and copy() make
// new images that the caller inserts where it wants them; both are centred on the content area.
// The picture functions are handed the platform::Runtime whose content area, pixel density and
// calendar clock they use.
#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <string>

#include "platform/display.h"
#include "platform/files.h"
#include "platform/image.h"

namespace platform {
class Runtime;
}

namespace ui::twk_image {

inline constexpr const char* kSnappedToWidth = "width";
inline constexpr const char* kSnappedToHeight = "height";
inline constexpr const char* kSnappedToNone = "none";

struct ScaleFactorResult {
    double scaleFactor = 1;
    std::string snappedTo = kSnappedToNone;  // "width", "height" or "none"
};

struct ScaleResult : ScaleFactorResult {
    bool didScale = false;
};

struct TransformResult : ScaleFactorResult {
    bool didTransform = false;
};

struct FitOptions {
    // When false, a factor above 1 is computed and returned but not applied.
    bool enlargeIfSmaller = true;
    // Measure by the on-screen size (content bounds) rather than by the own width and height.
    bool useContentSize = true;
};

// The aspect fit factor of a w x h source for a W x H box. A source of no width or height gives
// factor 1, snapped to "none".
ScaleFactorResult calculateScaleFactorForAspectFit(double sourceWidth, double sourceHeight,
                                                   double boxWidth, double boxHeight);
// The aspect fill factor, under the same rules.
ScaleFactorResult calculateScaleFactorForAspectFill(double sourceWidth, double sourceHeight,
                                                    double boxWidth, double boxHeight);

// Multiplies the object's scale by the fit factor on both axes, when applied.
ScaleResult scaleAspectFit(platform::DisplayObject& src, double boxWidth, double boxHeight,
                           const FitOptions& options = {});
// Multiplies the object's own width and height by the fit factor (its size, not its scale).
TransformResult transformAspectFit(platform::DisplayObject& src, double boxWidth, double boxHeight,
                                   const FitOptions& options = {});
// Multiplies the object's scale by the fill factor on both axes, when applied.
ScaleResult scaleAspectFill(platform::DisplayObject& src, double boxWidth, double boxHeight,
                            const FitOptions& options = {});
// Multiplies the scale by W / width horizontally and H / height vertically, always
// (enlargeIfSmaller has no effect). False, with nothing changed, for an object of no size.
bool scaleToDimensions(platform::DisplayObject& src, double boxWidth, double boxHeight,
                       const FitOptions& options = {});
// Shrinks the object into the bounds: when its own width or height exceeds them, the side with
// the larger overshoot in content units decides (a tie goes to the height), and the scale is
// multiplied by bound / on-screen size of that side. An object within the bounds is left alone:
// factor 1, snapped to "none".
ScaleFactorResult scaleDownToBoundsAspectFit(platform::DisplayObject& src, double boxWidth,
                                             double boxHeight);

// A new image of the rectangle (x, y, width, height, in the source's own units) of `src`, at the
// screen's density. The source is fitted into the content area (never enlarged) and drawn with
// the stage, and what the stage shows within the scaled rectangle becomes the new image, sized
// as that rectangle on screen. `src` is consumed: it is taken out of its group (its scale and
// rotation reset) and released. Drawn with `runtime`'s stage at its density. Null without a
// source.
std::shared_ptr<platform::Image> crop(platform::Runtime& runtime,
                                      std::shared_ptr<platform::DisplayObject> src, double x,
                                      double y, double width, double height);

struct SaveOptions {
    std::string filePath = "";  // put before fileName, e.g. "shares/"
    // Default: "image-createdate-" + the calendar time in whole seconds + ".jpg".
    std::optional<std::string> fileName = std::nullopt;
    platform::Directory baseDir = platform::Directory::Temporary;
    // True: the picture has the device's pixel size; false: one pixel per content unit.
    bool isFullResolution = true;
    platform::Color backgroundColor = {1, 1, 1, 1};
    double jpegQuality = 1;  // 0..1, 1 the highest
    // Resolves baseDir; required.
    const platform::Files* files = nullptr;
    // Its pixel density and calendar clock (the default name); required.
    const platform::Runtime* runtime = nullptr;
};

// Writes the object's rendering (its content bounds) to filePath + fileName under baseDir, as PNG
// for ".png" and JPEG for ".jpg" or ".jpeg" (any case). The object is left as it was. False, with
// an error line, when the files or the runtime are missing, the name is refused, the format
// unknown or the file cannot be written.
bool save(platform::DisplayObject& src, const SaveOptions& options);
// save(), with the encoding and the write on a thread of their own: the object is drawn now (and
// may change or go at once), the frame does not wait for the encoder or the disk. The future
// gives "" once the file is written, else why it was not (for the caller to log); a file that
// is read before the future is ready may be the old one or missing. Its destructor waits.
std::future<std::string> saveInBackground(platform::DisplayObject& src, const SaveOptions& options);

struct CopyOptions {
    bool isFullResolution = true;
    platform::Color backgroundColor = {1, 1, 1, 1};
    double jpegQuality = 1;
    const platform::Files* files = nullptr;      // required
    const platform::Runtime* runtime = nullptr;  // required: density, the content area's centre
};

inline constexpr const char* kCopyFileName = "copyImage.jpg";

// Saves the object as "copyImage.jpg" in the temporary directory and loads that file back as a
// new image of the object's on-screen size, centred on the content area. Null when the save
// fails.
std::shared_ptr<platform::Image> copy(platform::DisplayObject& src, const CopyOptions& options);

// Width divided by height (own sizes); 0 for an object of no height.
double getImageAspectRatio(const platform::DisplayObject& src);

}  // namespace ui::twk_image
