#pragma once
// twk_instagramHelper: opens the Instagram app through its link scheme, with a caption.
//
// The link names a fixed asset of the photo library ("instagram://library?AssetPath=999999999"),
// not the picture's file: the scheme has no way to pass a file, so the picture is expected to be
// in the photo library already. When the link cannot be opened, a native alert says that the
// Instagram app is missing.
#include <optional>
#include <string>

#include "platform/files.h"
#include "platform/native.h"

namespace services {

class twk_instagramHelper {
  public:
    struct Options {
        // Required: links and alerts come from here.
        platform::NativeServices* native = nullptr;
    };

    struct ShareOptions {
        std::string filename = "";
        platform::Directory baseDirectory = platform::Directory::Documents;
        std::optional<std::string> instagramCaption = std::nullopt;  // none: no caption
    };

    // A missing `native`, or a bundle without its link opener or alerts, is a programming error
    // (std::invalid_argument).
    explicit twk_instagramHelper(Options options);

    // The link for a caption: the caption, when given, is URL-encoded.
    static std::string instagramUrl(const std::optional<std::string>& caption);

    // True when the link could be opened; otherwise an alert, and false.
    bool shareToInstagram(const ShareOptions& options);

  private:
    Options options_;
};

}  // namespace services
