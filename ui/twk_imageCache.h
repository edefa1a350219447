#pragma once
// twk_imageCache: a keyed list of remote images, each downloaded once into a local file and used
// from there afterwards.
//
// Adding an item stores it under its key (replacing an older item of that key and dropping that
// item's download) and, unless its file is already there, downloads it in the background through
// the HTTP client. A download that succeeds with a file that decodes as an image marks its own
// item cached; one that fails (no connection, a status other than 2xx, an empty reply, an
// unusable name) leaves it not cached and is not retried, and a downloaded file that is not an
// image is removed with a log line, so the next addItem of the item fetches it again. The client
// writes downloads beside their target and renames them only on success, so a failed or dropped
// download never leaves a file.
//
// Local names come from outside (the cross-promotion controller builds them from a remote
// document), so every component of localFilename is kept only when it is a plain file name of
// letters, digits, ".", "-" and "_" that does not start with a dot; any other component is
// rewritten into that form with a hash of the original appended, so that distinct names stay
// distinct. The item's localFilename is the name actually used. A local file therefore always
// lies inside its base directory.
//
// Lifetime: every download runs under the item's own scope, and all of them end with the cache
// or on destroy(): a reply that arrives after that does nothing. The HTTP client must outlive
// the cache's addItem calls; the cache never touches it after that.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/http.h"
#include "platform/image.h"
#include "platform/picture_decoder.h"
#include "platform/scope.h"

namespace ui {

struct twk_imageCacheItem {
    std::string key;
    std::string localFilename;  // relative to localBaseDir
    platform::Directory localBaseDir = platform::Directory::Documents;
    std::string remoteUrl;
    bool isCached = false;  // true once the local file exists
};

class twk_imageCache {
  public:
    struct Options {
        // Downloads go through it; without one, missing files stay missing.
        platform::HttpClient* http = nullptr;
        // Resolves the base directories; required.
        const platform::Files* files = nullptr;
        // Decodes a downloaded file off the frame to check its pixels before the item counts
        // as cached; none: it is decoded on the frame the download ends in.
        platform::PictureDecoder* decoder = nullptr;
        // Called after a download has marked its item cached, as the last thing the cache does
        // for that reply (the callee may destroy the cache). None: nobody is told.
        std::function<void(const twk_imageCacheItem&)> onItemCached = nullptr;
    };

    struct AddItemOptions {
        std::string key = "";
        std::string localFilename = "";
        platform::Directory localBaseDir = platform::Directory::Documents;
        std::string remoteUrl = "";
        // Accepted from callers that know better; an item whose file is missing is still not
        // cached (and is downloaded when doDownload is true).
        bool isCached = false;
        bool doDownload = true;
        // The largest picture the item may hold, in pixels. A file whose header declares more
        // (or that is no PNG or JPEG) is refused before it is decoded: a stored one is removed
        // and downloaded again, a downloaded one removed.
        long maxWidth = kMaxPictureSide;
        long maxHeight = kMaxPictureSide;
    };
    // No picture of the program is wider or taller.
    static constexpr long kMaxPictureSide = platform::kMaxPictureSide;

    twk_imageCache() : twk_imageCache(Options{}) {}
    explicit twk_imageCache(Options options);
    twk_imageCache(const twk_imageCache&) = delete;
    twk_imageCache& operator=(const twk_imageCache&) = delete;

    // Stores the item and makes sure its file comes; false when the name or directory cannot be
    // used (the item is then kept, not cached).
    bool addItem(const AddItemOptions& options);
    // False when the cache is empty or any item is not cached.
    bool isFullyCached() const;
    std::optional<twk_imageCacheItem> getItem(std::string_view key) const;
    // Downloads under way.
    std::size_t pendingDownloads() const;
    // The item's file turned out damaged (it does not decode): it is removed and the item is
    // no longer cached, so the next addItem (the next start) downloads it again.
    void discard(std::string_view key);
    // Drops every download under way (their replies do nothing); the items stay. May be called
    // more than once.
    void destroy();

    // The form of a relative local name that cannot leave its directory (see above); empty when
    // nothing usable remains.
    static std::string safeLocalFilename(std::string_view name);
    // One such component made of any text: a plain name is kept, anything else (separators,
    // "..", "." and the empty name included) is rewritten with a hash, so the result is never
    // empty and never names anything but one entry inside its folder.
    static std::string safeComponentName(std::string_view name);

  private:
    struct Entry {
        twk_imageCacheItem item;
        long maxWidth = kMaxPictureSide;
        long maxHeight = kMaxPictureSide;
        std::unique_ptr<platform::Scope> download;  // set while a download is under way
    };
    void finishDownload(const std::string& key, const platform::Scope* scope,
                        const platform::HttpResult& result);
    // Ends the item's download: `why` is the reason its file is no picture ("" when it is).
    void finishCheck(const std::string& key, const platform::HttpResult& result,
                     const std::string& why);

    Options options_;
    std::map<std::string, Entry, std::less<>> items_;
};

}  // namespace ui
