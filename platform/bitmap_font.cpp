/*
 * Turns JSON font descriptors into glyph and kerning tables and keeps the finished fonts in a
 * process-wide map by id. loadFont() calls load(), which reads the descriptor and the atlas header
 * and hands both to fromDescriptor() for checking and building. load() then drops the picture but
 * keeps the atlas's path and size, from which atlas() makes a picture on demand. Errors travel up
 * as text through a string pointer, and loadFont() logs them.
 */
#include "platform/bitmap_font.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/image.h"
#include "platform/log.h"
#include "platform/runtime.h"

namespace platform {
namespace {

std::map<std::string, std::shared_ptr<BitmapFont>>& registry() {
    static std::map<std::string, std::shared_ptr<BitmapFont>> fonts;
    return fonts;
}

bool debugOn = false;

bool fail(std::string* error, std::string message) {
    if (error) {
        *error = std::move(message);
    }
    return false;
}

// Reads an integer field; false when it is missing or not a number.
bool readInt(const nlohmann::json& record, const char* key, int& out) {
    // Looking up a key in a value that is not an object gives end(), so a wrongly typed section
    // counts as a missing field. A fraction is cut towards zero: 12.7 is read as 12.
    const auto it = record.find(key);
    if (it == record.end() || !it->is_number()) {
        return false;
    }
    out = it->get<int>();
    return true;
}

// Without a runtime or a resource directory a relative path comes back unchanged, so the process's
// working directory decides.
std::filesystem::path resolve(const std::filesystem::path& path) {
    if (path.is_absolute()) {
        return path;
    }
    if (Runtime* rt = Runtime::current(); rt && rt->resourceDir()) {
        return std::filesystem::path(*rt->resourceDir()) / path;
    }
    return path;
}

// Packs an ordered pair into one map key, the first code in the high 32 bits and the second in the
// low, so (65, 86) and (86, 65) differ. The cast must come before the shift, since shifting a
// 32-bit value by 32 is undefined.
uint64_t pairKey(uint32_t first, uint32_t second) {
    return (static_cast<uint64_t>(first) << 32) | second;
}

}  // namespace

std::shared_ptr<BitmapFont> BitmapFont::fromDescriptor(const nlohmann::json& d,
                                                       std::shared_ptr<Picture> atlas,
                                                       std::string* error) {
    if (!d.is_object() || !d.contains("info") || !d.contains("common") || !d.contains("chars") ||
        !d["chars"].is_array()) {
        fail(error, "the descriptor lacks one of the sections info, common and chars");
        return nullptr;
    }
    if (!atlas || atlas->pixelWidth() <= 0 || atlas->pixelHeight() <= 0) {
        fail(error, "the atlas image cannot be read");
        return nullptr;
    }
    auto font = std::make_shared<BitmapFont>();
    const auto& info = d["info"];
    const auto& common = d["common"];
    if (!readInt(info, "size", font->size_) || font->size_ <= 0 ||
        !readInt(common, "lineHeight", font->lineHeight_) ||
        !readInt(common, "base", font->base_)) {
        fail(error, "info.size, common.lineHeight or common.base is missing");
        return nullptr;
    }
    if (info.contains("face") && info["face"].is_string()) {
        font->face_ = info["face"].get<std::string>();
    }
    font->atlas_ = std::move(atlas);
    const int atlasW = font->atlas_->pixelWidth(), atlasH = font->atlas_->pixelHeight();
    // Each code below 128 starts as a default glyph with id 0, which glyph() takes as a gap.
    font->ascii_.assign(128, BitmapGlyph{});
    for (const auto& c : d["chars"]) {
        BitmapGlyph g;
        int id = 0;
        if (!c.is_object() || !readInt(c, "id", id) || id < 0 || !readInt(c, "x", g.x) ||
            !readInt(c, "y", g.y) || !readInt(c, "width", g.width) ||
            !readInt(c, "height", g.height) || !readInt(c, "xoffset", g.xoffset) ||
            !readInt(c, "yoffset", g.yoffset) || !readInt(c, "xadvance", g.xadvance)) {
            fail(error,
                 "a glyph record lacks one of id, x, y, width, height, xoffset, yoffset, "
                 "xadvance");
            return nullptr;
        }
        g.id = static_cast<uint32_t>(id);
        // Touching the atlas's edge is allowed: in an atlas 256 pixels wide, x 240 with width 16
        // passes and x 241 fails. One bad glyph rejects the whole font, so texts can use the
        // rectangles without checking them again.
        if (g.width < 0 || g.height < 0 || g.x < 0 || g.y < 0 || g.x + g.width > atlasW ||
            g.y + g.height > atlasH) {
            fail(error, "the glyph of character " + std::to_string(id) + " lies outside the atlas");
            return nullptr;
        }
        if (g.id < 128) {
            font->ascii_[g.id] = g;
        }
        // A repeated id overwrites the earlier record in both tables, so the two agree.
        font->glyphs_[g.id] = g;
    }
    if (const auto k = d.find("kerning"); k != d.end() && k->is_array()) {
        for (const auto& entry : *k) {
            int first = 0, second = 0, amount = 0;
            // Kerning is optional, so unlike a bad glyph record, an incomplete entry is skipped
            // and the font still loads.
            if (entry.is_object() && readInt(entry, "first", first) &&
                readInt(entry, "second", second) && readInt(entry, "amount", amount)) {
                font->kerning_[pairKey(static_cast<uint32_t>(first),
                                       static_cast<uint32_t>(second))] = amount;
            }
        }
    }
    return font;
}

std::shared_ptr<BitmapFont> BitmapFont::load(const std::filesystem::path& descriptorFile,
                                             std::string* error) {
    const std::filesystem::path file = resolve(descriptorFile);
    std::ifstream in(file);
    if (!in) {
        fail(error, "cannot open '" + file.string() + "'");
        return nullptr;
    }
    // With exceptions turned off, bad JSON comes back as a discarded value, which is tested next.
    const nlohmann::json d = nlohmann::json::parse(in, nullptr, false);
    if (d.is_discarded()) {
        fail(error, "'" + file.string() + "' is not JSON");
        return nullptr;
    }
    if (!d.is_object() || !d.contains("info") || !d["info"].contains("file") ||
        !d["info"]["file"].is_string()) {
        fail(error, "'" + file.string() + "' names no atlas image (info.file)");
        return nullptr;
    }
    const std::filesystem::path atlasFile =
        file.parent_path() / d["info"]["file"].get<std::string>();
    // Only the atlas's size is needed now (to check the glyphs against it): it comes from the
    // picture's header, and the pixels are read when a text is first drawn, so a font that is
    // registered but not drawn costs neither decoding time nor memory for its atlas.
    std::shared_ptr<Picture> atlas;
    // The size limit is checked before the casts to int. A failed check leaves atlas null, which
    // fromDescriptor() refuses.
    if (const auto header = readImageFileHeader(atlasFile.string());
        header && header->width <= kMaxPictureSide && header->height <= kMaxPictureSide) {
        atlas = std::make_shared<Picture>(atlasFile.string(), static_cast<int>(header->width),
                                          static_cast<int>(header->height));
    }
    std::string reason;
    auto font = fromDescriptor(d, atlas, &reason);
    if (!font) {
        fail(error, "'" + file.string() + "': " + reason +
                        (atlas ? "" : " ('" + atlasFile.string() + "')"));
        return font;
    }
    // fromDescriptor() stored the picture in atlas_, and clearing that sends atlas() down its path
    // for fonts read from a file. The size is kept because each new picture is constructed with
    // it.
    font->atlasFile_ = atlasFile.string();
    font->atlasWidth_ = atlas->pixelWidth();
    font->atlasHeight_ = atlas->pixelHeight();
    font->atlas_.reset();
    return font;
}

std::shared_ptr<Picture> BitmapFont::atlas() const {
    if (atlas_) {
        return atlas_;
    }
    // sharedAtlas_ is weak, so texts share one picture while something else holds it, and the font
    // alone does not keep it alive.
    auto picture = sharedAtlas_.lock();
    if (!picture) {
        // The runtime's decoder (when it has threads) decodes the pixels meanwhile: a text is
        // usually laid out some frames before it is first drawn.
        Runtime* runtime = Runtime::current();
        picture = std::make_shared<Picture>(
            atlasFile_, atlasWidth_, atlasHeight_,
            runtime ? runtime->aheadDecoder().decode(atlasFile_) : nullptr);
        if (runtime && runtime->aheadDecoder().enabled()) {
            runtime->renderer().uploadWhenDecoded(picture);
        }
        sharedAtlas_ = picture;
    }
    // The runtime's reserve may keep the atlas (and its texture) for the next texts.
    if (Runtime* runtime = Runtime::current()) {
        runtime->pictureReserve().keep(picture);
    }
    return picture;
}

const BitmapGlyph* BitmapFont::glyph(uint32_t code) const {
    if (code < ascii_.size()) {
        const BitmapGlyph& g = ascii_[code];
        // A gap has id 0, which also equals code 0, so for that code glyphs_ decides. The pointer
        // stays valid while the font lives, because the tables do not change after building.
        return g.id == code && (code != 0 || glyphs_.contains(0)) ? &g : nullptr;
    }
    const auto it = glyphs_.find(code);
    return it == glyphs_.end() ? nullptr : &it->second;
}

int BitmapFont::kerning(uint32_t first, uint32_t second) const {
    if (kerning_.empty()) {
        return 0;
    }
    const auto it = kerning_.find(pairKey(first, second));
    return it == kerning_.end() ? 0 : it->second;
}

void BitmapFonts::setDebug(bool enabled) {
    debugOn = enabled;
}

bool BitmapFonts::debug() {
    return debugOn;
}

bool BitmapFonts::loadFont(const std::string& id, const std::filesystem::path& descriptorFile) {
    std::string error;
    auto font = BitmapFont::load(descriptorFile, &error);
    // A failed load returns before registering, so a font already held under this id stays.
    if (!font) {
        logError("BitmapFonts: cannot register font '" + id + "': " + error);
        return false;
    }
    if (debugOn) {
        logInfo("BitmapFonts: registered font '" + id + "' (" + std::to_string(font->glyphCount()) +
                " glyphs, size " + std::to_string(font->size()) + ")");
    }
    registerFont(id, std::move(font));
    return true;
}

void BitmapFonts::registerFont(const std::string& id, std::shared_ptr<BitmapFont> font) {
    // Texts hold their own shared pointer, so replacing an entry or clearing the map does not take
    // the font from a text already made.
    registry()[id] = std::move(font);
}

std::shared_ptr<BitmapFont> BitmapFonts::find(const std::string& id) {
    const auto it = registry().find(id);
    return it == registry().end() ? nullptr : it->second;
}

void BitmapFonts::unregisterAll() {
    registry().clear();
}

}  // namespace platform
