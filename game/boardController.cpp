/*
 * Runs a circle of picker tiles and a row of stage slots for one word at a time. A letter is known
 * by its id, its index in word_, and three tiles share that id: picker, ghost and stage tile.
 * Moving a letter cross-fades between them, while stage_, which maps slots to ids with -1 for
 * empty, changes at once. When a full row has landed and held still, onWordEntered gets the word.
 * doCorrectWord(), doIncorrectWord() and doSkipWord() retire the old tiles to shrink away and have
 * createWord() build new ones.
 */
#include "game/boardController.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <stdexcept>

#include "lib/tarnwickLib.h"
#include "lib/twk_easingFunctions.h"
#include "lib/twk_soundController.h"
#include "platform/easing.h"
#include "platform/runtime.h"
#include "res/globals.h"

namespace game {

namespace {

constexpr const char* kFile = "boardController";
// Half of a letter's move: one step to fade out at the old place, one to fade in at the new, 150
// ms together.
constexpr double kStepMs = 75;
// A reshuffle: the tiles draw in to this share of their distance from the circle's centre, then
// spread out to their new places.
constexpr double kShuffleGatherShare = 0.3;
// The gather and the spread run one after the other, so a reshuffle takes 370 ms.
constexpr double kShuffleGatherMs = 130;
constexpr double kShuffleSpreadMs = 240;
// How long the tiles of a cleared stage take to shrink away.
constexpr double kClearMs = 100;
constexpr double kDegreesToRadians = 0.0174532925;
constexpr int kN = boardController::numberOfLetters;

// Called from the constructor's initialiser list, so a missing runtime throws before the
// constructor body has built or inserted a view.
platform::Runtime& requiredRuntime(platform::Runtime* given) {
    if (given == nullptr) {
        throw std::invalid_argument("boardController needs a runtime");
    }
    return *given;
}

lib::twk_soundController* requiredSounds(lib::twk_soundController* given) {
    if (given == nullptr) {
        throw std::invalid_argument("boardController needs its sound controller");
    }
    return given;
}

std::string defaultImageFolder() {
    return res::Paths{}.skins + "designer/images/";
}

}  // namespace

boardController::boardController(boardControllerOptions options)
    : options_(std::move(options)),
      imageFolder_(options_.imageFolder ? *options_.imageFolder : defaultImageFolder()),
      fontId_(options_.fontId ? *options_.fontId : std::string("letterTile_medium")),
      sounds_(requiredSounds(options_.soundController)),
      runtime_(requiredRuntime(options_.runtime)) {
    // -1 marks an empty slot; ids start at 0.
    stage_.fill(-1);
    view_ = std::make_shared<platform::Group>();
    view_->name = "board";
    // The board starts out of sight; doCreateAnima() or setVisible() brings it up.
    view_->alpha = 0;

    const double width = options_.stageLetterWidth;
    const double spacing = options_.stageLetterSpacingX;
    const double pitch = width + spacing;
    const double centreX =
        options_.contentCenterX ? *options_.contentCenterX : runtime_.contentWidth() / 2;
    // x of the leftmost slot, so that the row is centred. With width 80, spacing 10 and centre 320
    // the pitch is 90; seven slots start at 320 - 3 * 90 = 50 and the fourth sits on the centre.
    // An even count would put the middle gap there instead.
    const double firstX = kN % 2 == 1 ? centreX - pitch * (kN / 2)
                                      : centreX - (spacing / 2 + width / 2) - (kN / 2 - 1) * pitch;
    for (int k = 0; k < kN; ++k) {
        stageGrid_[k] = {firstX + k * pitch, options_.stageY};
        auto slot = std::make_shared<platform::Image>(
            platform::Image::Options{imageFolder_ + "stageLetterBackground.png",
                                     static_cast<float>(options_.stageLetterWidth - 10),
                                     static_cast<float>(options_.stageLetterHeight - 10),
                                     {}});
        slot->name = "stageSlot";
        slot->setPosition(static_cast<float>(stageGrid_[k].x), static_cast<float>(options_.stageY));
        view_->insert(slot);
        slotImages_.push_back(std::move(slot));
    }

    const double px = options_.pickerX ? *options_.pickerX : runtime_.contentWidth() / 2;
    const double py = options_.pickerY ? *options_.pickerY : runtime_.contentHeight() / 2;
    pickerCentre_ = {px, py};
    for (int k = 0; k < kN; ++k) {
        // Places on the circle by angle: with radius 100, 0 degrees is (px + 100, py) and 90
        // degrees is (px, py + 100). reshuffleLetters() later permutes pickerGrid_, so its order
        // matches these angles just until then.
        const double a = pickerAnglesInDegrees[k] * kDegreesToRadians;
        pickerGrid_[k] = {px + options_.pickerRadius * std::cos(a),
                          py + options_.pickerRadius * std::sin(a)};
    }

    if (options_.parentView) {
        options_.parentView->insert(view_);
    }
}

boardController::~boardController() {
    destroy();
}

// Builds one tile of a letter without listing it; the caller stores it in the list that matches
// its kind. Ghosts are nine tenths of the picker size and use the empty slot's picture, so they
// mark the place a letter has left.
std::shared_ptr<boardController::Button> boardController::makeTile(Kind kind, int id, char letter,
                                                                   Point at) {
    Button::Options o;
    o.parentView = view_;
    o.id = std::to_string(id + 1);
    o.x = at.x;
    o.y = at.y;
    o.label = std::string(1, letter);
    o.fontId = fontId_;
    o.bitmapTextDefaults = options_.bitmapTextDefaults;
    switch (kind) {
        case Kind::Picker:
            o.width = options_.pickerLetterWidth;
            o.height = options_.pickerLetterHeight;
            o.fontSize = options_.pickerLetterFontSize;
            o.defaultAppearance.imageFile = imageFolder_ + letterTileImageFilename_;
            break;
        case Kind::Ghost:
            o.width = 0.9 * options_.pickerLetterWidth;
            o.height = 0.9 * options_.pickerLetterHeight;
            o.fontSize = 0.9 * options_.pickerLetterFontSize;
            o.defaultAppearance.imageFile = imageFolder_ + "stageLetterBackground.png";
            break;
        case Kind::Stage:
            o.width = options_.stageLetterWidth;
            o.height = options_.stageLetterHeight;
            o.fontSize = options_.stageLetterFontSize;
            o.defaultAppearance.imageFile = imageFolder_ + letterTileImageFilename_;
            break;
    }
    // Fixed at creation: a tile of an earlier word keeps its old number, and onTileReleased()
    // ignores its release. createWord() must therefore raise generation_ before it makes tiles.
    const unsigned generation = generation_;
    o.onRelease = [this, kind, id, generation](const Button::Event&) {
        onTileReleased(kind, id, generation);
    };
    return std::make_shared<Button>(std::move(o));
}

// Replaces the current tiles with new ones for the word, letter i taking id i and the place
// pickerGrid_[i]. A word of the wrong length is refused before anything changes, so the old tiles
// stay. Callers that still animate the old tiles must retire them and call forgetCurrentTiles()
// first, or they are destroyed here in mid-animation.
bool boardController::createWord(const boardCreateWordOptions& options) {
    if (destroyed_) {
        return false;
    }
    if (options.word.size() != static_cast<size_t>(kN)) {
        tarnwickLib::printError("a word of seven letters is needed, not \"" + options.word + "\"",
                                kFile, "createWord");
        return false;
    }
    word_ = options.word;
    // Whatever is still listed belongs to no animation: it goes now.
    for (ButtonList* list : {&picker_, &ghosts_, &stageTiles_}) {
        for (auto& tile : *list) {
            if (tile) {
                tile->destroy();
            }
        }
        list->clear();
    }
    ++generation_;
    stage_.fill(-1);
    ++stageChanges_;
    wordReported_ = false;
    // An incorrect word comes back on the same tile picture; the empty check covers a first word,
    // when none has been chosen yet.
    if (options.chooseNewLetterTileBackground || letterTileImageFilename_.empty()) {
        letterTileImageFilename_ = chooser_.get();
    }
    for (int i = 0; i < kN; ++i) {
        const char letter = word_[static_cast<size_t>(i)];
        auto ghost = makeTile(Kind::Ghost, i, letter, pickerGrid_[i]);
        if (options.popInDelayMs > 0) {
            // Shown with its picker tile's pop.
            ghost->view->alpha = 0;
            // A weak pointer, so the pending timer does not keep a destroyed tile alive.
            const std::weak_ptr<Button> weak = ghost;
            runtime_.timers().after(scope_, options.popInDelayMs, [weak] {
                if (auto g = weak.lock(); g && g->view) {
                    g->view->alpha = 1;
                }
            });
        }
        ghosts_.push_back(std::move(ghost));
        auto picker = makeTile(Kind::Picker, i, letter, pickerGrid_[i]);
        platform::TransitionOptions pop;
        pop.xScale = pop.yScale = 0.01f;
        pop.timeMs = 220;
        pop.delayMs = options.popInDelayMs;
        pop.easing = platform::easing::outBack;
        // Runs from the given scale up to the tile's own, so the tile's normal size need not be
        // known here.
        runtime_.transitions().from(scope_, picker->view, pop);
        picker_.push_back(std::move(picker));
        // Stage tiles exist from the start, hidden at slot i. The slot a letter really takes is
        // known when it moves, and its x is set then.
        auto stageTile = makeTile(Kind::Stage, i, letter, stageGrid_[i]);
        stageTile->setVisibility(false);
        startBobbing(stageTile);
        stageTiles_.push_back(std::move(stageTile));
    }
    return true;
}

void boardController::startBobbing(const std::shared_ptr<Button>& tile) {
    // Between 2200 and 2800 ms, drawn per tile, so that the row does not bob in step.
    const double periodMs = 3000 - static_cast<double>(tarnwickLib::randomInt(200, 800));
    platform::TransitionOptions bob;
    bob.y = 0;
    bob.delta = true;
    bob.timeMs = periodMs;
    bob.iterations = -1;
    bob.easing = twk_easingFunctions::sin(1, 5);
    runtime_.transitions().to(scope_, tile->view, bob);
}

// Puts each letter in a random free place, drawing again while the place is taken. There are as
// many places as letters, so a free one remains for every letter. "CAT" with the draws 3, 3, 1, 2
// gives "ATC": C takes 3, A finds 3 taken and gets 1, T gets 2. The result may equal the word, and
// an empty word gives an empty string.
std::string boardController::scrambleLetters(const std::string& word) {
    const auto n = static_cast<std::int64_t>(word.size());
    std::string result(word.size(), ' ');
    std::vector<bool> taken(word.size(), false);
    for (const char letter : word) {
        size_t position = 0;
        do {
            // Drawn as places 1..n, as the random sequence has always been drawn.
            position = static_cast<size_t>(tarnwickLib::randomInt(1, n) - 1);
        } while (taken[position]);
        taken[position] = true;
        result[position] = letter;
    }
    return result;
}

// The common end of taps and of the two letter moves below. A picker tile sends its letter to the
// row if it is not there yet; a ghost or a stage tile brings it back, so a tap on the empty place
// in the circle also returns the letter. Disabled or destroyed boards and tiles of an earlier
// generation are ignored.
void boardController::onTileReleased(Kind kind, int id, unsigned generation) {
    if (!isEnabled_ || destroyed_ || generation != generation_) {
        return;
    }
    if (sounds_) {
        sounds_->playSound("menuTransition");
    }
    const bool onStage = getStageIndexOfLetterButton(id).has_value();
    if (kind == Kind::Picker) {
        if (!onStage) {
            moveLetterButtonToStage(id);
        }
    } else if (onStage) {
        moveLetterButtonToPicker(id);
    }
}

bool boardController::moveLetterToStage(char letter) {
    if (!isEnabled_ || destroyed_) {
        return false;
    }
    // The comparison is with a capital, so word_ has to hold capitals for a typed letter to match.
    const char wanted = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    for (int id = 0; validId(id); ++id) {
        // Letters already on the row are passed over, so typing the same letter twice takes its
        // second copy, if the word has one.
        if (word_[static_cast<size_t>(id)] == wanted && !getStageIndexOfLetterButton(id)) {
            onTileReleased(Kind::Picker, id, generation_);
            return true;
        }
    }
    return false;
}

bool boardController::moveLastStageLetterToPicker() {
    if (!isEnabled_ || destroyed_) {
        return false;
    }
    // From the right, as letters fill the row from the left: the first id met is the last letter
    // of the word so far.
    for (auto slot = stage_.rbegin(); slot != stage_.rend(); ++slot) {
        if (const int id = *slot; id != -1) {
            onTileReleased(Kind::Stage, id, generation_);
            return true;
        }
    }
    return false;
}

// Deals the places of the letters still in the circle out among those letters. Letters on the row
// keep their places, to which they return. With fewer than two letters free there is nothing to
// exchange and the result is false.
bool boardController::reshuffleLetters() {
    if (!isEnabled_ || destroyed_ || !validId(0)) {
        return false;
    }
    std::vector<int> ids;
    for (int id = 0; validId(id); ++id) {
        if (!getStageIndexOfLetterButton(id)) {
            ids.push_back(id);
        }
    }
    if (ids.size() < 2) {
        return false;
    }
    // A reshuffle during the last one starts from where its tiles are.
    for (const platform::TransitionHandle& move : shuffleMoves_) {
        runtime_.transitions().cancel(move);
    }
    shuffleMoves_.clear();
    std::vector<Point> places;
    for (int id : ids) {
        places.push_back(pickerGrid_[static_cast<size_t>(id)]);
    }
    // Fisher-Yates over the free places.
    for (size_t k = places.size() - 1; k > 0; --k) {
        const auto j = static_cast<size_t>(tarnwickLib::randomInt(0, static_cast<std::int64_t>(k)));
        std::swap(places[k], places[j]);
    }
    for (size_t k = 0; k < ids.size(); ++k) {
        const int id = ids[k];
        // The new place is stored at once, not when the tile arrives. createWord() reads it too,
        // so after a wrong word the letters come back in the shuffled order.
        pickerGrid_[static_cast<size_t>(id)] = places[k];
        // The ghost moves with its picker tile; otherwise it would mark the wrong place once the
        // letter goes to the row.
        for (const ButtonList* list : {&picker_, &ghosts_}) {
            const auto& tile = tileOf(*list, id);
            if (!tile || !tile->view) {
                continue;
            }
            shuffleTile(tile, places[k]);
        }
    }
    return true;
}

void boardController::shuffleTile(const std::shared_ptr<Button>& tile, Point to) {
    // Each tile first draws in towards the circle's centre, the letters bunching up as a hand
    // gathers them, then spreads out to its new place.
    const platform::DisplayObject& view = *tile->view;
    platform::TransitionOptions gather;
    // Measured from where the tile is now, which may be in mid-move. With the centre at 320 a tile
    // at 420 draws in to 320 + 0.3 * 100 = 350.
    gather.x =
        static_cast<float>(pickerCentre_.x + kShuffleGatherShare * (view.x() - pickerCentre_.x));
    gather.y =
        static_cast<float>(pickerCentre_.y + kShuffleGatherShare * (view.y() - pickerCentre_.y));
    gather.timeMs = kShuffleGatherMs;
    gather.easing = platform::easing::inOutQuad;
    const std::weak_ptr<Button> weak = tile;
    gather.onFinish = [this, weak, to] {
        auto t = weak.lock();
        if (!t || !t->view || destroyed_) {
            return;
        }
        platform::TransitionOptions spread;
        spread.x = static_cast<float>(to.x);
        spread.y = static_cast<float>(to.y);
        spread.timeMs = kShuffleSpreadMs;
        spread.easing = platform::easing::outQuad;
        // Listed as well, so that another reshuffle can cancel the second half of the move.
        shuffleMoves_.push_back(runtime_.transitions().to(scope_, t->view, spread));
    };
    shuffleMoves_.push_back(runtime_.transitions().to(scope_, tile->view, gather));
}

// The timers and transitions here are started under scope_, which destroy() cancels; that is what
// lets the callbacks hold a plain this. With no target nothing starts, and onDone is not called.
void boardController::fade(const std::shared_ptr<platform::DisplayObject>& target, float alpha,
                           double timeMs, double delayMs, std::function<void()> onDone) {
    if (!target) {
        return;
    }
    platform::TransitionOptions o;
    o.alpha = alpha;
    o.timeMs = timeMs;
    o.delayMs = delayMs;
    if (onDone) {
        o.onFinish = std::move(onDone);
    }
    runtime_.transitions().to(scope_, target, o);
}

void boardController::shrink(const std::shared_ptr<platform::DisplayObject>& target, float scale,
                             double timeMs, double delayMs, std::function<void()> onDone) {
    if (!target) {
        return;
    }
    platform::TransitionOptions o;
    o.xScale = o.yScale = scale;
    o.timeMs = timeMs;
    o.delayMs = delayMs;
    if (onDone) {
        o.onFinish = std::move(onDone);
    }
    runtime_.transitions().to(scope_, target, o);
}

void boardController::fadeSlot(int slot, float alpha, double timeMs, double delayMs) {
    auto& handle = slotFades_[static_cast<size_t>(slot)];
    // A slot shows one thing at a time: a later fade replaces an earlier one still running.
    if (handle) {
        runtime_.transitions().cancel(handle);
    }
    platform::TransitionOptions o;
    o.alpha = alpha;
    o.timeMs = timeMs;
    o.delayMs = delayMs;
    handle = runtime_.transitions().to(scope_, slotImages_[static_cast<size_t>(slot)], o);
}

// Puts a letter in the first free slot. stage_ changes right away, so a second call for the same
// letter returns false while the tiles are still fading. For the first 75 ms the picker tile and
// the slot picture fade out; then the stage tile, still invisible, jumps to its slot and fades in
// over the next 75 ms.
bool boardController::moveLetterButtonToStage(int letterButtonId) {
    if (!validId(letterButtonId) || getStageIndexOfLetterButton(letterButtonId)) {
        return false;
    }
    const std::optional<int> slot = appendLetterButtonToStage(letterButtonId);
    if (!slot) {
        return false;
    }
    const int k = *slot;
    const auto picker = tileOf(picker_, letterButtonId);
    const auto tile = tileOf(stageTiles_, letterButtonId);
    fade(picker->view, 0, kStepMs);
    fadeSlot(k, 0, kStepMs);
    const std::weak_ptr<Button> weak = tile;
    const double slotX = stageGrid_[static_cast<size_t>(k)].x;
    runtime_.timers().after(scope_, kStepMs, [weak, slotX] {
        if (auto t = weak.lock(); t && t->view) {
            t->setX(slotX);
        }
    });
    // The end of the fade-in is when the row may have become complete, so the check hangs on it
    // and not on the change of stage_.
    fade(tile->view, 1, kStepMs, kStepMs, [this] { checkForFullStage(); });
    return true;
}

// Called whenever a stage tile has finished fading in. The calls for earlier tiles return here, as
// the row is not full or another tile has not landed. holdingFullRow_ keeps a second timer from
// starting during the hold.
void boardController::checkForFullStage() {
    if (!isStageFull() || wordReported_ || holdingFullRow_ || !stageTilesHaveLanded()) {
        return;
    }
    holdingFullRow_ = true;
    // The count, not the word, is compared after the hold: a letter taken off and put back gives
    // the same word but a new count, and its tile may still be fading.
    const unsigned changes = stageChanges_;
    runtime_.timers().after(scope_, fullRowHoldMs, [this, changes] {
        // Cleared first, since checkForFullStage() below would otherwise return at once.
        holdingFullRow_ = false;
        if (changes == stageChanges_) {
            reportStageWord();
        } else {
            // The stage changed during the hold; it may be full and landed again by now.
            checkForFullStage();
        }
    });
}

// Whether the tile of each slot is fully shown and at that slot's x. The exact comparison catches
// a tile whose letter has already been given a new slot while the tile still shows at the old one.
bool boardController::stageTilesHaveLanded() const {
    for (int k = 0; k < kN; ++k) {
        const int id = stage_[static_cast<size_t>(k)];
        if (!validId(id)) {
            return false;
        }
        // The slot gives the id and the id gives the tile: stageTiles_ is in the order of word_,
        // not of the row.
        const auto& tile = tileOf(stageTiles_, id);
        if (!tile || !tile->view || tile->view->alpha < 1 ||
            tile->view->x() != static_cast<float>(stageGrid_[static_cast<size_t>(k)].x)) {
            return false;
        }
    }
    return true;
}

void boardController::reportStageWord() {
    if (!isStageFull() || wordReported_ || destroyed_) {
        return;
    }
    // Set before the callback runs. If the callback calls doIncorrectWord(), that clears the flag
    // for the next try, and setting it afterwards would block the next report.
    wordReported_ = true;
    tarnwickLib::printInfo("Stage is full so a word has been entered.", kFile,
                           "moveLetterButtonToStage");
    if (options_.onWordEntered) {
        // The copy keeps the callback alive for the whole call, even if the handler brings about
        // the end of this controller and its options_.
        auto onWordEntered = options_.onWordEntered;
        onWordEntered(boardWordEnteredEvent{getStageWord()});
    }
}

// The reverse of moveLetterButtonToStage(): the stage tile fades out, then the picker tile fades
// in. The letters to its right close the gap meanwhile.
bool boardController::moveLetterButtonToPicker(int letterButtonId) {
    if (!validId(letterButtonId) || !getStageIndexOfLetterButton(letterButtonId)) {
        return false;
    }
    const auto picker = tileOf(picker_, letterButtonId);
    const auto tile = tileOf(stageTiles_, letterButtonId);
    // Stops the endless bobbing and any fade still running, which would otherwise work against the
    // fade-out below.
    runtime_.transitions().cancelAll(*tile->view);
    // Still from now on, on the row rather than where the bobbing left it.
    tile->setY(options_.stageY);
    removeLetterButtonFromStage(letterButtonId);
    fade(tile->view, 0, kStepMs);
    fade(picker->view, 1, kStepMs, kStepMs);
    return true;
}

// Takes the letter out and closes the gap, returning the slot it had. With stage_ at 4 2 5 0 -1 -1
// -1, removing id 2 gives k = 1 and leaves 4 5 0 -1 -1 -1 -1: the tiles of 5 and 0 move to slots 1
// and 2, and the pictures of slots 3 to 6 fade in.
std::optional<int> boardController::removeLetterButtonFromStage(int letterButtonId) {
    const std::optional<int> found = getStageIndexOfLetterButton(letterButtonId);
    if (!found) {
        return std::nullopt;
    }
    const int k = *found;
    // The word is no longer complete, so a row filled again is reported again, even with the same
    // word.
    wordReported_ = false;
    ++stageChanges_;
    // The letters right of the gap each move one slot left.
    for (int j = k; j + 1 < kN; ++j) {
        stage_[static_cast<size_t>(j)] = stage_[static_cast<size_t>(j + 1)];
        if (stage_[static_cast<size_t>(j)] != -1) {
            moveLetterButtonFromStageToStage(stage_[static_cast<size_t>(j)], j);
        }
    }
    // The loop copies from the right-hand neighbour, which the last slot lacks; on a full row it
    // would keep a second copy of its id.
    stage_.back() = -1;
    for (int j = k; j < kN; ++j) {
        if (stage_[static_cast<size_t>(j)] == -1) {
            fadeSlot(j, 1, 70);
        }
    }
    return k;
}

// Animates one tile to another slot; the caller has already updated stage_. The tile fades out,
// jumps while it is invisible and fades in, and its landing is checked as for a new letter, since
// it may be the last one to settle.
void boardController::moveLetterButtonFromStageToStage(int letterButtonId, int targetStageIndex) {
    if (!validId(letterButtonId) || targetStageIndex < 0 || targetStageIndex >= kN) {
        return;
    }
    const auto tile = tileOf(stageTiles_, letterButtonId);
    fade(tile->view, 0, kStepMs);
    const std::weak_ptr<Button> weak = tile;
    const double slotX = stageGrid_[static_cast<size_t>(targetStageIndex)].x;
    runtime_.timers().after(scope_, kStepMs, [weak, slotX] {
        if (auto t = weak.lock(); t && t->view) {
            t->setX(slotX);
        }
    });
    fade(tile->view, 1, kStepMs, kStepMs, [this] { checkForFullStage(); });
}

// Removal closes gaps, so the first -1 is also the end of the word so far.
std::optional<int> boardController::appendLetterButtonToStage(int letterButtonId) {
    const auto empty = std::find(stage_.begin(), stage_.end(), -1);
    if (empty == stage_.end()) {
        return std::nullopt;
    }
    *empty = letterButtonId;
    ++stageChanges_;
    return static_cast<int>(empty - stage_.begin());
}

std::optional<int> boardController::getStageIndexOfLetterButton(int letterButtonId) const {
    const auto found = std::find(stage_.begin(), stage_.end(), letterButtonId);
    if (found == stage_.end()) {
        return std::nullopt;
    }
    return static_cast<int>(found - stage_.begin());
}

// One character per slot, with a space for an empty one, so the length is that of the row even
// when it is partly filled.
std::string boardController::getStageWord() const {
    std::string word;
    for (const int id : stage_) {
        // The picker tile of a letter is labelled with the letter of its id.
        word += validId(id) ? word_[static_cast<size_t>(id)] : ' ';
    }
    return word;
}

bool boardController::isStageFull() const {
    return std::none_of(stage_.begin(), stage_.end(), [](int id) { return id == -1; });
}

// Keeps a tile that has left the lists within reach of destroy() while it shrinks away.
// destroyRetired() takes it out again when its animation ends.
void boardController::retire(const std::shared_ptr<Button>& tile) {
    if (tile) {
        retiring_.push_back(tile);
    }
}

void boardController::destroyRetired(const std::shared_ptr<Button>& tile) {
    if (!tile) {
        return;
    }
    tile->destroy();
    // The argument must not refer to an element of retiring_, because erase moves the elements
    // while it still compares with it. The callers pass the copy held by their callback.
    std::erase(retiring_, tile);
}

// Sends the current tiles away and brings in the next word, scrambled. The order matters: the old
// tiles are retired and given their animations, then dropped from the lists, and createWord()
// comes last, since it destroys whatever is still listed.
void boardController::clearStage(const std::string& nextWord, Clear how) {
    if (destroyed_ || picker_.empty()) {
        // There are no tiles to clear, for example before the first word: the next one is built
        // straight away.
        if (!destroyed_) {
            createWord({.word = scrambleLetters(nextWord)});
        }
        return;
    }
    stage_.fill(-1);
    ++stageChanges_;
    // The new ghosts take the same places, so the old ones would show through beside them.
    hideGhosts();
    for (int i = 0; validId(i); ++i) {
        const auto picker = tileOf(picker_, i);
        const auto ghost = tileOf(ghosts_, i);
        const auto tile = tileOf(stageTiles_, i);
        retire(picker);
        retire(ghost);
        retire(tile);
        if (how == Clear::Correct) {
            // The picker tiles are not animated: they go out of sight at once (on a full stage
            // they are hidden already).
            runtime_.transitions().cancelAll(*picker->view);
            picker->view->alpha = 0;
            // The three tiles of a letter end together here, as the hidden picker tile has no
            // animation of its own to end it.
            shrink(tile->view, 0.01f, kClearMs, 0, [this, tile, picker, ghost] {
                destroyRetired(tile);
                destroyRetired(picker);
                destroyRetired(ghost);
            });
        } else {
            shrink(tile->view, 0.01f, kClearMs, 0, [this, tile] { destroyRetired(tile); });
            shrink(picker->view, 0.01f, kClearMs, 0, [this, picker, ghost] {
                destroyRetired(picker);
                destroyRetired(ghost);
            });
        }
    }
    // Whichever slots the old word had covered show their pictures again.
    for (int k = 0; k < kN; ++k) {
        fadeSlot(k, 1, 200, 100);
    }
    forgetCurrentTiles();
    // A skipped puzzle's picker tiles shrink where the next ones appear: those wait until the
    // old ones are gone.
    createWord(
        {.word = scrambleLetters(nextWord), .popInDelayMs = how == Clear::Skip ? kClearMs : 0});
}

void boardController::showVerdictMark(bool right) {
    if (destroyed_) {
        return;
    }
    if (verdictMark_) {
        // A mark still showing from the last verdict goes now, so two are not seen on top of each
        // other.
        verdictMark_->removeSelf();
    }
    // A tick or a cross in the picker's empty centre: the shape says it, whatever colours the
    // player sees. It pops in, stays a moment (shaking with the row for a wrong word) and fades.
    auto mark = std::make_shared<platform::Image>(
        platform::Image::Options{imageFolder_ + (right ? "verdict_right.png" : "verdict_wrong.png"),
                                 static_cast<float>(verdictMarkSize),
                                 static_cast<float>(verdictMarkSize),
                                 {}});
    mark->name = right ? "verdictRight" : "verdictWrong";
    mark->setPosition(static_cast<float>(pickerCentre_.x), static_cast<float>(pickerCentre_.y));
    view_->insert(mark);
    verdictMark_ = mark;
    platform::TransitionOptions pop;
    pop.xScale = pop.yScale = 0.3f;
    pop.timeMs = 150;
    pop.easing = platform::easing::outBack;
    runtime_.transitions().from(scope_, mark, pop);
    if (!right) {
        platform::TransitionOptions shake;
        shake.x = 0;
        shake.delta = true;
        shake.timeMs = 300;
        shake.easing = twk_easingFunctions::sin(1, 10);
        runtime_.transitions().to(scope_, mark, shake);
    }
    platform::TransitionOptions fadeOut;
    fadeOut.alpha = 0;
    fadeOut.timeMs = 200;
    // The delay and the 200 ms fade add up to verdictMarkMs.
    fadeOut.delayMs = verdictMarkMs - 200;
    const std::weak_ptr<platform::Image> weak = mark;
    fadeOut.onFinish = [this, weak] {
        if (auto m = weak.lock()) {
            m->removeSelf();
            // A newer mark may have taken this one's place; then the member belongs to that one
            // and stays.
            if (verdictMark_ == m) {
                verdictMark_.reset();
            }
        }
    };
    runtime_.transitions().to(scope_, mark, fadeOut);
}

void boardController::hideGhosts() {
    for (const auto& ghost : ghosts_) {
        if (ghost && ghost->view) {
            ghost->view->alpha = 0;
        }
    }
}

// Empties the lists without destroying the tiles: retiring_ and the callbacks of their animations
// still hold them.
void boardController::forgetCurrentTiles() {
    picker_.clear();
    ghosts_.clear();
    stageTiles_.clear();
}

void boardController::doCorrectWord(const std::string& nextWord) {
    showVerdictMark(true);
    clearStage(nextWord, Clear::Correct);
}

void boardController::doSkipWord(const std::string& nextWord) {
    clearStage(nextWord, Clear::Skip);
}

// Shakes the row for 300 ms, shrinks the old tiles during the next 150 and builds the same word
// anew. The new tiles pop in at once, while the old row is still shaking, so play can go on
// without waiting.
void boardController::doIncorrectWord() {
    if (destroyed_ || picker_.empty()) {
        return;
    }
    showVerdictMark(false);
    stage_.fill(-1);
    ++stageChanges_;
    wordReported_ = false;
    // The same letters come back to the same places at once: the new ghosts replace the old.
    hideGhosts();
    for (int i = 0; validId(i); ++i) {
        const auto picker = tileOf(picker_, i);
        const auto ghost = tileOf(ghosts_, i);
        const auto tile = tileOf(stageTiles_, i);
        retire(picker);
        retire(ghost);
        retire(tile);
        platform::TransitionOptions shake;
        shake.x = 0;
        shake.delta = true;
        shake.timeMs = 300;
        shake.easing = twk_easingFunctions::sin(1, 10);
        runtime_.transitions().to(scope_, tile->view, shake);
        // i counts letters, but here it picks a slot. The tile of letter i may sit elsewhere in
        // the row; the whole row shakes alike, so the pairing does not matter.
        runtime_.transitions().to(scope_, slotImages_[static_cast<size_t>(i)], shake);
        shrink(tile->view, 0.01f, 150, 300, [this, tile] { destroyRetired(tile); });
        shrink(picker->view, 0.01f, 150, 300, [this, picker, ghost] {
            destroyRetired(picker);
            destroyRetired(ghost);
        });
    }
    for (int k = 0; k < kN; ++k) {
        // From 350 to 550 ms, so the slot pictures come back while the old stage tiles shrink,
        // which ends at 450 ms.
        fadeSlot(k, 1, 200, 350);
    }
    forgetCurrentTiles();
    // The same order of letters and the same tile picture; pickerGrid_ puts each letter back where
    // it was.
    createWord({.word = word_, .chooseNewLetterTileBackground = false});
}

void boardController::doCreateAnima() {
    if (destroyed_) {
        return;
    }
    view_->alpha = 1;
    for (const auto& slot : slotImages_) {
        platform::TransitionOptions grow;
        grow.xScale = grow.yScale = 0.1f;
        grow.timeMs = 200;
        runtime_.transitions().from(scope_, slot, grow);
    }
}

// Plays the board's leaving: the slots shrink and fade at random moments, the tiles one after
// another. It starts animations and destroys nothing; the views stay until destroy().
void boardController::doDestroyAnima() {
    if (destroyed_) {
        return;
    }
    view_->alpha = 1;
    for (const auto& slot : slotImages_) {
        platform::TransitionOptions o;
        o.xScale = o.yScale = 0.1f;
        o.alpha = 0;
        o.timeMs = 200;
        o.delayMs = static_cast<double>(tarnwickLib::randomInt(200, 1200));
        runtime_.transitions().to(scope_, slot, o);
    }
    const auto breakUp = [&](const ButtonList& tiles, const ButtonList* ghosts) {
        // The ids in random order, held in a JSON array because tableShuffle() works on one.
        nlohmann::json order = nlohmann::json::array();
        for (int i = 0; i < static_cast<int>(tiles.size()); ++i) {
            order.push_back(i);
        }
        tarnwickLib::tableShuffle(order);
        for (size_t k = 0; k < order.size(); ++k) {
            const int id = order[k].get<int>();
            // One letter every 250 ms, plus 50 to 100 ms of unevenness. The seventh starts 1550 to
            // 1600 ms in and is gone 100 ms later.
            const double delayMs = 250.0 * static_cast<double>(k) +
                                   static_cast<double>(tarnwickLib::randomInt(50, 100));
            std::vector<std::shared_ptr<Button>> parts = {tileOf(tiles, id)};
            if (ghosts) {
                // The ghost shares its picker tile's delay, so it is not left behind when that
                // tile shrinks.
                parts.push_back(tileOf(*ghosts, id));
            }
            for (const auto& part : parts) {
                if (!part || !part->view) {
                    continue;
                }
                const std::weak_ptr<platform::DisplayObject> weak = part->view;
                shrink(part->view, 0.01f, 100, delayMs, [weak] {
                    if (auto v = weak.lock()) {
                        // At scale 0.01 a speck would remain, so the view is hidden as well.
                        v->alpha = 0;
                    }
                });
            }
        }
    };
    breakUp(picker_, &ghosts_);
    // A separate call, so the stage tiles follow a random order of their own.
    breakUp(stageTiles_, nullptr);
}

void boardController::setVisible(bool visible) {
    if (view_) {
        view_->alpha = visible ? 1.0f : 0.0f;
    }
}

// Takes the board down; a second call, such as the destructor's after an explicit one, does
// nothing. destroyed_ is set and scope_ cancelled before the tiles go, so that no pending callback
// works on a board half taken apart.
void boardController::destroy() {
    if (destroyed_) {
        return;
    }
    destroyed_ = true;
    scope_.cancelAll();
    for (ButtonList* list : {&picker_, &ghosts_, &stageTiles_}) {
        for (auto& tile : *list) {
            if (tile) {
                tile->destroy();
            }
        }
        list->clear();
    }
    // Tiles that were still shrinking are in none of the three lists, and their cancelled
    // animations no longer end them.
    for (auto& tile : retiring_) {
        tile->destroy();
    }
    retiring_.clear();
    for (auto& slot : slotImages_) {
        slot->removeSelf();
    }
    slotImages_.clear();
    if (verdictMark_) {
        verdictMark_->removeSelf();
        verdictMark_.reset();
    }
    if (view_) {
        view_->removeSelf();
    }
    // setVisible() tests for this, so it may still be called afterwards.
    view_.reset();
}

}  // namespace game
