#include "lib/twk_dataVault.h"

#include <chrono>
#include <system_error>

#include "lib/tarnwickLib.h"
#include "lib/twk_tableSerializer.h"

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

// Numbers keep their whole-number form when both sides are whole, so counters stay "4" and
// not "4.0" in the file.
json add(const json& a, const json& b, double sign) {
    if (isWholeNumber(a) && isWholeNumber(b)) {
        return a.get<std::int64_t>() + static_cast<std::int64_t>(sign) * b.get<std::int64_t>();
    }
    return a.get<double>() + sign * b.get<double>();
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
      saveOnDataUpdate_(options.saveOnDataUpdate) {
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
        twk_tableSerializer::readTable({.filename = filename_, .baseDir = baseDir_});
    // Only a record (object or list) can be laid over the defaults; a bare number or text in
    // the file is as unusable as a damaged one.
    if (stored.status == Status::ok && !stored.record.is_object() && !stored.record.is_array()) {
        stored.status = Status::notJson;
        stored.reason = "not a record";
    }
    if (stored.status == Status::ok) {
        tarnwickLib::tableMerge(data, stored.record, options.oldDataOverwritesNewData);
        tarnwickLib::printInfo("data=" + tarnwickLib::deepTableToString(stored.record), kFile,
                               "loadDataFromFile()");
        lastStored_ = std::move(stored.record);
        return;
    }
    if (stored.status != Status::missing) {
        const fs::path path = tarnwickLib::resolveFilePath(filename_, baseDir_);
        fs::path backup = path;
        backup += ".corrupt";
        std::error_code error;
        fs::remove_all(backup, error);
        fs::rename(path, backup, error);
        if (error) {
            // Writing the defaults now would destroy the only copy; leave it for the next save.
            tarnwickLib::printError("Could not keep unreadable file (" + stored.reason +
                                        "): " + error.message() + " -- " + path.string(),
                                    kFile, "loadDataFromFile()");
            return;
        }
        tarnwickLib::printError("Unreadable file (" + stored.reason + ") kept as " +
                                    backup.string() + "; writing defaults",
                                kFile, "loadDataFromFile()");
    }
    saveDataToFile();
}

bool twk_dataVault::saveDataToFile(const twk_dataVaultSaveOptions& /*options*/) {
    if (!twk_tableSerializer::saveTable(
            {.targetTable = data, .filename = filename_, .baseDir = baseDir_})) {
        return false;
    }
    lastStored_ = data;
    return true;
}

bool twk_dataVault::updateValue(const twk_dataVaultUpdateOptions& options) {
    if (!options.key) {
        tarnwickLib::printInfo("key is missing", kFile, "updateValue()");
        return false;
    }
    const std::optional<std::vector<std::string>> names = tarnwickLib::explode(".", *options.key);
    json* record = &data;
    for (size_t i = 0; i + 1 < names->size(); ++i) {
        auto next = record->find((*names)[i]);
        if (next == record->end() || !next->is_object()) {
            tarnwickLib::printError("No record at '" + (*names)[i] + "' of key " + *options.key,
                                    kFile, "updateValue()");
            return false;
        }
        record = &*next;
    }
    if (!record->is_object()) {
        tarnwickLib::printError("No record for key " + *options.key, kFile, "updateValue()");
        return false;
    }
    // A field that does not exist yet reads as null; it is only created when a modifier applies.
    const auto found = record->find(names->back());
    json field = found != record->end() ? *found : json();
    const json& value = options.value;

    bool held = false;
    if (options.condition == "none") {
        held = true;
    } else if (options.condition == ">" || options.condition == "<") {
        const std::optional<int> order = compare(value, field);
        if (!order) {
            tarnwickLib::printError("Cannot compare with the value at " + *options.key, kFile,
                                    "updateValue()");
        } else {
            held = options.condition == ">" ? *order > 0 : *order < 0;
        }
    }

    bool applied = false;
    if (held) {
        const twk_dataVaultModifier& m = options.modifier;
        const bool numbers = field.is_number() && value.is_number();
        if (m.id == "replace") {
            field = value;
            applied = true;
        } else if ((m.id == "increment" || m.id == "decrement") && numbers) {
            field = add(field, value, m.id == "increment" ? 1.0 : -1.0);
            applied = true;
        } else if (m.id == "cumulativeMovingAverage" && numbers && m.divisor && *m.divisor > 0) {
            const double d = *m.divisor;
            field = (field.get<double>() * (d - 1) + value.get<double>()) / d;
            applied = true;
        } else if (m.id == "combineAverages" && field.is_number() && m.existingAverageDivisor &&
                   m.additionalAverage && m.additionalAverageDivisor) {
            const double total = *m.existingAverageDivisor + *m.additionalAverageDivisor;
            if (total != 0) {
                field = (field.get<double>() * *m.existingAverageDivisor +
                         *m.additionalAverage * *m.additionalAverageDivisor) /
                        total;
            }
            applied = true;
        } else {
            tarnwickLib::printError("Modifier '" + m.id + "' cannot be applied to " + *options.key,
                                    kFile, "updateValue()");
        }
    }
    if (applied) {
        (*record)[names->back()] = std::move(field);
    }
    if (saveOnDataUpdate_) {
        saveDataToFile();
    }
    return applied;
}

std::string twk_dataVault::toString() const {
    return "twk_dataVault: data=" + tarnwickLib::deepTableToString(data);
}
