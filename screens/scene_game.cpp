/*
 * Plays one game on screen, from the "PLAY!" text to the main menu or the game over. The content
 * is measured first, then the session, the board and the hidden controls are built before the
 * screen shows, and only after that are frames, keys and system events connected. The session
 * decides on words, skips and time, and the screen turns its answers into sounds, texts and board
 * animations. Two flags steer the flow: paused_ holds the clock and play input, and leaving_ lets
 * only one departure through. Clock, keys and timers live in playScope_, animations in scope(),
 * which lasts longer.
 */
#include "screens/scene_game.h"

#include <SDL_events.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "game/dictionaryAtlas.h"
#include "lib/tarnwickLib.h"
#include "lib/twk_dataVault.h"
#include "lib/twk_soundController.h"
#include "platform/easing.h"
#include "platform/image.h"
#include "platform/keys.h"
#include "platform/particles.h"
#include "platform/runtime.h"
#include "platform/scenes.h"
#include "screens/sceneRequests.h"
#include "screens/scene_gameOver.h"
#include "screens/screenKit.h"

namespace screens {

namespace {

constexpr const char* kFile = "scene_game";

// Called while the base class is being initialised, so a null context throws before any part of
// the screen is constructed.
const screenContext* requireContext(const scene_gameOptions& options) {
    if (options.context == nullptr) {
        throw std::invalid_argument("the game screen needs its context");
    }
    return options.context;
}

}  // namespace

scene_game::scene_game(scene_gameOptions options)
    : screenBase({.context = requireContext(options), .offersBackKey = true}), options_(options) {}

scene_game::~scene_game() = default;

// The first three values are on a 0 to 255 scale, as the fontColor options here take them. A
// platform::Color wants 0 to 1, so build divides them by 255 for the separator.
std::vector<double> scene_game::accent() const {
    const auto& c = context().globals.selectedSkin.bitmapFonts.defaultNormal.accentColorRGB;
    return {static_cast<double>(c[0]), static_cast<double>(c[1]), static_cast<double>(c[2]),
            static_cast<double>(c[3])};
}

const std::string& scene_game::fontId(textSize size) const {
    // A skin without the large or extra large font draws with its medium one.
    const auto& ids = context().globals.selectedSkin.bitmapFonts.defaultNormal.fontId;
    switch (size) {
        case textSize::large:
            return ids.large ? *ids.large : ids.medium;
        case textSize::extraLarge:
            return ids.extraLarge ? *ids.extraLarge : ids.medium;
        case textSize::medium:
            break;
    }
    return ids.medium;
}

void scene_game::playSound(const std::string& id) const {
    context().services.twk_soundController->playSound(id);
}

// The three measures must be set before build and the later texts, which place everything by them.
// The centre is half the content, so a centre of 360 by 640 gives 720 by 1280.
void scene_game::create(const platform::SceneEvent&) {
    const res::Globals& globals = context().globals;
    top_ = topOffset();
    width_ = 2 * globals.actualContentCenterX;
    height_ = 2 * globals.actualContentCenterY;
    addBackgroundImage(globals.selectedSkin.paths.images + "gameBackground.png");
}

// The Will phase only builds. The clock and the input start in the other phase, so no playing time
// passes and no key counts while the screen is still coming in.
void scene_game::onShow(const platform::SceneEvent& event) {
    if (event.phase == platform::ScenePhase::Will) {
        build(event);
    } else {
        beginStarting();
    }
}

// Makes a button for the play group but does not show it: its alpha stays 0 until beginPlay slides
// it in. The x given is its resting place, which beginPlay names again as the target of the slide,
// so the two must agree.
std::shared_ptr<ui::twk_widget_actionButton> scene_game::makeButton(
    const std::string& id, const std::string& label, double x, const std::string& icon,
    double iconSize, double iconYOffset, std::function<void()> onRelease) {
    const res::Globals& globals = context().globals;
    ui::twk_widget_actionButton::Options o;
    o.parentView = playGroup_;
    o.id = id;
    o.x = x;
    o.y = top_ + 65;
    o.width = 80;
    o.height = 110;
    o.label = label;
    o.fontId = fontId(textSize::medium);
    o.fontSize = kit::kMinimumFontSize;
    o.labelYOffset = 42;
    o.bitmapTextDefaults = &globals.defaultBitmapTextOptions;
    o.textDefaults = &globals.defaultTextOptions;
    o.defaultAppearance.backgroundImage.file = globals.paths.images + "transparent.png";
    o.defaultAppearance.iconImage = {.file = globals.selectedSkin.paths.images + icon,
                                     .width = iconSize,
                                     .height = iconSize,
                                     .color = accent(),
                                     .xOffset = 0,
                                     .yOffset = iconYOffset};
    o.defaultAppearance.labelColor = accent();
    o.overAppearance.backgroundImage = {.file = globals.paths.images + "white.png",
                                        .width = std::nullopt,
                                        .height = std::nullopt,
                                        .color = std::vector<double>{120, 120, 120, 150}};
    o.overAppearance.labelColor = accent();
    o.disabledAppearance.labelColor = accent();
    // The callers' handlers take no event, so it is dropped here. The handler is moved into the
    // lambda because the button keeps it longer than this call lasts.
    o.onRelease = [onRelease = std::move(onRelease)](const ui::twk_widget_actionButton::Event&) {
        onRelease();
    };
    auto button = std::make_shared<ui::twk_widget_actionButton>(std::move(o));
    button->view->alpha = 0;
    return button;
}

void scene_game::build(const platform::SceneEvent& event) {
    const res::Globals& globals = context().globals;
    services::appServices& svc = context().services;
    // The particles run on every frame while the game is on.
    platform::ParticleSystem::shared().setAutoUpdate(true);

    // A new game session for the request; zen goes on from the running zen total.
    if (const gameRequest* request = requestOf<gameRequest>(event)) {
        // Copied, because the request is needed long after the event: quit and goToGameOver read
        // it again.
        request_ = *request;
    } else {
        tarnwickLib::printError("opened without a game request; playing classic", kFile, "build");
    }
    if (globals.gameModes.find(request_.modeId) == nullptr) {
        tarnwickLib::printError("unknown game mode \"" + request_.modeId + "\"; playing classic",
                                kFile, "build");
        request_.modeId = "classic";
    }
    const std::string& modeId = request_.modeId;
    // Held by a shared pointer so that the finished session can travel on to the game over and
    // outlive this screen.
    session_ = std::make_shared<game::gameSession>(game::gameSessionOptions{
        .gameModeId = modeId,
        .gameModes = &globals.gameModes,
        .atlas = svc.dictionaryAtlas.get(),
        .startingScore = game::gameSession::carriedOverScore(modeId, svc.appStatsDataVault->data)});

    // The play group, everything in it hidden at first.
    playGroup_ = std::make_shared<platform::Group>();
    playGroup_->name = "playGroup";
    view().insert(playGroup_);
    quit_ = makeButton("quit", "Quit", 50, "icon_exit.png", 70, -14, [this] { quit(); });
    skip_ = makeButton("skip", session_->getSkipsLeftString(), width_ - 50, "icon_skip.png", 60,
                       -18, [this] { onSkip(); });
    const auto bitmapOptions = [&](const std::string& text, textSize size, double points,
                                   double y) {
        ui::twk_bitmapText::Options t =
            ui::twk_bitmapText::Options::fromRecord(globals.defaultBitmapTextOptions);
        t.text = text;
        t.fontId = fontId(size);
        t.fontSize = points;
        t.fontColor = accent();
        t.x = width_ / 2;
        t.y = y;
        return t;
    };
    scoreLabel_ = std::make_shared<ui::twk_bitmapText>(
        bitmapOptions("SCORE", textSize::medium, 34, top_ + 36));
    scoreLabel_->name = "scoreLabel";
    scoreLabel_->alpha = 0;
    // Only prepared here: the text comes in from 40 above at four times its size, one character 40
    // ms after another, when beginPlay calls startInOutAnimation.
    ui::twk_bitmapText::InOutAnimation scoreIn;
    scoreIn.hideBefore = true;
    scoreIn.inStagger = 40;
    scoreIn.inFrom = {.xScale = 4,
                      .yScale = 4,
                      .x = 0,
                      .y = -40,
                      .alpha = 1,
                      .timeMs = 300,
                      .easing = platform::easing::outQuad};
    scoreLabel_->setInOutAnimation(context().runtime, scoreIn);
    playGroup_->insert(scoreLabel_);
    score_ = std::make_shared<ui::twk_bitmapText>(bitmapOptions(
        tarnwickLib::numberToString(session_->getScore()), textSize::large, 78, top_ + 92));
    score_->name = "score";
    score_->alpha = 0;
    playGroup_->insert(score_);
    separator_ = std::make_shared<platform::Rect>(static_cast<float>(width_ - 100), 1.0f);
    const auto a = accent();
    separator_->fillColor =
        platform::Color{static_cast<float>(a[0] / 255), static_cast<float>(a[1] / 255),
                        static_cast<float>(a[2] / 255), 1};
    separator_->setAnchor(0.5f, 0.5f);
    separator_->setPosition(static_cast<float>(width_ / 2), static_cast<float>(top_ + 132));
    separator_->name = "separator";
    separator_->alpha = 0;
    playGroup_->insert(separator_);
    // A zen game gets no bar, so timerBar_ stays null and each later use has to test it first.
    if (!session_->isZen()) {
        timerBar_ = std::make_unique<game::timerBar>(game::timerBarOptions{
            .parentView = playGroup_,
            .left = static_cast<float>(width_ / 2 - 250),
            .y = static_cast<float>(height_ - 50),
            .width = 500,
            .height = 30,
            .startTimeInSeconds = static_cast<double>(session_->gameMode().gameTimeInSeconds),
            .imageFolder = globals.selectedSkin.paths.images,
            .catalogue = svc.particleTypes.get(),
            .particleSystem = nullptr,
            .runtime = &context().runtime});
    }

    // The board.
    game::boardControllerOptions b;
    b.parentView = playGroup_;
    b.stageY = top_ + 198;
    b.pickerX = width_ / 2;
    // The picker sits 20 higher when there is a bar below it: with a height of 1280, pickerY is
    // 940 with the bar and 960 without. The bar must therefore be made before this line.
    b.pickerY = timerBar_ ? (height_ - 50) - 290 : height_ - 320;
    b.pickerRadius = 180;
    b.pickerLetterWidth = b.pickerLetterHeight = 110;
    b.pickerLetterFontSize = 72;
    b.stageLetterWidth = b.stageLetterHeight = 76;
    b.stageLetterSpacingX = 12;
    b.stageLetterFontSize = 52;
    // The board calls judgeWord, which calls back into the board to show the verdict, so the board
    // is re-entered while it is still reporting the word.
    b.onWordEntered = [this](const game::boardWordEnteredEvent& e) { judgeWord(e.word); };
    b.contentCenterX = globals.actualContentCenterX;
    b.imageFolder = globals.selectedSkin.paths.images;
    b.fontId = globals.selectedSkin.bitmapFonts.letterTile.fontId.medium;
    b.bitmapTextDefaults = &globals.defaultBitmapTextOptions;
    b.soundController = svc.twk_soundController.get();
    b.runtime = &context().runtime;
    board_ = std::make_unique<game::boardController>(std::move(b));
}

void scene_game::beginStarting() {
    // The game clock, the keys and the pause events, for as long as the screen is on.
    lastFrameMs_.reset();
    context().runtime.addFrameListener(
        playScope_, [this](const platform::FrameEvent& e) { onFrame(e.timeMs); });
    context().keys.addHandler(playScope_, [this](const platform::KeyEvent& e) { return onKey(e); });
    context().runtime.addFirstInputSink(playScope_, [this](const SDL_Event& e) {
        const bool focusLost =
            e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_LOST;
        // One switch away from the app may bring more than one of these events. No check is needed
        // here, as pause() itself turns down calls that come when it is already paused, outside
        // play or in a zen game.
        if (focusLost || e.type == SDL_APP_WILLENTERBACKGROUND ||
            e.type == SDL_APP_DIDENTERBACKGROUND) {
            pause();
        }
        return false;  // others (the touch dispatcher) see it too
    });

    // Asked for at the start of the game, so that an ad may have loaded by the time goToGameOver
    // wants one. There may be no ads manager, hence the null test.
    services::adsManager* ads = context().services.adsManager.get();
    if (context().globals.isAdEnabled && ads != nullptr) {
        ads->preloadInterstitialAd();
    }
    ui::twk_bitmapText::Options t =
        ui::twk_bitmapText::Options::fromRecord(context().globals.defaultBitmapTextOptions);
    t.text = "PLAY!";
    t.fontId = fontId(textSize::extraLarge);
    t.fontSize = 156;
    t.fontColor = accent();
    t.x = width_ / 2;
    // Centred in the space under top_ and not in the whole height: 1280 high with top_ at 80 gives
    // 680. The time-up and pause texts use the same sum.
    t.y = (height_ - top_) / 2 + top_;
    playText_ = std::make_shared<ui::twk_bitmapText>(t);
    playText_->name = "playText";
    ui::twk_bitmapText::InOutAnimation in;
    in.hideBefore = true;
    in.startAtOnce = true;
    in.inStagger = 40;
    in.inFrom = {.xScale = 0.01,
                 .yScale = 0.01,
                 .x = 0,
                 .y = 0,
                 .alpha = 1,
                 .timeMs = 500,
                 .easing = platform::easing::outQuad};
    playText_->setInOutAnimation(context().runtime, in);
    view().insert(playText_);
    playSound("beginGame");
    // The text and the sound above come in either case; with the countdown skipped, beginPlay
    // removes the text in the same call. The timer is in playScope_, so hiding the screen within
    // that second drops it.
    if (request_.skipCountdown) {
        beginPlay();
    } else {
        context().runtime.timers().after(playScope_, 1000, [this] { beginPlay(); });
    }
}

void scene_game::beginPlay() {
    // The phase test stops a second start. The test of leaving_ covers a quit during the
    // countdown: the timer can still fire until hide cancels its scope, and play must not begin on
    // a screen that is on its way out.
    if (phase() != game::gamePhase::starting || leaving_) {
        return;
    }
    if (playText_) {
        playText_->remove();
        playText_.reset();
    }
    // The first puzzle; the board lays it out scrambled.
    const std::string first = session_->beginPlay();
    platform::Transitions& transitions = context().runtime.transitions();
    // Puts the button outside the edge at once and then lets it travel in; without setX it would
    // start from its resting place and not move. outBack carries it slightly past the target
    // before it settles.
    const auto slideIn = [&](ui::twk_widget_actionButton& button, double fromX, double toX) {
        button.view->alpha = 1;
        button.setX(fromX);
        platform::TransitionOptions o;
        o.x = static_cast<float>(toX);
        o.timeMs = 300;
        o.easing = platform::easing::outBack;
        transitions.to(scope(), button.view, o);
    };
    slideIn(*skip_, width_ + 40, width_ - 50);
    slideIn(*quit_, -40, 50);
    scoreLabel_->alpha = 1;
    scoreLabel_->startInOutAnimation();
    // Score and line only fade in, since build has already put them in their places. The casts
    // give two different types one common type, which the braced list needs.
    for (const std::shared_ptr<platform::DisplayObject>& target :
         {std::static_pointer_cast<platform::DisplayObject>(score_),
          std::static_pointer_cast<platform::DisplayObject>(separator_)}) {
        platform::TransitionOptions o;
        o.alpha = 1;
        o.timeMs = 300;
        transitions.to(scope(), target, o);
    }
    board_->doCreateAnima();
    if (timerBar_) {
        timerBar_->doCreateAnima();
    }
    board_->createWord({.word = game::boardController::scrambleLetters(first)});
}

// Without a session the answer is starting, so the tests for play in onKey and pause fail until
// build has run.
game::gamePhase scene_game::phase() const {
    return session_ ? session_->phase() : game::gamePhase::starting;
}

void scene_game::onFrame(double timeMs) {
    double dt = 0;
    // With no earlier frame the step is 0, so the time spent building is not taken for playing
    // time. Otherwise it is kept between 0 and maxFrameStepMs: were that 100, a stall of 2500 ms
    // would cost the player 100 ms, and a time that went backwards would cost nothing.
    if (lastFrameMs_) {
        dt = std::clamp(timeMs - *lastFrameMs_, 0.0, options_.maxFrameStepMs);
    }
    // Stored before the pause test, so frames go on being noted while paused. The first step after
    // a resume is then one frame long and not as long as the whole pause.
    lastFrameMs_ = timeMs;
    if (paused_ || !session_) {
        return;
    }
    const bool ranOut = session_->advance(dt);
    // ranOut is tested as well, because the phase may already have left play on the very frame in
    // which the time ends.
    if (timerBar_ && (ranOut || phase() == game::gamePhase::play)) {
        timerBar_->updateTime(session_->gameTimeInSeconds());
    }
    if (ranOut) {
        timeUp();
    }
}

// The session alone judges the word and the screen only shows the verdict. A verdict of notInPlay
// gets no sound and no animation, while a wrong word changes neither the score label nor the timer
// bar.
void scene_game::judgeWord(const std::string& word) {
    if (!board_) {
        return;
    }
    const game::wordVerdict verdict = session_->submitWord(word);
    if (verdict.outcome == game::wordVerdict::result::notInPlay) {
        return;
    }
    if (verdict.outcome == game::wordVerdict::result::wrong) {
        playSound("incorrectGuess");
        board_->doIncorrectWord();
        return;
    }
    playSound("correctGuess");
    const game::gameScoreRecord& scored = verdict.score;
    if (scored.gotSpeedBonus) {
        showFloatingText("SPEED BONUS +" + tarnwickLib::numberToString(scored.speedScoreBonus));
    }
    if (timerBar_) {
        timerBar_->addBonusTimeForScore(scored.scoreDelta, scored.additionalTimeInSeconds);
    }
    // Read back from the session and not added up here, so the label cannot drift from the score
    // that is recorded later.
    score_->changeText(tarnwickLib::numberToString(session_->getScore()));
    pulseScore();
    // The board has not been given the session, so the next puzzle reaches it through the verdict.
    board_->doCorrectWord(verdict.nextPuzzle);
}

void scene_game::pulseScore() {
    // A second word may come while the score is still pulsing. Stopping the old steps and going
    // back to the resting scale keeps the new pulse from starting out of a half-stretched one.
    // That resting scale is fontScale(), not 1.
    context().runtime.transitions().cancelAll(*score_);
    const auto s = static_cast<float>(score_->fontScale());
    score_->setScale(s, s);
    pulseStep(0);
}

void scene_game::pulseStep(size_t step) {
    // Height up, width down; height back, width up; width back: each step when the last ends.
    struct Step {
        float x, y;
        double ms;
    };
    static constexpr Step steps[] = {{0.95f, 1.25f, 100}, {1.1f, 1.0f, 100}, {1.0f, 1.0f, 50}};
    // Ends the chain: the last step asks for step 3, which is past the end of the table.
    if (step >= std::size(steps) || !score_) {
        return;
    }
    // The factors multiply the font scale: at 0.5, step 0 goes to 0.475 wide and 0.625 high, step
    // 1 to 0.55 by 0.5 and step 2 back to 0.5 by 0.5, 250 ms in all.
    const auto s = static_cast<float>(score_->fontScale());
    platform::TransitionOptions o;
    o.xScale = s * steps[step].x;
    o.yScale = s * steps[step].y;
    o.timeMs = steps[step].ms;
    o.easing = platform::easing::inSine;
    o.onComplete = [this, step](platform::DisplayObject&) { pulseStep(step + 1); };
    context().runtime.transitions().to(scope(), score_, o);
}

// Each call makes a text of its own and no member holds it, so a later one does not cut an earlier
// one short.
void scene_game::showFloatingText(const std::string& text) {
    ui::twk_bitmapText::Options t =
        ui::twk_bitmapText::Options::fromRecord(context().globals.defaultBitmapTextOptions);
    t.text = text;
    t.fontId = fontId(textSize::medium);
    t.fontSize = 34;
    t.fontColor = accent();
    t.x = width_ / 2;
    t.y = top_ + 198 + 92;
    auto floating = std::make_shared<ui::twk_bitmapText>(t);
    floating->name = "floatingText";
    // The characters come in from 20 above and leave to 20 below, so the text seems to sink
    // through its place; neighbours are 40 ms apart both ways.
    ui::twk_bitmapText::InOutAnimation a;
    a.hideBefore = true;
    a.hideAfter = true;
    a.startAtOnce = true;
    a.removeWhenDone = true;
    a.inStagger = 40;
    a.inFrom = {.xScale = 0.1,
                .yScale = 0.1,
                .x = 0,
                .y = -20,
                .alpha = 0,
                .timeMs = 100,
                .easing = platform::easing::outQuad};
    a.outWait = 200;
    a.outStagger = 40;
    a.outTo = {.xScale = 0.1,
               .yScale = 0.1,
               .x = 0,
               .y = 20,
               .alpha = 0,
               .timeMs = 100,
               .easing = platform::easing::outQuad};
    floating->setInOutAnimation(context().runtime, a);
    // The screen's view draws it; it removes itself when done and goes with the screen.
    view().insert(floating);
}

void scene_game::slideOut(ui::twk_widget_actionButton& button, double x) {
    // Disabled before it moves, so the button is already out of use during the 300 ms of the
    // slide; onSkip tests this flag itself. inBack draws the button back a little before it
    // leaves, the mirror of the slide in.
    button.setEnabled(false);
    platform::TransitionOptions o;
    o.x = static_cast<float>(x);
    o.timeMs = 300;
    o.easing = platform::easing::inBack;
    context().runtime.transitions().to(scope(), button.view, o);
}

void scene_game::onSkip() {
    if (paused_ || !skip_->getIsEnabled()) {
        return;
    }
    // The session decides whether a skip counts. When it refuses, the sound, the label and the
    // board are left alone.
    const game::skipResult skipped = session_->skip();
    if (!skipped.skipped) {
        return;
    }
    playSound("skip");
    // Read after skip(), so the label shows the number left and not the number before.
    skip_->setLabel({.label = session_->getSkipsLeftString()});
    // The word is still skipped below when this was the last skip; only the button goes.
    if (skipped.outOfSkips) {
        slideOut(*skip_, width_ + 40);
    }
    showFloatingText("WORD SKIPPED");
    board_->doSkipWord(skipped.nextPuzzle);
}

// Serves the quit button and the back key. During the countdown or play it leaves for the main
// menu; once the time is up it only shortens the wait for the game over, and no ad is shown on
// that way.
void scene_game::quit() {
    if (leaving_) {
        return;
    }
    if (phase() == game::gamePhase::timeUp) {
        // The game is finished: the game-over screen records it.
        goToGameOver(false);
        return;
    }
    // Set only after the time-up case above, because goToGameOver returns at once when the flag is
    // already set.
    leaving_ = true;
    playSound("quitRound");
    if (session_) {
        // A zen game counts when quit; a timed one is discarded.
        session_->quit();
        // Asked after quit(), which settles whether the game counts. The score is recorded here
        // because this way leads straight to the menu and past the game-over screen.
        if (session_->isFinished()) {
            kit::endOfGameStep(context()).record(*session_, request_.leaderboardId);
        }
    }
    context().scenes.gotoScene("scene_mainMenu", {platform::SceneEffect::Fade, 250, nullptr});
}

void scene_game::timeUp() {
    // Keeps the text, the slide-outs and the timer from being started a second time.
    if (timeUpShown_) {
        return;
    }
    timeUpShown_ = true;
    board_->setEnabled(false);
    // Set to 0 outright, so the bar ends empty whatever value onFrame passed just before.
    if (timerBar_) {
        timerBar_->updateTime(0);
    }

    ui::twk_bitmapText::Options t =
        ui::twk_bitmapText::Options::fromRecord(context().globals.defaultBitmapTextOptions);
    t.text = "TIME'S UP!";
    t.fontId = fontId(textSize::large);
    t.fontSize = 96;
    t.fontColor = accent();
    t.x = width_ / 2;
    t.y = (height_ - top_) / 2 + top_;
    timeUpText_ = std::make_shared<ui::twk_bitmapText>(t);
    timeUpText_->name = "timeUpText";
    timeUpText_->setIdleAnimation(context().runtime, {.startAtOnce = true,
                                                      .restartOnTextChange = false,
                                                      .perCharacter = true,
                                                      .cycleTime = 150,
                                                      .moveRangeX = 2,
                                                      .moveRangeY = 2,
                                                      .scaleRangeX = 0.05,
                                                      .scaleRangeY = 0.05});
    view().insert(timeUpText_);
    // Both scales are relative to the font's own. The text grows from a hundredth of its size in
    // 500 ms; the shrink waits 1500 ms and takes 500, so it ends at 2000 ms, just when the timer
    // below opens the game over. Whoever changes one of these times has to change the others with
    // it.
    const auto s = static_cast<float>(timeUpText_->fontScale());
    platform::TransitionOptions grow;
    grow.xScale = grow.yScale = 0.01f * s;
    grow.timeMs = 500;
    grow.easing = platform::easing::outQuad;
    context().runtime.transitions().from(scope(), timeUpText_, grow);
    platform::TransitionOptions shrink;
    shrink.xScale = shrink.yScale = 0.01f * s;
    shrink.timeMs = 500;
    shrink.delayMs = 1500;
    shrink.easing = platform::easing::outQuad;
    context().runtime.transitions().to(scope(), timeUpText_, shrink);

    playSound("timeUp");
    board_->doDestroyAnima();
    slideOut(*skip_, width_ + 40);
    slideOut(*quit_, -40);
    // The handle is kept so that goToGameOver can cancel the timer when the player goes on sooner
    // with the back key.
    gameOverTimer_ =
        context().runtime.timers().after(playScope_, 2000, [this] { goToGameOver(true); });
    // The game over comes next: its pictures are decoded during the pause, not during its fade.
    gameOverAhead_ =
        std::make_shared<platform::PicturesAhead>(scene_gameOver::picturesAhead(context()));
}

// Both the timer and an early quit end up here, and leaving_ admits whichever comes first. Only
// the timer passes true, so a player who hurries on goes directly to the game over.
void scene_game::goToGameOver(bool throughAd) {
    if (leaving_) {
        return;
    }
    leaving_ = true;
    context().runtime.timers().cancel(gameOverTimer_);
    services::adsManager* ads = context().services.adsManager.get();
    // The session and the pictures are shared and not given away, so this screen keeps its own
    // hold on them while it fades.
    gameOverRequest next{.session = session_, .game = request_, .picturesAhead = gameOverAhead_};
    // The null test has to stand before the call on ads, as the manager may be absent even with
    // ads enabled.
    if (throughAd && context().globals.isAdEnabled && ads != nullptr &&
        ads->areConstraintsMetToShowInterstitialAd()) {
        // The ad screen hands the request on to the game over.
        context().scenes.gotoScene("scene_interstitialAd",
                                   {.effect = platform::SceneEffect::Fade,
                                    .timeMs = kit::kFadeMs,
                                    .params = nlohmann::json{{"nextScene", "scene_gameOver"}},
                                    .request = std::move(next)});
        // next has been moved from at this point, so the call below must not be reached.
        return;
    }
    openGameOver(context(), std::move(next));
}

// Back has its own path, as onKey lets it pass: during a pause the first press resumes and the
// next one quits. Either way the key counts as handled.
bool scene_game::onBackKeyPressed(const platform::KeyEvent&) {
    if (paused_) {
        resume();
        return true;
    }
    quit();
    return true;
}

bool scene_game::onKey(const platform::KeyEvent& event) {
    if (event.keyName == "back") {
        return false;  // the back-key router has it
    }
    if (paused_) {
        // Only a press resumes, but a release is claimed too. As this branch returns before the
        // letter code, the key that ends the pause does not also place a letter.
        if (event.phase == platform::KeyPhase::down) {
            resume();
        }
        return true;
    }
    // Before and after play the keys are not claimed, so they stay free for other handlers.
    if (phase() != game::gamePhase::play || !board_) {
        return false;
    }
    const bool down = event.phase == platform::KeyPhase::down;
    // The cast is needed because std::isalpha is undefined for a negative char. The size test
    // keeps longer key names, such as "space", out of the letter case.
    if (event.keyName.size() == 1 && std::isalpha(static_cast<unsigned char>(event.keyName[0]))) {
        // Press and release are both claimed but only the press acts, so letting go of the key
        // does not move a second letter.
        if (down) {
            board_->moveLetterToStage(event.keyName[0]);
        }
        return true;
    }
    if (event.keyName == "deleteBack") {
        if (down) {
            board_->moveLastStageLetterToPicker();
        }
        return true;
    }
    if (event.keyName == "space") {
        if (down) {
            board_->reshuffleLetters();
        }
        return true;
    }
    return false;
}

void scene_game::pause() {
    // A second pass while paused would read the sound as already off and lose the player's
    // setting, which is why paused_ is tested first. The countdown, the wait after the time is up
    // and zen games are not paused.
    if (paused_ || phase() != game::gamePhase::play || leaving_ || !session_ || session_->isZen()) {
        return;
    }
    paused_ = true;
    board_->setVisible(false);
    board_->setEnabled(false);
    const res::Globals& globals = context().globals;
    pausePanel_ = std::make_shared<platform::Group>();
    pausePanel_->name = "pausePanel";
    auto cover = std::make_shared<platform::Image>(
        platform::Image::Options{globals.selectedSkin.paths.images + "gameBackground.png",
                                 static_cast<float>(globals.magicBackgroundWidth),
                                 static_cast<float>(globals.magicBackgroundHeight),
                                 {}});
    cover->setAnchor(0.5f, 0.5f);
    cover->setPosition(static_cast<float>(globals.actualContentCenterX),
                       static_cast<float>(globals.actualContentCenterY));
    cover->name = "pauseCover";
    context().runtime.coverWindow(playScope_, cover,
                                  static_cast<float>(globals.magicBackgroundWidth),
                                  static_cast<float>(globals.magicBackgroundHeight));
    // A touch on anything of the panel (the cover or a text on it) comes here.
    pausePanel_->touchHandler = [this](const platform::TouchEvent& e) {
        if (e.phase == platform::TouchPhase::Ended) {
            // After this touch's dispatch: the panel goes with the resume.
            context().runtime.runBetweenFrames(playScope_, [this] { resume(); });
        }
        return true;
    };
    // Inserted first, so that it lies beneath the two texts.
    pausePanel_->insert(cover);
    ui::twk_bitmapText::Options t =
        ui::twk_bitmapText::Options::fromRecord(globals.defaultBitmapTextOptions);
    t.text = "PAUSED";
    t.fontId = fontId(textSize::large);
    t.fontSize = 96;
    t.fontColor = accent();
    t.x = width_ / 2;
    t.y = (height_ - top_) / 2 + top_;
    auto label = std::make_shared<ui::twk_bitmapText>(t);
    label->name = "pausedText";
    pausePanel_->insert(label);
    // How to go on, under it.
    t.text = "Tap or press any key to go on";
    t.fontId = fontId(textSize::medium);
    t.fontSize = 36;
    // t still holds the values of the first text, so this puts the hint 100 below it.
    t.y += 100;
    auto hint = std::make_shared<ui::twk_bitmapText>(t);
    hint->name = "pausedHint";
    pausePanel_->insert(hint);
    view().insert(pausePanel_);
    lib::twk_soundController& sounds = *context().services.twk_soundController;
    // Has to be read before the sound is turned off below, since resume puts this value back.
    soundWasEnabled_ = sounds.isSoundEnabled();
    // Sounds already running are stopped channel by channel, up to and including kLastChannel;
    // resume does not start them again.
    for (int channel = 1; channel <= lib::twk_soundController::kLastChannel; ++channel) {
        sounds.stopChannel(channel);
    }
    sounds.setSoundEnabled(false);
    tarnwickLib::printInfo("Game paused", kFile, "pause");
}

void scene_game::resume() {
    // Doing nothing when not paused is what lets hide call this every time. It also keeps
    // soundWasEnabled_ from being applied before a pause has filled it.
    if (!paused_) {
        return;
    }
    paused_ = false;
    if (pausePanel_) {
        pausePanel_->removeSelf();
        pausePanel_.reset();
    }
    if (board_) {
        board_->setVisible(true);
        // Input comes back only while the game is in play; in any other phase the board is shown
        // but stays disabled.
        board_->setEnabled(phase() == game::gamePhase::play);
    }
    context().services.twk_soundController->setSoundEnabled(soundWasEnabled_);
    tarnwickLib::printInfo("Game resumed", kFile, "resume");
}

void scene_game::hide(const platform::SceneEvent& event) {
    if (event.phase != platform::ScenePhase::Will) {
        return;
    }
    // What the screen changed outside itself goes back as it starts to leave: the sound a pause
    // turned off and the shared particle system (before the next screen starts its own). Its
    // clock, keys and timers end with the play scope, while the scene's scope keeps the
    // slide-outs going through the fade. The scene manager takes down the rest with the screen.
    resume();
    // From here no frame, key or system event reaches the screen, and a countdown or time-up timer
    // still waiting is dropped, so neither can open a scene or start play later.
    playScope_.cancelAll();
    platform::ParticleSystem& particles = platform::ParticleSystem::shared();
    // The counterpart of the call in build, which turned the updates on for the length of the
    // game.
    particles.setAutoUpdate(false);
    particles.clear();
}

}  // namespace screens
