#pragma once
// twk_bitmapText: the text of nearly every screen, drawn with a bitmap font at any size and
// animated character by character.
//
// A bitmap text is a display object (platform::BitmapText): it is laid out at the font's native
// size and scaled by fontSize / the font's size, so that every length given to it in its own
// units (wrap width after creation, animation offsets, wobble ranges) is in font pixels. It is
// created on its own; the caller inserts it into a group.
//
// Animations. An in/out animation moves each character from a starting state to rest (appear
// steps) and, when it has an out part, from rest to an end state (disappear steps), one after
// another or all together. An idle animation wobbles the characters (or the text as a whole)
// until the text is removed. The appear and disappear steps animate the characters, the wobble
// their glyphs, so both run at once. Each animation is set with the runtime whose transitions,
// timers and frames run it (it must outlive the text). All of it is scheduled under the text's
// own scope and on
// its characters: removing the text, from its parent or with remove(), or destroying it ends
// every animation quietly, without any completion.
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/bitmap_text.h"
#include "platform/easing.h"
#include "platform/scope.h"

namespace platform {
class Runtime;
}

namespace res {
struct BitmapFont;
struct Paths;
}  // namespace res

namespace ui {

class twk_bitmapText : public platform::BitmapText {
  public:
    // The point of the block at x, and at y.
    enum class OriginX { left, center };
    enum class OriginY { top, center };

    struct Options {
        std::string text = "ENTER TEXT HERE";
        double x = 0;
        double y = 0;
        std::string fontId = "";  // required: a registered font
        double fontSize = 32;     // the text is scaled by fontSize / the font's native size
        // 3 or 4 components from 0 to 255; a missing one counts as 255. None: no colour applied.
        std::optional<std::vector<double>> fontColor = std::nullopt;
        platform::TextFlow textFlow = platform::TextFlow::Center;  // lines within the block
        OriginX originX = OriginX::center;
        OriginY originY = OriginY::center;
        std::optional<double> wrapWidth = std::nullopt;   // screen units, after scaling
        std::optional<double> fixedWidth = std::nullopt;  // the block's size, font units
        std::optional<double> fixedHeight = std::nullopt;
        std::optional<double> charSpacing = std::nullopt;  // font units
        std::optional<double> lineSpacing = std::nullopt;
        std::optional<bool> showOrigin = std::nullopt;  // a marker at the origin
        // Accepted for the default text options that carry it; it has no effect.
        std::optional<double> verticalAlignmentAdjustmentOffset = std::nullopt;

        // The options of a record: each key present is read, the others keep their defaults.
        // A record names the flow "LEFT", "CENTER" or "RIGHT", originX "LEFT" or "CENTER",
        // originY "TOP" or "CENTER"; another name is logged and read as "CENTER".
        static Options fromRecord(const nlohmann::json& record);
    };

    // A state of a character relative to its resting state, and the step that reaches it.
    struct CharacterState {
        double xScale = 1;  // factors
        double yScale = 1;
        double x = 0;  // offsets, the text's own units
        double y = 0;
        double alpha = 1;
        double timeMs = 500;           // duration of the step
        platform::Easing easing = {};  // empty: linear
    };

    enum class Order { leftToRight, together };

    struct InOutAnimation {
        bool hideBefore = false;      // characters invisible until their appear step starts
        bool hideAfter = false;       // and after their disappear step
        bool startAtOnce = false;     // else on startInOutAnimation()
        bool repeatCycle = false;     // the whole cycle again, without end
        bool removeWhenDone = false;  // remove the text when the last disappear step ends
        bool restartOnTextChange = false;
        double inWait = 0;     // ms before the first appear step
        double inStagger = 0;  // ms between the starts of successive characters' steps
        Order inOrder = Order::leftToRight;
        CharacterState inFrom;
        // ms from the end of the appear steps to the first disappear step; none: no out part.
        std::optional<double> outWait = std::nullopt;
        double outStagger = 0;
        Order outOrder = Order::leftToRight;
        CharacterState outTo;
    };

    struct IdleAnimation {
        bool startAtOnce = false;  // else with startInOutAnimation()
        bool restartOnTextChange = false;
        bool perCharacter = false;  // each character on its own, else the text as a whole
        double cycleTime = 1000;    // ms per wobble
        double moveRangeX = 0;      // largest offset, the text's own units
        double moveRangeY = 0;
        double scaleRangeX = 0;  // largest change of scale
        double scaleRangeY = 0;
    };

    twk_bitmapText();
    explicit twk_bitmapText(const Options& options);
    ~twk_bitmapText() override;

    // Shows another text; a number is written as %.14g writes it.
    void changeText(const std::string& text);
    void changeText(double number);
    // Tints every character; fractions 0..1.
    void changeColor(double r, double g, double b, double a = 1);
    // Wrap width in the text's own units (before its scaling).
    void setWrapWidth(double width);
    void setInOutAnimation(platform::Runtime& runtime, const InOutAnimation& animation);
    void startInOutAnimation();
    void setIdleAnimation(platform::Runtime& runtime, const IdleAnimation& animation);
    // Stops every animation and takes the text off the display.
    void remove();

    // The scale applied for the font size (1 when the font is not registered).
    double fontScale() const { return scale_; }
    bool isInOutAnimationRunning() const { return inOutRunning_; }
    bool isIdleAnimationRunning() const { return idleRunning_; }

    // Registers every bitmap font of the configuration under its id: a "GLYPH_DESIGNER" font
    // from the descriptor `folder` + dataFile + ".json" and the atlas beside it. False when any
    // font could not be registered (each with a log line). `debug` turns on the renderer's
    // information lines.
    static bool registerFonts(const std::map<std::string, res::BitmapFont>& fonts,
                              const std::string& folder, bool debug);

    // Fills the keys the caller left out from `defaults` (GLOBALS.defaultBitmapTextOptions), and
    // inside a list (a colour) the missing elements; the caller's values win.
    static nlohmann::json withDefaults(nlohmann::json record, const nlohmann::json& defaults);

  private:
    void startInOut();
    void finishCycle(uint64_t cycle);
    void restAll();
    void startIdle();
    void applyIdle(double timeMs);

    double scale_ = 1;
    platform::Scope inOutScope_;
    platform::Scope idleScope_;
    std::optional<InOutAnimation> inOut_;
    platform::Runtime* inOutRuntime_ = nullptr;  // set with inOut_
    bool inOutStarted_ = false;
    bool inOutRunning_ = false;
    uint64_t cycle_ = 0;
    uint32_t inOutGeneration_ = 0;
    std::optional<IdleAnimation> idle_;
    platform::Runtime* idleRuntime_ = nullptr;  // set with idle_
    bool idleRunning_ = false;
    double idleStartMs_ = 0;
    uint32_t idleGeneration_ = 0;
};

}  // namespace ui
