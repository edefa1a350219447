/*
 * Answers game service calls on the player's own computer. A call enters through request or show,
 * is checked against the sign-in flag and its JSON parameters, and goes on to the record for
 * scores and progress or to the views for display. The return value comes at once, while listeners
 * hear through reply, which queues the event between frames. The map lastSubmitted_ joins both
 * sides: setHighScore writes it to recognise a repeated game, and the views read it through a
 * callback to mark the latest score.
 */
#include "services/twk_localGameService.h"

#include <cstdlib>
#include <stdexcept>
#include <utility>

#include "lib/tarnwickLib.h"
#include "platform/runtime.h"

namespace services {

namespace {

using nlohmann::json;

constexpr std::string_view kFile = "twk_localGameService";
constexpr std::size_t kMaxNameLength = 24;

}  // namespace

// Works byte by byte, so a multi-byte UTF-8 letter disappears whole: "  Zoë " is filtered to "  Zo
// " and trimmed to "Zo". The length limit counts the kept characters before trimming, so leading
// spaces use up part of it.
std::string twk_localPlayerName(const char* candidate) {
    std::string name;
    if (candidate != nullptr) {
        for (const char* c = candidate; *c != '\0' && name.size() < kMaxNameLength; ++c) {
            const unsigned char u = static_cast<unsigned char>(*c);
            // 127 is the delete control character, so the upper bound leaves it out.
            if (u >= 32 && u < 127) {
                name.push_back(*c);
            }
        }
    }
    const auto first = name.find_first_not_of(' ');
    // No character but spaces was found, which also covers an empty name; past this point the
    // search for the last such character must succeed.
    if (first == std::string::npos) {
        return "You";
    }
    name = name.substr(first, name.find_last_not_of(' ') - first + 1);
    return name;
}

// Here "You" doubles as the sign that a variable held nothing usable, so the loop goes on to the
// next one.
std::string twk_systemPlayerName() {
    for (const char* variable : {"USER", "LOGNAME", "USERNAME"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && twk_localPlayerName(value) != "You") {
            return twk_localPlayerName(value);
        }
    }
    return "You";
}

// Members are built in the order the class declares them. The views take the record's address and
// the player's name, so both must stay declared ahead of views_.
twk_localGameService::twk_localGameService(twk_localGameServiceOptions options)
    : options_(std::move(options)),
      runtime_(options_.runtime),
      record_([&] {
          // The check sits in the record's initialiser because the record is the first member to
          // need the runtime through its clock.
          if (runtime_ == nullptr || options_.scenes == nullptr) {
              throw std::invalid_argument(
                  "twk_localGameService needs a runtime and the scene manager");
          }
          // One branch is a stored value and the other a temporary, so the conditional yields a
          // copy, and the const reference keeps it alive to the end of the lambda.
          const json& data =
              options_.gameNetworkData.has_value() && options_.gameNetworkData->is_object()
                  ? *options_.gameNetworkData
                  : json::object();
          twk_localGameRecordOptions o{.filename = options_.filename,
                                       .baseDir = options_.baseDir,
                                       .saveInBackground = options_.saveInBackground};
          // On a const json, operator[] requires the key to exist, so contains must come first. An
          // absent map leaves the record's option empty.
          if (data.contains("leaderboardIds")) {
              o.leaderboardIds = data["leaderboardIds"];
          }
          if (data.contains("achievementIds")) {
              o.achievementIds = data["achievementIds"];
          }
          // The clock captures the runtime pointer alone, so the runtime must outlive the record.
          platform::Runtime* runtime = runtime_;
          o.calendarSeconds = [runtime] { return runtime->calendarSeconds(); };
          return o;
      }()),
      playerName_(options_.playerName.has_value()
                      ? twk_localPlayerName(options_.playerName->c_str())
                      : twk_systemPlayerName()),
      views_({.runtime = runtime_,
              .scenes = options_.scenes,
              .record = &record_,
              .playerName = playerName_,
              .latestScore = [this](const std::string& id) -> std::optional<twk_localScore> {
                  // Nothing is found until the board gets a submission in this run, so scores
                  // loaded from disk are not marked on their own.
                  const auto found = lastSubmitted_.find(id);
                  if (found == lastSubmitted_.end()) {
                      return std::nullopt;
                  }
                  return found->second.entry;
              },
              .look = {.fontId = options_.fontId}}) {}

// The views go first (a view still up closes without a reply), then the pending replies.
twk_localGameService::~twk_localGameService() = default;

// The queued job holds its own listener and event, because the call that brought them has returned
// by the time it runs.
void twk_localGameService::reply(const twk_gameServiceListener& listener,
                                 twk_gameServiceEvent event) {
    if (!listener) {
        return;
    }
    runtime_->runBetweenFrames(scope_, [listener, event = std::move(event)] { listener(event); });
}

// Reports the sign-in state without changing it: true at first, but false when a logout came
// before.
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
    // These two are answered by the return value alone; the listener is not called.
    if (call.command == "isConnected" || call.command == "isReady") {
        return signedIn_;
    }
    if (call.command == "setHighScore") {
        return setHighScore(call);
    }
    // Both commands take the same path. Without a percentage each means 100, so they differ only
    // in the name echoed in the reply.
    if (call.command == "unlockAchievement" || call.command == "updateAchievement") {
        return updateAchievement(call);
    }
    tarnwickLib::printError("Unknown request: " + call.command, kFile, "request");
    return false;
}

std::optional<bool> twk_localGameService::setHighScore(const twk_gameServiceCall& call) {
    const json params = call.params.value_or(json::object());
    // The order matters: contains guards each operator[] on the const object, and && stops at the
    // first failure. Missing parameters have become an empty object and fail here too.
    const bool ok = signedIn_ && params.is_object() && params.contains("leaderboardId") &&
                    params["leaderboardId"].is_string() && params.contains("value") &&
                    params["value"].is_number();
    if (!ok) {
        reply(call.listener, {.type = "setHighScore", .isError = true, .errorMessage = "refused"});
        return false;
    }
    const std::string id = params["leaderboardId"].get<std::string>();
    const double value = params["value"].get<double>();
    // Three cases are kept apart: no gameId leaves it unset, a text is taken as it is, and any
    // other type becomes "".
    std::optional<std::string> game;
    if (const auto named = params.find("gameId"); named != params.end()) {
        game = named->is_string() ? named->get<std::string>() : "";  // "" is refused below
    }
    // The record checks board and value as well, but testing them here keeps refused scores out of
    // lastSubmitted_. It also means an empty result from submitScore can only be a score that
    // missed the board, and that the integer cast below loses nothing.
    if (!record_.hasLeaderboard(id) || !twk_localGameRecord::isValidScore(value) ||
        (game.has_value() && game->empty())) {
        tarnwickLib::printError("Refused score for board " + id, kFile, "setHighScore");
        reply(call.listener, {.type = "setHighScore", .isError = true, .errorMessage = "refused"});
        return false;
    }
    // A game is submitted again while its end is on screen (the game over's board button): the
    // board's latest submission is that game's, and a second one changes nothing.
    const auto last = lastSubmitted_.find(id);
    // A submission without a gameId is never taken for a repeat, even when the one before it had
    // none either.
    if (game.has_value() && last != lastSubmitted_.end() && last->second.game == game) {
        reply(call.listener, {.type = "setHighScore", .data = true});
        return true;
    }
    // A score that missed the ten best is still this run's latest: it is marked below them.
    const std::optional<twk_localScore> made = record_.submitScore(id, value);
    // When the score was entered, the record's own entry is stored, since the view finds the row
    // to mark by comparing score and date. Otherwise an entry dated now stands in for it.
    lastSubmitted_[id] = {
        .entry = made.value_or(twk_localScore{.score = static_cast<std::int64_t>(value),
                                              .date = runtime_->calendarSeconds()}),
        .game = game};
    reply(call.listener, {.type = "setHighScore", .data = true});
    return true;
}

std::optional<bool> twk_localGameService::updateAchievement(const twk_gameServiceCall& call) {
    const json params = call.params.value_or(json::object());
    bool ok = signedIn_ && params.is_object() && params.contains("achievementId") &&
              params["achievementId"].is_string();
    double percent = 100;
    // A percentage of the wrong type refuses the whole call; the 0 set then goes unused, because
    // the && below stops before the record is reached.
    if (ok && params.contains("percentComplete")) {
        ok = params["percentComplete"].is_number();
        percent = ok ? params["percentComplete"].get<double>() : 0;
    }
    ok = ok && record_.updateAchievement(params["achievementId"].get<std::string>(), percent);
    reply(call.listener, {.type = call.command, .isError = !ok, .data = ok});
    return ok;
}

// The view stays open after the call has returned, so the listener and the command are copied out
// of it. On closing, reply queues the event once more instead of calling the listener directly.
std::function<void()> twk_localGameService::replyOnClose(const twk_gameServiceCall& call) {
    return [this, listener = call.listener, command = call.command] {
        reply(listener, {.type = command, .data = true});
    };
}

// True means the view was opened; the listener hears later, when it closes.
std::optional<bool> twk_localGameService::show(const twk_gameServiceCall& call) {
    if (!signedIn_) {
        tarnwickLib::printInfo("Not signed in: " + call.command, kFile, "show");
        return false;
    }
    if (call.command == "leaderboards") {
        // The board of the given id; the views' first board without one.
        std::string key;
        if (call.params.has_value() && call.params->is_object() &&
            call.params->contains("leaderboardId") && (*call.params)["leaderboardId"].is_string()) {
            const std::string id = (*call.params)["leaderboardId"].get<std::string>();
            // Callers name a board by id while the views work with keys, so the id is looked up in
            // reverse. An id that matches no board leaves the key empty.
            for (const std::string& k : record_.leaderboardKeys()) {
                if (record_.leaderboardId(k) == id) {
                    key = k;
                }
            }
        }
        views_.showLeaderboards(key, replyOnClose(call));
        return true;
    }
    if (call.command == "achievements") {
        views_.showAchievements(replyOnClose(call));
        return true;
    }
    tarnwickLib::printError("Unknown view: " + call.command, kFile, "show");
    return false;
}

// An exception from the constructor, for a missing runtime or scene manager, passes through to the
// caller.
std::shared_ptr<twk_gameService> makeDesktopGameService(twk_localGameServiceOptions options) {
    return std::make_shared<twk_localGameService>(std::move(options));
}

}  // namespace services
