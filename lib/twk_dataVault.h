#pragma once
// A persistent record with defaults, kept as a JSON file.
//
// The vault starts from a deep copy of its defaults, lays the stored file over them on load (the
// stored values win at every depth, defaults the file lacks stay), changes single fields by a
// dotted key path with a condition and an arithmetic rule, and writes itself back on request.
// A stored file that cannot be read (damaged, not an object, nested deeper than the serializer's
// kMaxRecordDepth) is kept beside it as "<name>.corrupt" (or "<name>.corrupt.1", ... when that
// name is taken; nothing already there is removed) before the defaults are written in its place,
// so a damaged record can still be looked at or mended by hand. A stored value of another kind
// than the default it would replace (a text where a number or a record belongs), or a number out
// of the 64-bit range, is skipped with a log line and the default kept. Whole-number arithmetic
// saturates at the ends of the 64-bit range instead of wrapping.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace lib {

inline constexpr std::uintmax_t kDefaultMaxFileBytes = 4u << 20;

struct twk_dataVaultOptions {
    // File name in the folder below; "dataVault-" + milliseconds since start + ".json" when absent.
    std::optional<std::string> filename{};
    // Folder of the file; the documents directory (tarnwickLib::documentsDirectory) when absent.
    std::optional<std::filesystem::path> baseDir{};
    // When true, every updateValue call writes the file.
    bool saveOnDataUpdate = false;
    // When true, saves are written by the platform's background writer, off the UI thread
    // (twk_tableSerializer's inBackground): saveDataToFile() then returns once the content is
    // handed over. The program flushes that writer before it exits or goes to the background.
    bool saveInBackground = false;
    nlohmann::json defaultData = nlohmann::json::object();
    // The millisecond clock used for the default file name; a steady clock from first use when
    // absent.
    std::function<double()> clockMs{};
    // Bounds on the stored file (see twk_tableSerializer::LoadTableOptions); a larger file is
    // unreadable (kept as "<name>.corrupt", defaults written). The default, 4 MiB, is twenty
    // times the largest file play produces (the statistics, one entry per distinct word made,
    // about 200 KB at most), and small enough to read within a boot step; none: no bound.
    std::optional<std::uintmax_t> maxFileBytes = kDefaultMaxFileBytes;
    std::optional<int> maxDepth{};
    // Checks a decoded stored record before it is laid over the defaults: the reason it is
    // refused, or nothing when it is accepted. A refused file is treated as an unreadable one
    // (kept as "<name>.corrupt", defaults written). None: every record is accepted.
    std::function<std::optional<std::string>(const nlohmann::json&)> check{};
    // Told the file's name each time a save fails, on the thread that saved (so it must be
    // thread-safe; twk_saveFailures::report is). None: only the log line.
    std::function<void(const std::string& filename)> onSaveFailed{};
};

struct twk_dataVaultLoadOptions {
    // Stored values replace the defaults (every caller wants this); false only fills gaps.
    bool oldDataOverwritesNewData = true;
    bool doUncompress = false;  // accepted and ignored
};

struct twk_dataVaultSaveOptions {
    bool doCompress = false;  // accepted and ignored
};

// The rule updateValue applies to the field. Only the members its id uses are read.
struct twk_dataVaultModifier {
    // "replace", "increment", "decrement", "cumulativeMovingAverage" or "combineAverages".
    std::string id = "replace";
    // cumulativeMovingAverage: the number of samples, the new one included.
    std::optional<double> divisor{};
    // combineAverages: the field is an average over existingAverageDivisor samples, combined
    // with additionalAverage over additionalAverageDivisor samples.
    std::optional<double> existingAverageDivisor{};
    std::optional<double> additionalAverage{};
    std::optional<double> additionalAverageDivisor{};
};

struct twk_dataVaultUpdateOptions {
    std::optional<std::string> key{};  // dotted path, "gameModes.classic.highScore"
    nlohmann::json value{};
    // "none" (always), ">" (value greater than current), "<" (value less than current); anything
    // else never holds.
    std::string condition = "none";
    twk_dataVaultModifier modifier{};
};

// What an update did: the modifier was applied, the condition did not hold (nothing to do), or
// the update could not be made (no record on the key path, values that do not compare, a
// modifier that does not apply to the field, a number out of range).
enum class twk_dataVaultUpdateResult { applied, conditionNotMet, failed };

class twk_dataVault {
  public:
    explicit twk_dataVault(twk_dataVaultOptions options = {});

    const std::string& filename() const { return filename_; }
    bool saveOnDataUpdate() const { return saveOnDataUpdate_; }

    // The live record; readers take values from here and may write into it directly.
    nlohmann::json data{};

    // Lays the stored file over data. A missing file, or one that cannot be read or decoded, is
    // replaced by the defaults now in data (a damaged one is first kept under a backup name).
    void loadDataFromFile(const twk_dataVaultLoadOptions& options = {});
    // Writes data to the file; false (with a log line) when it could not be written.
    bool saveDataToFile(const twk_dataVaultSaveOptions& options = {});
    // True when `data` differs from what the file last held as far as this vault knows: what
    // it read from it or last wrote to it (a vault that has done neither counts as unsaved).
    bool hasUnsavedChanges() const { return data != lastStored_; }
    // True when the condition held and the modifier was applied (a combineAverages over no
    // samples at all, which leaves the field as it is, counts as applied).
    bool updateValue(const twk_dataVaultUpdateOptions& options);
    // updateValue with the reason it did nothing told apart.
    twk_dataVaultUpdateResult update(const twk_dataVaultUpdateOptions& options);
    void destroy() {}

    // "twk_dataVault: data=" + deepTableToString(data).
    std::string toString() const;

  private:
    std::string filename_{};
    std::optional<std::filesystem::path> baseDir_{};
    bool saveOnDataUpdate_;
    bool saveInBackground_;
    std::optional<std::uintmax_t> maxFileBytes_{};
    std::optional<int> maxDepth_{};
    std::function<std::optional<std::string>(const nlohmann::json&)> check_{};
    // The record last read from or written to the file; null before either.
    nlohmann::json lastStored_{};
    std::function<void(const std::string&)> onSaveFailed_;
    // onSaveFailed_ bound to the file's name, for the thread that writes.
    std::function<void()> saveFailureReport() const;
};

}  // namespace lib
