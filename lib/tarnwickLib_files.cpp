// Small file operations as thin calls into the platform's file API. None of them throws; every
// write goes through platform::writeFileSafely, and a name that would leave its folder (absolute,
// or with a ".." component) is refused with a log line.
#include <fstream>
#include <system_error>
#include <vector>

#include "lib/tarnwickLib.h"
#include "platform/files.h"

namespace lib::tarnwickLib {

namespace fs = std::filesystem;

namespace {

// Stands as the file name in the log lines written here, which is what a reader of the log
// searches for.
constexpr const char* kFile = "tarnwickLib.cpp";

// The path is a function-local static, so it is built on first use and is ready even for a caller
// that runs during static initialisation. The default is the working directory at that moment; a
// later change of working directory does not move it.
fs::path& documentsDirectoryPath() {
    static fs::path directory = [] {
        std::error_code error;
        fs::path here = fs::current_path(error);
        // The error_code overload reports failure instead of throwing, and "." then stands in for
        // the folder.
        return error ? fs::path(".") : here;
    }();
    return directory;
}

}  // namespace

// Replaces the shared path in place, so a reference obtained earlier from documentsDirectory()
// shows the new folder too.
void setDocumentsDirectory(fs::path directory) {
    documentsDirectoryPath() = std::move(directory);
}

const fs::path& documentsDirectory() {
    return documentsDirectoryPath();
}

// The name is checked before the join because operator/ drops the left side when the right side is
// absolute: "docs" / "/tmp/a" gives "/tmp/a". An empty result means refused, and callers must test
// for it before touching the disk.
fs::path resolveFilePath(const std::string& filename, const std::optional<fs::path>& baseDir) {
    if (!platform::isContainedName(filename)) {
        printError("Refused a file name that leaves its folder: " + filename, kFile,
                   "resolveFilePath()");
        return {};
    }
    return baseDir.value_or(documentsDirectory()) / filename;
}

bool fileExists(const FileOptions& options) {
    const fs::path path = resolveFilePath(options.filename, options.baseDir);
    std::error_code error;
    // A directory opens for reading on some systems but is not a file that can be read.
    if (path.empty() || fs::is_directory(path, error)) {
        return false;
    }
    // A missing path also gets this far, since is_directory returns false for it, and the open
    // then fails. True therefore means the file could be opened for reading, not merely that it
    // has a directory entry.
    std::ifstream in(path, std::ios::binary);
    return in.is_open();
}

bool fileDelete(const FileOptions& options) {
    const fs::path path = resolveFilePath(options.filename, options.baseDir);
    if (path.empty()) {
        return false;
    }
    std::error_code error;
    if (fs::remove(path, error)) {
        printInfo("File deleted: " + options.filename, kFile, "fileDelete()");
        return true;
    }
    // remove() returns false with a clear error code when nothing was there, and that code's own
    // message would not describe a failure, so the missing-file text is supplied instead.
    const std::string reason =
        error ? error.message()
              : std::make_error_code(std::errc::no_such_file_or_directory).message();
    printError("File does not exist: " + options.filename + " - reason: " + reason, kFile,
               "fileDelete()");
    return false;
}

bool fileSave(const FileSaveOptions& options) {
    const fs::path path = resolveFilePath(options.filename, options.baseDir);
    if (path.empty()) {
        return false;
    }
    // The last argument repeats the fallback used by resolveFilePath, so the folder passed matches
    // the one the path was joined to; change both together.
    const platform::WriteResult written = platform::writeFileSafely(
        path, options.data, options.baseDir.value_or(documentsDirectory()));
    // Tested before the general failure below so that a target that cannot be created keeps its
    // own message.
    if (written.failure == platform::WriteResult::Failure::create) {
        printError("Could not open file for writing: " + options.filename, kFile, "fileSave()");
        return false;
    }
    if (!written) {
        printError("Could not write file: " + options.filename + " - reason: " + written.reason,
                   kFile, "fileSave()");
        return false;
    }
    return true;
}

namespace {

// The first failure of a copy in copyFile's words; nullptr when the copy succeeded.
const char* copyBytes(const std::string& sourceName, const std::optional<fs::path>& sourceDir,
                      const std::string& targetName, const std::optional<fs::path>& targetDir) {
    // An empty path (a refused name) fails to open.
    const platform::ReadResult read =
        platform::readWholeFile(resolveFilePath(sourceName, sourceDir));
    if (!read) {
        return read.failure == platform::ReadResult::Failure::open ? "readFileName open error!"
                                                                   : "read error!";
    }
    // Resolved after the source has been read, so an unreadable source ends the copy before the
    // target is touched.
    const fs::path target = resolveFilePath(targetName, targetDir);
    // A refused target becomes a create failure without calling the writer, so copyFile reports
    // "writeFileName open error!" after the refusal line from resolveFilePath.
    const platform::WriteResult written =
        target.empty() ? platform::WriteResult{platform::WriteResult::Failure::create, "", ""}
                       : platform::writeFileSafely(target, read.data,
                                                   targetDir.value_or(documentsDirectory()));
    if (!written) {
        return written.failure == platform::WriteResult::Failure::create
                   ? "writeFileName open error!"
                   : "write error!";
    }
    return nullptr;
}

}  // namespace

bool copyFile(const std::string& sourceName, const std::optional<fs::path>& sourceDir,
              const std::string& targetName, const std::optional<fs::path>& targetDir) {
    if (const char* failure = copyBytes(sourceName, sourceDir, targetName, targetDir)) {
        printError(failure, kFile, "copyFile()");
        return false;
    }
    return true;
}

void deleteDirectory(const DeleteDirectoryOptions& options) {
    // The directory is passed on as given, with no documents folder put in front. Failures reach
    // the caller through the log alone: a directory with its whole path, a file by its last
    // component, so "/a/b/c.txt" appears as "c.txt".
    platform::removeTree(
        options.directory, options.deleteContentsOnly, [](const platform::RemoveFailure& failure) {
            printError(failure.isDirectory ? "Error removing directory: " + failure.reason +
                                                 " -- directory: " + failure.path.string()
                                           : "Error removing file: " + failure.reason +
                                                 " -- file: " + failure.path.filename().string(),
                       kFile, "deleteDirectory()");
        });
}

bool setCloudSync(const std::string& /*filename*/, bool /*enabled*/) {
    printInfo("Not supported on this platform", kFile, "setCloudSync()");
    return false;
}

}  // namespace lib::tarnwickLib
