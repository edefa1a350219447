// How long one poll of the HTTP client takes while a large download streams in from a loopback
// server, and how long a headless scripted wait of a whole day takes. The poll is timed only
// (`worstPollMs`, `pollsWithData` show what it saw); the wait checks that the script ran to its
// end (exit status 0) and fails otherwise.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "platform/driver.h"
#include "platform/http.h"
#include "platform/runtime.h"

namespace {

// Serves one fixed reply of `bodyBytes` to every connection, from a thread of its own.
class OneReplyServer {
  public:
    explicit OneReplyServer(std::size_t bodyBytes) : body_(bodyBytes, 'b') {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(listener_, 4);
        socklen_t len = sizeof addr;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~OneReplyServer() {
        stop_ = true;
        thread_.join();
        ::close(listener_);
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/big"; }

  private:
    void serve() {
        while (!stop_) {
            pollfd p{listener_, POLLIN, 0};
            if (::poll(&p, 1, 10) <= 0) {
                continue;
            }
            const int fd = ::accept(listener_, nullptr, nullptr);
            char request[2048];
            (void)::recv(fd, request, sizeof request, 0);
            const std::string all =
                "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(body_.size()) + "\r\n\r\n" +
                body_;
            std::size_t sent = 0;
            while (sent < all.size()) {
                const ssize_t n = ::send(fd, all.data() + sent, all.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) {
                    break;
                }
                sent += static_cast<std::size_t>(n);
            }
            ::close(fd);
        }
    }

    std::string body_;
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false};
};

// One 32 MiB download, polled as the frame loop polls (no waiting inside poll); reports the
// longest single poll and the number of polls that took in data.
void BM_LongestPollOfA32MiBDownload(benchmark::State& state) {
    OneReplyServer server(32u << 20);
    const auto target = std::filesystem::temp_directory_path() / "btw_downloads_bench.bin";
    double worstMs = 0;
    double polls = 0;
    for (auto _ : state) {
        // Replacing last round's 32 MiB file would add the file system's cost of freeing it.
        state.PauseTiming();
        std::filesystem::remove(target);
        state.ResumeTiming();
        platform::HttpClient client;
        bool done = false;
        client.download(server.url(), target,
                        [&done](const platform::HttpResult&) { done = true; });
        while (!done) {
            const auto start = std::chrono::steady_clock::now();
            client.poll();
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();
            worstMs = std::max(worstMs, ms);
            polls += client.lastPollBytes() > 0 ? 1 : 0;
        }
    }
    std::filesystem::remove(target);
    state.counters["worstPollMs"] = worstMs;
    state.counters["pollsWithData"] = benchmark::Counter(polls, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LongestPollOfA32MiBDownload)->Unit(benchmark::kMillisecond)->Iterations(3);

// A scripted "wait 86400000" (a day: 5,184,000 frames) on a headless runtime.
void BM_HeadlessWaitOfADay(benchmark::State& state) {
    platform::Runtime::Options options;
    options.clock = std::make_shared<platform::VirtualClock>();
    options.headless = true;
    platform::Runtime runtime(options);
    platform::ScriptRunner::Options runnerOptions;
    runnerOptions.runtime = &runtime;
    platform::ScriptRunner runner(runnerOptions);
    for (auto _ : state) {
        if (runner.runText("wait 86400000\n") != 0) {
            state.SkipWithError("the scripted wait failed");
            return;
        }
    }
}
BENCHMARK(BM_HeadlessWaitOfADay)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
