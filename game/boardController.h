#pragma once
// The playing field of one game: the seven letters of the current puzzle as tiles on a circle
// (the picker) and a row of seven slots (the stage) on which the player spells a word by tapping
// tiles. The board owns every tile, moves tiles between picker and stage with short fades, tells
// its owner when the stage is full, and plays the animations that follow the owner's verdict. It
// knows nothing of dictionaries, scores or time.
//
// A letter is known by its id, its position 0..6 in `word()`; a slot of the stage by its index
// 0..6, left to right. Each letter has three buttons, all with the letter as their label and
// named after the letter's place counted from 1 (`id` "1".."7"): the picker tile on the circle,
// the ghost under it (a 90 % copy drawn with the stage-slot image, showing where a letter came
// from while it is on the stage) and the stage tile. The lists are indexed by letter id (empty
// before the first word).
//
// Letters are in capitals: the board takes the words it is given as they are.
//
// At rest, each letter is either in the picker (picker tile shown, stage tile hidden) or on the
// stage (picker tile hidden, ghost showing through, stage tile shown in the slot `stage()` names).
// The stage array is updated at the tap; the tiles catch up with their fades.
//
// Lifetime: every timer and transition of the board runs under its scope, so nothing of it runs
// after destroy() or the destructor. Tiles of a finished puzzle that are still animating belong to
// the board until their animation ends; their taps are ignored.
#include <array>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "game/randomLetterBackgroundChooser.h"
#include "platform/display.h"
#include "platform/image.h"
#include "platform/scope.h"
#include "platform/transition.h"
#include "ui/twk_widget_button.h"

namespace lib {
class twk_soundController;
}

namespace platform {
class Runtime;
}

namespace game {

struct boardWordEnteredEvent {
    std::string word;  // the stage word
};

struct boardControllerOptions {
    // The group the board's view goes into (none: not inserted anywhere).
    std::shared_ptr<platform::Group> parentView{};
    double stageY = 200;
    // The picker circle's centre; half the actual content width and height when absent.
    std::optional<double> pickerX{};
    std::optional<double> pickerY{};
    double pickerRadius = 100;
    double pickerLetterWidth = 80;
    double pickerLetterHeight = 80;
    double pickerLetterFontSize = 52;
    double stageLetterWidth = 80;
    double stageLetterHeight = 80;
    double stageLetterSpacingX = 10;
    double stageLetterFontSize = 52;
    // Called when the stage has become full, once the tiles have landed.
    std::function<void(const boardWordEnteredEvent&)> onWordEntered{};

    // What the screen hands the board from the configuration and the app's services.
    // The horizontal centre the stage is laid out around; half the runtime's content width when
    // absent.
    std::optional<double> contentCenterX{};
    // Folder of the tile and slot images; the designer skin's when absent.
    std::optional<std::string> imageFolder{};
    // The bitmap font of the letters; "letterTile_medium" (the designer skin's) when absent.
    std::optional<std::string> fontId{};
    // Fills what the letters' text options leave out; null: the buttons' own defaults.
    const nlohmann::json* bitmapTextDefaults = nullptr;
    // Required: plays the tap sound.
    lib::twk_soundController* soundController = nullptr;
    // Required: runs the board's timers and transitions and draws its random choices. Without
    // it, or without a sound controller, the board is not built (std::invalid_argument).
    platform::Runtime* runtime = nullptr;
};

struct boardCreateWordOptions {
    std::string word;  // seven letters, already scrambled
    bool chooseNewLetterTileBackground = true;
    // How long the picker tiles wait, shrunk to nothing, before they pop in (while the tiles
    // of the last puzzle leave the same places).
    double popInDelayMs = 0;
};

class boardController {
  public:
    static constexpr double letterWidth = 80;
    static constexpr double letterHeight = 80;
    static constexpr double pickerRadius = 100;
    static constexpr double stageLetterSpacingX = 10;
    static constexpr double letterFontSize = 52;
    static constexpr int numberOfLetters = 7;
    // How long a full row stays on the stage, every tile landed, before the word is reported,
    // so that the player sees the word they made however fast they typed.
    static constexpr double fullRowHoldMs = 250;
    // The mark of a verdict (a tick for a right word, a cross for a wrong one) over the
    // picker's centre: its size, and how long it shows.
    static constexpr double verdictMarkSize = 120;
    static constexpr double verdictMarkMs = 650;
    // The picker places of the letters, in degrees (y grows downwards).
    static constexpr std::array<double, numberOfLetters> pickerAnglesInDegrees = {
        -36.57, 10.86, 64.29, 115.72, 169.15, 216.58, 270};

    struct Point {
        double x = 0, y = 0;
    };
    using Button = ui::twk_widget_button;
    using ButtonList = std::vector<std::shared_ptr<Button>>;

    // Lays out the stage slots and picker places; the board starts fully transparent, enabled and
    // without tiles.
    explicit boardController(boardControllerOptions options);
    ~boardController();
    boardController(const boardController&) = delete;
    boardController& operator=(const boardController&) = delete;

    // Lays out new tiles for the word (in capitals); a word of another length is refused with a
    // log line.
    bool createWord(const boardCreateWordOptions& options);
    // The letters of the word in a random order (possibly the word itself).
    static std::string scrambleLetters(const std::string& word);

    // Each returns false and does nothing when the letter is already where it is to go (or is no
    // letter of the puzzle).
    bool moveLetterButtonToStage(int letterButtonId);
    bool moveLetterButtonToPicker(int letterButtonId);
    // Takes the letter off the stage array, closes the gap (moving the tiles to its right one
    // slot left) and returns the slot it occupied; none when it was not on the stage.
    std::optional<int> removeLetterButtonFromStage(int letterButtonId);
    // Moves a stage tile to another slot with a fade out and in.
    void moveLetterButtonFromStageToStage(int letterButtonId, int targetStageIndex);
    // Puts the id into the lowest empty slot and returns that slot; none on a full stage.
    std::optional<int> appendLetterButtonToStage(int letterButtonId);
    std::optional<int> getStageIndexOfLetterButton(int letterButtonId) const;
    // The letters on the stage from the first slot to the last, a space for each empty one.
    std::string getStageWord() const;
    bool isStageFull() const;

    // Clear the stage with an animation and lay out the next word (scrambled here) in a new
    // colour; a right word also shows a tick over the picker's centre (a skip shows none).
    void doCorrectWord(const std::string& nextWord);
    void doSkipWord(const std::string& nextWord);
    // Shakes the stage, shows a cross over the picker's centre and lays the same letters out
    // again in the same order and colour.
    void doIncorrectWord();
    // The board's appearance and its break-up at the end of a game.
    void doCreateAnima();
    void doDestroyAnima();

    // Keyboard play: each does what the matching tap does (sound included) and nothing while the
    // board is disabled. The first picker tile (by letter id) with that letter (any case) that is
    // not on the stage goes to the stage; false when there is none.
    bool moveLetterToStage(char letter);
    // The letter in the last occupied slot goes back to the picker; false on an empty stage.
    bool moveLastStageLetterToPicker();
    // The letters still on the picker circle trade places at random (their tiles and ghosts
    // draw in towards the centre and spread out to their new places, 370 ms in all); letters
    // on the stage keep theirs. False when fewer than two
    // letters are on the picker.
    bool reshuffleLetters();

    void setEnabled(bool enabled) { isEnabled_ = enabled; }
    bool getIsEnabled() const { return isEnabled_; }
    // Opacity 1 or 0 for the whole board.
    void setVisible(bool visible);
    // Destroys every tile, the slot images and the view. Harmless a second time.
    void destroy();

    const std::shared_ptr<platform::Group>& view() const { return view_; }
    const std::string& word() const { return word_; }
    // The letter id in each slot, or -1.
    const std::array<int, numberOfLetters>& stage() const { return stage_; }
    const ButtonList& pickerLetterButtons() const { return picker_; }
    const ButtonList& ghostPickerLetterButtons() const { return ghosts_; }
    const ButtonList& stageLetterButtons() const { return stageTiles_; }
    const std::vector<std::shared_ptr<platform::Image>>& stageLetterBackgrounds() const {
        return slotImages_;
    }
    const std::array<Point, numberOfLetters>& stageGridCoords() const { return stageGrid_; }
    const std::array<Point, numberOfLetters>& pickerGridCoords() const { return pickerGrid_; }
    const std::string& letterTileImageFilename() const { return letterTileImageFilename_; }
    // Tiles of earlier puzzles still animating.
    size_t retiringTileCount() const { return retiring_.size(); }

  private:
    enum class Kind { Picker, Ghost, Stage };
    // What clearing the stage does with the picker and ghost tiles.
    enum class Clear { Correct, Skip };

    std::shared_ptr<Button> makeTile(Kind kind, int id, char letter, Point at);
    void onTileReleased(Kind kind, int id, unsigned generation);
    bool validId(int id) const { return id >= 0 && id < static_cast<int>(picker_.size()); }
    // The tile of a letter id that validId accepted.
    static const std::shared_ptr<Button>& tileOf(const ButtonList& tiles, int id) {
        return tiles[static_cast<std::size_t>(id)];
    }
    void startBobbing(const std::shared_ptr<Button>& tile);
    void fade(const std::shared_ptr<platform::DisplayObject>& target, float alpha, double timeMs,
              double delayMs = 0, std::function<void()> onDone = {});
    void shrink(const std::shared_ptr<platform::DisplayObject>& target, float scale, double timeMs,
                double delayMs, std::function<void()> onDone);
    void fadeSlot(int slot, float alpha, double timeMs, double delayMs = 0);
    // Moves a picker tile or ghost to its new place in a reshuffle.
    void shuffleTile(const std::shared_ptr<Button>& tile, Point to);
    // Empties the three lists without destroying the tiles (they are retiring by then).
    void forgetCurrentTiles();
    void retire(const std::shared_ptr<Button>& tile);
    void destroyRetired(const std::shared_ptr<Button>& tile);
    void clearStage(const std::string& nextWord, Clear how);
    // Hides the ghosts of the puzzle that ends now at once, so that no frame shows them under
    // the next puzzle's tiles.
    void hideGhosts();
    void showVerdictMark(bool right);
    // Called at the end of every stage tile's fade-in: once the stage is full and every tile on
    // it has landed, the row is held for fullRowHoldMs and then reported.
    void checkForFullStage();
    bool stageTilesHaveLanded() const;
    void reportStageWord();

    boardControllerOptions options_;
    std::string imageFolder_;
    std::string fontId_;
    lib::twk_soundController* sounds_;
    platform::Runtime& runtime_;
    randomLetterBackgroundChooser chooser_;
    std::shared_ptr<platform::Group> view_;
    std::vector<std::shared_ptr<platform::Image>> slotImages_;
    std::array<Point, numberOfLetters> stageGrid_{};
    std::array<Point, numberOfLetters> pickerGrid_{};
    Point pickerCentre_{};
    std::shared_ptr<platform::Image> verdictMark_;
    // The moves of the last reshuffle (cancelled by the next one).
    std::vector<platform::TransitionHandle> shuffleMoves_;
    std::array<int, numberOfLetters> stage_{};
    std::string word_;
    std::string letterTileImageFilename_;
    ButtonList picker_, ghosts_, stageTiles_;
    std::vector<std::shared_ptr<Button>> retiring_;
    std::array<platform::TransitionHandle, numberOfLetters> slotFades_{};
    // Set once the full stage has been reported; any change of the stage clears it.
    bool wordReported_ = false;
    // Counts changes of the stage array: a hold ends without a report when the stage changed.
    unsigned stageChanges_ = 0;
    bool holdingFullRow_ = false;
    // Counts puzzles: taps of an earlier puzzle's tiles are ignored.
    unsigned generation_ = 0;
    bool isEnabled_ = true;
    bool destroyed_ = false;
    // Last: cancels the board's timers and transitions first when the board goes.
    platform::Scope scope_;
};

}  // namespace game
