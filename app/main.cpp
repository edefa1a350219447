// The game's executable: builds the platform, runs the start-up and then either the play loop or
// a driver script.
#include <SDL.h>

#include <cstdlib>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/appEntry.h"
#include "app/commandLine.h"
#include "platform/driver.h"
#include "platform/keys.h"
#include "platform/log.h"
#include "platform/runtime.h"
#include "platform/scenes.h"
#include "platform/touch.h"

namespace {

// BTW_RESOURCE_DIR, else the folder above the executable's (the build folder).
std::optional<std::string> resourceDirectory() {
    if (const char* fromEnvironment = std::getenv("BTW_RESOURCE_DIR")) {
        return std::string(fromEnvironment);
    }
    if (char* base = SDL_GetBasePath()) {
        std::string path = base;
        SDL_free(base);
        return path + "..";
    }
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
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
        std::cout << app::commandLineHelp(program);
        return 0;
    }
    platform::setLoggingEnabled(options.log);
    // Lines go to standard error as they are; platform lines get their level in front.
    platform::setLogSink([](platform::LogLevel level, const std::string& line) {
        const char* prefix = level == platform::LogLevel::Error ? "ERROR: " : "INFO: ";
        std::cerr << (line.rfind(prefix, 0) == 0 ? "" : prefix) << line << std::endl;
    });

    platform::Runtime::Options runtimeOptions;
    runtimeOptions.headless = options.headless;
    if (options.headless) {
        runtimeOptions.clock = std::make_shared<platform::VirtualClock>();
    }
    runtimeOptions.seed = options.seed;
    runtimeOptions.resourceDir = resourceDirectory();
    platform::Runtime runtime(runtimeOptions);
    platform::TouchDispatcher touch({});
    platform::KeyDispatcher keys({});
    platform::SceneManager scenes({});
    app::registerAppScenes(scenes);

    app::appEntry::Options entryOptions;
    entryOptions.seed = options.seed;
    app::appEntry entry(entryOptions);
    entry.start();

    if (options.script || options.headless) {
        platform::ScriptRunner::Options runnerOptions;
        runnerOptions.scriptName = options.script.value_or("standard input");
        platform::ScriptRunner runner(runnerOptions);
        if (options.script) {
            return runner.runFile(*options.script);
        }
        std::string text(std::istreambuf_iterator<char>(std::cin), {});
        return runner.runText(text);
    }
    return runtime.run();
}
