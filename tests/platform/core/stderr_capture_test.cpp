#include "platform/stderr_capture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

void writeRaw(const std::string& text) {
    // Straight to the descriptor, as the sound library's C code does.
    ASSERT_EQ(write(STDERR_FILENO, text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

// A capture inside another one: the inner one gets only what was written while it lived, and
// finishing it points standard error back at what it was before (here the outer capture), so
// nothing leaks to the terminal and nothing is lost.
TEST(StderrCapture, KeepsLinesWhileAliveAndRestoresTheDescriptor) {
    platform::StderrCapture outer;
    writeRaw("before\n");
    Lines inner;
    {
        platform::StderrCapture capture;
        writeRaw("ALSA lib pcm.c: Unknown PCM\n\n");
        std::fprintf(stderr, "partial ");
        std::fprintf(stderr, "line without an end");
        inner = capture.finish();
        EXPECT_TRUE(capture.finish().empty()) << "a second finish returns nothing";
    }
    writeRaw("after\n");
    EXPECT_EQ(inner, (Lines{"ALSA lib pcm.c: Unknown PCM", "partial line without an end"}));
    EXPECT_EQ(outer.finish(), (Lines{"before", "after"}));
}

}  // namespace
