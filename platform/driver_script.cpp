#include "platform/driver_script.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace platform {
namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// Splits off the first word; `rest` gets what follows it, without surrounding blanks.
std::string firstWord(const std::string& line, std::string& rest) {
    size_t begin = 0;
    while (begin < line.size() && isBlank(line[begin])) {
        ++begin;
    }
    size_t end = begin;
    while (end < line.size() && !isBlank(line[end])) {
        ++end;
    }
    size_t restBegin = end;
    while (restBegin < line.size() && isBlank(line[restBegin])) {
        ++restBegin;
    }
    size_t restEnd = line.size();
    while (restEnd > restBegin && isBlank(line[restEnd - 1])) {
        --restEnd;
    }
    rest = line.substr(restBegin, restEnd - restBegin);
    return line.substr(begin, end - begin);
}

std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> out;
    std::string rest = text;
    while (!rest.empty()) {
        std::string next;
        out.push_back(firstWord(rest, next));
        rest = next;
    }
    return out;
}

// A finite number written in full (no trailing garbage).
std::optional<double> number(const std::string& word) {
    if (word.empty()) {
        return std::nullopt;
    }
    errno = 0;
    char* end = nullptr;
    double value = std::strtod(word.c_str(), &end);
    if (errno != 0 || end != word.c_str() + word.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

bool endsWithPng(const std::string& file) {
    if (file.size() <= 4) {
        return false;
    }
    std::string ext = file.substr(file.size() - 4);
    for (char& c : ext) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return ext == ".png";
}

}  // namespace

std::string ScriptError::describe() const {
    return "line " + std::to_string(line) + ": " + message;
}

ParsedScript parseScript(const std::string& text, const std::set<std::string>& added) {
    ParsedScript result;
    std::istringstream in(text);
    std::string line;
    int lineNumber = 0;
    auto fail = [&](const std::string& message) {
        result.error = ScriptError{lineNumber, message};
        result.commands.clear();
        return result;
    };
    while (std::getline(in, line)) {
        ++lineNumber;
        std::string rest;
        std::string word = firstWord(line, rest);
        if (word.empty() || word[0] == '#') {
            continue;
        }
        ScriptCommand command;
        command.line = lineNumber;
        std::vector<std::string> args = words(rest);
        if (word == "wait") {
            auto ms = args.size() == 1 ? number(args[0]) : std::nullopt;
            if (!ms || *ms < 0) {
                return fail("wait takes one non-negative number of milliseconds");
            }
            command.op = ScriptOp::Wait;
            command.ms = *ms;
        } else if (word == "tap") {
            auto x = args.size() == 2 ? number(args[0]) : std::nullopt;
            auto y = args.size() == 2 ? number(args[1]) : std::nullopt;
            if (!x || !y) {
                return fail("tap takes two numbers, X and Y");
            }
            command.op = ScriptOp::Tap;
            command.x = static_cast<float>(*x);
            command.y = static_cast<float>(*y);
        } else if (word == "tap-object") {
            if (rest.empty()) {
                return fail("tap-object takes an object name");
            }
            command.op = ScriptOp::TapObject;
            command.argument = rest;
        } else if (word == "key") {
            if (args.size() != 1) {
                return fail("key takes one key name, such as back");
            }
            command.op = ScriptOp::Key;
            command.argument = args[0];
        } else if (word == "type") {
            if (rest.empty()) {
                return fail("type takes the text to type");
            }
            for (char c : rest) {
                if (!std::isalnum(static_cast<unsigned char>(c)) && c != ' ') {
                    return fail("type takes letters, digits and spaces only");
                }
            }
            command.op = ScriptOp::Type;
            command.argument = rest;
        } else if (word == "screenshot") {
            if (!endsWithPng(rest)) {
                return fail("screenshot takes a file name ending in .png");
            }
            command.op = ScriptOp::Screenshot;
            command.argument = rest;
        } else if (word == "dump-scene" || word == "quit") {
            if (!rest.empty()) {
                return fail(word + " takes no arguments");
            }
            command.op = word == "quit" ? ScriptOp::Quit : ScriptOp::DumpScene;
        } else if (added.count(word) != 0) {
            command.op = ScriptOp::Added;
            command.name = word;
            command.argument = rest;
        } else {
            return fail("unknown command '" + word + "'");
        }
        result.commands.push_back(std::move(command));
    }
    return result;
}

}  // namespace platform
