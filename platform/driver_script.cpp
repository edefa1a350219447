/*
 * Turns script text into a list of commands, or into one error with no commands at all.
 * parseScript takes the text line by line, splits off the command word with firstWord, and checks
 * the arguments by the rules of that command before it appends a ScriptCommand. The small helpers
 * above it accept or refuse one word each and know nothing of lines; parseScript adds the line
 * number and the message. Nothing is carried out here, so a mistake on the last line is found
 * before the first command runs.
 */
#include "platform/driver_script.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace platform {
namespace {

// A carriage return counts as blank, so the one that getline leaves at the end of a CRLF line is
// trimmed away.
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
    // Trimming stops at restBegin, so a line of one word gives an empty rest. "tap-object  Play
    // now " gives "tap-object" and "Play now".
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
    // Expects text already trimmed by firstWord: each pass then takes at least one character,
    // while a text of blanks alone would yield one empty word.
    while (!rest.empty()) {
        std::string next;
        out.push_back(firstWord(rest, next));
        rest = next;
    }
    return out;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// A whole number of milliseconds from 0 to kMaxWaitMs, in decimal digits only.
std::optional<std::int64_t> waitMs(const std::string& word) {
    // More digits than the maximum has can only be out of range (or padded with zeros).
    if (word.empty() || word.size() > 12) {
        return std::nullopt;
    }
    // At most 12 digits come this far, so the value stays below 10^12 and cannot overflow.
    std::int64_t value = 0;
    for (char c : word) {
        if (!isDigit(c)) {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    if (value > kMaxWaitMs) {
        return std::nullopt;
    }
    return value;
}

// A plain decimal number, "-"? digits ("." digits)?, of magnitude at most kMaxCoordinate.
std::optional<double> coordinate(const std::string& word) {
    if (word.empty() || word.size() > 32) {
        return std::nullopt;
    }
    size_t i = word[0] == '-' ? 1 : 0;
    const size_t intStart = i;
    while (i < word.size() && isDigit(word[i])) {
        ++i;
    }
    // At least one digit must stand before the point: "-" and ".5" end here, and "5." fails the
    // same test after the point.
    if (i == intStart) {
        return std::nullopt;
    }
    if (i < word.size() && word[i] == '.') {
        const size_t fracStart = ++i;
        while (i < word.size() && isDigit(word[i])) {
            ++i;
        }
        if (i == fracStart) {
            return std::nullopt;
        }
    }
    // Leftover characters make the word malformed: "1e3" stops at the "e" with one character read
    // out of three.
    if (i != word.size()) {
        return std::nullopt;
    }
    // The form is checked, so the C library reads exactly what was written.
    const double value = std::strtod(word.c_str(), nullptr);
    // Comparing this way round refuses a NaN too, since every comparison with NaN is false.
    if (!(std::fabs(value) <= kMaxCoordinate)) {
        return std::nullopt;
    }
    return value;
}

bool endsWithPng(const std::string& file) {
    // A bare ".png" has no name before the ending and is refused.
    if (file.size() <= 4) {
        return false;
    }
    std::string ext = file.substr(file.size() - 4);
    for (char& c : ext) {
        // The cast matters because tolower is undefined for negative char values.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return ext == ".png";
}

}  // namespace

std::string echoForReport(std::string_view text) {
    std::string out;
    const bool cut = text.size() > kMaxEchoChars;
    // Three characters are kept free for the dots: 100 bytes become 77 plus "...", which is 80
    // again.
    const std::string_view kept = cut ? text.substr(0, kMaxEchoChars - 3) : text;
    for (char c : kept) {
        const auto byte = static_cast<unsigned char>(c);
        out += byte >= 0x20 && byte < 0x7F ? c : '?';
    }
    return cut ? out + "..." : out;
}

std::string ScriptError::describe() const {
    return "line " + std::to_string(line) + ": " + message;
}

ParsedScript parseScript(const std::string& text, const std::set<std::string>& added) {
    ParsedScript result;
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    // Left in place, the mark would become part of the first word and make that command unknown.
    std::istringstream in(text.starts_with(kByteOrderMark) ? text.substr(kByteOrderMark.size())
                                                           : text);
    std::string line;
    int lineNumber = 0;
    auto fail = [&](const std::string& message) {
        result.error = ScriptError{lineNumber, message};
        // Commands parsed before the bad line are dropped, so a half script can never be run by a
        // caller that overlooks the error.
        result.commands.clear();
        return result;
    };
    while (std::getline(in, line)) {
        // Counted before the skip below, so blank and comment lines keep the reported numbers in
        // step with the text.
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
            // A wrong number of words gives nullopt just as a bad number does, so one message
            // serves both.
            auto ms = args.size() == 1 ? waitMs(args[0]) : std::nullopt;
            if (!ms) {
                return fail("wait takes one whole number of milliseconds from 0 to " +
                            std::to_string(kMaxWaitMs));
            }
            command.op = ScriptOp::Wait;
            command.ms = *ms;
        } else if (word == "tap") {
            auto x = args.size() == 2 ? coordinate(args[0]) : std::nullopt;
            auto y = args.size() == 2 ? coordinate(args[1]) : std::nullopt;
            if (!x || !y) {
                return fail("tap takes two plain decimal numbers, X and Y, of at most " +
                            std::to_string(static_cast<long>(kMaxCoordinate)));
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
            // Blanks inside the text are kept, but a tab between words is refused here, as only
            // the space character passes.
            for (char c : rest) {
                if (!std::isalnum(static_cast<unsigned char>(c)) && c != ' ') {
                    return fail("type takes letters, digits and spaces only");
                }
            }
            command.op = ScriptOp::Type;
            command.argument = rest;
        } else if (word == "screenshot") {
            // Tests the whole rest of the line, not one word, so names with spaces work; an empty
            // rest fails as well.
            if (!endsWithPng(rest)) {
                return fail("screenshot takes a file name ending in .png");
            }
            command.op = ScriptOp::Screenshot;
            command.argument = rest;
        } else if (word == "report") {
            if (args.size() != 1) {
                return fail("report takes one label");
            }
            command.op = ScriptOp::Report;
            command.argument = args[0];
        } else if (word == "dump-scene" || word == "quit") {
            if (!rest.empty()) {
                return fail(word + " takes no arguments");
            }
            command.op = word == "quit" ? ScriptOp::Quit : ScriptOp::DumpScene;
        } else if (added.count(word) != 0) {
            // Looked up after the built-in words, so an added command with a built-in name is
            // never reached.
            command.op = ScriptOp::Added;
            command.name = word;
            command.argument = rest;
        } else {
            return fail("unknown command '" + echoForReport(word) + "'");
        }
        result.commands.push_back(std::move(command));
    }
    return result;
}

}  // namespace platform
