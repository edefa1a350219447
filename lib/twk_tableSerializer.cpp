/*
 * Turns a JSON record into text on disk and back. Saving resolves the path, dumps the record to
 * one string and gives it either to the background writer or to a direct write on the calling
 * thread. Reading asks the background writer for content still waiting before it opens a file,
 * then checks size, nesting and syntax in that order, so a record is built only from text whose
 * depth is already known. The outcome is a status with a reason, which loadTable() reduces to a
 * record or nothing.
 */
#include "lib/twk_tableSerializer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#include "lib/tarnwickLib.h"
#include "platform/background_writer.h"
#include "platform/files.h"

namespace lib::twk_tableSerializer {

namespace fs = std::filesystem;

namespace {

constexpr const char* kFile = "twk_tableSerializer";

std::string systemReason(int error) {
    return std::strerror(error);
}

}  // namespace

// Counts open brackets in one pass, without recursion, so deep text costs no stack here. With
// limit 1, [[1]] reaches depth 2 at its second bracket and gives true, while [1] stays at 1 and
// gives false. Limit 0 refuses any list or object and lets plain values through.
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
            // Reached only with a positive depth: a stray closing bracket would otherwise wrap the
            // unsigned counter and spoil the count.
            --depth;
        }
    }
    return false;
}

std::string temporaryPrefixFor(const fs::path& target) {
    return platform::temporaryPrefixFor(target);
}

bool saveTable(const SaveTableOptions& options) {
    const fs::path path = tarnwickLib::resolveFilePath(options.filename, options.baseDir);
    if (path.empty()) {
        return false;
    }
    tarnwickLib::printInfo("Saving to path: " + path.string(), kFile, "saveTable()");
    if (options.doCompress) {
        tarnwickLib::printInfo("Compression is not available on this platform; saving plain", kFile,
                               "saveTable()");
    }
    // Indent -1 puts the whole record on one line. The replace handler writes U+FFFD for invalid
    // UTF-8, where the default one would throw out of the save.
    const std::string text =
        options.targetTable.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    tarnwickLib::printInfo("Saving contents: " + text, kFile, "saveTable()");
    if (options.inBackground) {
        platform::BackgroundWriter::shared().submit(
            path, text,
            {.within = options.baseDir.value_or(tarnwickLib::documentsDirectory()),
             .onFailed = options.onWriteFailed});
        return true;
    }

    const platform::WriteResult written = platform::writeFileSafely(
        path, text, options.baseDir.value_or(tarnwickLib::documentsDirectory()));
    // Runs on this thread before the failure is logged, whichever step of the write failed.
    if (!written && options.onWriteFailed) {
        options.onWriteFailed();
    }
    if (written.failure == platform::WriteResult::Failure::create) {
        tarnwickLib::printError("Could not open file: " + written.reason, kFile, "saveTable()");
        return false;
    }
    if (!written) {
        tarnwickLib::printError("Could not write file: " + written.reason + " -- " + path.string(),
                                kFile, "saveTable()");
        return false;
    }
    // Still counts as a successful save: false would tell the caller that the old file is
    // unchanged, but it has been replaced.
    if (!written.folderFlushFailure.empty()) {
        // The new file is in place; only the durability of its name is in doubt.
        tarnwickLib::printError("Could not flush folder: " + written.folderFlushFailure + " -- " +
                                    path.parent_path().string(),
                                kFile, "saveTable()");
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
    // A file still waiting for the background writer reads as its newest content.
    const std::optional<std::string> pending =
        platform::BackgroundWriter::shared().pendingContent(path);
    std::error_code error;
    // Waiting content counts as a regular file, so a first save that has not reached the disk yet
    // is not reported as missing.
    const fs::file_status status =
        pending ? fs::file_status(fs::file_type::regular) : fs::status(path, error);
    if (status.type() == fs::file_type::not_found) {
        result.status = LoadResult::Status::missing;
        return result;
    }
    std::ifstream in;
    // Other file types are never opened; opening a named pipe, for instance, could block until
    // something writes to it.
    if (status.type() == fs::file_type::regular && !pending) {
        in.open(path, std::ios::binary);
    }
    if (!pending && !in.is_open()) {
        result.status = LoadResult::Status::unreadable;
        result.reason =
            status.type() == fs::file_type::regular ? systemReason(errno) : "not a regular file";
        return result;
    }
    if (options.maxBytes.has_value() && !pending) {
        // Asked before reading, so an oversized file is not pulled into memory. With maxBytes 100,
        // a file of 100 bytes passes and one of 101 is refused.
        const std::uintmax_t size = fs::file_size(path, error);
        if (!error && size > *options.maxBytes) {
            result.status = LoadResult::Status::notJson;
            result.reason = "larger than " + std::to_string(*options.maxBytes) + " bytes";
            return result;
        }
    }
    std::ostringstream text;
    if (!pending) {
        text << in.rdbuf();
    }
    if (in.bad()) {
        result.status = LoadResult::Status::unreadable;
        result.reason = "read error";
        return result;
    }
    // Copying, merging and printing a record recurse once per level, so a record nested deeper
    // than any the program writes is refused before it is decoded; a caller may ask for less.
    const std::string content = pending ? *pending : text.str();
    // Repeats the bound on the text itself: waiting content skipped the check above, and a file
    // may have grown since or its size may not have been available.
    if (options.maxBytes.has_value() && content.size() > *options.maxBytes) {
        result.status = LoadResult::Status::notJson;
        result.reason = "larger than " + std::to_string(*options.maxBytes) + " bytes";
        return result;
    }
    // Negative values become 0 before the cast, which would otherwise turn them into huge limits.
    // A maxDepth of -5 gives 0, 10 gives 10, and 100 gives 64.
    const std::size_t depthLimit =
        options.maxDepth.has_value()
            ? std::min(kMaxRecordDepth, static_cast<std::size_t>(std::max(*options.maxDepth, 0)))
            : kMaxRecordDepth;
    if (nestedDeeperThan(content, depthLimit)) {
        result.status = LoadResult::Status::notJson;
        result.reason = "nested deeper than " + std::to_string(depthLimit) + " levels";
        return result;
    }
    // With exceptions off, bad text gives a discarded value instead of a throw. An empty file ends
    // here too, as not valid JSON.
    result.record = nlohmann::json::parse(content, nullptr, /*allow_exceptions=*/false);
    if (result.record.is_discarded()) {
        result.status = LoadResult::Status::notJson;
        result.reason = "not valid JSON";
        // Leaves an ordinary null in the result, so that callers do not get the discarded marker.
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
    // The move is needed because a member of a local is not moved implicitly; without it the whole
    // record would be copied. A file holding just null gives a filled optional with a null record,
    // not an empty one.
    return std::move(result.record);
}

}  // namespace lib::twk_tableSerializer
