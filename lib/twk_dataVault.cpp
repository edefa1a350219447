#include "lib/twk_dataVault.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>
#include <vector>

#include "lib/tarnwickLib.h"
#include "lib/twk_tableSerializer.h"

namespace lib {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr const char* kFile = "twk_dataVault";

double steadyMsSinceFirstUse() {
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

bool isWholeNumber(const json& v) {
    return v.is_number_integer() || v.is_number_unsigned();
}

constexpr std::int64_t kMostWhole = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kLeastWhole = std::numeric_limits<std::int64_t>::min();
// 2^63: the first magnitude a signed 64-bit whole number cannot hold.
constexpr double kWholeRangeEnd = 9223372036854775808.0;

// A number the arithmetic below can use: a whole number that fits a signed 64-bit integer, or a
// finite fraction. A whole number above that range (18446744073709551615, say) would read as a
// different value, so it is not a usable number at all.
bool isUsableNumber(const json& v) {
    if (v.is_number_unsigned()) {
        return v.get<std::uint64_t>() <= static_cast<std::uint64_t>(kMostWhole);
    }
    if (v.is_number_float()) {
        return std::isfinite(v.get<double>());
    }
    return v.is_number_integer();
}

// The largest finite double with the sign of `x` when x overflowed; x otherwise.
double keptFinite(double x) {
    if (std::isfinite(x)) {
        return x;
    }
    if (std::isnan(x)) {
        return 0;
    }
    return x > 0 ? std::numeric_limits<double>::max() : -std::numeric_limits<double>::max();
}

// Numbers keep their whole-number form when both sides are whole, so counters stay "4" and
// not "4.0" in the file. A whole sum beyond the 64-bit range stops at its end (saturates) with
// a log line, rather than wrapping round to the other sign.
json add(const json& a, const json& b, double sign, const std::string& key) {
    if (isWholeNumber(a) && isWholeNumber(b)) {
        const std::int64_t x = a.get<std::int64_t>();
        const std::int64_t y = b.get<std::int64_t>();
        std::int64_t sum = 0;
        const bool overflow =
            sign > 0 ? __builtin_add_overflow(x, y, &sum) : __builtin_sub_overflow(x, y, &sum);
        if (overflow) {
            const bool up = sign > 0 ? y > 0 : y < 0;
            tarnwickLib::printError("The value at " + key + " is at the end of its range", kFile,
                                    "updateValue()");
            return up ? kMostWhole : kLeastWhole;
        }
        return sum;
    }
    return keptFinite(a.get<double>() + sign * b.get<double>());
}

enum class Kind { null, boolean, number, string, object, array };

Kind kindOf(const json& v) {
    if (v.is_boolean()) {
        return Kind::boolean;
    }
    if (v.is_number()) {
        return Kind::number;
    }
    if (v.is_string()) {
        return Kind::string;
    }
    if (v.is_object()) {
        return Kind::object;
    }
    if (v.is_array()) {
        return Kind::array;
    }
    return Kind::null;
}

const char* kindName(const json& v) {
    switch (kindOf(v)) {
        case Kind::boolean:
            return "boolean";
        case Kind::number:
            return "number";
        case Kind::string:
            return "string";
        case Kind::object:
            return "record";
        case Kind::array:
            return "list";
        case Kind::null:
            break;
    }
    return "null";
}

// Why a stored value cannot stand in for the default beside it, or nothing when it can. A
// default of null takes any value; a number must be usable (and within the whole-number range
// where the default is whole), anything else must be of the default's kind.
std::optional<std::string> misfit(const json& stored, const json& fallback) {
    if (stored.is_number() && !isUsableNumber(stored)) {
        return std::string("a number out of range");
    }
    if (fallback.is_null()) {
        return std::nullopt;
    }
    if (kindOf(stored) != kindOf(fallback)) {
        return std::string("a ") + kindName(stored) + " where a " + kindName(fallback) + " belongs";
    }
    if (isWholeNumber(fallback) && stored.is_number_float() &&
        !(std::fabs(stored.get<double>()) < kWholeRangeEnd)) {
        return std::string("a number out of range");
    }
    return std::nullopt;
}

// Lays `stored` over `data` like tableMerge, but a stored value that does not fit the value it
// would replace (see misfit) leaves that value as it is, with a log line. Walks the records with
// a list of its own rather than by recursion.
void mergeStored(json& data, const json& stored, bool overwrite) {
    struct Step {
        json* target;
        const json* source;
        std::string path;
    };
    std::vector<Step> steps{{&data, &stored, ""}};
    while (!steps.empty()) {
        const Step step = std::move(steps.back());
        steps.pop_back();
        for (const auto& [key, value] : step.source->items()) {
            if (value.is_null()) {
                continue;
            }
            const std::string path = step.path.empty() ? key : step.path + "." + key;
            auto existing = step.target->find(key);
            const bool gap = existing == step.target->end() || existing->is_null();
            if (const std::optional<std::string> why = misfit(value, gap ? json() : *existing)) {
                tarnwickLib::printError(
                    "Stored value at " + path + " is " + *why + "; the default is kept", kFile,
                    "loadDataFromFile()");
            } else if (gap) {
                (*step.target)[key] = value;
            } else if (existing->is_object()) {
                steps.push_back({&*existing, &value, path});
            } else if (overwrite) {
                *existing = value;
            }
        }
    }
}

// The first free name among "<path>.corrupt", "<path>.corrupt.1", ...; nothing when all of the
// first thousand are taken. Whatever holds a name (file, folder, link) is left alone.
std::optional<fs::path> freeBackupName(const fs::path& path) {
    for (int n = 0; n < 1000; ++n) {
        fs::path candidate = path;
        candidate += n == 0 ? std::string(".corrupt") : ".corrupt." + std::to_string(n);
        std::error_code error;
        const fs::file_status status = fs::symlink_status(candidate, error);
        if (status.type() == fs::file_type::not_found) {
            return candidate;
        }
    }
    return std::nullopt;
}

// -1, 0 or 1 for a < b, a == b, a > b; nothing when the two cannot be compared.
std::optional<int> compare(const json& a, const json& b) {
    if (a.is_number() && b.is_number()) {
        const double x = a.get<double>();
        const double y = b.get<double>();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.is_string() && b.is_string()) {
        const int c = a.get_ref<const std::string&>().compare(b.get_ref<const std::string&>());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    return std::nullopt;
}

}  // namespace

twk_dataVault::twk_dataVault(twk_dataVaultOptions options)
    : data(tarnwickLib::deepTableCopy(options.defaultData)),
      baseDir_(std::move(options.baseDir)),
      saveOnDataUpdate_(options.saveOnDataUpdate),
      saveInBackground_(options.saveInBackground),
      maxFileBytes_(options.maxFileBytes),
      maxDepth_(options.maxDepth),
      check_(std::move(options.check)),
      onSaveFailed_(std::move(options.onSaveFailed)) {
    if (options.filename) {
        filename_ = *options.filename;
    } else {
        const double ms = options.clockMs ? options.clockMs() : steadyMsSinceFirstUse();
        filename_ = "dataVault-" + tarnwickLib::numberToString(ms) + ".json";
    }
}

void twk_dataVault::loadDataFromFile(const twk_dataVaultLoadOptions& options) {
    using Status = twk_tableSerializer::LoadResult::Status;
    twk_tableSerializer::LoadResult stored =
        twk_tableSerializer::readTable({.filename = filename_,
                                        .baseDir = baseDir_,
                                        .maxBytes = maxFileBytes_,
                                        .maxDepth = maxDepth_});
    // Only an object can be laid over the defaults; a list, a bare number or a text in the file
    // is as unusable as a damaged one.
    if (stored.status == Status::ok && !stored.record.is_object()) {
        stored.status = Status::notJson;
        stored.reason = "not a record";
    }
    if (stored.status == Status::ok && check_) {
        if (std::optional<std::string> refused = check_(stored.record)) {
            stored.status = Status::notJson;
            stored.reason = std::move(*refused);
        }
    }
    if (stored.status == Status::ok) {
        mergeStored(data, stored.record, options.oldDataOverwritesNewData);
        tarnwickLib::printInfo("data=" + tarnwickLib::deepTableToString(stored.record), kFile,
                               "loadDataFromFile()");
        lastStored_ = std::move(stored.record);
        return;
    }
    if (stored.status != Status::missing) {
        const fs::path path = tarnwickLib::resolveFilePath(filename_, baseDir_);
        const std::optional<fs::path> backup = freeBackupName(path);
        std::error_code error;
        if (backup) {
            fs::rename(path, *backup, error);
        }
        if (!backup || error) {
            // Writing the defaults now would destroy the only copy; leave it for the next save.
            tarnwickLib::printError(
                "Could not keep unreadable file (" + stored.reason +
                    "): " + (backup ? error.message() : std::string("no free backup name")) +
                    " -- " + path.string(),
                kFile, "loadDataFromFile()");
            return;
        }
        tarnwickLib::printError("Unreadable file (" + stored.reason + ") kept as " +
                                    backup->string() + "; writing defaults",
                                kFile, "loadDataFromFile()");
    }
    saveDataToFile();
}

std::function<void()> twk_dataVault::saveFailureReport() const {
    if (!onSaveFailed_) {
        return {};
    }
    return [report = onSaveFailed_, name = filename_] { report(name); };
}

bool twk_dataVault::saveDataToFile(const twk_dataVaultSaveOptions& /*options*/) {
    if (!twk_tableSerializer::saveTable({.targetTable = data,
                                         .filename = filename_,
                                         .baseDir = baseDir_,
                                         .inBackground = saveInBackground_,
                                         .onWriteFailed = saveFailureReport()})) {
        return false;
    }
    lastStored_ = data;
    return true;
}

bool twk_dataVault::updateValue(const twk_dataVaultUpdateOptions& options) {
    return update(options) == twk_dataVaultUpdateResult::applied;
}

twk_dataVaultUpdateResult twk_dataVault::update(const twk_dataVaultUpdateOptions& options) {
    using Result = twk_dataVaultUpdateResult;
    if (!options.key) {
        tarnwickLib::printInfo("key is missing", kFile, "updateValue()");
        return Result::failed;
    }
    const std::optional<std::vector<std::string>> names = tarnwickLib::explode(".", *options.key);
    json* record = &data;
    for (size_t i = 0; i + 1 < names->size(); ++i) {
        auto next = record->find((*names)[i]);
        if (next == record->end() || !next->is_object()) {
            tarnwickLib::printError("No record at '" + (*names)[i] + "' of key " + *options.key,
                                    kFile, "updateValue()");
            return Result::failed;
        }
        record = &*next;
    }
    if (!record->is_object()) {
        tarnwickLib::printError("No record for key " + *options.key, kFile, "updateValue()");
        return Result::failed;
    }
    // A field that does not exist yet reads as null; it is only created when a modifier applies.
    const auto found = record->find(names->back());
    json field = found != record->end() ? *found : json();
    const json& value = options.value;

    // A number out of range in the record (set directly, not loaded) would read as another
    // value; an update that reads the field is refused rather than made from it.
    const bool readsField = options.condition != "none" || options.modifier.id != "replace";
    if (readsField && field.is_number() && !isUsableNumber(field)) {
        tarnwickLib::printError("The value at " + *options.key + " is out of range", kFile,
                                "updateValue()");
        return Result::failed;
    }
    bool failed = false;
    bool held = false;
    if (options.condition == "none") {
        held = true;
    } else if (options.condition == ">" || options.condition == "<") {
        const std::optional<int> order = compare(value, field);
        if (!order) {
            tarnwickLib::printError("Cannot compare with the value at " + *options.key, kFile,
                                    "updateValue()");
            failed = true;
        } else {
            held = options.condition == ">" ? *order > 0 : *order < 0;
        }
    }

    bool applied = false;
    if (held) {
        const twk_dataVaultModifier& m = options.modifier;
        const bool numbers = field.is_number() && value.is_number() && isUsableNumber(value);
        if (m.id == "replace") {
            field = value;
            applied = true;
        } else if ((m.id == "increment" || m.id == "decrement") && numbers) {
            field = add(field, value, m.id == "increment" ? 1.0 : -1.0, *options.key);
            applied = true;
        } else if (m.id == "cumulativeMovingAverage" && numbers && m.divisor && *m.divisor > 0) {
            const double d = *m.divisor;
            field = keptFinite((field.get<double>() * (d - 1) + value.get<double>()) / d);
            applied = true;
        } else if (m.id == "combineAverages" && field.is_number() && m.existingAverageDivisor &&
                   m.additionalAverage && m.additionalAverageDivisor) {
            const double total = *m.existingAverageDivisor + *m.additionalAverageDivisor;
            if (total != 0) {
                field = keptFinite((field.get<double>() * *m.existingAverageDivisor +
                                    *m.additionalAverage * *m.additionalAverageDivisor) /
                                   total);
            }
            applied = true;
        } else {
            tarnwickLib::printError("Modifier '" + m.id + "' cannot be applied to " + *options.key,
                                    kFile, "updateValue()");
            failed = true;
        }
    }
    if (applied) {
        (*record)[names->back()] = std::move(field);
    }
    if (saveOnDataUpdate_) {
        saveDataToFile();
    }
    if (applied) {
        return Result::applied;
    }
    return failed ? Result::failed : Result::conditionNotMet;
}

std::string twk_dataVault::toString() const {
    return "twk_dataVault: data=" + tarnwickLib::deepTableToString(data);
}

}  // namespace lib
