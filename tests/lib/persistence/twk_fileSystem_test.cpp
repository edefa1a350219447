/*
 * Checks creating and deleting directories below a base directory, done directly on disk or, for
 * the windowsPhone store, sent as events to a host. filesIn() places the base directories inside a
 * temporary folder, and the file system under test keeps a pointer to that Files object, so the
 * object is declared first and outlives it. In the host tests a shared platform::Events carries
 * the requests, first to listeners that record them and answer true, then to
 * twk_desktopNativeHost, which carries them out on the same Files.
 */
#include "lib/twk_fileSystem.h"

#include <gtest/gtest.h>

#include "lib/twk_desktopNativeHost.h"
#include "tests/support/logCapture.h"
#include "tests/support/tempFolder.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using platform::Directory;

platform::Files filesIn(const TempFolder& root) {
    platform::Files::Options options;
    options.dataDir = root.path;
    // Answers every environment lookup with no value, so settings of the machine can't move the
    // directories out of the temporary folder.
    options.getEnv = [](const char*) { return std::optional<std::string>(); };
    return platform::Files(options);
}

bool contains(const std::vector<std::string>& lines, const std::string& text) {
    // Looks for a part of a line, because log lines carry more than the message itself.
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

TEST(FileSystem, CreatesDirectoriesInsideTheBaseDirectory) {
    TempFolder root;
    const platform::Files files = filesIn(root);
    lib::twk_fileSystem fileSystem({.files = &files});
    EXPECT_TRUE(fileSystem.createDirectory({.newDirectory = "images"}));
    EXPECT_TRUE(fs::is_directory(files.path(Directory::Documents) / "images"));
    EXPECT_TRUE(fileSystem.createDirectory({.newDirectory = "images"})) << "existing is fine";
    // An empty parentPath stands for the base directory itself.
    EXPECT_TRUE(fileSystem.createDirectory(
        {.baseDir = Directory::Caches, .parentPath = "", .newDirectory = "promo"}));
    // promo has to exist by now: a missing parent is not created, as the case with the parent
    // "absent" shows.
    EXPECT_TRUE(fileSystem.createDirectory(
        {.baseDir = Directory::Caches, .parentPath = "promo", .newDirectory = "icons"}));
    EXPECT_TRUE(fs::is_directory(files.path(Directory::Caches) / "promo/icons"));

    btw_test::LogCapture log;
    EXPECT_FALSE(fileSystem.createDirectory({.parentPath = "images"}));
    EXPECT_TRUE(contains(log.lines, "ERROR: newDirectory is missing")) << log.lines.size();
    EXPECT_FALSE(fileSystem.createDirectory({.parentPath = "absent", .newDirectory = "x"}));
    // A parent of .. leads out of the base directory. The request is refused, and nothing may
    // appear in the folder above.
    EXPECT_FALSE(fileSystem.createDirectory({.parentPath = "..", .newDirectory = "escape"}));
    EXPECT_FALSE(fs::exists(root.path / "escape"));
}

TEST(FileSystem, DeletesEmptyDirectoriesOrEveryFileBelowOne) {
    TempFolder root;
    const platform::Files files = filesIn(root);
    const fs::path docs = files.path(Directory::Documents);
    fs::create_directories(docs / "cache/a/b");
    fs::create_directories(docs / "empty");
    for (const char* name : {"cache/one.png", "cache/a/two.png", "cache/a/b/three.png"}) {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // anything is deleted.
        std::ofstream(docs / name) << "x";
    }
    lib::twk_fileSystem fileSystem({.files = &files});

    btw_test::LogCapture log;
    // Without deleteContentsOnly just an empty directory is removed. This one holds files, so the
    // call fails, logs the reason and the path, and leaves the deepest file in place.
    EXPECT_FALSE(fileSystem.deleteDirectory({.directory = "cache"}));
    EXPECT_TRUE(contains(log.lines, "Error removing directory: ")) << "not empty";
    EXPECT_TRUE(contains(log.lines, " -- directory: cache"));
    EXPECT_TRUE(fs::exists(docs / "cache/a/b/three.png"));

    // deleteContentsOnly removes files at every depth but keeps the directories: cache/a/b is
    // still there, now empty.
    EXPECT_TRUE(fileSystem.deleteDirectory({.directory = "cache", .deleteContentsOnly = true}));
    EXPECT_TRUE(fs::is_directory(docs / "cache/a/b"));
    EXPECT_TRUE(fs::is_empty(docs / "cache/a/b"));
    EXPECT_FALSE(fs::exists(docs / "cache/one.png"));
    EXPECT_FALSE(fs::exists(docs / "cache/a/two.png"));

    EXPECT_TRUE(fileSystem.deleteDirectory({.directory = "empty"}));
    EXPECT_FALSE(fs::exists(docs / "empty"));
    EXPECT_FALSE(fileSystem.deleteDirectory({.directory = "empty"})) << "already gone";
}

// On the windowsPhone store the directory requests go to the host as events.
TEST(FileSystem, SendsDirectoryRequestsToTheHostOnWindowsPhone) {
    TempFolder root;
    const platform::Files files = filesIn(root);
    platform::Events events;
    std::vector<std::pair<std::string, json>> sent;
    for (const char* name : {"C2N_CreateDirectory", "C2N_DeleteDirectory"}) {
        events.addListener(platform::processWide, name, [&sent, name](const json& payload) {
            sent.emplace_back(name, payload);
            // The listener's answer becomes the result of the call, so true makes both requests
            // succeed although nothing happens on disk.
            return json(true);
        });
    }
    lib::twk_fileSystem fileSystem(
        {.selectedAppStoreId = "windowsPhone", .files = &files, .events = &events});

    btw_test::LogCapture log;
    // promo does not exist under Caches, where a direct creation would fail. The path is left for
    // the host to judge.
    EXPECT_TRUE(fileSystem.createDirectory(
        {.baseDir = Directory::Caches, .parentPath = "promo", .newDirectory = "icons"}));
    EXPECT_TRUE(fileSystem.deleteDirectory(
        {.baseDir = Directory::Temporary, .directory = "shots", .deleteContentsOnly = true}));
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].first, "C2N_CreateDirectory");
    // The base directory travels as a name, since the payload is JSON.
    EXPECT_EQ(sent[0].second, json({{"baseDirId", "CachesDirectory"},
                                    {"parentPath", "promo"},
                                    {"newDirectory", "icons"}}));
    EXPECT_EQ(sent[1].first, "C2N_DeleteDirectory");
    EXPECT_EQ(sent[1].second, json({{"baseDirId", "TemporaryDirectory"},
                                    {"directory", "shots"},
                                    {"deleteContentsOnly", true}}));
    EXPECT_FALSE(fs::exists(files.path(Directory::Caches) / "promo")) << "the host's job";

    std::vector<std::string> hostLines;
    for (const std::string& line : log.lines) {
        // Keeps the lines about the exchange with the host and cuts off what precedes the message.
        // The 3 skips the "-- " marker, which each picked line must contain: without it find()
        // gives npos, and npos + 3 wraps round to 2.
        if (line.find("Dispatching") != std::string::npos ||
            line.find("result=") != std::string::npos || line.find("Done.") != std::string::npos) {
            hostLines.push_back(line.substr(line.find("-- ") + 3));
        }
    }
    EXPECT_EQ(hostLines, (std::vector<std::string>{
                             "Dispatching C2N_CreateDirectory event...", "result=true", "Done.",
                             "Dispatching C2N_DeleteDirectory event...", "result=true", "Done."}));

    // Removing a whole empty directory is not a host request.
    fs::create_directories(files.path(Directory::Documents) / "old");
    EXPECT_TRUE(fileSystem.deleteDirectory({.directory = "old"}));
    // Still the two earlier requests: this removal was done directly, even with the windowsPhone
    // store selected.
    EXPECT_EQ(sent.size(), 2u);
    EXPECT_FALSE(fs::exists(files.path(Directory::Documents) / "old"));
}

TEST(FileSystem, TheStandInHostCarriesOutTheDirectoryRequests) {
    TempFolder root;
    const platform::Files files = filesIn(root);
    platform::Events events;
    // Shares events and files with the file system below, so a request sent as an event shows its
    // effect on the disk that the test inspects. It has to exist before the first request, or
    // nobody would answer.
    lib::twk_desktopNativeHost host({.events = &events, .files = &files});
    lib::twk_fileSystem fileSystem(
        {.selectedAppStoreId = "windowsPhone", .files = &files, .events = &events});

    EXPECT_TRUE(fileSystem.createDirectory({.newDirectory = "shots"}));
    EXPECT_TRUE(fileSystem.createDirectory({.parentPath = "shots", .newDirectory = "old"}));
    const fs::path shots = files.path(Directory::Documents) / "shots";
    ASSERT_TRUE(fs::is_directory(shots / "old"));
    std::ofstream(shots / "a.png") << "a";
    std::ofstream(shots / "old/b.png") << "b";
    // The host keeps to the same rule as the direct way: files go at every depth, directories
    // stay.
    EXPECT_TRUE(fileSystem.deleteDirectory({.directory = "shots", .deleteContentsOnly = true}));
    EXPECT_TRUE(fs::is_directory(shots / "old"));
    EXPECT_TRUE(fs::is_empty(shots / "old"));
    EXPECT_FALSE(fs::exists(shots / "a.png"));

    // The way out through .. is closed along the host route as well.
    EXPECT_FALSE(fileSystem.createDirectory({.parentPath = "..", .newDirectory = "escape"}));
    EXPECT_FALSE(fs::exists(root.path / "escape"));
}

}  // namespace
