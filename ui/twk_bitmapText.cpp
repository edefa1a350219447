/*
 * Puts a block of bitmap-font text on screen and animates its characters, on top of
 * platform::BitmapText. Options read from a JSON record are turned into the platform's own, and
 * the block is then scaled so that the font's native size becomes the requested one; fonts
 * therefore have to be registered before a text is built. Two animations can run together: a cycle
 * of entrance and exit moves each character's holder through transitions, while an idle wobble
 * moves the glyph through a frame listener, so neither overwrites the other. Each has its own
 * scope for cancelling and remembers the lifetime generation it started in, which ends it once the
 * text has left the display. An animation has to be set before it can start, because setting it
 * also stores the runtime it uses.
 */
#include "ui/twk_bitmapText.h"

#include <cmath>
#include <numbers>

#include "lib/tarnwickLib.h"
#include "platform/bitmap_font.h"
#include "platform/runtime.h"
#include "res/globals.h"

namespace ui {
namespace {

using tarnwickLib::printError;
using tarnwickLib::printInfo;

constexpr const char* kFile = "twk_bitmapText";

// The phase between successive characters of a per-character wobble: the golden angle, so that
// neighbours never move in step.
constexpr double kCharacterPhase = 2.399963229728653;

// Matching is case-sensitive, so "left" is reported as unknown and becomes CENTER. A bad name is
// logged but never stops the text from being built.
platform::TextFlow flowNamed(const std::string& name) {
    if (name == "LEFT") {
        return platform::TextFlow::Left;
    }
    if (name == "RIGHT") {
        return platform::TextFlow::Right;
    }
    if (name != "CENTER") {
        printError("unknown textFlow \"" + name + "\", using CENTER", kFile, "fromRecord");
    }
    return platform::TextFlow::Center;
}

// True for the name of the block's start ("LEFT" for x, "TOP" for y), false for "CENTER".
bool isStartNamed(const std::string& name, const char* start, const char* option) {
    if (name == start) {
        return true;
    }
    if (name != "CENTER") {
        printError(std::string("unknown ") + option + " \"" + name + "\", using CENTER", kFile,
                   "fromRecord");
    }
    return false;
}

// The factor from the font's native size to the requested one: fontSize 24 with a font of size 48
// gives 0.5. An unregistered font is reported here and yields 1; platformOptions falls back to the
// same 1 silently, so the error is logged once for each text.
double scaleFor(const twk_bitmapText::Options& o) {
    const auto font = platform::BitmapFonts::find(o.fontId);
    if (!font) {
        printError("bitmap font \"" + o.fontId + "\" is not registered; the text draws nothing",
                   kFile, "new");
        return 1;
    }
    return o.fontSize / font->size();
}

// Runs before the base class exists, since its result is the base constructor's argument. It
// therefore looks the font up itself and cannot use scale_.
platform::BitmapText::Options platformOptions(const twk_bitmapText::Options& o) {
    platform::BitmapText::Options p;
    p.fontId = o.fontId;
    p.text = o.text;
    p.flow = o.textFlow;
    p.anchorX = o.originX == twk_bitmapText::OriginX::left ? 0.0f : 0.5f;
    p.anchorY = o.originY == twk_bitmapText::OriginY::top ? 0.0f : 0.5f;
    // Keeps an unset value unset, so that the platform can tell "no fixed size" from a fixed size
    // of 0.
    const auto asFloat = [](const std::optional<double>& v) -> std::optional<float> {
        return v ? std::optional<float>(static_cast<float>(*v)) : std::nullopt;
    };
    p.fixedWidth = asFloat(o.fixedWidth);
    p.fixedHeight = asFloat(o.fixedHeight);
    p.charSpacing = static_cast<float>(o.charSpacing.value_or(0));
    p.lineSpacing = static_cast<float>(o.lineSpacing.value_or(0));
    p.showOrigin = o.showOrigin.value_or(false);
    if (o.wrapWidth) {
        // Lines break at wrapWidth screen units once the text is scaled.
        const auto font = platform::BitmapFonts::find(o.fontId);
        // The platform breaks lines before scaling, so the width is divided by the scale: 300
        // screen units at scale 0.5 become 600 font units.
        const double s = font ? o.fontSize / font->size() : 1;
        p.wrapWidth = static_cast<float>(*o.wrapWidth / s);
    }
    if (o.fontColor) {
        std::vector<std::optional<double>> values(o.fontColor->begin(), o.fontColor->end());
        // Exactly four channels are passed on: channels the record left out become empty values
        // for convertToBitmapTextColor to deal with, and extra ones are dropped.
        values.resize(4);
        const std::vector<double> c = tarnwickLib::convertToBitmapTextColor(values);
        p.color = platform::Color{static_cast<float>(c[0]), static_cast<float>(c[1]),
                                  static_cast<float>(c[2]), static_cast<float>(c[3])};
    }
    return p;
}

// Merges source into target recursively, with the target's own values winning. A null counts as
// missing, and so does an absent key, because target[key] inserts a null that the recursive call
// then replaces. Arrays merge by index: [1, null] with [9, 8, 7] gives [1, 8, 7]. Where the types
// differ, the target is kept whole.
void fillMissing(nlohmann::json& target, const nlohmann::json& source) {
    if (target.is_null()) {
        target = source;
    } else if (target.is_object() && source.is_object()) {
        for (const auto& [key, value] : source.items()) {
            fillMissing(target[key], value);
        }
    } else if (target.is_array() && source.is_array()) {
        for (size_t i = 0; i < source.size(); ++i) {
            if (i < target.size()) {
                fillMissing(target[i], source[i]);
            } else {
                target.push_back(source[i]);
            }
        }
    }
}

}  // namespace

// Never rejects a record: a field that is absent, null or of the wrong type leaves the default of
// Options in place, and a record that is not an object gives all defaults.
twk_bitmapText::Options twk_bitmapText::Options::fromRecord(const nlohmann::json& r) {
    Options o;
    if (!r.is_object()) {
        return o;
    }
    // The contains test has to come first: r is const, and operator[] on a const object must not
    // be given a missing key.
    const auto has = [&](const char* key) { return r.contains(key) && !r[key].is_null(); };
    if (has("text")) {
        if (r["text"].is_string()) {
            o.text = r["text"].get<std::string>();
        } else if (r["text"].is_number()) {
            o.text = tarnwickLib::numberToString(r["text"].get<double>());
        }
    }
    const auto number = [&](const char* key, double& out) {
        if (has(key) && r[key].is_number()) {
            out = r[key].get<double>();
        }
    };
    const auto optionalNumber = [&](const char* key, std::optional<double>& out) {
        if (has(key) && r[key].is_number()) {
            out = r[key].get<double>();
        }
    };
    const auto text = [&](const char* key, std::string& out) {
        if (has(key) && r[key].is_string()) {
            out = r[key].get<std::string>();
        }
    };
    number("x", o.x);
    number("y", o.y);
    text("fontId", o.fontId);
    number("fontSize", o.fontSize);
    if (has("fontColor") && r["fontColor"].is_array()) {
        std::vector<double> c;
        for (const auto& v : r["fontColor"]) {
            // An entry that is not a number becomes 255 instead of being skipped, so that the
            // channels after it keep their positions.
            c.push_back(v.is_number() ? v.get<double>() : 255);
        }
        o.fontColor = c;
    }
    if (has("textFlow") && r["textFlow"].is_string()) {
        o.textFlow = flowNamed(r["textFlow"].get<std::string>());
    }
    if (has("originX") && r["originX"].is_string()) {
        o.originX = isStartNamed(r["originX"].get<std::string>(), "LEFT", "originX")
                        ? OriginX::left
                        : OriginX::center;
    }
    if (has("originY") && r["originY"].is_string()) {
        o.originY = isStartNamed(r["originY"].get<std::string>(), "TOP", "originY")
                        ? OriginY::top
                        : OriginY::center;
    }
    optionalNumber("wrapWidth", o.wrapWidth);
    optionalNumber("fixedWidth", o.fixedWidth);
    optionalNumber("fixedHeight", o.fixedHeight);
    optionalNumber("charSpacing", o.charSpacing);
    optionalNumber("lineSpacing", o.lineSpacing);
    optionalNumber("verticalAlignmentAdjustmentOffset", o.verticalAlignmentAdjustmentOffset);
    if (has("showOrigin") && r["showOrigin"].is_boolean()) {
        o.showOrigin = r["showOrigin"].get<bool>();
    }
    return o;
}

// The record is taken by value, so the caller's copy stays as it was. With defaults {"x": 0,
// "fontSize": 32}, the record {"x": 5, "fontSize": null} becomes {"x": 5, "fontSize": 32}.
nlohmann::json twk_bitmapText::withDefaults(nlohmann::json record, const nlohmann::json& defaults) {
    fillMissing(record, defaults);
    return record;
}

// One bad font does not stop the others: it is logged and skipped, and the result is false if at
// least one failed. The folder is joined to the file name as it is, so it has to end with a
// separator.
bool twk_bitmapText::registerFonts(const std::map<std::string, res::BitmapFont>& fonts,
                                   const std::string& folder, bool debug) {
    platform::BitmapFonts::setDebug(debug);
    bool all = true;
    for (const auto& [id, font] : fonts) {
        if (font.charsetType != "GLYPH_DESIGNER") {
            printError("bitmap font \"" + id + "\" has the unsupported charsetType \"" +
                           font.charsetType + "\"",
                       kFile, "registerFonts");
            all = false;
            continue;
        }
        if (!platform::BitmapFonts::loadFont(id, folder + font.dataFile + ".json")) {
            printError("cannot register bitmap font \"" + id + "\" from " + folder + font.dataFile +
                           ".json",
                       kFile, "registerFonts");
            all = false;
            continue;
        }
        printInfo("registered bitmap font " + id, kFile, "registerFonts");
    }
    return all;
}

twk_bitmapText::twk_bitmapText() : twk_bitmapText(Options{}) {}

// The base lays the text out in font units; the uniform scale set here brings it to the requested
// size.
twk_bitmapText::twk_bitmapText(const Options& options)
    : platform::BitmapText(platformOptions(options)), scale_(scaleFor(options)) {
    setPosition(static_cast<float>(options.x), static_cast<float>(options.y));
    setScale(static_cast<float>(scale_), static_cast<float>(scale_));
}

twk_bitmapText::~twk_bitmapText() = default;

// Replaces the text and fits the new characters into the animations. Before the in-out animation
// has started they are hidden if it asks for that; after it has started, even if the cycle is
// over, restartOnTextChange plays it again from the beginning.
void twk_bitmapText::changeText(const std::string& newText) {
    setText(newText);
    if (inOut_) {
        if (!inOutStarted_) {
            if (inOut_->hideBefore) {
                for (const auto& c : characters()) {
                    c.holder->isVisible = false;
                }
            }
        } else if (inOut_->restartOnTextChange) {
            startInOut();
        }
        // Otherwise the new characters rest; a running cycle still ends at its time.
    }
    if (idle_ && idleRunning_) {
        if (idle_->restartOnTextChange) {
            startIdle();
        } else {
            // Puts the new glyphs at the wobble's current phase at once, so they do not sit at
            // rest until the next frame.
            applyIdle(idleRuntime_->getTimer() - idleStartMs_);
        }
    }
}

// Formats the number as fromRecord does, so a numeric text from a record and a later update look
// alike.
void twk_bitmapText::changeText(double number) {
    changeText(tarnwickLib::numberToString(number));
}

void twk_bitmapText::changeColor(double r, double g, double b, double a) {
    setColor(platform::Color{static_cast<float>(r), static_cast<float>(g), static_cast<float>(b),
                             static_cast<float>(a)});
}

void twk_bitmapText::setWrapWidth(double wrapWidth) {
    platform::BitmapText::setWrapWidth(static_cast<float>(wrapWidth));
    // Hides the characters again after the new layout, so that a text still waiting for its
    // entrance does not show early.
    if (inOut_ && !inOutStarted_ && inOut_->hideBefore) {
        for (const auto& c : characters()) {
            c.holder->isVisible = false;
        }
    }
}

// Resets the holders only. The glyphs belong to the idle wobble, which carries on undisturbed
// through a restart of the in-out cycle.
void twk_bitmapText::restAll() {
    for (const auto& c : characters()) {
        c.holder->setPosition(c.restX, c.restY);
        c.holder->setScale(1, 1);
        c.holder->alpha = 1;
        c.holder->isVisible = true;
    }
}

// Replaces the previous in-out animation. The old transitions are cancelled before the characters
// are put to rest, or they would go on moving them. Only the runtime's address is kept, so the
// runtime has to outlive the animation.
void twk_bitmapText::setInOutAnimation(platform::Runtime& runtime,
                                       const InOutAnimation& animation) {
    inOutScope_.cancelAll();
    inOut_ = animation;
    inOutRuntime_ = &runtime;
    inOutStarted_ = false;
    inOutRunning_ = false;
    restAll();
    if (animation.startAtOnce) {
        startInOut();
    } else if (animation.hideBefore) {
        for (const auto& c : characters()) {
            c.holder->isVisible = false;
        }
    }
}

// Starts the idle wobble as well, if one is set. A second call replays the in-out cycle from the
// beginning but leaves a running wobble in its phase.
void twk_bitmapText::startInOutAnimation() {
    if (inOut_) {
        startInOut();
    }
    if (idle_ && !idleRunning_) {
        startIdle();
    }
}

// Plays one cycle from the beginning; inOut_ and inOutRuntime_ must be set. All transitions are
// scheduled up front with delays, and a single timer marks the end. Cancelling the scope first
// drops both the old transitions and the old end timer.
void twk_bitmapText::startInOut() {
    platform::Runtime* rt = inOutRuntime_;
    inOutScope_.cancelAll();
    restAll();
    inOutStarted_ = true;
    inOutRunning_ = true;
    inOutGeneration_ = lifetimeGeneration();
    const uint64_t cycle = ++cycle_;
    const InOutAnimation& a = *inOut_;
    const size_t n = numCharacters();
    // Index of the last character, which ends each phase. The test for an empty text keeps the
    // unsigned n - 1 from wrapping around; the cycle then still runs for its waits and durations.
    const double last = n > 0 ? static_cast<double>(n - 1) : 0;
    const double inStagger = a.inOrder == Order::together ? 0 : a.inStagger;
    const double outStagger = a.outOrder == Order::together ? 0 : a.outStagger;
    // With 4 characters, inWait 100, inStagger 50 and an entrance of 300 ms, the last one starts
    // at 250 and inEnd is 550. An outWait of 200 puts outStart at 750.
    const double inEnd = a.inWait + last * inStagger + a.inFrom.timeMs;
    const double outStart = inEnd + a.outWait.value_or(0);

    for (size_t i = 0; i < n; ++i) {
        const Character& c = characters()[i];
        Group& holder = *c.holder;
        const CharacterState& from = a.inFrom;
        holder.setPosition(static_cast<float>(c.restX + from.x),
                           static_cast<float>(c.restY + from.y));
        holder.setScale(static_cast<float>(from.xScale), static_cast<float>(from.yScale));
        holder.alpha = static_cast<float>(from.alpha);
        // With hideBefore a character stays hidden through its delay and appears in onStart;
        // otherwise it waits visibly in its starting state.
        holder.isVisible = !a.hideBefore;

        platform::TransitionOptions in;
        in.x = c.restX;
        in.y = c.restY;
        in.xScale = 1;
        in.yScale = 1;
        in.alpha = 1;
        in.timeMs = from.timeMs;
        in.delayMs = a.inWait + static_cast<double>(i) * inStagger;
        in.easing = from.easing;
        in.onStart = [](platform::DisplayObject& o) { o.isVisible = true; };
        rt->transitions().to(inOutScope_, c.holder, std::move(in));

        // outWait is both the pause and the switch for the exit: without it the characters stay at
        // rest after the entrance.
        if (a.outWait) {
            const CharacterState& to = a.outTo;
            platform::TransitionOptions out;
            out.x = static_cast<float>(c.restX + to.x);
            out.y = static_cast<float>(c.restY + to.y);
            out.xScale = static_cast<float>(to.xScale);
            out.yScale = static_cast<float>(to.yScale);
            out.alpha = static_cast<float>(to.alpha);
            out.timeMs = to.timeMs;
            out.delayMs = outStart + static_cast<double>(i) * outStagger;
            out.easing = to.easing;
            if (a.hideAfter) {
                out.onComplete = [](platform::DisplayObject& o) { o.isVisible = false; };
            }
            rt->transitions().to(inOutScope_, c.holder, std::move(out));
        }
    }
    // The cycle ends when its last step does, whatever happens to the characters meanwhile
    // (a new text without a restart keeps the old text's schedule).
    const double end = a.outWait ? outStart + last * outStagger + a.outTo.timeMs : inEnd;
    rt->timers().after(inOutScope_, end, [this, cycle] { finishCycle(cycle); });
}

// Ends the cycle it was scheduled for. The number check ignores a call from a cycle that a restart
// has already replaced.
void twk_bitmapText::finishCycle(uint64_t cycle) {
    if (cycle != cycle_ || !inOut_) {
        return;
    }
    inOutRunning_ = false;
    if (lifetimeGeneration() != inOutGeneration_) {
        // Taken off the display meanwhile: the cycle ends quietly, like its transitions.
        return;
    }
    // Repeating takes precedence over removal, and removal needs an exit phase, so a text that
    // only enters stays. Removal also requires the text to be owned by a shared_ptr, or
    // shared_from_this throws.
    if (inOut_->repeatCycle) {
        startInOut();
    } else if (inOut_->removeWhenDone && inOut_->outWait) {
        // The parent may hold the last reference: stay alive until the call returns.
        const auto self = shared_from_this();
        remove();
    }
}

void twk_bitmapText::setIdleAnimation(platform::Runtime& runtime, const IdleAnimation& animation) {
    idleScope_.cancelAll();
    idleRunning_ = false;
    idle_ = animation;
    idleRuntime_ = &runtime;
    // The previous wobble may have stopped in mid-swing, so the glyphs return to rest before the
    // new one begins, or in case it does not start at once.
    for (const auto& c : characters()) {
        c.glyph->setPosition(0, 0);
        c.glyph->setScale(1, 1);
        c.glyph->setPeriodicSize(false);
    }
    if (animation.startAtOnce) {
        startIdle();
    }
}

// Restarts the wobble at phase zero; idleRuntime_ must be set. The final applyIdle(0) shows that
// phase immediately instead of on the next frame.
void twk_bitmapText::startIdle() {
    platform::Runtime* rt = idleRuntime_;
    idleScope_.cancelAll();
    idleRunning_ = true;
    idleStartMs_ = rt->getTimer();
    idleGeneration_ = lifetimeGeneration();
    rt->addFrameListener(idleScope_, [this](const platform::FrameEvent& e) {
        if (!idleRunning_) {
            return;
        }
        if (lifetimeGeneration() != idleGeneration_) {
            // Taken off the display: the wobble ends like the text's transitions.
            idleRunning_ = false;
            idleScope_.cancelAll();
            return;
        }
        applyIdle(e.timeMs - idleStartMs_);
    });
    applyIdle(0);
}

// Places every glyph for a time in milliseconds since the wobble began. Positions are computed
// afresh from the time, not added to the last ones, so uneven frames cause no drift.
void twk_bitmapText::applyIdle(double timeMs) {
    if (!idle_) {
        return;
    }
    const IdleAnimation& a = *idle_;
    // A cycle time of zero or less becomes 1000 ms, which avoids a division by zero.
    const double cycle = a.cycleTime > 0 ? a.cycleTime : 1000;
    const double angle = 2 * std::numbers::pi * timeMs / cycle;
    // The block's centre: the text as a whole scales about it.
    const double centreX = (0.5 - anchorX()) * width(), centreY = (0.5 - anchorY()) * height();
    const auto& chars = characters();
    // The wobble comes back to the same sizes every cycle.
    const bool periodic = a.scaleRangeX != 0 || a.scaleRangeY != 0;
    for (size_t i = 0; i < chars.size(); ++i) {
        const double phase = a.perCharacter ? static_cast<double>(i) * kCharacterPhase : 0;
        const double wave = std::sin(angle + phase);
        const double dx = a.moveRangeX * wave;
        // Sine across and cosine down make the path an ellipse; at angle 0 the glyph is at its
        // full moveRangeY and not displaced sideways.
        const double dy = a.moveRangeY * std::cos(angle + phase);
        const double sx = a.scaleRangeX * wave, sy = a.scaleRangeY * wave;
        platform::BitmapGlyphImage& g = *chars[i].glyph;
        if (a.perCharacter) {
            g.setPosition(static_cast<float>(dx), static_cast<float>(dy));
        } else {
            // Scaling the block as a whole has to widen the gaps too, so each glyph also shifts by
            // its distance from the centre times the change in scale: 40 units right of it with sx
            // 0.1, it moves 4 further right and grows to 1.1. In the per-character case each glyph
            // scales in its own place.
            g.setPosition(static_cast<float>(dx + (chars[i].restX - centreX) * sx),
                          static_cast<float>(dy + (chars[i].restY - centreY) * sy));
        }
        g.setScale(static_cast<float>(1 + sx), static_cast<float>(1 + sy));
        g.setPeriodicSize(periodic);
    }
}

// Everything is stopped and the flags cleared before removeSelf, which may let go of the last
// reference; no member may be touched after it.
void twk_bitmapText::remove() {
    inOutScope_.cancelAll();
    idleScope_.cancelAll();
    inOutRunning_ = false;
    idleRunning_ = false;
    removeSelf();
}

}  // namespace ui
