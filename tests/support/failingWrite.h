// Test helper: runs a write in a child process in which it must fail (a full disk, a folder that
// cannot be written), and reports how it ended. The restrictions bind only the child, so the test
// process and its files stay as they were.
#pragma once

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

// One way to make every write into `folder` fail.
struct WriteRestriction {
    const char* what;
    std::function<void(const std::filesystem::path& folder)> apply;
};

// The full disk: no file may grow past 16 bytes (writes beyond fail with EFBIG).
inline WriteRestriction fullDisk() {
    return {"a full disk: files may not grow past a few bytes", [](const std::filesystem::path&) {
                ::signal(SIGXFSZ, SIG_IGN);
                rlimit limit{16, 16};
                ::setrlimit(RLIMIT_FSIZE, &limit);
            }};
}

// A folder in which no file can be made. Permissions do not bind the superuser, so the child
// drops to an ordinary user. Undo with restoreFolder().
inline WriteRestriction unwritableFolder() {
    return {"a folder that cannot be written", [](const std::filesystem::path& folder) {
                ::chmod(folder.c_str(), 0555);
                if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
                    ::_exit(3);
                }
            }};
}

inline void restoreFolder(const std::filesystem::path& folder) {
    ::chmod(folder.c_str(), 0755);
}

// Runs `check` in a child process after `restrict`; true when it returned true there. `check`
// makes the write and tells whether it failed the way the test expects (result, log line).
inline bool holdsInChild(const std::function<void()>& restrict,
                         const std::function<bool()>& check) {
    const pid_t child = ::fork();
    if (child == 0) {
        restrict();
        ::_exit(check() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
