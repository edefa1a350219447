/*
 * Draws the leaderboard and achievement overlays above the scenes and closes them again. Opening a
 * view closes the one before it, creates a group in the runtime's top layer and takes over the
 * keys; the frame and rows are then filled in from the record. Two scopes divide the lifetimes:
 * viewScope_ ends with each view, while scope_ carries the back key's request to close. Buttons
 * are owned in buttons_, apart from the group, so both must be cleared when the contents are
 * rebuilt. The owner's callback runs once, when its view closes.
 */
#include "services/twk_localGameViews.h"

#include <SDL.h>

#include <algorithm>
#include <ctime>
#include <stdexcept>
#include <utility>

#include "platform/image.h"
#include "platform/keys.h"
#include "platform/runtime.h"
#include "platform/scenes.h"
#include "platform/scroll_view.h"
#include "platform/shapes.h"
#include "platform/touch.h"
#include "ui/twk_bitmapText.h"
#include "ui/twk_widget_button.h"

namespace services {

namespace {

// The panel: 600 x 880 in the middle of the 640 x 960 design area.
constexpr double kPanelWidth = 600;
constexpr double kPanelHeight = 880;
// The step from one row to the next. The coloured bar is 6 shorter, 52, which leaves a gap between
// neighbours.
constexpr double kRowHeight = 58;
constexpr double kAchievementRowHeight = 120;

// Lets the constructor bind references in its initialiser list: a null pointer ends in an
// exception before it could be dereferenced.
template <typename T>
T& required(T* collaborator, const char* what) {
    if (collaborator == nullptr) {
        throw std::invalid_argument(std::string("twk_localGameViews needs ") + what);
    }
    return *collaborator;
}

// Turns channels of 0..255 into 0..1, clamping values outside the range. A missing channel counts
// as full: {255, 51} gives red 1, green 0.2 and blue 1.
platform::Color colorOf(const std::vector<double>& rgb, float alpha = 1) {
    auto at = [&](std::size_t i) {
        return i < rgb.size() ? static_cast<float>(std::clamp(rgb[i], 0.0, 255.0) / 255.0) : 1.0f;
    };
    return {at(0), at(1), at(2), alpha};
}

// Formats in UTC, so the text does not depend on the computer's time zone: 1700000000 gives
// "2023-11-14". The buffer has room for the ten characters and the terminator of any year up to
// 9999, the record's limit.
std::string dateText(std::int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm parts{};
    if (gmtime_r(&t, &parts) == nullptr) {
        return "";
    }
    char out[16];
    std::strftime(out, sizeof out, "%Y-%m-%d", &parts);
    return out;
}

// The cast cuts the fraction off instead of rounding, so 99.9 shows as "99%" and does not look
// complete before the unlock.
std::string percentText(double percent) {
    return std::to_string(static_cast<int>(percent)) + "%";
}

}  // namespace

// The parameter has been moved from, so every later initialiser reads options_, which must stay
// declared before the members that use it.
twk_localGameViews::twk_localGameViews(twk_localGameViewsOptions options)
    : options_(std::move(options)),
      runtime_(required(options_.runtime, "a runtime")),
      record_(required(options_.record, "a record")),
      look_(options_.look),
      labelDefaults_(nlohmann::json{{"fontId", options_.look.fontId}}) {
    // Only checked here, not kept as a reference; open reaches the scene manager through options_.
    required(options_.scenes, "the scene manager");
}

twk_localGameViews::~twk_localGameViews() {
    // Dropped before closing so that the callback does not run into an owner that is itself being
    // destroyed.
    onClosed_ = {};
    close();
}

// Two passes: first the boards with a known tab place, if the network has them, then the rest in
// the record's order. With allTimeScore, classic, daily and zen the result is allTimeScore,
// classic, zen, daily.
std::vector<std::string> twk_localGameViews::boardKeysInOrder() const {
    std::vector<std::string> keys;
    const std::vector<std::string>& all = record_.leaderboardKeys();
    for (const std::string_view key : twk_localBoardKeysInTabOrder()) {
        if (std::find(all.begin(), all.end(), key) != all.end()) {
            keys.emplace_back(key);
        }
    }
    for (const std::string& key : all) {
        if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
            keys.push_back(key);
        }
    }
    return keys;
}

void twk_localGameViews::showLeaderboards(const std::string& key, std::function<void()> onClosed) {
    const std::vector<std::string> keys = boardKeysInOrder();
    // Settled in a local copy before open, which clears shownBoard_ while closing the old view; a
    // key referring to that string would be emptied.
    std::string shown = key;
    if (std::find(keys.begin(), keys.end(), shown) == keys.end()) {
        shown = keys.empty() ? "" : keys.front();
    }
    open("localLeaderboards", std::move(onClosed));
    showBoard(shown);
}

void twk_localGameViews::clearButtons() {
    for (auto& b : buttons_) {
        b->destroy();
    }
    buttons_.clear();
}

// Does nothing without a view, so it can be called repeatedly. The scope is cancelled first, which
// ends the key handling and any tap still queued for this view before its objects go.
void twk_localGameViews::close() {
    if (!view_) {
        return;
    }
    viewScope_.cancelAll();
    clearButtons();
    view_->removeSelf();
    view_.reset();
    shownBoard_.clear();
    // The exchange empties the member before the call, so a callback that opens another view or
    // closes again neither runs twice nor overwrites the new view's callback.
    if (const std::function<void()> onClosed = std::exchange(onClosed_, {})) {
        onClosed();
    }
}

void twk_localGameViews::open(const std::string& name, std::function<void()> onClosed) {
    // The earlier view's callback must run before onClosed_ is replaced below, or its listener
    // would get no reply.
    close();
    onClosed_ = std::move(onClosed);
    view_ = std::make_shared<platform::Group>();
    view_->name = name;
    runtime_.topLayer().insert(view_);
    // The back key, which the scene manager hands to the topmost thing on screen, closes the
    // view; every other key is the view's while it is up, so nothing reaches the scene beneath.
    options_.scenes->addBackKeyLayer(viewScope_, name, [this](const platform::KeyEvent&) {
        // Closing cancels viewScope_, to which this very handler belongs, so it is put off until
        // the handler has returned.
        runtime_.runBetweenFrames(scope_, [this] { close(); });
        return true;
    });
    runtime_.addFirstInputSink(viewScope_, [](const SDL_Event& event) {
        // Other events, touches among them, are let through; without this the view's own buttons
        // would get no input.
        if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP && event.type != SDL_TEXTINPUT) {
            return false;
        }
        // The type is tested before event.key is read because SDL_Event is a union: a text event
        // holds no key there. Text input thus counts as not back and is swallowed.
        const bool back = (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) &&
                          platform::KeyDispatcher::keyName(event.key.keysym.sym) == "back";
        return !back;
    });
}

std::shared_ptr<platform::DisplayObject> twk_localGameViews::text(
    const std::string& value, double size, const std::vector<double>& color, double x, double y,
    bool alignLeft, std::optional<double> wrapWidth) {
    ui::twk_bitmapText::Options o;
    o.text = value;
    o.fontId = look_.fontId;
    o.fontSize = size;
    o.fontColor = color;
    o.x = x;
    o.y = y;
    // The same flag sets origin and flow, so x means the left edge for left-aligned text and the
    // middle otherwise.
    o.originX = alignLeft ? ui::twk_bitmapText::OriginX::left : ui::twk_bitmapText::OriginX::center;
    o.textFlow = alignLeft ? platform::TextFlow::Left : platform::TextFlow::Center;
    o.wrapWidth = wrapWidth;
    return std::make_shared<ui::twk_bitmapText>(o);
}

std::shared_ptr<platform::DisplayObject> twk_localGameViews::rect(
    double x, double y, double width, double height, const std::vector<double>& color) {
    auto r = std::make_shared<platform::Rect>(static_cast<float>(width), static_cast<float>(height),
                                              colorOf(color));
    // The anchor makes x and y the top left corner, unlike centred texts and buttons, whose x is
    // their middle.
    r->setAnchor(0, 0);
    r->setPosition(static_cast<float>(x), static_cast<float>(y));
    return r;
}

ui::twk_widget_button& twk_localGameViews::button(const std::string& id, const std::string& label,
                                                  double x, double y, double width, double height,
                                                  const std::vector<double>& color, double fontSize,
                                                  std::function<void()> onTap) {
    ui::twk_widget_button::Options o;
    o.parentView = view_;
    o.id = id;
    o.x = x;
    o.y = y;
    o.width = width;
    o.height = height;
    o.label = label;
    o.fontId = look_.fontId;
    o.fontSize = fontSize;
    o.defaultAppearance = {.imageFile = look_.solidImage, .color = color};
    o.overAppearance = {.imageFile = look_.solidImage, .color = look_.markColor};
    o.selectedAppearance = {.imageFile = look_.solidImage, .color = look_.accentColor};
    // Passed by address, so the defaults are a member that outlives the buttons.
    o.bitmapTextDefaults = &labelDefaults_;
    // The view is rebuilt or closed after the frame: never inside the button's own handler.
    o.onRelease = [this, onTap = std::move(onTap)](const ui::twk_widget_button::Event&) {
        // Bound to viewScope_, so a tap still waiting when the view closes is dropped with it.
        runtime_.runBetweenFrames(viewScope_, onTap);
    };
    buttons_.push_back(std::make_unique<ui::twk_widget_button>(std::move(o)));
    // The reference holds until clearButtons. Adding more buttons may move the pointers in the
    // vector, but not the buttons they own.
    return *buttons_.back();
}

// The dimmed cover that takes every touch, the panel, its title and the close button.
void twk_localGameViews::addFrame(const std::string& title) {
    const double width = runtime_.contentWidth();
    const double height = runtime_.contentHeight();
    auto cover = std::make_shared<platform::Rect>(
        static_cast<float>(width), static_cast<float>(height), platform::Color{0, 0, 0, 0.6f});
    cover->setAnchor(0, 0);
    cover->setPosition(0, 0);
    cover->isHitTestable = true;
    cover->name = "localGameServiceCover";
    cover->touchHandler = [](const platform::TouchEvent&) { return true; };
    view_->insert(cover);
    runtime_.coverWindow(viewScope_, cover, static_cast<float>(width),
                         static_cast<float>(height));  // the bars too
    // Centres the panel in the content area: at 640 x 960, left is 20 and top is 40. Parts are
    // inserted from back to front, the cover first.
    const double left = (width - kPanelWidth) / 2;
    const double top = (height - kPanelHeight) / 2;
    auto panel = rect(left, top, kPanelWidth, kPanelHeight, look_.panelColor);
    panel->name = "localGameServicePanel";
    view_->insert(panel);
    view_->insert(rect(left, top, kPanelWidth, 6, look_.accentColor));
    view_->insert(text(title, 44, {255, 255, 255}, width / 2, top + 46, false));
    view_->insert(text(options_.playerName, 24, look_.accentColor, width / 2, top + 92, false));
    button("localGameServiceClose", "CLOSE", width / 2, top + kPanelHeight - 56, 240, 68,
           look_.accentColor, 26, [this] { close(); });
}

// Rebuilds the contents but keeps the group, the key handling and the callback, so changing tabs
// does not count as closing and sends no reply.
void twk_localGameViews::showBoard(const std::string& key) {
    clearButtons();
    view_->clear();
    shownBoard_ = key;
    addFrame("LEADERBOARDS");
    const double width = runtime_.contentWidth();
    const double top = (runtime_.contentHeight() - kPanelHeight) / 2;
    const std::vector<std::string> keys = boardKeysInOrder();
    // Five boards get (600 - 20) / 5 = 116 each; the button takes 108 of it and the rest is the
    // gap. The test for an empty list avoids a division by zero.
    const double tabWidth =
        keys.empty() ? 0 : (kPanelWidth - 20) / static_cast<double>(keys.size());
    const double left = (width - kPanelWidth) / 2 + 10;
    // Each tab is placed by its middle, hence the half step: the first centre lies 58 from the
    // left edge when tabs are 116 wide. The handler captures its key by value, as this list is
    // gone when the tab is tapped.
    for (std::size_t i = 0; i < keys.size(); ++i) {
        ui::twk_widget_button& tab =
            button("leaderboardTab_" + keys[i], twk_localBoardName(keys[i]),
                   left + tabWidth * (static_cast<double>(i) + 0.5), top + 150, tabWidth - 8, 56,
                   look_.quietColor, 22, [this, next = keys[i]] { showBoard(next); });
        tab.setIsSelected(keys[i] == key);
    }
    // showLeaderboards falls back to the first board, so the key is empty only when the network
    // has none.
    if (key.empty()) {
        view_->insert(text("No leaderboards", 30, look_.quietColor, width / 2, top + 300, false));
        return;
    }
    addLeaderboardRows(key, top + 200);
}

void twk_localGameViews::addLeaderboardRows(const std::string& key, double top) {
    const double width = runtime_.contentWidth();
    // The rows are inset by 30 on both sides: at a content width of 640 they run from 50 to 590,
    // with the scores centred at 250 and the dates at 500.
    const double left = (width - kPanelWidth) / 2 + 30;
    const double right = left + kPanelWidth - 60;
    const std::string id = record_.leaderboardId(key).value_or("");
    const std::vector<twk_localScore> entries = record_.scores(id);
    // Plain values rather than an optional: GCC 12 takes the optional's score for unset.
    twk_localScore latest{};
    bool hasLatest = false;
    if (options_.latestScore) {
        if (const std::optional<twk_localScore> found = options_.latestScore(id)) {
            latest = *found;
            hasLatest = true;
        }
    }
    bool marked = false;
    const std::vector<double> white{255, 255, 255};
    view_->insert(text("RANK", 22, look_.quietColor, left, top + 20, true));
    view_->insert(text("SCORE", 22, look_.quietColor, left + 200, top + 20, false));
    view_->insert(text("DATE", 22, look_.quietColor, right - 90, top + 20, false));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const double y = top + 50 + kRowHeight * static_cast<double>(i);
        auto row = std::make_shared<platform::Group>();
        row->name = "score_" + std::to_string(i + 1);
        // Score and date must both match, so an older entry with the same score is not taken for
        // the latest. If two entries agree in both, only the first is marked.
        if (!marked && hasLatest && latest == entries[i]) {
            marked = true;
            auto mark = rect(left - 14, y, right - left + 28, kRowHeight - 6, look_.markColor);
            mark->name = "markedScore";
            row->insert(mark);
        }
        const double middle = y + (kRowHeight - 6) / 2;
        row->insert(text(std::to_string(i + 1) + ".", 30, white, left, middle, true));
        row->insert(text(std::to_string(entries[i].score), 30, white, left + 200, middle, false));
        row->insert(text(dateText(entries[i].date), 24, white, right - 90, middle, false));
        view_->insert(row);
    }
    // The end of the rows: three entries put it at top + 50 + 174.
    const double below = top + 50 + kRowHeight * static_cast<double>(entries.size());
    if (entries.empty()) {
        view_->insert(text("No scores yet", 30, look_.quietColor, width / 2, top + 120, false));
    }
    // Depends on the loop above having found no match, so the latest score appears either in its
    // row or here, not in both.
    if (!marked && hasLatest) {
        // This run's score did not reach the board's best: shown marked below them.
        auto row = std::make_shared<platform::Group>();
        row->name = "score_latest";
        auto mark = rect(left - 14, below + 10, right - left + 28, kRowHeight - 6, look_.markColor);
        mark->name = "markedScore";
        row->insert(mark);
        row->insert(text("This game: " + std::to_string(latest.score), 28, white, width / 2,
                         below + 10 + (kRowHeight - 6) / 2, false));
        view_->insert(row);
    }
}

void twk_localGameViews::showAchievements(std::function<void()> onClosed) {
    open("localAchievements", std::move(onClosed));
    addFrame("ACHIEVEMENTS");
    const double width = runtime_.contentWidth();
    const double top = (runtime_.contentHeight() - kPanelHeight) / 2;
    const double listWidth = kPanelWidth - 40;
    platform::ScrollView::Options o;
    o.width = static_cast<float>(listWidth);
    // What remains of the panel below the title and above the close button: 880 - 130 - 110 = 640,
    // a little over five rows, so longer lists scroll.
    o.height = static_cast<float>(kPanelHeight - 130 - 110);
    o.runtime = &runtime_;
    o.bottomPadding = 10;
    auto list = std::make_shared<platform::ScrollView>(o);
    list->name = "achievementList";
    list->setPosition(static_cast<float>((width - listWidth) / 2), static_cast<float>(top + 130));
    double y = 0;
    for (const twk_localAchievementText& entry : twk_localAchievementTexts()) {
        const std::optional<std::string> id = record_.achievementId(std::string(entry.key));
        if (!id.has_value()) {
            continue;  // not an achievement of this network
        }
        addAchievementRow(*list, entry, *id, y, listWidth);
        // Advances only for a row that was added, so skipped achievements leave no hole in the
        // list.
        y += kAchievementRowHeight;
    }
    view_->insert(list);
}

// The row is placed in the list's coordinates and its parts in the row's own, so they need no
// knowledge of the scroll position.
void twk_localGameViews::addAchievementRow(platform::ScrollView& list,
                                           const twk_localAchievementText& entry,
                                           const std::string& id, double top, double width) {
    const twk_localAchievement state = record_.achievement(id);
    auto row = std::make_shared<platform::Group>();
    row->name = "achievement_" + std::string(entry.key);
    row->setPosition(0, static_cast<float>(top));
    // The card fills 112 of the row's 120, with 4 left free above and below.
    row->insert(rect(0, 4, width, kAchievementRowHeight - 8, {84, 84, 92}));
    platform::Image::Options icon;
    icon.path = state.unlocked() ? look_.unlockedIcon : look_.lockedIcon;
    icon.width = 72;
    icon.height = 72;
    auto image = std::make_shared<platform::Image>(icon);
    image->name = state.unlocked() ? "unlockedIcon" : "lockedIcon";
    image->setPosition(50, static_cast<float>(kAchievementRowHeight / 2));
    row->insert(image);
    const std::vector<double> white{255, 255, 255};
    row->insert(text(std::string(entry.title), 28, white, 100, 30, true));
    // Wrapping at 300 ends the text at 400, just short of the status column, which starts at 410
    // in a list 560 wide.
    row->insert(text(std::string(entry.description), 20, {210, 214, 218}, 100, 74, true, 300));
    const double barLeft = width - 150;
    // Unlocking is judged by the stored time, not by the percentage, so unlockedAt can be
    // dereferenced in this branch.
    if (state.unlocked()) {
        row->insert(text("Unlocked", 24, look_.markColor, barLeft + 70, 44, false));
        row->insert(text(dateText(*state.unlockedAt), 20, white, barLeft + 70, 76, false));
    } else {
        auto bar = std::make_shared<platform::Group>();
        bar->name = "progressBar";
        bar->insert(rect(barLeft, 52, 130, 16, {40, 40, 46}));
        // At zero only the empty track is drawn. Otherwise the fill is a share of its 130: 45
        // percent gives 58.5.
        if (state.percent > 0) {
            bar->insert(rect(barLeft, 52, 130 * state.percent / 100, 16, look_.accentColor));
        }
        row->insert(bar);
        row->insert(text(percentText(state.percent), 20, white, barLeft + 65, 86, false));
    }
    list.insert(row);
}

}  // namespace services
