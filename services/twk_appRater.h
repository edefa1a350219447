#pragma once
// Opens the store's page for rating the app.
//
// On the windowsPhone store the native host does it (the app event "C2N_RateApp"); on every other
// store the platform's store rating popup does, for the app named by the options record.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lib/twk_nativeHostEvents.h"
#include "platform/native.h"
#include "res/globals.h"

namespace services {

struct twk_appRaterOptions {
    // The selected store, the app's ids and the Android stores the popup serves
    // (GLOBALS.appRaterOptions). Required: the rater refuses to start without it or without a
    // store id.
    std::optional<res::AppRaterOptions> options{};
    // The platform's store rating popup; required on every store but windowsPhone.
    platform::StoreRatingPopup* ratingPopup = nullptr;
    // The events to the native host; the running platform's when null.
    platform::Events* events = nullptr;
};

class twk_appRater {
  public:
    // Null, with an error log line naming what is missing, when the options or the store id are
    // missing.
    static std::unique_ptr<twk_appRater> create(twk_appRaterOptions options);

    // Opens the rating page. False, with a log line, when nothing could be opened: no popup or
    // no host, or the store's app id (Apple id, Nook EAN) is empty, or an Android store the
    // popup does not serve.
    bool open();

    const res::AppRaterOptions& options() const { return options_; }
    void destroy() {}

  private:
    twk_appRater(res::AppRaterOptions options, platform::StoreRatingPopup* popup,
                 platform::Events* events);
    res::AppRaterOptions options_;
    platform::StoreRatingPopup* popup_;
    lib::twk_nativeHostEvents host_;
};

}  // namespace services
