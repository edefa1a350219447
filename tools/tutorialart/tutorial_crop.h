#pragma once
// Cuts a picture of one object out of a headless screenshot of the game.
//
// The program's driver prints, for a script line "report LABEL", a line
//   report LABEL textureBytes=N pixelsPerContentUnit=D presents=N frames=N
// and for "dump-scene" the display tree, one object a line:
//   kind "name" [xMin,yMin xMax,yMax] (hidden) (alpha=A)
// indented two spaces per level, in content units. A script that reports a label, takes a
// screenshot and dumps the scene ties the three together: the object's bounds are read from the
// dump that follows the label, and scaled by the density of the report into the screenshot's
// pixels (the content area starts at the window's top left corner).
//
// The picture shows the object centred in a frame of the target's aspect ratio, with a margin
// around it; the frame is cut at the screenshot's own pixels when the object fits in the target
// size, and scaled down by area averaging when it does not (never up). A frame that would leave
// the screen is moved back onto it.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tutorialart {

struct Bounds {
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    double width() const { return xMax - xMin; }
    double height() const { return yMax - yMin; }
};

// One object of a scene dump.
struct DumpedObject {
    int depth = 0;
    std::string kind;
    std::string name;
    Bounds bounds;
    bool hidden = false;
    double alpha = 1;
};

// The dump that followed one report line.
struct LabelledDump {
    double pixelsPerContentUnit = 1;
    std::vector<DumpedObject> objects;
};

// An error message, or the value.
template <typename T>
using Result = std::variant<std::string, T>;

// Reads the report line of `label` in the driver's output and the first scene dump after it.
Result<LabelledDump> readLabelledDump(const std::string& output, const std::string& label);

// The bounds of the first object named `name` (the driver's tap-object finds the same one); an
// error when there is none, or when it or a parent is hidden or fully transparent, since the
// picture would not show it.
Result<Bounds> shownBounds(const LabelledDump& dump, const std::string& name);

struct FrameRequest {
    Bounds object;           // content units
    double targetWidth = 0;  // the picture's size in content units
    double targetHeight = 0;
    double margin = 0;       // content units kept free around the object
    double screenWidth = 0;  // content units on screen
    double screenHeight = 0;
};

// The frame in content units: the target size times the scale that makes the object and its
// margin fit (at least 1), centred on the object, then moved onto the screen. An error when
// the frame is larger than the screen or the request is degenerate.
Result<Bounds> frameFor(const FrameRequest& request);

// RGBA, 8 bits a channel, rows top down.
struct Rgba {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;
};

// The pixel rectangle `source` (pixels, may be fractional) of `image`, resampled to width x
// height by averaging the area each output pixel covers (colour weighted by alpha). A source
// that starts on whole pixels and has the output's size is copied exactly.
Rgba resample(const Rgba& image, const Bounds& source, int width, int height);

// Rounds the picture's corners to `radius` pixels: the alpha outside the quarter circles goes
// to 0, with one pixel of anti-aliasing.
void roundCorners(Rgba& image, double radius);

}  // namespace tutorialart
