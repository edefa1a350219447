/*
 * Builds the screen the player starts from and carries out whatever is pressed there. create lays
 * it out from two ends: the title hangs below top_, while the button rows count up from the bottom
 * edge. Tile buttons share onRelease, which chooses the action by the id create gave them, and the
 * shortcut buttons pass an enum item to onTestButton instead. Both mostly end in a scene change
 * whose parameters name the scene to come back to. picturesAhead runs without a screen and repeats
 * create's choices of pictures, so a change to one belongs in the other too.
 */
#include "screens/scene_mainMenu.h"

#include <iterator>
#include <utility>

#include "lib/tarnwickLib.h"
#include "lib/twk_dataVault.h"
#include "lib/twk_easingFunctions.h"
#include "platform/native.h"
#include "platform/runtime.h"
#include "screens/sceneRequests.h"
#include "screens/screenKit.h"
#include "services/twk_crossPromotionController.h"
#include "ui/twk_image.h"

namespace screens {

namespace {

constexpr double kMenuButtonSize = 110;
constexpr double kMenuIconSize = 66;
constexpr double kPlayIconSize = 56;
constexpr double kLogoSize = 80;
constexpr double kRowPitch = 140;
// The layout is measured in this width around the centre, not in the window's own, so the bottom
// row keeps its gaps when the window is wider.
constexpr double kDesignWidth = 640;

// The store's game-service logo in the shared images folder, or empty.
std::string logoFor(const std::string& store) {
    if (store == "google") {
        return "googlePlayGamesIcon.png";
    }
    if (store == "iOS") {
        return "appleGamesIcon.png";
    }
    if (store == "amazon") {
        return "amazonGamesIcon.png";
    }
    // Both callers test for the empty name and then leave the logo out; the leaderboards and
    // achievements buttons don't depend on it.
    return "";
}

// A missing key and a value of another type both count as false. The type is tested before
// get<bool>, which would throw on, say, the string "true"; with such a value the play button leads
// to the tutorial.
bool optionIsTrue(const lib::twk_dataVault& vault, const char* key) {
    const auto found = vault.data.find(key);
    return found != vault.data.end() && found->is_boolean() && found->get<bool>();
}

// The play button and the game-over play button breathe the same way.
void startPulse(platform::Runtime& runtime, platform::Scope& scope,
                const std::shared_ptr<platform::DisplayObject>& view) {
    // With delta set, the 0.1 is a change relative to the present scale, not a scale to reach. The
    // transition belongs to the scope passed in, which is what ends a pulse that has no last
    // iteration.
    platform::TransitionOptions pulse;
    pulse.xScale = 0.1f;
    pulse.yScale = 0.1f;
    pulse.delta = true;
    pulse.timeMs = 3000;
    pulse.iterations = -1;
    pulse.easing = twk_easingFunctions::sin(1, 0.05);
    runtime.transitions().to(scope, view, pulse);
}

}  // namespace

scene_mainMenu::scene_mainMenu(const screenContext& context)
    : screenBase({.context = &context, .offersBackKey = true}) {}

scene_mainMenu::~scene_mainMenu() = default;

namespace {

// The test menu's buttons, top to bottom, with their labels.
constexpr std::pair<scene_mainMenu::testMenuItem, const char*> kTestMenu[] = {
    {scene_mainMenu::testMenuItem::classicGame, "Classic Game"},
    {scene_mainMenu::testMenuItem::lightningGame, "Lightning Game"},
    {scene_mainMenu::testMenuItem::gameOver, "Game Over"},
    {scene_mainMenu::testMenuItem::rateUpsell, "RATE UPSELL"},
    {scene_mainMenu::testMenuItem::interstitialAd, "INTERSTITIAL AD"},
    {scene_mainMenu::testMenuItem::crossPromotion, "INHOUSE APP UPSELL"},
    {scene_mainMenu::testMenuItem::wordDefinition, "WORD DEFINITION"},
};

}  // namespace

// Built on the first call and kept for the rest of the run, so the reference stays valid. The
// labels come from the same table create makes the buttons from: entry 0 is the label of test_1,
// entry 6 that of test_7.
const std::vector<std::string>& scene_mainMenu::testMenuLabels() {
    static const std::vector<std::string> labels = [] {
        std::vector<std::string> out;
        for (const auto& [item, label] : kTestMenu) {
            out.emplace_back(label);
        }
        return out;
    }();
    return labels;
}

// Collects names and pictures and touches no scene object, so it can run before the menu exists. A
// picture left out here is still found by create, which asks for it by the same skin or shared
// path, but without the head start.
platform::PicturesAhead::Options scene_mainMenu::picturesAhead(const screenContext& c) {
    const res::Globals& g = c.globals;
    platform::PicturesAhead::Options o;
    o.runtime = &c.runtime;
    for (const char* file :
         {"background_mainMenu.png", "letterTile_teal.png", "icon_rateStar.png", "icon_gear.png",
          "icon_statistics.png", "icon_questionMark.png", "icon_play.png"}) {
        o.files.push_back(kit::skinImage(c, file));
    }
    // The same condition that gives create its game-service row, so a store without the service
    // doesn't have three unused pictures decoded. The network pointer is tested first because it
    // is read through here.
    if (c.services.twk_gameNetwork && c.services.twk_gameNetwork->isAppStoreSupported()) {
        o.files.push_back(kit::skinImage(c, "icon_leaderboard.png"));
        o.files.push_back(kit::skinImage(c, "icon_achievement.png"));
        if (const std::string logo = logoFor(g.selectedAppStoreId); !logo.empty()) {
            o.files.push_back(kit::sharedImage(c, logo));
        }
    }
    if (g.enableTestMenu) {
        o.files.push_back(kit::skinImage(c, "letterTile_yellow.png"));
    }
    const res::BitmapFontIds& ids = g.selectedSkin.bitmapFonts.defaultNormal.fontId;
    // The title lines ask for the large font. A skin without one has medium in its place, and the
    // list then names medium twice.
    o.fonts = {ids.large.value_or(ids.medium), ids.medium};
    // The peek image's picture is the cross-promotion's to choose: an image of it made now
    // leaves its picture in the per-file cache for the menu's own (only when the decoder can
    // decode it off the frame).
    if (c.services.twk_crossPromotionController && c.runtime.aheadDecoder().enabled()) {
        // The listener is empty because this image is never put on the screen. It goes out of
        // scope with the block, and what is kept is its picture.
        if (const auto peek = c.services.twk_crossPromotionController->createPeekImage({})) {
            o.pictures.push_back(peek->picture());
        }
    }
    return o;
}

void scene_mainMenu::create(const platform::SceneEvent&) {
    const screenContext& c = context();
    const res::Globals& g = c.globals;
    // The banner at the screen's left edge and top; the manager asks the provider only when it
    // believes no banner is up.
    if (g.isAdEnabled && c.services.adsManager) {
        // Without ads or a manager no banner is requested.
        c.services.adsManager->showAd("banner", {.x = 0, .y = 0});
    }
    services::twk_gameNetwork& network = *c.services.twk_gameNetwork;

    // The banner's height, when ads are on and one is known.
    top_ = topOffset(0);
    // Background.
    addBackgroundImage(kit::skinImage(c, "background_mainMenu.png"));

    // The two anchors of the layout: columns are placed left and right of cx, and rows are counted
    // upwards from height. A taller screen therefore widens the space between title and buttons
    // and leaves the button rows' spacing alone.
    const double cx = g.actualContentCenterX;
    const double height = c.runtime.contentHeight();

    // Title, one word per line, each flying in letter by letter and wobbling.
    const auto words = tarnwickLib::explode(" ", kit::upper(g.appName))
                           .value_or(std::vector<std::string>{kit::upper(g.appName)});
    // The lines stand 108 apart for a font size of 96. A name of two words has its lines at top_ +
    // 140 and top_ + 248. If the name can't be split, the whole of it becomes a single line.
    for (size_t i = 0; i < words.size(); ++i) {
        auto line = kit::makeText(c, {.text = words[i],
                                      .x = cx,
                                      .y = top_ + 140 + 108 * static_cast<double>(i),
                                      .fontSize = 96,
                                      .large = true,
                                      .name = "title" + std::to_string(i + 1)});
        ui::twk_bitmapText::IdleAnimation idle;
        idle.startAtOnce = true;
        idle.restartOnTextChange = true;
        idle.perCharacter = true;
        idle.scaleRangeX = 0.05;
        idle.scaleRangeY = 0.05;
        // The first word has a cycle of its own, so it doesn't wobble in step with the words below
        // it.
        idle.cycleTime = i == 0 ? 300 : 500;
        line->setIdleAnimation(c.runtime, idle);
        ui::twk_bitmapText::InOutAnimation entrance;
        entrance.hideBefore = true;
        entrance.startAtOnce = true;
        entrance.inStagger = 40;
        entrance.inFrom.xScale = 4;
        entrance.inFrom.yScale = 4;
        // Dividing by the font scale makes the offset come out as half the screen height once that
        // scale is applied. At a height of 960 and a scale of 0.5 it is -960, which is 480 on the
        // screen; without the division, lines of different scale would start from different
        // heights.
        entrance.inFrom.y = -(height / 2) / line->fontScale();
        entrance.inFrom.timeMs = 300;
        entrance.inFrom.easing = platform::easing::outQuad;
        line->setInOutAnimation(c.runtime, entrance);
        view().insert(line);
        titleLines_.push_back(line);
    }

    // Buttons, one release handler for all.
    auto make = [&](const std::string& id, const std::string& icon, double iconSize, double x,
                    double y) {
        // The helper captures create's locals by reference and is used inside create alone. The
        // release handler outlives create, so it captures just the screen.
        auto o = kit::tileButton(c, id, "letterTile_teal.png", icon, kMenuButtonSize, iconSize);
        o.parentView = viewPtr();
        o.x = x;
        o.y = y;
        o.onRelease = [this](const ui::twk_widget_actionButton::Event& e) { onRelease(e); };
        // The vector owns the buttons through pointers, so the raw pointer returned here stays
        // good when later buttons make the vector grow. The play button's pointer is used that way
        // at the end of create.
        buttons_.push_back(std::make_unique<ui::twk_widget_actionButton>(o));
        return buttons_.back().get();
    };
    // Layout, bottom up: the bottom row spans the design width minus 80 in equal gaps.
    const double bottomY = height - 85;
    const double span = kDesignWidth - 80;
    // The width left over by four buttons, shared among three gaps: 560 - 440 = 120, so 40 each.
    const double gap = (span - 4 * kMenuButtonSize) / 3;
    const char* bottom[][2] = {{"rate", "icon_rateStar.png"},
                               {"settings", "icon_gear.png"},
                               {"stats", "icon_statistics.png"},
                               {"help", "icon_questionMark.png"}};
    // The y of the topmost row so far. The play button goes one pitch above it, so it moves down
    // by 140 when there is no game-service row: with bottomY at 875 it sits at 595 with the row
    // and at 735 without.
    double highest = bottomY;
    if (network.isAppStoreSupported()) {
        highest = bottomY - kRowPitch;
        make("leaderboards", "icon_leaderboard.png", kMenuIconSize, cx - 130, highest);
        const std::string logo = logoFor(g.selectedAppStoreId);
        if (!logo.empty()) {
            gameServiceLogo_ = std::make_shared<platform::Image>(
                platform::Image::Options{kit::sharedImage(c, logo),
                                         static_cast<float>(kLogoSize),
                                         static_cast<float>(kLogoSize),
                                         {}});
            gameServiceLogo_->name = "gameServiceLogo";
            gameServiceLogo_->setPosition(static_cast<float>(cx), static_cast<float>(highest));
            // The logo looks like a button: a tap opens the game service's own view, its
            // leaderboards, as the leaderboards button does.
            gameServiceLogo_->touchHandler = [this](const platform::TouchEvent& e) {
                // Acts when the finger lifts, but the handler returns true for every phase, so the
                // earlier phases of the touch are taken by the logo as well.
                if (e.phase == platform::TouchPhase::Ended) {
                    kit::playSound(context(), "menuTransition");
                    context().services.twk_gameNetwork->showLeaderboards({.timeScope = "AllTime"});
                }
                return true;
            };
            view().insert(gameServiceLogo_);
        }
        make("achievements", "icon_achievement.png", kMenuIconSize, cx + 130, highest);
    }
    for (int i = 0; i < 4; ++i) {
        // The first centre is half a button in from the left end of the span, and each next one is
        // 150 further: cx - 225, cx - 75, cx + 75 and cx + 225.
        make(bottom[i][0], bottom[i][1], kMenuIconSize,
             cx - span / 2 + kMenuButtonSize / 2 + i * (kMenuButtonSize + gap), bottomY);
    }
    auto* play = make("play", "icon_play.png", kPlayIconSize, cx, highest - kRowPitch);

    // The cross-promotion peek image in the top-left corner, below the banner.
    addPeekImage();

    // The test menu.
    if (g.enableTestMenu) {
        // Buttons 50 high at a pitch of 60, from top_ + 50 down to top_ + 410 for the seventh.
        // They are made after the peek image, whose corner they share.
        for (size_t i = 0; i < std::size(kTestMenu); ++i) {
            ui::twk_widget_button::Options o;
            o.parentView = viewPtr();
            o.id = "test_" + std::to_string(i + 1);
            o.x = 100;
            o.y = top_ + 50 + 60 * static_cast<double>(i);
            o.width = 50;
            o.height = 50;
            o.label = kTestMenu[i].second;
            o.fontSize = 14;
            o.defaultAppearance.imageFile = kit::skinImage(c, "letterTile_yellow.png");
            o.overAppearance.imageFile = kit::skinImage(c, "letterTile_yellow.png");
            o.overAppearance.color = std::vector<double>{190, 190, 190, 128};
            o.bitmapTextDefaults = &g.defaultBitmapTextOptions;
            // The item is copied into the handler, since the loop index is gone by the time the
            // button is released.
            o.onRelease = [this, item = kTestMenu[i].first](const ui::twk_widget_button::Event&) {
                onTestButton(item);
            };
            testButtons_.push_back(std::make_unique<ui::twk_widget_button>(o));
        }
    }

    // The play button breathes while the screen exists.
    startPulse(c.runtime, scope(), play->view);
}

// Needs top_, so create calls it after the banner's height is known. The listener does no more
// than play the sound and is tied to the screen's scope.
void scene_mainMenu::addPeekImage() {
    const screenContext& c = context();
    services::twk_crossPromotionController& promotion = *c.services.twk_crossPromotionController;
    // The controller records the accepted offer and opens the store page after this listener.
    peek_ = promotion.createPeekImage(platform::guarded<const platform::TouchEvent&>(
        [this](const platform::TouchEvent&) { kit::playSound(context(), "menuTransition"); },
        &scope()));
    // The position below means the picture's top-left corner. With a centred anchor its left half
    // would lie off the screen.
    peek_->setAnchor(0, 0);
    peek_->setPosition(0, static_cast<float>(top_));
    // The shape is kept and the longer side becomes 256: a picture of 512 x 256 is shown as 256 x
    // 128.
    ui::twk_image::scaleAspectFit(*peek_, kPeekBounds, kPeekBounds);
    view().insert(peek_);
}

void scene_mainMenu::onShow(const platform::SceneEvent& event) {
    // The event comes for other phases too; waiting for Did keeps the sign-in from starting before
    // the menu is up, and from being asked for more than once per showing.
    if (event.phase != platform::ScenePhase::Did) {
        return;
    }
    // The other stores get no sign-in from this screen. The request is marked as not made by the
    // player.
    if (context().globals.selectedAppStoreId == "google") {
        context().services.twk_gameNetwork->login({.userInitiated = false});
    }
}

// The ids are the ones given to make in create, and an id without a branch here would play the
// sound and do nothing else.
void scene_mainMenu::onRelease(const ui::twk_widget_actionButton::Event& event) {
    const screenContext& c = context();
    ui::twk_widget_actionButton* button = event.target;
    const std::string id = button->id;
    kit::playSound(c, "menuTransition");
    if (id == "play") {
        // Branches that leave the menu disable their button first, so a second tap during the
        // change can't request the scene again. Leaderboards, achievements and rate keep the menu
        // in place, and their buttons stay enabled for the next press.
        button->setEnabled(false);
        // Both ways lead to the mode selection; a player whose stored option isn't true passes
        // through the tutorial first, which is told where to go on and where to go back.
        if (optionIsTrue(*c.services.appOptionsDataVault, "hasViewedClassicTutorial")) {
            kit::gotoScene(c, "scene_selectGameMode");
        } else {
            kit::gotoScene(c, "scene_tutorial",
                           {{"tutorialDescriptorId", "classic"},
                            {"backTargetScene", "scene_mainMenu"},
                            {"continueTargetScene", "scene_selectGameMode"}});
        }
    } else if (id == "leaderboards") {
        c.services.twk_gameNetwork->showLeaderboards({.timeScope = "AllTime"});
    } else if (id == "achievements") {
        c.services.twk_gameNetwork->showAchievements();
    } else if (id == "rate") {
        // Counted as rated (no periodic prompt any more) only once the rating page, or on the
        // desktop the notice with its link, was shown.
        if (c.services.twk_appRater->open()) {
            c.services.rateAppUpsellController->setHasRatedApp(true);
        }
    } else if (id == "settings") {
        button->setEnabled(false);
        kit::gotoScene(c, "scene_settings", {{"backSceneName", "scene_mainMenu"}});
    } else if (id == "stats") {
        button->setEnabled(false);
        kit::gotoScene(c, "scene_stats", {{"backSceneName", "scene_mainMenu"}});
    } else if (id == "help") {
        button->setEnabled(false);
        kit::gotoScene(c, "scene_help");
    }
}

void scene_mainMenu::startGameFromTestMenu(const std::string& modeId) {
    startGame(context(), modeId, {.skipCountdown = true});
}

// A new item needs a row in kTestMenu to get its button and label, and a case here to get its
// action.
void scene_mainMenu::onTestButton(testMenuItem item) {
    const screenContext& c = context();
    switch (item) {
        case testMenuItem::classicGame:
            startGameFromTestMenu("classic");
            return;
        case testMenuItem::lightningGame:
            startGameFromTestMenu("lightning");
            return;
        case testMenuItem::gameOver:
            openSampleGameOver();
            return;
        case testMenuItem::rateUpsell:
            c.services.rateAppUpsellController->forceUpsell();
            return;
        case testMenuItem::interstitialAd:
            kit::gotoScene(c, "scene_interstitialAd", {{"nextScene", "scene_mainMenu"}});
            return;
        case testMenuItem::crossPromotion:
            kit::gotoScene(c, "scene_interstitialCrossPromotion",
                           {{"nextScene", "scene_mainMenu"}});
            return;
        case testMenuItem::wordDefinition:
            openRandomDefinition();
            return;
    }
}

void scene_mainMenu::openSampleGameOver() {
    const screenContext& c = context();
    // A sample finished game: 21 points with "amazing" on the board.
    std::optional<nlohmann::json> entry;
    // If the dictionary doesn't have the word, entry stays empty and the session is still made,
    // without a first puzzle.
    if (auto found =
            c.services.dictionaryAtlas->getWordEntry(game::dictionaryIds::master, "amazing")) {
        entry = std::move(*found);
    }
    // The session is handed plain pointers to the game modes and the dictionary, both of which
    // belong to the context and not to the session.
    auto data = std::make_shared<game::gameSession>(
        game::gameSessionOptions{.gameModeId = "classic",
                                 .gameModes = &c.globals.gameModes,
                                 .atlas = c.services.dictionaryAtlas.get(),
                                 .startingScore = 21,
                                 .firstPuzzleEntry = entry});
    openGameOver(
        c, {.session = std::move(data),
            .game = {.modeId = "classic",
                     .leaderboardId = c.services.twk_gameNetwork->getLeaderboardId({"classic"})},
            .forceNewHighScore = true});
}

void scene_mainMenu::openRandomDefinition() {
    const screenContext& c = context();
    const std::string word = c.services.dictionaryAtlas->getRandomWord("wordListLength7");
    // A word without an entry opens nothing, and the popover opened before it is left as it was.
    if (auto entry = c.services.dictionaryAtlas->getWordEntry("master", word)) {
        // The old popover is destroyed before the new one is built. Assignment alone would
        // construct the new one first, and both would exist in the same parent view for a moment.
        definition_.reset();
        definition_ = std::make_unique<game::wordDefinitionPopover>(
            game::wordDefinitionPopoverOptions{.parentView = viewPtr(),
                                               .wordEntry = *entry,
                                               .globals = &c.globals,
                                               .atlas = c.services.dictionaryAtlas.get(),
                                               .runtime = &c.runtime,
                                               .scenes = &c.scenes});
    }
}

bool scene_mainMenu::onBackKeyPressed(const platform::KeyEvent&) {
    // Quit step, on the stores of Android devices only, where the back key leaves the app: the
    // interstitial first while the offer stands (it leaves when the player moves on), else leave
    // at once. On the other stores the key is taken and nothing happens; closing the window
    // leaves on every store.
    const screenContext& c = context();
    // This comes before the sound, so a key press that does nothing is also silent.
    if (!c.globals.appStoreIds.isAndroid(c.globals.selectedAppStoreId)) {
        return true;
    }
    kit::playSound(c, "menuTransition");
    services::twk_crossPromotionController& promotion = *c.services.twk_crossPromotionController;
    // The offer needs a store the promotion supports and a player who hasn't accepted it. While
    // both hold, each press leads to the interstitial; "quit" is the word that screen takes as
    // leaving the program instead of a scene's name.
    if (promotion.isAppStoreSupported() && !promotion.hasAcceptedOffer()) {
        kit::gotoScene(c, "scene_interstitialCrossPromotion", {{"nextScene", "quit"}});
        return true;
    }
    c.native.exit->requestExit();
    return true;
}

}  // namespace screens
