// tarnwickLib: the foundation helpers every module uses. Logging in the program's one line
// format, merging and copying of JSON records, string, number, time and colour conversions,
// the binary search under the dictionary, small file operations and a few display helpers.
//
// Free functions with little state of their own: whether logging is on (the platform's one
// switch, which GLOBALS reads and sets through isLoggingEnabled/setLoggingEnabled; off unless the
// program switches it on, as the --log flag does), where
// log lines go, which random generator the shuffles draw from, the documents directory used
// when a file operation names none, and the fill effects set on display objects.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <source_location>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace platform {
class DisplayObject;
class Group;
struct Pixels;
class Runtime;
}  // namespace platform

namespace lib::tarnwickLib {

// ---------------------------------------------------------------------------------------------
// Numbers as text

// A number written as printf's %.14g writes it: 3 -> "3", 1.5 -> "1.5", 1/3 -> "0.33333333333333".
// Every number that becomes text without an explicit format goes through here.
std::string numberToString(double value);

// ---------------------------------------------------------------------------------------------
// Logging switches. The switch is the platform's own (platform/log.h), so the platform layer and
// these helpers are turned on and off together.

void setLoggingEnabled(bool enabled);
bool isLoggingEnabled();

// Where finished log lines go (one call per line, without a line break). The default writes
// each line to standard output. Passing an empty function restores the default.
using LogSink = std::function<void(std::string_view line)>;
void setLogSink(LogSink sink);

// One part of a log line: text as it is, a number by numberToString, a flag as "true"/"false",
// nothing as "".
class LogPart {
  public:
    LogPart() = default;
    LogPart(std::nullptr_t) {}
    LogPart(const char* text) : text_(text ? text : "") {}
    LogPart(std::string_view text) : text_(text) {}
    LogPart(const std::string& text) : text_(text) {}
    LogPart(bool flag) : text_(flag ? "true" : "false") {}
    template <class T>
    requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) LogPart(T number)
        : text_(numberToString(static_cast<double>(number))) {}

    const std::string& text() const { return text_; }

  private:
    std::string text_;
};

// "INFO: " + fileName + "-" + methodName + "-- " + message, only while logging is on.
void printInfo(const LogPart& message, const LogPart& fileName = {},
               const LogPart& methodName = {});
// "ERROR: " + message + "-" + fileName + "-- " + methodName, only while logging is on.
void printError(const LogPart& message, const LogPart& fileName = {},
                const LogPart& methodName = {});

// The developer error raised by doError. what() is "ERROR: " + message.
class Error : public std::runtime_error {
  public:
    Error(const std::string& message, int level, std::source_location where);
    int level() const { return level_; }
    // The call site the error is attributed to (the caller of doError).
    const std::source_location& where() const { return where_; }

  private:
    int level_;
    std::source_location where_;
};

// Throws Error("ERROR: " + message) attributed to the calling function, only while logging is
// on; with logging off it returns and the caller carries on. `level` is kept on the error for
// callers that wrap doError and pass their own caller's location in `where`.
void doError(std::string_view message, int level = 1,
             std::source_location where = std::source_location::current());

// One information line per item of `value` (nested records one level deeper, two spaces each).
// In this and the other dumps, list elements are keyed by their position counted from 1.
void vardump(const nlohmann::json& value, const LogPart& fileName = {},
             const LogPart& methodName = {}, std::optional<int> depth = std::nullopt,
             std::optional<std::string> key = std::nullopt);
// Each field as a console line "<indent spaces>key\tvalue"; a nested record gets a line with its
// key and its fields 4 spaces deeper. Only while logging is on.
void deepTablePrint(const nlohmann::json& record, int indent = 0);
// "key=value, " for each field, a nested record as "{ " + its text + " }, ". "" while logging is
// off. `indent` has no effect. This and the other dumps walk records without recursion.
std::string deepTableToString(const nlohmann::json& record, int indent = 0);
// "{ " + "key: value, " for each field + " }" for a record; any other value as its text.
// Works whether logging is on or off.
std::string shallowTableToString(const nlohmann::json& value);

// ---------------------------------------------------------------------------------------------
// Records and lists (JSON objects and arrays)

// Copies the fields of `source` into `target` and returns `target`. With overwrite on, the
// source wins at every depth while nested records of the target keep fields the source lacks;
// with overwrite off, the source only fills gaps (a target field holding false stays). Only
// objects are merged field by field; an array is a value like any other, so a stored list
// replaces a default list whole. A null field counts as missing on either side. Nested records
// are walked with a list of their own, not by recursion, so any depth is safe.
nlohmann::json& tableMerge(nlohmann::json& target, const nlohmann::json& source, bool overwrite);
// True when any field (object) or element (array) equals `value`.
bool tableContains(const nlohmann::json& record, const nlohmann::json& value);
// Number of fields of an object or elements of an array; 0 for anything else.
std::size_t tableLength(const nlohmann::json& record);
// Shuffles an array in place: for i from n down to 2, swap positions i and randomInt(1, i).
void tableShuffle(nlohmann::json& list);
// JSON values have value semantics, so both copies share nothing with their source.
nlohmann::json shallowTableCopy(const nlohmann::json& value);
nlohmann::json deepTableCopy(const nlohmann::json& value);
// The fields of an object in ascending byte order of their keys, or by `comparator`.
using KeyComparator = std::function<bool(const std::string&, const std::string&)>;
std::vector<std::pair<std::string, const nlohmann::json*>> pairsByKeys(
    const nlohmann::json& record, const KeyComparator& comparator = {});

// ---------------------------------------------------------------------------------------------
// Random numbers: tableShuffle and the shake easing draw from here.

// Returns a uniform whole number from lo to hi inclusive.
using RandomIntSource = std::function<std::int64_t(std::int64_t lo, std::int64_t hi)>;
// By default draws from a fixed-seed generator of its own (tools and tests without a runtime);
// the program binds it to its runtime (RandomIntSourceBinding). Tests inject their own; an empty
// function restores the default.
void setRandomIntSource(RandomIntSource source);
std::int64_t randomInt(std::int64_t lo, std::int64_t hi);

// While it lives, randomInt draws from `runtime`'s one seeded generator (a range wider than an
// int from the fixed-seed one); when it ends, the source set before it comes back. The runtime
// must outlive it.
class RandomIntSourceBinding {
  public:
    explicit RandomIntSourceBinding(platform::Runtime& runtime);
    ~RandomIntSourceBinding();
    RandomIntSourceBinding(const RandomIntSourceBinding&) = delete;
    RandomIntSourceBinding& operator=(const RandomIntSourceBinding&) = delete;

  private:
    RandomIntSource previous_;
};

// ---------------------------------------------------------------------------------------------
// Strings

// Raises the first character when it is a to z.
std::string firstToUpper(std::string_view text);
// Replaces the character at `position` (counted from 1) by `replacement`; a position outside
// the text leaves it unchanged.
std::string replaceChar(std::string_view text, std::size_t position, std::string_view replacement);
std::string trim(std::string_view text);
std::string triml(std::string_view text);
std::string trimr(std::string_view text);
// Pieces between plain-text occurrences of `separator`, empty pieces kept; no list (nullopt)
// for an empty separator.
std::optional<std::vector<std::string>> explode(std::string_view separator, std::string_view text);
// Line feeds become CR LF, bytes other than letters, digits, space, "-", "_", ".", "~" become
// %XX (upper-case hex), spaces become "+".
std::string urlEncode(std::string_view text);

// ---------------------------------------------------------------------------------------------
// Numbers and time

// Half upward: floor(number * 10^places + 0.5) / 10^places.
double round(double number, int places = 0);
// Linear map between ranges, either of which may run backwards; nothing is clamped. No result,
// with a warning line, for an empty input or output range.
std::optional<double> remap(double value, double inFrom, double inTo, double outFrom, double outTo);
// Whole minutes, ":", the remaining whole seconds as two digits: 65 -> "1:05". Negative
// durations read "0:00".
std::string convertSecondsToTimeString(double seconds);

struct SecondsToTimeStringOptions {
    double seconds = 0;
    int secondsDecimalPlaces = 2;
    int minutesDecimalPlaces = 1;
    int hoursDecimalPlaces = 1;
};
// A duration in hours, minutes or seconds, always plural: 90 -> "1.5 minutes".
std::string secondsToTimeString(const SecondsToTimeStringOptions& options);

// ---------------------------------------------------------------------------------------------
// Colours: (red, green, blue, alpha) from 0 to 255 in the configuration, fractions for the
// platform. A bad argument (missing, or outside 0 to 255) is a programming error and throws
// ColorError with the message below, whether logging is on or off.

using ColorRGBA = std::array<double, 4>;

class ColorError : public std::invalid_argument {
  public:
    using std::invalid_argument::invalid_argument;
};

std::array<double, 3> convertRGB(double red, double green, double blue);
std::vector<double> convertRGBToTable(double red, double green, double blue);
// A missing alpha counts as 255.
std::array<double, 4> convertRGBA(double red, double green, double blue,
                                  std::optional<double> alpha = std::nullopt);
std::vector<double> convertRGBAToTable(double red, double green, double blue,
                                       std::optional<double> alpha = std::nullopt);
// "#RRGGBB" to three fractions.
std::array<double, 3> convertHexColor(std::string_view text);
// Up to nine values: the first four / 255 (a missing one gives 1), then each present value of
// five to eight / 255, then value nine unchanged when present.
std::vector<double> convertToBitmapTextColor(const std::vector<std::optional<double>>& values);

// ---------------------------------------------------------------------------------------------
// Search

// Position (counted from 1) of an element of `list`, sorted ascending by the field at the dotted
// `fieldPath`, whose field equals `value`; nullopt when there is none. Numbers compare by value,
// texts by their bytes.
std::optional<std::size_t> binarySearch(const nlohmann::json& list, const nlohmann::json& value,
                                        std::string_view fieldPath);

// ---------------------------------------------------------------------------------------------
// Files. These never throw: failures are logged and reported by the result. They are thin calls
// into platform/files.h: saving and copying replace the target through its safe write, so a failed
// write leaves the old file as it was. A file name is relative to its folder: an absolute name or
// one with a ".." component is refused (logged; nothing is touched).

// The directory a file operation uses when no baseDir is given (the app's documents directory).
void setDocumentsDirectory(std::filesystem::path directory);
const std::filesystem::path& documentsDirectory();

struct FileOptions {
    std::string filename = "";
    // Directory the filename is relative to; the documents directory when absent.
    std::optional<std::filesystem::path> baseDir = std::nullopt;
};

struct FileSaveOptions {
    std::string filename = "";
    std::optional<std::filesystem::path> baseDir = std::nullopt;
    std::string data = "";  // the whole new content of the file
};

struct DeleteDirectoryOptions {
    std::filesystem::path directory = {};  // a full path
    bool deleteContentsOnly = false;
};

// baseDir (or the documents directory) / filename; empty, with an error line, for a refused name.
std::filesystem::path resolveFilePath(const std::string& filename,
                                      const std::optional<std::filesystem::path>& baseDir);
bool fileExists(const FileOptions& options);
bool fileDelete(const FileOptions& options);
// False, writing nothing, when the file cannot be created ("Could not open file for writing: ")
// or the new content cannot be written completely ("Could not write file: ").
bool fileSave(const FileSaveOptions& options);
// Logs "readFileName open error!", "read error!", "writeFileName open error!" (the target
// cannot be created) or "write error!" at its first failure.
bool copyFile(const std::string& sourceName, const std::optional<std::filesystem::path>& sourceDir,
              const std::string& targetName, const std::optional<std::filesystem::path>& targetDir);
void deleteDirectory(const DeleteDirectoryOptions& options);
// Cloud-backup inclusion of a documents-directory file. The desktop has no such setting: it logs
// "Not supported on this platform" and returns false.
bool setCloudSync(const std::string& filename, bool enabled);

// ---------------------------------------------------------------------------------------------
// Display helpers

struct Size {
    double width = 0;
    double height = 0;
};
// "landscape" when width / height > 1, else "portrait" (a square is portrait).
std::string getOrientation(const Size& size);

// A colour as (red, green, blue, alpha) on a 0 to 255 scale.
using Color255 = std::array<double, 4>;

// An outlined text: a group holding a copy of the text in the stroke colour at every offset
// (dx, dy) with dx, dy from -strokeWidth to +strokeWidth except (0, 0), and on top one copy at
// (0, 0) in the fill colour. Every copy is centred on its offset, so the group's origin is the
// centre of its contents' bounds: placing the group places the middle of the outlined text.
// `font` is a font file as the platform's text takes it. Bad colours throw ColorError.
std::shared_ptr<platform::Group> newStrokeText(const std::string& text, const std::string& font,
                                               double fontSize, const Color255& fillColor,
                                               int strokeWidth, const Color255& strokeColor);

// One direction of a Gaussian blur: the number of taps and the spread. Absent values take the
// defaults below.
struct BlurPass {
    std::optional<int> blurSize = std::nullopt;  // 8 taps when absent
    std::optional<double> sigma = std::nullopt;  // blurSize / 2 when absent
};

struct FillEffectOptions {
    std::optional<BlurPass> horizontal = std::nullopt;
    std::optional<BlurPass> vertical = std::nullopt;
};

inline constexpr std::string_view kGaussianBlurEffect = "filter.blurGaussian";

struct FillEffect {
    std::string name = "";
    // Read for the Gaussian blur only.
    FillEffectOptions options = {};
};

// Sets (or, with no effect, removes) the fill effect of a display object. The effect stays with
// the object until it is replaced or the object is destroyed; the options of a Gaussian blur are
// kept only for that effect. An image under the Gaussian blur is drawn from a blurred copy of its
// picture (see applyGaussianBlur) and shows its own picture again when the effect is removed or
// replaced; other kinds keep the effect as a record only. The object must be owned by a
// std::shared_ptr (as every display object of the scene graph is); otherwise an error line is
// written and nothing is set.
void applyEffect(platform::DisplayObject& object, const std::optional<FillEffect>& effect);
// The effect last set on the object, if any.
std::optional<FillEffect> fillEffectOf(const platform::DisplayObject& object);

// Blurs RGBA pixels in place with separable Gaussian kernels (horizontal, then vertical), each
// of `blurSize` taps (made odd, so that it is centred) with weights exp(-x^2 / (2 sigma^2)),
// edges clamped, on premultiplied alpha so transparent surroundings do not darken the colours.
// A pass of fewer than 2 taps or sigma <= 0 leaves that direction unchanged.
void applyGaussianBlur(platform::Pixels& pixels, const FillEffectOptions& options);

}  // namespace lib::tarnwickLib

// The module's name as callers know it.
namespace tarnwickLib = lib::tarnwickLib;
