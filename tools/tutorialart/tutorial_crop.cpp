/*
 * Parses a driver's printed scene, finds one object in it, frames that object, and cuts and rounds
 * the picture, each as a separate function that the caller chains. The first three steps work in
 * content units and report failure through the string side of Result. The last two work in pixels
 * and return no error, so the caller multiplies by the dump's density in between and passes usable
 * sizes. Nothing is kept from one call to the next.
 */
#include "tools/tutorialart/tutorial_crop.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace tutorialart {

namespace {

// A plain decimal number starting at text[at]; advances `at` past it.
std::optional<double> readNumber(const std::string& text, size_t& at) {
    // The text ends in a zero byte, so strtod converts nothing when `at` is already at the end.
    // Infinity and NaN are refused too, and `at` moves only on success.
    const char* begin = text.c_str() + at;
    char* end = nullptr;
    const double value = std::strtod(begin, &end);
    if (end == begin || !std::isfinite(value)) {
        return std::nullopt;
    }
    at += static_cast<size_t>(end - begin);
    return value;
}

// Consumes `c` only on a match; otherwise `at` stays where it was.
bool expect(const std::string& text, size_t& at, char c) {
    if (at < text.size() && text[at] == c) {
        ++at;
        return true;
    }
    return false;
}

// One line of a scene dump, or nullopt when the line is not one.
std::optional<DumpedObject> readDumpLine(const std::string& line) {
    DumpedObject object;
    size_t at = 0;
    while (at < line.size() && line[at] == ' ') {
        ++at;
    }
    // Two spaces make one level, so four spaces give depth 2 and an odd indent cannot be a dump
    // line. The second test catches empty lines and lines of spaces.
    if (at % 2 != 0 || at == line.size()) {
        return std::nullopt;
    }
    object.depth = static_cast<int>(at / 2);
    const size_t kindEnd = line.find(' ', at);
    if (kindEnd == std::string::npos) {
        return std::nullopt;
    }
    object.kind = line.substr(at, kindEnd - at);
    at = kindEnd + 1;
    // The name is everything between the first quote and the last `" [` (names may hold
    // quotes and brackets of their own).
    if (at < line.size() && line[at] == '"') {
        const size_t nameEnd = line.rfind("\" [");
        // A match at `at` itself is the opening quote, which means that the name is never closed.
        if (nameEnd == std::string::npos || nameEnd <= at) {
            return std::nullopt;
        }
        object.name = line.substr(at + 1, nameEnd - at - 1);
        // Steps over the quote and the space, so that `at` stands on the bracket, just as it does
        // for an object without a name.
        at = nameEnd + 2;
    }
    if (!expect(line, at, '[')) {
        return std::nullopt;
    }
    // These reads run without a check in between: a failed one leaves `at` in place, and the one
    // test below rejects the line.
    const auto x0 = readNumber(line, at);
    const bool comma1 = expect(line, at, ',');
    const auto y0 = readNumber(line, at);
    const bool space = expect(line, at, ' ');
    const auto x1 = readNumber(line, at);
    const bool comma2 = expect(line, at, ',');
    const auto y1 = readNumber(line, at);
    if (!x0 || !y0 || !x1 || !y1 || !comma1 || !comma2 || !space || !expect(line, at, ']')) {
        return std::nullopt;
    }
    object.bounds = {*x0, *y0, *x1, *y1};
    std::istringstream flags(line.substr(at));
    std::string flag;
    while (flags >> flag) {
        if (flag == "hidden") {
            object.hidden = true;
        } else if (flag.rfind("alpha=", 0) == 0) {
            size_t from = 6;
            const auto alpha = readNumber(flag, from);
            if (!alpha) {
                return std::nullopt;
            }
            object.alpha = *alpha;
        } else {
            // An unknown word rejects the whole line, and readLabelledDump takes a rejected line
            // inside a dump as its end.
            return std::nullopt;
        }
    }
    return object;
}

}  // namespace

Result<LabelledDump> readLabelledDump(const std::string& output, const std::string& label) {
    std::istringstream lines(output);
    std::string line;
    // The trailing space keeps label "map" from matching a report of "map2".
    const std::string reportStart = "report " + label + " ";
    bool reported = false;
    LabelledDump dump;
    while (std::getline(lines, line)) {
        if (!reported) {
            if (line.rfind(reportStart, 0) != 0) {
                continue;
            }
            reported = true;
            const size_t at = line.find(" pixelsPerContentUnit=");
            // The key is 22 characters long with its leading space and equals sign, so `from`
            // lands on the value. A density of zero or less is refused below because the caller
            // divides the screenshot's size by it.
            size_t from = at == std::string::npos ? 0 : at + 22;
            const auto density = at == std::string::npos ? std::nullopt : readNumber(line, from);
            if (!density || *density <= 0) {
                return std::string("the report of '" + label + "' names no density");
            }
            dump.pixelsPerContentUnit = *density;
            continue;
        }
        std::optional<DumpedObject> object = readDumpLine(line);
        const bool isRoot = object && object->depth == 0;
        if (dump.objects.empty()) {
            if (isRoot) {
                dump.objects.push_back(*object);
            }
            // Lines before the dump (other output) are passed over.
            continue;
        }
        // A second root starts another dump; stopping there keeps the objects of different dumps
        // apart.
        if (!object || isRoot) {
            break;  // the dump ended
        }
        // After depth 1, depth 2 is fine but 3 is not. shownBounds relies on this: a skipped level
        // would leave a null pointer in its chain of parents.
        if (object->depth > dump.objects.back().depth + 1) {
            return std::string("the scene dump after '" + label + "' skips a level");
        }
        dump.objects.push_back(*object);
    }
    if (!reported) {
        return std::string("the output has no report of '" + label + "'");
    }
    if (dump.objects.empty()) {
        return std::string("no scene dump follows the report of '" + label + "'");
    }
    return dump;
}

// Only the first match in dump order is judged, so a hidden one gives an error even if a later
// object of the same name is visible.
Result<Bounds> shownBounds(const LabelledDump& dump, const std::string& name) {
    // The chain of parents of the current line, by depth.
    std::vector<const DumpedObject*> chain;
    for (const DumpedObject& object : dump.objects) {
        // Cuts the chain back to the ancestors of this object. For depths 0, 1, 2, 1 the last line
        // keeps just the root before adding itself.
        chain.resize(static_cast<size_t>(object.depth));
        chain.push_back(&object);
        // The root is the stage itself; tap-object searches below it.
        if (object.depth == 0 || object.name != name) {
            continue;
        }
        // The chain ends with the object itself, so its own flags are tested along with its
        // parents'.
        for (const DumpedObject* link : chain) {
            if (link->hidden || link->alpha <= 0) {
                return std::string("'" + name + "' is not shown");
            }
        }
        if (!(object.bounds.width() > 0) || !(object.bounds.height() > 0)) {
            return std::string("'" + name + "' has no area");
        }
        return object.bounds;
    }
    return std::string("no object named '" + name + "'");
}

Result<Bounds> frameFor(const FrameRequest& r) {
    // The negated comparisons also turn away NaN, and a positive target makes the divisions below
    // valid.
    if (!(r.targetWidth > 0) || !(r.targetHeight > 0) || !(r.margin >= 0) ||
        !(r.object.width() > 0) || !(r.object.height() > 0)) {
        return std::string("the object and the target need an area");
    }
    // One scale for both axes keeps the target's aspect ratio. An object of 100 x 40 with margin
    // 10 and a target of 60 x 60 needs 120/60 = 2 and 60/60 = 1, so the frame is 120 x 120.
    const double scale = std::max({1.0, (r.object.width() + 2 * r.margin) / r.targetWidth,
                                   (r.object.height() + 2 * r.margin) / r.targetHeight});
    const double w = r.targetWidth * scale;
    const double h = r.targetHeight * scale;
    // Has to come before the clamps, whose upper limit would otherwise be negative, which
    // std::clamp does not allow.
    if (w > r.screenWidth || h > r.screenHeight) {
        std::ostringstream why;
        why << "a frame of " << w << " x " << h << " does not fit on the screen of "
            << r.screenWidth << " x " << r.screenHeight;
        return why.str();
    }
    const double cx = (r.object.xMin + r.object.xMax) / 2;
    const double cy = (r.object.yMin + r.object.yMax) / 2;
    // With a screen 400 wide and a frame 120 wide, a centre at 30 gives -30, moved to 0, and a
    // centre at 390 gives 330, moved to 280.
    const double x = std::clamp(cx - w / 2, 0.0, r.screenWidth - w);
    const double y = std::clamp(cy - h / 2, 0.0, r.screenHeight - h);
    return Bounds{x, y, x + w, y + h};
}

namespace {

// For each output index along one axis: the source indices it covers and their weights (the
// share of the output pixel each source pixel covers).
struct Tap {
    int index;
    double weight;
};

// Each axis is worked out once and resample multiplies the two weights. Length 3 onto 2 outputs
// has step 1.5: output 0 takes 2/3 of pixel 0 and 1/3 of pixel 1, output 1 takes 1/3 of pixel 1
// and 2/3 of pixel 2.
std::vector<std::vector<Tap>> axisTaps(double from, double length, int outCount, int inCount) {
    std::vector<std::vector<Tap>> taps(static_cast<size_t>(outCount));
    const double step = length / outCount;
    for (int o = 0; o < outCount; ++o) {
        const double a = from + o * step;
        const double b = a + step;
        for (int i = static_cast<int>(std::floor(a)); i < b; ++i) {
            const double covered = std::min<double>(b, i + 1) - std::max<double>(a, i);
            // Drops slivers that floating-point error leaves on a neighbouring pixel, which would
            // blur a whole-pixel cut.
            if (covered <= 1e-9) {
                continue;
            }
            // A range that reaches past the image repeats its edge pixel instead of indexing
            // outside; the caller's rounding of the frame's corner can cause this.
            taps[static_cast<size_t>(o)].push_back({std::clamp(i, 0, inCount - 1), covered / step});
        }
    }
    return taps;
}

}  // namespace

Rgba resample(const Rgba& image, const Bounds& source, int width, int height) {
    Rgba out{width, height, std::vector<std::uint8_t>(static_cast<size_t>(width) * height * 4)};
    const auto columns = axisTaps(source.xMin, source.width(), width, image.width);
    const auto rows = axisTaps(source.yMin, source.height(), height, image.height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            double sum[4] = {0, 0, 0, 0};
            for (const Tap& row : rows[static_cast<size_t>(y)]) {
                for (const Tap& column : columns[static_cast<size_t>(x)]) {
                    const std::uint8_t* p =
                        &image.pixels[(static_cast<size_t>(row.index) * image.width +
                                       static_cast<size_t>(column.index)) *
                                      4];
                    const double w = row.weight * column.weight;
                    // Weighting by alpha keeps transparent pixels from tinting the colour: half
                    // opaque red and half transparent black average to full red with alpha 128.
                    const double a = p[3] * w;
                    sum[0] += p[0] * a;
                    sum[1] += p[1] * a;
                    sum[2] += p[2] * a;
                    sum[3] += a;
                }
            }
            std::uint8_t* q = &out.pixels[(static_cast<size_t>(y) * width + x) * 4];
            for (int c = 0; c < 3; ++c) {
                // A fully transparent area has no weight to divide by, so its colour is set to 0.
                q[c] = sum[3] > 0 ? static_cast<std::uint8_t>(
                                        std::clamp(std::lround(sum[c] / sum[3]), 0L, 255L))
                                  : 0;
            }
            q[3] = static_cast<std::uint8_t>(std::clamp(std::lround(sum[3]), 0L, 255L));
        }
    }
    return out;
}

void roundCorners(Rgba& image, double radius) {
    // Half the shorter side is the limit, so 40 x 20 with radius 50 uses 10. This also keeps the
    // lower bound of the clamps below from passing the upper one.
    radius = std::min({radius, image.width / 2.0, image.height / 2.0});
    if (!(radius > 0)) {
        return;
    }
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            // Distance of the pixel's centre from the centre of its corner's circle.
            const double px = x + 0.5, py = y + 0.5;
            // Away from the corners at least one coordinate clamps to itself. With radius 10, a
            // pixel in the middle of the top row is 9.5 from its centre, so `outside` is -0.5 and
            // the straight edge stays whole.
            const double cx = std::clamp(px, radius, image.width - radius);
            const double cy = std::clamp(py, radius, image.height - radius);
            const double outside = std::hypot(px - cx, py - cy) - radius;
            if (outside <= -0.5) {
                continue;
            }
            // Coverage falls from 1 to 0 over one pixel: `outside` 0.25 keeps a quarter, turning
            // alpha 255 into 64. It scales the existing alpha, so a second call would thin the
            // edge again.
            const double keep = std::clamp(0.5 - outside, 0.0, 1.0);
            std::uint8_t& a = image.pixels[(static_cast<size_t>(y) * image.width + x) * 4 + 3];
            a = static_cast<std::uint8_t>(std::lround(a * keep));
        }
    }
}

}  // namespace tutorialart
