/*
 * Drives the runtime from a parsed script: commands become SDL events, clock steps, draws or
 * printed lines, and the first failure ends the run with an exit code. A file passes through
 * runFile, runStream and runText into run, which makes its checks before the first command acts.
 * Input is pushed as events first and a frame is stepped afterwards. Two questions decide the
 * pace: whether the clock is a VirtualClock and whether the renderer is headless. The runtime's
 * drawing flag is shared state, so code that switches it off puts the earlier value back.
 */
#include "platform/driver.h"

#include <SDL.h>

#include <sys/resource.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>

#include "platform/keys.h"
#include "platform/runtime.h"

namespace platform {
namespace {

// Rounds to one decimal, so 12.34 gives "12.3" and an alpha of 0.96 is dumped as "1.0" although it
// is below 1.
std::string number(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(value));
    return text;
}

// The process's own figures for measuring runs: CPU time of all its threads (user and
// system) and real time, both in milliseconds, and its resident memory now and at its peak
// (VmRSS and VmHWM, KiB; 0 where /proc is not there).
std::string processUsage() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Cuts to whole milliseconds: 2 s and 345678 us give 2000 + 345 = 2345. User and system time
    // are cut separately, before they are added.
    const auto ms = [](const timeval& t) {
        return static_cast<long long>(t.tv_sec) * 1000 + t.tv_usec / 1000;
    };
    // The steady clock counts from an arbitrary start, so wallMs has a meaning only as the
    // difference between two reports.
    const long long wallMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count();
    long long rssKiB = 0, hwmKiB = 0;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        // rfind with position 0 matches only at the start of the line. The 6 skips the label;
        // atoll then passes over the blanks and stops at the unit, so "VmRSS: 5120 kB" gives 5120.
        if (line.rfind("VmRSS:", 0) == 0) {
            rssKiB = std::atoll(line.c_str() + 6);
        } else if (line.rfind("VmHWM:", 0) == 0) {
            hwmKiB = std::atoll(line.c_str() + 6);
        }
    }
    std::ostringstream out;
    out << "cpuMs=" << ms(usage.ru_utime) + ms(usage.ru_stime) << " wallMs=" << wallMs
        << " rssKiB=" << rssKiB << " peakRssKiB=" << hwmKiB;
    return out.str();
}

// Writes an object before its children, depth first, so the indentation alone shows the tree.
// Children of a hidden group are listed too.
void dumpObject(std::ostream& out, DisplayObject& object, int depth) {
    out << std::string(static_cast<size_t>(depth) * 2, ' ') << object.kindName();
    if (!object.name.empty()) {
        out << " \"" << object.name << "\"";
    }
    Bounds bounds = object.contentBounds();
    out << " [" << number(bounds.xMin) << "," << number(bounds.yMin) << " " << number(bounds.xMax)
        << "," << number(bounds.yMax) << "]";
    if (!object.isVisible) {
        out << " hidden";
    }
    if (object.alpha < 1) {
        out << " alpha=" << number(object.alpha);
    }
    out << "\n";
    // The cast gives null for an object that is no Group, which ends the recursion there.
    if (auto* group = dynamic_cast<Group*>(&object)) {
        for (const auto& child : group->children()) {
            dumpObject(out, *child, depth + 1);
        }
    }
}

}  // namespace

void dumpDisplayTree(std::ostream& out, DisplayObject& root) {
    dumpObject(out, root, 0);
}

// Keeps plain pointers, so the runtime and both streams must outlive the runner. The streams are
// set from here on, but runtime_ may still be null; run() tests that before a command uses it.
ScriptRunner::ScriptRunner(Options options) : options_(std::move(options)) {
    runtime_ = options_.runtime ? options_.runtime : Runtime::current();
    if (!options_.out) {
        options_.out = &std::cout;
    }
    if (!options_.err) {
        options_.err = &std::cerr;
    }
}

// Hands `code` back so that a caller can report and return in one statement.
int ScriptRunner::fail(int line, const std::string& message, int code) {
    *options_.err << options_.scriptName << ": line " << line << ": " << message << std::endl;
    return code;
}

void ScriptRunner::advance(double ms) {
    // Headless, the frames of a wait are run but not drawn: nobody sees them, and drawing is
    // most of a frame's cost, so a long wait stays quick. A screenshot draws for itself.
    const bool drew = runtime_->drawsFrames();
    if (runtime_->renderer().headless()) {
        // Only switched off here, never on: a caller that had already stopped drawing finds it
        // still stopped after the restore at the end.
        runtime_->setDrawsFrames(false);
    }
    if (dynamic_cast<VirtualClock*>(&runtime_->clock())) {
        runtime_->advanceMs(ms);
    } else {
        // A real clock: paced frames until the time has passed.
        const double until = runtime_->clock().nowMs() + ms;
        // The test comes last, so even a wait of 0 runs one frame. A request to quit ends the wait
        // early.
        do {
            double frameStart = runtime_->clock().nowMs();
            runtime_->stepFrame();
            // What is left of the frame's time once its work is done. A slow frame leaves zero or
            // less and must not reach the unsigned cast below; a remainder of 11.7 sleeps 11 ms.
            double left = Runtime::kFrameMs - (runtime_->clock().nowMs() - frameStart);
            if (left > 0) {
                SDL_Delay(static_cast<uint32_t>(left));
            }
        } while (runtime_->clock().nowMs() < until && !runtime_->quitRequested());
    }
    runtime_->setDrawsFrames(drew);
}

// On a virtual clock this steps exactly one frame and leaves the drawing flag alone, unlike
// advance(), so the frame after an input is drawn whenever the runtime draws frames.
void ScriptRunner::stepOne() {
    if (dynamic_cast<VirtualClock*>(&runtime_->clock())) {
        runtime_->advanceFrames(1);
    } else {
        advance(Runtime::kFrameMs);
    }
}

void ScriptRunner::pushTap(float x, float y) {
    // A finger's place is a fraction of the whole window, bars included.
    const Letterbox& box = runtime_->letterbox();
    SDL_Event event{};
    event.tfinger.touchId = kTouchDevice;
    event.tfinger.fingerId = 1;
    // With originX 40 and visibleWidth 400, content x 160 becomes (160 + 40) / 400 = 0.5, the
    // middle of the window.
    event.tfinger.x = static_cast<float>((x + box.originX) / box.visibleWidth);
    event.tfinger.y = static_cast<float>((y + box.originY) / box.visibleHeight);
    event.tfinger.pressure = 1;
    event.type = SDL_FINGERDOWN;
    runtime_->pushEvent(event);
    // The same event goes in again with only its type changed, so device, finger and place match
    // the touch that began.
    event.type = SDL_FINGERUP;
    runtime_->pushEvent(event);
}

void ScriptRunner::tap(float x, float y) {
    pushTap(x, y);
    stepOne();
}

// Looks the name up first, so an unknown key pushes nothing. No frame is run here: the caller must
// step one, which lets type() put many keys into the same frame.
bool ScriptRunner::pushKey(const std::string& keyName) {
    const std::optional<int32_t> code = KeyDispatcher::keyCode(keyName);
    if (!code) {
        return false;
    }
    SDL_Event event{};
    event.key.keysym.sym = *code;
    event.key.state = SDL_PRESSED;
    event.type = SDL_KEYDOWN;
    runtime_->pushEvent(event);
    event.key.state = SDL_RELEASED;
    event.type = SDL_KEYUP;
    runtime_->pushEvent(event);
    return true;
}

bool ScriptRunner::key(const std::string& keyName) {
    if (!pushKey(keyName)) {
        return false;
    }
    stepOne();
    return true;
}

void ScriptRunner::type(const std::string& text) {
    auto keyName = [](char c) {
        // Upper and lower case give the same key name. The cast to unsigned char is needed because
        // tolower is undefined for negative values, which a plain char may hold.
        return c == ' '
                   ? std::string("space")
                   : std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    };
    // Both conditions are needed: with a real clock the keys keep their paced frames even when
    // nothing is shown.
    const bool batched =
        runtime_->renderer().headless() && dynamic_cast<VirtualClock*>(&runtime_->clock());
    if (!batched) {
        // Someone may watch: a frame per key, as a person types.
        for (char c : text) {
            key(keyName(c));
        }
        return;
    }
    // Headless nobody sees the keys land: each frame takes a batch of them in order, undrawn,
    // and the last frame is drawn as after a single key.
    for (std::size_t at = 0; at < text.size(); at += kKeysPerHeadlessFrame) {
        // 600 characters make the batches 0-256, 256-512 and 512-600: three frames, the first two
        // undrawn. Empty text runs no frame.
        const std::size_t end = std::min(text.size(), at + kKeysPerHeadlessFrame);
        for (std::size_t i = at; i < end; ++i) {
            pushKey(keyName(text[i]));
        }
        if (end == text.size()) {
            stepOne();
        } else {
            const bool drew = runtime_->drawsFrames();
            runtime_->setDrawsFrames(false);
            runtime_->advanceFrames(1);
            runtime_->setDrawsFrames(drew);
        }
    }
}

int ScriptRunner::run(const ParsedScript& script) {
    // Tested before the runtime, so a malformed script gives kExitMalformed even when there is
    // nothing to drive.
    if (script.error) {
        return fail(script.error->line, script.error->message, kExitMalformed);
    }
    if (!runtime_) {
        *options_.err << options_.scriptName << ": no runtime to drive" << std::endl;
        return kExitFailed;
    }
    // Key names get a pass of their own, so that an unknown key on the last line stops the script
    // before its first command has changed anything.
    for (const ScriptCommand& command : script.commands) {
        if (command.op == ScriptOp::Key && !KeyDispatcher::keyCode(command.argument)) {
            return fail(command.line, "unknown key '" + echoForReport(command.argument) + "'",
                        kExitMalformed);
        }
    }
    for (const ScriptCommand& command : script.commands) {
        switch (command.op) {
            case ScriptOp::Wait:
                advance(static_cast<double>(command.ms));
                break;
            case ScriptOp::Tap:
                tap(command.x, command.y);
                break;
            case ScriptOp::TapObject: {
                // Looked up when the command's turn comes, so an object made by an earlier command
                // can be found.
                DisplayObject* object = runtime_->stage().findByName(command.argument);
                if (!object) {
                    return fail(command.line,
                                "no object named '" + echoForReport(command.argument) + "'",
                                kExitFailed);
                }
                Bounds bounds = object->contentBounds();
                // Bounds from 100 to 180 are tapped at 140. The tap carries only this point, not
                // the object.
                tap((bounds.xMin + bounds.xMax) / 2, (bounds.yMin + bounds.yMax) / 2);
                break;
            }
            case ScriptOp::Key:
                // The result needs no test: the pass above has refused unknown names.
                key(command.argument);
                break;
            case ScriptOp::Type:
                type(command.argument);
                break;
            case ScriptOp::Added: {
                const auto handler = options_.commands.find(command.name);
                // A script parsed elsewhere may name a command these options lack, and calling an
                // empty std::function would throw.
                if (handler == options_.commands.end() || !handler->second) {
                    return fail(command.line, "no handler for '" + command.name + "'", kExitFailed);
                }
                if (std::optional<std::string> error = handler->second(*this, command.argument)) {
                    return fail(command.line, command.name + ": " + *error, kExitFailed);
                }
                break;
            }
            case ScriptOp::Screenshot:
                runtime_->renderer().draw(runtime_->stage());
                if (!runtime_->renderer().savePng(command.argument)) {
                    return fail(command.line, "could not save '" + command.argument + "'",
                                kExitFailed);
                }
                break;
            case ScriptOp::DumpScene:
                dumpDisplayTree(*options_.out, runtime_->stage());
                options_.out->flush();
                break;
            case ScriptOp::Report:
                // What the screen shows now: the frames of a headless wait are not drawn.
                runtime_->renderer().drawIfChanged(runtime_->stagePtr());
                *options_.out << "report " << command.argument
                              << " textureBytes=" << runtime_->renderer().textureBytes()
                              << " pixelsPerContentUnit=" << runtime_->pixelsPerContentUnit()
                              << " presents=" << runtime_->renderer().presentCount()
                              << " frames=" << runtime_->frameCount() << " " << processUsage()
                              << std::endl;
                break;
            case ScriptOp::Quit:
                return 0;
        }
        // The app may ask to quit during the frames of a command; the remaining commands are
        // dropped and the run counts as a success.
        if (runtime_->quitRequested()) {
            return 0;
        }
    }
    return 0;
}

// The parser must know the added names, since it treats other unknown words as malformed.
int ScriptRunner::runText(const std::string& text) {
    std::set<std::string> added;
    for (const auto& [name, handler] : options_.commands) {
        added.insert(name);
    }
    return run(parseScript(text, added));
}

int ScriptRunner::runFile(const std::string& path) {
    // A folder opens like a file but reads as nothing; it must not pass for an empty script.
    std::error_code error;
    // status() follows links, so a link to a regular file is accepted, while a pipe or device is
    // refused.
    const auto status = std::filesystem::status(path, error);
    if (error || status.type() != std::filesystem::file_type::regular) {
        *options_.err << path << ": cannot read the script (not a file)" << std::endl;
        return kExitMalformed;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *options_.err << path << ": cannot read the script" << std::endl;
        return kExitMalformed;
    }
    return runStream(in, path);
}

int ScriptRunner::runStream(std::istream& in, const std::string& path) {
    std::string text;
    char buffer[4096];
    // The last, short read fails but still delivers bytes, which gcount() tells: 10000 bytes
    // arrive as 4096, 4096 and 1808. Testing read() alone would lose the tail.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<size_t>(in.gcount()));
        // Tested after each piece, so an endless stream is given up soon after the limit. A script
        // of exactly kMaxScriptBytes passes.
        if (text.size() > kMaxScriptBytes) {
            *options_.err << path << ": the script is larger than " << kMaxScriptBytes << " bytes"
                          << std::endl;
            return kExitMalformed;
        }
    }
    // Reaching the end also sets the fail bit, so only bad() tells a read error from a normal end.
    if (in.bad()) {
        *options_.err << path << ": cannot read the script" << std::endl;
        return kExitMalformed;
    }
    return runText(text);
}

}  // namespace platform
