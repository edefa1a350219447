#pragma once
// The app's directories and small file operations that never throw.
//
// Four directories: the read-only resource directory (the build folder that holds assets/) and
// three per-user folders, documents/, caches/ and tmp/, created under one data root. Names handed
// to pathFor() and the name-based helpers are relative to one of those directories and may not
// leave it: an absolute name or a ".." component is refused with a log line and an empty path, so
// outside input can never change which file is touched. Nothing here writes into the resource
// directory.
//
// Where the directories are (first that applies):
//   resource dir: Options::resourceDir (the app's --resource-dir flag), $BTW_RESOURCE_DIR, the
//                 installed resource folder beside the executable's folder
//                 (installedResourceDirFromProgram, below) when it holds assets/, the
//                 executable's folder or the nearest of its parents that holds assets/ (a build
//                 folder), the executable's folder itself.
//   data root:    Options::dataDir (the app's --data-dir flag), $BTW_DATA_DIR,
//                 SDL_GetPrefPath(organisation, application), <system temp>/<application>.
// An empty flag or variable counts as not given. resolveResourceDirectory() is that one rule; the
// runtime and the configuration loader use it too, so no part falls back to the working folder.
//
// Every file the program writes goes through writeFileSafely(): the old content stays, byte for
// byte, until the new content is complete on the disk.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Whether `name`, taken relative to some folder, stays inside it: false for an absolute name (or
// one with a root name), a ".." component or a NUL byte.
bool isContainedName(std::string_view name);

// The outcome of writeFileSafely().
struct WriteResult {
    enum class Failure {
        none,
        create,  // the temporary file could not be made (missing or unwritable folder, ...)
        write,   // writing, flushing or renaming it failed (full disk, I/O error, ...)
        link,    // a folder on the way is a symbolic link (see `within` below)
    };
    Failure failure = Failure::none;
    std::string reason;  // the system's message when something failed
    // The new content is in place, but the folder could not be flushed, so after a power loss
    // the old name may come back; the system's message, empty when all went well.
    std::string folderFlushFailure;
    explicit operator bool() const { return failure == Failure::none; }
};

// Replaces the whole content of `target` (creating it when absent): writes `data` to a temporary
// file with a unique name beside it (temporaryPrefixFor(target) + six characters), flushes it to
// the disk, renames it over the target and flushes the folder. On a failure the target keeps its
// old content and the temporary file is removed. Temporaries that earlier writes of the same
// target left behind (the process was killed in the middle) are removed first. New files get the
// permissions rw-r--r--. Does not log; callers word their own lines from the result.
// With `within` (a folder that holds the target), a symbolic link among the folders between it
// and the target refuses the write (Failure::link, nothing written), so a link placed in a data
// folder never sends a file elsewhere. A link at the target itself is replaced by the new file,
// never followed (the rename replaces the link).
WriteResult writeFileSafely(const std::filesystem::path& target, std::string_view data,
                            const std::filesystem::path& within = {});
// The first symbolic link on the way from `base` down to `p`: every folder strictly below base
// that leads to p, and p itself when includeTarget. Empty when there is none, or when p does
// not lie lexically inside base.
std::filesystem::path firstLinkBelow(const std::filesystem::path& base,
                                     const std::filesystem::path& p, bool includeTarget);
// The whole content of a file; which step failed otherwise (a directory fails to open).
struct ReadResult {
    enum class Failure { none, open, read };
    Failure failure = Failure::none;
    std::string data;
    explicit operator bool() const { return failure == Failure::none; }
};
ReadResult readWholeFile(const std::filesystem::path& p);

// The name prefix of writeFileSafely()'s temporary files for `target`: "." + name + ".tmp-".
std::string temporaryPrefixFor(const std::filesystem::path& target);

// One entry that a removal walk could not list or remove.
struct RemoveFailure {
    bool isDirectory = false;
    std::filesystem::path path;
    std::string reason;  // the system's message
};
using OnRemoveFailure = std::function<void(const RemoveFailure&)>;
// Removes everything inside `dir`, then `dir` itself unless keepDirectory. Each failure is
// reported and the walk goes on; a directory that cannot be listed is reported and left alone.
// False when anything remained. No resource-directory check: callers guard their paths.
// Symbolic links are removed, never followed: a `dir` that is itself a link loses the link
// (replaced by an empty folder when keepDirectory), and what it points to is left alone.
bool removeTree(const std::filesystem::path& dir, bool keepDirectory,
                const OnRemoveFailure& onFailure);
// Removes every file below `dir` at any depth; the directories remain. Links as above.
bool removeFilesBelow(const std::filesystem::path& dir, const OnRemoveFailure& onFailure);

// Where an installed program finds its resources, relative to the program's own folder: the
// build's install layout (<prefix>/games and <prefix>/share/games/brisk-tile-words by default, as
// Debian lays out games), so "../share/games/brisk-tile-words".
extern const char* const installedResourceDirFromProgram;

// Where the read-only resources are, by the rule at the top of this file.
struct ResourceDirectorySources {
    std::optional<std::filesystem::path> flag;           // --resource-dir
    std::optional<std::filesystem::path> executableDir;  // default: SDL_GetBasePath()
    // Default: the process environment.
    std::function<std::optional<std::string>(const char* name)> getEnv;
};
std::filesystem::path resolveResourceDirectory(const ResourceDirectorySources& sources = {});

enum class Directory { Resource, Documents, Caches, Temporary };

class Files {
  public:
    struct Options {
        // The --resource-dir flag; wins over everything else.
        std::optional<std::filesystem::path> resourceDir;
        // The --data-dir flag; wins over $BTW_DATA_DIR and the per-user folder.
        std::optional<std::filesystem::path> dataDir;
        // Where the executable lies; default: SDL_GetBasePath().
        std::optional<std::filesystem::path> executableDir;
        // Names of the per-user folder under SDL_GetPrefPath.
        std::string organisation = "tarnwick";
        std::string application = "brisk-tile-words";
        // Reads an environment variable; default: the process environment. Tests replace it so
        // that they neither depend on nor change the real environment.
        std::function<std::optional<std::string>(const char* name)> getEnv;
    };

    Files() : Files(Options{}) {}
    explicit Files(Options options);

    // False when a per-user directory could not be created (the reason was logged).
    bool ok() const { return ok_; }

    const std::filesystem::path& path(Directory dir) const;
    const std::filesystem::path& dataRoot() const { return dataRoot_; }

    // The full path of `name` inside `dir`; "" gives the directory itself. Empty result (and a
    // log line) when the name is absolute or has a ".." component.
    std::filesystem::path pathFor(std::string_view name, Directory dir) const;

    // True when `p` lies lexically inside the resource directory (such paths are never written).
    bool isInsideResources(const std::filesystem::path& p) const;

    // Asks the system to keep the file out of (or put it back into) the device's cloud backup.
    // The desktop has no such setting: always false, with the reason "Not supported on this
    // platform" in `reason` (when not null) and in the log.
    bool setExcludedFromBackup(const std::filesystem::path& p, bool excluded,
                               std::string* reason = nullptr) const;

    // --- Operations on full paths. None throws; failures return false and log the reason.
    // Writing operations refuse paths inside the resource directory.
    // Nothing inside the data root is written or removed through a symbolic link, for the
    // program makes none: a link among the folders on the way refuses the operation (log
    // line); a link at the path itself is removed or replaced, never followed. Creating a
    // directory replaces each link on its way by a real folder, and so does the constructor for
    // documents/, caches/ and tmp/.
    bool exists(const std::filesystem::path& p) const;
    bool isDirectory(const std::filesystem::path& p) const;
    bool isFile(const std::filesystem::path& p) const;
    // Creates the directory and any missing parents; an existing directory is success.
    bool createDirectoryAt(const std::filesystem::path& p) const;
    // Removes a directory only when it is empty.
    bool removeEmptyDirectoryAt(const std::filesystem::path& p) const;
    // Removes everything inside the directory; then the directory itself unless keepDirectory.
    // A failure is logged and the walk goes on; false when anything could not be removed.
    bool removeDirectoryTreeAt(const std::filesystem::path& p, bool keepDirectory) const;
    // Removes every file inside the directory at any depth; the directories themselves remain.
    bool removeFilesInAt(const std::filesystem::path& p) const;
    // Removes one file (not a directory).
    bool removeFileAt(const std::filesystem::path& p) const;
    // Names of the entries directly inside the directory, sorted; empty on failure.
    std::vector<std::string> listAt(const std::filesystem::path& p) const;
    // Whole content of a file, or nothing when it cannot be read.
    std::optional<std::string> readFileAt(const std::filesystem::path& p) const;
    // Replaces the file's content through writeFileSafely(): a failed write leaves the old file.
    bool writeFileAt(const std::filesystem::path& p, std::string_view data) const;

    // --- The same operations on names inside a directory (resolved with pathFor()).
    bool exists(std::string_view name, Directory dir) const;
    bool createDirectory(std::string_view name, Directory dir) const;
    bool removeEmptyDirectory(std::string_view name, Directory dir) const;
    bool removeDirectoryTree(std::string_view name, Directory dir, bool keepDirectory) const;
    bool removeFilesIn(std::string_view name, Directory dir) const;
    bool removeFile(std::string_view name, Directory dir) const;
    std::vector<std::string> list(std::string_view name, Directory dir) const;
    std::optional<std::string> readFile(std::string_view name, Directory dir) const;
    bool writeFile(std::string_view name, Directory dir, std::string_view data) const;

    // The first symbolic link between the data root and `p` (p itself when includeTarget);
    // empty when there is none or p lies outside the data root.
    std::filesystem::path linkOnTheWay(const std::filesystem::path& p, bool includeTarget) const;

  private:
    bool refuseResourceWrite(const std::filesystem::path& p, const char* operation) const;
    bool refuseLinks(const std::filesystem::path& p, const char* operation) const;

    std::filesystem::path resourceDir_;
    std::filesystem::path dataRoot_;
    std::filesystem::path documents_;
    std::filesystem::path caches_;
    std::filesystem::path temporary_;
    bool ok_ = true;
};

// Name of a directory as used in log lines and host events: "ResourceDirectory",
// "DocumentsDirectory", "CachesDirectory", "TemporaryDirectory".
const char* directoryName(Directory dir);

}  // namespace platform
