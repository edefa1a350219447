/*
 * Settles where the resources and the per-user data live, and reads, writes, lists and removes
 * files there. Files fixes its folders once, in the constructor; its name-based methods turn a
 * name into a path with pathFor and pass it to the methods ending in At, which do the checks and
 * the work. An empty path stands for a refused name along that whole way. Changing methods first
 * refuse the resource folder, then symbolic links on the way. The free functions for writing and
 * removing make no resource check and hand failures to their caller, by result or callback.
 */
#include "platform/files.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/log.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

// The build sets it from its install layout (cmake/install.cmake).
#ifndef BTW_INSTALLED_RESOURCE_DIR
#define BTW_INSTALLED_RESOURCE_DIR "../share/games/brisk-tile-words"
#endif

namespace platform {

// Must be relative: resourceDirNear joins it to the executable's folder, and joining an absolute
// path would drop that folder.
const char* const installedResourceDirFromProgram = BTW_INSTALLED_RESOURCE_DIR;

namespace {

// An empty variable counts as unset. The value is copied because a later change of the environment
// may overwrite getenv's storage.
std::optional<std::string> readProcessEnv(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') {
        return std::nullopt;
    }
    return std::string(value);
}

// Absolute, normalised, without a trailing empty component, for prefix comparison.
fs::path normalised(const fs::path& p) {
    // Works on the text of the path: "a/../b" becomes "b" without a look at the disk, and links
    // are not resolved.
    std::error_code ec;
    fs::path abs = fs::absolute(p, ec);
    if (ec) {
        abs = p;
    }
    fs::path out;
    // "/data/app/" ends in an empty component. Left in, it would be compared with a real name in
    // isBelow and nothing would seem to lie below the folder.
    for (const fs::path& part : abs.lexically_normal()) {
        if (!part.empty()) {
            out /= part;
        }
    }
    return out;
}

// True when `target` is `root` or lies below it (both normalised).
bool isBelow(const fs::path& root, const fs::path& target) {
    // Compares whole components, so "/data/application" is not below "/data/app", as a comparison
    // of plain strings would claim.
    auto t = target.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++t) {
        if (t == target.end() || *r != *t) {
            return false;
        }
    }
    return true;
}

// Makes an option that was given but left empty count as not given, so the next source is asked.
std::optional<fs::path> nonEmpty(const std::optional<fs::path>& p) {
    if (p && !p->empty()) {
        return p;
    }
    return std::nullopt;
}

// The executable's folder, or the nearest of its parents that holds assets/ (the build puts the
// assets beside the preset's build folder, the executables may sit in sub-folders of it), or the
// installed resource folder beside the executable's folder when it holds assets/.
fs::path resourceDirNear(const fs::path& executableDir) {
    std::error_code ec;
    // SDL's base path ends in a separator, and parent_path() would spend one step on removing just
    // that. Normalised, each step climbs a folder.
    fs::path dir = normalised(executableDir);
    // Installed, the program and its resources sit in sibling trees of one prefix
    // (<prefix>/games and <prefix>/share/games/<name>): relative, so that a package unpacked
    // into any root works as well as one installed in /usr.
    if (fs::path installed = normalised(dir / installedResourceDirFromProgram);
        !dir.empty() && fs::is_directory(installed / "assets", ec)) {
        return installed;
    }
    // Tries the folder itself and up to three parents: from /w/build/app/bin also /w/build/app,
    // /w/build and /w.
    for (int depth = 0; depth < 4 && !dir.empty(); ++depth) {
        if (fs::is_directory(dir / "assets", ec)) {
            return dir;
        }
        // The root is its own parent, so climbing further would only repeat it.
        if (dir == dir.parent_path()) {
            break;
        }
        dir = dir.parent_path();
    }
    // With no assets/ found, the folder is returned as it was given; a missing resource then shows
    // when it is read.
    return executableDir;
}

// SDL allocates the string, so it is copied into a path and released with SDL_free. Without a base
// path the working folder stands in.
fs::path executableFolder() {
    if (char* base = SDL_GetBasePath()) {
        fs::path dir(base);
        SDL_free(base);
        return dir;
    }
    std::error_code ec;
    return fs::current_path(ec);
}

// SDL creates the per-user folder when it can. Otherwise the system's temporary folder is used, or
// the working folder if there is none, and this is logged because data there may not last.
fs::path defaultDataRoot(const std::string& organisation, const std::string& application) {
    if (char* pref = SDL_GetPrefPath(organisation.c_str(), application.c_str())) {
        fs::path root(pref);
        SDL_free(pref);
        return root;
    }
    std::error_code ec;
    fs::path fallback = fs::temp_directory_path(ec);
    if (ec) {
        fallback = fs::current_path(ec);
    }
    fallback /= application;
    logError(std::string("files: no per-user folder (") + SDL_GetError() + "); using " +
             fallback.string() + " for the app's data");
    return fallback;
}

// write() may take only part of the data: if 4096 of 10000 bytes go through, the next turn offers
// the remaining 5904. A call interrupted by a signal is repeated. `error` is set only on failure,
// and empty data succeeds without a call.
bool writeAll(int fd, std::string_view data, int& error) {
    const char* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = errno;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// Temporaries of earlier writes of `target` that were cut off between creating the temporary
// and renaming it.
void removeStaleTemporaries(const fs::path& folder, const fs::path& target) {
    // For the target "save.json" this removes names such as ".save.json.tmp-a1B2c3". The temporary
    // of a write still going on matches too, so writes of one target must not overlap.
    const std::string prefix = temporaryPrefixFor(target);
    std::error_code error;
    fs::directory_iterator it(folder, error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0) {
            // A leftover that cannot be removed does not stop the new write, which gets a fresh
            // name.
            std::error_code ignored;
            fs::remove(it->path(), ignored);
        }
    }
}

std::optional<std::string> readProcessEnvOr(
    const std::function<std::optional<std::string>(const char*)>& getEnv, const char* name) {
    // A given lookup replaces the process environment altogether; a name it does not know is not
    // looked up there.
    auto value = getEnv ? getEnv(name) : readProcessEnv(name);
    if (value && value->empty()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

// Accepts only names that stay below the folder they are joined to. A NUL would end the path early
// in a system call, a root would replace the folder in the join, and ".." would climb out.
// Components are compared whole, so "a..b" passes while "a/../b" is refused. The empty name
// passes. Links on disk are a separate matter, see firstLinkBelow.
bool isContainedName(std::string_view name) {
    if (name.find('\0') != std::string_view::npos) {
        return false;
    }
    const fs::path relative{std::string(name)};
    if (relative.has_root_name() || relative.has_root_directory()) {
        return false;
    }
    return std::none_of(relative.begin(), relative.end(),
                        [](const fs::path& part) { return part == ".."; });
}

// Writing and clearing up must build the same prefix, or leftovers would no longer be found.
std::string temporaryPrefixFor(const fs::path& target) {
    return "." + target.filename().string() + ".tmp-";
}

namespace {

// Some calls return false without an error, such as fs::remove on a path that does not exist; this
// gives them a text as well.
std::string reasonText(const std::error_code& ec) {
    return ec ? ec.message() : std::string("not done");
}

}  // namespace

fs::path firstLinkBelow(const fs::path& base, const fs::path& p, bool includeTarget) {
    const fs::path relative = p.lexically_normal().lexically_relative(base.lexically_normal());
    // The relative path is empty when one path is absolute and the other is not, and starts with
    // ".." when `p` lies elsewhere.
    if (relative.empty() || *relative.begin() == "..") {
        return {};
    }
    fs::path at = base;
    const auto last = std::prev(relative.end());
    for (auto part = relative.begin(); part != relative.end(); ++part) {
        if (*part == "." || part->empty()) {
            continue;
        }
        at /= *part;
        // A link in the last place can be allowed because renaming onto it or removing it acts on
        // the link, not on what it points to.
        if (part == last && !includeTarget) {
            break;
        }
        std::error_code ec;
        // symlink_status examines the link itself. A part that does not exist is no link, and the
        // walk goes on.
        if (fs::is_symlink(fs::symlink_status(at, ec))) {
            return at;
        }
    }
    return {};
}

// Writes to a temporary beside the target and renames it over the target at the end, so a reader
// finds either the old content or the whole new one. The temporary must be in the same folder
// because rename() cannot cross file systems. The folder has to exist already. With `within`
// given, links between it and the target are refused first.
WriteResult writeFileSafely(const fs::path& target, std::string_view data, const fs::path& within) {
    WriteResult result;
    if (!within.empty()) {
        if (const fs::path link = firstLinkBelow(within, target, false); !link.empty()) {
            result.failure = WriteResult::Failure::link;
            result.reason = link.string() + " is a symbolic link";
            return result;
        }
    }
    // A bare name such as "notes.txt" has no parent path and means the working folder.
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    removeStaleTemporaries(folder, target);
    std::string temporary = (folder / (temporaryPrefixFor(target) + "XXXXXX")).string();
    // mkstemp replaces the six X in place, so from here on `temporary` holds the real name.
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        result.failure = WriteResult::Failure::create;
        result.reason = std::strerror(errno);
        return result;
    }
    int error = 0;
    bool ok = writeAll(fd, data, error);
    // A data file's usual permissions rather than mkstemp's owner-only ones.
    if (ok && ::fchmod(fd, 0644) != 0) {
        error = errno;
        ok = false;
    }
    // Must come before the rename; otherwise a power loss could leave the new name on a file whose
    // data never reached the disk.
    if (ok && ::fsync(fd) != 0) {
        error = errno;
        ok = false;
    }
    // Runs on failure too, so the descriptor is released either way. A late write error may show
    // only here, and an earlier error keeps its place as the reason.
    if (::close(fd) != 0 && ok) {
        error = errno;
        ok = false;
    }
    if (ok && ::rename(temporary.c_str(), target.c_str()) != 0) {
        error = errno;
        ok = false;
    }
    // The target has not been touched at this point; only the temporary has to go.
    if (!ok) {
        ::unlink(temporary.c_str());
        result.failure = WriteResult::Failure::write;
        result.reason = std::strerror(error);
        return result;
    }
    // Flushing the folder makes the rename itself survive a power loss.
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Kept apart from `failure`: the new content is already in place under its name, and only its
    // survival of a power loss is in doubt.
    if (dirFd < 0 || ::fsync(dirFd) != 0) {
        result.folderFlushFailure = std::strerror(errno);
    }
    if (dirFd >= 0) {
        ::close(dirFd);
    }
    return result;
}

ReadResult readWholeFile(const fs::path& p) {
    ReadResult result;
    std::error_code ec;
    std::ifstream in;
    // Directories are turned away first because a stream may open one without an error. An empty
    // path, from a refused name, fails as not opened.
    if (!p.empty() && !fs::is_directory(p, ec)) {
        in.open(p, std::ios::binary);
    }
    if (!in.is_open()) {
        result.failure = ReadResult::Failure::open;
        return result;
    }
    result.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        result.failure = ReadResult::Failure::read;
        result.data.clear();
    }
    return result;
}

// The flag wins over BTW_RESOURCE_DIR, which wins over the search near the executable. The first
// two are taken as given, without a test for assets/.
fs::path resolveResourceDirectory(const ResourceDirectorySources& sources) {
    if (auto flag = nonEmpty(sources.flag)) {
        return *flag;
    }
    if (auto env = readProcessEnvOr(sources.getEnv, "BTW_RESOURCE_DIR")) {
        return fs::path(*env);
    }
    return resourceDirNear(nonEmpty(sources.executableDir).value_or(executableFolder()));
}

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

Files::Files(Options options) {
    // One lookup serves both the resource folder and the data folder, so a caller's own getEnv
    // governs the two alike.
    auto getEnv = options.getEnv ? options.getEnv : readProcessEnv;
    auto envPath = [&](const char* name) -> std::optional<fs::path> {
        if (auto value = getEnv(name); value && !value->empty()) {
            return fs::path(*value);
        }
        return std::nullopt;
    };

    resourceDir_ = resolveResourceDirectory(
        {.flag = options.resourceDir, .executableDir = options.executableDir, .getEnv = getEnv});
    // A relative folder is taken from the working folder at the start, once: paths made from it
    // may be joined with it again by readers that resolve relative paths themselves.
    if (std::error_code absoluteError; resourceDir_.is_relative()) {
        // If the working folder cannot be determined, the relative path is kept.
        if (fs::path absolute = fs::absolute(resourceDir_, absoluteError); !absoluteError) {
            resourceDir_ = absolute;
        }
    }

    // Same order as for the resources: flag, then BTW_DATA_DIR, then the per-user folder.
    if (auto flag = nonEmpty(options.dataDir)) {
        dataRoot_ = *flag;
    } else if (auto env = envPath("BTW_DATA_DIR")) {
        dataRoot_ = *env;
    } else {
        dataRoot_ = defaultDataRoot(options.organisation, options.application);
    }
    // The same for the data folder: a picture in it found again through an image reader that
    // resolves relative paths against the resource folder must still be found.
    if (std::error_code absoluteError; dataRoot_.is_relative()) {
        if (fs::path absolute = fs::absolute(dataRoot_, absoluteError); !absoluteError) {
            dataRoot_ = absolute;
        }
    }

    documents_ = dataRoot_ / "documents";
    caches_ = dataRoot_ / "caches";
    temporary_ = dataRoot_ / "tmp";
    std::error_code ec;
    for (const fs::path* dir : {&documents_, &caches_, &temporary_}) {
        if (fs::is_symlink(fs::symlink_status(*dir, ec))) {
            // A link the program did not make: replaced, what it points to left alone.
            logError("files: " + dir->string() +
                     " is a symbolic link; replaced by a folder of its own");
            // Removes the link only. Left in place, a link to a folder would satisfy
            // create_directories and the data would land elsewhere.
            fs::remove(*dir, ec);
        }
        fs::create_directories(*dir, ec);
        // create_directories also returns false for a folder that is already there, so success is
        // judged by the folder's presence.
        if (ec || !fs::is_directory(*dir, ec)) {
            logError("files: cannot create " + dir->string() + ": " +
                     (ec ? ec.message() : std::string("not a directory")));
            // The constructor does not throw; it notes the failure here and goes on with the
            // remaining folders.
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

// Gives the path of a name below one of the folders, or an empty path after logging a refusal.
// Callers must treat the empty path as a failure.
fs::path Files::pathFor(std::string_view name, Directory dir) const {
    if (name.find('\0') != std::string_view::npos) {
        logError(std::string("files: refused a name with a NUL byte in ") + directoryName(dir));
        return {};
    }
    const fs::path relative{std::string(name)};
    if (!isContainedName(name)) {
        logError(std::string("files: refused name \"") + relative.string() + "\" that leaves " +
                 directoryName(dir));
        return {};
    }
    // Joining an empty name would add a trailing separator, so the folder is returned as it is.
    return name.empty() ? path(dir) : path(dir) / relative;
}

bool Files::isInsideResources(const fs::path& p) const {
    // The per-user folders may lie below the resource directory (a data root inside the build
    // folder, say); they stay writable.
    const fs::path target = normalised(p);
    // With resources in /app and the data root /app/data, /app/data/documents/x is writable, while
    // /app/assets/x and /app/data/x are not.
    return isBelow(normalised(resourceDir_), target) && !isBelow(normalised(documents_), target) &&
           !isBelow(normalised(caches_), target) && !isBelow(normalised(temporary_), target);
}

// True means the operation must stop. It has to be the first check of a changing method, because
// it also catches the empty path of a refused name.
bool Files::refuseResourceWrite(const fs::path& p, const char* operation) const {
    if (p.empty()) {
        return true;  // pathFor() already logged why
    }
    if (isInsideResources(p)) {
        logError(std::string("files: ") + operation + " refused: " + p.string() +
                 " is in the read-only resource directory");
        return true;
    }
    return false;
}

// Changes nothing and gives false for either value of `excluded`, which only picks the word in the
// log. `reason` may be null.
bool Files::setExcludedFromBackup(const fs::path& p, bool excluded, std::string* reason) const {
    static constexpr const char* kReason = "Not supported on this platform";
    logInfo(std::string("files: backup exclusion (") +
            (excluded ? "exclude" : std::string("include")) + ") for " + p.string() + ": " +
            kReason);
    if (reason != nullptr) {
        *reason = kReason;
    }
    return false;
}

// An empty path or a failed query counts as not there; nothing is thrown. The two tests below work
// the same way.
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

// Looks only at the stretch below the data root. A path outside it gives an empty result, as does
// one without links.
fs::path Files::linkOnTheWay(const fs::path& p, bool includeTarget) const {
    return firstLinkBelow(dataRoot_, p, includeTarget);
}

bool Files::refuseLinks(const fs::path& p, const char* operation) const {
    // The last component is left out: the operations behind this check deal with a link there
    // themselves.
    const fs::path link = linkOnTheWay(p, false);
    if (link.empty()) {
        return false;
    }
    logError(std::string("files: ") + operation + " refused: " + link.string() +
             " is a symbolic link -- " + p.string());
    return true;
}

bool Files::createDirectoryAt(const fs::path& p) const {
    if (refuseResourceWrite(p, "create directory")) {
        return false;
    }
    std::error_code ec;
    // Every link on the way is replaced by a real folder, so nothing made below it lands
    // elsewhere.
    for (fs::path link = linkOnTheWay(p, true); !link.empty(); link = linkOnTheWay(p, true)) {
        // The outermost link is replaced first and the path is then searched again, since what lay
        // beyond that link is no longer on the way. Here the last component counts too.
        logError("files: " + link.string() + " is a symbolic link; replaced by a folder");
        if (!fs::remove(link, ec) || ec || !fs::create_directory(link, ec) || ec) {
            logError("files: cannot replace the link " + link.string() + ": " + reasonText(ec));
            return false;
        }
    }
    // A folder that already exists is a success; a file of that name is not.
    fs::create_directories(p, ec);
    if (ec || !fs::is_directory(p, ec)) {
        logError(std::string("files: cannot create directory ") + p.string() + ": " +
                 (ec ? ec.message() : std::string("a file is in the way")));
        return false;
    }
    return true;
}

namespace {

// True when `p` is a directory; logs why a removal stops otherwise.
bool isDirectoryToRemove(const fs::path& p) {
    std::error_code ec;
    // Follows links, so a link to a folder passes; removing it then takes the link and leaves the
    // folder.
    if (fs::is_directory(p, ec)) {
        return true;
    }
    logError(std::string("files: Error removing directory: not a directory -- directory: ") +
             p.string());
    return false;
}

}  // namespace

bool Files::removeEmptyDirectoryAt(const fs::path& p) const {
    if (refuseResourceWrite(p, "remove directory") || refuseLinks(p, "remove directory") ||
        !isDirectoryToRemove(p)) {
        return false;
    }
    std::error_code ec;
    // Emptiness is not tested beforehand: fs::remove refuses a directory that still has entries,
    // and that refusal is logged.
    if (!fs::remove(p, ec) || ec) {
        logError(std::string("files: Error removing directory: ") +
                 (ec ? ec.message() : std::string("not removed")) + " -- directory: " + p.string());
        return false;
    }
    return true;
}

namespace {

std::string reasonOf(const std::error_code& ec) {
    return ec ? ec.message() : std::string("not removed");
}

// The entries directly inside `dir`, listed before anything is removed so that removing does not
// disturb the walk; nullopt (reported) when the directory cannot be listed.
std::optional<std::vector<fs::directory_entry>> entriesOf(const fs::path& dir,
                                                          const OnRemoveFailure& onFailure) {
    // A directory that cannot be opened gives nullopt. An error part way through is reported as
    // well, but the entries read so far are still returned and will be removed.
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec) {
        onFailure({true, dir, ec.message()});
        return std::nullopt;
    }
    std::vector<fs::directory_entry> entries;
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        entries.push_back(*it);
    }
    if (ec) {
        onFailure({true, dir, ec.message()});
    }
    return entries;
}

bool isRealDirectory(const fs::directory_entry& entry) {
    std::error_code ec;
    // is_directory() follows links, so the second test is needed: without it a removal would
    // descend through a link and empty a folder elsewhere.
    return entry.is_directory(ec) && !entry.is_symlink(ec);
}

// A `dir` that is a symbolic link: the link goes (a folder of its own takes its place when
// keepDirectory), what it points to stays. False when it is no link.
bool removeLinkInsteadOf(const fs::path& dir, bool keepDirectory, const OnRemoveFailure& onFailure,
                         bool& ok) {
    // The return value tells whether `dir` was a link and is thus dealt with; the outcome of that
    // goes into `ok`.
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(dir, ec))) {
        return false;
    }
    logError("files: " + dir.string() + " is a symbolic link; the link is removed, not followed");
    // The link must go before the folder is made, since both use the same name.
    ok = fs::remove(dir, ec) && !ec && (!keepDirectory || (fs::create_directory(dir, ec) && !ec));
    if (!ok) {
        onFailure({true, dir, reasonOf(ec)});
    }
    return true;
}

}  // namespace

// Removes the contents first and the directory last, since only an empty one can be removed. A
// failure is reported and remembered, and the remaining entries are still tried.
bool removeTree(const fs::path& dir, bool keepDirectory, const OnRemoveFailure& onFailure) {
    if (bool ok = true; removeLinkInsteadOf(dir, keepDirectory, onFailure, ok)) {
        return ok;
    }
    const auto entries = entriesOf(dir, onFailure);
    if (!entries) {
        return false;
    }
    bool ok = true;
    for (const auto& entry : *entries) {
        std::error_code ec;
        if (isRealDirectory(entry)) {
            // The call stands left of && on purpose: the other way round, one earlier failure
            // would skip the remaining subtrees. Only the topmost directory can be kept, so false
            // is passed down.
            ok = removeTree(entry.path(), false, onFailure) && ok;
        } else if (!fs::remove(entry.path(), ec) || ec) {
            onFailure({false, entry.path(), reasonOf(ec)});
            ok = false;
        }
    }
    std::error_code ec;
    // When an entry could not be removed, this fails as well and the directory is reported in its
    // turn.
    if (!keepDirectory && (!fs::remove(dir, ec) || ec)) {
        onFailure({true, dir, reasonOf(ec)});
        ok = false;
    }
    return ok;
}

// Leaves the tree of folders standing and removes the rest, links to folders included. A `dir`
// that is itself a link becomes an empty folder.
bool removeFilesBelow(const fs::path& dir, const OnRemoveFailure& onFailure) {
    if (bool ok = true; removeLinkInsteadOf(dir, true, onFailure, ok)) {
        return ok;
    }
    const auto entries = entriesOf(dir, onFailure);
    if (!entries) {
        return false;
    }
    bool ok = true;
    for (const auto& entry : *entries) {
        std::error_code ec;
        if (isRealDirectory(entry)) {
            // As in removeTree, the call comes before `ok` so that a failure does not cut the walk
            // short.
            ok = removeFilesBelow(entry.path(), onFailure) && ok;
        } else if (!fs::remove(entry.path(), ec) || ec) {
            onFailure({false, entry.path(), reasonOf(ec)});
            ok = false;
        }
    }
    return ok;
}

namespace {

// The log line of Files for a failed removal.
void logRemoveFailure(const RemoveFailure& failure) {
    logError(std::string("files: Error removing ") +
             (failure.isDirectory ? "directory: " : "file: ") + failure.reason +
             (failure.isDirectory ? " -- directory: " : " -- file: ") + failure.path.string());
}

}  // namespace

bool Files::removeDirectoryTreeAt(const fs::path& p, bool keepDirectory) const {
    // The order matters: the guards run before the disk is asked about the directory, and the
    // first refusal logs its reason and ends the chain.
    if (refuseResourceWrite(p, "remove directory tree") ||
        refuseLinks(p, "remove directory tree") || !isDirectoryToRemove(p)) {
        return false;
    }
    return removeTree(p, keepDirectory, logRemoveFailure);
}

bool Files::removeFilesInAt(const fs::path& p) const {
    if (refuseResourceWrite(p, "remove files") || refuseLinks(p, "remove files")) {
        return false;
    }
    // No directory test is needed before this: a path that cannot be listed is reported through
    // the callback.
    return removeFilesBelow(p, logRemoveFailure);
}

bool Files::removeFileAt(const fs::path& p) const {
    if (refuseResourceWrite(p, "remove file") || refuseLinks(p, "remove file")) {
        return false;
    }
    std::error_code ec;
    // fs::remove would also delete an empty directory, so directories are turned away first. A
    // link to a directory is refused here too.
    if (fs::is_directory(p, ec)) {
        logError(std::string("files: ") + p.string() + " is a directory, not removed");
        return false;
    }
    // No error but a false result means that nothing was there, which counts as a failure.
    if (!fs::remove(p, ec) || ec) {
        logError(std::string("files: File does not exist: ") + p.string() +
                 " - reason: " + (ec ? ec.message() : std::string("No such file or directory")));
        return false;
    }
    return true;
}

// Gives bare names, sub-folders included. A folder that cannot be opened is logged and gives an
// empty list, the same result as an empty folder.
std::vector<std::string> Files::listAt(const fs::path& p) const {
    std::vector<std::string> names;
    std::error_code ec;
    fs::directory_iterator it(p, ec);
    if (ec) {
        logError(std::string("files: cannot list ") + p.string() + ": " + ec.message());
        return names;
    }
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        names.push_back(it->path().filename().string());
    }
    // Directory order is unspecified, so sorting makes the result repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

// Logs nothing on failure. nullopt tells an unreadable file from an empty one, which gives an
// empty string.
std::optional<std::string> Files::readFileAt(const fs::path& p) const {
    ReadResult read = readWholeFile(p);
    if (!read) {
        return std::nullopt;
    }
    return std::move(read.data);
}

bool Files::writeFileAt(const fs::path& p, std::string_view data) const {
    if (refuseResourceWrite(p, "write file") || refuseLinks(p, "write file")) {
        return false;
    }
    // No `within` is passed because refuseLinks has already examined the way from the data root.
    const WriteResult written = writeFileSafely(p, data);
    if (written.failure == WriteResult::Failure::create) {
        logError("files: Could not open file: " + p.string() + ": " + written.reason);
        return false;
    }
    if (!written) {
        logError("files: write error: " + p.string() + ": " + written.reason);
        return false;
    }
    // Only logged: the file is complete under its name, so the write still counts as done.
    if (!written.folderFlushFailure.empty()) {
        logError("files: could not flush the folder of " + p.string() + ": " +
                 written.folderFlushFailure);
    }
    return true;
}

// A refused name arrives in the path methods as an empty path, which they treat as absent or
// refused, so these forwarding methods need no test of their own.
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
    // Tested here because listAt would log a second error for a name pathFor has already reported.
    return p.empty() ? std::vector<std::string>{} : listAt(p);
}
std::optional<std::string> Files::readFile(std::string_view name, Directory dir) const {
    // Reading has no resource check, so every Directory can be read from, while writeFile refuses
    // Directory::Resource.
    return readFileAt(pathFor(name, dir));
}
bool Files::writeFile(std::string_view name, Directory dir, std::string_view data) const {
    return writeFileAt(pathFor(name, dir), data);
}

}  // namespace platform
