#include "ui/twk_imageCache.h"

#include <algorithm>

#include <cstdint>
#include <cstdio>
#include <utility>

#include "lib/tarnwickLib.h"
#include "platform/image.h"

namespace ui {
namespace {

constexpr const char* kFile = "twk_imageCache";
constexpr std::size_t kMaxComponent = 96;
constexpr std::size_t kMaxKeptStem = 48;

bool isPlainChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-' || c == '_';
}

bool isAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool isPlainComponent(std::string_view part) {
    if (part.empty() || part.size() > kMaxComponent || part.front() == '.') {
        return false;
    }
    for (char c : part) {
        if (!isPlainChar(c)) {
            return false;
        }
    }
    return true;
}

std::string fnv1aHex(std::string_view text) {
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    char out[17];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
    return out;
}

// A plain component made of an unusable one: its characters mapped into the plain set, its
// extension kept when it is a short run of letters and digits, a hash of the original added.
std::string rewriteComponent(std::string_view part) {
    std::string_view stem = part;
    std::string_view ext;
    if (const auto dot = part.rfind('.'); dot != std::string_view::npos && dot > 0) {
        const std::string_view candidate = part.substr(dot + 1);
        bool usable = !candidate.empty() && candidate.size() <= 8;
        for (char c : candidate) {
            usable = usable && isAlnum(c);
        }
        if (usable) {
            stem = part.substr(0, dot);
            ext = part.substr(dot);
        }
    }
    std::string out;
    for (char c : stem.substr(0, kMaxKeptStem)) {
        out += isPlainChar(c) ? c : '_';
    }
    if (!out.empty() && out.front() == '.') {
        out.front() = '_';
    }
    out += (out.empty() ? "" : "-") + fnv1aHex(part);
    out += ext;
    return out;
}

}  // namespace

std::string twk_imageCache::safeLocalFilename(std::string_view name) {
    std::string out;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos) {
            end = name.size();
        }
        const std::string_view part = name.substr(start, end - start);
        // Empty and "." components change nothing: "a//b" and "./a" name what "a/b" and "a" do.
        if (!part.empty() && part != ".") {
            if (!out.empty()) {
                out += '/';
            }
            out += isPlainComponent(part) ? std::string(part) : rewriteComponent(part);
        }
        start = end + 1;
    }
    return out;
}

std::string twk_imageCache::safeComponentName(std::string_view name) {
    return isPlainComponent(name) ? std::string(name) : rewriteComponent(name);
}

twk_imageCache::twk_imageCache(Options options) : options_(std::move(options)) {}

bool twk_imageCache::addItem(const AddItemOptions& options) {
    twk_imageCacheItem item;
    item.key = options.key;
    item.localFilename = safeLocalFilename(options.localFilename);
    item.localBaseDir = options.localBaseDir;
    item.remoteUrl = options.remoteUrl;
    item.isCached = false;
    if (item.localFilename != options.localFilename) {
        tarnwickLib::printInfo(
            "Local file name " + options.localFilename + " stored as " + item.localFilename, kFile,
            "addItem");
    }

    // Replacing the entry drops the older item's download with its scope.
    Entry& entry = items_[options.key];
    entry = Entry{item, std::min(options.maxWidth, kMaxPictureSide),
                  std::min(options.maxHeight, kMaxPictureSide), nullptr};

    if (item.localFilename.empty() || !options_.files) {
        tarnwickLib::printError(
            options_.files ? "No usable local file name for " + item.key : "No directories", kFile,
            "addItem");
        return false;
    }
    const std::filesystem::path target =
        options_.files->pathFor(item.localFilename, item.localBaseDir);
    if (target.empty()) {
        return false;
    }
    if (item.localBaseDir != platform::Directory::Resource &&
        !options_.files->linkOnTheWay(target, true).empty()) {
        // A link the cache did not make: its folders become real ones and a linked file goes,
        // so neither the check below nor the download follows it out of the folder.
        if (!options_.files->createDirectoryAt(target.parent_path())) {
            return false;
        }
        std::error_code ec;
        if (std::filesystem::is_symlink(std::filesystem::symlink_status(target, ec))) {
            tarnwickLib::printError("Cached file is a symbolic link, removed: " + target.string(),
                                    kFile, "addItem");
            options_.files->removeFileAt(target);
        }
    }
    if (options_.files->isFile(target)) {
        // Judged by its header only (no pixels decoded at start): a stored file that is no
        // picture of an allowed size goes and is fetched again.
        const auto header = platform::readImageFileHeader(target.string());
        if (header && header->width <= entry.maxWidth && header->height <= entry.maxHeight) {
            entry.item.isCached = true;
            return true;
        }
        tarnwickLib::printError("Stored picture refused (" +
                                    (header ? std::to_string(header->width) + " x " +
                                                  std::to_string(header->height) + " pixels"
                                            : std::string("no picture header")) +
                                    "), fetched again: " + item.localFilename,
                                kFile, "addItem");
        options_.files->removeFileAt(target);
    }
    if (options.isCached) {
        tarnwickLib::printError("Item said to be cached has no file: " + item.localFilename, kFile,
                                "addItem");
    }
    if (!options.doDownload) {
        return true;
    }
    if (item.localBaseDir == platform::Directory::Resource) {
        tarnwickLib::printError(
            "Cannot download into the resource directory: " + item.localFilename, kFile, "addItem");
        return false;
    }
    if (!options_.http) {
        tarnwickLib::printError("No HTTP client to download " + item.remoteUrl, kFile, "addItem");
        return false;
    }
    entry.download = std::make_unique<platform::Scope>();
    const platform::Scope* scope = entry.download.get();
    options_.http->download(
        item.remoteUrl, target,
        [this, key = item.key, scope](const platform::HttpResult& result) {
            finishDownload(key, scope, result);
        },
        scope);
    return true;
}

void twk_imageCache::finishDownload(const std::string& key, const platform::Scope* scope,
                                    const platform::HttpResult& result) {
    auto it = items_.find(key);
    // The scope is the entry's own, so a live callback always finds its entry; checked anyway.
    if (it == items_.end() || it->second.download.get() != scope) {
        return;
    }
    Entry& entry = it->second;
    if (result.isError) {
        tarnwickLib::printError("Network error!", kFile, "addItem");
        tarnwickLib::printInfo(result.url + ": " + result.errorText, kFile, "addItem");
        finishCheck(key, result, "");
        return;
    }
    if (options_.decoder != nullptr) {
        // The pixels are decoded off the frame (the header is judged first, so a picture that
        // is too large is never decoded); the item counts as cached only once they decoded.
        // The download's scope stays until then, so a cache gone meanwhile hears nothing.
        options_.decoder->decode(
            result.path.string(), entry.maxWidth, entry.maxHeight,
            [this, key, scope, result](const platform::DecodedPicture& decoded) {
                const auto again = items_.find(key);
                if (again != items_.end() && again->second.download.get() == scope) {
                    finishCheck(key, result, decoded.errorText);
                }
            },
            scope);
        return;
    }
    finishCheck(key, result,
                platform::checkImageFile(result.path.string(), entry.maxWidth, entry.maxHeight));
}

void twk_imageCache::finishCheck(const std::string& key, const platform::HttpResult& result,
                                 const std::string& why) {
    Entry& entry = items_.find(key)->second;
    if (result.isError) {
        // Told already.
    } else if (!why.empty()) {
        // A reply that is no picture (an error page sent with a success status, a cut-off
        // file) or a picture larger than the item allows must not stand in for the image: it is
        // removed (before its pixels are decoded when the header is too large) and fetched again
        // the next time the item is added.
        std::error_code ignored;
        std::filesystem::remove(result.path, ignored);
        tarnwickLib::printError(
            "Downloaded file is not an image, discarded: " + entry.item.localFilename + " from " +
                result.url + " (" + why + ")",
            kFile, "addItem");
    } else {
        options_.files->setExcludedFromBackup(result.path, true);
        tarnwickLib::printInfo("Download succeeded: " + entry.item.localFilename, kFile, "addItem");
        entry.item.isCached = true;
    }
    // Ending the scope from inside its own reply is safe: the client and the decoder look at it
    // only before the call.
    entry.download.reset();
    if (entry.item.isCached && options_.onItemCached) {
        // Copies first: the callee may destroy this cache.
        const auto notify = options_.onItemCached;
        const twk_imageCacheItem item = entry.item;
        notify(item);
    }
}

bool twk_imageCache::isFullyCached() const {
    if (items_.empty()) {
        return false;
    }
    for (const auto& [key, entry] : items_) {
        if (!entry.item.isCached) {
            return false;
        }
    }
    return true;
}

std::optional<twk_imageCacheItem> twk_imageCache::getItem(std::string_view key) const {
    auto it = items_.find(key);
    if (it == items_.end()) {
        return std::nullopt;
    }
    return it->second.item;
}

std::size_t twk_imageCache::pendingDownloads() const {
    std::size_t n = 0;
    for (const auto& [key, entry] : items_) {
        n += entry.download != nullptr;
    }
    return n;
}

void twk_imageCache::discard(std::string_view key) {
    auto it = items_.find(key);
    if (it == items_.end() || !it->second.item.isCached || !options_.files) {
        return;
    }
    twk_imageCacheItem& item = it->second.item;
    tarnwickLib::printError(
        "Cached picture is damaged, removed for a fresh download: " + item.localFilename, kFile,
        "discard");
    options_.files->removeFile(item.localFilename, item.localBaseDir);
    item.isCached = false;
}

void twk_imageCache::destroy() {
    for (auto& [key, entry] : items_) {
        entry.download.reset();
    }
}

}  // namespace ui
