#include "services/twk_localGameService.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <stdexcept>
#include <utility>

#include "lib/tarnwickLib.h"
#include "platform/image.h"
#include "platform/keys.h"
#include "platform/runtime.h"
#include "platform/scroll_view.h"
#include "platform/shapes.h"
#include "platform/touch.h"
#include "ui/twk_bitmapText.h"
#include "ui/twk_widget_button.h"

namespace services {

namespace {

using nlohmann::json;

constexpr std::string_view kFile = "twk_localGameService";
constexpr std::size_t kMaxNameLength = 24;

// The panel: 600 x 880 in the middle of the 640 x 960 design area.
constexpr double kPanelWidth = 600;
constexpr double kPanelHeight = 880;
constexpr double kRowHeight = 58;
constexpr double kAchievementRowHeight = 120;

// The boards in the order of their tabs, with their names.
struct BoardName {
    std::string_view key;
    std::string_view name;
};
constexpr BoardName kBoardNames[] = {{"allTimeScore", "All Time"},
                                     {"classic", "Classic"},
                                     {"timeTrial", "Time Trial"},
                                     {"lightning", "Lightning"},
                                     {"zen", "Zen"}};

std::string boardName(const std::string& key) {
    for (const BoardName& board : kBoardNames) {
        if (board.key == key) {
            return std::string(board.name);
        }
    }
    return key;
}

platform::Color colorOf(const std::vector<double>& rgb, float alpha = 1) {
    auto at = [&](std::size_t i) {
        return i < rgb.size() ? static_cast<float>(std::clamp(rgb[i], 0.0, 255.0) / 255.0) : 1.0f;
    };
    return {at(0), at(1), at(2), alpha};
}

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

std::string percentText(double percent) {
    return std::to_string(static_cast<int>(percent)) + "%";
}

}  // namespace

const std::vector<twk_localAchievementText>& twk_localAchievementTexts() {
    static const std::vector<twk_localAchievementText> texts = {
        {"oneGameCompleted", "First Round", "Play a game of any mode to its end."},
        {"earnSpeedBonusForTheFirstTime", "Quick Thinker",
         "Find a word fast enough to earn a speed bonus."},
        {"earn25PercentDictionary", "Word Collector",
         "Make a quarter of all the words the dictionary knows."},
        {"earn50PercentDictionary", "Half the Book", "Make half of the dictionary's words."},
        {"earn90PercentDictionary", "Almost Everything",
         "Make nine in ten of the dictionary's words."},
        {"earn100PercentDictionary", "Walking Dictionary", "Make every word in the dictionary."},
        {"earn1000Score", "Four Figures", "Reach 1000 points in total over all your games."},
        {"classic3Star", "Classic Star", "Earn three stars in Classic."},
        {"timeTrial3Star", "Against the Clock", "Earn three stars in Time Trial."},
        {"lightning3Star", "Lightning Strikes", "Earn three stars in Lightning."},
        {"zen200Score", "Calm Mind", "Score 200 points in one Zen game."},
        {"play100GamesClassicMode", "Classic Regular", "Play 100 games of Classic."},
        {"play500GamesClassicMode", "Classic Devotee", "Play 500 games of Classic."},
        {"play100GamesTimeTrialMode", "Time Keeper", "Play 100 games of Time Trial."},
        {"play500GamesTimeTrialMode", "Time Master", "Play 500 games of Time Trial."},
        {"play100GamesLightningMode", "Storm Chaser", "Play 100 games of Lightning."},
        {"play500GamesLightningMode", "Thunder Lord", "Play 500 games of Lightning."},
        {"play30MinutesZenMode", "Quiet Half Hour", "Spend 30 minutes in Zen in all."},
        {"play2HoursZenMode", "Deep Calm", "Spend two hours in Zen in all."},
        {"classic120SecondGame", "Still Going",
         "Keep a Classic game alive for two minutes or more."},
        {"lightning60SecondGame", "Lasting Spark",
         "Keep a Lightning game going for a minute or more."},
    };
    return texts;
}

std::string twk_localPlayerName(const char* candidate) {
    std::string name;
    if (candidate != nullptr) {
        for (const char* c = candidate; *c != '\0' && name.size() < kMaxNameLength; ++c) {
            const unsigned char u = static_cast<unsigned char>(*c);
            if (u >= 32 && u < 127) {
                name.push_back(*c);
            }
        }
    }
    const auto first = name.find_first_not_of(' ');
    if (first == std::string::npos) {
        return "You";
    }
    name = name.substr(first, name.find_last_not_of(' ') - first + 1);
    return name;
}

std::string twk_systemPlayerName() {
    for (const char* variable : {"USER", "LOGNAME", "USERNAME"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && twk_localPlayerName(value) != "You") {
            return twk_localPlayerName(value);
        }
    }
    return "You";
}

twk_localGameService::twk_localGameService(twk_localGameServiceOptions options)
    : options_(std::move(options)),
      runtime_(options_.runtime != nullptr ? options_.runtime : platform::Runtime::current()),
      record_([&] {
          if (runtime_ == nullptr) {
              throw std::invalid_argument("twk_localGameService needs a runtime");
          }
          const json& data =
              options_.gameNetworkData.has_value() && options_.gameNetworkData->is_object()
                  ? *options_.gameNetworkData
                  : json::object();
          twk_localGameRecordOptions o{.filename = options_.filename, .baseDir = options_.baseDir};
          if (data.contains("leaderboardIds")) {
              o.leaderboardIds = data["leaderboardIds"];
          }
          if (data.contains("achievementIds")) {
              o.achievementIds = data["achievementIds"];
          }
          platform::Runtime* runtime = runtime_;
          o.calendarSeconds = [runtime] { return runtime->calendarSeconds(); };
          return o;
      }()),
      playerName_(options_.playerName.has_value()
                      ? twk_localPlayerName(options_.playerName->c_str())
                      : twk_systemPlayerName()),
      labelDefaults_(json{{"fontId", options_.fontId}}) {}

twk_localGameService::~twk_localGameService() {
    viewListener_ = {};
    closeView();
}

void twk_localGameService::reply(const twk_gameServiceListener& listener,
                                 twk_gameServiceEvent event) {
    if (!listener) {
        return;
    }
    runtime_->runBetweenFrames(scope_, [listener, event = std::move(event)] { listener(event); });
}

void twk_localGameService::init(const twk_gameServiceInitOptions& options) {
    tarnwickLib::printInfo("Local game service for " + playerName_ + " (" +
                               std::string(twk_gameServiceProviderName(options.provider)) + ")",
                           kFile, "init");
    // Game Center reports the sign-in through the listener of its initialisation.
    reply(options.listener, {.type = "login", .data = signedIn_});
}

std::optional<bool> twk_localGameService::request(const twk_gameServiceCall& call) {
    if (call.command == "login") {
        signedIn_ = true;
        reply(call.listener, {.type = "login", .data = true});
        return true;
    }
    if (call.command == "logout") {
        signedIn_ = false;
        reply(call.listener, {.type = "logout", .data = true});
        return true;
    }
    if (call.command == "isConnected" || call.command == "isReady") {
        return signedIn_;
    }
    if (call.command == "setHighScore") {
        return setHighScore(call);
    }
    if (call.command == "unlockAchievement" || call.command == "updateAchievement") {
        return updateAchievement(call);
    }
    tarnwickLib::printError("Unknown request: " + call.command, kFile, "request");
    return false;
}

std::optional<bool> twk_localGameService::setHighScore(const twk_gameServiceCall& call) {
    const json params = call.params.value_or(json::object());
    const bool ok = signedIn_ && params.is_object() && params.contains("leaderboardId") &&
                    params["leaderboardId"].is_string() && params.contains("value") &&
                    params["value"].is_number();
    if (!ok) {
        reply(call.listener, {.type = "setHighScore", .isError = true, .errorMessage = "refused"});
        return false;
    }
    const std::string id = params["leaderboardId"].get<std::string>();
    const double value = params["value"].get<double>();
    if (!record_.hasLeaderboard(id) || !twk_localGameRecord::isValidScore(value)) {
        tarnwickLib::printError("Refused score for board " + id, kFile, "setHighScore");
        reply(call.listener, {.type = "setHighScore", .isError = true, .errorMessage = "refused"});
        return false;
    }
    // A score that missed the ten best is still this run's latest: it is marked below them.
    const std::optional<twk_localScore> made = record_.submitScore(id, value);
    lastSubmitted_[id] = made.value_or(twk_localScore{.score = static_cast<std::int64_t>(value),
                                                      .date = runtime_->calendarSeconds()});
    reply(call.listener, {.type = "setHighScore", .data = true});
    return true;
}

std::optional<bool> twk_localGameService::updateAchievement(const twk_gameServiceCall& call) {
    const json params = call.params.value_or(json::object());
    bool ok = signedIn_ && params.is_object() && params.contains("achievementId") &&
              params["achievementId"].is_string();
    double percent = 100;
    if (ok && params.contains("percentComplete")) {
        ok = params["percentComplete"].is_number();
        percent = ok ? params["percentComplete"].get<double>() : 0;
    }
    ok = ok && record_.updateAchievement(params["achievementId"].get<std::string>(), percent);
    reply(call.listener, {.type = call.command, .isError = !ok, .data = ok});
    return ok;
}

std::optional<bool> twk_localGameService::show(const twk_gameServiceCall& call) {
    if (!signedIn_) {
        tarnwickLib::printInfo("Not signed in: " + call.command, kFile, "show");
        return false;
    }
    if (call.command == "leaderboards") {
        std::string key;
        if (call.params.has_value() && call.params->is_object() &&
            call.params->contains("leaderboardId") && (*call.params)["leaderboardId"].is_string()) {
            const std::string id = (*call.params)["leaderboardId"].get<std::string>();
            for (const std::string& k : record_.leaderboardKeys()) {
                if (record_.leaderboardId(k) == id) {
                    key = k;
                }
            }
        }
        const std::vector<std::string> keys = boardKeysInOrder();
        if (key.empty() && !keys.empty()) {
            key = keys.front();
        }
        openView("localLeaderboards", call.listener);
        viewCommand_ = "leaderboards";
        showBoard(key);
        return true;
    }
    if (call.command == "achievements") {
        openView("localAchievements", call.listener);
        viewCommand_ = "achievements";
        showAchievements();
        return true;
    }
    tarnwickLib::printError("Unknown view: " + call.command, kFile, "show");
    return false;
}

std::vector<std::string> twk_localGameService::boardKeysInOrder() const {
    std::vector<std::string> keys;
    const std::vector<std::string>& all = record_.leaderboardKeys();
    for (const BoardName& board : kBoardNames) {
        if (std::find(all.begin(), all.end(), board.key) != all.end()) {
            keys.emplace_back(board.key);
        }
    }
    for (const std::string& key : all) {
        if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
            keys.push_back(key);
        }
    }
    return keys;
}

// ----- views

void twk_localGameService::closeView() {
    if (!view_) {
        return;
    }
    viewScope_.cancelAll();
    for (auto& b : buttons_) {
        b->destroy();
    }
    buttons_.clear();
    view_->removeSelf();
    view_.reset();
    shownBoard_.clear();
    const twk_gameServiceListener listener = std::exchange(viewListener_, {});
    reply(listener, {.type = viewCommand_, .data = true});
}

void twk_localGameService::openView(const std::string& name, twk_gameServiceListener listener) {
    closeView();
    viewListener_ = std::move(listener);
    view_ = std::make_shared<platform::Group>();
    view_->name = name;
    runtime_->topLayer().insert(view_);
    // The back key closes the view; every other key is the view's too while it is up, so
    // nothing reaches the scene beneath.
    runtime_->addFirstInputSink(viewScope_, [this](const SDL_Event& event) {
        if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP && event.type != SDL_TEXTINPUT) {
            return false;
        }
        if (event.type == SDL_KEYDOWN &&
            platform::KeyDispatcher::keyName(event.key.keysym.sym) == "back") {
            runtime_->runBetweenFrames(scope_, [this] { closeView(); });
        }
        return true;
    });
}

std::shared_ptr<platform::DisplayObject> twk_localGameService::text(
    const std::string& value, double size, const std::vector<double>& color, double x, double y,
    bool alignLeft, std::optional<double> wrapWidth) {
    ui::twk_bitmapText::Options o;
    o.text = value;
    o.fontId = options_.fontId;
    o.fontSize = size;
    o.fontColor = color;
    o.x = x;
    o.y = y;
    o.originX = alignLeft ? "LEFT" : "CENTER";
    o.textFlow = alignLeft ? "LEFT" : "CENTER";
    o.wrapWidth = wrapWidth;
    return std::make_shared<ui::twk_bitmapText>(o);
}

std::shared_ptr<platform::DisplayObject> twk_localGameService::rect(
    double x, double y, double width, double height, const std::vector<double>& color) {
    auto r = std::make_shared<platform::Rect>(static_cast<float>(width), static_cast<float>(height),
                                              colorOf(color));
    r->setAnchor(0, 0);
    r->setPosition(static_cast<float>(x), static_cast<float>(y));
    return r;
}

ui::twk_widget_button& twk_localGameService::button(const std::string& id, const std::string& label,
                                                    double x, double y, double width, double height,
                                                    const std::vector<double>& color,
                                                    double fontSize, std::function<void()> onTap) {
    ui::twk_widget_button::Options o;
    o.parentView = view_;
    o.id = id;
    o.x = x;
    o.y = y;
    o.width = width;
    o.height = height;
    o.label = label;
    o.fontId = options_.fontId;
    o.fontSize = fontSize;
    o.defaultAppearance = {.imageFile = options_.solidImage, .color = color};
    o.overAppearance = {.imageFile = options_.solidImage, .color = options_.markColor};
    o.selectedAppearance = {.imageFile = options_.solidImage, .color = options_.accentColor};
    o.bitmapTextDefaults = &labelDefaults_;
    // The view is rebuilt or closed after the frame: never inside the button's own handler.
    o.onRelease = [this, onTap = std::move(onTap)](const ui::twk_widget_button::Event&) {
        runtime_->runBetweenFrames(viewScope_, onTap);
    };
    buttons_.push_back(std::make_unique<ui::twk_widget_button>(std::move(o)));
    return *buttons_.back();
}

// The dimmed cover that takes every touch, the panel, its title and the close button.
void twk_localGameService::addFrame(const std::string& title) {
    const double width = runtime_->contentWidth();
    const double height = runtime_->contentHeight();
    auto cover = std::make_shared<platform::Rect>(
        static_cast<float>(width), static_cast<float>(height), platform::Color{0, 0, 0, 0.6f});
    cover->setAnchor(0, 0);
    cover->setPosition(0, 0);
    cover->isHitTestable = true;
    cover->name = "localGameServiceCover";
    cover->touchHandler = [](const platform::TouchEvent&) { return true; };
    view_->insert(cover);
    runtime_->coverWindow(viewScope_, cover, static_cast<float>(width),
                          static_cast<float>(height));  // the bars too
    const double left = (width - kPanelWidth) / 2;
    const double top = (height - kPanelHeight) / 2;
    auto panel = rect(left, top, kPanelWidth, kPanelHeight, options_.panelColor);
    panel->name = "localGameServicePanel";
    view_->insert(panel);
    view_->insert(rect(left, top, kPanelWidth, 6, options_.accentColor));
    view_->insert(text(title, 44, {255, 255, 255}, width / 2, top + 46, false));
    view_->insert(text(playerName_, 24, options_.accentColor, width / 2, top + 92, false));
    button("localGameServiceClose", "CLOSE", width / 2, top + kPanelHeight - 56, 240, 68,
           options_.accentColor, 26, [this] { closeView(); });
}

void twk_localGameService::showBoard(const std::string& key) {
    for (auto& b : buttons_) {
        b->destroy();
    }
    buttons_.clear();
    view_->clear();
    shownBoard_ = key;
    addFrame("LEADERBOARDS");
    const double width = runtime_->contentWidth();
    const double top = (runtime_->contentHeight() - kPanelHeight) / 2;
    const std::vector<std::string> keys = boardKeysInOrder();
    const double tabWidth =
        keys.empty() ? 0 : (kPanelWidth - 20) / static_cast<double>(keys.size());
    const double left = (width - kPanelWidth) / 2 + 10;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        ui::twk_widget_button& tab =
            button("leaderboardTab_" + keys[i], boardName(keys[i]),
                   left + tabWidth * (static_cast<double>(i) + 0.5), top + 150, tabWidth - 8, 56,
                   options_.quietColor, 22, [this, next = keys[i]] { showBoard(next); });
        tab.setIsSelected(keys[i] == key);
    }
    if (key.empty()) {
        view_->insert(
            text("No leaderboards", 30, options_.quietColor, width / 2, top + 300, false));
        return;
    }
    addLeaderboardRows(key, top + 200);
}

void twk_localGameService::addLeaderboardRows(const std::string& key, double top) {
    const double width = runtime_->contentWidth();
    const double left = (width - kPanelWidth) / 2 + 30;
    const double right = left + kPanelWidth - 60;
    const std::string id = record_.leaderboardId(key).value_or("");
    const std::vector<twk_localScore> entries = record_.scores(id);
    const auto last = lastSubmitted_.find(id);
    bool marked = false;
    const std::vector<double> white{255, 255, 255};
    view_->insert(text("RANK", 22, options_.quietColor, left, top + 20, true));
    view_->insert(text("SCORE", 22, options_.quietColor, left + 200, top + 20, false));
    view_->insert(text("DATE", 22, options_.quietColor, right - 90, top + 20, false));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const double y = top + 50 + kRowHeight * static_cast<double>(i);
        auto row = std::make_shared<platform::Group>();
        row->name = "score_" + std::to_string(i + 1);
        if (!marked && last != lastSubmitted_.end() && last->second == entries[i]) {
            marked = true;
            auto mark = rect(left - 14, y, right - left + 28, kRowHeight - 6, options_.markColor);
            mark->name = "markedScore";
            row->insert(mark);
        }
        const double middle = y + (kRowHeight - 6) / 2;
        row->insert(text(std::to_string(i + 1) + ".", 30, white, left, middle, true));
        row->insert(text(std::to_string(entries[i].score), 30, white, left + 200, middle, false));
        row->insert(text(dateText(entries[i].date), 24, white, right - 90, middle, false));
        view_->insert(row);
    }
    const double below = top + 50 + kRowHeight * static_cast<double>(entries.size());
    if (entries.empty()) {
        view_->insert(text("No scores yet", 30, options_.quietColor, width / 2, top + 120, false));
    }
    if (!marked && last != lastSubmitted_.end()) {
        // This run's score did not reach the ten best: shown marked below them.
        auto row = std::make_shared<platform::Group>();
        row->name = "score_latest";
        auto mark =
            rect(left - 14, below + 10, right - left + 28, kRowHeight - 6, options_.markColor);
        mark->name = "markedScore";
        row->insert(mark);
        row->insert(text("This game: " + std::to_string(last->second.score), 28, white, width / 2,
                         below + 10 + (kRowHeight - 6) / 2, false));
        view_->insert(row);
    }
}

void twk_localGameService::showAchievements() {
    addFrame("ACHIEVEMENTS");
    const double width = runtime_->contentWidth();
    const double top = (runtime_->contentHeight() - kPanelHeight) / 2;
    const double listWidth = kPanelWidth - 40;
    platform::ScrollView::Options o;
    o.width = static_cast<float>(listWidth);
    o.height = static_cast<float>(kPanelHeight - 130 - 110);
    o.runtime = runtime_;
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
        y += kAchievementRowHeight;
    }
    view_->insert(list);
}

void twk_localGameService::addAchievementRow(platform::ScrollView& list,
                                             const twk_localAchievementText& entry,
                                             const std::string& id, double top, double width) {
    const twk_localAchievement state = record_.achievement(id);
    auto row = std::make_shared<platform::Group>();
    row->name = "achievement_" + std::string(entry.key);
    row->setPosition(0, static_cast<float>(top));
    row->insert(rect(0, 4, width, kAchievementRowHeight - 8, {84, 84, 92}));
    platform::Image::Options icon;
    icon.path = state.unlocked() ? options_.unlockedIcon : options_.lockedIcon;
    icon.width = 72;
    icon.height = 72;
    auto image = std::make_shared<platform::Image>(icon);
    image->name = state.unlocked() ? "unlockedIcon" : "lockedIcon";
    image->setPosition(50, static_cast<float>(kAchievementRowHeight / 2));
    row->insert(image);
    const std::vector<double> white{255, 255, 255};
    row->insert(text(std::string(entry.title), 28, white, 100, 30, true));
    row->insert(text(std::string(entry.description), 20, {210, 214, 218}, 100, 74, true, 300));
    const double barLeft = width - 150;
    if (state.unlocked()) {
        row->insert(text("Unlocked", 24, options_.markColor, barLeft + 70, 44, false));
        row->insert(text(dateText(*state.unlockedAt), 20, white, barLeft + 70, 76, false));
    } else {
        auto bar = std::make_shared<platform::Group>();
        bar->name = "progressBar";
        bar->insert(rect(barLeft, 52, 130, 16, {40, 40, 46}));
        if (state.percent > 0) {
            bar->insert(rect(barLeft, 52, 130 * state.percent / 100, 16, options_.accentColor));
        }
        row->insert(bar);
        row->insert(text(percentText(state.percent), 20, white, barLeft + 65, 86, false));
    }
    list.insert(row);
}

std::shared_ptr<twk_gameService> makeDesktopGameService(twk_localGameServiceOptions options) {
    return std::make_shared<twk_localGameService>(std::move(options));
}

}  // namespace services
