/*
 * Accepts connections on one thread and serves each on another, which logs the request target,
 * copies the response scripted for its path and sends it. One mutex guards the routes, the
 * fallback, the request log, the connection list and the stop flag. Shutdown sets the flag, wakes
 * whatever is waiting, and joins the accept thread before the connection threads.
 */
#include "support/LoopbackHttpServer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace testsupport {
namespace {

const char* Reason(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

// Returns the listening descriptor and stores its port, or returns -1 and leaves `port` unchanged.
int ListenOnLoopback(std::uint16_t& port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free one; getsockname below reads back which it was.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 64) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(fd);
        return -1;
    }
    port = ntohs(addr.sin_port);
    return fd;
}

// Loops because send may take only part of the data. False means the connection failed before
// everything was handed over.
bool SendAll(int fd, const std::string& data) {
    size_t sent = 0;
    while (sent < data.size()) {
        // MSG_NOSIGNAL turns writing to a client that hung up into an error return; a SIGPIPE
        // would by default end the test process.
        ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

LoopbackHttpServer::LoopbackHttpServer() {
    listenFd_ = ListenOnLoopback(port_);
    if (listenFd_ < 0 || ::pipe2(wakeFds_, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "loopback server could not listen: " << std::strerror(errno);
        if (listenFd_ >= 0) ::close(listenFd_);
        // Makes Listening() false; no accept thread is started, which is why the destructor tests
        // joinable().
        listenFd_ = -1;
        return;
    }
    acceptThread_ = std::thread([this] { AcceptLoop(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
    {
        // Changing the flag under the mutex keeps a waiter from missing the notify between its
        // check of the flag and its sleep.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    stopCv_.notify_all();
    // The accept loop polls without a timeout, so the flag alone would not wake it; a byte in the
    // pipe does.
    if (wakeFds_[1] >= 0) {
        char byte = 1;
        [[maybe_unused]] ssize_t n = ::write(wakeFds_[1], &byte, 1);
    }
    // Must come before the loop over connections_, which the accept thread may still be extending
    // until it ends.
    if (acceptThread_.joinable()) acceptThread_.join();
    // No new connection threads start once the accept loop has ended.
    for (auto& t : connections_)
        t.join();
    if (listenFd_ >= 0) ::close(listenFd_);
    for (int fd : wakeFds_)
        if (fd >= 0) ::close(fd);
}

std::string LoopbackHttpServer::Url(std::string_view pathAndQuery) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(pathAndQuery);
}

void LoopbackHttpServer::Route(std::string path, Response response) {
    std::lock_guard lock(mutex_);
    routes_[std::move(path)] = std::move(response);
}

void LoopbackHttpServer::SetFallback(Response response) {
    std::lock_guard lock(mutex_);
    fallback_ = std::move(response);
}

std::vector<std::string> LoopbackHttpServer::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

// Counts by path alone: requests for "/a?x=1" and "/a" both count for "/a".
int LoopbackHttpServer::RequestCount(std::string_view path) const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count_if(requests_.begin(), requests_.end(), [&](const std::string& target) {
        return std::string_view(target).substr(0, target.find('?')) == path;
    }));
}

// Binds a port to learn a free number, then closes it again. Returns 0 when no socket could be
// opened.
std::uint16_t LoopbackHttpServer::ClosedPort() {
    std::uint16_t port = 0;
    int fd = ListenOnLoopback(port);
    if (fd >= 0) ::close(fd);
    return port;
}

void LoopbackHttpServer::AcceptLoop() {
    for (;;) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakeFds_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents) return;
        if (!(fds[0].revents & POLLIN)) continue;
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        // The stop check and the new thread's entry in the list share one lock. The new thread may
        // start at once, but waits for this lock at its first stop check.
        std::lock_guard lock(mutex_);
        if (stopping_) {
            ::close(fd);
            return;
        }
        connections_.emplace_back([this, fd] {
            Serve(fd);
            ::close(fd);
        });
    }
}

// True when the whole delay passed, false as soon as the server is stopping. The wait releases the
// mutex, so other connections carry on meanwhile.
bool LoopbackHttpServer::SleepUnlessStopping(std::chrono::milliseconds delay) {
    std::unique_lock lock(mutex_);
    return !stopCv_.wait_for(lock, delay, [this] { return stopping_; });
}

void LoopbackHttpServer::Serve(int fd) {
    // Read the request head; a body is never expected (GET only).
    std::string head;
    char buf[4096];
    // A client that never finishes its request head is dropped after ten seconds.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (head.find("\r\n\r\n") == std::string::npos) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
        }
        if (head.size() > 64 * 1024 || std::chrono::steady_clock::now() > giveUp) return;
        pollfd p{fd, POLLIN, 0};
        // The short timeout returns to the loop head, so a stop is noticed within about 50 ms even
        // when the client is silent.
        if (::poll(&p, 1, 50) <= 0) continue;
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return;
        head.append(buf, static_cast<size_t>(n));
    }
    // "GET /path?query HTTP/1.1"
    const auto lineEnd = head.find("\r\n");
    // For "GET /a?x=1 HTTP/1.1" the spaces are at 3 and 10, so the target is "/a?x=1" and the path
    // "/a". A first line without two spaces is dropped unanswered.
    const auto sp1 = head.find(' ');
    const auto sp2 = sp1 == std::string::npos ? sp1 : head.find(' ', sp1 + 1);
    if (sp2 == std::string::npos || sp2 > lineEnd) return;
    const std::string target = head.substr(sp1 + 1, sp2 - sp1 - 1);
    const std::string path = target.substr(0, target.find('?'));

    Response response;
    {
        // The request is logged before any delay or hang-up, so even unanswered ones are counted.
        // The response is copied so that the lock isn't held while sending and a later Route()
        // can't change it midway.
        std::lock_guard lock(mutex_);
        requests_.push_back(target);
        auto it = routes_.find(path);
        response = it != routes_.end() ? it->second : fallback_;
    }
    if (response.delay.count() > 0 && !SleepUnlessStopping(response.delay)) return;
    if (response.closeWithoutAnswer) return;
    if (!response.raw.empty()) {
        if (!SendAll(fd, response.raw)) return;
        const std::string piece(64 * 1024, 'x');
        // Sends in pieces to bound memory and to check for a stop between them: 100000 bytes go
        // out as 65536 and then 34464.
        for (std::size_t left = response.fillBytes; left > 0;) {
            const std::size_t n = std::min(left, piece.size());
            if (!SendAll(fd, piece.substr(0, n))) return;
            left -= n;
            std::lock_guard lock(mutex_);
            if (stopping_) return;
        }
        // The hour is only an upper bound; stopping the server ends the wait.
        if (response.stall) SleepUnlessStopping(std::chrono::hours(1));
        return;
    }

    std::string out = "HTTP/1.1 " + std::to_string(response.status) + " " + Reason(response.status) + "\r\n";
    out += "Content-Type: " + response.contentType + "\r\n";
    // Counts the bytes of the body, so the client can tell a full answer from a cut one.
    out += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
    out += "Connection: close\r\n\r\n";
    out += response.body;
    SendAll(fd, out);
    ::shutdown(fd, SHUT_WR);
}

} // namespace testsupport
