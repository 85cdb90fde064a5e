#pragma once
// A tiny HTTP/1.1 server on 127.0.0.1 for tests of code that fetches over the web. It answers
// every connection on its own thread with the response scripted for the request's path
// (query ignored), then closes the connection.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace testsupport {

class LoopbackHttpServer {
public:
    struct Response {
        int status = 200;
        std::string body;
        std::string contentType = "application/json";
        std::chrono::milliseconds delay{0}; // wait before answering (cut short when the server stops)
        bool closeWithoutAnswer = false;    // read the request, then hang up
        // Misbehaving servers: when `raw` is set it is sent verbatim in place of the built
        // answer, followed by `fillBytes` filler bytes ('x', in pieces); then, with `stall`, the
        // connection stays open and silent until the server stops.
        std::string raw{};
        std::size_t fillBytes = 0;
        bool stall = false;
    };
    static Response Ok(std::string body) { return {200, std::move(body)}; }
    static Response Status(int status, std::string body = {}) { return {status, std::move(body)}; }
    static Response Delayed(std::chrono::milliseconds delay, std::string body = {}) {
        Response r{200, std::move(body)};
        r.delay = delay;
        return r;
    }
    static Response Raw(std::string bytes, std::size_t fillBytes = 0, bool stall = false) {
        Response r;
        r.raw = std::move(bytes);
        r.fillBytes = fillBytes;
        r.stall = stall;
        return r;
    }
    static Response HangUp() {
        Response r;
        r.closeWithoutAnswer = true;
        return r;
    }

    // Listens on an ephemeral port at once; fails the calling test when it cannot.
    LoopbackHttpServer();
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    bool Listening() const { return listenFd_ >= 0; }
    std::uint16_t Port() const { return port_; }
    // "http://127.0.0.1:<port>" followed by `pathAndQuery` (which starts with '/').
    std::string Url(std::string_view pathAndQuery = "/") const;

    // Scripts the answer for a path such as "/v4/spreadsheets/id/values/LevelUp".
    void Route(std::string path, Response response);
    // The answer for unscripted paths (404 by default).
    void SetFallback(Response response);

    // Request targets (path and query) in the order they arrived.
    std::vector<std::string> Requests() const;
    int RequestCount(std::string_view path) const;

    // A port on 127.0.0.1 where nothing listens, for refused connections.
    static std::uint16_t ClosedPort();

private:
    void AcceptLoop();
    void Serve(int fd);
    bool SleepUnlessStopping(std::chrono::milliseconds delay);

    int listenFd_ = -1;
    int wakeFds_[2] = {-1, -1};
    std::uint16_t port_ = 0;
    std::thread acceptThread_;
    mutable std::mutex mutex_;
    std::condition_variable stopCv_;
    bool stopping_ = false;
    std::map<std::string, Response, std::less<>> routes_;
    Response fallback_{404, "not found", "text/plain"};
    std::vector<std::string> requests_;
    std::vector<std::thread> connections_;
};

} // namespace testsupport
