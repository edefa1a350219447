// Bakes a bitmap font from an OpenType face: one JSON descriptor (info, common, chars, kerning)
// and one atlas PNG per style, for the 95 printable ASCII characters 32..126.
//
//   fontbaker FACE.otf OUT_DIR SIZE LINE_HEIGHT BASE ATLAS_SIZE ID:STYLE [ID:STYLE ...]
//
// The face is scaled so that its capitals sit centred in the line: cap height = 2 * base -
// lineHeight. Every style baked in one run shares the same glyph boxes, offsets and advances;
// only the pixels differ. Styles: "plain" (white glyphs, coverage in alpha, ready to be tinted)
// and "tile" (white glyphs over a soft drop shadow, drawn on the letter tiles).
#include <ft2build.h>
#include FT_FREETYPE_H

#include <SDL.h>
#include <SDL_image.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kFirstChar = 32;
constexpr int kLastChar = 126;
constexpr int kSpacing = 2;  // pixels between glyph boxes in the atlas

struct Glyph {
    int code = 0;
    int width = 0, height = 0;     // box size, margin included (0 x 0 for the space)
    int xoffset = 0, yoffset = 0;  // box position relative to pen and line top
    int xadvance = 0;
    int x = 0, y = 0;  // place in the atlas
    // Coverage of the glyph inside its box (width * height), 0..255.
    std::vector<unsigned char> coverage;
};

struct BakeOptions {
    std::string facePath;
    std::string outDir;
    int size = 64;
    int lineHeight = 74;
    int base = 58;
    int atlasSize = 512;
};

std::vector<unsigned char> boxBlur(const std::vector<unsigned char>& src, int w, int h, int r) {
    // Two passes of a separable box blur approximate a soft gaussian shadow.
    std::vector<float> a(src.begin(), src.end()), b(a.size());
    for (int pass = 0; pass < 2; ++pass) {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                float sum = 0;
                for (int k = -r; k <= r; ++k) {
                    if (x + k >= 0 && x + k < w)
                        sum += a[y * w + x + k];
                }
                b[y * w + x] = sum / float(2 * r + 1);
            }
        }
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                float sum = 0;
                for (int k = -r; k <= r; ++k) {
                    if (y + k >= 0 && y + k < h)
                        sum += b[(y + k) * w + x];
                }
                a[y * w + x] = sum / float(2 * r + 1);
            }
        }
    }
    std::vector<unsigned char> out(a.size());
    for (size_t i = 0; i < a.size(); ++i)
        out[i] = (unsigned char)std::lround(std::min(a[i], 255.f));
    return out;
}

class FontBaker {
  public:
    explicit FontBaker(BakeOptions options) : options_(std::move(options)) {}
    ~FontBaker() {
        if (face_)
            FT_Done_Face(face_);
        if (library_)
            FT_Done_FreeType(library_);
    }

    bool load() {
        if (FT_Init_FreeType(&library_) != 0 ||
            FT_New_Face(library_, options_.facePath.c_str(), 0, &face_) != 0) {
            std::fprintf(stderr, "fontbaker: cannot open face %s\n", options_.facePath.c_str());
            return false;
        }
        // Scale so that the height of "H" is 2 * base - lineHeight pixels.
        if (FT_Load_Char(face_, 'H', FT_LOAD_NO_SCALE) != 0)
            return false;
        const double capUnits = double(face_->glyph->metrics.height);
        const double capTarget = 2.0 * options_.base - options_.lineHeight;
        const double pixelSize = capTarget * face_->units_per_EM / capUnits;
        if (FT_Set_Char_Size(face_, 0, FT_F26Dot6(std::lround(pixelSize * 64)), 72, 72) != 0) {
            return false;
        }
        margin_ = std::max(2, (options_.size + 15) / 16);
        for (int code = kFirstChar; code <= kLastChar; ++code) {
            if (!loadGlyph(code))
                return false;
        }
        return pack();
    }

    int margin() const { return margin_; }

    bool write(const std::string& id, const std::string& style) const {
        const std::string file = "font_" + id + ".png";
        const int n = options_.atlasSize;
        const int rows = usedHeight_;
        std::vector<unsigned char> rgba(size_t(n) * rows * 4, 0);
        for (const Glyph& g : glyphs_) {
            if (g.width == 0)
                continue;
            std::vector<unsigned char> shadow;
            if (style == "tile")
                shadow = tileShadow(g);
            for (int y = 0; y < g.height; ++y) {
                for (int x = 0; x < g.width; ++x) {
                    const float fg = g.coverage[y * g.width + x] / 255.f;
                    const float sh = shadow.empty() ? 0.f : shadow[y * g.width + x] / 255.f;
                    // Letter over shadow (white over dark navy), unpremultiplied.
                    const float alpha = fg + sh * (1 - fg);
                    const float shadowShare = alpha > 0 ? sh * (1 - fg) / alpha : 0;
                    unsigned char* px = &rgba[(size_t(g.y + y) * n + (g.x + x)) * 4];
                    px[0] = (unsigned char)std::lround(255 - shadowShare * (255 - 28));
                    px[1] = (unsigned char)std::lround(255 - shadowShare * (255 - 34));
                    px[2] = (unsigned char)std::lround(255 - shadowShare * (255 - 70));
                    px[3] = (unsigned char)std::lround(alpha * 255);
                }
            }
        }
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(rgba.data(), n, rows, 32, n * 4,
                                                                  SDL_PIXELFORMAT_RGBA32);
        const std::string pngPath = options_.outDir + "/" + file;
        const bool saved = surface && IMG_SavePNG(surface, pngPath.c_str()) == 0;
        SDL_FreeSurface(surface);
        if (!saved) {
            std::fprintf(stderr, "fontbaker: cannot write %s\n", pngPath.c_str());
            return false;
        }
        return writeDescriptor(id, file, style);
    }

  private:
    bool loadGlyph(int code) {
        if (FT_Load_Char(face_, FT_ULong(code), FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) {
            std::fprintf(stderr, "fontbaker: face has no glyph for %d\n", code);
            return false;
        }
        const FT_GlyphSlot slot = face_->glyph;
        Glyph g;
        g.code = code;
        g.xadvance = int(std::lround(slot->advance.x / 64.0));
        const int bw = int(slot->bitmap.width), bh = int(slot->bitmap.rows);
        if (code != ' ' && bw > 0 && bh > 0) {
            g.width = bw + 2 * margin_;
            g.height = bh + 2 * margin_;
            g.xoffset = slot->bitmap_left - margin_;
            g.yoffset = options_.base - slot->bitmap_top - margin_;
            g.coverage.assign(size_t(g.width) * g.height, 0);
            for (int y = 0; y < bh; ++y) {
                for (int x = 0; x < bw; ++x) {
                    g.coverage[(y + margin_) * g.width + x + margin_] =
                        slot->bitmap.buffer[y * slot->bitmap.pitch + x];
                }
            }
        }
        glyphs_.push_back(std::move(g));
        return true;
    }

    // Shelf packing, tallest glyphs first, kSpacing pixels apart.
    bool pack() {
        std::vector<Glyph*> order;
        for (Glyph& g : glyphs_)
            order.push_back(&g);
        std::stable_sort(order.begin(), order.end(),
                         [](const Glyph* a, const Glyph* b) { return a->height > b->height; });
        int x = 0, y = 0, shelf = 0;
        for (Glyph* g : order) {
            if (g->width == 0)
                continue;
            if (x + g->width > options_.atlasSize) {
                x = 0;
                y += shelf + kSpacing;
                shelf = 0;
            }
            if (y + g->height > options_.atlasSize) {
                std::fprintf(stderr, "fontbaker: glyphs do not fit a %d atlas\n",
                             options_.atlasSize);
                return false;
            }
            g->x = x;
            g->y = y;
            x += g->width + kSpacing;
            shelf = std::max(shelf, g->height);
            usedHeight_ = std::max(usedHeight_, y + g->height);
        }
        // The atlas is as tall as its glyphs need (rounded up to 4 rows), not square: the
        // unused rows would cost texture memory and nothing else.
        usedHeight_ = std::min(options_.atlasSize, (usedHeight_ + 3) / 4 * 4);
        return true;
    }

    std::vector<unsigned char> tileShadow(const Glyph& g) const {
        // Dark shadow below the letter, blurred, at 55 % strength, kept inside the box margin.
        const int drop = std::max(1, margin_ / 2);
        const int radius = std::max(1, margin_ / 4);
        std::vector<unsigned char> shifted(g.coverage.size(), 0);
        for (int y = drop; y < g.height; ++y) {
            for (int x = 0; x < g.width; ++x) {
                shifted[y * g.width + x] = g.coverage[(y - drop) * g.width + x];
            }
        }
        std::vector<unsigned char> blurred = boxBlur(shifted, g.width, g.height, radius);
        for (unsigned char& v : blurred)
            v = (unsigned char)(v * 0.55f);
        return blurred;
    }

    bool writeDescriptor(const std::string& id, const std::string& file,
                         const std::string& style) const {
        using nlohmann::ordered_json;
        ordered_json info = {{"face", std::string(face_->family_name)},
                             {"file", file},
                             {"size", options_.size},
                             {"bold", 1},
                             {"italic", 0},
                             {"charset", ""},
                             {"unicode", 0},
                             {"stretchH", 100},
                             {"smooth", 1},
                             {"aa", 1},
                             {"padding", {0, 0, 0, 0}},
                             {"spacing", kSpacing},
                             {"charsCount", int(glyphs_.size())},
                             {"kerningsCounts", 0}};
        ordered_json common = {{"lineHeight", options_.lineHeight},
                               {"base", options_.base},
                               {"scaleW", options_.atlasSize},
                               {"scaleH", usedHeight_},
                               {"pages", 1},
                               {"packed", 0}};
        const std::string path = options_.outDir + "/font_" + id + ".json";
        std::ofstream out(path);
        // One glyph per line keeps the descriptor readable and diffable.
        out << "{\n\"info\": " << info.dump() << ",\n\"common\": " << common.dump()
            << ",\n\"chars\": [\n";
        for (size_t i = 0; i < glyphs_.size(); ++i) {
            const Glyph& g = glyphs_[i];
            ordered_json c = {
                {"id", g.code},
                {"x", g.x},
                {"y", g.y},
                {"width", g.width},
                {"height", g.height},
                {"xoffset", g.xoffset},
                {"yoffset", g.yoffset},
                {"xadvance", g.xadvance},
                {"page", 0},
                {"chnl", 0},
                {"letter", g.code == ' ' ? std::string("space") : std::string(1, char(g.code))}};
            out << "  " << c.dump() << (i + 1 < glyphs_.size() ? ",\n" : "\n");
        }
        out << "]";
        // The tile font carries no kerning section; the others an empty one.
        if (style != "tile")
            out << ",\n\"kerning\": []";
        out << "\n}\n";
        if (!out) {
            std::fprintf(stderr, "fontbaker: cannot write %s\n", path.c_str());
            return false;
        }
        return true;
    }

    BakeOptions options_;
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
    int margin_ = 2;
    int usedHeight_ = 1;  // atlas rows holding glyphs, set by pack()
    std::vector<Glyph> glyphs_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 8) {
        std::fprintf(
            stderr, "usage: fontbaker FACE OUT_DIR SIZE LINE_HEIGHT BASE ATLAS_SIZE ID:STYLE...\n");
        return 2;
    }
    BakeOptions options;
    options.facePath = argv[1];
    options.outDir = argv[2];
    options.size = std::atoi(argv[3]);
    options.lineHeight = std::atoi(argv[4]);
    options.base = std::atoi(argv[5]);
    options.atlasSize = std::atoi(argv[6]);
    FontBaker baker(options);
    if (!baker.load())
        return 1;
    for (int i = 7; i < argc; ++i) {
        const std::string fontArg = argv[i];
        const size_t colon = fontArg.find(':');
        const std::string id = fontArg.substr(0, colon);
        const std::string style = colon == std::string::npos ? "plain" : fontArg.substr(colon + 1);
        if (style != "plain" && style != "tile") {
            std::fprintf(stderr, "fontbaker: unknown style %s\n", style.c_str());
            return 2;
        }
        if (!baker.write(id, style))
            return 1;
    }
    return 0;
}
