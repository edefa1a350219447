#include "platform/http.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "tests/support/headlessRuntime.h"
#include "tests/support/local_http_server.h"
#include "tests/support/logCapture.h"
#include "tests/support/nameResolvers.h"
#include "tests/support/tempFolder.h"

namespace fs = std::filesystem;
using platform::HttpClient;
using platform::HttpResult;
using testsupport::LocalServer;

namespace {

// Polls, as the frame loop would, until nothing is pending or the bound is reached.
void pumpUntilIdle(HttpClient& client, int maxPolls = 500) {
    // The bound keeps a request that never finishes from hanging the run; the caller's checks can
    // then fail instead. A callback must not destroy the client here, because the loop reads it
    // again after each poll.
    for (int i = 0; i < maxPolls && client.pendingCount() > 0; ++i) {
        client.poll(10);
    }
}

std::string readRawBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Puts a letter at every 97th byte so that lost or shifted parts show in a comparison. Byte 97
// becomes 't' (97 % 26 = 19), and since 97 and 26 share no factor the letters repeat only after 26
// marks, 2522 bytes.
std::string bigBody(size_t bytes) {
    std::string s(bytes, 'x');
    for (size_t i = 0; i < bytes; i += 97) {
        s[i] = static_cast<char>('a' + i % 26);
    }
    return s;
}

// The CRC-32 that gzip keeps in its trailer, worked out one bit at a time from the lowest. Empty
// input gives 0, because the all-ones start value is inverted at the end.
std::uint32_t crc32(const std::string& data) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : data) {
        crc ^= c;
        for (int k = 0; k < 8; ++k) {
            // 0u - 1 is all ones and 0u - 0 is zero, so the constant is mixed in only when the bit
            // shifted out is 1.
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

// `text` (under 64 KiB) as a gzip stream of one stored, uncompressed deflate block: a valid
// "Content-Encoding: gzip" body that any unpacker would turn back into `text`.
std::string gzipStored(const std::string& text) {
    // Lowest byte first: little(0x1234, 2) gives 0x34, 0x12.
    auto little = [](std::uint32_t v, int bytes) {
        std::string out;
        for (int i = 0; i < bytes; ++i) {
            out += static_cast<char>((v >> (8 * i)) & 0xFF);
        }
        return out;
    };
    const auto n = static_cast<std::uint32_t>(text.size());
    // The header holds zero bytes, so its length of 10 is given. Then come the marker of a final
    // stored block, the length, the length inverted, the text, its checksum and its size. For the
    // 13 bytes of "unpacked text" the two lengths are 0D 00 and F2 FF, and the whole stream takes
    // 36 bytes.
    return std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff", 10) + '\x01' + little(n, 2) +
           little(~n & 0xFFFF, 2) + text + little(crc32(text), 4) + little(n, 4);
}

class HttpTest : public ::testing::Test {
  protected:
    TempFolder tmp;
    LocalServer server{{
        {"/api/v1.0/cross-promotion/?appId=briskTileWords", {200, "{\"version\":\"3\"}", ""}},
        {"/img/peek.png", {200, bigBody(300'000), ""}},
        {"/broken", {500, "server trouble", ""}},
        {"/moved", {302, "", "/api/v1.0/cross-promotion/?appId=briskTileWords"}},
        {"/to-file", {302, "", "file://" + (tmp.path / "secret.txt").string()}},
        {"/no-content", {204, "", ""}},
        {"/nowhere", {302, "moved", ""}},
        {"/empty", {200, "", ""}},
        {"/gzip", {200, gzipStored("unpacked text"), "", "Content-Encoding: gzip\r\n"}},
        {"/large", {200, bigBody(2u << 20), ""}},
    }};
    std::string port() const { return portOf(server); }
    static std::string portOf(const LocalServer& s) {
        const std::string url = s.url("");
        return url.substr(url.rfind(':') + 1);
    }
};

TEST_F(HttpTest, GetDeliversBodiesAndStatusesOnlyFromPoll) {
    HttpClient client;
    std::vector<HttpResult> results;
    auto keep = [&](const HttpResult& r) { results.push_back(r); };
    client.get(server.url("/api/v1.0/cross-promotion/?appId=briskTileWords"), keep);
    client.get(server.url("/missing"), keep);
    client.get(server.url("/broken"), keep);
    // Even a malformed URL is queued and fails later through the callback, so callers handle all
    // failures in one place.
    client.get("not a url at all", keep);
    EXPECT_TRUE(results.empty());  // never from inside get()
    EXPECT_EQ(client.pendingCount(), 4u);

    btw_test::LogCapture log{btw_test::kPlatformLines};
    pumpUntilIdle(client);
    ASSERT_EQ(results.size(), 4u);
    std::map<std::string, HttpResult> byUrl;
    for (const auto& r : results) {
        // Replies may finish in any order, so they are looked up by URL.
        byUrl[r.url] = r;
    }
    const HttpResult& ok = byUrl[server.url("/api/v1.0/cross-promotion/?appId=briskTileWords")];
    EXPECT_FALSE(ok.isError);
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(ok.body, "{\"version\":\"3\"}");
    EXPECT_TRUE(ok.errorText.empty());

    const HttpResult& missing = byUrl[server.url("/missing")];
    EXPECT_TRUE(missing.isError);
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.body, "not found");
    EXPECT_EQ(byUrl[server.url("/broken")].status, 500);

    const HttpResult& bad = byUrl["not a url at all"];
    EXPECT_TRUE(bad.isError);
    EXPECT_EQ(bad.status, 0);
    EXPECT_FALSE(bad.errorText.empty());
    EXPECT_TRUE(log.has("not a url at all"));
    EXPECT_EQ(client.poll(), 0u);  // nothing is delivered twice
}

TEST_F(HttpTest, DownloadWritesTheFileOnlyWhenComplete) {
    HttpClient client;
    const fs::path target = tmp.path / "documents" / "cross_promotion" / "3" / "peek.png";
    const fs::path old = tmp.path / "old.png";
    std::ofstream(old) << "good old image";

    std::vector<HttpResult> results;
    auto keep = [&](const HttpResult& r) { results.push_back(r); };
    client.download(server.url("/img/peek.png"), target, keep);  // folders are created
    client.download(server.url("/broken"), old, keep);           // keeps the old file
    const auto dropped =
        client.download(server.url("/img/peek.png"), tmp.path / "none" / "x.png", keep);
    client.download("http://127.0.0.1:1/refused", tmp.path / "refused.png", keep);
    EXPECT_TRUE(client.cancel(dropped));
    pumpUntilIdle(client);

    ASSERT_EQ(results.size(), 3u);
    for (const auto& r : results) {
        if (r.url == server.url("/img/peek.png")) {
            EXPECT_FALSE(r.isError) << r.errorText;
            EXPECT_EQ(r.path, target);
        } else {
            EXPECT_TRUE(r.isError) << r.url;
            EXPECT_TRUE(r.path.empty());
        }
    }
    EXPECT_EQ(readRawBytes(target), bigBody(300'000));
    EXPECT_EQ(readRawBytes(old), "good old image");
    EXPECT_FALSE(fs::exists(tmp.path / "refused.png"));
    EXPECT_FALSE(fs::exists(tmp.path / "none" / "x.png"));  // cancelled before it ran
    // No partial files are left in any folder.
    for (const auto& entry : fs::recursive_directory_iterator(tmp.path)) {
        EXPECT_EQ(entry.path().filename().string().find(".part"), std::string::npos)
            << entry.path();
    }
}

TEST_F(HttpTest, FileLinksWhenAllowedAndSizeLimits) {
    const fs::path source = tmp.path / "reply.json";
    std::ofstream(source) << "{\"fromFile\":true}";
    const std::string fileUrl = "file://" + source.string();

    HttpClient plain;  // http and https only
    // The image is 300,000 bytes, over both limits: 1000 for a body held in memory and 100,000 for
    // a file. The 17-byte JSON file stays below them.
    HttpClient withFiles(
        {.maxBodyBytes = 1000, .maxDownloadBytes = 100'000, .protocols = "http,https,file"});
    std::map<std::string, HttpResult> got;
    plain.get(fileUrl, [&](const HttpResult& r) { got["plain"] = r; });
    withFiles.get(fileUrl, [&](const HttpResult& r) { got["file"] = r; });
    withFiles.get("file://" + (tmp.path / "absent.json").string(),
                  [&](const HttpResult& r) { got["absent"] = r; });
    withFiles.get(server.url("/img/peek.png"), [&](const HttpResult& r) { got["tooBig"] = r; });
    withFiles.download(server.url("/img/peek.png"), tmp.path / "big.png",
                       [&](const HttpResult& r) { got["tooBigFile"] = r; });
    pumpUntilIdle(plain);
    pumpUntilIdle(withFiles);

    ASSERT_EQ(got.size(), 5u);
    EXPECT_TRUE(got["plain"].isError);
    EXPECT_FALSE(got["file"].isError) << got["file"].errorText;
    EXPECT_EQ(got["file"].body, "{\"fromFile\":true}");
    EXPECT_TRUE(got["absent"].isError);
    EXPECT_TRUE(got["tooBig"].isError);
    EXPECT_NE(got["tooBig"].errorText.find("larger than 1000"), std::string::npos);
    EXPECT_TRUE(got["tooBigFile"].isError);
    EXPECT_FALSE(fs::exists(tmp.path / "big.png"));
}

TEST_F(HttpTest, RedirectsAreFollowedOnlyToTheWeb) {
    // Even a client that may read file: links is never sent to one by a server.
    std::ofstream(tmp.path / "secret.txt") << "local secret";
    // The file protocol has to be allowed here: with http and https only, the redirect would fail
    // for that reason and prove nothing about redirects.
    HttpClient client({.protocols = "http,https,file"});
    std::map<std::string, HttpResult> got;
    client.get(server.url("/moved"), [&](const HttpResult& r) { got["moved"] = r; });
    client.get(server.url("/to-file"), [&](const HttpResult& r) { got["toFile"] = r; });
    pumpUntilIdle(client);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_FALSE(got["moved"].isError) << got["moved"].errorText;
    EXPECT_EQ(got["moved"].body, "{\"version\":\"3\"}");
    EXPECT_TRUE(got["toFile"].isError);
    EXPECT_TRUE(got["toFile"].body.empty());
}

// Only a 2xx reply with a body is the file asked for; anything else used to be stored for good.
TEST_F(HttpTest, ADownloadSucceedsOnlyWithA2xxStatusAndABody) {
    HttpClient client;
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/no-content", "empty reply"},
        {"/nowhere", "HTTP status 302"},
        {"/empty", "empty reply"},
        {"/broken", "HTTP status 500"},
    };
    std::map<std::string, HttpResult> got;
    for (const auto& [path, why] : cases) {
        // path is a structured binding, which a lambda cannot capture before C++20, so it is
        // copied into p. It starts with a slash, so the target for /empty is x/empty.
        client.download(server.url(path), tmp.path / ("x" + path),
                        [&, p = path](const HttpResult& r) { got[p] = r; });
    }
    btw_test::LogCapture log{btw_test::kPlatformLines};
    pumpUntilIdle(client);
    for (const auto& [path, why] : cases) {
        EXPECT_TRUE(got[path].isError) << path;
        EXPECT_EQ(got[path].errorText, why) << path;
        EXPECT_TRUE(got[path].path.empty()) << path;
        EXPECT_FALSE(fs::exists(tmp.path / ("x" + path))) << path;
        EXPECT_TRUE(log.has(server.url(path))) << path;
    }
    // A GET is told the same about statuses, while an empty 2xx body is a valid answer to it.
    got.clear();
    for (const std::string path : {"/no-content", "/nowhere", "/empty"}) {
        // path is copied into the lambda because the loop variable is gone when poll() runs the
        // callback.
        client.get(server.url(path), [&, path](const HttpResult& r) { got[path] = r; });
    }
    pumpUntilIdle(client);
    EXPECT_FALSE(got["/no-content"].isError);
    EXPECT_TRUE(got["/nowhere"].isError);
    EXPECT_EQ(got["/nowhere"].status, 302);
    EXPECT_FALSE(got["/empty"].isError);
}

// A compressed reply is kept as it was sent: unpacking it inside a poll could stall the frame.
TEST_F(HttpTest, CompressedRepliesAreNotUnpacked) {
    HttpClient client;
    std::optional<HttpResult> got;
    client.download(server.url("/gzip"), tmp.path / "g.bin", [&](const HttpResult& r) { got = r; });
    pumpUntilIdle(client);
    ASSERT_TRUE(got);
    EXPECT_FALSE(got->isError) << got->errorText;
    EXPECT_EQ(readRawBytes(tmp.path / "g.bin"), gzipStored("unpacked text"));
}

TEST_F(HttpTest, EachPollTakesInAtMostItsByteBudget) {
    constexpr std::size_t kBudget = 64u << 10;
    HttpClient client({.pollByteBudget = kBudget});
    std::optional<HttpResult> got;
    client.download(server.url("/large"), tmp.path / "large.bin",
                    [&](const HttpResult& r) { got = r; });
    std::size_t most = 0;
    std::size_t total = 0;
    for (int i = 0; i < 2000 && client.pendingCount() > 0; ++i) {
        client.poll(5);
        most = std::max(most, client.lastPollBytes());
        total += client.lastPollBytes();
    }
    ASSERT_TRUE(got);
    EXPECT_FALSE(got->isError) << got->errorText;
    EXPECT_EQ(total, 2u << 20);
    EXPECT_LE(most, kBudget + platform::kMaxReadBytes);
    EXPECT_EQ(readRawBytes(tmp.path / "large.bin"), bigBody(2u << 20)) << "nothing lost by pausing";
}

TEST_F(HttpTest, SilentServerTimesOut) {
    // The connection limit is the longer one, so it is the 150 ms for the whole request that runs
    // out while the server stays quiet.
    HttpClient client({.connectTimeoutMs = 1000, .timeoutMs = 150});
    std::optional<HttpResult> result;
    client.get(server.url("/silent"), [&](const HttpResult& r) { result = r; });
    pumpUntilIdle(client);
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->isError);
    EXPECT_EQ(result->status, 0);
    // Leaving out the first letter matches both "Timed out" and "timed out".
    EXPECT_NE(result->errorText.find("imed out"), std::string::npos) << result->errorText;
}

// Host names are looked up by the client's own resolver, never by libcurl, and the address it
// gives is the one connected to while the link keeps its name (the Host header; certificates are
// checked against the same name). A redirect to another host is looked up the same way.
TEST_F(HttpTest, HostNamesAreLookedUpByTheClientAndItsAddressesUsed) {
    LocalServer images({{"/img/peek.png", {200, bigBody(300'000)}}});
    LocalServer front(
        {{"/elsewhere", {302, "", "http://images.test:" + portOf(images) + "/img/peek.png"}}});
    auto asked = std::make_shared<testsupport::AskedNames>();
    double nowMs = 0;
    HttpClient client({.resolveName = testsupport::namesFromTable(
                           // An address that answers nothing comes first: libcurl is given
                           // every address, IPv6 ones in its bracket form, and tries the next.
                           {{"promo.test", {"::1", "127.0.0.1"}},
                            {"front.test", {"127.0.0.1"}},
                            {"images.test", {"127.0.0.1"}}},
                           asked),
                       .nowMs = [&] { return nowMs; }});
    const std::string promo = "http://promo.test:" + port();
    std::map<std::string, HttpResult> got;
    auto keep = [&](const std::string& key) {
        return [&got, key](const HttpResult& r) { got[key] = r; };
    };
    client.get(promo + "/api/v1.0/cross-promotion/?appId=briskTileWords", keep("get"));
    client.download(promo + "/img/peek.png", tmp.path / "peek.png", keep("download"));
    client.get("http://front.test:" + portOf(front) + "/elsewhere", keep("redirected"));
    client.get("http://nowhere.test:" + port() + "/broken", keep("unknown"));
    pumpUntilIdle(client);

    EXPECT_EQ(got["get"].body, "{\"version\":\"3\"}") << got["get"].errorText;
    EXPECT_FALSE(got["download"].isError) << got["download"].errorText;
    EXPECT_EQ(readRaw(tmp.path / "peek.png"), bigBody(300'000));
    EXPECT_EQ(got["redirected"].body, bigBody(300'000)) << got["redirected"].errorText;
    EXPECT_EQ(server.hostHeader("/img/peek.png"), "promo.test:" + port());
    EXPECT_EQ(front.hostHeader("/elsewhere"), "front.test:" + portOf(front));
    EXPECT_EQ(images.hostHeader("/img/peek.png"), "images.test:" + portOf(images));
    EXPECT_TRUE(got["unknown"].isError);
    EXPECT_EQ(got["unknown"].errorText, "cannot resolve nowhere.test: unknown name");
    EXPECT_EQ(server.requestCount(), 2) << "nothing went to the unknown name";

    // Each name was asked once, however many requests waited for it, and its answer is used
    // again for a minute, then asked for anew.
    auto sorted = [](std::vector<std::string> v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    EXPECT_EQ(sorted(asked->copy()), (std::vector<std::string>{"front.test", "images.test",
                                                               "nowhere.test", "promo.test"}));
    client.get(promo + "/broken", keep("again"));
    pumpUntilIdle(client);
    EXPECT_EQ(got["again"].status, 500);
    EXPECT_EQ(asked->copy().size(), 4u);
    nowMs = 60'000;
    client.get(promo + "/broken", keep("later"));
    pumpUntilIdle(client);
    EXPECT_EQ(got["later"].status, 500);
    EXPECT_EQ(asked->copy().size(), 5u) << testing::PrintToString(asked->copy());
}

// A name server that never answers holds up no frame, no cancel and not the client's end: the
// requests fail at the connect time limit, and the lookups still blocked are left to their
// threads, which let go of everything once they return, long after the client is gone.
TEST_F(HttpTest, ANameServerThatNeverAnswersHoldsUpNoFrameNoCancelAndNoShutdown) {
    testsupport::SilentResolver silent;
    btw_test::HeadlessRuntime h;
    std::map<std::string, HttpResult> got;
    auto keep = [&](const std::string& key) {
        return [&got, key](const HttpResult& r) { got[key] = r; };
    };
    {
        HttpClient client({.connectTimeoutMs = 10'000,
                           .timeoutMs = 20'000,
                           .resolveName = silent.function(),
                           .resolverThreads = 2,
                           .nowMs = [&h] { return h.clock->nowMs(); }});
        client.attach(h.runtime);
        client.get("http://first.test/a", keep("first"));
        const auto cancelled = client.get("http://second.test/b", keep("second"));
        client.download("http://third.test/c", tmp.path / "c.png", keep("third"));
        silent.waitUntilBlocked(2);

        h.runtime.advanceFrames(10);
        EXPECT_TRUE(client.cancel(cancelled));
        h.runtime.advanceMs(9'700);  // the frames of almost ten seconds
        EXPECT_TRUE(got.empty());
        EXPECT_EQ(client.pendingCount(), 2u);
        h.runtime.advanceMs(200);
        EXPECT_EQ(client.pendingCount(), 0u);

        // A new request for a name still being looked up waits for that lookup, then gives up.
        client.get("http://first.test/again", keep("again"));
        h.runtime.advanceMs(10'100);
        EXPECT_EQ(client.pendingCount(), 0u);
        // The client ends here, two lookups still blocked.
    }
    EXPECT_EQ(got.size(), 3u);
    EXPECT_EQ(got["first"].errorText, "cannot resolve first.test: no answer within 10000 ms");
    EXPECT_EQ(got["third"].errorText, "cannot resolve third.test: no answer within 10000 ms");
    EXPECT_TRUE(got["again"].isError);
    EXPECT_EQ(got.count("second"), 0u);
    EXPECT_FALSE(fs::exists(tmp.path / "c.png"));
    EXPECT_TRUE(fs::is_empty(tmp.path)) << "no partial download is left";
    // Two threads at most: the third name waited behind them and was never looked up.
    EXPECT_EQ(silent.entered(), 2u);
    EXPECT_EQ(silent.blocked(), 2u);
    h.runtime.advanceFrames(3);  // frames go on without the client
    silent.release();
    silent.waitUntilLetGo();
}

// Downloads into a folder that cannot exist fail before any transfer, so several of them are
// ready in the same poll() and are delivered there in the order they were started.
fs::path impossibleTarget(const TempFolder& tmp, const std::string& name) {
    // plain-file is a regular file, so nothing can be created below it. A second call just writes
    // it again.
    std::ofstream(tmp.path / "plain-file") << "x";
    return tmp.path / "plain-file" / name;
}

TEST_F(HttpTest, RepliesAfterTheOwnerIsGoneDoNothing) {
    HttpClient client;
    int calls = 0;
    auto owner = std::make_unique<platform::Scope>();
    client.get(
        server.url("/img/peek.png"), [&](const HttpResult&) { ++calls; }, owner.get());
    client.download(
        server.url("/img/peek.png"), tmp.path / "a.png", [&](const HttpResult&) { ++calls; },
        owner.get());
    // Both requests are still waiting; destroying their scope has to drop them, and a.png with
    // them.
    owner.reset();

    // An owner destroyed by an earlier callback of the same poll() is not called either.
    auto second = std::make_unique<platform::Scope>();
    std::vector<std::string> order;
    client.download("http://127.0.0.1:1/x", impossibleTarget(tmp, "1"), [&](const HttpResult&) {
        order.push_back("first");
        // The second download is ready in this same poll, so its owner has to be checked just
        // before its callback and not once at the start of the poll.
        second.reset();
    });
    client.download(
        "http://127.0.0.1:1/x", impossibleTarget(tmp, "2"),
        [&](const HttpResult&) { order.push_back("second"); }, second.get());

    platform::Scope kept;
    const auto id = client.get(
        server.url("/broken"), [&](const HttpResult&) { ++calls; }, &kept);
    client.get(
        server.url("/broken"), [&](const HttpResult&) { calls += 100; }, &kept);
    EXPECT_TRUE(client.cancel(id));
    EXPECT_FALSE(client.cancel(id));
    kept.cancelAll();
    int later = 0;
    client.get(
        server.url("/broken"), [&](const HttpResult&) { ++later; }, &kept);
    pumpUntilIdle(client);

    EXPECT_EQ(calls, 0);
    EXPECT_EQ(order, std::vector<std::string>{"first"});
    EXPECT_EQ(later, 1);  // started after cancelAll(): still delivered
    EXPECT_FALSE(fs::exists(tmp.path / "a.png"));
}

TEST_F(HttpTest, CallbacksMayStartCancelAndDestroy) {
    auto client = std::make_unique<HttpClient>();
    std::vector<std::string> order;
    // Captured by reference and set only after the first download is queued. That is early enough,
    // because callbacks run only from poll().
    platform::HttpRequestId second;
    client->download("http://127.0.0.1:1/x", impossibleTarget(tmp, "1"), [&](const HttpResult&) {
        order.push_back("first");
        EXPECT_TRUE(client->cancel(second));  // ready in the same poll: not delivered
        client->get(server.url("/missing"), [&](const HttpResult& r) {
            // The status is read before the reset, since the result may go away together with the
            // client.
            order.push_back("chained " + std::to_string(r.status));
            client.reset();  // the client goes away inside its own callback
        });
    });
    second = client->download("http://127.0.0.1:1/x", impossibleTarget(tmp, "2"),
                              [&](const HttpResult&) { order.push_back("second"); });
    // One delivery: the second download was cancelled, and the request started by the callback
    // waits for a later poll.
    EXPECT_EQ(client->poll(), 1u);
    EXPECT_EQ(order, std::vector<std::string>{"first"});
    // A callback empties the pointer, so it is tested before each poll; pumpUntilIdle would go on
    // using the destroyed client.
    for (int i = 0; i < 500 && client; ++i) {
        client->poll(10);
    }
    EXPECT_FALSE(client);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "chained 404"}));
}

TEST_F(HttpTest, DestroyingTheClientDropsEverythingQuietly) {
    int calls = 0;
    {
        HttpClient client;
        client.get(server.url("/silent"), [&](const HttpResult&) { ++calls; });
        client.download(server.url("/img/peek.png"), tmp.path / "d.png",
                        [&](const HttpResult&) { ++calls; });
        // One poll gives the transfers a chance to start, so the destructor can meet requests in
        // progress as well as queued ones.
        client.poll(5);
    }
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(fs::exists(tmp.path / "d.png"));
}

TEST_F(HttpTest, AttachedClientIsPolledByTheFrameLoop) {
    // Declared outside the client's block, so the runtime outlives the client attached to it.
    btw_test::HeadlessRuntime h;
    const fs::path source = tmp.path / "reply.txt";
    std::ofstream(source) << "frame reply";

    std::vector<uint64_t> deliveredInFrame;
    {
        HttpClient client({.protocols = "file"});
        client.attach(h.runtime);
        client.get("file://" + source.string(), [&](const HttpResult& r) {
            EXPECT_EQ(r.body, "frame reply");
            deliveredInFrame.push_back(h.runtime.frameCount());
        });
        EXPECT_TRUE(deliveredInFrame.empty());
        for (int i = 0; i < 100 && deliveredInFrame.empty(); ++i) {
            h.runtime.advanceFrames(1);
        }
        ASSERT_EQ(deliveredInFrame.size(), 1u);
        EXPECT_GE(deliveredInFrame[0], 1u);

        // Detached, the frames no longer poll it.
        client.detach();
        client.get("file://" + source.string(),
                   [&](const HttpResult&) { deliveredInFrame.push_back(h.runtime.frameCount()); });
        h.runtime.advanceFrames(5);
        EXPECT_EQ(deliveredInFrame.size(), 1u);
        // detach() only stops the polling: the request stays pending and is delivered once the
        // client is attached again.
        EXPECT_EQ(client.pendingCount(), 1u);
        client.attach(h.runtime);
        for (int i = 0; i < 100 && deliveredInFrame.size() < 2; ++i) {
            h.runtime.advanceFrames(1);
        }
        EXPECT_EQ(deliveredInFrame.size(), 2u);
        // Still pending when the block ends and the client is destroyed, so the later frames must
        // not run this callback.
        client.get("file://" + source.string(), [&](const HttpResult&) { ADD_FAILURE(); });
    }
    // The client is gone with a request pending: later frames run without it.
    h.runtime.advanceFrames(3);
}

}  // namespace
