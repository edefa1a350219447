#include "platform/name_resolver.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/nameResolvers.h"

namespace {

// Names under .invalid never exist, so none is sent to a name server (the build's default
// cross-promotion host is one: every run of the program in the tests would ask otherwise).
TEST(NameResolver, NamesUnderInvalidAreRefusedWithoutAskingAnyone) {
    for (const std::string name : {"cross-promotion.example.invalid", "INVALID", "a.Invalid."}) {
        EXPECT_TRUE(platform::isReservedInvalidName(name)) << name;
        const platform::NameAnswer answer = platform::resolveWithSystem(name);
        EXPECT_TRUE(answer.addresses.empty()) << name;
        EXPECT_EQ(answer.errorText, "a name under .invalid never exists") << name;
    }
    for (const std::string name :
         {"invalid.example.com", "notinvalid", "example.invalids", "", "x-invalid"}) {
        EXPECT_FALSE(platform::isReservedInvalidName(name)) << name;
    }
}

// Lookups run on at most maxThreads threads; names beyond maxWaiting are refused at once, a name
// asked for again while it waits is not queued twice, and a resolver whose lookups never end is
// destroyed without waiting for them.
TEST(NameResolver, ThreadsAndTheQueueAreBoundedAndTheEndWaitsForNoLookup) {
    testsupport::SilentResolver silent;
    {
        platform::NameResolver resolver(
            {.resolve = silent.function(), .maxThreads = 1, .maxWaiting = 2});
        EXPECT_TRUE(resolver.lookup("a.test"));
        silent.waitUntilBlocked(1);
        EXPECT_TRUE(resolver.lookup("b.test"));
        EXPECT_TRUE(resolver.lookup("c.test"));
        EXPECT_TRUE(resolver.lookup("b.test")) << "already waiting";
        EXPECT_FALSE(resolver.lookup("d.test"));
        EXPECT_EQ(resolver.unansweredCount(), 3u);
        EXPECT_TRUE(resolver.takeAnswers().empty());
    }
    EXPECT_EQ(silent.entered(), 1u);
    silent.release();
    silent.waitUntilLetGo();
    EXPECT_EQ(silent.entered(), 1u) << "the names still queued were dropped with the resolver";
}

}  // namespace
