/*
 * Puts sign-in, scores, achievements and the service's own views behind one class for three store
 * services. The constructor turns the store id into a Kind and starts the service; the operations
 * then turn away stores without one, check the sign-in state where they need it, and send a
 * command whose parameters depend on the Kind. Game Center's sign-in state comes from its replies
 * and is remembered in a State, while the other two services are asked afresh. Callbacks hold that
 * State weakly, so a late reply can tell that the network is gone.
 */
#include "services/twk_gameNetwork.h"

#include <utility>

#include "lib/tarnwickLib.h"
#include "platform/native.h"

namespace services {

namespace {

constexpr std::string_view kFile = "twk_gameNetwork";
constexpr std::string_view kNotLoggedIn = "Cannot complete request. User is not logged in.";

}  // namespace

// kind_ stays none for a store id outside the three tested below, and the operations that send
// commands then answer false without reaching the service. The body can already call
// initGameCenter() because state_ gets its default initialiser before the body runs. alerts_ is a
// plain pointer that is not owned here, so it must outlive this object.
twk_gameNetwork::twk_gameNetwork(twk_gameNetworkOptions options)
    : appStoreId_(options.appStoreId.value_or(std::string("google"))),
      gameNetworkData_(options.gameNetworkData.has_value() ? std::move(*options.gameNetworkData)
                                                           : nlohmann::json(nullptr)),
      service_(options.service ? std::move(options.service)
                               : std::make_shared<twk_desktopGameService>()),
      alerts_(options.alerts) {
    if (appStoreId_ == "google") {
        kind_ = Kind::googlePlayGames;
        service_->init({.provider = twk_gameServiceProvider::googlePlayGames});
    } else if (appStoreId_ == "iOS") {
        kind_ = Kind::gameCenter;
        initGameCenter({});
    } else if (appStoreId_ == "amazon") {
        kind_ = Kind::gameCircle;
        service_->init({.provider = twk_gameServiceProvider::gameCircle,
                        .leaderboards = true,
                        .achievements = true,
                        .savedGames = false});
    } else {
        tarnwickLib::printInfo("No game network is supported for app store id = " + appStoreId_,
                               kFile, "new");
    }
}

// The sign-in callback: the request to show the sign-in screen is not a verdict; any other reply
// says by its data whether the player is signed in. Then the reply goes on to `listener`.
void twk_gameNetwork::initGameCenter(twk_gameServiceListener listener) {
    // The service is shared and may outlive this object, so its callback gets a weak reference. A
    // strong one would keep the State alive, and the check in the callback would never find it
    // gone.
    std::weak_ptr<State> state = state_;
    service_->init(
        {.provider = twk_gameServiceProvider::gameCenter,
         .listener = [state, listener = std::move(listener)](const twk_gameServiceEvent& event) {
             const std::shared_ptr<State> alive = state.lock();
             if (!alive) {
                 return;
             }
             // A reply without data leaves the last known state as it was. After a reply with data
             // true, a "showSignIn" with data false and then a reply with no data, the flag is
             // still true.
             if (event.type != "showSignIn" && event.data.has_value()) {
                 alive->loggedIntoGameCenter = *event.data;
             }
             // Called after the flag is set, so a listener that asks isConnected() gets the new
             // state. It is empty for the calls from the constructor and onApplicationStart().
             if (listener) {
                 listener(event);
             }
         }});
}

void twk_gameNetwork::onApplicationStart() {
    if (kind_ == Kind::gameCenter) {
        initGameCenter({});
    }
}

bool twk_gameNetwork::isAppStoreSupported() const {
    return appStoreId_ != "windowsPhone" && appStoreId_ != "nook";
}

// Lets an operation end early and leaves a log line naming it. "androidOther" passes here although
// its kind_ is none, which is why the operations that send commands test kind_ as well; that
// second case is not logged here.
bool twk_gameNetwork::supportedOrLog(const char* method) const {
    if (isAppStoreSupported()) {
        return true;
    }
    tarnwickLib::printInfo("Game network is not supported for app store id = " + appStoreId_, kFile,
                           method);
    return false;
}

// Given {"leaderboardIds": {"quick": "b1", "classic": {"hard": "b2"}}}, mode "quick" without a
// flavour yields "b1", and "classic" with "hard" yields "b2". "quick" with a flavour and "classic"
// without one both yield nothing, because the entry must have the shape that the question implies.
std::optional<std::string> twk_gameNetwork::getLeaderboardId(
    const twk_gameNetworkLeaderboardIdOptions& options) const {
    if (!supportedOrLog("getLeaderboardId") || !gameNetworkData_.is_object()) {
        return std::nullopt;
    }
    const auto boards = gameNetworkData_.find("leaderboardIds");
    if (boards == gameNetworkData_.end() || !boards->is_object()) {
        return std::nullopt;
    }
    const auto entry = boards->find(options.gameModeId);
    if (entry == boards->end()) {
        return std::nullopt;
    }
    const nlohmann::json* id = &*entry;
    if (options.gameModeFlavorId.has_value()) {
        if (!entry->is_object()) {
            return std::nullopt;
        }
        const auto flavored = entry->find(*options.gameModeFlavorId);
        if (flavored == entry->end()) {
            return std::nullopt;
        }
        id = &*flavored;
    }
    // The type is tested first because get() throws on a value that is not a string, such as a
    // flavour table found when no flavour was given.
    return id->is_string() ? std::optional<std::string>(id->get<std::string>()) : std::nullopt;
}

// The call goes through unchanged: neither the sign-in state nor the command is checked, so the
// caller must pick a command that the current service knows.
std::optional<bool> twk_gameNetwork::request(const twk_gameServiceCall& call) {
    if (!supportedOrLog("request") || kind_ == Kind::none) {
        return false;
    }
    return service_->request(call);
}

std::optional<bool> twk_gameNetwork::show(const twk_gameServiceCall& call) {
    if (!supportedOrLog("show") || kind_ == Kind::none) {
        return false;
    }
    return service_->show(call);
}

// Only Google Play has a login command. For Game Center a login is another init, and for
// GameCircle nothing is sent and the listener is not called. An empty result therefore means that
// no verdict is available yet, not that the login failed.
std::optional<bool> twk_gameNetwork::login(const twk_gameNetworkLoginOptions& options) {
    if (!supportedOrLog("login") || kind_ == Kind::none) {
        return false;
    }
    if (!options.listener) {
        tarnwickLib::printInfo("WARNING: login without a listener; the reply is not passed on",
                               kFile, "login");
    }
    switch (kind_) {
        case Kind::googlePlayGames:
            return service_->request(
                {.command = "login",
                 .params = nlohmann::json{{"userInitiated", options.userInitiated}},
                 .listener = options.listener});
        case Kind::gameCenter:
            // The verdict arrives through the callback, which updates the remembered state before
            // it calls this listener.
            initGameCenter(options.listener);
            return std::nullopt;
        case Kind::gameCircle:
        case Kind::none:
            return std::nullopt;
    }
    return std::nullopt;
}

std::optional<bool> twk_gameNetwork::logout() {
    if (!supportedOrLog("logout") || kind_ == Kind::none) {
        return false;
    }
    switch (kind_) {
        case Kind::googlePlayGames:
        case Kind::gameCenter:
            return service_->request({.command = "logout"});
        // GameCircle gets no logout command. It is only asked whether it is ready: yes gives true,
        // and anything else gives no answer.
        case Kind::gameCircle:
            if (service_->request({.command = "isReady"}).value_or(false)) {
                return true;
            }
            return std::nullopt;
        case Kind::none:
            return std::nullopt;
    }
    return std::nullopt;
}

// Where the service is asked, a missing answer counts as not connected. Game Center is not asked;
// the flag from its last sign-in reply decides, so it reads false until the first reply with data
// true has come in.
bool twk_gameNetwork::isConnected() {
    if (!supportedOrLog("isConnected")) {
        return false;
    }
    switch (kind_) {
        case Kind::googlePlayGames:
            return service_->request({.command = "isConnected"}).value_or(false);
        case Kind::gameCenter:
            return state_->loggedIntoGameCenter;
        case Kind::gameCircle:
            return service_->request({.command = "isReady"}).value_or(false);
        case Kind::none:
            return false;
    }
    return false;
}

void twk_gameNetwork::showUnavailableAlert(const std::string& message) const {
    const platform::AlertRequest alert{
        .title = "Feature Unavailable", .message = message, .buttons = {"OK"}};
    // Alerts are optional, so the text goes to the log instead of being lost.
    if (alerts_ == nullptr) {
        tarnwickLib::printInfo("No alerts to show: " + alert.title + " " + alert.message, kFile,
                               "showUnavailableAlert");
        return;
    }
    alerts_->showAlert(alert, {});
}

std::optional<bool> twk_gameNetwork::showLeaderboards(
    const twk_gameNetworkShowLeaderboardsOptions& options) {
    if (!supportedOrLog("showLeaderboards") || kind_ == Kind::none) {
        return false;
    }
    // The state is asked at each call rather than kept from an earlier one, because the player may
    // have signed in or out since.
    if (isConnected()) {
        // GameCircle is sent the board id alone, without the time scope or the listener that the
        // other services get below.
        if (kind_ == Kind::gameCircle) {
            if (options.leaderboardId.has_value()) {
                return service_->show(
                    {.command = "leaderboards",
                     .params = nlohmann::json{{"leaderboardId", *options.leaderboardId}}});
            }
            return service_->show({.command = "leaderboards"});
        }
        if (options.leaderboardId.has_value()) {
            return service_->show(
                {.command = "leaderboards",
                 .params = nlohmann::json{{"leaderboardId", *options.leaderboardId},
                                          {"timeScope", options.timeScope}},
                 .listener = options.listener});
        }
        return service_->show({.command = "leaderboards"});
    }
    // Only Google Play can be signed in from here and the view opened afterwards. For the other
    // two the player is told to sign in, and the result is empty because no view was requested
    // from the service.
    switch (kind_) {
        case Kind::googlePlayGames:
            // The result is the answer to the login request, not to the view, which opens later
            // from the reply.
            return loginThenShow("showLeaderboards", &twk_gameNetwork::showLeaderboardsAgain);
        case Kind::gameCenter:
            showUnavailableAlert("You must log into Game Center to access the leaderboards.");
            return std::nullopt;
        case Kind::gameCircle:
            showUnavailableAlert("You must log into GameCircle to access the leaderboards.");
            return std::nullopt;
        case Kind::none:
            return false;
    }
    return std::nullopt;
}

// `method` is captured as a bare pointer and read when the reply comes, so it must stay valid
// until then; the callers pass string literals. `show` is a member taking no arguments, which is
// why the two ...Again() wrappers exist.
std::optional<bool> twk_gameNetwork::loginThenShow(const char* method,
                                                   void (twk_gameNetwork::*show)()) {
    std::weak_ptr<State> state = state_;
    return login({.userInitiated = true,
                  .listener = [this, state, method, show](const twk_gameServiceEvent& event) {
                      // This test must come before any use of `this`: state_ belongs to the
                      // network, so an expired state means that the captured pointer dangles.
                      if (state.expired()) {
                          return;
                      }
                      // A failed sign-in ends here. Going on would find the player still signed
                      // out and ask for another login.
                      if (event.isError) {
                          tarnwickLib::printInfo("Error with the login!", kFile, method);
                          return;
                      }
                      (this->*show)();
                  }});
}

std::optional<bool> twk_gameNetwork::showAchievements(
    const twk_gameNetworkShowAchievementsOptions& options) {
    if (!supportedOrLog("showAchievements") || kind_ == Kind::none) {
        return false;
    }
    if (isConnected()) {
        if (kind_ == Kind::gameCircle) {
            return service_->show({.command = "achievements"});
        }
        return service_->show({.command = "achievements", .listener = options.listener});
    }
    // Same split as in showLeaderboards(): sign in and reopen on Google Play, an alert on the
    // others.
    switch (kind_) {
        case Kind::googlePlayGames:
            return loginThenShow("showAchievements", &twk_gameNetwork::showAchievementsAgain);
        case Kind::gameCenter:
            showUnavailableAlert("You must log into Game Center to access achievements.");
            return std::nullopt;
        case Kind::gameCircle:
            showUnavailableAlert("You must log into GameCircle to access achievements.");
            return std::nullopt;
        case Kind::none:
            return false;
    }
    return std::nullopt;
}

std::optional<bool> twk_gameNetwork::setHighScore(
    const twk_gameNetworkSetHighScoreOptions& options) {
    if (!supportedOrLog("setHighScore") || kind_ == Kind::none) {
        return false;
    }
    // Scores are not queued. One submitted while signed out is logged and refused, so a caller
    // that wants it sent must submit it again after sign-in.
    if (!isConnected()) {
        tarnwickLib::printInfo(kNotLoggedIn, kFile, "setHighScore");
        return false;
    }
    if (!options.leaderboardId.has_value()) {
        tarnwickLib::printError("Missing option: leaderboardId", kFile, "setHighScore");
        return false;
    }
    nlohmann::json params = {{"leaderboardId", *options.leaderboardId}, {"value", options.value}};
    // The key is left out when no game is named, so the service can tell "no game" from an empty
    // name.
    if (options.gameId.has_value()) {
        params["gameId"] = *options.gameId;
    }
    if (kind_ == Kind::gameCircle) {
        return service_->request({.command = "setHighScore", .params = params});
    }
    return service_->request(
        {.command = "setHighScore", .params = params, .listener = options.listener});
}

// The checks run in the same order as in setHighScore(): store, sign-in, then the id. A signed-out
// player is logged as information, a missing id as an error of the caller.
std::optional<bool> twk_gameNetwork::unlockAchievement(
    const twk_gameNetworkUnlockAchievementOptions& options) {
    if (!supportedOrLog("unlockAchievement") || kind_ == Kind::none) {
        return false;
    }
    if (!isConnected()) {
        tarnwickLib::printInfo(kNotLoggedIn, kFile, "unlockAchievement");
        return false;
    }
    if (!options.achievementId.has_value()) {
        tarnwickLib::printError("Missing option: achievementId", kFile, "unlockAchievement");
        return false;
    }
    // GameCircle has its own command name for this, and it is sent neither the banner choice nor
    // the listener.
    if (kind_ == Kind::gameCircle) {
        return service_->request(
            {.command = "updateAchievement",
             .params = nlohmann::json{{"achievementId", *options.achievementId},
                                      {"percentComplete", options.percentComplete}}});
    }
    return service_->request(
        {.command = "unlockAchievement",
         .params = nlohmann::json{{"achievementId", *options.achievementId},
                                  {"percentComplete", options.percentComplete},
                                  {"showsCompletionBanner", options.showsCompletionBanner}},
         .listener = options.listener});
}

}  // namespace services
