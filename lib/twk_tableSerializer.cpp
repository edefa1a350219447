#include "lib/twk_tableSerializer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#include "lib/tarnwickLib.h"

namespace twk_tableSerializer {

namespace fs = std::filesystem;

namespace {

constexpr const char* kFile = "twk_tableSerializer";

std::string systemReason(int error) {
    return std::strerror(error);
}

bool writeAll(int fd, const std::string& text, int& error) {
    const char* p = text.data();
    size_t left = text.size();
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

// Flushes the folder so that the rename itself survives a power loss.
bool syncDirectory(const fs::path& directory, int& error) {
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return false;
    }
    const bool ok = ::fsync(fd) == 0;
    if (!ok) {
        error = errno;
    }
    ::close(fd);
    return ok;
}

// Temporary files of earlier saves that were cut off (the process was killed between creating
// the temporary file and renaming it) are removed before a new one is made.
void removeStaleTemporaries(const fs::path& target) {
    const std::string prefix = temporaryPrefixFor(target);
    std::error_code error;
    fs::directory_iterator it(target.parent_path().empty() ? fs::path(".") : target.parent_path(),
                              error);
    if (error) {
        return;
    }
    for (const fs::directory_entry& entry : it) {
        const std::string name = entry.path().filename().string();
        if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0) {
            std::error_code ignored;
            fs::remove(entry.path(), ignored);
        }
    }
}

}  // namespace

bool nestedDeeperThan(std::string_view text, std::size_t limit) {
    std::size_t depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                ++i;  // the escaped character cannot end the string
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) {
                return true;
            }
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return false;
}

std::string temporaryPrefixFor(const fs::path& target) {
    return "." + target.filename().string() + ".tmp-";
}

bool saveTable(const SaveTableOptions& options) {
    const fs::path path = tarnwickLib::resolveFilePath(options.filename, options.baseDir);
    tarnwickLib::printInfo("Saving to path: " + path.string(), kFile, "saveTable()");
    if (options.doCompress) {
        tarnwickLib::printInfo("Compression is not available on this platform; saving plain", kFile,
                               "saveTable()");
    }
    const std::string text =
        options.targetTable.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    tarnwickLib::printInfo("Saving contents: " + text, kFile, "saveTable()");

    const fs::path directory = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    removeStaleTemporaries(path);
    std::string temporary = (directory / (temporaryPrefixFor(path) + "XXXXXX")).string();
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        tarnwickLib::printError("Could not open file: " + systemReason(errno), kFile,
                                "saveTable()");
        return false;
    }
    int error = 0;
    bool ok = writeAll(fd, text, error);
    // The new file gets the usual permissions of a data file rather than mkstemp's owner-only.
    if (ok && ::fchmod(fd, 0644) != 0) {
        error = errno;
        ok = false;
    }
    if (ok && ::fsync(fd) != 0) {
        error = errno;
        ok = false;
    }
    if (::close(fd) != 0 && ok) {
        error = errno;
        ok = false;
    }
    if (ok && ::rename(temporary.c_str(), path.c_str()) != 0) {
        error = errno;
        ok = false;
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        tarnwickLib::printError(
            "Could not write file: " + systemReason(error) + " -- " + path.string(), kFile,
            "saveTable()");
        return false;
    }
    if (!syncDirectory(directory, error)) {
        // The new file is in place; only the durability of its name is in doubt.
        tarnwickLib::printError(
            "Could not flush folder: " + systemReason(error) + " -- " + directory.string(), kFile,
            "saveTable()");
    }
    return true;
}

LoadResult readTable(const LoadTableOptions& options) {
    const fs::path path = tarnwickLib::resolveFilePath(options.filename, options.baseDir);
    if (options.doUncompress) {
        tarnwickLib::printInfo("Compression is not available on this platform; reading plain",
                               kFile, "loadTable()");
    }
    LoadResult result;
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (status.type() == fs::file_type::not_found) {
        result.status = LoadResult::Status::missing;
        return result;
    }
    std::ifstream in;
    if (status.type() == fs::file_type::regular) {
        in.open(path, std::ios::binary);
    }
    if (!in.is_open()) {
        result.status = LoadResult::Status::unreadable;
        result.reason =
            status.type() == fs::file_type::regular ? systemReason(errno) : "not a regular file";
        return result;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        result.status = LoadResult::Status::unreadable;
        result.reason = "read error";
        return result;
    }
    // Copying, merging and printing a record recurse once per level, so a record nested deeper
    // than any the program writes is refused before it is decoded.
    const std::string content = text.str();
    if (nestedDeeperThan(content, kMaxRecordDepth)) {
        result.status = LoadResult::Status::notJson;
        result.reason = "nested deeper than " + std::to_string(kMaxRecordDepth) + " levels";
        return result;
    }
    result.record = nlohmann::json::parse(content, nullptr, /*allow_exceptions=*/false);
    if (result.record.is_discarded()) {
        result.status = LoadResult::Status::notJson;
        result.reason = "not valid JSON";
        result.record = nullptr;
        return result;
    }
    result.status = LoadResult::Status::ok;
    return result;
}

std::optional<nlohmann::json> loadTable(const LoadTableOptions& options) {
    LoadResult result = readTable(options);
    if (result.status != LoadResult::Status::ok) {
        return std::nullopt;
    }
    return std::move(result.record);
}

}  // namespace twk_tableSerializer
