#pragma once
// twk_socialShareHelper: hands a message, pictures and links to the platform's share popups.
//
// On iOS a general share goes to the system share sheet; every other share goes to the social
// posting popup of one service ("facebook", "twitter", or "share" for the system's generic
// share). When the platform cannot show what was asked for, a native alert says so; nothing is
// retried. The windowsPhone store has no sharing at all.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/native.h"
#include "platform/scope.h"

namespace services {

// A picture to attach: a file name inside one of the app's directories.
struct ShareImage {
    std::string filename;
    platform::Directory baseDir = platform::Directory::Temporary;
};

struct ShareRequest {
    std::string appStoreId = "";
    std::string message = "";
    std::vector<ShareImage> image = {};
    std::vector<std::string> url = {};
    // Receives the social popup's result (whether the post was sent); none: nobody listens.
    std::function<void(bool sent)> listener = nullptr;
    // With a scope, a result that arrives after the scope ended is dropped.
    const platform::Scope* listenerScope = nullptr;
    std::string serviceName = "share";
    // On iOS, the system share sheet instead of one social service.
    bool isGeneralShare = false;
};

class twk_socialShareHelper {
  public:
    struct Options {
        // Required: the share sheet, social popup and alerts come from here.
        platform::NativeServices* native = nullptr;
        // Resolves the pictures' file names; none: the names are passed as they are.
        const platform::Files* files = nullptr;
    };

    // A missing `native`, or a bundle without its alerts, share sheet or social popup, is a
    // programming error (std::invalid_argument).
    explicit twk_socialShareHelper(Options options);

    // False for windowsPhone, true for every other store.
    static bool isAppStoreSupported(std::string_view appStoreId);

    // Shares by the rules above. True when a share sheet or popup was shown; false when the
    // store has no sharing or an alert told the player that sharing failed.
    bool shareToSocial(const ShareRequest& request);

  private:
    std::string imagePath(const ShareImage& image) const;
    void alert(const std::string& title, const std::string& message);

    Options options_;
};

}  // namespace services
