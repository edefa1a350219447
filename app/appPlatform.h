#pragma once
// The platform pieces the program keeps for its whole run, made once, in the order they need each
// other: the app's directories first (the runtime looks relative image paths up in the resource
// directory), then the runtime with the fixed display settings, touch and key input, the scene
// manager, the one HTTP client (polled by every frame), the one sound mixer and the native
// services. They go in the reverse order, so nothing that holds SDL resources outlives SDL.
//
// The app shell (appShell.h) owns it and hands its pieces to the screens through their context.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "lib/tarnwickLib.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/http.h"
#include "platform/keyboard_focus.h"
#include "platform/keys.h"
#include "platform/native.h"
#include "platform/picture_decoder.h"
#include "platform/runtime.h"
#include "platform/scenes.h"
#include "platform/touch.h"

namespace app {

class appPlatform {
  public:
    struct Options {
        std::optional<std::filesystem::path> resourceDir;  // --resource-dir; see platform/files.h
        std::optional<std::filesystem::path> dataDir;      // --data-dir; see platform/files.h
        // No window and no sound card: SDL's dummy video and audio drivers, a software renderer.
        bool headless = false;
        // --renderer: how the window is drawn (platform/renderer.h); unused headless.
        platform::RendererKind renderer = platform::RendererKind::Auto;
        // Default: a virtual clock when headless (time moves only when told), else the real one.
        std::shared_ptr<platform::Clock> clock;
        // The random generator's one seed (the runtime's); default: the calendar time.
        std::optional<uint32_t> seed;
        // The window in points (headless: the drawing surface in pixels); the 640 x 960 content
        // is letter-boxed into it, so 960 x 1440 draws at 1.5 pixels per content unit.
        int windowWidth = 480;
        int windowHeight = 720;
        // --fullscreen: the window covers the screen, the content letter-boxed into it; unused
        // headless.
        bool fullscreen = false;
        platform::Audio::Options audio;
        // The HTTP client's settings (its name lookups among them: tests give one that asks no
        // name server).
        platform::HttpClient::Options http{};
        // Bytes of file pictures kept after their last user goes (platform/picture_reserve.h);
        // default 0, the program's: a screen's pictures go with it and a revisit decodes them
        // again. A test that walks the same screens many times may keep them.
        size_t pictureReserveBytes = 0;
    };
    explicit appPlatform(Options options);
    ~appPlatform();
    appPlatform(const appPlatform&) = delete;
    appPlatform& operator=(const appPlatform&) = delete;

    platform::Files& files() { return files_; }
    platform::Runtime& runtime() { return runtime_; }
    platform::TouchDispatcher& touch() { return touch_; }
    platform::KeyDispatcher& keys() { return keys_; }
    platform::KeyboardFocus& keyboardFocus() { return focus_; }
    platform::SceneManager& scenes() { return scenes_; }
    platform::HttpClient& http() { return http_; }
    // Decodes downloaded pictures off the frame (polled by every frame).
    platform::PictureDecoder& pictureDecoder() { return decoder_; }
    platform::Audio& audio() { return audio_; }
    platform::NativeServices& native() { return native_; }

  private:
    platform::Files files_;
    platform::Runtime runtime_;
    // The lib's random numbers (shuffles, shakes) come from the runtime's seeded generator.
    lib::tarnwickLib::RandomIntSourceBinding random_;
    platform::TouchDispatcher touch_;
    platform::KeyDispatcher keys_;
    // Before every screen's key handler: Tab, the arrows, Enter and Space on the focused control.
    platform::KeyboardFocus focus_;
    platform::SceneManager scenes_;
    platform::HttpClient http_;
    platform::PictureDecoder decoder_;
    platform::Audio audio_;
    platform::NativeServices native_;
};

}  // namespace app
