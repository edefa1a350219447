#pragma once
// saveFailureNotice: tells the player, once per run, that progress could not be saved.
//
// Between frames it asks the run's twk_saveFailures whether a save failed (whichever thread
// saved); the first time one did, a band across the bottom of the content area says so for a
// few seconds in the runtime's top layer (named "saveFailureNotice"), with an error line in the
// log. The band takes no touches: play goes on under it. Later failures are not announced again.
#include <memory>
#include <string>

#include "lib/twk_saveFailures.h"
#include "platform/display.h"
#include "platform/runtime.h"
#include "platform/scope.h"

namespace app {

struct saveFailureNoticeOptions {
    // Required.
    platform::Runtime* runtime = nullptr;
    lib::twk_saveFailures* failures = nullptr;
    // The band's text font; the announcement waits until it is registered.
    std::string fontId = "defaultNormal_medium";
    // How long the band stays, in milliseconds of the runtime's clock.
    double durationMs = 5000;
};

class saveFailureNotice {
  public:
    static constexpr const char* kText = "Your progress could not be saved";
    static constexpr const char* kObjectName = "saveFailureNotice";

    explicit saveFailureNotice(saveFailureNoticeOptions options);
    saveFailureNotice(const saveFailureNotice&) = delete;
    saveFailureNotice& operator=(const saveFailureNotice&) = delete;
    ~saveFailureNotice();

  private:
    void show(const std::string& filename);
    void hide();

    saveFailureNoticeOptions options_;
    platform::Scope scope_;
    std::shared_ptr<platform::Group> band_;
};

}  // namespace app
