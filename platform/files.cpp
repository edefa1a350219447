#include "platform/files.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace platform {
namespace {

std::optional<std::string> readProcessEnv(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') {
        return std::nullopt;
    }
    return std::string(value);
}

// Absolute, normalised, without a trailing empty component, for prefix comparison.
fs::path normalised(const fs::path& p) {
    std::error_code ec;
    fs::path abs = fs::absolute(p, ec);
    if (ec) {
        abs = p;
    }
    fs::path out;
    for (const fs::path& part : abs.lexically_normal()) {
        if (!part.empty()) {
            out /= part;
        }
    }
    return out;
}

// True when `target` is `root` or lies below it (both normalised).
bool isBelow(const fs::path& root, const fs::path& target) {
    auto t = target.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++t) {
        if (t == target.end() || *r != *t) {
            return false;
        }
    }
    return true;
}

fs::path defaultDataRoot() {
    if (char* pref = SDL_GetPrefPath("tarnwick", "brisk-tile-words")) {
        fs::path root(pref);
        SDL_free(pref);
        return root;
    }
    std::error_code ec;
    fs::path fallback = fs::temp_directory_path(ec);
    if (ec) {
        fallback = fs::current_path(ec);
    }
    fallback /= "brisk-tile-words";
    SDL_LogError(SDL_LOG_CATEGORY_APPLICATION,
                 "files: no per-user folder (%s); using %s for the app's data", SDL_GetError(),
                 fallback.c_str());
    return fallback;
}

}  // namespace

const char* directoryName(Directory dir) {
    switch (dir) {
        case Directory::Resource:
            return "ResourceDirectory";
        case Directory::Documents:
            return "DocumentsDirectory";
        case Directory::Caches:
            return "CachesDirectory";
        case Directory::Temporary:
            return "TemporaryDirectory";
    }
    return "UnknownDirectory";
}

Files::Files(FilesOptions options) {
    auto getEnv = options.getEnv ? options.getEnv : readProcessEnv;
    std::error_code ec;

    if (options.resourceDir) {
        resourceDir_ = *options.resourceDir;
    } else if (auto env = getEnv("BTW_RESOURCE_DIR")) {
        resourceDir_ = *env;
    } else if (options.buildResourceRoot) {
        resourceDir_ = *options.buildResourceRoot;
    } else {
        resourceDir_ = fs::current_path(ec);
    }

    if (options.dataRoot) {
        dataRoot_ = *options.dataRoot;
    } else if (auto env = getEnv("BTW_DATA_DIR")) {
        dataRoot_ = *env;
    } else {
        dataRoot_ = defaultDataRoot();
    }

    documents_ = dataRoot_ / "documents";
    caches_ = dataRoot_ / "caches";
    temporary_ = dataRoot_ / "tmp";
    for (const fs::path* dir : {&documents_, &caches_, &temporary_}) {
        fs::create_directories(*dir, ec);
        if (ec || !fs::is_directory(*dir, ec)) {
            SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "files: cannot create %s: %s",
                         dir->c_str(), ec ? ec.message().c_str() : "not a directory");
            ok_ = false;
        }
    }
}

const fs::path& Files::path(Directory dir) const {
    switch (dir) {
        case Directory::Resource:
            return resourceDir_;
        case Directory::Documents:
            return documents_;
        case Directory::Caches:
            return caches_;
        case Directory::Temporary:
            return temporary_;
    }
    return documents_;
}

fs::path Files::pathFor(std::string_view name, Directory dir) const {
    if (name.find('\0') != std::string_view::npos) {
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "files: refused a name with a NUL byte in %s",
                     directoryName(dir));
        return {};
    }
    const fs::path relative{std::string(name)};
    if (relative.has_root_name() || relative.has_root_directory()) {
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION,
                     "files: refused absolute name \"%s\" in %s", relative.c_str(),
                     directoryName(dir));
        return {};
    }
    for (const fs::path& part : relative) {
        if (part == "..") {
            SDL_LogError(SDL_LOG_CATEGORY_APPLICATION,
                         "files: refused name \"%s\" that leaves %s", relative.c_str(),
                         directoryName(dir));
            return {};
        }
    }
    return name.empty() ? path(dir) : path(dir) / relative;
}

bool Files::isInsideResources(const fs::path& p) const {
    // The per-user folders may lie below the resource directory (a data root inside the build
    // folder, say); they stay writable.
    const fs::path target = normalised(p);
    return isBelow(normalised(resourceDir_), target) &&
           !isBelow(normalised(documents_), target) && !isBelow(normalised(caches_), target) &&
           !isBelow(normalised(temporary_), target);
}

bool Files::refuseResourceWrite(const fs::path& p, const char* operation) const {
    if (p.empty()) {
        return true;  // pathFor() already logged why
    }
    if (isInsideResources(p)) {
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION,
                     "files: %s refused: %s is in the read-only resource directory", operation,
                     p.c_str());
        return true;
    }
    return false;
}

bool Files::setExcludedFromBackup(const fs::path& p, bool excluded, std::string* reason) const {
    static constexpr const char* kReason = "Not supported on this platform";
    SDL_Log("files: backup exclusion (%s) for %s: %s", excluded ? "exclude" : "include",
            p.c_str(), kReason);
    if (reason != nullptr) {
        *reason = kReason;
    }
    return false;
}

bool Files::exists(const fs::path& p) const {
    std::error_code ec;
    return !p.empty() && fs::exists(p, ec);
}

bool Files::isDirectory(const fs::path& p) const {
    std::error_code ec;
    return !p.empty() && fs::is_directory(p, ec);
}

bool Files::isFile(const fs::path& p) const {
    std::error_code ec;
    return !p.empty() && fs::is_regular_file(p, ec);
}

bool Files::createDirectoryAt(const fs::path& p) const {
    if (refuseResourceWrite(p, "create directory")) {
        return false;
    }
    std::error_code ec;
    fs::create_directories(p, ec);
    if (ec || !fs::is_directory(p, ec)) {
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "files: cannot create directory %s: %s",
                     p.c_str(), ec ? ec.message().c_str() : "a file is in the way");
        return false;
    }
    return true;
}

bool Files::removeEmptyDirectoryAt(const fs::path& p) const {
    if (refuseResourceWrite(p, "remove directory")) {
        return false;
    }
    std::error_code ec;
    if (!fs::is_directory(p, ec)) {
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION,
                     "files: Error removing directory: not a directory -- directory: %s",
                     p.c_str());
        return false;
    }
    if (!fs::remove(p, ec) || ec) {
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION,
                     "files: Error removing directory: %s -- directory: %s",
                     ec ? ec.message().c_str() : "not removed", p.c_str());
        return false;
    }
    return true;
}

namespace {

// Removes everything below `dir`, going on after failures; false when anything remained.
bool removeContents(const fs::path& dir) {
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec) {
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION,
                     "files: Error removing directory: %s -- directory: %s", ec.message().c_str(),
                     dir.c_str());
        return false;
    }
    std::vector<fs::directory_entry> entries;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        entries.push_back(*it);
    }
    bool allRemoved = !ec;
    for (const auto& entry : entries) {
        const bool isDir = entry.is_directory(ec) && !entry.is_symlink(ec);
        if (isDir) {
            allRemoved = removeContents(entry.path()) && allRemoved;
            if (!fs::remove(entry.path(), ec) || ec) {
                SDL_LogError(SDL_LOG_CATEGORY_APPLICATION,
                             "files: Error removing directory: %s -- directory: %s",
                             ec ? ec.message().c_str() : "not removed", entry.path().c_str());
                allRemoved = false;
            }
        } else if (!fs::remove(entry.path(), ec) || ec) {
            SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "files: Error removing file: %s -- file: %s",
                         ec ? ec.message().c_str() : "not removed", entry.path().c_str());
            allRemoved = false;
        }
    }
    return allRemoved;
}

}  // namespace

bool Files::removeDirectoryTreeAt(const fs::path& p, bool keepDirectory) const {
    if (refuseResourceWrite(p, "remove directory tree")) {
        return false;
    }
    std::error_code ec;
    if (!fs::is_directory(p, ec)) {
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION,
                     "files: Error removing directory: not a directory -- directory: %s",
                     p.c_str());
        return false;
    }
    bool ok = removeContents(p);
    if (!keepDirectory) {
        if (!fs::remove(p, ec) || ec) {
            SDL_LogError(SDL_LOG_CATEGORY_APPLICATION,
                         "files: Error removing directory: %s -- directory: %s",
                         ec ? ec.message().c_str() : "not removed", p.c_str());
            ok = false;
        }
    }
    return ok;
}

bool Files::removeFilesInAt(const fs::path& p) const {
    if (refuseResourceWrite(p, "remove files")) {
        return false;
    }
    std::error_code ec;
    fs::recursive_directory_iterator it(p, ec);
    if (ec) {
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION,
                     "files: Error removing directory: %s -- directory: %s", ec.message().c_str(),
                     p.c_str());
        return false;
    }
    std::vector<fs::path> files;
    for (; it != fs::recursive_directory_iterator(); it.increment(ec)) {
        std::error_code typeEc;
        if (!it->is_directory(typeEc) || it->is_symlink(typeEc)) {
            files.push_back(it->path());
        }
    }
    bool ok = !ec;
    for (const fs::path& file : files) {
        if (!fs::remove(file, ec) || ec) {
            SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "files: Error removing file: %s -- file: %s",
                         ec ? ec.message().c_str() : "not removed", file.c_str());
            ok = false;
        }
    }
    return ok;
}

bool Files::removeFileAt(const fs::path& p) const {
    if (refuseResourceWrite(p, "remove file")) {
        return false;
    }
    std::error_code ec;
    if (fs::is_directory(p, ec)) {
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "files: %s is a directory, not removed",
                     p.c_str());
        return false;
    }
    if (!fs::remove(p, ec) || ec) {
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION,
                     "files: File does not exist: %s - reason: %s", p.c_str(),
                     ec ? ec.message().c_str() : "No such file or directory");
        return false;
    }
    return true;
}

std::vector<std::string> Files::listAt(const fs::path& p) const {
    std::vector<std::string> names;
    std::error_code ec;
    fs::directory_iterator it(p, ec);
    if (ec) {
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "files: cannot list %s: %s", p.c_str(),
                     ec.message().c_str());
        return names;
    }
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        names.push_back(it->path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<std::string> Files::readFileAt(const fs::path& p) const {
    std::error_code ec;
    if (p.empty() || fs::is_directory(p, ec)) {
        return std::nullopt;
    }
    std::ifstream in(p, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        return std::nullopt;
    }
    return data;
}

bool Files::writeFileAt(const fs::path& p, std::string_view data) const {
    if (refuseResourceWrite(p, "write file")) {
        return false;
    }
    fs::path temp = p;
    temp.replace_filename("." + p.filename().string() + ".tmp");
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) {
            SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "files: Could not open file: %s",
                         p.c_str());
            return false;
        }
        out.write(data.data(), static_cast<std::streamsize>(data.size()));
        out.close();
        if (!out) {
            std::error_code ignored;
            fs::remove(temp, ignored);
            SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "files: write error: %s", p.c_str());
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temp, p, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "files: cannot replace %s: %s", p.c_str(),
                     ec.message().c_str());
        return false;
    }
    return true;
}

bool Files::exists(std::string_view name, Directory dir) const {
    return exists(pathFor(name, dir));
}
bool Files::createDirectory(std::string_view name, Directory dir) const {
    return createDirectoryAt(pathFor(name, dir));
}
bool Files::removeEmptyDirectory(std::string_view name, Directory dir) const {
    return removeEmptyDirectoryAt(pathFor(name, dir));
}
bool Files::removeDirectoryTree(std::string_view name, Directory dir, bool keepDirectory) const {
    return removeDirectoryTreeAt(pathFor(name, dir), keepDirectory);
}
bool Files::removeFilesIn(std::string_view name, Directory dir) const {
    return removeFilesInAt(pathFor(name, dir));
}
bool Files::removeFile(std::string_view name, Directory dir) const {
    return removeFileAt(pathFor(name, dir));
}
std::vector<std::string> Files::list(std::string_view name, Directory dir) const {
    const fs::path p = pathFor(name, dir);
    return p.empty() ? std::vector<std::string>{} : listAt(p);
}
std::optional<std::string> Files::readFile(std::string_view name, Directory dir) const {
    return readFileAt(pathFor(name, dir));
}
bool Files::writeFile(std::string_view name, Directory dir, std::string_view data) const {
    return writeFileAt(pathFor(name, dir), data);
}

}  // namespace platform
