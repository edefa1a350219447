// The game's executable: builds the platform, the configuration and the (still empty) services
// record, runs the start-up and then either the play loop or a driver script.
#include <cstdlib>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/appEntry.h"
#include "app/appShell.h"
#include "app/commandLine.h"
#include "app/scriptCommands.h"
#include "lib/tarnwickLib.h"
#include "platform/display_probe.h"
#include "platform/driver.h"
#include "platform/log.h"
#include "res/buildConfig.h"
#include "screens/gameBot.h"
#include "screens/sceneRequests.h"

int main(int argc, char** argv) {
#ifdef __GLIBC__
    // One malloc arena for every thread: pictures decoded on the picture decoder's threads are
    // freed on the UI thread once uploaded, and arenas of their own kept those pages (about
    // 10 MiB more resident at the game over).
    mallopt(M_ARENA_MAX, 1);
#endif
    const std::string program = argc > 0 ? argv[0] : "brisk-tile-words";
    app::parsedCommandLine commandLine =
        app::parseCommandLine(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
    if (commandLine.error) {
        std::cerr << program << ": " << *commandLine.error << "\n\n"
                  << app::commandLineHelp(program);
        return 2;
    }
    const app::commandLineOptions& options = commandLine.options;
    if (options.help) {
        using format = app::commandLineOptions::helpFormat;
        std::cout << (options.helpAs == format::markdown ? app::commandLineMarkdown()
                      : options.helpAs == format::man    ? app::commandLineManPage()
                                                         : app::commandLineHelp(program));
        return 0;
    }
    // One switch for the platform's lines and the game's; both go to standard error, so that
    // dump-scene output stays alone on standard output.
    platform::setLoggingEnabled(options.log);
    tarnwickLib::setLoggingEnabled(options.log);
    platform::setLogSink([](platform::LogLevel level, const std::string& line) {
        const char* prefix = level == platform::LogLevel::Error ? "ERROR: " : "INFO: ";
        std::cerr << (line.rfind(prefix, 0) == 0 ? "" : prefix) << line << std::endl;
    });
    tarnwickLib::setLogSink([](std::string_view line) { std::cerr << line << std::endl; });

    // A windowed run needs a display; SDL would otherwise carry on with an off-screen driver and
    // the program would run unseen until killed.
    if (!options.headless) {
        if (auto reason = platform::missingDisplayReason()) {
            std::cerr << program << ": " << *reason
                      << ". Run it on a desktop (with DISPLAY or WAYLAND_DISPLAY set), or with "
                         "--headless for no window.\n";
            return 1;
        }
    }

    app::appShell::Options shellOptions;
    shellOptions.platform.resourceDir = options.resourceDir;
    shellOptions.platform.dataDir = options.dataDir;
    shellOptions.platform.headless = options.headless;
    shellOptions.platform.renderer =
        platform::rendererKindNamed(options.renderer).value_or(platform::RendererKind::Auto);
    shellOptions.platform.seed = options.seed;
    shellOptions.enableTestMenu = options.testMenu;
    if (options.buildConfig) {
        shellOptions.buildConfigFile = *options.buildConfig;
    }
    if (options.windowWidth && options.windowHeight) {
        shellOptions.platform.windowWidth = *options.windowWidth;
        shellOptions.platform.windowHeight = *options.windowHeight;
    }
    shellOptions.platform.fullscreen = options.fullscreen;
    shellOptions.selectedAppStoreId = options.store;
    shellOptions.isAdEnabled = !options.noAds;
    std::unique_ptr<app::appShell> shell;
    try {
        shell = std::make_unique<app::appShell>(std::move(shellOptions));
    } catch (const res::BuildConfigError& error) {
        std::cerr << program << ": " << error.what() << "\n";
        return 1;
    }
    app::registerAppScenes(*shell);
    app::appPlatform& platform = shell->platform();
    if (!options.headless && !platform.audio().hasDevice()) {
        std::cerr << program << ": no sound device opens; sound is off (--log shows why)\n";
    }

    app::appEntry::Options entryOptions;
    entryOptions.runtime = &platform.runtime();
    entryOptions.scenes = &platform.scenes();
    entryOptions.keys = &platform.keys();
    app::appEntry entry(entryOptions);
    entry.start();

    int status = 0;
    if (options.script || options.headless) {
        platform::ScriptRunner::Options runnerOptions;
        runnerOptions.runtime = &platform.runtime();
        runnerOptions.scriptName = options.script.value_or("standard input");
        // The player bot's commands (start-game, solve, misspell), then the program's own
        // (scenes by name, texts, screenshot comparison).
        runnerOptions.commands = screens::gameBot({.context = &shell->context()}).commands();
        runnerOptions.commands.merge(
            app::scriptCommands({.runtime = &platform.runtime(),
                                 .scenes = &platform.scenes(),
                                 .readRequest =
                                     [&context = shell->context()](const std::string& scene,
                                                                   const nlohmann::json& params) {
                                         return screens::readSceneRequest(context, scene, params);
                                     },
                                 .focus = &platform.keyboardFocus()})
                .commands());
        platform::ScriptRunner runner(runnerOptions);
        if (options.script) {
            status = runner.runFile(*options.script);
        } else {
            status = runner.runStream(std::cin, "standard input");
        }
    } else {
        status = platform.runtime().run();
    }
    // A boot that stopped (a word list missing or unreadable) ends the run with a failure,
    // whether the window was closed or a headless run quit at once.
    if (status == 0 && shell->bootFailure()) {
        std::cerr << program << ": " << *shell->bootFailure() << "\n";
        status = 1;
    }
    return status;
}
