/*
 * Turns a directory constant and a relative name into a full path, then creates, deletes, checks
 * or saves there. pathFor() is the common gate for local work, and an empty path from it means the
 * operation is refused. When onHost() holds, creating a directory and emptying one skip that route
 * and go to host_ as events, while file operations and the removal of an empty directory stay
 * local.
 */
#include "lib/twk_fileSystem.h"

#include <system_error>

#include "lib/tarnwickLib.h"

namespace lib {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr const char* kFile = "twk_fileSystem";

// Removes every file below `directory`; the directories stay. False when any removal failed.
bool removeFilesBelow(const fs::path& directory) {
    return platform::removeFilesBelow(directory, [](const platform::RemoveFailure& failure) {
        tarnwickLib::printError(
            (failure.isDirectory ? "Error removing directory: " : "Error removing file: ") +
                failure.reason + (failure.isDirectory ? " -- directory: " : " -- file: ") +
                failure.path.filename().string(),
            kFile, "deleteDirectory()");
    });
}

}  // namespace

// host_ reads options_ rather than the moved-from parameter, which works because options_ is
// declared, and so initialised, before host_.
twk_fileSystem::twk_fileSystem(twk_fileSystemOptions options)
    : options_(std::move(options)), host_({.events = options_.events}) {}

const char* twk_fileSystem::baseDirId(platform::Directory dir) {
    switch (dir) {
        case platform::Directory::Caches:
            return twk_baseDirIds::caches;
        case platform::Directory::Temporary:
            return twk_baseDirIds::temporary;
        // A directory other than caches and temporary is sent under the documents id.
        default:
            return twk_baseDirIds::documents;
    }
}

fs::path twk_fileSystem::pathFor(const std::string& name, platform::Directory dir) const {
    // With files given, it decides both the location and which names are refused; the checks below
    // serve only the fallback to the documents directory.
    if (options_.files != nullptr) {
        return options_.files->pathFor(name, dir);
    }
    if (dir != platform::Directory::Documents) {
        tarnwickLib::printError(std::string("No path for ") + platform::directoryName(dir), kFile,
                                "pathFor()");
        return {};
    }
    if (!platform::isContainedName(name)) {
        tarnwickLib::printError("Refused a name outside the directory: " + name, kFile,
                                "pathFor()");
        return {};
    }
    // An empty name means the directory itself. Appending an empty path would add a trailing
    // separator and leave filename() empty for callers that split the path.
    return name.empty() ? tarnwickLib::documentsDirectory()
                        : tarnwickLib::documentsDirectory() / name;
}

bool twk_fileSystem::createDirectory(const twk_createDirectoryOptions& options) {
    // Tested before the route is chosen, so the host is not asked to create a directory without a
    // name.
    if (!options.newDirectory || options.newDirectory->empty()) {
        tarnwickLib::printError("newDirectory is missing", kFile, "createDirectory()");
        return false;
    }
    if (onHost()) {
        tarnwickLib::printInfo("Dispatching C2N_CreateDirectory event...", kFile,
                               "createDirectory()");
        const json result = host_.createDirectory(baseDirId(options.baseDir), options.parentPath,
                                                  *options.newDirectory);
        tarnwickLib::printInfo("result=" + result.dump(), kFile, "createDirectory()");
        tarnwickLib::printInfo("Done.", kFile, "createDirectory()");
        // Only the boolean true is success. With no events object the answer is null, which
        // therefore counts as failure.
        return result == true;
    }
    const std::string name = options.parentPath.empty()
                                 ? *options.newDirectory
                                 : options.parentPath + "/" + *options.newDirectory;
    const fs::path path = pathFor(name, options.baseDir);
    if (path.empty()) {
        return false;
    }
    std::error_code error;
    // An existing directory makes this return false without setting error, so error alone decides
    // the outcome. Only one level is made: for parentPath "a/b" and newDirectory "c", "a/b" must
    // already exist.
    fs::create_directory(path, error);
    if (error) {
        tarnwickLib::printError(
            "Error creating directory: " + error.message() + " -- directory: " + name, kFile,
            "createDirectory()");
        return false;
    }
    return true;
}

bool twk_fileSystem::deleteDirectory(const twk_deleteDirectoryOptions& options) {
    // Only emptying a directory is sent to the host; removing the directory itself continues below
    // on each store.
    if (onHost() && options.deleteContentsOnly) {
        tarnwickLib::printInfo("Dispatching C2N_DeleteDirectory event...", kFile,
                               "deleteDirectory()");
        const json result =
            host_.deleteDirectoryContents(baseDirId(options.baseDir), options.directory);
        tarnwickLib::printInfo("result=" + result.dump(), kFile, "deleteDirectory()");
        tarnwickLib::printInfo("Done.", kFile, "deleteDirectory()");
        return result == true;
    }
    const fs::path path = pathFor(options.directory, options.baseDir);
    // An empty name has to be refused here because the fallback in pathFor() resolves it to the
    // documents directory itself, and deleteContentsOnly would then remove every file under it.
    if (path.empty() || options.directory.empty()) {
        tarnwickLib::printError(
            "Error removing directory: no such directory -- directory: " + options.directory, kFile,
            "deleteDirectory()");
        return false;
    }
    if (options.deleteContentsOnly) {
        return removeFilesBelow(path);
    }
    std::error_code error;
    // fs::remove() would also delete a plain file, so the path must be shown to be a directory
    // first.
    if (!fs::is_directory(path, error)) {
        tarnwickLib::printError(
            "Error removing directory: not a directory -- directory: " + options.directory, kFile,
            "deleteDirectory()");
        return false;
    }
    // remove() takes a directory only when it is empty.
    if (!fs::remove(path, error)) {
        tarnwickLib::printError(
            "Error removing directory: " + error.message() + " -- directory: " + options.directory,
            kFile, "deleteDirectory()");
        return false;
    }
    return true;
}

bool twk_fileSystem::fileExists(const twk_fileOptions& options) const {
    const fs::path path = pathFor(options.filename, options.baseDir);
    // tarnwickLib takes a name and a folder, so the resolved path is split again:
    // "saves/slot1.json" becomes "slot1.json" in the folder ending in "saves". An empty path stops
    // the call before that split.
    return !path.empty() && tarnwickLib::fileExists({.filename = path.filename().string(),
                                                     .baseDir = path.parent_path()});
}

bool twk_fileSystem::fileDelete(const twk_fileOptions& options) const {
    const fs::path path = pathFor(options.filename, options.baseDir);
    return !path.empty() && tarnwickLib::fileDelete({.filename = path.filename().string(),
                                                     .baseDir = path.parent_path()});
}

bool twk_fileSystem::fileSave(const twk_fileOptions& options, const std::string& data) const {
    const fs::path path = pathFor(options.filename, options.baseDir);
    // A refused name returns false before anything is written; pathFor() has already logged the
    // reason.
    return !path.empty() &&
           tarnwickLib::fileSave(
               {.filename = path.filename().string(), .baseDir = path.parent_path(), .data = data});
}

}  // namespace lib
