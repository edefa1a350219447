// Strings, numbers, time texts, colours and orientation.
#include <cmath>
#include <cstdio>

#include "lib/tarnwickLib.h"

namespace lib::tarnwickLib {

namespace {

// A fixed ASCII set, so trimming does not depend on the locale.
constexpr std::string_view kWhiteSpace = " \t\n\r\f\v";

// Written as a negated range so that NaN, which fails both comparisons, counts as bad too.
bool isBadColorValue(double value) {
    return !(value >= 0 && value <= 255);
}

// Gives 0 to 15, or -1 for any other character; convertHexColor relies on the negative result to
// reject bad digits.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

}  // namespace

// Changes only an ASCII a-z in the first byte, so empty text and text starting with a multi-byte
// character come back as they were.
std::string firstToUpper(std::string_view text) {
    std::string out(text);
    if (!out.empty() && out[0] >= 'a' && out[0] <= 'z') {
        out[0] = static_cast<char>(out[0] - 'a' + 'A');
    }
    return out;
}

// Positions are bytes counted from 1: replaceChar("abc", 2, "XY") gives "aXYc". Position 0 or one
// past the end returns the text unchanged, which also keeps both substr calls within range.
std::string replaceChar(std::string_view text, std::size_t position, std::string_view replacement) {
    if (position < 1 || position > text.size()) {
        return std::string(text);
    }
    std::string out(text.substr(0, position - 1));
    out += replacement;
    out += text.substr(position);
    return out;
}

std::string triml(std::string_view text) {
    const auto first = text.find_first_not_of(kWhiteSpace);
    return first == std::string_view::npos ? "" : std::string(text.substr(first));
}

std::string trimr(std::string_view text) {
    const auto last = text.find_last_not_of(kWhiteSpace);
    return last == std::string_view::npos ? "" : std::string(text.substr(0, last + 1));
}

std::string trim(std::string_view text) {
    return trimr(triml(text));
}

// Yields one piece more than there are separators and keeps empty ones: "a..b" split on "." gives
// "a", "" and "b", and empty text gives a single empty piece. The result is therefore never an
// empty list.
std::optional<std::vector<std::string>> explode(std::string_view separator, std::string_view text) {
    // An empty separator would match at every start without moving it on, and the loop would not
    // end.
    if (separator.empty()) {
        return std::nullopt;
    }
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (true) {
        const auto at = text.find(separator, start);
        if (at == std::string_view::npos) {
            pieces.emplace_back(text.substr(start));
            return pieces;
        }
        pieces.emplace_back(text.substr(start, at - start));
        start = at + separator.size();
    }
}

std::string urlEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (const char c : text) {
        // Where char is signed, a byte above 127 would be negative, and the shift below would
        // index outside kHex.
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= '0' && byte <= '9') || byte == '-' || byte == '_' ||
                           byte == '.' || byte == '~';
        // Line ends go out as CR LF and spaces as '+', as in form data: "a b\n" becomes
        // "a+b%0D%0A".
        if (byte == '\n') {
            out += "%0D%0A";
        } else if (byte == ' ') {
            out += '+';
        } else if (plain) {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        }
    }
    return out;
}

// Halves go up, towards positive infinity: with 0 places, 2.5 gives 3 but -2.5 gives -2.
double round(double number, int places) {
    const double scale = std::pow(10.0, places);
    return std::floor(number * scale + 0.5) / scale;
}

std::optional<double> remap(double value, double inFrom, double inTo, double outFrom,
                            double outTo) {
    // Equal input ends would make the division for span divide by zero.
    if (inFrom == inTo) {
        printInfo("Warning: Zero input range");
        return std::nullopt;
    }
    if (outFrom == outTo) {
        printInfo("Warning: Zero output range");
        return std::nullopt;
    }
    const double lowIn = std::min(inFrom, inTo);
    const double highIn = std::max(inFrom, inTo);
    const double lowOut = std::min(outFrom, outTo);
    const double highOut = std::max(outFrom, outTo);
    const double span = (highOut - lowOut) / (highIn - lowIn);
    // Distance from inFrom, scaled to the output, whichever way the input range runs. Mapping 2
    // from 0..10 to 100..0 gives span 10 and part 20, then 100 - 20 = 80. Values outside the input
    // range are not clamped and land outside the output range.
    const double part = inFrom > inTo ? (highIn - value) * span : (value - lowIn) * span;
    return outFrom > outTo ? highOut - part : lowOut + part;
}

std::string convertSecondsToTimeString(double seconds) {
    // A clock that overshoots zero on its last frame reads "0:00", not "-1:59".
    if (!(seconds > 0)) {
        // NaN ends up here as well, because it is not greater than zero.
        seconds = 0;
    }
    const double minutes = std::floor(seconds / 60);
    // Floored before printing because "%.0f" rounds: 59.9 seconds would otherwise show as "0:60".
    // 125.7 gives 2 minutes and 5, printed as "2:05".
    const double rest = std::floor(seconds - minutes * 60);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.0f:%02.0f", minutes, rest);
    return buffer;
}

// Expresses the whole duration in one unit, the largest that fits: 5400 seconds is 1.5 hours, 90
// seconds is 1.5 minutes. The unit is chosen before rounding, so 3599 seconds with 0 places
// becomes 60 minutes, not 1 hour.
std::string secondsToTimeString(const SecondsToTimeStringOptions& options) {
    const double seconds = options.seconds;
    if (seconds == 0) {
        return "0 seconds";
    }
    const double hours = seconds / 3600;
    if (std::trunc(hours) != 0) {
        return numberToString(round(hours, options.hoursDecimalPlaces)) + " hours";
    }
    const double minutes = hours * 60;
    if (std::trunc(minutes) >= 1) {
        return numberToString(round(minutes, options.minutesDecimalPlaces)) + " minutes";
    }
    return numberToString(round(seconds, options.secondsDecimalPlaces)) + " seconds";
}

// Scales 0-255 to 0-1 and throws ColorError if any channel is out of range, so no partial colour
// is returned.
std::array<double, 3> convertRGB(double red, double green, double blue) {
    if (isBadColorValue(red) || isBadColorValue(green) || isBadColorValue(blue)) {
        throw ColorError("You must pass all 3 RGB values within a range of 0-255");
    }
    return {red / 255, green / 255, blue / 255};
}

std::vector<double> convertRGBToTable(double red, double green, double blue) {
    const auto c = convertRGB(red, green, blue);
    return {c.begin(), c.end()};
}

std::array<double, 4> convertRGBA(double red, double green, double blue,
                                  std::optional<double> alpha) {
    if (isBadColorValue(red) || isBadColorValue(green) || isBadColorValue(blue)) {
        throw ColorError("You must pass RGB values within a range of 0-255");
    }
    if (alpha && isBadColorValue(*alpha)) {
        throw ColorError("You must pass alpha value within a range of 0-255");
    }
    // A missing alpha counts as 255, which is fully opaque (1.0).
    return {red / 255, green / 255, blue / 255, alpha.value_or(255) / 255};
}

std::vector<double> convertRGBAToTable(double red, double green, double blue,
                                       std::optional<double> alpha) {
    const auto c = convertRGBA(red, green, blue, alpha);
    return {c.begin(), c.end()};
}

std::array<double, 3> convertHexColor(std::string_view text) {
    static const char* kMessage = "The hex value must be passed in the form of #XXXXXX";
    if (text.size() != 7) {
        throw ColorError(kMessage);
    }
    std::string digits;
    for (const char c : text) {
        if (c != '#') {
            digits += c;
        }
    }
    // Seven characters with six left after dropping '#' means there was exactly one '#'.
    if (digits.size() != 6) {
        throw ColorError(kMessage);
    }
    std::array<double, 3> out{};
    for (std::size_t i = 0; i < 3; ++i) {
        const int high = hexDigit(digits[2 * i]);
        const int low = hexDigit(digits[2 * i + 1]);
        if (high < 0 || low < 0) {
            throw ColorError(kMessage);
        }
        // Two digits make one byte: "#FF8000" gives 255, 128 and 0, so 1.0, about 0.502 and 0.0.
        out[i] = (high * 16 + low) / 255.0;
    }
    return out;
}

// The result holds four to nine numbers. The first four are always present, with 1.0 for a missing
// one; later values are added only when given, so a gap moves those after it down.
std::vector<double> convertToBitmapTextColor(const std::vector<std::optional<double>>& values) {
    std::vector<double> out;
    for (std::size_t i = 0; i < 4; ++i) {
        out.push_back(i < values.size() && values[i] ? *values[i] / 255 : 1.0);
    }
    for (std::size_t i = 4; i < 8 && i < values.size(); ++i) {
        if (values[i]) {
            out.push_back(*values[i] / 255);
        }
    }
    if (values.size() > 8 && values[8]) {
        // The ninth value is passed on as it is, not divided by 255 like the others.
        out.push_back(*values[8]);
    }
    return out;
}

// A square counts as portrait, since its ratio of 1 is not above 1.
std::string getOrientation(const Size& size) {
    return size.width / size.height > 1 ? "landscape" : "portrait";
}

}  // namespace lib::tarnwickLib
