// The game screen on a phone-sized touch screen (720 x 1440 pixels, upright): SDL finger events,
// one finger or several at once, give the same play as the mouse on the same tiles.
#include <SDL.h>

#include <array>
#include <string>
#include <vector>

#include "tests/screens/gameScreenFixture.h"

namespace {

using gametest::GameScreenTest;

constexpr int kPhoneWidth = 720;
constexpr int kPhoneHeight = 1440;
constexpr SDL_TouchID kScreen = 3;  // a touch screen's device id (not SDL's mouse ids)

enum class act { down, move, up, focusLost };
struct step {
    act what;
    int touch = 1;  // finger number (the mouse has one button)
    // 1..7: the tile of the puzzle word's letter at that place (its picker tile's centre), so
    // 1 to 7 in turn spell the word; 0: a point on no control.
    int tile = 0;
};

class GameTouchTest : public GameScreenTest {
  protected:
    void startOnPhone() {
        Setup setup;
        setup.windowWidth = kPhoneWidth;
        setup.windowHeight = kPhoneHeight;
        start(setup);
        // What is checked is where the presses land, never a pixel: no frame is drawn.
        if (h) {
            h->runtime().setDrawsFrames(false);
        }
    }

    // A content point inside the 640 x 960 area where no object takes touches.
    SDL_FPoint pointOnNoControl() {
        for (float y = 950; y > 0; y -= 50) {
            for (float x : {20.0f, 320.0f, 620.0f}) {
                bool control = false;
                for (platform::DisplayObject* o = h->runtime().stage().hitTest(x, y); o;
                     o = o->parent()) {
                    control = control || static_cast<bool>(o->touchHandler);
                }
                if (!control) {
                    return {x, y};
                }
            }
        }
        ADD_FAILURE() << "no point without a control";
        return {0, 0};
    }

    // The window pixel of a step's point: content units through the screen's letter-box.
    SDL_FPoint windowPoint(int tile) {
        // A free point only when the step asks for one: while the game is paused its cover
        // leaves none, and the steps then go to tiles.
        float x = 0, y = 0;
        if (tile > 0) {
            const auto& button =
                game().board()->pickerLetterButtons()[static_cast<size_t>(letterIds_[tile - 1])];
            const platform::Bounds b = button->view->contentBounds();
            x = (b.xMin + b.xMax) / 2;
            y = (b.yMin + b.yMax) / 2;
        } else {
            const SDL_FPoint free = pointOnNoControl();
            x = free.x;
            y = free.y;
        }
        // The content sits between the bars of a window of another shape.
        const platform::Letterbox& box = h->runtime().renderer().letterbox();
        return {static_cast<float>((x + box.originX) * box.scale),
                static_cast<float>((y + box.originY) * box.scale)};
    }

    void finger(const step& s) {
        SDL_Event e{};
        if (s.what == act::focusLost) {
            focusLost();
            return;
        }
        const SDL_FPoint p = windowPoint(s.tile);
        e.type = s.what == act::down   ? SDL_FINGERDOWN
                 : s.what == act::move ? SDL_FINGERMOTION
                                       : SDL_FINGERUP;
        e.tfinger.touchId = kScreen;
        e.tfinger.fingerId = s.touch;
        e.tfinger.x = p.x / kPhoneWidth;  // fingers come as fractions of the window
        e.tfinger.y = p.y / kPhoneHeight;
        e.tfinger.pressure = 1;
        h->runtime().pushEvent(e);
        h->advanceFrames(1);
    }

    void mouse(const step& s) {
        SDL_Event e{};
        if (s.what == act::focusLost) {
            focusLost();
            return;
        }
        const SDL_FPoint p = windowPoint(s.tile);
        if (s.what == act::move) {
            e.type = SDL_MOUSEMOTION;
            e.motion.state = SDL_BUTTON_LMASK;
            e.motion.x = static_cast<int>(p.x);
            e.motion.y = static_cast<int>(p.y);
        } else {
            e.type = s.what == act::down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = s.what == act::down ? SDL_PRESSED : SDL_RELEASED;
            e.button.clicks = 1;
            e.button.x = static_cast<int>(p.x);
            e.button.y = static_cast<int>(p.y);
        }
        h->runtime().pushEvent(e);
        h->advanceFrames(1);
    }

    void focusLost() {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
        h->runtime().pushEvent(e);
        h->advanceFrames(1);
    }

    // The letter ids (0..6) of the puzzle word's letters, in the word's order.
    void findLetterIds() {
        const std::string& letters = game().board()->word();
        std::string word = puzzle();
        std::vector<bool> taken(letters.size(), false);
        for (size_t k = 0; k < word.size() && k < letterIds_.size(); ++k) {
            const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(word[k])));
            for (size_t id = 0; id < letters.size(); ++id) {
                if (!taken[id] && letters[id] == c) {
                    taken[id] = true;
                    letterIds_[k] = static_cast<int>(id);
                    break;
                }
            }
        }
    }
    std::array<int, 7> letterIds_{};

    struct outcome {
        // The places in the puzzle word of the letters in the slots (as the steps name tiles),
        // -1 for an empty slot.
        std::array<int, 7> stage{};
        double score = 0;
        size_t words = 0;
        std::string puzzle;
    };
    outcome play(const std::vector<step>& steps, bool withFingers) {
        startOnPhone();
        outcome o;
        if (::testing::Test::HasFatalFailure()) {
            return o;
        }
        findLetterIds();
        for (const step& s : steps) {
            withFingers ? finger(s) : mouse(s);
        }
        h->advanceMs(600);  // the fades, and the verdict of a full stage
        for (size_t slot = 0; slot < o.stage.size(); ++slot) {
            const int id = game().board()->stage()[slot];
            o.stage[slot] = -1;
            for (size_t k = 0; k < letterIds_.size(); ++k) {
                if (id >= 0 && letterIds_[k] == id) {
                    o.stage[slot] = static_cast<int>(k) + 1;
                }
            }
        }
        o.score = record().getScore();
        o.words = record().wordsFound().size();
        o.puzzle = puzzle();
        return o;
    }
};

std::vector<step> taps(std::initializer_list<int> tiles) {
    std::vector<step> steps;
    for (int tile : tiles) {
        steps.push_back({act::down, 1, tile});
        steps.push_back({act::up, 1, tile});
    }
    return steps;
}

TEST_F(GameTouchTest, PhoneSizedFingersPlayAsTheMouseDoes) {
    constexpr int none = -1;
    struct playCase {
        const char* name;
        std::vector<step> fingers;
        std::vector<step> mouse;   // the same play, one press at a time
        std::array<int, 7> stage;  // letter ids in the slots afterwards
    };
    const std::vector<playCase> cases = {
        {"one finger taps two tiles",
         taps({3, 5}),
         taps({3, 5}),
         {3, 5, none, none, none, none, none}},
        {"two fingers on two tiles at once, released in turn",
         {{act::down, 1, 1}, {act::down, 2, 2}, {act::up, 1, 1}, {act::up, 2, 2}},
         taps({1, 2}),
         {1, 2, none, none, none, none, none}},
        {"two fingers released the other way round: the first lifted counts first",
         {{act::down, 1, 1}, {act::down, 2, 2}, {act::up, 2, 2}, {act::up, 1, 1}},
         taps({2, 1}),
         {2, 1, none, none, none, none, none}},
        {"a second finger on a tile already held moves it once",
         {{act::down, 1, 4}, {act::down, 2, 4}, {act::up, 2, 4}, {act::up, 1, 4}},
         taps({4}),
         {4, none, none, none, none, none, none}},
        {"a finger that slides off its tile moves nothing",
         {{act::down, 1, 6}, {act::move, 1, 0}, {act::up, 1, 0}},
         {{act::down, 1, 6}, {act::move, 1, 0}, {act::up, 1, 0}},
         {none, none, none, none, none, none, none}},
        {"a finger held off the tiles leaves another finger's tap alone",
         {{act::down, 1, 0}, {act::down, 2, 7}, {act::up, 2, 7}, {act::up, 1, 0}},
         taps({7}),
         {7, none, none, none, none, none, none}},
        {"losing the focus cancels every finger held",
         {{act::down, 1, 1}, {act::down, 2, 2}, {act::focusLost}, {act::up, 1, 1}, {act::up, 2, 2}},
         {{act::down, 1, 1}, {act::focusLost}, {act::up, 1, 1}},
         {none, none, none, none, none, none, none}},
    };
    for (const playCase& c : cases) {
        SCOPED_TRACE(c.name);
        const outcome byFinger = play(c.fingers, true);
        const outcome byMouse = play(c.mouse, false);
        EXPECT_EQ(byFinger.stage, c.stage);
        EXPECT_EQ(byMouse.stage, c.stage);
        EXPECT_EQ(byFinger.score, 0);
    }
}

// The whole word, tile by tile, with a finger for each letter and two letters at a time: the same
// word scored (a point and the speed bonus) and the same next puzzle as with the mouse.
TEST_F(GameTouchTest, FingersSpellAWordAndScoreAsTheMouseDoes) {
    std::vector<step> fingers;
    for (int tile = 1; tile <= 7; tile += 2) {
        const int next = tile + 1 <= 7 ? tile + 1 : 0;
        fingers.push_back({act::down, tile, tile});
        if (next) {
            fingers.push_back({act::down, next, next});
        }
        fingers.push_back({act::up, tile, tile});
        if (next) {
            fingers.push_back({act::up, next, next});
        }
    }
    const outcome byFinger = play(fingers, true);
    const outcome byMouse = play(taps({1, 2, 3, 4, 5, 6, 7}), false);
    EXPECT_EQ(byMouse.score, 2);
    EXPECT_EQ(byMouse.words, 1u);
    EXPECT_EQ(byFinger.score, byMouse.score);
    EXPECT_EQ(byFinger.words, byMouse.words);
    EXPECT_EQ(byFinger.puzzle, byMouse.puzzle);
    EXPECT_EQ(byFinger.stage, byMouse.stage);
}

}  // namespace
