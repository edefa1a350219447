// Desktop (SDL2) versions of the native services.
#include <SDL.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <system_error>
#include <utility>

#include "platform/bitmap_font.h"
#include "platform/bitmap_text.h"
#include "platform/display_probe.h"
#include "platform/log.h"
#include "platform/native.h"
#include "platform/runtime.h"
#include "platform/scope.h"
#include "platform/shapes.h"
#include "platform/touch.h"

namespace platform {
namespace {

// Decides whether the run counts as headless, anew at each call. The services may be built before
// SDL's video system starts, so an answer stored at construction could be out of date by the time
// an alert or link comes.
class HeadlessFlag {
  public:
    explicit HeadlessFlag(std::optional<bool> forced) : forced_(forced) {}
    bool operator()() const {
        // A forced value wins over whatever video driver is in use.
        if (forced_) {
            return *forced_;
        }
        // Once video runs, the driver SDL really chose counts, which need not be the one asked
        // for. Before that, the environment variable is the only hint.
        if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
            return isOffscreenVideoDriver(SDL_GetCurrentVideoDriver());
        }
        return isOffscreenVideoDriver(SDL_getenv("SDL_VIDEODRIVER"));
    }

  private:
    std::optional<bool> forced_;
};

// Shows an alert in one of three ways, tried in this order: a card drawn in the game, an immediate
// answer in headless runs, or SDL's modal message box. The card returns control at once and
// answers later from a click, a key or a timer; the other two answer before show() returns. The
// runtime is not owned and must outlive this object.
class DesktopAlerts : public Alerts {
  public:
    DesktopAlerts(HeadlessFlag headless, const DesktopNativeOptions& options)
        : headless_(headless),
          runtime_(options.runtime),
          fontId_(options.alertFontId),
          shownMs_(options.alertShownMs) {}

    // Whether an alert shown now reaches the player: drawn in the game, or a system message box
    // (not in headless runs, which answer at once).
    bool reachesThePlayer() const {
        // The first half is the same test that showInGame() starts with. Keep the two in step, or
        // a link notice would report success for a card that was not drawn, or failure for one
        // that was.
        return (runtime_ != nullptr && BitmapFonts::find(fontId_)) || !headless_();
    }

  protected:
    void show(const AlertRequest& request, std::function<void(int)> onButton) override {
        // The card comes before the headless test, so a headless run with a runtime and a
        // registered font also draws it and waits for its answer.
        if (showInGame(request, onButton)) {
            return;
        }
        // A copy, because "OK" may have to be added. It also owns the text that the button records
        // below point into, so it must live until the message box has closed.
        std::vector<std::string> labels = request.buttons;
        if (labels.empty()) {
            labels.push_back("OK");
        }
        const int count = static_cast<int>(labels.size());
        // An index outside the list falls back to the first button: with two buttons, a
        // cancelButton of 5 or -1 becomes 0. The list has at least one label here, so 0 is a valid
        // index.
        const int cancel =
            (request.cancelButton >= 0 && request.cancelButton < count) ? request.cancelButton : 0;
        // Stays at the cancel button unless the message box reports a valid press, so a box that
        // fails to open or is closed without a choice still gives an answer.
        int chosen = cancel;
        if (headless_()) {
            logInfo("native: alert \"" + request.title + "\" answered \"" +
                    labels[static_cast<std::size_t>(cancel)] + "\" (headless)");
        } else {
            std::vector<SDL_MessageBoxButtonData> buttons(labels.size());
            for (int i = 0; i < count; ++i) {
                Uint32 flags = 0;
                // Return chooses the first button and Escape the cancel button. With a single
                // button both flags land on the same one.
                if (i == 0) {
                    flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
                }
                if (i == cancel) {
                    flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
                }
                // The button's id is its position in the list, so the id SDL hands back in
                // `pressed` can be passed to onButton as the index.
                buttons[static_cast<std::size_t>(i)] = {
                    flags, i, labels[static_cast<std::size_t>(i)].c_str()};
            }
            const SDL_MessageBoxData data{SDL_MESSAGEBOX_INFORMATION,
                                          nullptr,
                                          request.title.c_str(),
                                          request.message.c_str(),
                                          count,
                                          buttons.data(),
                                          nullptr};
            int pressed = -1;
            if (SDL_ShowMessageBox(&data, &pressed) != 0) {
                logError("native: cannot show alert \"" + request.title + "\": " + SDL_GetError());
            } else if (pressed >= 0 && pressed < count) {
                chosen = pressed;
            }
        }
        if (onButton) {
            onButton(chosen);
        }
    }

  private:
    // The card in the top layer; false when there is no runtime or font for it.
    bool showInGame(const AlertRequest& request, const std::function<void(int)>& onButton) {
        // Tested at each alert, since the font may be registered after the services are made.
        // Until then show() goes on to its other ways.
        if (runtime_ == nullptr || !BitmapFonts::find(fontId_)) {
            return false;
        }
        logInfo("native: alert \"" + request.title + "\" drawn in the game");
        close();  // one at a time: an earlier one is answered by the new one
        Runtime& rt = *runtime_;
        const auto width = static_cast<float>(rt.contentWidth());
        const auto height = static_cast<float>(rt.contentHeight());
        auto card = std::make_shared<Group>();
        card->name = "inGameAlert";
        auto dim = std::make_shared<Rect>(width, height, Color{0, 0, 0, 0.55f});
        dim->name = "inGameAlertCover";
        card->insert(dim);
        // Dims the whole window, the bars beside the content too.
        rt.coverWindow(scope_, dim, width, height);
        // Leaves 20 units free on each side of narrow content and stops growing at 580: content
        // 400 wide gives a card of 360, content 800 wide gives 580.
        const float cardWidth = std::min(width - 40, 580.0f);
        std::vector<std::shared_ptr<BitmapText>> texts;
        // Builds one line of the card and adds it to `texts`, which fixes the order from top to
        // bottom. The font was found at the start of showInGame(), so the lookup is used here
        // without another test.
        const auto text = [&](const std::string& value, float size, Color color, const char* name) {
            const auto font = BitmapFonts::find(fontId_);
            const float scale = size / static_cast<float>(font->size());
            BitmapText::Options o;
            o.fontId = fontId_;
            o.text = value;
            // The text is wrapped before it is scaled, so the width is given in the font's own
            // units. For a card 580 wide and a scale of 2 that is (580 - 60) / 2 = 260, which
            // covers 520 once scaled and leaves 30 free on each side.
            o.wrapWidth = (cardWidth - 60) / scale;
            o.color = color;
            auto t = std::make_shared<BitmapText>(o);
            t->name = name;
            t->setScale(scale, scale);
            texts.push_back(t);
            return t;
        };
        const Color ink{0.27f, 0.27f, 0.3f, 1};
        auto title = text(request.title, 40, ink, "inGameAlertTitle");
        auto message = text(request.message, 28, ink, "inGameAlertMessage");
        const std::string label = request.buttons.empty() ? "OK" : request.buttons.front();
        auto ok = text(label, 34, Color{0.17f, 0.53f, 0.49f, 1}, "inGameAlertButton");
        const float gap = 24;
        // The heights of the three texts plus 4 * 24 + 20 = 116 of free space: 24 above the title,
        // 24 below it, 34 below the message and the remaining 34 under the button. A change to the
        // spacing in the loop below needs the same change here.
        const float cardHeight = title->contentBounds().height() +
                                 message->contentBounds().height() + ok->contentBounds().height() +
                                 4 * gap + 20;
        auto panel = std::make_shared<Rect>(cardWidth, cardHeight, Color{1, 1, 1, 1});
        panel->name = "inGameAlertCard";
        panel->setPosition(width / 2, height / 2);
        card->insert(panel);
        // The top edge of the next text. Positions are centres, hence half the height is added for
        // each one; the message gets 10 more below it to set the button apart.
        float y = height / 2 - cardHeight / 2 + gap;
        for (const auto& t : texts) {
            const float h = t->contentBounds().height();
            t->setPosition(width / 2, y + h / 2);
            y += h + gap + (t == message ? 10 : 0);
            card->insert(t);
        }
        const int answer = 0;
        // Set only after close() above, together with the new card's handlers. The callback is a
        // copy, as the card outlives this call.
        pending_ = onButton;
        // Any click or touch on it, or any key, answers its first button.
        card->touchHandler = [this, answer](const TouchEvent& e) {
            // Answers when the touch ends, not when it starts. The work is put off until between
            // frames because answer_() removes the card and cancels what is registered in scope_,
            // which should not happen while one of these handlers is still running.
            if (e.phase == TouchPhase::Ended) {
                runtime_->runBetweenFrames(scope_, [this, answer] { answer_(answer); });
            }
            return true;
        };
        // A key press closes the card wherever the pointer is. Other events, key releases among
        // them, are passed over by returning false.
        rt.addFirstInputSink(scope_, [this, answer](const SDL_Event& e) {
            if (e.type == SDL_KEYDOWN && shown_) {
                runtime_->runBetweenFrames(scope_, [this, answer] { answer_(answer); });
                return true;
            }
            return false;
        });
        // Belongs to scope_ like the handlers above, so a card closed by hand takes its timer
        // along, and the timer cannot close a later card early.
        rt.timers().after(scope_, shownMs_, [this, answer] { answer_(answer); });
        rt.topLayer().insert(card);
        shown_ = card;
        return true;
    }
    // The one way in which a card gives its answer, whether by touch, key or timer. A second
    // answer for the same card, such as two clicks in one frame, finds shown_ empty and does
    // nothing.
    void answer_(int button) {
        if (!shown_) {
            return;
        }
        // The card is closed and pending_ emptied before the callback runs, because the callback
        // may show another alert. Clearing them afterwards would wipe out the new card and its
        // callback.
        close();
        if (auto done = std::exchange(pending_, {})) {
            done(button);
        }
    }
    // Cancels the card's timer, input sink and queued answers through scope_, then takes the card
    // out of the top layer. It does not touch pending_, and it does nothing harmful when no card
    // is up. scope_ is used again for the next card, so close() has to come before that card
    // registers anything.
    void close() {
        scope_.cancelAll();
        if (shown_) {
            shown_->removeSelf();
            shown_.reset();
        }
    }

    HeadlessFlag headless_;
    Runtime* runtime_;
    std::string fontId_;
    double shownMs_;
    // Set only while a card is up; answer_() and the key handler use it as their test for that.
    std::shared_ptr<Group> shown_;
    std::function<void(int)> pending_;
    // Holds the registrations of the current card, not of the whole object: close() cancels it for
    // each new card.
    Scope scope_;
};

// Turns %XX back into bytes so that the notice shows a readable address: "a%40b" becomes "a@b". A
// percent sign without two hex digits after it stays as it is, as in "5%" or "%zz", so std::stoi
// never sees text it cannot read. A '+' is left alone.
std::string percentDecoded(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() &&
            std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Opens links with the desktop's link opener (xdg-open by default) as a child process, with
// no shell and the link as one argument, and watches how the opener ends between frames. Where
// no browser or mail program takes the link (the opener is missing, ends with a failure, or
// links are not launched at all), the notice shows the link and puts it on the clipboard.
class DesktopLinkLauncher {
  public:
    DesktopLinkLauncher(HeadlessFlag headless, const DesktopNativeOptions& options,
                        DesktopAlerts& alerts)
        : headless_(headless),
          runtime_(options.runtime),
          opener_(options.linkOpener),
          launch_(options.launchLinks),
          waitMs_(options.linkOpenerWaitMs),
          alerts_(alerts) {}
    // The timer is cancelled first, since its callback uses this object.
    ~DesktopLinkLauncher() {
        scope_.cancelAll();
        reap(false);  // an opener still running (a browser in the foreground) is left to run
    }
    // Not copied, because the poll timer holds `this` and each child process may be collected by
    // one owner only.
    DesktopLinkLauncher(const DesktopLinkLauncher&) = delete;
    DesktopLinkLauncher& operator=(const DesktopLinkLauncher&) = delete;

    // Takes a link through four steps: rewrite it for the desktop, check it, start the opener, and
    // record the child process for reap(). True after a start means only that the opener runs; a
    // failure found later brings the notice from reap(), when the caller already has its answer.
    bool open(const std::string& url) {
        if (url.empty()) {
            logError("native: openUrl with an empty link");
            return false;
        }
        const std::optional<std::string> page = desktopLinkFor(url);
        if (!page) {
            logError("native: refusing " + url + ": a desktop cannot open that kind of link");
            return false;
        }
        if (*page != url) {
            logInfo("native: " + url + " opens as " + *page);
        }
        // The check comes after the rewriting, so it judges the very text that will be handed to
        // the opener. An http link gets through desktopLinkFor() but is refused here.
        const std::optional<std::string> link = launchableLink(*page);
        if (!link) {
            logError("native: refusing " + *page + ": not a link the game opens");
            return false;
        }
        // Without a runtime there is no timer to poll with, so openers that have ended are
        // collected when the next link is opened.
        if (runtime_ == nullptr) {
            reap(false);
        }
        // An explicit launchLinks setting wins in both directions; only without one does the
        // headless state decide.
        if (!launch_.value_or(!headless_())) {
            logInfo("native: not opening " + *link + " (headless)");
            return notice(*link);
        }
        const std::optional<pid_t> child = start(*link);
        if (!child) {
            return notice(*link);
        }
        // The start time matters only to the poll, which needs a runtime, so 0 does where there is
        // none.
        children_.push_back({*child, *link, runtime_ ? runtime_->getTimer() : 0, true});
        // A size of 1 means the list was empty and no poll was pending. With more entries a poll
        // is already due, and starting another would leave two chains of timers running side by
        // side.
        if (runtime_ != nullptr && children_.size() == 1) {
            schedulePoll();
        }
        return true;
    }

  private:
    // One started opener. Its process id stays reserved by the system until waitpid() collects it,
    // so an entry must stay in the list until then.
    struct Child {
        pid_t pid;
        std::string link;
        double startedMs;
        bool noticeDue;  // until the opener ends well or has run long enough
    };

    // Starts the opener without waiting for it and gives its process id, or nothing when it could
    // not be started. Success here does not say that the link was opened; that shows in the exit
    // status.
    std::optional<pid_t> start(const std::string& link) {
        if (opener_.empty() || opener_.front().empty()) {
            logError("native: no link opener to open " + link);
            return std::nullopt;
        }
        std::vector<std::string> args = opener_;
        args.push_back(link);
        // These pointers lead into the strings of `args`, so `args` must not change from here
        // until the process is started. The list must end with a null pointer.
        std::vector<char*> argv;
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        // The opener reads nothing from the game's input and its normal output is dropped. Its
        // error output still goes where the game's goes.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        // A child process inherits the signal mask of the thread that starts it. An empty mask
        // keeps signals blocked in the game from staying blocked in the opener and the browser it
        // may turn into.
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
        pid_t pid = 0;
        // Returns the error number itself instead of setting errno, which is why `error` is what
        // goes to strerror(). The program is searched for on PATH when its name has no slash.
        const int error =
            posix_spawnp(&pid, argv.front(), &actions, &attributes, argv.data(), environ);
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        if (error != 0) {
            logError("native: cannot start " + args.front() + " for " + link + ": " +
                     std::strerror(error));
            return std::nullopt;
        }
        logInfo("native: opening " + link + " with " + args.front());
        return pid;
    }

    void schedulePoll() {
        // Every 100 ms while an opener may still fail, every second afterwards.
        const bool waiting = std::any_of(children_.begin(), children_.end(),
                                         [](const Child& c) { return c.noticeDue; });
        // The timer fires once and sets itself again while children are left, so polling ends with
        // the last opener. The interval is chosen anew each time: it drops to a second once no
        // child has a notice due.
        runtime_->timers().after(scope_, waiting ? 100 : 1000, [this] {
            reap(true);
            if (!children_.empty()) {
                schedulePoll();
            }
        });
    }

    // Collects the openers that ended; with `answer`, a failure brings the notice and an opener
    // that has run for the wait counts as having shown the link.
    void reap(bool answer) {
        for (auto it = children_.begin(); it != children_.end();) {
            int status = 0;
            // WNOHANG makes this return at once: 0 while the opener runs, its id once it has
            // ended, and -1 on an error. On an error the entry is dropped with neither a log line
            // nor a notice, as its outcome is unknown.
            const pid_t done = ::waitpid(it->pid, &status, WNOHANG);
            if (done == 0) {
                // With a wait of 5000, an opener started at 1000 counts as showing the link from
                // 6000 on. It stays in the list so that it is still collected when it ends, but a
                // failure after that is only logged. The runtime is used only when `answer` is
                // set, which keeps reap(false) usable without one.
                if (answer && it->noticeDue && runtime_->getTimer() - it->startedMs >= waitMs_) {
                    logInfo("native: the opener of " + it->link + " still runs: counted as opened");
                    it->noticeDue = false;
                }
                ++it;
                continue;
            }
            const bool opened = done == it->pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
            if (opened) {
                logInfo("native: opened " + it->link);
            } else if (done == it->pid) {
                logError("native: " + opener_.front() + " could not open " + it->link + " (" +
                         (WIFEXITED(status) ? "status " + std::to_string(WEXITSTATUS(status))
                                            : std::string("stopped by a signal")) +
                         ")");
            }
            // Copied because erase() destroys the entry, while the notice still needs its link.
            const Child child = *it;
            it = children_.erase(it);
            if (!opened && done == child.pid && answer && child.noticeDue) {
                notice(child.link);
            }
        }
    }

    // The link (a mail link: its address) in an alert and on the clipboard; whether the alert
    // reaches the player.
    bool notice(const std::string& link) {
        const bool mail = link.rfind("mailto:", 0) == 0;
        const std::string shown =
            mail ? percentDecoded(link.substr(7, link.find('?') == std::string::npos
                                                     ? std::string::npos
                                                     : link.find('?') - 7))
                 : link;
        // Comes before the alert, because a system message box holds up this code until the player
        // closes it.
        if (SDL_SetClipboardText(shown.c_str()) != 0) {
            logError(std::string("native: cannot set the clipboard: ") + SDL_GetError());
        }
        if (mail) {
            alerts_.showAlert({"Write to us",
                               "No mail program opened here. The address is on the clipboard, "
                               "ready to paste:\n" +
                                   shown,
                               {"OK"},
                               0},
                              nullptr);
        } else {
            alerts_.showAlert({"Visit this page",
                               "No web browser opened here. The link is on the clipboard, ready "
                               "to paste:\n" +
                                   shown,
                               {"OK"},
                               0},
                              nullptr);
        }
        // This becomes the result of openUrl() and compose() when nothing was started: false in a
        // headless run without a card, where nobody saw the notice.
        return alerts_.reachesThePlayer();
    }

    HeadlessFlag headless_;
    Runtime* runtime_;
    std::vector<std::string> opener_;
    std::optional<bool> launch_;
    double waitMs_;
    // Not owned; the alerts must outlive the launcher.
    DesktopAlerts& alerts_;
    std::vector<Child> children_;
    Scope scope_;
};

// Shares its launcher with the mail composer, so links and mail have one list of openers and one
// poll between them.
class DesktopLinkOpener : public LinkOpener {
  public:
    explicit DesktopLinkOpener(std::shared_ptr<DesktopLinkLauncher> launcher)
        : launcher_(std::move(launcher)) {}
    bool openUrl(const std::string& url) override { return launcher_->open(url); }

  private:
    std::shared_ptr<DesktopLinkLauncher> launcher_;
};

// The desktop has no composer of its own: the mail program registered for mailto: links is it.
class DesktopMailComposer : public MailComposer {
  public:
    explicit DesktopMailComposer(std::shared_ptr<DesktopLinkLauncher> launcher)
        : launcher_(std::move(launcher)) {}
    bool compose(const MailMessage& message) override {
        return launcher_->open(mailtoUrl(message));
    }

  private:
    std::shared_ptr<DesktopLinkLauncher> launcher_;
};

// Asks the running runtime to quit; without one, posts SDL's quit event for whatever loop reads
// the queue, provided that SDL's events are started. onExit follows in either case, even when
// neither way was open.
class DesktopAppExit : public AppExit {
  public:
    explicit DesktopAppExit(std::function<void()> onExit) : onExit_(std::move(onExit)) {}
    void requestExit() override {
        logInfo("native: exit requested");
        if (Runtime* runtime = Runtime::current()) {
            runtime->quit(0);
        } else if (SDL_WasInit(SDL_INIT_EVENTS) != 0) {
            SDL_Event event{};
            event.type = SDL_QUIT;
            if (SDL_PushEvent(&event) < 0) {
                logError(std::string("native: cannot post quit: ") + SDL_GetError());
            }
        }
        if (onExit_) {
            onExit_();
        }
    }

  private:
    std::function<void()> onExit_;
};

class DesktopPlatformInfo : public PlatformInfo {
  public:
    std::string platformName() const override { return desktopPlatformName(SDL_GetPlatform()); }
};

constexpr const char* kNotAvailable = "not available on this platform";

class DesktopShareSheet : public ShareSheet {
  public:
    bool isAvailable() const override { return false; }
    bool show(const std::vector<ShareItem>&) override {
        logInfo(std::string("native: share sheet ") + kNotAvailable);
        return false;
    }
};

// Counts as available for every service, because it posts nothing itself: it leaves the picture
// and the text where the player can use them.
class DesktopSocialPopup : public SocialPopup {
  public:
    DesktopSocialPopup(const DesktopNativeOptions& options, Alerts& alerts)
        : options_(options), alerts_(alerts) {}
    bool isAvailable(const std::string&) const override { return true; }

  protected:
    bool showPopup(const SocialPost& post, std::function<void(bool)> onResult) override {
        std::optional<std::filesystem::path> copy;
        if (!post.imagePaths.empty()) {
            copy = copyPicture(post.imagePaths.front());
        } else {
            logError("native: a share without a picture");
        }
        // The message and the links, one to a line: "Hi" with links a and b gives three lines.
        // With an empty message the text starts with the first link, without a blank line above
        // it.
        std::string clip = post.message;
        for (const std::string& url : post.urls) {
            clip += (clip.empty() ? "" : "\n") + url;
        }
        if (SDL_SetClipboardText(clip.c_str()) != 0) {
            logError(std::string("native: cannot set the clipboard: ") + SDL_GetError());
        }
        if (copy) {
            alerts_.showAlert({"Picture saved",
                               "Your picture is at " + copy->string() +
                                   ". The message and the link are on the clipboard, ready to "
                                   "paste.",
                               {"OK"},
                               0},
                              nullptr);
        } else {
            alerts_.showAlert(
                {"Failed", "The picture could not be saved, so nothing was shared.", {"OK"}, 0},
                nullptr);
        }
        // Shown either way; it counts as sent only when the copy was written.
        if (onResult) {
            onResult(copy.has_value());
        }
        return true;
    }

  private:
    // Copies the picture under the last part of its path, so "shots/a.png" is saved as "a.png" or
    // a numbered variant. Gives the path written, or nothing after logging the failure.
    std::optional<std::filesystem::path> copyPicture(const std::string& source) {
        const std::filesystem::path folder = desktopPicturesDirectory(options_);
        std::error_code error;
        // A failure here is not tested on its own: without the folder, the copy below fails and
        // reports it.
        std::filesystem::create_directories(folder, error);
        const std::filesystem::path target =
            freePicturePath(folder, std::filesystem::path(source).filename().string());
        // copy_options::none never replaces a file that appeared since the name was chosen.
        if (!std::filesystem::copy_file(source, target, std::filesystem::copy_options::none,
                                        error)) {
            logError("native: cannot copy " + source + " to " + target.string() + ": " +
                     error.message());
            return std::nullopt;
        }
        logInfo("native: shared picture saved as " + target.string());
        return target;
    }

    // A copy of the options, used to find the pictures folder again for each post, so a change in
    // the user's settings is picked up while the game runs.
    DesktopNativeOptions options_;
    Alerts& alerts_;
};

class DesktopStoreRatingPopup : public StoreRatingPopup {
  public:
    bool isAvailable() const override { return false; }
    bool show() override {
        logInfo(std::string("native: store rating popup ") + kNotAvailable);
        return false;
    }
};

// Reads the pictures folder from the user's user-dirs.dirs file. The first line that gives an
// absolute path wins; a missing file or one without such a line gives nothing. An empty
// XDG_CONFIG_HOME counts as not set.
std::optional<std::filesystem::path> userDirsPictures(const std::filesystem::path& home) {
    const char* config = SDL_getenv("XDG_CONFIG_HOME");
    const std::filesystem::path file =
        (config != nullptr && *config != '\0' ? std::filesystem::path(config) : home / ".config") /
        "user-dirs.dirs";
    std::ifstream in(file);
    std::string line;
    const std::string key = "XDG_PICTURES_DIR=";
    while (std::getline(in, line)) {
        if (line.rfind(key, 0) != 0) {
            continue;
        }
        std::string value = line.substr(key.size());
        // The quotes go first, so that $HOME stands at the start for the next test:
        // "$HOME/Pictures" in quotes, with a home of /home/me, becomes /home/me/Pictures. Other
        // variables are not expanded, and such a value is passed over for not starting with '/'.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            value = value.substr(1, value.size() - 2);
        }
        if (value.rfind("$HOME", 0) == 0) {
            value = home.string() + value.substr(5);
        }
        if (!value.empty() && value.front() == '/') {
            return std::filesystem::path(value);
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> desktopLinkFor(const std::string& url) {
    const auto starts = [&](const char* prefix) { return url.rfind(prefix, 0) == 0; };
    const auto after = [&](const char* prefix) { return url.substr(std::strlen(prefix)); };
    if (starts("http://") || starts("https://") || starts("mailto:")) {
        return url;
    }
    if (starts("market://details")) {
        return "https://play.google.com/store/apps/details" + after("market://details");
    }
    if (starts("market://search")) {
        return "https://play.google.com/store/search" + after("market://search");
    }
    if (starts("amzn://apps/android")) {
        return "https://www.amazon.com/gp/mas/dl/android" + after("amzn://apps/android");
    }
    if (starts("itms-apps://")) {
        return "https://" + after("itms-apps://");
    }
    if (starts("itms://")) {
        return "https://" + after("itms://");
    }
    if (starts("samsungapps://ProductDetail/")) {
        return "https://galaxystore.samsung.com/detail/" + after("samsungapps://ProductDetail/");
    }
    return std::nullopt;
}

std::optional<std::string> launchableLink(const std::string& link) {
    // The limit itself is allowed: a link of 2048 characters passes the length test, one of 2049
    // does not.
    constexpr std::size_t kLongest = 2048;
    const auto isLetterOrDigit = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    };
    if (link.size() > kLongest || !std::all_of(link.begin(), link.end(), [&](char c) {
            return isLetterOrDigit(c) || std::strchr("-._~:/?#@&=+%,", c) != nullptr;
        })) {
        return std::nullopt;
    }
    const auto hostChar = [&](char c) { return isLetterOrDigit(c) || c == '-' || c == '.'; };
    if (link.rfind("https://", 0) == 0) {
        const std::string rest = link.substr(8);
        // The host ends at the first of these characters or at the end of the link:
        // "example.org:8080/x" gives "example.org". A link with nothing before that point has no
        // host and is refused.
        const std::string host = rest.substr(0, rest.find_first_of(":/?#"));
        if (host.empty() || !std::all_of(host.begin(), host.end(), hostChar) ||
            host.front() == '-' || host.front() == '.') {
            return std::nullopt;
        }
        return link;
    }
    if (link.rfind("mailto:", 0) == 0) {
        const std::string rest = link.substr(7);
        // Only the part before the '?' is tested as an address, so an '@' in the subject or body
        // does no harm.
        const std::string address = rest.substr(0, rest.find('?'));
        const std::size_t at = address.find('@');
        // Exactly one '@' with text on both sides: "a@b" passes, while "@b", "a@" and "a@b@c" do
        // not. A comma is refused because it separates addresses in a mailto link.
        if (at == std::string::npos || at == 0 || at + 1 == address.size() ||
            address.find('@', at + 1) != std::string::npos ||
            address.find_first_of("/:#&=,") != std::string::npos) {
            return std::nullopt;
        }
        return link;
    }
    return std::nullopt;
}

std::filesystem::path desktopPicturesDirectory(const DesktopNativeOptions& options) {
    if (options.picturesDirectory) {
        return *options.picturesDirectory;
    }
    const char* xdg = SDL_getenv("XDG_PICTURES_DIR");
    // Only an absolute path is accepted, here and for HOME; a relative one would depend on the
    // folder the game was started from.
    if (xdg != nullptr && *xdg == '/') {
        return xdg;
    }
    const char* home = SDL_getenv("HOME");
    if (home != nullptr && *home == '/') {
        if (auto found = userDirsPictures(home)) {
            return *found;
        }
        std::error_code error;
        const std::filesystem::path pictures = std::filesystem::path(home) / "Pictures";
        // This guess is used only when the folder exists, whereas the folders named by a setting
        // above are returned untested; copyPicture() creates those when needed.
        if (std::filesystem::is_directory(pictures, error)) {
            return pictures;
        }
    }
    return options.documentsDirectory;
}

// Only looks for a name and reserves nothing, so the caller must still guard against a file that
// appears in the meantime. The number goes before the last extension: with "shot.png" and
// "shot-2.png" taken, the result is "shot-3.png", and "a.tar.gz" would become "a.tar-2.gz".
std::filesystem::path freePicturePath(const std::filesystem::path& folder,
                                      const std::string& fileName) {
    const std::filesystem::path name(fileName);
    const std::string stem = name.stem().string();
    const std::string extension = name.extension().string();
    std::filesystem::path candidate = folder / name;
    std::error_code error;
    // A link (even one that points nowhere) counts as taken: the copy never goes through it.
    for (int n = 2; std::filesystem::exists(std::filesystem::symlink_status(candidate, error));
         ++n) {
        candidate = folder / (stem + "-" + std::to_string(n) + extension);
    }
    return candidate;
}

// Builds the services and ties them together: the launcher and the social popup hold references to
// the alerts object. That object lives on the heap, so the references stay good when its pointer
// moves into the bundle and the bundle is returned.
NativeServices makeDesktopNativeServices(DesktopNativeOptions options) {
    const HeadlessFlag headless(options.headless);
    NativeServices s;
    auto alerts = std::make_unique<DesktopAlerts>(headless, options);
    // Shared by the link opener and the mail composer; both go before the alerts (declared
    // after them in NativeServices).
    auto launcher = std::make_shared<DesktopLinkLauncher>(headless, options, *alerts);
    s.alerts = std::move(alerts);
    s.links = std::make_unique<DesktopLinkOpener>(launcher);
    s.mail = std::make_unique<DesktopMailComposer>(launcher);
    // Takes onExit out of the options, so nothing below may count on it. The social popup's copy,
    // made afterwards, needs only the folder settings.
    s.exit = std::make_unique<DesktopAppExit>(std::move(options.onExit));
    s.platform = std::make_unique<DesktopPlatformInfo>();
    s.share = std::make_unique<DesktopShareSheet>();
    s.social = std::make_unique<DesktopSocialPopup>(options, *s.alerts);
    s.rating = std::make_unique<DesktopStoreRatingPopup>();
    return s;
}

}  // namespace platform
