/*
 * Implements native services that append their calls to one shared log and answer from public
 * fields. makeRecordingBundle() creates them all over that log, and RecordingNativeServices keeps
 * the bundle plus typed references into it. Callbacks run synchronously, inside the call that
 * triggers them, except for an alert without a scripted reply, which waits in pending_ for
 * answerPending().
 */
#include "tests/support/recordingNativeServices.h"

#include <algorithm>
#include <utility>

namespace testsupport {
namespace {

std::string shareKindName(platform::ShareItem::Kind kind) {
    switch (kind) {
        case platform::ShareItem::Kind::Image:
            return "image";
        case platform::ShareItem::Kind::Text:
            return "text";
        case platform::ShareItem::Kind::Url:
            return "url";
    }
    return "?";
}

}  // namespace

void RecordingAlerts::show(const platform::AlertRequest& request,
                           std::function<void(int)> onButton) {
    NativeCall call{"alert", {request.title, request.message}};
    // Button labels follow the title and message, so the first button is args[2].
    call.args.insert(call.args.end(), request.buttons.begin(), request.buttons.end());
    log_.push_back(std::move(call));
    if (!replies.empty()) {
        const int reply = replies.front();
        // Taken off before the callback runs, so an alert shown from inside onButton uses the next
        // reply and not this one again.
        replies.pop_front();
        if (onButton) {
            onButton(reply);
        }
        return;
    }
    // An empty callback is queued as well, so the alert still counts as pending and still needs an
    // answer.
    pending_.push_back(std::move(onButton));
}

bool RecordingAlerts::answerPending(int button) {
    if (pending_.empty()) {
        return false;
    }
    // Moved out and removed before the call: the callback may show another alert, which then joins
    // the back of the queue without touching the function being run.
    auto onButton = std::move(pending_.front());
    pending_.pop_front();
    if (onButton) {
        onButton(button);
    }
    return true;
}

bool RecordingLinkOpener::openUrl(const std::string& url) {
    log_.push_back({"openUrl", {url}});
    return result;
}

bool RecordingMailComposer::compose(const platform::MailMessage& message) {
    log_.push_back({"mail", {message.to, message.subject, message.body}});
    return result;
}

void RecordingAppExit::requestExit() {
    log_.push_back({"exit", {}});
}

bool RecordingShareSheet::show(const std::vector<platform::ShareItem>& items) {
    NativeCall call{"share", {}};
    for (const platform::ShareItem& item : items) {
        call.args.push_back(shareKindName(item.kind) + ":" + item.value);
    }
    log_.push_back(std::move(call));
    return available;
}

bool RecordingSocialPopup::isAvailable(const std::string& service) const {
    return std::find(availableServices.begin(), availableServices.end(), service) !=
           availableServices.end();
}

bool RecordingSocialPopup::showPopup(const platform::SocialPost& post,
                                     std::function<void(bool)> onResult) {
    log_.push_back({"social", {post.service, post.message}});
    // The attempt is logged even when the service is not in availableServices; onResult is then
    // not called.
    if (!isAvailable(post.service)) {
        return false;
    }
    if (onResult) {
        onResult(sent);
    }
    return true;
}

bool RecordingStoreRatingPopup::show() {
    log_.push_back({"rating", {}});
    return available;
}

namespace {

platform::NativeServices makeRecordingBundle(NativeCallLog& log) {
    platform::NativeServices s;
    s.alerts = std::make_unique<RecordingAlerts>(log);
    s.links = std::make_unique<RecordingLinkOpener>(log);
    s.mail = std::make_unique<RecordingMailComposer>(log);
    s.exit = std::make_unique<RecordingAppExit>(log);
    // Takes no log, so asking for the platform name leaves no entry.
    s.platform = std::make_unique<RecordingPlatformInfo>();
    s.share = std::make_unique<RecordingShareSheet>(log);
    s.social = std::make_unique<RecordingSocialPopup>(log);
    s.rating = std::make_unique<RecordingStoreRatingPopup>(log);
    return s;
}

}  // namespace

// The members are initialised in the order the class declares them, so log_ must stay declared
// before services: the bundle takes a reference to the log, and the log must also be destroyed
// after it. The casts are unchecked and depend on makeRecordingBundle() creating exactly these
// types. Replacing a pointer inside services would leave the matching reference pointing at a
// destroyed object.
RecordingNativeServices::RecordingNativeServices()
    : log_(std::make_unique<NativeCallLog>()),
      services(makeRecordingBundle(*log_)),
      alerts(static_cast<RecordingAlerts&>(*services.alerts)),
      links(static_cast<RecordingLinkOpener&>(*services.links)),
      mail(static_cast<RecordingMailComposer&>(*services.mail)),
      exit(static_cast<RecordingAppExit&>(*services.exit)),
      platform(static_cast<RecordingPlatformInfo&>(*services.platform)),
      share(static_cast<RecordingShareSheet&>(*services.share)),
      social(static_cast<RecordingSocialPopup&>(*services.social)),
      rating(static_cast<RecordingStoreRatingPopup&>(*services.rating)) {}

}  // namespace testsupport
