#pragma once
// Bitmap fonts: glyphs pre-rendered into an atlas image, described by a descriptor in the JSON
// layout of the BMFont format (sections info, common, chars and an optional kerning list).
//
// A font is registered once under an id (BitmapFonts::loadFont) and then named by bitmap texts
// (bitmap_text.h). The atlas is the image named by info.file, looked up beside the descriptor.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace platform {

struct Picture;

struct BitmapGlyph {
    uint32_t id = 0;
    int x = 0, y = 0;              // top-left corner in the atlas, pixels
    int width = 0, height = 0;     // 0 x 0 for glyphs without an image (the space)
    int xoffset = 0, yoffset = 0;  // image relative to the pen and to the top of the line
    int xadvance = 0;
};

class BitmapFont {
  public:
    // A font from a parsed descriptor and its atlas. Null, with the reason in `error` (when not
    // null), for a descriptor that lacks a required field or has a glyph outside the atlas.
    static std::shared_ptr<BitmapFont> fromDescriptor(const nlohmann::json& descriptor,
                                                      std::shared_ptr<Picture> atlas,
                                                      std::string* error = nullptr);
    // Reads the descriptor file and the size of the atlas beside it, from the atlas's header
    // alone (its pixels are read when a text is first drawn). Relative paths are resolved against
    // the current runtime's resource directory.
    static std::shared_ptr<BitmapFont> load(const std::filesystem::path& descriptorFile,
                                            std::string* error = nullptr);

    int size() const { return size_; }  // native size: the text size drawn at scale 1
    int lineHeight() const { return lineHeight_; }
    int base() const { return base_; }
    const std::string& face() const { return face_; }
    // The atlas. A font read from a file holds its atlas only while texts use it: once the last
    // glyph drawn from it goes, the picture and its texture go too (unless the current runtime's
    // picture reserve keeps them), and the next text gets a picture that reads the file again
    // when it is first drawn. A font made from a picture in
    // memory keeps that picture.
    std::shared_ptr<Picture> atlas() const;
    size_t glyphCount() const { return glyphs_.size(); }
    // The glyph of a character code, or null when the font has none.
    const BitmapGlyph* glyph(uint32_t code) const;
    // Pen adjustment between two successive characters (0 when the pair is not kerned).
    int kerning(uint32_t first, uint32_t second) const;

  private:
    int size_ = 0, lineHeight_ = 0, base_ = 0;
    std::string face_;
    std::shared_ptr<Picture> atlas_;  // null for a font read from a file
    std::string atlasFile_;
    int atlasWidth_ = 0, atlasHeight_ = 0;
    mutable std::weak_ptr<Picture> sharedAtlas_;
    std::vector<BitmapGlyph> ascii_;  // codes 0..127 by index (id 0 marks a gap)
    std::map<uint32_t, BitmapGlyph> glyphs_;
    std::map<uint64_t, int> kerning_;
};

// The fonts registered by id, for the whole process.
class BitmapFonts {
  public:
    // With debug on, registrations and characters missing from a font are logged as information.
    static void setDebug(bool enabled);
    static bool debug();
    // Loads the descriptor and registers the font under `id`, replacing one of the same id.
    // False, with a log line, when it cannot be read.
    static bool loadFont(const std::string& id, const std::filesystem::path& descriptorFile);
    static void registerFont(const std::string& id, std::shared_ptr<BitmapFont> font);
    // The font registered under `id`, or null.
    static std::shared_ptr<BitmapFont> find(const std::string& id);
    static void unregisterAll();
};

}  // namespace platform
