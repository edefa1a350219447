// Logging, dumps and the number-to-text rule.
#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>
#include <vector>

#include "lib/tarnwickLib.h"
#include "platform/log.h"

namespace lib::tarnwickLib {

namespace {

// One master switch for every log line of the program: the platform's, so that turning logging
// on for a run (the command line) covers the platform layer and everything above it alike.
bool loggingEnabled() {
    return platform::isLoggingEnabled();
}

void writeToStdout(std::string_view line) {
    std::cout << line << '\n' << std::flush;
}

LogSink& logSink() {
    static LogSink sink = writeToStdout;
    return sink;
}

void writeLine(std::string_view line) {
    logSink()(line);
}

// The text form of a scalar: strings as they are, numbers by the %.14g rule.
std::string scalarText(const nlohmann::json& value) {
    switch (value.type()) {
        case nlohmann::json::value_t::string:
            return value.get_ref<const std::string&>();
        case nlohmann::json::value_t::boolean:
            return value.get<bool>() ? "true" : "false";
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
        case nlohmann::json::value_t::number_float:
            return numberToString(value.get<double>());
        case nlohmann::json::value_t::null:
        case nlohmann::json::value_t::discarded:
            return "null";
        default:
            return value.dump();
    }
}

bool isRecord(const nlohmann::json& value) {
    return value.is_object() || value.is_array();
}

// Visits the fields of a record as (key text, value): object keys, or array positions from 1.
template <class Visit>
void forEachField(const nlohmann::json& record, Visit visit) {
    if (record.is_object()) {
        for (const auto& [key, value] : record.items()) {
            visit(key, value);
        }
    } else if (record.is_array()) {
        for (std::size_t i = 0; i < record.size(); ++i) {
            visit(std::to_string(i + 1), record[i]);
        }
    }
}

// Visits every field under `record` depth first and in order: enter(key, value, depth) for each
// field (depth 0 for the record's own fields), then leave() after the last field of each nested
// record. A list of open records takes the place of recursion, so a deep record cannot exhaust
// the stack.
template <class Enter, class Leave>
void walkFields(const nlohmann::json& record, Enter enter, Leave leave) {
    if (!isRecord(record)) {
        return;
    }
    struct Open {
        const nlohmann::json* record;
        nlohmann::json::const_iterator next;
        std::size_t position;
    };
    std::vector<Open> open{{&record, record.cbegin(), 0}};
    while (!open.empty()) {
        Open& top = open.back();
        if (top.next == top.record->cend()) {
            open.pop_back();
            if (!open.empty()) {
                leave();
            }
            continue;
        }
        const nlohmann::json& value = *top.next;
        const std::string key =
            top.record->is_object() ? top.next.key() : std::to_string(top.position + 1);
        ++top.next;
        ++top.position;
        enter(key, value, open.size() - 1);
        if (isRecord(value)) {
            open.push_back({&value, value.cbegin(), 0});
        }
    }
}

std::string deepText(const nlohmann::json& record) {
    std::string out;
    walkFields(
        record,
        [&](const std::string& key, const nlohmann::json& value, std::size_t) {
            out += isRecord(value) ? key + "={ " : key + "=" + scalarText(value) + ", ";
        },
        [&] { out += " }, "; });
    return out;
}

void deepPrint(const nlohmann::json& record, int indent) {
    walkFields(
        record,
        [&](const std::string& key, const nlohmann::json& value, std::size_t depth) {
            const std::string pad(static_cast<std::size_t>(std::max(indent, 0)) + 4 * depth, ' ');
            writeLine(isRecord(value) ? pad + key : pad + key + "\t" + scalarText(value));
        },
        [] {});
}

const char* typeName(const nlohmann::json& value) {
    if (value.is_string()) {
        return "string";
    }
    if (value.is_number()) {
        return "number";
    }
    return "boolean";
}

}  // namespace

std::string numberToString(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.14g", value);
    return buffer;
}

void setLoggingEnabled(bool enabled) {
    platform::setLoggingEnabled(enabled);
}
bool isLoggingEnabled() {
    return loggingEnabled();
}

void setLogSink(LogSink sink) {
    logSink() = sink ? std::move(sink) : LogSink(writeToStdout);
}

void printInfo(const LogPart& message, const LogPart& fileName, const LogPart& methodName) {
    if (!loggingEnabled()) {
        return;
    }
    writeLine("INFO: " + fileName.text() + "-" + methodName.text() + "-- " + message.text());
}

void printError(const LogPart& message, const LogPart& fileName, const LogPart& methodName) {
    if (!loggingEnabled()) {
        return;
    }
    writeLine("ERROR: " + message.text() + "-" + fileName.text() + "-- " + methodName.text());
}

Error::Error(const std::string& message, int level, std::source_location where)
    : std::runtime_error(message), level_(level), where_(where) {}

void doError(std::string_view message, int level, std::source_location where) {
    if (!loggingEnabled()) {
        return;
    }
    throw Error("ERROR: " + std::string(message), level, where);
}

namespace {

// One vardump line for `value` at `level`, without its fields.
void vardumpLine(const nlohmann::json& value, const LogPart& fileName, const LogPart& methodName,
                 std::size_t level, const std::optional<std::string>& key) {
    const std::string indent(level * 2, ' ');
    const std::string keyPart = key ? "[" + *key + "] = " : "";
    if (isRecord(value)) {
        printInfo(indent + keyPart + "(table) ", fileName, methodName);
    } else if (value.is_string() || value.is_number() || value.is_boolean()) {
        printInfo(indent + keyPart + "(" + typeName(value) + ") " + scalarText(value), fileName,
                  methodName);
    } else {
        printInfo(indent + scalarText(value), fileName, methodName);
    }
}

}  // namespace

void vardump(const nlohmann::json& value, const LogPart& fileName, const LogPart& methodName,
             std::optional<int> depth, std::optional<std::string> key) {
    if (!loggingEnabled()) {
        return;
    }
    const auto level = static_cast<std::size_t>(std::max(depth.value_or(0), 0));
    vardumpLine(value, fileName, methodName, level, key);
    walkFields(
        value,
        [&](const std::string& childKey, const nlohmann::json& child, std::size_t childDepth) {
            vardumpLine(child, fileName, methodName, level + 1 + childDepth, childKey);
        },
        [] {});
}

void deepTablePrint(const nlohmann::json& record, int indent) {
    if (!loggingEnabled()) {
        return;
    }
    deepPrint(record, indent);
}

std::string deepTableToString(const nlohmann::json& record, int /*indent*/) {
    if (!loggingEnabled()) {
        return "";
    }
    return deepText(record);
}

std::string shallowTableToString(const nlohmann::json& value) {
    if (!isRecord(value)) {
        return scalarText(value);
    }
    std::string out = "{ ";
    forEachField(value, [&](const std::string& key, const nlohmann::json& field) {
        out += key + ": " + scalarText(field) + ", ";
    });
    return out + " }";
}

}  // namespace lib::tarnwickLib
