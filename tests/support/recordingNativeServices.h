#pragma once
// Native services for tests: each records every call in one ordered log shared by all of them and
// answers with scripted replies. RecordingNativeServices bundles them over one log.
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/native.h"

namespace testsupport {

// One call to a service, in order: service ("alert", "openUrl", "mail", "exit", "share",
// "social", "rating") and its arguments as text.
struct NativeCall {
    std::string service;
    std::vector<std::string> args;
    bool operator==(const NativeCall&) const = default;
};
using NativeCallLog = std::vector<NativeCall>;

class RecordingAlerts : public platform::Alerts {
  public:
    explicit RecordingAlerts(NativeCallLog& log) : log_(log) {}
    // Scripted answers, used in order; when none is left, the alert stays pending until
    // answerPending() is called.
    std::deque<int> replies;
    // Answers the oldest pending alert; false when none is pending.
    bool answerPending(int button);
    std::size_t pendingCount() const { return pending_.size(); }

  protected:
    void show(const platform::AlertRequest& request, std::function<void(int)> onButton) override;

  private:
    NativeCallLog& log_;
    std::deque<std::function<void(int)>> pending_;
};

class RecordingLinkOpener : public platform::LinkOpener {
  public:
    explicit RecordingLinkOpener(NativeCallLog& log) : log_(log) {}
    bool result = true;  // what openUrl answers
    bool openUrl(const std::string& url) override;

  private:
    NativeCallLog& log_;
};

class RecordingMailComposer : public platform::MailComposer {
  public:
    explicit RecordingMailComposer(NativeCallLog& log) : log_(log) {}
    bool result = true;
    bool compose(const platform::MailMessage& message) override;  // records to, subject, body

  private:
    NativeCallLog& log_;
};

class RecordingAppExit : public platform::AppExit {
  public:
    explicit RecordingAppExit(NativeCallLog& log) : log_(log) {}
    void requestExit() override;

  private:
    NativeCallLog& log_;
};

class RecordingPlatformInfo : public platform::PlatformInfo {
  public:
    std::string name = "Linux";
    std::string platformName() const override { return name; }
};

class RecordingShareSheet : public platform::ShareSheet {
  public:
    explicit RecordingShareSheet(NativeCallLog& log) : log_(log) {}
    bool available = false;
    bool isAvailable() const override { return available; }
    bool show(const std::vector<platform::ShareItem>& items)
        override;  // records "image:p", "text:t", ...

  private:
    NativeCallLog& log_;
};

class RecordingSocialPopup : public platform::SocialPopup {
  public:
    explicit RecordingSocialPopup(NativeCallLog& log) : log_(log) {}
    std::vector<std::string> availableServices;
    bool sent = true;  // what onResult receives when the popup is shown
    bool isAvailable(const std::string& service) const override;

  protected:
    bool showPopup(const platform::SocialPost& post, std::function<void(bool)> onResult) override;

  private:
    NativeCallLog& log_;
};

class RecordingStoreRatingPopup : public platform::StoreRatingPopup {
  public:
    explicit RecordingStoreRatingPopup(NativeCallLog& log) : log_(log) {}
    bool available = false;
    bool isAvailable() const override { return available; }
    bool show() override;

  private:
    NativeCallLog& log_;
};

// All recording services over one shared log. `services` owns them; the typed references give
// the test access to their scripts.
class RecordingNativeServices {
  public:
    RecordingNativeServices();
    RecordingNativeServices(const RecordingNativeServices&) = delete;
    RecordingNativeServices& operator=(const RecordingNativeServices&) = delete;

    const NativeCallLog& calls() const { return *log_; }
    void clearCalls() { log_->clear(); }

  private:
    std::unique_ptr<NativeCallLog> log_;

  public:
    platform::NativeServices services;
    RecordingAlerts& alerts;
    RecordingLinkOpener& links;
    RecordingMailComposer& mail;
    RecordingAppExit& exit;
    RecordingPlatformInfo& platform;
    RecordingShareSheet& share;
    RecordingSocialPopup& social;
    RecordingStoreRatingPopup& rating;
};

}  // namespace testsupport
