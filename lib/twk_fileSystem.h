#pragma once
// File and directory operations relative to the app's directories.
//
// On the windowsPhone store, making a directory and emptying one are the native host's work:
// they are sent to it as named events (twk_nativeHostEvents) and its answer is logged.

#include <filesystem>
#include <optional>
#include <string>

#include "lib/twk_nativeHostEvents.h"
#include "platform/files.h"

namespace lib {

struct twk_fileSystemOptions {
    // The store this build targets; "windowsPhone" sends the directory requests to the host.
    std::string selectedAppStoreId{};
    // The app's directories. Without it only the documents directory is known, as
    // tarnwickLib::documentsDirectory.
    const platform::Files* files = nullptr;
    // The application-wide events for the host requests; the running platform's when null.
    platform::Events* events = nullptr;
};

struct twk_createDirectoryOptions {
    platform::Directory baseDir = platform::Directory::Documents;
    std::string parentPath{};
    std::optional<std::string> newDirectory{};  // required
};

struct twk_deleteDirectoryOptions {
    platform::Directory baseDir = platform::Directory::Documents;
    std::string directory{};
    // Remove only the files inside, at any depth; the directories themselves remain, empty.
    bool deleteContentsOnly = false;
};

struct twk_fileOptions {
    std::string filename{};
    platform::Directory baseDir = platform::Directory::Documents;
};

class twk_fileSystem {
  public:
    explicit twk_fileSystem(twk_fileSystemOptions options = {});

    // Makes newDirectory inside parentPath of baseDir; an existing directory is success. False,
    // with an error line, without newDirectory or when it cannot be made.
    bool createDirectory(const twk_createDirectoryOptions& options);
    // Removes an empty directory, or with deleteContentsOnly every file below it (each failure
    // is logged and the walk goes on). False when anything could not be removed.
    bool deleteDirectory(const twk_deleteDirectoryOptions& options);
    bool fileExists(const twk_fileOptions& options) const;
    bool fileDelete(const twk_fileOptions& options) const;
    bool fileSave(const twk_fileOptions& options, const std::string& data) const;

    // The full path of `name` in the directory; empty (with a log line) when the directory is
    // unknown or the name would leave it.
    std::filesystem::path pathFor(const std::string& name, platform::Directory dir) const;

  private:
    bool onHost() const { return options_.selectedAppStoreId == "windowsPhone"; }
    static const char* baseDirId(platform::Directory dir);

    twk_fileSystemOptions options_;
    twk_nativeHostEvents host_;
};

}  // namespace lib
