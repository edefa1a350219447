#pragma once
// The app's directories and small file operations that never throw.
//
// Four directories: the read-only resources (the program's assets) and three per-user folders,
// documents/, caches/ and tmp/, created under one data root. Names handed to pathFor() and the
// name-based helpers are relative to one of those directories and may not leave it: an absolute
// name or a ".." component is refused with a log line and an empty path, so outside input can
// never change which file is touched. Nothing here ever writes into the resource directory.
//
// Where the directories are:
//   resource dir: FilesOptions::resourceDir, else $BTW_RESOURCE_DIR, else
//                 FilesOptions::buildResourceRoot (the build-time root the app passes), else the
//                 current directory.
//   data root:    FilesOptions::dataRoot (the app's --data-dir flag), else $BTW_DATA_DIR, else
//                 SDL_GetPrefPath("tarnwick", "brisk-tile-words").

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class Directory { Resource, Documents, Caches, Temporary };

struct FilesOptions {
    // Explicit resource directory; wins over everything else.
    std::optional<std::filesystem::path> resourceDir;
    // The resource root the program was built with; used when neither resourceDir nor
    // $BTW_RESOURCE_DIR is set.
    std::optional<std::filesystem::path> buildResourceRoot;
    // Explicit data root (the --data-dir flag); wins over $BTW_DATA_DIR and the per-user folder.
    std::optional<std::filesystem::path> dataRoot;
    // Reads an environment variable; the default reads the process environment. Tests replace it
    // so that they do not depend on, or change, the real environment.
    std::function<std::optional<std::string>(const char* name)> getEnv;
};

class Files {
public:
    explicit Files(FilesOptions options = {});

    // False when a per-user directory could not be created (the reason was logged).
    bool ok() const { return ok_; }

    const std::filesystem::path& path(Directory dir) const;
    const std::filesystem::path& dataRoot() const { return dataRoot_; }

    // The full path of `name` inside `dir`; "" gives the directory itself. Empty result (and a
    // log line) when the name is absolute or has a ".." component.
    std::filesystem::path pathFor(std::string_view name, Directory dir) const;

    // True when `p` lies lexically inside the resource directory (such paths are never written).
    bool isInsideResources(const std::filesystem::path& p) const;

    // The desktop has no per-file cloud-backup setting: always false, with the reason given in
    // `reason` (when not null) and in the log.
    bool setExcludedFromBackup(const std::filesystem::path& p, bool excluded,
                               std::string* reason = nullptr) const;

    // --- Operations on full paths. None throws; failures return false and log the reason.
    // Writing operations refuse paths inside the resource directory.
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
    // Replaces the file's content: writes a temporary file beside it and renames it over the
    // target, so a failed write never leaves a half-written file.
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

private:
    bool refuseResourceWrite(const std::filesystem::path& p, const char* operation) const;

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
