#pragma once
// HTTP GET requests polled once a frame on the main thread: nothing here blocks or starts a
// thread. A request's URL can hold a secret key, so it is never logged; failures are logged
// with the label the caller gives.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class WebResult {
    ConnectionError, // no answer: refused, unresolved, TLS failure, time-out, cancelled
    ProtocolError,   // the server answered with a status outside 200-299
    Success,
};

struct WebOptions {
    static constexpr std::chrono::milliseconds kDefaultConnectTimeout{10'000};
    static constexpr std::chrono::milliseconds kDefaultTotalTimeout{30'000};
    // Level pages are tens of kilobytes; this leaves room for far larger sheets.
    static constexpr std::size_t kDefaultMaxBodyBytes = 16u << 20;

    // Non-positive time-outs fall back to the defaults.
    std::chrono::milliseconds connectTimeout = kDefaultConnectTimeout;
    std::chrono::milliseconds totalTimeout = kDefaultTotalTimeout;
    // The most answer bytes kept, after any decompression; a longer answer ends the request with a
    // ConnectionError. Zero falls back to the default.
    std::size_t maxBodyBytes = kDefaultMaxBodyBytes;
    std::string label; // names the request in log lines
};

class WebRequest;
using WebRequestPtr = std::shared_ptr<WebRequest>;
// Runs once, from Poll(), when the request has finished (not after Cancel()).
using WebCallback = std::function<void(const WebRequest&)>;

class WebRequest {
public:
    WebRequest(std::string url, WebOptions options, WebCallback onDone);
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    const std::string& url() const { return url_; }
    const WebOptions& options() const { return options_; }
    bool IsPending() const { return !done_; }
    bool IsDone() const { return done_; }
    bool IsCancelled() const { return cancelled_; }
    // Valid once done.
    WebResult result() const { return result_; }
    bool Succeeded() const { return done_ && result_ == WebResult::Success; }
    // The HTTP status of the answer; 0 when there was none.
    long status() const { return status_; }
    const std::string& body() const { return body_; }
    // Why it failed, for logs (never holds the URL); empty on success.
    const std::string& error() const { return error_; }

    // Stops a pending request: it ends at once as a cancelled ConnectionError and its callback
    // never runs. Harmless on a finished request.
    void Cancel();

private:
    friend class WebClient;
    std::string url_;
    WebOptions options_;
    WebCallback onDone_;
    bool done_ = false;
    bool cancelled_ = false;
    WebResult result_ = WebResult::ConnectionError;
    long status_ = 0;
    std::string body_;
    std::string error_;
};

class WebClient {
public:
    virtual ~WebClient() = default;
    // Starts a GET. It never finishes inside this call, only in a later Poll(). The client
    // keeps the request alive until it ends, so a caller may drop its handle.
    virtual WebRequestPtr Get(std::string url, WebOptions options = {}, WebCallback onDone = {}) = 0;
    // Advances every transfer without waiting and finishes those that ended.
    virtual void Poll() = 0;
    virtual int PendingCount() const = 0;

protected:
    // Records the outcome, logs a failure under the request's label, runs the callback.
    static void Finish(WebRequest& request, WebResult result, long status, std::string body,
                       std::string error);
};

// The real client over libcurl's multi interface. TLS peers and host names are always verified.
class CurlWebClient final : public WebClient {
public:
    CurlWebClient();
    ~CurlWebClient() override; // pending requests end as cancelled, without callbacks
    CurlWebClient(const CurlWebClient&) = delete;
    CurlWebClient& operator=(const CurlWebClient&) = delete;

    WebRequestPtr Get(std::string url, WebOptions options = {}, WebCallback onDone = {}) override;
    void Poll() override;
    int PendingCount() const override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Scripted answers for tests. A request is answered by the first script whose `match` text
// occurs in its URL, after the response's number of polls; unmatched requests fail to connect.
class FakeWebClient final : public WebClient {
public:
    struct Response {
        WebResult result = WebResult::Success;
        long status = 200;
        std::string body;
        std::string error;
        int polls = 1;      // answered by the n-th Poll() after Get()
        bool never = false; // stays pending until cancelled
    };
    static Response Ok(std::string body, int polls = 1);
    static Response HttpError(long status, std::string body = {}, int polls = 1);
    static Response ConnectionFailure(std::string error = "could not connect", int polls = 1);
    static Response NeverAnswers();

    // Adds a script, or replaces the one with the same `match`.
    void Script(std::string match, Response response);
    void ClearScripts() { scripts_.clear(); }

    WebRequestPtr Get(std::string url, WebOptions options = {}, WebCallback onDone = {}) override;
    void Poll() override;
    int PendingCount() const override;

    // Every URL asked for, in order.
    const std::vector<std::string>& RequestedUrls() const { return requested_; }

private:
    struct Pending {
        WebRequestPtr request;
        Response response;
        int pollsLeft;
    };
    std::vector<std::pair<std::string, Response>> scripts_;
    std::vector<Pending> pending_;
    std::vector<std::string> requested_;
};

namespace Web {
// The process-wide client; the curl client unless a test set another.
WebClient& Active();
// Makes `client` the active one (nullptr restores the curl client); returns the previous one.
std::shared_ptr<WebClient> SetClient(std::shared_ptr<WebClient> client);
// Run by the frame loop once per frame of every runtime (an Input frame system) once a client exists.
void PollActive();
WebRequestPtr Get(std::string url, WebOptions options = {}, WebCallback onDone = {});
// Percent-encodes everything but unreserved characters (A-Z a-z 0-9 - . _ ~), UTF-8 bytewise.
std::string EscapePathSegment(std::string_view text);
} // namespace Web

} // namespace engine
