#pragma once
// Shared by the tests that talk HTTP: a tiny HTTP/1.0 server on 127.0.0.1, so that nothing
// reaches the internet.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

// A tiny HTTP/1.0 server on 127.0.0.1 in a helper thread. Each path has a canned reply; the path
// "/silent" (and every path below it) accepts the connection and never answers. It serves only
// while the test runs and stops by itself when destroyed.
class LocalServer {
  public:
    struct Reply {
        Reply(int status = 200, std::string body = {}, std::string location = {},
              std::string headers = {})
            : status(status),
              body(std::move(body)),
              location(std::move(location)),
              headers(std::move(headers)) {}
        int status;
        std::string body;
        std::string location;  // sent as a Location header when not empty
        std::string headers;   // further header lines, each ending in "\r\n"
    };

    explicit LocalServer(std::map<std::string, Reply> routes) : routes_(std::move(routes)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        const int one = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::listen(listener_, 16) != 0) {
            ADD_FAILURE() << "cannot listen on 127.0.0.1";
            return;
        }
        socklen_t len = sizeof addr;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~LocalServer() {
        stop_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
        for (int fd : held_) {
            ::close(fd);
        }
        ::close(listener_);
    }

    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    int requestCount() const { return requests_; }
    // The Host header of the last request for `path` (empty when none came).
    std::string hostHeader(const std::string& path) const {
        std::lock_guard lock(mutex_);
        const auto it = hosts_.find(path);
        return it == hosts_.end() ? std::string() : it->second;
    }

  private:
    void serve() {
        // Bounded: the loop ends when the test ends, and at the latest after 20 s.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!stop_ && std::chrono::steady_clock::now() < deadline) {
            pollfd p{listener_, POLLIN, 0};
            if (::poll(&p, 1, 10) <= 0) {
                continue;
            }
            const int fd = ::accept(listener_, nullptr, nullptr);
            if (fd < 0) {
                continue;
            }
            ++requests_;
            handle(fd);
        }
    }

    void handle(int fd) {
        std::string request;
        char buffer[1024];
        while (request.find("\r\n\r\n") == std::string::npos) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 1000) <= 0) {
                break;
            }
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                break;
            }
            request.append(buffer, static_cast<size_t>(n));
        }
        const auto start = request.find(' ');
        const auto end = request.find(' ', start + 1);
        const std::string path =
            start == std::string::npos ? "" : request.substr(start + 1, end - start - 1);
        {
            std::string host;
            for (std::size_t at = request.find("\r\n"); at != std::string::npos;
                 at = request.find("\r\n", at + 2)) {
                if (request.compare(at + 2, 6, "Host: ") == 0) {
                    host = request.substr(at + 8, request.find("\r\n", at + 2) - at - 8);
                }
            }
            std::lock_guard lock(mutex_);
            hosts_[path] = host;
        }
        if (path == "/silent" || path.rfind("/silent/", 0) == 0) {
            held_.push_back(fd);  // never answered; closed when the server stops
            return;
        }
        auto it = routes_.find(path);
        const Reply reply = it == routes_.end() ? Reply{404, "not found", "", ""} : it->second;
        std::string head = "HTTP/1.0 " + std::to_string(reply.status) +
                           " X\r\nContent-Type: text/plain\r\nContent-Length: " +
                           std::to_string(reply.body.size()) + "\r\n";
        if (!reply.location.empty()) {
            head += "Location: " + reply.location + "\r\n";
        }
        head += reply.headers;
        head += "\r\n";
        const std::string all = head + reply.body;
        size_t sent = 0;
        while (sent < all.size()) {
            const ssize_t n = ::send(fd, all.data() + sent, all.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) {
                break;
            }
            sent += static_cast<size_t>(n);
        }
        ::close(fd);
    }

    std::map<std::string, Reply> routes_;
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
    std::vector<int> held_;
    mutable std::mutex mutex_;
    std::map<std::string, std::string> hosts_;
};

}  // namespace testsupport
