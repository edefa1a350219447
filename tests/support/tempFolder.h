// Test helper: a fresh folder for one test, removed afterwards, and whole-file reads.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// The whole of a file, as bytes; empty when it cannot be read.
inline std::string readWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class TempFolder {
  public:
    // Named after the running test (outside a test, a benchmark: after the process) and `tag`,
    // which tells apart two folders of one test.
    explicit TempFolder(const std::string& tag = "") {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string owner =
            info ? std::string(info->test_suite_name()) + "-" + info->name() : "run";
        // A parameterised test's names hold slashes ("Stores/Peek.Covers/iOS"): one folder, not
        // a tree whose upper folders would be left behind.
        std::replace(owner.begin(), owner.end(), '/', '.');
        path = std::filesystem::temp_directory_path() /
               ("btw-" + owner + (tag.empty() ? "" : "-" + tag) + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempFolder() {
        std::error_code ignored;
        // A test may have taken the owner's rights away to make writes fail.
        std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::filesystem::path operator/(const std::string& name) const { return path / name; }

    void write(const std::string& name, const std::string& text) const {
        std::ofstream(path / name, std::ios::binary) << text;
    }
    std::string read(const std::string& name) const { return readWholeFile(path / name); }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& entry : std::filesystem::directory_iterator(path)) {
            out.push_back(entry.path().filename().string());
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    std::filesystem::path path;
};
