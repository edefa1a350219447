// Proof sheets of the generated art, for looking at it as a whole.
//
//   contactsheet --label-font FONT.json
//                [--sheet IMAGE_LIST.txt OUT.png]
//                [--tile TILE.png] [--font-sample FONT.json OUT.png] ...
//
// --sheet draws every image named in IMAGE_LIST (one path per line; "@2x" variants are checked
// against their 1x image and reported on its label rather than drawn twice) on a checkerboard,
// scaled to fit its cell, with its name, folder and size below it.
// --font-sample draws a page of one bitmap font at its native size: the full character set, a
// pangram and digits, over the line-top and baseline guides of its descriptor, in dark ink on
// the light game background and in white on a rich band. A --tile given before it puts every
// letter of the page's tile row on that tile image.
// Labels are set in the --label-font bitmap font, so the sheets also proof the descriptors.
#include <SDL.h>
#include <SDL_image.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// Components run 0..1 and are straight, not premultiplied. Image's constructor and over() multiply
// by alpha themselves, so passing values already multiplied would darken them twice.
struct Color {
    float r = 0, g = 0, b = 0, a = 1;
};

// Takes 0xRRGGBB: 0x45454c gives 69/255, 69/255 and 76/255, about 0.27, 0.27 and 0.30. Bits above
// the low 24 are masked off.
Color hex(unsigned rgb, float alpha = 1) {
    return {((rgb >> 16) & 255) / 255.f, ((rgb >> 8) & 255) / 255.f, (rgb & 255) / 255.f, alpha};
}

// RGBA picture with premultiplied alpha in floats, so that scaling and compositing are exact.
struct Image {
    int w = 0, h = 0;
    // Row by row from the top, w * h entries. at() does no bounds check, so callers clip first.
    std::vector<std::array<float, 4>> px;

    Image() = default;
    Image(int width, int height, Color fill = {0, 0, 0, 0}) : w(width), h(height) {
        px.assign(size_t(w) * h, {fill.r * fill.a, fill.g * fill.a, fill.b * fill.a, fill.a});
    }
    std::array<float, 4>& at(int x, int y) { return px[size_t(y) * w + x]; }
    const std::array<float, 4>& at(int x, int y) const { return px[size_t(y) * w + x]; }
};

std::optional<Image> loadPng(const std::string& path) {
    SDL_Surface* raw = IMG_Load(path.c_str());
    if (!raw)
        return std::nullopt;
    // RGBA32 fixes the byte order in memory as R, G, B, A whatever the file's own format or the
    // machine's endianness; the indexing below depends on it.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    if (!s)
        return std::nullopt;
    Image img(s->w, s->h);
    for (int y = 0; y < s->h; ++y) {
        // Rows are stepped by pitch, in bytes, because a surface row may be padded beyond w * 4.
        const auto* row = static_cast<const unsigned char*>(s->pixels) + size_t(y) * s->pitch;
        for (int x = 0; x < s->w; ++x) {
            const float a = row[x * 4 + 3] / 255.f;
            img.at(x, y) = {row[x * 4] / 255.f * a, row[x * 4 + 1] / 255.f * a,
                            row[x * 4 + 2] / 255.f * a, a};
        }
    }
    SDL_FreeSurface(s);
    return img;
}

bool savePng(const Image& img, const std::string& path) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, img.w, img.h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s)
        return false;
    for (int y = 0; y < img.h; ++y) {
        auto* row = static_cast<unsigned char*>(s->pixels) + size_t(y) * s->pitch;
        for (int x = 0; x < img.w; ++x) {
            const auto& p = img.at(x, y);
            // PNG stores straight alpha, so the premultiplication is undone here: a stored 0.25 at
            // alpha 0.5 becomes 0.5 and is written as 128. Where alpha is 0 there is no colour to
            // recover, and black is written instead of dividing by zero.
            const float a = p[3];
            for (int c = 0; c < 3; ++c) {
                const float v = a > 0 ? p[c] / a : 0;
                row[x * 4 + c] = (unsigned char)std::lround(std::clamp(v, 0.f, 1.f) * 255);
            }
            row[x * 4 + 3] = (unsigned char)std::lround(std::clamp(a, 0.f, 1.f) * 255);
        }
    }
    const bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

// Area-average resampling of the rectangle (sx, sy, sw, sh) of src to dw x dh: every source
// pixel contributes by the share of it that the destination pixel covers.
Image resample(const Image& src, int sx, int sy, int sw, int sh, int dw, int dh) {
    Image out(std::max(dw, 1), std::max(dh, 1));
    // Source pixels per destination pixel, taken from out's size because dw and dh may have been
    // raised to 1. Shrinking 5 columns to 2 gives fx = 2.5: the first destination pixel spans
    // 0..2.5 and takes columns 0 and 1 in full and column 2 at weight 0.5.
    const double fx = double(sw) / out.w, fy = double(sh) / out.h;
    for (int y = 0; y < out.h; ++y) {
        const double y0 = y * fy, y1 = (y + 1) * fy;
        for (int x = 0; x < out.w; ++x) {
            const double x0 = x * fx, x1 = (x + 1) * fx;
            std::array<double, 4> sum{};
            double weight = 0;
            // ceil() brings in the last, partly covered row. The test against sh stops a rounding
            // excess in y1 from reading past the rectangle, which in a font atlas could be a
            // neighbouring glyph.
            for (int yy = int(y0); yy < int(std::ceil(y1)) && yy < sh; ++yy) {
                const double wy = std::min(y1, yy + 1.0) - std::max(y0, double(yy));
                for (int xx = int(x0); xx < int(std::ceil(x1)) && xx < sw; ++xx) {
                    const double wx = std::min(x1, xx + 1.0) - std::max(x0, double(xx));
                    const auto& p = src.at(sx + xx, sy + yy);
                    for (int c = 0; c < 4; ++c)
                        sum[c] += p[c] * wx * wy;
                    weight += wx * wy;
                }
            }
            // Dividing by the weight actually gathered keeps edge pixels at full strength.
            // Averaging premultiplied values also stops the hidden colour of transparent pixels
            // from bleeding into outlines. An empty source rectangle gathers no weight and gives
            // transparent pixels.
            for (int c = 0; c < 4; ++c)
                out.at(x, y)[c] = weight > 0 ? float(sum[c] / weight) : 0;
        }
    }
    return out;
}

// Draws src over dst with its top-left corner at (x, y), multiplied by tint.
void over(Image& dst, const Image& src, int x, int y, Color tint = {1, 1, 1, 1}) {
    // Clips to dst: at y = -3 the loop starts at source row 3, and it ends at whichever bottom
    // edge comes first. A picture wholly outside dst draws nothing.
    for (int yy = std::max(0, -y); yy < src.h && y + yy < dst.h; ++yy) {
        for (int xx = std::max(0, -x); xx < src.w && x + xx < dst.w; ++xx) {
            const auto& s = src.at(xx, yy);
            // Since src is premultiplied, its colour has to be scaled by the tint's alpha as well
            // as by the tint's colour. White at alpha 0.5 under a tint of alpha 0.6 ends with
            // alpha 0.3.
            const std::array<float, 4> t = {s[0] * tint.r * tint.a, s[1] * tint.g * tint.a,
                                            s[2] * tint.b * tint.a, s[3] * tint.a};
            auto& d = dst.at(x + xx, y + yy);
            // The usual source-over formula for premultiplied pixels. It runs on the alpha channel
            // too, so an opaque destination stays opaque.
            for (int c = 0; c < 4; ++c)
                d[c] = t[c] + d[c] * (1 - t[3]);
        }
    }
}

// Going through over() makes translucent colours blend and clips the rectangle to dst. The width
// and height must not be negative, as they size a temporary image.
void fillRect(Image& dst, int x, int y, int w, int h, Color c) {
    over(dst, Image(w, h, c), x, y);
}

void checkerboard(Image& dst, int x, int y, int w, int h, int square) {
    for (int yy = 0; yy < h; ++yy) {
        for (int xx = 0; xx < w; ++xx) {
            // The parity of the square's column plus row picks the shade. With square = 8, pixel
            // (8, 0) gives 1 and is dark, while (8, 8) gives 2 and is light.
            const bool dark = ((xx / square) + (yy / square)) % 2 == 1;
            const float v = dark ? 0.50f : 0.58f;
            // The right and bottom edges are clipped here but not the left and top, so x and y
            // must not be negative. Pixels are replaced, not blended.
            if (x + xx < dst.w && y + yy < dst.h)
                dst.at(x + xx, y + yy) = {v, v, v, 1};
        }
    }
}

// A bitmap font read from its descriptor and atlas.
class BitmapFont {
  public:
    // Must succeed before measure() or draw() is used. The atlas is read last, so after a false
    // return the id, metrics and glyphs may already be filled in.
    bool load(const std::string& descriptorPath) {
        std::ifstream in(descriptorPath);
        if (!in)
            return false;
        // With exceptions switched off, malformed JSON comes back as a discarded value, which the
        // next test turns into an ordinary failure.
        nlohmann::json d = nlohmann::json::parse(in, nullptr, false);
        if (d.is_discarded())
            return false;
        // A path without a slash works too: find_last_of() returns npos, adding 1 wraps it to 0,
        // and the whole string is kept. The same trick serves dir below and baseName().
        id_ = descriptorPath.substr(descriptorPath.find_last_of('/') + 1);
        // Skips the five characters of the prefix and stops at the last dot: in "font_title.json"
        // the dot is at 10, so 5 characters, "title", remain.
        id_ = id_.substr(5, id_.rfind('.') - 5);  // "font_<id>.json"
        face_ = d["info"].value("face", "");
        size_ = d["info"].value("size", 0);
        lineHeight_ = d["common"].value("lineHeight", 0);
        base_ = d["common"].value("base", 0);
        // Keyed by character code; if an id occurs twice, the later entry replaces the earlier
        // one.
        for (const auto& c : d["chars"])
            glyphs_[c["id"].get<int>()] = c;
        // The descriptor names its atlas relative to its own folder, not to the working directory.
        const std::string dir = descriptorPath.substr(0, descriptorPath.find_last_of('/') + 1);
        auto atlas = loadPng(dir + d["info"].value("file", ""));
        if (!atlas)
            return false;
        atlas_ = std::move(*atlas);
        return true;
    }

    const std::string& id() const { return id_; }
    const std::string& face() const { return face_; }
    int size() const { return size_; }
    int lineHeight() const { return lineHeight_; }
    int base() const { return base_; }

    // Width of text drawn at pixel size px.
    double measure(const std::string& text, double px) const {
        double pen = 0;
        // unsigned char keeps bytes above 127 from turning into negative keys. Text is looked up
        // byte by byte, so UTF-8 sequences are not decoded. Characters without a glyph add no
        // width, matching draw(), which skips them; the two must stay in step for centring and
        // fitting to work.
        for (unsigned char ch : text) {
            auto it = glyphs_.find(ch);
            if (it != glyphs_.end())
                pen += it->second.value("xadvance", 0);
        }
        // Advances are in pixels at the font's own size: a sum of 300 in a size 64 font drawn at
        // 32 measures 150.
        return pen * px / size_;
    }

    // Draws text with the top of its line at (x, top), at pixel size px; returns the pen's end.
    double draw(Image& dst, const std::string& text, double x, double top, double px, Color c,
                const Image* tile = nullptr) const {
        const double s = px / size_;
        double pen = x;
        for (unsigned char ch : text) {
            auto it = glyphs_.find(ch);
            if (it == glyphs_.end())
                continue;
            const auto& g = it->second;
            const int gw = g.value("width", 0), gh = g.value("height", 0);
            // The tile goes down before the glyph so that the letter lies on top. It is a square
            // of 95 % of the scaled line height, centred on the glyph's advance and on the middle
            // of the line: a line height of 74 at scale 1 gives a side of 70.
            if (tile && ch != ' ') {
                const int side = int(std::lround(lineHeight_ * s * 0.95));
                const Image t = resample(*tile, 0, 0, tile->w, tile->h, side, side);
                const double cx = pen + g.value("xadvance", 0) * s / 2;
                over(dst, t, int(std::lround(cx - side / 2.0)),
                     int(std::lround(top + lineHeight_ * s / 2 - side / 2.0)));
            }
            // A space has an empty box in the descriptor; nothing is drawn for it, but the pen
            // still moves on below.
            if (gw > 0 && gh > 0) {
                const Image glyph = resample(atlas_, g.value("x", 0), g.value("y", 0), gw, gh,
                                             int(std::lround(gw * s)), int(std::lround(gh * s)));
                // Rounding applies to this glyph's position alone. The pen keeps its fraction, so
                // rounding errors do not add up along a line. The colour acts as a tint, which
                // gives exactly that colour where the atlas is white.
                over(dst, glyph, int(std::lround(pen + g.value("xoffset", 0) * s)),
                     int(std::lround(top + g.value("yoffset", 0) * s)), c);
            }
            pen += g.value("xadvance", 0) * s;
        }
        return pen;
    }

  private:
    std::string id_, face_;
    // size_ is a divisor in measure() and draw(), hence a start value of 1 rather than 0.
    int size_ = 1, lineHeight_ = 0, base_ = 0;
    // Holds the descriptor's raw entries. Reading them through value() with a default works on
    // const objects and lets a missing field count as 0.
    std::map<int, nlohmann::json> glyphs_;
    Image atlas_;
};

const Color kInk = hex(0x45454c);
const Color kSoftInk = hex(0x45454c, 0.6f);
const Color kPaper = hex(0xfcf8f1);

std::string baseName(const std::string& path) {
    std::string name = path.substr(path.find_last_of('/') + 1);
    return name.substr(0, name.rfind('.'));
}

// "assets/skins/designer/images" for a path below the build's assets folder.
std::string folderOf(const std::string& path) {
    // The last "/assets/" counts. For "/build/assets/skins/a.png" it is found at 6, and cutting
    // the folder from 7 gives "assets/skins".
    const size_t at = path.rfind("/assets/");
    const std::string dir = path.substr(0, path.find_last_of('/'));
    return at == std::string::npos ? dir : dir.substr(at + 1);
}

bool writeSheet(const BitmapFont& label, const std::string& listPath, const std::string& out) {
    std::ifstream in(listPath);
    std::vector<std::string> paths;
    for (std::string line; std::getline(in, line);) {
        // A blank line would otherwise be reported as an unreadable image.
        if (!line.empty())
            paths.push_back(line);
    }
    struct Entry {
        std::string path;
        Image img;
        std::string variants;
    };
    std::vector<Entry> entries;
    int failures = 0;
    for (const std::string& path : paths) {
        auto img = loadPng(path);
        if (!img) {
            std::fprintf(stderr, "contactsheet: cannot read %s\n", path.c_str());
            // A bad image is counted and skipped so that the rest still reach the sheet; the count
            // decides the return value at the end.
            ++failures;
            continue;
        }
        const size_t at = path.rfind("@2x.png");
        if (at != std::string::npos) {
            // A variant: check it against the 1x image drawn before it.
            const std::string plain = path.substr(0, at) + ".png";
            // The search covers entries read so far, so the list must name the 1x image before its
            // variant. Plain byte order does that, since '.' sorts before '@'. Full paths are
            // compared, so both must lie in the same folder.
            auto it = std::find_if(entries.begin(), entries.end(),
                                   [&](const Entry& e) { return e.path == plain; });
            // The size must be exactly double: a 31 x 20 image needs a 62 x 40 variant. A variant
            // without its 1x image ends up here too.
            if (it == entries.end() || img->w != 2 * it->img.w || img->h != 2 * it->img.h) {
                std::fprintf(stderr, "contactsheet: %s is not twice its 1x image\n", path.c_str());
                ++failures;
            } else {
                it->variants += " +@2x";
            }
            continue;
        }
        entries.push_back({path, std::move(*img), ""});
    }

    constexpr int kColumns = 8, kCellW = 220, kCellH = 250, kThumbW = 196, kThumbH = 180;
    constexpr int kMargin = 30, kHeader = 110;
    // Rounds up to whole rows: 9 images give (9 + 7) / 8 = 2. The sheet is then 60 + 8 * 220 =
    // 1820 wide and 110 + 2 * 250 + 30 = 640 high.
    const int rows = int((entries.size() + kColumns - 1) / kColumns);
    Image sheet(kMargin * 2 + kColumns * kCellW, kHeader + rows * kCellH + kMargin, kPaper);
    label.draw(sheet, "Brisk Tile Words: every image", kMargin, 24, 44, kInk);
    label.draw(sheet,
               std::to_string(entries.size()) +
                   " images, drawn at 1x on a checkerboard, scaled "
                   "down to fit where larger than their cell",
               kMargin, 72, 20, kSoftInk);
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        // Centres the 196 wide checkerboard in its 220 wide cell, 12 pixels in. Entry 9 falls in
        // column 1 of row 1, so cx = 30 + 220 + 12 = 262 and cy = 110 + 250 = 360.
        const int cx = kMargin + int(i % kColumns) * kCellW + (kCellW - kThumbW) / 2;
        const int cy = kHeader + int(i / kColumns) * kCellH;
        checkerboard(sheet, cx, cy, kThumbW, kThumbH, 8);
        // The cap of 1 keeps small images at their real size. Taking 8 off leaves at least 4
        // pixels of checkerboard on every side: a 376 x 100 image gets 188 / 376 = 0.5 and is
        // drawn at 188 x 50.
        const double fit =
            std::min({1.0, double(kThumbW - 8) / e.img.w, double(kThumbH - 8) / e.img.h});
        // A very flat or narrow image could round to 0 pixels, so at least one is kept.
        const int tw = std::max(1, int(std::lround(e.img.w * fit)));
        const int th = std::max(1, int(std::lround(e.img.h * fit)));
        const Image thumb = fit < 1 ? resample(e.img, 0, 0, e.img.w, e.img.h, tw, th) : e.img;
        over(sheet, thumb, cx + (kThumbW - tw) / 2, cy + (kThumbH - th) / 2);
        std::string name = baseName(e.path);
        double px = 17;
        // Shrinks the name a pixel at a time until it fits the thumbnail's width. It stops at 11
        // to stay legible, so a very long name can still run over.
        while (px > 11 && label.measure(name, px) > kThumbW)
            px -= 1;
        label.draw(sheet, name, cx, cy + kThumbH + 4, px, kInk);
        std::string detail = std::to_string(e.img.w) + " x " + std::to_string(e.img.h) +
                             e.variants + "  " + folderOf(e.path).substr(7);
        double dpx = 13;
        while (dpx > 9 && label.measure(detail, dpx) > kThumbW)
            dpx -= 1;
        label.draw(sheet, detail, cx, cy + kThumbH + 28, dpx, kSoftInk);
    }
    if (!savePng(sheet, out)) {
        std::fprintf(stderr, "contactsheet: cannot write %s\n", out.c_str());
        return false;
    }
    std::printf("contactsheet: %zu images on %s\n", entries.size(), out.c_str());
    // The sheet is written even when images failed; returning false then makes the program's exit
    // code report it.
    return failures == 0;
}

bool writeFontSample(const BitmapFont& label, const BitmapFont& font, const Image* tile,
                     const std::string& out) {
    std::vector<std::string> lines;
    std::string all;
    for (int c = 32; c <= 126; ++c)
        all += char(c);
    // The character set in three rows, then words.
    lines.push_back(all.substr(0, 32));
    lines.push_back(all.substr(32, 32));
    lines.push_back(all.substr(64));
    lines.push_back("Brisk Tile Words");
    lines.push_back("Sphinx of black quartz, judge my vow!");
    lines.push_back("TIME'S UP!  +20s  Best: 1234567890");
    // Drawing at the font's own size gives a scale of 1, so resample() copies the atlas pixels
    // unchanged.
    const int px = font.size();
    const int lh = font.lineHeight();
    const int margin = std::max(40, px / 2);
    double width = 0;
    for (const auto& l : lines)
        width = std::max(width, font.measure(l, px));
    const std::string tileWord = "PLANETS";
    // The header grows with the font so that it stays readable beside it.
    const double labelPx = std::max(32.0, px / 3.0);
    // Leaves room for the two header lines, which start at 0.9 and 2.2 times labelPx. At the
    // minimum of 32 the header is 115 pixels high.
    const int header = int(labelPx * 3.6);
    const int lightRows = int(lines.size());
    const int bandRows = 2 + (tile ? 1 : 0);
    const int w = int(width) + 2 * margin;
    // One margin separates the light rows from the band, and two belong to the band: half a margin
    // above its text, the rest below. This must match the steps of top further down. Size 64 with
    // line height 74 and no tile gives 115 + 444 + 40 + 148 + 80 = 827.
    const int h = header + lightRows * lh + margin + bandRows * lh + 2 * margin;
    Image page(w, h, kPaper);

    char info[256];
    // snprintf cuts an overlong font name to fit the buffer and still ends the string.
    std::snprintf(info, sizeof info, "%s   face %s, size %d, lineHeight %d, base %d",
                  font.id().c_str(), font.face().c_str(), font.size(), font.lineHeight(),
                  font.base());
    label.draw(page, info, margin, labelPx * 0.9, labelPx, kInk);
    label.draw(page, "guides: top of each line (grey) and baseline (teal)", margin, labelPx * 2.2,
               labelPx * 0.62, kSoftInk);

    auto guides = [&](int top) {
        fillRect(page, margin / 2, top, w - margin, 1, hex(0x45454c, 0.18f));
        fillRect(page, margin / 2, top + font.base(), w - margin, 2, hex(0x58c0b5, 0.7f));
    };
    int top = header;
    for (const auto& l : lines) {
        // Guides come first so that the letters cover them; drawn afterwards, the translucent
        // lines would tint the glyphs.
        guides(top);
        font.draw(page, l, margin, top, px, kInk);
        top += lh;
    }
    top += margin;
    // The band spans the full page width and runs from here to the bottom edge.
    fillRect(page, 0, top, w, h - top, hex(0x1f7a9c));
    top += margin / 2;
    font.draw(page, "Brisk Tile Words", margin, top, px, {1, 1, 1, 1});
    top += lh;
    font.draw(page, "PLAY!  Classic Mode  3 skips", margin, top, px, {1, 1, 1, 1});
    top += lh;
    if (tile) {
        // Tiles are 0.95 line heights wide, so a pitch of 1.05 leaves a gap of about a tenth of a
        // line height between them.
        const double pitch = lh * 1.05;
        for (size_t i = 0; i < tileWord.size(); ++i) {
            const std::string ch(1, tileWord[i]);
            // cx is the middle of the letter's slot. Starting the pen half an advance to its left
            // makes draw(), which centres the tile on the advance, put both tile and letter on cx.
            const double cx = margin + pitch * (i + 0.5);
            font.draw(page, ch, cx - font.measure(ch, px) / 2, top, px, {1, 1, 1, 1}, tile);
        }
    }
    if (!savePng(page, out)) {
        std::fprintf(stderr, "contactsheet: cannot write %s\n", out.c_str());
        return false;
    }
    std::printf("contactsheet: sample of %s on %s\n", font.id().c_str(), out.c_str());
    return true;
}

}  // namespace

// Arguments are handled strictly from left to right, so their order matters. The exit code is 2
// for a wrong command line and 1 when something could not be read, checked or written.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    BitmapFont label;
    bool haveLabel = false;
    bool ok = true;
    std::optional<Image> tile;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasOne = i + 1 < args.size(), hasTwo = i + 2 < args.size();
        if (a == "--label-font" && hasOne) {
            // ++i consumes the operand, so from here args[i] is the font's path, as the error
            // message expects.
            haveLabel = label.load(args[++i]);
            if (!haveLabel) {
                std::fprintf(stderr, "contactsheet: cannot load font %s\n", args[i].c_str());
                return 1;
            }
        } else if (!haveLabel) {
            // Both kinds of sheet set their text in the label font, so nothing else is accepted
            // before it has loaded.
            std::fprintf(stderr, "contactsheet: --label-font must come first\n");
            return 2;
        } else if (a == "--sheet" && hasTwo) {
            // The call stands left of && so that it runs even after an earlier sheet has failed;
            // the other way round, ok being false would skip it.
            ok = writeSheet(label, args[i + 1], args[i + 2]) && ok;
            i += 2;
        } else if (a == "--tile" && hasOne) {
            tile = loadPng(args[++i]);
            if (!tile) {
                std::fprintf(stderr, "contactsheet: cannot read %s\n", args[i].c_str());
                return 1;
            }
        } else if (a == "--font-sample" && hasTwo) {
            BitmapFont font;
            if (!font.load(args[i + 1])) {
                std::fprintf(stderr, "contactsheet: cannot load font %s\n", args[i + 1].c_str());
                return 1;
            }
            ok = writeFontSample(label, font, tile ? &*tile : nullptr, args[i + 2]) && ok;
            // A tile serves one sample; the next --font-sample has no tile row unless another
            // --tile comes before it.
            tile.reset();
            i += 2;
        } else {
            // A known option with too few operands also lands here, because the hasOne and hasTwo
            // tests above fail.
            std::fprintf(stderr,
                         "usage: contactsheet --label-font FONT.json [--sheet LIST OUT.png] "
                         "[--tile TILE.png] [--font-sample FONT.json OUT.png]...\n");
            return 2;
        }
    }
    return ok ? 0 : 1;
}
