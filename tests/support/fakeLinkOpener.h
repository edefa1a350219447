// Test helper: a stand-in for the desktop's link opener (the program that starts a browser or a
// mail program), a real program in the test's own folder, and the desktop's link services made
// to launch it. No test ever starts a real browser.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/native.h"
#include "platform/runtime.h"
#include "tests/support/tempFolder.h"

namespace testsupport {

class fakeLinkOpener {
  public:
    // The program writes each of its arguments on a line of its own to a file beside it and ends
    // with `status` (0: a browser took the link; xdg-open ends with 3 when it finds none).
    explicit fakeLinkOpener(int status) {
        const std::filesystem::path script = program();
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << calls_.string()
                              << "'\nexit " << status << "\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    }
    std::filesystem::path program() const { return folder_ / "opener"; }
    // A program of that name that does not exist: no opener is installed.
    std::filesystem::path missingProgram() const { return folder_ / "none"; }
    // The arguments it was started with, in order.
    std::vector<std::string> arguments() const {
        std::ifstream in(calls_);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }

  private:
    TempFolder folder_{"opener"};
    std::filesystem::path calls_ = folder_ / "arguments";
};

// Blocks until a child process of this test has ended, leaving it for its owner (the link
// opener) to collect; false when there is none.
inline bool waitForAChildToEnd() {
    siginfo_t info{};
    return ::waitid(P_ALL, 0, &info, WEXITED | WNOWAIT) == 0;
}

// Puts the desktop's alerts, link opener and mail composer into `native`, launching `opener`
// (alerts drawn in the game once the fonts are registered).
inline void useDesktopLinks(platform::NativeServices& native, platform::Runtime& runtime,
                            const std::filesystem::path& opener) {
    platform::DesktopNativeOptions options;
    options.headless = true;
    options.runtime = &runtime;
    options.launchLinks = true;
    options.linkOpener = {opener.string()};
    platform::NativeServices desktop = platform::makeDesktopNativeServices(options);
    native.mail = std::move(desktop.mail);
    native.links = std::move(desktop.links);
    native.alerts = std::move(desktop.alerts);
}

}  // namespace testsupport
