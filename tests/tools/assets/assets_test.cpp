// Checks the generated resources under BTW_RESOURCE_DIR/assets: every image, sound and bitmap
// font the game loads is there, in its folder, and decodes to what the game expects of it.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <numbers>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

fs::path assetDir() {
    const char* root = std::getenv("BTW_RESOURCE_DIR");
    return fs::path(root ? root : ".") / "assets";
}

const std::string kSkin = "skins/designer/images";
const std::string kShared = "images";
const std::string kPromo = "images/crossPromotion";

struct Size {
    int w, h;
};

enum class Kind { Image, Sound, Font };

struct FontMetrics {
    int size, lineHeight, base, atlas;
    bool kerningSection;
    bool plain;  // white glyphs only, no shadow
};

struct Resource {
    Kind kind;
    std::string folder;
    // An image's or sound's file name without ".png" or ".wav"; a font's id (its descriptor is
    // "font_<id>.json").
    std::string name;
    std::optional<Size> size = {};  // image: the size the game draws it at, where one is fixed
    bool retina = true;             // image: has a "@2x" variant of exactly twice the size
    std::optional<FontMetrics> font = {};
};

const std::string kSoundDir = "sounds";
const std::string kFontDir = "bitmapFonts";

Resource image(const std::string& folder, const std::string& name, std::optional<Size> size = {},
               bool retina = true) {
    return {Kind::Image, folder, name, size, retina};
}

Resource font(const std::string& id, FontMetrics metrics) {
    return {Kind::Font, kFontDir, id, {}, false, metrics};
}
// Every file the game names (images, sounds, bitmap fonts), in the folder it loads it from.
const std::vector<Resource> kResources = {
    // Full-screen backgrounds, drawn at 720 x 1140.
    image(kSkin, "gameBackground", Size{720, 1140}),
    image(kSkin, "background_mainMenu", Size{720, 1140}),
    image(kSkin, "background_selectGameMode", Size{720, 1140}),
    image(kSkin, "background_statistics", Size{720, 1140}),
    image(kSkin, "background_settings", Size{720, 1140}),
    image(kSkin, "background_help", Size{720, 1140}),
    image(kSkin, "background_rules", Size{720, 1140}),
    image(kSkin, "background_tutorial", Size{720, 1140}),
    image(kSkin, "popoverModalBackground", Size{720, 1140}),
    // Board.
    image(kSkin, "letterTile_blue"),
    image(kSkin, "letterTile_teal"),
    image(kSkin, "letterTile_green"),
    image(kSkin, "letterTile_red"),
    image(kSkin, "letterTile_yellow"),
    image(kSkin, "stageLetterBackground"),
    image(kSkin, "verdict_right", Size{160, 160}),
    image(kSkin, "verdict_wrong", Size{160, 160}),
    image(kSkin, "timerBar", Size{500, 30}),
    image(kSkin, "timerBarBackground", Size{500, 30}),
    image(kSkin, "star_gold", Size{100, 100}),
    image(kSkin, "star_gray", Size{100, 100}),
    // Particle images, at the size each particle type draws them.
    image(kSkin, "effect_circularFlare", Size{400, 400}),
    image(kSkin, "effect_ring", Size{512, 512}),
    image(kSkin, "flare", Size{128, 128}),
    // Icons.
    image(kSkin, "icon_achievement"),
    image(kSkin, "icon_back"),
    image(kSkin, "icon_backTriangle"),
    image(kSkin, "icon_forwardTriangle"),
    image(kSkin, "icon_book"),
    image(kSkin, "icon_clock"),
    image(kSkin, "icon_email"),
    image(kSkin, "icon_exit"),
    image(kSkin, "icon_gameController"),
    image(kSkin, "icon_gear"),
    image(kSkin, "icon_leaderboard"),
    image(kSkin, "icon_lightning"),
    image(kSkin, "icon_menu"),
    image(kSkin, "icon_mute"),
    image(kSkin, "icon_unmute"),
    image(kSkin, "icon_play"),
    image(kSkin, "icon_questionMark"),
    image(kSkin, "icon_rateStar"),
    image(kSkin, "icon_share"),
    image(kSkin, "icon_skip"),
    image(kSkin, "icon_smiley"),
    image(kSkin, "icon_statistics"),
    image(kSkin, "icon_thumbsDown"),
    image(kSkin, "icon_thumbsUp"),
    image(kSkin, "icon_x"),
    image(kSkin, "icon_yinyang"),
    image(kSkin, "icon_socialMore", Size{100, 100}),
    // Panels and pictures.
    image(kSkin, "rateAppUpsellPopoverPanel", Size{720, 600}),
    image(kSkin, "shareSnapshotImage", Size{500, 500}),
    image(kSkin, "tutorial_classic_step1", Size{500, 486}),
    image(kSkin, "tutorial_classic_step2", Size{500, 486}),
    image(kSkin, "tutorial_classic_step3", Size{450, 46}),
    image(kSkin, "tutorial_classic_step4", Size{120, 116}),
    image(kSkin, "tutorial_classic_step5", Size{397, 40}),
    // Shared images.
    image(kShared, "splash", Size{720, 1140}),
    image(kShared, "white"),
    image(kShared, "transparent"),
    image(kShared, "transparent-white-alpha-128"),
    image(kShared, "googlePlayGamesIcon", Size{80, 80}),
    image(kShared, "appleGamesIcon", Size{80, 80}),
    image(kShared, "amazonGamesIcon", Size{80, 80}),
    image(kShared, "instagramLogo", Size{100, 100}),
    image(kShared, "facebookLogo", Size{100, 100}),
    image(kShared, "twitterLogo", Size{100, 100}),
    // Cross-promotion.
    image(kPromo, "word-orchard-interstitial-portrait-1", Size{1280, 1920}, false),
    image(kPromo, "word-orchard-interstitial-landscape-1", Size{1920, 1280}, false),
    image(kPromo, "word-orchard-peek-1", Size{512, 512}, false),
    image(kPromo, "icon_close", Size{50, 50}),
    // Sound effects.
    {Kind::Sound, kSoundDir, "beginGame4"},
    {Kind::Sound, kSoundDir, "correctGuess5"},
    {Kind::Sound, kSoundDir, "earnStar"},
    {Kind::Sound, kSoundDir, "incorrectGuess2"},
    {Kind::Sound, kSoundDir, "button_push"},
    {Kind::Sound, kSoundDir, "noStar"},
    {Kind::Sound, kSoundDir, "quitRound"},
    {Kind::Sound, kSoundDir, "skip"},
    {Kind::Sound, kSoundDir, "timeUp2"},
    // Bitmap fonts by id: native size, line height, base, atlas width (and greatest height),
    // kerning section, plain.
    font("defaultNormal_medium", {64, 74, 58, 512, true, true}),
    font("defaultNormal_large", {128, 146, 116, 1024, true, true}),
    font("defaultNormal_extraLarge", {256, 290, 232, 2048, true, true}),
    font("letterTile_medium", {64, 74, 58, 512, false, false}),
};

std::vector<Resource> of(Kind kind) {
    std::vector<Resource> rows;
    std::copy_if(kResources.begin(), kResources.end(), std::back_inserter(rows),
                 [kind](const Resource& r) { return r.kind == kind; });
    return rows;
}

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// The picture as RGBA32, or null when it does not decode.
Surface loadRgba(const fs::path& path) {
    Surface raw(IMG_Load(path.c_str()));
    if (!raw)
        return nullptr;
    return Surface(SDL_ConvertSurfaceFormat(raw.get(), SDL_PIXELFORMAT_RGBA32, 0));
}

const uint8_t* pixel(const SDL_Surface* s, int x, int y) {
    return static_cast<const uint8_t*>(s->pixels) + size_t(y) * s->pitch + size_t(x) * 4;
}

class AssetsTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
        ASSERT_NE(IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG, 0) << IMG_GetError();
    }
    static void TearDownTestSuite() {
        IMG_Quit();
        SDL_Quit();
    }
};

// Many phone GPUs take no texture side over 4,096 pixels.
constexpr int kMaxTextureSide = 4096;

TEST_F(AssetsTest, EveryImageIsInItsFolderAndDecodesAtItsSize) {
    std::set<std::string> seen;
    for (const Resource& c : of(Kind::Image)) {
        SCOPED_TRACE(c.folder + "/" + c.name);
        ASSERT_TRUE(seen.insert(c.folder + "/" + c.name).second) << "listed twice";
        const fs::path base = assetDir() / c.folder / (c.name + ".png");
        Surface img = loadRgba(base);
        ASSERT_TRUE(img) << IMG_GetError();
        EXPECT_GT(img->w, 0);
        if (c.size) {
            EXPECT_EQ(img->w, c.size->w);
            EXPECT_EQ(img->h, c.size->h);
        }
        const fs::path retina = assetDir() / c.folder / (c.name + "@2x.png");
        if (c.retina) {
            Surface big = loadRgba(retina);
            ASSERT_TRUE(big) << IMG_GetError();
            EXPECT_EQ(big->w, 2 * img->w);
            EXPECT_EQ(big->h, 2 * img->h);
            EXPECT_LE(std::max(big->w, big->h), kMaxTextureSide);
        } else {
            EXPECT_FALSE(fs::exists(retina));
        }
    }
}

// An icon whose symbol went missing from its source still renders, as an empty square: each
// icon must show a symbol of reasonable weight, neither empty nor a filled block.
TEST_F(AssetsTest, IconsShowASymbol) {
    int icons = 0;
    for (const Resource& c : of(Kind::Image)) {
        if (c.name.rfind("icon_", 0) != 0)
            continue;
        ++icons;
        SCOPED_TRACE(c.folder + "/" + c.name);
        Surface img = loadRgba(assetDir() / c.folder / (c.name + ".png"));
        ASSERT_TRUE(img);
        int solid = 0;
        for (int y = 0; y < img->h; ++y) {
            for (int x = 0; x < img->w; ++x)
                solid += pixel(img.get(), x, y)[3] >= 128;
        }
        const double share = double(solid) / (img->w * img->h);
        EXPECT_GT(share, 0.05);
        EXPECT_LT(share, 0.85);
    }
    EXPECT_GT(icons, 0);
}

// Full-screen pictures must cover the screen: any transparent pixel would show black behind.
TEST_F(AssetsTest, FullScreenPicturesAreOpaque) {
    for (const Resource& c : of(Kind::Image)) {
        const bool fullScreen = c.name.rfind("background", 0) == 0 || c.name == "gameBackground" ||
                                c.name == "splash" || c.name == "popoverModalBackground" ||
                                c.name == "shareSnapshotImage" ||
                                c.name.rfind("word-orchard-interstitial", 0) == 0;
        if (!fullScreen)
            continue;
        SCOPED_TRACE(c.name);
        Surface img = loadRgba(assetDir() / c.folder / (c.name + ".png"));
        ASSERT_TRUE(img);
        int translucent = 0;
        for (int y = 0; y < img->h; ++y) {
            for (int x = 0; x < img->w; ++x)
                translucent += pixel(img.get(), x, y)[3] != 255;
        }
        EXPECT_EQ(translucent, 0);
    }
}

// The three helper images are used for their exact colour: filled panels, hit areas, pressed
// looks. Every pixel must be the colour, at every scale.
TEST_F(AssetsTest, HelperImagesHaveExactPixels) {
    struct Expect {
        std::string name;
        uint8_t alpha;
        bool checkColour;  // a fully transparent pixel has no colour to speak of
    };
    for (const Expect& e : {Expect{"white", 255, true}, Expect{"transparent", 0, false},
                            Expect{"transparent-white-alpha-128", 128, true}}) {
        for (const std::string suffix : {"", "@2x"}) {
            SCOPED_TRACE(e.name + suffix);
            Surface img = loadRgba(assetDir() / kShared / (e.name + suffix + ".png"));
            ASSERT_TRUE(img);
            int wrong = 0;
            for (int y = 0; y < img->h; ++y) {
                for (int x = 0; x < img->w; ++x) {
                    const uint8_t* p = pixel(img.get(), x, y);
                    const bool colourOk =
                        !e.checkColour || (p[0] == 255 && p[1] == 255 && p[2] == 255);
                    wrong += !(colourOk && p[3] == e.alpha);
                }
            }
            EXPECT_EQ(wrong, 0);
        }
    }
}

// Particles are drawn as squares: their images must fade to nothing before the edge, or the
// square would show. Also they must have something to show in the middle.
TEST_F(AssetsTest, ParticleImagesAreGlowsOnTransparency) {
    for (const std::string name : {"effect_circularFlare", "effect_ring", "flare"}) {
        SCOPED_TRACE(name);
        Surface img = loadRgba(assetDir() / kSkin / (name + ".png"));
        ASSERT_TRUE(img);
        int edge = 0, maxAlpha = 0;
        for (int y = 0; y < img->h; ++y) {
            for (int x = 0; x < img->w; ++x) {
                const int a = pixel(img.get(), x, y)[3];
                maxAlpha = std::max(maxAlpha, a);
                const bool onBorder = x == 0 || y == 0 || x == img->w - 1 || y == img->h - 1;
                if (onBorder)
                    edge = std::max(edge, a);
            }
        }
        EXPECT_LE(edge, 8);
        EXPECT_GE(maxAlpha, 200);
    }
}

// The tutorial's pictures are screenshots of the game: each shows something (no flat colour),
// is opaque but for its rounded corners, and its two densities show the same moment (the @2x
// picture halved is close to the 1x one, which a different puzzle or moment would not be).
TEST_F(AssetsTest, TutorialPicturesShowTheSameMomentOfTheGameAtBothDensities) {
    for (int step = 1; step <= 5; ++step) {
        const std::string name = "tutorial_classic_step" + std::to_string(step);
        SCOPED_TRACE(name);
        Surface small = loadRgba(assetDir() / kSkin / (name + ".png"));
        Surface big = loadRgba(assetDir() / kSkin / (name + "@2x.png"));
        ASSERT_TRUE(small && big);
        ASSERT_EQ(big->w, 2 * small->w);
        double sum = 0, squares = 0, difference = 0;
        int opaque = 0;
        for (int y = 0; y < small->h; ++y) {
            for (int x = 0; x < small->w; ++x) {
                const uint8_t* p = pixel(small.get(), x, y);
                const double luma = 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
                sum += luma;
                squares += luma * luma;
                opaque += p[3] == 255;
                for (int c = 0; c < 3; ++c) {
                    double halved = 0;
                    for (int k = 0; k < 4; ++k)
                        halved += pixel(big.get(), 2 * x + k % 2, 2 * y + k / 2)[c];
                    difference += std::abs(halved / 4 - p[c]);
                }
            }
        }
        const double n = double(small->w) * small->h;
        const double deviation = std::sqrt(std::max(0.0, squares / n - (sum / n) * (sum / n)));
        EXPECT_GT(deviation, 10) << "flat";
        EXPECT_GT(opaque / n, 0.9);
        // Small text is set from another font atlas at each density, so it differs the most;
        // two moments of the same game differ by 13 or more.
        EXPECT_LT(difference / (3 * n), step == 5 ? 12 : 6) << "the densities differ";
    }
}

// ---- sounds -------------------------------------------------------------------------------------

struct Wav {
    int format = 0, channels = 0, rate = 0, bits = 0;
    std::vector<int16_t> samples;
};

// Reads a RIFF WAVE file's format and 16-bit samples; nullopt when it is not one.
std::optional<Wav> readWav(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto u32 = [&](size_t at) {
        return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
               uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
    };
    auto u16 = [&](size_t at) {
        return uint16_t(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8);
    };
    if (bytes.size() < 12 || std::string(bytes.data(), 4) != "RIFF" ||
        std::string(bytes.data() + 8, 4) != "WAVE") {
        return std::nullopt;
    }
    Wav wav;
    bool haveFormat = false, haveData = false;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const std::string id(bytes.data() + at, 4);
        const size_t size = u32(at + 4), body = at + 8;
        if (body + size > bytes.size())
            return std::nullopt;
        if (id == "fmt " && size >= 16) {
            wav.format = u16(body);
            wav.channels = u16(body + 2);
            wav.rate = int(u32(body + 4));
            wav.bits = u16(body + 14);
            if (wav.format == 0xFFFE && size >= 26)
                wav.format = u16(body + 24);  // extensible
            haveFormat = true;
        } else if (id == "data" && haveFormat && wav.bits == 16) {
            for (size_t i = 0; i + 1 < size; i += 2)
                wav.samples.push_back(int16_t(u16(body + i)));
            haveData = true;
        }
        at = body + size + (size & 1);
    }
    if (!haveFormat || !haveData)
        return std::nullopt;
    return wav;
}

TEST_F(AssetsTest, EverySoundIsShortMonoCdQualityAndPeaksBelowFullScale) {
    // -1 dBFS of a 16-bit full scale.
    const double ceiling = 32768.0 * std::pow(10.0, -1.0 / 20);
    std::vector<double> rmsDb;
    for (const Resource& sound : of(Kind::Sound)) {
        SCOPED_TRACE(sound.name);
        auto wav = readWav(assetDir() / sound.folder / (sound.name + ".wav"));
        ASSERT_TRUE(wav) << "not a readable WAV file";
        EXPECT_EQ(wav->format, 1) << "PCM";
        EXPECT_EQ(wav->channels, 1);
        EXPECT_EQ(wav->rate, 44100);
        EXPECT_EQ(wav->bits, 16);
        const double seconds = double(wav->samples.size()) / 44100;
        EXPECT_GT(seconds, 0.01);
        EXPECT_LT(seconds, 1.0);
        double peak = 0, energy = 0;
        for (int16_t s : wav->samples) {
            peak = std::max(peak, std::abs(double(s)));
            energy += double(s) * s;
        }
        EXPECT_LE(peak, ceiling);
        // Phone speakers play little below a few hundred hertz: most of the energy must lie
        // above 250 Hz (two one-pole high-pass passes), or the effect is lost on a phone.
        const double k = 1 / (1 + 2 * std::numbers::pi * 250 / 44100.0);
        std::vector<double> high(wav->samples.begin(), wav->samples.end());
        for (int pass = 0; pass < 2; ++pass) {
            double prevIn = 0, prevOut = 0;
            for (double& v : high) {
                const double out = k * (prevOut + v - prevIn);
                prevIn = v;
                v = prevOut = out;
            }
        }
        double highEnergy = 0;
        for (double v : high)
            highEnergy += v * v;
        EXPECT_GT(10 * std::log10(highEnergy / std::max(energy, 1.0)), -10.0)
            << "too little of it above 250 Hz";
        const double rms = std::sqrt(energy / std::max<size_t>(wav->samples.size(), 1));
        ASSERT_GT(rms, 0) << "silent";
        rmsDb.push_back(20 * std::log10(rms / 32768.0));
    }
    // One loudness: every effect's RMS level lies within 2 dB of the others'.
    const auto [lo, hi] = std::minmax_element(rmsDb.begin(), rmsDb.end());
    EXPECT_LE(*hi - *lo, 2.0);
    EXPECT_GT(*lo, -30.0) << "too quiet to hear over the game";
}

TEST_F(AssetsTest, EverySoundLoadsInTheMixer) {
    ASSERT_EQ(Mix_OpenAudio(44100, AUDIO_S16SYS, 1, 1024), 0) << Mix_GetError();
    for (const Resource& sound : of(Kind::Sound)) {
        SCOPED_TRACE(sound.name);
        const fs::path path = assetDir() / sound.folder / (sound.name + ".wav");
        Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
        ASSERT_NE(chunk, nullptr) << Mix_GetError();
        EXPECT_GT(chunk->alen, 0u);
        Mix_FreeChunk(chunk);
    }
    Mix_CloseAudio();
}

// ---- bitmap fonts -------------------------------------------------------------------------------

nlohmann::json readDescriptor(const std::string& id) {
    std::ifstream in(assetDir() / kFontDir / ("font_" + id + ".json"));
    if (!in)
        return nullptr;
    return nlohmann::json::parse(in, nullptr, false);
}

TEST_F(AssetsTest, EveryFontDescriptorDescribesItsAtlas) {
    for (const Resource& r : of(Kind::Font)) {
        SCOPED_TRACE(r.name);
        const FontMetrics& f = *r.font;
        const nlohmann::json d = readDescriptor(r.name);
        ASSERT_TRUE(d.is_object()) << "missing or not JSON";
        const auto& info = d.at("info");
        const auto& common = d.at("common");
        EXPECT_EQ(info.at("file"), "font_" + r.name + ".png");
        EXPECT_EQ(info.at("size"), f.size);
        EXPECT_EQ(info.at("charsCount"), 95);
        EXPECT_EQ(info.at("kerningsCounts"), 0);
        EXPECT_EQ(info.at("spacing"), 2);
        EXPECT_EQ(info.at("padding"), nlohmann::json::array({0, 0, 0, 0}));
        // How every font was rendered: bold, upright, antialiased, unstretched, ASCII.
        for (const auto& [key, value] : {std::pair<const char*, nlohmann::json>{"bold", 1},
                                         {"italic", 0},
                                         {"charset", ""},
                                         {"unicode", 0},
                                         {"stretchH", 100},
                                         {"smooth", 1},
                                         {"aa", 1}}) {
            EXPECT_EQ(info.at(key), value) << key;
        }
        EXPECT_FALSE(info.at("face").get<std::string>().empty());
        EXPECT_EQ(common.at("lineHeight"), f.lineHeight);
        EXPECT_EQ(common.at("base"), f.base);
        EXPECT_EQ(common.at("scaleW"), f.atlas);
        EXPECT_EQ(common.at("pages"), 1);
        EXPECT_EQ(common.at("packed"), 0);
        EXPECT_EQ(d.contains("kerning"), f.kerningSection);
        if (f.kerningSection) {
            EXPECT_EQ(d.at("kerning"), nlohmann::json::array());
        }

        Surface atlas = loadRgba(assetDir() / kFontDir / info.at("file").get<std::string>());
        ASSERT_TRUE(atlas) << IMG_GetError();
        ASSERT_EQ(atlas->w, f.atlas);
        ASSERT_LE(atlas->h, f.atlas);
        EXPECT_EQ(common.at("scaleH"), atlas->h);
        EXPECT_LE(f.atlas, kMaxTextureSide);

        const auto& chars = d.at("chars");
        ASSERT_EQ(chars.size(), 95u);
        // Which atlas pixels some glyph owns; a pixel owned twice means overlapping glyphs.
        std::vector<uint8_t> owner(size_t(f.atlas) * f.atlas, 0);
        int overlaps = 0;
        int lowestRow = 0;
        for (int i = 0; i < 95; ++i) {
            const auto& c = chars[i];
            const int code = 32 + i;
            SCOPED_TRACE("char " + std::to_string(code));
            ASSERT_EQ(c.at("id"), code) << "characters 32 to 126 in code order";
            EXPECT_EQ(c.at("letter"),
                      code == 32 ? std::string("space") : std::string(1, char(code)));
            EXPECT_EQ(c.at("page"), 0);
            EXPECT_EQ(c.at("chnl"), 0);
            EXPECT_GT(c.at("xadvance").get<int>(), 0);
            const int x = c.at("x"), y = c.at("y"), w = c.at("width"), h = c.at("height");
            if (code == 32) {
                EXPECT_EQ(w, 0);
                EXPECT_EQ(h, 0);
                continue;
            }
            ASSERT_GT(w, 0);
            ASSERT_GT(h, 0);
            ASSERT_GE(x, 0);
            ASSERT_GE(y, 0);
            ASSERT_LE(x + w, f.atlas);
            ASSERT_LE(y + h, atlas->h);
            lowestRow = std::max(lowestRow, y + h);
            int ink = 0;
            for (int yy = y; yy < y + h; ++yy) {
                for (int xx = x; xx < x + w; ++xx) {
                    overlaps += owner[size_t(yy) * f.atlas + xx]++ != 0;
                    ink += pixel(atlas.get(), xx, yy)[3] > 0;
                }
            }
            EXPECT_GT(ink, 0) << "rectangle holds no glyph";
        }
        EXPECT_EQ(overlaps, 0);
        // The atlas is no taller than its glyphs need (rows are rounded up to a multiple of 4).
        EXPECT_LT(atlas->h - lowestRow, 4);
        // Nothing is drawn outside the glyph rectangles.
        int stray = 0;
        for (int yy = 0; yy < atlas->h; ++yy) {
            for (int xx = 0; xx < f.atlas; ++xx) {
                stray +=
                    owner[size_t(yy) * f.atlas + xx] == 0 && pixel(atlas.get(), xx, yy)[3] != 0;
            }
        }
        EXPECT_EQ(stray, 0);
    }
}

// The face is fitted to the line: a capital sits on the baseline, and as far below the top of
// the line as the line reaches below the baseline, so that capitals look centred in the line.
TEST_F(AssetsTest, CapitalsSitOnTheBaselineCentredInTheLine) {
    for (const Resource& r : of(Kind::Font)) {
        const FontMetrics& f = *r.font;
        if (!f.plain)
            continue;
        SCOPED_TRACE(r.name);
        const nlohmann::json d = readDescriptor(r.name);
        ASSERT_TRUE(d.is_object());
        Surface atlas = loadRgba(assetDir() / kFontDir / ("font_" + r.name + ".png"));
        ASSERT_TRUE(atlas);
        for (char letter : std::string("HEIT")) {
            SCOPED_TRACE(std::string(1, letter));
            const auto& c = d.at("chars")[letter - 32];
            const int x = c.at("x"), y = c.at("y"), w = c.at("width"), h = c.at("height");
            int top = -1, bottom = -1;
            for (int yy = 0; yy < h; ++yy) {
                for (int xx = 0; xx < w; ++xx) {
                    if (pixel(atlas.get(), x + xx, y + yy)[3] >= 128) {
                        if (top < 0)
                            top = yy;
                        bottom = yy + 1;
                    }
                }
            }
            ASSERT_GE(top, 0);
            const int yoffset = c.at("yoffset");
            const double tolerance = std::max(1.0, f.size / 64.0);
            EXPECT_NEAR(yoffset + bottom, f.base, tolerance);
            EXPECT_NEAR(yoffset + top, f.lineHeight - f.base, tolerance + 1);
        }
    }
}

// The tile font is the medium font in the tiles' look: the same metrics, glyph by glyph.
TEST_F(AssetsTest, LetterTileFontHasTheMetricsOfTheMediumFont) {
    const nlohmann::json medium = readDescriptor("defaultNormal_medium");
    const nlohmann::json tile = readDescriptor("letterTile_medium");
    ASSERT_TRUE(medium.is_object());
    ASSERT_TRUE(tile.is_object());
    EXPECT_EQ(tile.at("common"), medium.at("common"));
    EXPECT_EQ(tile.at("info").at("size"), medium.at("info").at("size"));
    ASSERT_EQ(tile.at("chars").size(), medium.at("chars").size());
    for (size_t i = 0; i < medium.at("chars").size(); ++i) {
        const auto& a = medium.at("chars")[i];
        const auto& b = tile.at("chars")[i];
        SCOPED_TRACE(a.at("letter").get<std::string>());
        for (const char* key : {"id", "width", "height", "xoffset", "yoffset", "xadvance"}) {
            EXPECT_EQ(a.at(key), b.at(key)) << key;
        }
    }
}

// Plain fonts are white with coverage in alpha, so that a text's colour tints them exactly; the
// tile font draws white letters over a dark soft shadow.
TEST_F(AssetsTest, PlainFontsAreWhiteAndTheTileFontCarriesAShadow) {
    for (const Resource& r : of(Kind::Font)) {
        SCOPED_TRACE(r.name);
        const FontMetrics& f = *r.font;
        Surface atlas = loadRgba(assetDir() / kFontDir / ("font_" + r.name + ".png"));
        ASSERT_TRUE(atlas);
        int tinted = 0, white = 0, shadow = 0;
        for (int y = 0; y < atlas->h; ++y) {
            for (int x = 0; x < atlas->w; ++x) {
                const uint8_t* p = pixel(atlas.get(), x, y);
                if (p[3] == 0)
                    continue;
                const bool isWhite = p[0] == 255 && p[1] == 255 && p[2] == 255;
                tinted += !isWhite;
                white += isWhite && p[3] == 255;
                shadow += p[3] >= 64 && p[0] < 100 && p[1] < 100 && p[2] < 128;
            }
        }
        EXPECT_GT(white, 1000) << "solid white letter bodies";
        if (f.plain) {
            EXPECT_EQ(tinted, 0);
        } else {
            EXPECT_GT(shadow, 1000);
        }
    }
}

TEST_F(AssetsTest, LicenceNoticeNamesTheThirdPartySources) {
    std::ifstream in(assetDir() / "LICENSES.md");
    ASSERT_TRUE(in) << "assets/LICENSES.md missing";
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const char* needle :
         {"League Spartan", "Material Design Icons", "SIL Open Font License"}) {
        EXPECT_NE(text.find(needle), std::string::npos) << needle;
    }
    // The fonts' licence asks for its full text with every copy of what is made from them.
    for (const char* file :
         {"licenses/fonts-league-spartan.txt", "licenses/fonts-materialdesignicons-webfont.txt"}) {
        std::ifstream licence(assetDir() / file);
        const std::string body((std::istreambuf_iterator<char>(licence)),
                               std::istreambuf_iterator<char>());
        EXPECT_NE(body.find("SIL OPEN FONT LICENSE Version 1.1"), std::string::npos) << file;
    }
}

}  // namespace
