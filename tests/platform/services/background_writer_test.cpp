/*
 * Checks a writer that takes file contents at once and puts them on disk from its own thread.
 * Since that thread may run at any moment, the tests accept either state before a flush and look
 * at the disk for certain only after it. The last test goes through a data vault, which uses the
 * shared writer.
 */
#include "platform/background_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "lib/twk_dataVault.h"
#include "lib/twk_tableSerializer.h"
#include "platform/files.h"
#include "tests/support/logCapture.h"
#include "tests/support/tempFolder.h"

namespace fs = std::filesystem;

namespace {

// Gives an empty string for a file that does not exist as well as for an empty one.
std::string onDisk(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // The order of a directory iterator is unspecified, so the names are sorted before comparing.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(BackgroundWriter, WritesEachFileOnceWithItsNewestContentAndShowsItBeforehand) {
    TempFolder tmp;
    const fs::path a = tmp.path / "a.json", b = tmp.path / "b.json";
    { std::ofstream(a) << "old"; }
    platform::BackgroundWriter writer;
    writer.submit(a, "first");
    writer.submit(b, "bee");
    writer.submit(a, "second");
    // Whether or not the writer got to it yet, the program sees the newest content.
    const std::optional<std::string> pending = writer.pendingContent(a);
    // Both outcomes are right, depending on how far the thread has got; what may not appear is
    // "first" or "old".
    if (pending) {
        EXPECT_EQ(*pending, "second");
    } else {
        EXPECT_EQ(onDisk(a), "second");
    }
    // Waits for the queue and returns how many writes failed.
    EXPECT_EQ(writer.flush(), 0u);
    EXPECT_EQ(writer.pendingCount(), 0u);
    EXPECT_FALSE(writer.pendingContent(a));
    EXPECT_EQ(onDisk(a), "second");
    EXPECT_EQ(onDisk(b), "bee");
    // Atomic writes: no temporary file is left behind.
    EXPECT_EQ(namesIn(tmp.path), (std::vector<std::string>{"a.json", "b.json"}));
}

TEST(BackgroundWriter, AFailedWriteIsLoggedByTheFlushOnTheCallersThread) {
    TempFolder tmp;
    btw_test::LogCapture log({.lib = false, .platform = true});
    platform::BackgroundWriter writer;
    // The writer does not create the parent folder, so this write fails; the one after it must
    // still succeed.
    writer.submit(tmp.path / "missing folder" / "a.json", "lost");
    writer.submit(tmp.path / "b.json", "kept");
    EXPECT_EQ(writer.flush(), 1u);
    EXPECT_EQ(onDisk(tmp.path / "b.json"), "kept");
    EXPECT_EQ(log.containing("missing folder"), 1u);
    EXPECT_EQ(writer.flush(), 0u);  // reported once
}

TEST(BackgroundWriter, AVaultSavedInTheBackgroundReadsBackAtOnceAndIsOnDiskAfterTheFlush) {
    TempFolder tmp;
    const lib::twk_dataVaultOptions options{.filename = "stats.json",
                                            .baseDir = tmp.path,
                                            .saveInBackground = true,
                                            .defaultData = {{"allTimeScore", 0}}};
    lib::twk_dataVault vault(options);
    vault.loadDataFromFile();
    vault.data["allTimeScore"] = 42;
    EXPECT_TRUE(vault.saveDataToFile());
    // Handing the content to the writer already counts as saved.
    EXPECT_FALSE(vault.hasUnsavedChanges());
    // A second vault over the same file (a restart within the process) reads the new content
    // whether or not it reached the disk yet.
    lib::twk_dataVault again(options);
    again.loadDataFromFile();
    EXPECT_EQ(again.data["allTimeScore"], 42);
    // Vaults use the shared writer, so that is the one to flush before reading the disk.
    platform::BackgroundWriter::shared().flush();
    EXPECT_EQ(nlohmann::json::parse(onDisk(tmp.path / "stats.json"))["allTimeScore"], 42);
}

}  // namespace
