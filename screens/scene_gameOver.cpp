/*
 * Shows the result of a finished game and offers what can follow it: play again, share,
 * leaderboard, definition or menu. create takes the session out of the request, builds the parts
 * in their final places, records the game and then hides most of what it built. onShow starts the
 * entrance, which brings the hidden parts back by timers and transitions under the screen's scope,
 * and schedules the share picture. The button row's releases and the back key lead to the next
 * scene; hide clears the shared particle system, and destroy waits for the picture's write before
 * removing its file.
 */
#include "screens/scene_gameOver.h"

#include <algorithm>
#include <cmath>

#include "game/particleTypes.h"
#include "game/randomLetterBackgroundChooser.h"
#include "lib/tarnwickLib.h"
#include "lib/twk_dataVault.h"
#include "lib/twk_easingFunctions.h"
#include "platform/bitmap_font.h"
#include "platform/files.h"
#include "platform/image.h"
#include "platform/particles.h"
#include "platform/runtime.h"
#include "screens/sceneRequests.h"
#include "screens/screenKit.h"
#include "services/twk_socialShareHelper.h"
#include "ui/twk_image.h"

namespace screens {

namespace {

constexpr double kButtonSize = 110;
constexpr double kIconSize = 66;
constexpr double kTile = 70;
// The tile's 70 plus a gap of 10. buildWordSection's 5 + 35 is half the gap plus half a tile, so
// these numbers have to change together.
constexpr double kTilePitch = 80;
constexpr double kDefinitionButtonSize = 50;
constexpr double kStarSize = 100;
// Leaves 2 between neighbouring stars of 100.
constexpr double kStarPitch = 102;
const std::vector<double> kSeparatorColor = {60, 60, 60, 100};
const char* kScreen = "scene_gameOver";

// A number from a record that came from disk: finite and not below zero, else 0.
double storedScore(const nlohmann::json& record, const char* key) {
    if (!record.is_object()) {
        return 0;
    }
    const auto found = record.find(key);
    if (found == record.end() || !found->is_number()) {
        return 0;
    }
    const double value = found->get<double>();
    // Turns NaN, infinities and negative numbers into 0, so a damaged record can neither appear as
    // the personal best nor spoil the comparison with the new score.
    return std::isfinite(value) && value > 0 ? value : 0;
}

// Returns a reference, either into the vault's own data or to a shared null value when the mode
// has no record. Read it at once rather than keeping it, since a later change to the vault's data
// can invalidate it. storedScore accepts the null and gives 0.
const nlohmann::json& modeRecord(const lib::twk_dataVault& stats, const std::string& modeId) {
    static const nlohmann::json none;
    const auto modes = stats.data.find("gameModes");
    if (modes == stats.data.end() || !modes->is_object()) {
        return none;
    }
    const auto mode = modes->find(modeId);
    return mode == modes->end() ? none : *mode;
}

// The mode id with its first letter raised: "classic" -> "Classic".
std::string capitalised(std::string id) {
    if (!id.empty() && id[0] >= 'a' && id[0] <= 'z') {
        id[0] = static_cast<char>(id[0] - 'a' + 'A');
    }
    return id;
}

std::string number(double value) {
    return tarnwickLib::numberToString(value);
}

}  // namespace

scene_gameOver::scene_gameOver(const screenContext& context)
    : screenBase({.context = &context, .offersBackKey = true}) {}

scene_gameOver::~scene_gameOver() = default;

// The order of the build calls matters because the parts are measured against each other. The
// stars are placed from the word section's bounds, the score from the bounds of the stars and the
// position of the button row, and the score's particles from the score text. Hiding comes last,
// after these measurements.
void scene_gameOver::create(const platform::SceneEvent& event) {
    const screenContext& c = context();
    services::appServices& s = c.services;
    // The request is copied, so the screen can go on using its mode and leaderboard after the
    // event is gone. Without a request the member keeps its default, and the check on the session
    // below decides whether the screen can open.
    if (const gameOverRequest* request = requestOf<gameOverRequest>(event)) {
        request_ = *request;
    }
    game_ = request_.session;
    if (!game_) {
        throw std::invalid_argument(std::string(kScreen) + " needs a finished game");
    }
    modeId_ = game_->modeId();
    // Decides more than the share button: the backdrop, the rendered picture and the removal of
    // its file in destroy depend on it as well.
    sharing_ = services::twk_socialShareHelper::isAppStoreSupported(c.globals.selectedAppStoreId);
    gameService_ = s.twk_gameNetwork->isAppStoreSupported();
    const bool forceNew = request_.forceNewHighScore;

    // Top offset and background.
    top_ = topOffset(70);
    addBackgroundImage(kit::skinImage(c, "gameBackground.png"));

    // Particles, in a layer right above the background.
    platform::ParticleSystem& particles = platform::ParticleSystem::shared();
    // The particle system is shared by the whole program, so what is switched on here is switched
    // off again in hide.
    particles.setAutoUpdate(true);
    for (const char* type : {"gameOverStarFlare", "circularFlare", "ring"}) {
        s.particleTypes->registerWith(particles, type);
    }
    particleLayer_ = std::make_shared<platform::Group>();
    particleLayer_->name = "particleLayer";
    view().insert(particleLayer_);

    // The button row (menu, share, leaderboard, play) at the bottom; from the top down, "You
    // could have made" with the puzzle word and its other words, the stars below it, then the
    // score and the personal best, with their particles.
    buildButtonRow();
    buildWordSection();
    buildStars();
    // Has to come before recordStatistics. It compares the score with the stored high score, and
    // once this game is in the statistics the comparison could no longer tell that the record is
    // new.
    buildScore(forceNew);
    startScoreEffects();
    // The game into the statistics, its scores to the game service and the achievements, once.
    recordStatistics();
    // The share picture is rendered once the entrance has played (or at the first share,
    // if that comes sooner): encoding it takes several frames' time, which would stall the fade.
    // Its backdrop is made now, so it is the picture the time up decoded ahead.
    if (sharing_) {
        shareBackdrop_ = std::make_shared<platform::Image>(
            platform::Image::Options{kit::skinImage(c, "shareSnapshotImage.png"), 500, 500, {}});
    }
    hideForEntrance();
}

// Hides each part in the way its entrance undoes: alpha 0 for parts that fadeIn brings to 1,
// isVisible false for parts that growIn switches on. A part hidden the other way round could stay
// unseen. The separators and the line about other words are not touched, so they show from the
// start.
void scene_gameOver::hideForEntrance() {
    // Measured while visible above; the entrance brings each part in.
    for (auto* text : {&couldHaveMade_, &nextStar_, &scoreLabel_, &scoreText_, &personalBest_}) {
        (*text)->alpha = 0;
    }
    // Exists only when buildScore found a new best or was told to show one.
    if (newText_) {
        newText_->isVisible = false;
    }
    for (auto& tile : tiles_) {
        tile->view->isVisible = false;
    }
    if (definitionButton_) {
        definitionButton_->view->isVisible = false;
    }
    for (size_t i = 0; i < stars_.size(); ++i) {
        // Earned stars come first in the row and arrive by growIn; the gray ones after them arrive
        // by fadeIn. With two stars earned, indexes 0 and 1 are made invisible and index 2 gets
        // alpha 0.
        if (static_cast<int>(i) < starsEarned_) {
            stars_[i]->isVisible = false;
        } else {
            stars_[i]->alpha = 0;
        }
    }
}

// Collects the pictures, particle images and fonts that the build methods use, so they can be
// decoded before the screen opens. It takes the context as an argument and reads no member of the
// screen. A picture added to a build method should be added here too, or it misses the early
// decoding.
platform::PicturesAhead::Options scene_gameOver::picturesAhead(const screenContext& c) {
    const res::Globals& g = c.globals;
    platform::PicturesAhead::Options o;
    o.runtime = &c.runtime;
    // The word's tiles take one of the four colours at random; the buttons the others.
    std::vector<std::string> files = {
        "gameBackground.png",   "letterTile_yellow.png", "icon_menu.png", "icon_share.png",
        "icon_leaderboard.png", "icon_play.png",         "icon_book.png", "star_gold.png",
        "star_gray.png",        "shareSnapshotImage.png"};
    for (const char* tile : game::randomLetterBackgroundChooser::letterTileImageFilenames) {
        files.emplace_back(tile);
    }
    for (const std::string& file : files) {
        o.files.push_back(kit::skinImage(c, file));
    }
    if (c.services.particleTypes) {
        for (const char* type : {"gameOverStarFlare", "circularFlare", "ring"}) {
            if (const game::particleTypeEntry* entry = c.services.particleTypes->find(type)) {
                // A round glow's or ring's profile is read as its picture is decoded.
                (entry->options.radialPicture ? o.radialPictures : o.files)
                    .push_back(entry->options.imagePath);
            }
        }
    }
    // A skin without a large font falls back to its medium one, and the same id then stands in the
    // list twice. sharePicturePixels uses the same fallback to find the atlas.
    const res::BitmapFontIds& ids = g.selectedSkin.bitmapFonts.defaultNormal.fontId;
    o.fonts = {ids.large.value_or(ids.medium), ids.medium,
               g.selectedSkin.bitmapFonts.letterTile.fontId.medium};
    return o;
}

// Translates a catalogue key into the name its entry carries, which is the name the emitters need.
// A key the catalogue doesn't know is passed on unchanged.
std::string scene_gameOver::particleType(const std::string& key) const {
    const game::particleTypeEntry* entry = context().services.particleTypes->find(key);
    return entry != nullptr ? entry->name : key;
}

// Builds two to four buttons, depending on whether the store supports sharing and the game
// service. Menu and play are present in every case, which keeps the count at two or more and the
// divisor n - 1 of the gap above zero.
void scene_gameOver::buildButtonRow() {
    const screenContext& c = context();
    struct buttonLook {
        const char* id;
        const char* tile;
        const char* icon;
    };
    std::vector<buttonLook> looks = {{"menu", "letterTile_red.png", "icon_menu.png"}};
    if (sharing_) {
        looks.push_back({"share", "letterTile_blue.png", "icon_share.png"});
    }
    if (gameService_) {
        looks.push_back({"leaderboard", "letterTile_yellow.png", "icon_leaderboard.png"});
    }
    looks.push_back({"play", "letterTile_green.png", "icon_play.png"});

    buttonRow_ = std::make_shared<platform::Group>();
    buttonRow_->name = "buttonRow";
    buttonRow_->setX(static_cast<float>(c.globals.actualContentCenterX));
    view().insert(buttonRow_);
    const double span = c.runtime.contentWidth() - 80;
    buttonRow_->insert(kit::separator(340, 1, kSeparatorColor, 0, 0));
    const double n = static_cast<double>(looks.size());
    // Spreads the buttons so that the outer ones touch both ends of the span. With a content width
    // of 640 the span is 560: four buttons get a gap of (560 - 440) / 3 = 40 and centres at -225,
    // -75, 75 and 225, while two get a gap of 340 and centres at -225 and 225.
    const double gap = (span - kButtonSize * n) / (n - 1);
    for (size_t i = 0; i < looks.size(); ++i) {
        auto o =
            kit::tileButton(c, looks[i].id, looks[i].tile, looks[i].icon, kButtonSize, kIconSize);
        o.parentView = buttonRow_;
        o.x = -span / 2 + kButtonSize / 2 + static_cast<double>(i) * (kButtonSize + gap);
        o.y = 80;
        if (std::string(looks[i].id) == "play") {
            o.iconImageXOffset = kIconSize / 10;
        }
        o.onRelease = [this](const ui::twk_widget_actionButton::Event& e) { onRelease(e); };
        buttons_.push_back(std::make_unique<ui::twk_widget_actionButton>(o));
    }
    const platform::Bounds bounds = buttonRow_->contentBounds();
    // The height can be measured only once the buttons are in the group. The separator lies at the
    // group's origin with the buttons below it, so subtracting the height and 20 leaves a margin
    // of about 20 under the row.
    buttonRow_->setY(static_cast<float>(c.runtime.contentHeight() - bounds.height() - 20));
    // Hidden after the measurement above, which needs them visible; runEntrance brings them back
    // one by one.
    for (auto& button : buttons_) {
        button->setVisibility(false);
    }
}

// Takes the number of words besides the puzzle word itself: 1 gives "or 1 other word.", 3 gives
// "or 3 other words."
std::string scene_gameOver::otherWordsText(int others) {
    return "or " + std::to_string(others) + (others == 1 ? " other word." : " other words.");
}

// Lays the section out around its own origin: heading at 0, tiles centred at 64, then the optional
// line about other words and the separator. The stars are placed from this section's measured
// height, so whatever is added here moves them down.
void scene_gameOver::buildWordSection() {
    const screenContext& c = context();
    const res::Globals& g = c.globals;
    wordSection_ = std::make_shared<platform::Group>();
    wordSection_->name = "wordSection";
    wordSection_->setPosition(static_cast<float>(g.actualContentCenterX),
                              static_cast<float>(top_ + 30));
    view().insert(wordSection_);
    const auto accent = kit::accentColor(c);
    couldHaveMade_ = kit::makeText(
        c,
        {.text = "You could have made", .fontSize = 32, .color = accent, .name = "couldHaveMade"});
    wordSection_->insert(couldHaveMade_);

    const nlohmann::json& entry = game_->wordEntry();
    // An entry without a usable word gives an empty string. The section then has no tiles and,
    // because of the check on tiles_ further down, no definition button.
    const std::string word =
        entry.is_object() && entry.contains("word") && entry["word"].is_string()
            ? entry["word"].get<std::string>()
            : std::string();
    const size_t n = word.size();
    // The centre of the first tile, chosen so that the row is centred on 0. Seven letters start at
    // -80 * 3 = -240 and end at 240; six start at -40 - 2 * 80 = -200 and end at 200. The integer
    // division n / 2 drops the middle tile of an odd count. For an empty word the value goes
    // unused.
    const double first = n % 2 == 0 ? -(5 + 35) - (static_cast<double>(n / 2) - 1) * kTilePitch
                                    : -kTilePitch * static_cast<double>(n / 2);
    // Picked once, before the loop, so the tiles of a word share one colour.
    const std::string tileImage = kit::skinImage(c, game::randomLetterBackgroundChooser().get());
    const res::BitmapFontIds& tileFont = g.selectedSkin.bitmapFonts.letterTile.fontId;
    for (size_t i = 0; i < n; ++i) {
        ui::twk_widget_button::Options o;
        o.parentView = wordSection_;
        o.id = "tile_" + std::to_string(i + 1);
        o.x = first + static_cast<double>(i) * kTilePitch;
        o.y = 64;
        o.width = kTile;
        o.height = kTile;
        o.label = std::string(1, word[i]);
        o.fontId = tileFont.medium;
        o.fontSize = 46;
        o.defaultAppearance.imageFile = tileImage;
        o.bitmapTextDefaults = &g.defaultBitmapTextOptions;
        tiles_.push_back(std::make_unique<ui::twk_widget_button>(o));
    }

    // The words of the same length its letters make, the word itself among them.
    const size_t anagrams = game_->findAnagrams(*c.services.anagramFinder).size();
    double separatorY = 64 + 70;
    // The count includes the puzzle word, so two is the first count with something to tell: three
    // anagrams read "or 2 other words." The extra line moves the separator from 134 to 154.
    if (anagrams >= 2) {
        otherWords_ = kit::makeText(c, {.text = otherWordsText(static_cast<int>(anagrams) - 1),
                                        .y = 64 + 70,
                                        .fontSize = 24,
                                        .color = accent,
                                        .name = "otherWords"});
        wordSection_->insert(otherWords_);
        separatorY += 20;
    }
    wordSection_->insert(kit::separator(340, 1, kSeparatorColor, 0, separatorY));

    // Having tiles already proves that the entry is an object with a non-empty word, so only the
    // definition's presence, type and content remain to be checked.
    if (!tiles_.empty() && entry.contains("definition") && entry["definition"].is_string() &&
        !entry["definition"].get<std::string>().empty()) {
        // At the end of the heading's line, clear of the word's tiles below it (a word of seven
        // letters leaves no room beside its last tile).
        auto o = kit::tileButton(c, "definition", "letterTile_blue.png", "icon_book.png",
                                 kDefinitionButtonSize, kDefinitionButtonSize / 2);
        o.parentView = wordSection_;
        // contentBounds is in content coordinates while the button's x is relative to the section,
        // hence the subtraction. With the heading ending at 480 and the section at 320, the centre
        // is 480 - 320 + 16 + 25 = 201, which leaves 16 between the text and the button's edge.
        o.x = couldHaveMade_->contentBounds().xMax - wordSection_->x() + 16 +
              kDefinitionButtonSize / 2;
        o.y = -2;
        o.onRelease = [this](const ui::twk_widget_actionButton::Event& e) { onRelease(e); };
        definitionButton_ = std::make_unique<ui::twk_widget_actionButton>(o);
    }
}

void scene_gameOver::buildStars() {
    const screenContext& c = context();
    const platform::Bounds words = wordSection_->contentBounds();
    starSection_ = std::make_shared<platform::Group>();
    starSection_->name = "starSection";
    // The word section's origin, plus its height, plus 56.
    starSection_->setPosition(static_cast<float>(c.globals.actualContentCenterX),
                              wordSection_->y() + words.height() + 56);
    view().insert(starSection_);
    // A mode without stars still gets the row, with three gray stars, and its missing next star is
    // expressed as -1 below.
    const bool hasStars = game_->gameMode().hasStars();
    // Clamped because the number is compared with positions in a row of exactly three. runEntrance
    // starts an emitter for each star up to this number, and only those are created here.
    starsEarned_ = hasStars ? std::clamp(game_->getStarsEarned(), 0, 3) : 0;
    platform::ParticleSystem& particles = platform::ParticleSystem::shared();
    for (int i = 1; i <= 3; ++i) {
        const bool gold = i <= starsEarned_;
        const float x = static_cast<float>((i - 2) * kStarPitch);
        if (gold) {
            const std::string name = "STAR" + std::to_string(i);
            // Emitters are found by name in the shared system, so one left under this name is
            // dropped before the new one is made.
            particles.deleteEmitter(name);
            auto emitter = particles.createEmitter(name, {.x = x, .y = 0, .loop = false});
            particles.attach(name, particleType("gameOverStarFlare"), 1, 99999, 0);
            // Inserted before the star's picture, so the flare is drawn behind it. It isn't
            // started here; runEntrance does that when the star has landed.
            starSection_->insert(emitter);
        }
        auto star = std::make_shared<platform::Image>(
            platform::Image::Options{kit::skinImage(c, gold ? "star_gold.png" : "star_gray.png"),
                                     static_cast<float>(kStarSize),
                                     static_cast<float>(kStarSize),
                                     {}});
        star->name = std::string(gold ? "starGold" : "starGray") + std::to_string(i);
        star->setPosition(x, 0);
        starSection_->insert(star);
        stars_.push_back(star);
    }
    // A negative value means there is no further star to reach, either because the mode has none
    // or because the session reports none, and selects the closing praise instead of a number.
    const double next = hasStars ? game_->getScoreForNextStar() : -1;
    nextStar_ = kit::makeText(
        c, {.text = next < 0 ? std::string("ABSOLUTELY AMAZING!") : "Next star at " + number(next),
            .y = 74,
            .fontSize = 22,
            .color = kit::accentColor(c),
            .name = "nextStar"});
    starSection_->insert(nextStar_);
    starSection_->insert(kit::separator(340, 1, kSeparatorColor, 0, 74 + 26));
}

void scene_gameOver::buildScore(bool forceNew) {
    const screenContext& c = context();
    const auto accent = kit::accentColor(c);
    const double score = game_->getScore();
    const double stored =
        storedScore(modeRecord(*c.services.appStatsDataVault, modeId_), "highScore");
    // The best is worked out here because the game isn't recorded yet. With 120 stored, a score of
    // 150 shows "New" and a best of 150, while a score of 90 shows a best of 120.
    const double best = std::max(score, stored);
    scoreSection_ = std::make_shared<platform::Group>();
    scoreSection_->name = "scoreSection";
    scoreSection_->setX(static_cast<float>(c.globals.actualContentCenterX));
    view().insert(scoreSection_);
    scoreLabel_ =
        kit::makeText(c, {.text = "Score", .fontSize = 42, .color = accent, .name = "scoreLabel"});
    scoreText_ = kit::makeText(c, {.text = number(score),
                                   .y = 90,
                                   .fontSize = 128,
                                   .large = true,
                                   .color = accent,
                                   .name = "scoreValue"});
    scoreSection_->insert(scoreLabel_);
    scoreSection_->insert(scoreText_);
    // The best sits at 166, or at 198 when the "New" text takes the place at 158 above it.
    double bestY = 90 + 76;
    // An equal score doesn't count as new; forceNew shows the text whatever the numbers say.
    if (score > stored || forceNew) {
        newText_ = kit::makeText(
            c, {.text = "New", .y = 90 + 68, .fontSize = 30, .color = accent, .name = "newBest"});
        ui::twk_bitmapText::IdleAnimation idle;
        idle.startAtOnce = true;
        idle.perCharacter = true;
        idle.moveRangeY = 10;
        idle.cycleTime = 250;
        newText_->setIdleAnimation(c.runtime, idle);
        scoreSection_->insert(newText_);
        bestY = 90 + 68 + 40;
    }
    personalBest_ = kit::makeText(c, {.text = "Personal Best: " + number(best),
                                      .y = bestY,
                                      .fontSize = 32,
                                      .color = accent,
                                      .name = "personalBest"});
    scoreSection_->insert(personalBest_);

    // Into the gap between the stars and the button row.
    const platform::Bounds starBounds = starSection_->contentBounds();
    const platform::Bounds rowBounds = buttonRow_->contentBounds();
    // The separator is 1 thick and centred on the row's origin, so its upper edge is half a unit
    // higher.
    const float rowTop = buttonRow_->y() - 0.5f;
    const float height = scoreSection_->contentBounds().height();
    (void)rowBounds;
    // Starts at the middle of the gap and moves up by 0.45 of the height rather than half, since
    // the label sits on the section's origin and a little of it reaches above. With the stars
    // ending at 420, the row starting at 800 and a height of 240, y is 420 + 190 - 108 = 502.
    scoreSection_->setY(starBounds.yMax + (rowTop - starBounds.yMax) / 2 - 0.45f * height);
}

void scene_gameOver::startScoreEffects() {
    platform::ParticleSystem& particles = platform::ParticleSystem::shared();
    // The score text and the particle layer belong to different groups, so the text's origin is
    // taken through content coordinates into the layer's own. This needs the score section in its
    // final place, as buildScore leaves it.
    const platform::Point at = scoreText_->localToContent(0, 0);
    const platform::Point local = particleLayer_->contentToLocal(at.x, at.y);
    struct effect {
        const char* name;
        bool loop;
        const char* type;
        double rate;
        double durationMs;
    };
    for (const effect& e : {effect{"highScoreEmitter1", false, "circularFlare", 1, 999999},
                            effect{"highScoreEmitter2", true, "ring", 0.6, 5000}}) {
        particles.deleteEmitter(e.name);
        auto emitter =
            particles.createEmitter(e.name, {.x = local.x, .y = local.y, .loop = e.loop});
        particles.attach(e.name, particleType(e.type), e.rate, e.durationMs, 0);
        particleLayer_->insert(emitter);
        particles.start(e.name);
    }
}

void scene_gameOver::recordStatistics() {
    kit::endOfGameStep(context()).record(*game_, request_.game.leaderboardId);
}

// Called by the timer set in onShow and by share, whichever comes first; the flag turns the later
// call into a no-op. A second run would find no backdrop, as the first one gives it up at the end.
void scene_gameOver::renderSharePicture() {
    if (!sharing_ || sharePictureRendered_) {
        return;
    }
    sharePictureRendered_ = true;
    const screenContext& c = context();
    const float cx = static_cast<float>(c.globals.actualContentCenterX);
    const float cy = static_cast<float>(c.globals.actualContentCenterY);
    const std::vector<double> white = {255, 255, 255, 255};
    // Not inserted into the view, so the player doesn't see it; it exists only to be drawn into
    // the file and goes when this method returns.
    auto picture = std::make_shared<platform::Group>();
    shareBackdrop_->setPosition(cx, cy);
    picture->insert(shareBackdrop_);
    picture->insert(kit::makeText(c, {.text = number(game_->getScore()),
                                      .x = cx,
                                      .y = cy,
                                      .fontSize = 96,
                                      .large = true,
                                      .color = white}));
    picture->insert(kit::makeText(c, {.text = capitalised(modeId_),
                                      .x = cx,
                                      .y = cy + 120,
                                      .fontSize = 36,
                                      .large = true,
                                      .color = white}));
    picture->insert(kit::makeText(
        c,
        {.text = "Mode", .x = cx, .y = cy + 152, .fontSize = 20, .large = true, .color = white}));
    // Encoded and written off the frame; sharing waits for it.
    sharePictureWritten_ =
        ui::twk_image::saveInBackground(*picture, {.fileName = std::string(kShareFileName),
                                                   .baseDir = platform::Directory::Temporary,
                                                   .isFullResolution = true,
                                                   .files = &c.files,
                                                   .runtime = &c.runtime});
    // Drawn: the pixels go again (the window draws from its textures).
    for (const auto& pixels : sharePicturePixels()) {
        pixels->releasePixels();
    }
    // Has to follow the loop above: sharePicturePixels finds the backdrop's pixels through this
    // pointer and would leave them out once it is empty.
    shareBackdrop_.reset();
}

// The pictures whose pixels are needed to draw the share picture: the backdrop and the atlas of
// the large font its texts use. onShow has them decoded again before the drawing, and
// renderSharePicture releases them after it, so both must work from the same list.
std::vector<std::shared_ptr<platform::Picture>> scene_gameOver::sharePicturePixels() const {
    std::vector<std::shared_ptr<platform::Picture>> out;
    // Empty when sharing isn't supported, and again after the picture has been rendered.
    if (shareBackdrop_ && shareBackdrop_->picture()) {
        out.push_back(shareBackdrop_->picture());
    }
    const res::BitmapFontIds& ids = context().globals.selectedSkin.bitmapFonts.defaultNormal.fontId;
    if (const auto font = platform::BitmapFonts::find(ids.large.value_or(ids.medium))) {
        if (auto atlas = font->atlas()) {
            out.push_back(std::move(atlas));
        }
    }
    return out;
}

void scene_gameOver::onShow(const platform::SceneEvent& event) {
    // The event arrives for more than one phase; waiting for Did keeps the entrance and the
    // prompts from starting before the screen is fully shown.
    if (event.phase != platform::ScenePhase::Did) {
        return;
    }
    // The screen holds what it shows; pictures declared ahead and not shown go.
    request_.picturesAhead.reset();
    // The rating prompt is asked for first, then the banner; each visit asks for the banner again
    // (an interstitial may have taken it down).
    context().services.rateAppUpsellController->requestUpsell();
    if (context().globals.isAdEnabled && context().services.adsManager) {
        context().services.adsManager->showAd("banner", {.x = 0, .y = 0});
    }
    runEntrance();
    if (sharing_) {
        // Decoded again off the frame while the entrance plays, once the window has surely made
        // its textures of them (which frees the pixels).
        context().runtime.timers().after(scope(), kSharePictureAtMs / 2, [this] {
            for (const auto& pixels : sharePicturePixels()) {
                pixels->decodeAgainAhead(context().runtime.aheadDecoder());
            }
        });
    }
    // Set whether or not the store supports sharing, because renderSharePicture checks that
    // itself. It comes at twice the delay of the decoding above, which gives the pixels time to be
    // ready.
    context().runtime.timers().after(scope(), kSharePictureAtMs, [this] { renderSharePicture(); });
}

// Expects the object at alpha 0 and in its final place. The optional move runs from an offset back
// to that place: -50 lets the score drop in from above, 50 lets the personal best rise from below,
// and 0 leaves out the move. Fade and move start together but may last differently, as for the
// heading with 100 and 300 ms.
void scene_gameOver::fadeIn(const std::shared_ptr<platform::DisplayObject>& object, double atMs,
                            double timeMs, float fromDy, double moveMs) {
    platform::Transitions& t = context().runtime.transitions();
    platform::TransitionOptions fade;
    fade.alpha = 1;
    fade.timeMs = timeMs;
    fade.delayMs = atMs;
    t.to(scope(), object, fade);
    if (fromDy != 0) {
        platform::TransitionOptions move;
        move.y = fromDy;
        move.delta = true;
        move.timeMs = moveMs;
        move.delayMs = atMs;
        t.from(scope(), object, move);
    }
}

// Keeps the object invisible until its time, then animates from the given scale to the scale it
// already has. 0.01 makes it grow, 3 makes it shrink into place, and outBack overshoots slightly
// before settling. The optional callback runs when the animation is complete.
void scene_gameOver::growIn(const std::shared_ptr<platform::DisplayObject>& object, double atMs,
                            float fromScale, double timeMs, std::function<void()> then) {
    // The timer holds a weak pointer, so a pending entrance doesn't keep an object alive and does
    // nothing if it is gone.
    context().runtime.timers().after(
        scope(), atMs, [this, weak = std::weak_ptr(object), fromScale, timeMs, then]() {
            auto target = weak.lock();
            if (!target) {
                return;
            }
            target->isVisible = true;
            target->alpha = 1;
            platform::TransitionOptions grow;
            grow.xScale = fromScale;
            grow.yScale = fromScale;
            grow.timeMs = timeMs;
            grow.easing = platform::easing::outBack;
            if (then) {
                grow.onComplete = [then](platform::DisplayObject&) { then(); };
            }
            context().runtime.transitions().from(scope(), target, grow);
        });
}

// Sets the whole timeline at once, with times counted from this call in ms: heading at 0, score
// and best at 200, tiles between 300 and 500, "New" at 400, stars at 500, 900 and 1300, and the
// next-star line at 1400. Moving the stars means moving that last line too if it is to stay behind
// them.
void scene_gameOver::runEntrance() {
    platform::Runtime& runtime = context().runtime;
    platform::Random& random = runtime.random();
    fadeIn(couldHaveMade_, 0, 100, 100, 300);
    for (auto& tile : tiles_) {
        std::shared_ptr<platform::DisplayObject> view = tile->view;
        const double at = 300 + random.range(1, 200);
        const double bobDelay = random.range(50, 800);
        const double bobTime = 3000 - random.range(200, 800);
        // The random sign lets some tiles set off upwards and others downwards; with the random
        // delay and duration it keeps the letters from bobbing in step.
        const double amplitude = random.range(0, 1) == 0 ? 6 : -6;
        growIn(view, at, 0.01f, 220,
               [this, weak = std::weak_ptr(view), bobDelay, bobTime, amplitude] {
                   auto target = weak.lock();
                   if (!target) {
                       return;
                   }
                   platform::TransitionOptions bob;
                   // The change asked for is 0, so the tile has no new resting place; the swing
                   // comes from the sine easing and its amplitude. It repeats until the scope
                   // ends.
                   bob.y = 0;
                   bob.delta = true;
                   bob.timeMs = bobTime;
                   bob.delayMs = bobDelay;
                   bob.iterations = -1;
                   bob.easing = twk_easingFunctions::sin(1, amplitude);
                   context().runtime.transitions().to(scope(), target, bob);
               });
    }
    if (definitionButton_) {
        growIn(definitionButton_->view, 500, 0.01f, 220);
    }
    platform::ParticleSystem& particles = platform::ParticleSystem::shared();
    for (int i = 1; i <= 3; ++i) {
        const double at = 500 + 400 * (i - 1);
        std::shared_ptr<platform::DisplayObject> star = stars_[static_cast<size_t>(i - 1)];
        if (i <= starsEarned_) {
            runtime.timers().after(scope(), at, [this] { kit::playSound(context(), "earnStar"); });
            // The flare waits for the end of the 100 ms shrink, so it bursts when the star lands.
            // Capturing the reference is valid after this method returns, because it refers to the
            // shared system and not to a local object.
            growIn(star, at, 3, 100,
                   [&particles, i] { particles.start("STAR" + std::to_string(i)); });
        } else {
            runtime.timers().after(scope(), at, [this] { kit::playSound(context(), "noStar"); });
            fadeIn(star, at, 250);
        }
    }
    fadeIn(nextStar_, 1400, 250);
    fadeIn(scoreLabel_, 200, 250, -50, 250);
    fadeIn(scoreText_, 200, 250, -50, 250);
    if (newText_) {
        growIn(newText_, 400, 0.01f, 150);
    }
    fadeIn(personalBest_, 200, 250, 50, 250);
    for (auto& button : buttons_) {
        const bool isPlay = button->id == "play";
        std::shared_ptr<platform::DisplayObject> view = button->view;
        // The play button alone goes on to pulse. The pulse starts from the completion callback
        // because it changes the same scale as the growth and would compete with it if both ran
        // together.
        growIn(view, random.range(1, 200), 0.1f, 150, [this, isPlay, weak = std::weak_ptr(view)] {
            auto target = weak.lock();
            if (!isPlay || !target) {
                return;
            }
            platform::TransitionOptions pulse;
            pulse.xScale = 0.1f;
            pulse.yScale = 0.1f;
            pulse.delta = true;
            pulse.timeMs = 3000;
            pulse.iterations = -1;
            pulse.easing = twk_easingFunctions::sin(1, 0.05);
            context().runtime.transitions().to(scope(), target, pulse);
        });
    }
}

// One handler for the button row and the definition button, told apart by id. Play and menu leave
// the screen, so they disable their button against a second press; the others stay usable because
// the player remains here.
void scene_gameOver::onRelease(const ui::twk_widget_actionButton::Event& event) {
    const screenContext& c = context();
    ui::twk_widget_actionButton* button = event.target;
    const std::string id = button->id;
    if (id == "play") {
        kit::playSound(c, "menuTransition");
        button->setEnabled(false);
        startGame(c, request_.game.modeId);
    } else if (id == "leaderboard") {
        kit::playSound(c, "menuTransition");
        // Sent before the board is opened, so that it can include this game. Both calls take the
        // leaderboard from the request rather than from the session.
        c.services.twk_gameNetwork->setHighScore({.leaderboardId = request_.game.leaderboardId,
                                                  .value = game_->getScore(),
                                                  .gameId = game_->gameId()});
        c.services.twk_gameNetwork->showLeaderboards(
            {.leaderboardId = request_.game.leaderboardId});
    } else if (id == "share") {
        kit::playSound(c, "menuTransition");
        share();
    } else if (id == "menu") {
        button->setEnabled(false);
        leave();
    } else if (id == "definition") {
        openDefinition();
    }
}

void scene_gameOver::openDefinition() {
    const screenContext& c = context();
    // Destroys an open popover before the next one is built. The assignment alone would build the
    // new one first, and two would exist in the same view for a moment.
    definition_.reset();
    definition_ = std::make_unique<game::wordDefinitionPopover>(
        game::wordDefinitionPopoverOptions{.parentView = viewPtr(),
                                           .wordEntry = game_->wordEntry(),
                                           .globals = &c.globals,
                                           .atlas = c.services.dictionaryAtlas.get(),
                                           .runtime = &c.runtime,
                                           .scenes = &c.scenes});
}

// Shared by the menu button and the back key, which is why the guard sits here and not only on the
// button.
void scene_gameOver::leave() {
    // Once: a second press before the move begins neither counts another request nor moves.
    if (leaving_) {
        return;
    }
    leaving_ = true;
    const screenContext& c = context();
    kit::playSound(c, "menuTransition");
    // The controller counts the request and decides whether its interstitial is due now.
    services::twk_crossPromotionController& promotion = *c.services.twk_crossPromotionController;
    // The order of the test matters: requestUpsell counts a request, and the short circuit keeps
    // it from being called on a store without support.
    if (promotion.isAppStoreSupported() && promotion.requestUpsell()) {
        kit::gotoScene(c, "scene_interstitialCrossPromotion", {{"nextScene", "scene_mainMenu"}});
        return;
    }
    kit::gotoScene(c, "scene_mainMenu");
}

// Blocks until the background write has finished and returns at once when none was started. An
// empty result means success; a failure is logged and the caller carries on.
void scene_gameOver::waitForSharePicture() {
    if (!sharePictureWritten_.valid()) {
        return;
    }
    const std::string failure = sharePictureWritten_.get();
    if (!failure.empty()) {
        tarnwickLib::printError(failure, kScreen, "renderSharePicture");
    }
}

// Pressing share before the timer has fired renders the picture here, so that press waits for the
// drawing and the write. Later presses reuse the file already written.
void scene_gameOver::share() {
    renderSharePicture();
    waitForSharePicture();
    const screenContext& c = context();
    const std::string store = c.globals.selectedAppStoreId;
    std::vector<services::ShareImage> images = {{kShareFileName, platform::Directory::Temporary}};
    std::vector<std::string> urls = {c.globals.urls.appLandingPage};
    // On iOS the popover is a member, because it must outlive this call while the player chooses.
    // Elsewhere a local helper hands the content over directly.
    if (store == "iOS") {
        sharePopover_.reset();
        sharePopover_ = std::make_unique<services::twk_sharePopover>(
            services::twk_sharePopover::Options{.parentView = viewPtr(),
                                                .appStoreId = store,
                                                .message = kShareMessage,
                                                .image = images,
                                                .url = urls,
                                                .native = &c.native,
                                                .files = &c.files,
                                                .globals = &c.globals,
                                                .scenes = &c.scenes,
                                                .runtime = &c.runtime});
        return;
    }
    services::twk_socialShareHelper helper({.native = &c.native, .files = &c.files});
    helper.shareToSocial(
        {.appStoreId = store, .message = kShareMessage, .image = images, .url = urls});
}

// Does the same as the menu button and reports the key as handled.
bool scene_gameOver::onBackKeyPressed(const platform::KeyEvent&) {
    leave();
    return true;
}

void scene_gameOver::hide(const platform::SceneEvent& event) {
    // Before the next scene is built, so its own emitters are not cleared.
    if (event.phase == platform::ScenePhase::Will) {
        platform::ParticleSystem& particles = platform::ParticleSystem::shared();
        particles.setAutoUpdate(false);
        // Clears the shared system as a whole, the star and score emitters included, not just what
        // this screen can name.
        particles.clear();
    }
}

void scene_gameOver::destroy(const platform::SceneEvent&) {
    // Comes before the removal: a write still running could put the file back afterwards, and it
    // works with the context's files and runtime, which it was given by pointer.
    waitForSharePicture();
    if (sharing_ && context().files.exists(kShareFileName, platform::Directory::Temporary) &&
        context().files.removeFileAt(
            context().files.pathFor(kShareFileName, platform::Directory::Temporary))) {
        tarnwickLib::printInfo("Share snapshot file removed.", kScreen, "destroy");
    }
}

}  // namespace screens
