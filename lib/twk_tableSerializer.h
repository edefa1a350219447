#pragma once
// Writes a record to a file as JSON and reads it back.
//
// A save never damages what is already on disk: the JSON goes to a temporary file in the same
// folder, which is flushed to the disk, renamed over the old file and followed by a flush of the
// folder itself. A crash or power loss at any moment leaves either the old file or the new one,
// whole; a save that fails leaves the old file byte for byte and no temporary file behind.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace lib::twk_tableSerializer {

struct SaveTableOptions {
    nlohmann::json targetTable = nlohmann::json::object();
    std::string filename{};
    // Folder of the file; the documents directory (tarnwickLib::documentsDirectory) when absent.
    std::optional<std::filesystem::path> baseDir{};
    // Packing into a ".d" zip archive is not available on this platform: a true value is logged
    // and the file is written plain.
    bool doCompress = false;
    // Written by the platform's background writer (platform/background_writer.h) instead of
    // now: the same atomic write, off the UI thread. The save then only hands the content over
    // (true); a failure of the write itself is logged at the next background save or flush.
    bool inBackground = false;
    // Told when the write fails, on the thread that wrote (the background writer's, or the
    // caller's): it must be thread-safe. None: the failure is only logged.
    std::function<void()> onWriteFailed{};
};

struct LoadTableOptions {
    std::string filename{};
    std::optional<std::filesystem::path> baseDir{};
    // See doCompress: logged and ignored.
    bool doUncompress = false;
    // Bounds for files that may have been tampered with: a larger file is not read, and one
    // whose lists and objects nest deeper is not decoded (both count as not JSON). None: no
    // bound on the size, and kMaxRecordDepth on the nesting (a deeper maxDepth counts as it).
    std::optional<std::uintmax_t> maxBytes{};
    std::optional<int> maxDepth{};
};

// True when the whole file reached the disk under its name; false (with a log line) when it
// could not be written, and then the old file, if any, is unchanged.
bool saveTable(const SaveTableOptions& options);

// The deepest nesting of lists and objects a file may hold; a deeper one is read as damaged
// (notJson), so that no record read from a file is deep enough to exhaust the stack of the
// recursive copy, merge and print functions.
inline constexpr std::size_t kMaxRecordDepth = 64;

// Whether JSON text nests lists and objects more than `limit` levels deep (brackets inside
// strings do not count). Meaningful for valid JSON; any other text fails to parse anyway.
bool nestedDeeperThan(std::string_view text, std::size_t limit);

// The record in the file, or nothing when the file is missing, cannot be read, does not hold
// valid JSON or nests deeper than kMaxRecordDepth.
std::optional<nlohmann::json> loadTable(const LoadTableOptions& options);

// What reading a file found, for callers that treat a missing file and a damaged one apart.
struct LoadResult {
    enum class Status { ok, missing, unreadable, notJson };
    Status status = Status::missing;
    nlohmann::json record{};  // the decoded value when status is ok
    std::string reason{};     // why it could not be read (unreadable, notJson)
};
LoadResult readTable(const LoadTableOptions& options);

// The temporary files a save makes for `target` are named with this prefix in its folder.
std::string temporaryPrefixFor(const std::filesystem::path& target);

}  // namespace lib::twk_tableSerializer

// The module's name as callers know it.
namespace twk_tableSerializer = lib::twk_tableSerializer;
