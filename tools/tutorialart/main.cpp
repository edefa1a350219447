// tutorial-crop: one tutorial picture from a headless screenshot of the game.
//
//   tutorial-crop --driver-output FILE --label LABEL --screenshot SHOT.png --object NAME
//                 --size WxH [--margin M] [--corner R] --out OUT.png
//
// FILE is what the program printed while running the script; LABEL names the "report" line
// after which the script took SHOT.png and dumped the scene (tutorial_crop.h). The picture is
// W x H content units (times the screenshot's density in pixels), shows the first object named
// NAME with M content units around it and has corners rounded to R content units.
// Exits 1 with the reason on a problem, 2 on a malformed command line.
#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "tools/tutorialart/tutorial_crop.h"

namespace {

int fail(const std::string& message) {
    std::fprintf(stderr, "tutorial-crop: %s\n", message.c_str());
    return 1;
}

bool readSize(const std::string& text, double& w, double& h) {
    int iw = 0, ih = 0;
    char x = 0, rest = 0;
    if (std::sscanf(text.c_str(), "%d%c%d%c", &iw, &x, &ih, &rest) != 3 || x != 'x' || iw <= 0 ||
        ih <= 0) {
        return false;
    }
    w = iw;
    h = ih;
    return true;
}

bool readNonNegative(const std::string& text, double& out) {
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return end != text.c_str() && *end == '\0' && std::isfinite(out) && out >= 0;
}

std::optional<tutorialart::Rgba> loadPng(const std::string& path) {
    SDL_Surface* raw = IMG_Load(path.c_str());
    if (!raw) {
        return std::nullopt;
    }
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    if (!s) {
        return std::nullopt;
    }
    tutorialart::Rgba image{s->w, s->h, std::vector<std::uint8_t>(size_t(s->w) * s->h * 4)};
    for (int y = 0; y < s->h; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(s->pixels) + size_t(y) * s->pitch;
        std::copy(row, row + size_t(s->w) * 4, image.pixels.begin() + size_t(y) * s->w * 4);
    }
    SDL_FreeSurface(s);
    return image;
}

bool savePng(const tutorialart::Rgba& image, const std::string& path) {
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormat(0, image.width, image.height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        return false;
    }
    for (int y = 0; y < image.height; ++y) {
        auto* row = static_cast<std::uint8_t*>(s->pixels) + size_t(y) * s->pitch;
        std::copy(image.pixels.begin() + size_t(y) * image.width * 4,
                  image.pixels.begin() + size_t(y + 1) * image.width * 4, row);
    }
    const bool saved = IMG_SavePNG(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return saved;
}

template <typename T>
const std::string* errorOf(const tutorialart::Result<T>& result) {
    return std::get_if<std::string>(&result);
}

}  // namespace

int main(int argc, char** argv) {
    std::map<std::string, std::string> args;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        if (key.rfind("--", 0) != 0) {
            break;
        }
        args[key.substr(2)] = argv[i + 1];
    }
    double width = 0, height = 0, margin = 0, corner = 0;
    const bool complete = argc % 2 == 1 && args.size() == static_cast<size_t>(argc / 2) &&
                          args.count("driver-output") && args.count("label") &&
                          args.count("screenshot") && args.count("object") && args.count("out") &&
                          args.count("size") && readSize(args["size"], width, height);
    const bool options = complete &&
                         (!args.count("margin") || readNonNegative(args["margin"], margin)) &&
                         (!args.count("corner") || readNonNegative(args["corner"], corner));
    if (!options || args.size() > 8) {
        std::fprintf(stderr,
                     "usage: tutorial-crop --driver-output FILE --label LABEL --screenshot SHOT.png"
                     " --object NAME --size WxH [--margin M] [--corner R] --out OUT.png\n");
        return 2;
    }

    std::ifstream in(args["driver-output"], std::ios::binary);
    if (!in) {
        return fail("cannot read " + args["driver-output"]);
    }
    std::ostringstream text;
    text << in.rdbuf();
    const auto dump = tutorialart::readLabelledDump(text.str(), args["label"]);
    if (const std::string* error = errorOf(dump)) {
        return fail(*error);
    }
    const tutorialart::LabelledDump& scene = std::get<tutorialart::LabelledDump>(dump);
    const auto bounds = tutorialart::shownBounds(scene, args["object"]);
    if (const std::string* error = errorOf(bounds)) {
        return fail(*error);
    }

    if (IMG_Init(IMG_INIT_PNG) == 0) {
        return fail(IMG_GetError());
    }
    auto shot = loadPng(args["screenshot"]);
    if (!shot) {
        return fail("cannot read " + args["screenshot"] + ": " + IMG_GetError());
    }
    // The window shows the colours only: what the frame kept in its alpha channel (less than
    // opaque where translucent pictures were drawn first) is no part of what the player sees.
    for (size_t at = 3; at < shot->pixels.size(); at += 4) {
        shot->pixels[at] = 255;
    }
    const double density = scene.pixelsPerContentUnit;
    const auto frame = tutorialart::frameFor({.object = std::get<tutorialart::Bounds>(bounds),
                                              .targetWidth = width,
                                              .targetHeight = height,
                                              .margin = margin,
                                              .screenWidth = shot->width / density,
                                              .screenHeight = shot->height / density});
    if (const std::string* error = errorOf(frame)) {
        return fail(args["object"] + ": " + *error);
    }
    const tutorialart::Bounds& f = std::get<tutorialart::Bounds>(frame);
    const double outW = width * density, outH = height * density;
    if (outW != std::round(outW) || outH != std::round(outH)) {
        return fail("the density " + std::to_string(density) + " gives no whole picture size");
    }
    // Whole screenshot pixels at the frame's corner, so that an unscaled frame is an exact cut.
    const double x0 = std::round(f.xMin * density), y0 = std::round(f.yMin * density);
    const double scale = f.width() / width;
    tutorialart::Rgba picture =
        tutorialart::resample(*shot, {x0, y0, x0 + outW * scale, y0 + outH * scale},
                              static_cast<int>(outW), static_cast<int>(outH));
    tutorialart::roundCorners(picture, corner * density);
    if (!savePng(picture, args["out"])) {
        return fail("cannot write " + args["out"] + ": " + IMG_GetError());
    }
    IMG_Quit();
    return 0;
}
