#include "engine/web/Web.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include <curl/curl.h>
#include <fmt/format.h>

#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace engine {
namespace {

// Zero counts as unset like a negative value, because curl reads a total time-out of 0 as no limit
// at all.
std::chrono::milliseconds OrDefault(std::chrono::milliseconds value, std::chrono::milliseconds fallback) {
    return value.count() > 0 ? value : fallback;
}

// Error texts must never carry the URL's query (it can hold a key), whatever the transport says.
std::string Redact(std::string error, const std::string& url) {
    auto query = url.find('?');
    // Without text after the '?' there is nothing to hide. The return also keeps the search text
    // below non-empty: an empty one is found at every position, so the loop would never end.
    if (query == std::string::npos || query + 1 >= url.size()) return error;
    const std::string secret = url.substr(query + 1);
    // With a URL ending in "?k=abc", the error "bad k=abc here" becomes "bad ... here".
    for (auto at = error.find(secret); at != std::string::npos; at = error.find(secret, at))
        error.replace(at, secret.size(), "...");
    return error;
}

std::string TooLarge(std::size_t bound) {
    return fmt::format("the answer is larger than {} bytes", bound);
}

// Sets a flag for the duration of a scope; a callback that polls again is ignored.
class PollGuard {
public:
    // The old value of the flag is read into entered_ before the body raises it, so only the
    // outermost guard counts as entered.
    explicit PollGuard(bool& flag) : flag_(flag), entered_(!flag) { flag_ = true; }
    ~PollGuard() {
        // A nested guard leaves the flag up; lowering it would let a further poll in while the
        // outer one is still running.
        if (entered_) flag_ = false;
    }
    bool Entered() const { return entered_; }

private:
    bool& flag_;
    bool entered_;
};

} // namespace

// ---- WebRequest / WebClient ----

WebRequest::WebRequest(std::string url, WebOptions options, WebCallback onDone)
    : url_(std::move(url)), options_(std::move(options)), onDone_(std::move(onDone)) {
    // The options are settled once here, so the clients can use the time-outs and the body bound
    // without checking for zero.
    options_.connectTimeout = OrDefault(options_.connectTimeout, WebOptions::kDefaultConnectTimeout);
    options_.totalTimeout = OrDefault(options_.totalTimeout, WebOptions::kDefaultTotalTimeout);
    if (options_.maxBodyBytes == 0) options_.maxBodyBytes = WebOptions::kDefaultMaxBodyBytes;
}

// Only the request changes here. The client still lists it until its next Poll, which sees the
// cancelled flag and drops the transfer.
void WebRequest::Cancel() {
    if (done_) return;
    done_ = true;
    cancelled_ = true;
    result_ = WebResult::ConnectionError;
    error_ = "cancelled";
    onDone_ = nullptr; // lets go of whatever the callback captured
}

void WebClient::Finish(WebRequest& request, WebResult result, long status, std::string body,
                       std::string error) {
    // A request ends once: a finished or cancelled one keeps its outcome, and its callback is not
    // run again.
    if (request.done_) return;
    request.done_ = true;
    request.result_ = result;
    request.status_ = status;
    request.body_ = std::move(body);
    // Redacted before it is stored, so the log line below and error() show the same cleaned text.
    request.error_ = Redact(std::move(error), request.url_);
    if (result != WebResult::Success) {
        const std::string& label = request.options_.label;
        Log::Warning(fmt::format("Web: {} failed: {}", label.empty() ? "request" : label, request.error_));
    }
    // Moved out first: the callback may drop the last other handle to its own request.
    auto onDone = std::move(request.onDone_);
    // A moved-from std::function may still hold something, so it is emptied explicitly.
    request.onDone_ = nullptr;
    if (onDone)
        GuardedCall(
            "web callback", [&] { onDone(request); }, request.options_.label);
}

// ---- CurlWebClient ----

struct CurlWebClient::Impl {
    // One request on its way through curl. Curl keeps raw pointers to this object and its error
    // buffer, so it is held by unique_ptr and stays in place when the list grows or shrinks. A
    // null easy handle means the transfer never started, and startError says why.
    struct Transfer {
        WebRequestPtr request;
        CURL* easy = nullptr;
        std::string body;
        bool tooLarge = false;  // the answer passed the request's body bound
        std::string startError; // set when the transfer could not even be started
        char errorBuffer[CURL_ERROR_SIZE] = {};
    };

    // Null when curl could not create it; Get then queues each request with a start error.
    CURLM* multi = nullptr;
    std::vector<std::unique_ptr<Transfer>> transfers;
    bool polling = false;

    // Gets the answer after decompression, so the bound holds for what unpacking produces too.
    // Returning short makes curl stop the transfer with a write error.
    static size_t Write(char* data, size_t size, size_t count, void* user) {
        Transfer& t = *static_cast<Transfer*>(user);
        const size_t n = size * count;
        // The body never exceeds the bound, so this subtraction cannot wrap, whereas adding n to
        // the size could. With a bound of 10 and 8 bytes held, 2 more are taken and 3 more are
        // refused.
        if (n > t.request->options().maxBodyBytes - t.body.size()) {
            t.tooLarge = true;
            t.body.clear();
            // clear() alone would keep the memory reserved until the transfer is dropped.
            t.body.shrink_to_fit();
            return 0;
        }
        t.body.append(data, n);
        return n;
    }

    // Ends one transfer and shifts the later ones down by one index. The easy handle leaves the
    // multi handle before its cleanup, as libcurl requires, and the Transfer is destroyed last
    // because the handle points into it.
    void Drop(std::size_t index) {
        Transfer& t = *transfers[index];
        if (t.easy) {
            if (multi) curl_multi_remove_handle(multi, t.easy);
            curl_easy_cleanup(t.easy);
        }
        transfers.erase(transfers.begin() + static_cast<std::ptrdiff_t>(index));
    }

    // Sets up the easy handle and returns an empty text on success, else the reason. Joining the
    // multi handle is the last step, so after a failure the caller only has to clean up the easy
    // handle.
    std::string Configure(Transfer& t) {
        const WebRequest& r = *t.request;
        // rfind with position 0 tests for a prefix only. The test is case-sensitive, so the scheme
        // must be in lower case.
        const bool https = r.url().rfind("https://", 0) == 0;
        if (!https && r.url().rfind("http://", 0) != 0) return "only http and https URLs are fetched";
        CURL* e = t.easy;
        bool ok = curl_easy_setopt(e, CURLOPT_URL, r.url().c_str()) == CURLE_OK;
        if (!ok) return "malformed URL";
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        // A redirect may not leave TLS once the request started with it.
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, https ? "https" : "http,https");
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
        // A sixth redirect makes curl fail the transfer, which Poll reports as a ConnectionError.
        curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        // The value 2 asks for the certificate's name to match the host.
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        // Keeps curl from using signals for time-outs, which would disturb a process with several
        // threads.
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(r.options().connectTimeout.count()));
        // This limit covers the whole transfer, connecting included.
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(r.options().totalTimeout.count()));
        // An announced length past the bound fails before any byte is read.
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(r.options().maxBodyBytes));
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Impl::Write);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer);
        curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
        // Nothing is waited for here; the transfer moves on when Poll calls curl_multi_perform.
        if (curl_multi_add_handle(multi, e) != CURLM_OK) return "could not start the transfer";
        return {};
    }
};

CurlWebClient::CurlWebClient() : impl_(std::make_unique<Impl>()) {
    static std::once_flag once;
    // The global set-up must precede other curl calls and is shared by every client in the
    // process, hence the once flag.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    impl_->multi = curl_multi_init();
    if (!impl_->multi) Log::Error("Web: could not start the HTTP client");
}

CurlWebClient::~CurlWebClient() {
    // Cancelling first marks requests that callers still hold as done, so none stays pending
    // forever. The multi handle goes last, once no easy handle is attached to it.
    while (!impl_->transfers.empty()) {
        impl_->transfers.back()->request->Cancel();
        impl_->Drop(impl_->transfers.size() - 1);
    }
    if (impl_->multi) curl_multi_cleanup(impl_->multi);
}

// A failure to start is queued like any other transfer, so the caller has its handle before the
// callback can run and learns of every failure the same way.
WebRequestPtr CurlWebClient::Get(std::string url, WebOptions options, WebCallback onDone) {
    auto request = std::make_shared<WebRequest>(std::move(url), std::move(options), std::move(onDone));
    auto t = std::make_unique<Impl::Transfer>();
    t->request = request;
    if (!impl_->multi) {
        t->startError = "the HTTP client is not available";
    } else if (!(t->easy = curl_easy_init())) {
        t->startError = "could not create a transfer";
    } else if (auto error = impl_->Configure(*t); !error.empty()) {
        curl_easy_cleanup(t->easy);
        // Poll recognises a failed start by the null handle, and Drop must not clean it up a
        // second time.
        t->easy = nullptr;
        t->startError = std::move(error);
    }
    impl_->transfers.push_back(std::move(t));
    return request;
}

void CurlWebClient::Poll() {
    PollGuard guard(impl_->polling);
    if (!guard.Entered()) return;
    auto& transfers = impl_->transfers;

    // An outcome taken out of its Transfer, so the transfer can be dropped before any callback
    // runs.
    struct Ended {
        WebRequestPtr request;
        WebResult result;
        long status;
        std::string body;
        std::string error;
    };
    std::vector<Ended> ended;

    // Walks backwards because Drop shifts only the elements behind i, which were already visited.
    // The unsigned index stops correctly: a size of 3 gives 2, 1, 0.
    for (std::size_t i = transfers.size(); i-- > 0;) {
        Impl::Transfer& t = *transfers[i];
        if (t.request->IsCancelled()) {
            impl_->Drop(i);
        } else if (!t.easy) {
            ended.push_back({t.request, WebResult::ConnectionError, 0, {}, t.startError});
            impl_->Drop(i);
        }
    }
    // The backward walk gathered the failed starts last to first; this restores the order in which
    // they were requested.
    std::reverse(ended.begin(), ended.end());

    if (impl_->multi && !transfers.empty()) {
        int running = 0;
        curl_multi_perform(impl_->multi, &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(impl_->multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            // Handle and result are copied out because the message is no longer valid once Drop
            // removes the handle.
            CURL* easy = msg->easy_handle;
            const CURLcode code = msg->data.result;
            auto it =
                std::find_if(transfers.begin(), transfers.end(), [&](auto& t) { return t->easy == easy; });
            if (it == transfers.end()) continue;
            Impl::Transfer& t = **it;
            long status = 0;
            curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
            // Tested before the general failure, since a body cut off by Write arrives as a mere
            // write error. The second condition covers a length announced in advance.
            if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
                ended.push_back({t.request,
                                 WebResult::ConnectionError,
                                 status,
                                 {},
                                 TooLarge(t.request->options().maxBodyBytes)});
            } else if (code != CURLE_OK) {
                // Curl's detailed text is preferred; the generic one serves when the buffer was
                // left empty.
                std::string error = t.errorBuffer[0] ? t.errorBuffer : curl_easy_strerror(code);
                ended.push_back(
                    {t.request, WebResult::ConnectionError, status, std::move(t.body), std::move(error)});
            } else if (status < 200 || status > 299) {
                // The body is kept, so the caller can read what the server said along with, say,
                // "HTTP status 404".
                ended.push_back({t.request, WebResult::ProtocolError, status, std::move(t.body),
                                 fmt::format("HTTP status {}", status)});
            } else {
                ended.push_back({t.request, WebResult::Success, status, std::move(t.body), {}});
            }
            impl_->Drop(static_cast<std::size_t>(it - transfers.begin()));
        }
    }

    // Callbacks run last, when the client's lists are settled: they may start or cancel requests.
    for (auto& e : ended)
        if (!e.request->IsCancelled())
            Finish(*e.request, e.result, e.status, std::move(e.body), std::move(e.error));
}

int CurlWebClient::PendingCount() const {
    // Counts by request state, since a cancelled request stays listed until the next Poll.
    return static_cast<int>(std::count_if(impl_->transfers.begin(), impl_->transfers.end(),
                                          [](auto& t) { return t->request->IsPending(); }));
}

// ---- FakeWebClient ----

FakeWebClient::Response FakeWebClient::Ok(std::string body, int polls) {
    return {WebResult::Success, 200, std::move(body), {}, polls, false};
}

FakeWebClient::Response FakeWebClient::HttpError(long status, std::string body, int polls) {
    return {WebResult::ProtocolError,
            status,
            std::move(body),
            fmt::format("HTTP status {}", status),
            polls,
            false};
}

FakeWebClient::Response FakeWebClient::ConnectionFailure(std::string error, int polls) {
    return {WebResult::ConnectionError, 0, {}, std::move(error), polls, false};
}

FakeWebClient::Response FakeWebClient::NeverAnswers() {
    // Only the last flag matters: Poll never counts such a request down, so this outcome is not
    // delivered.
    return {WebResult::ConnectionError, 0, {}, {}, 1, true};
}

void FakeWebClient::Script(std::string match, Response response) {
    // A replaced script keeps its place. Order matters because Get takes the first match, so
    // "/levels/1" must be scripted before "/levels".
    for (auto& [m, r] : scripts_)
        if (m == match) {
            r = std::move(response);
            return;
        }
    scripts_.emplace_back(std::move(match), std::move(response));
}

WebRequestPtr FakeWebClient::Get(std::string url, WebOptions options, WebCallback onDone) {
    requested_.push_back(url);
    Response response = ConnectionFailure("no scripted response");
    for (auto& [m, r] : scripts_)
        if (url.find(m) != std::string::npos) {
            // A copy, so changing the scripts later does not affect a request already made.
            response = r;
            break;
        }
    auto request = std::make_shared<WebRequest>(std::move(url), std::move(options), std::move(onDone));
    // A count of 0 or less acts as 1, because a request may not finish inside Get.
    const int polls = std::max(1, response.polls);
    pending_.push_back({request, std::move(response), polls});
    return request;
}

void FakeWebClient::Poll() {
    // Due requests are moved out before any callback runs, as a callback may call Get and so
    // change pending_ during the walk.
    std::vector<Pending> due;
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->request->IsCancelled()) {
            it = pending_.erase(it);
        } else if (!it->response.never && --it->pollsLeft <= 0) {
            // With polls at 3 the count goes 2, 1, 0, so the third Poll answers.
            due.push_back(std::move(*it));
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& p : due) {
        // The callback of an earlier request in this same round may have cancelled this one.
        if (p.request->IsCancelled()) continue;
        const std::size_t bound = p.request->options().maxBodyBytes;
        if (p.response.result == WebResult::Success && p.response.body.size() > bound)
            Finish(*p.request, WebResult::ConnectionError, p.response.status, {}, TooLarge(bound));
        else
            Finish(*p.request, p.response.result, p.response.status, p.response.body, p.response.error);
    }
}

int FakeWebClient::PendingCount() const {
    return static_cast<int>(
        std::count_if(pending_.begin(), pending_.end(), [](auto& p) { return p.request->IsPending(); }));
}

// ---- Web ----

namespace Web {
namespace {
std::shared_ptr<WebClient>& Current() {
    static std::shared_ptr<WebClient> client;
    return client;
}

// The client is process-wide, so every runtime's frame advances it once a client exists.
struct Poll : FrameSystem {
    void Tick(Phase) override { PollActive(); }
};

void HookFrameLoop() {
    // Static, because the frame loop keeps its address; the flag below stops a second
    // registration, which would poll twice a frame.
    static Poll poll;
    static bool hooked = false;
    if (hooked) return;
    hooked = true;
    Runtime::AddProcessSystem(Phase::Input, &poll, SystemOrder::Web);
}
} // namespace

WebClient& Active() {
    auto& client = Current();
    // Also reached after SetClient(nullptr), when the next use creates a fresh curl client.
    if (!client) client = std::make_shared<CurlWebClient>();
    HookFrameLoop();
    return *client;
}

std::shared_ptr<WebClient> SetClient(std::shared_ptr<WebClient> client) {
    HookFrameLoop();
    // The frame loop no longer advances the returned client. If the caller lets go of the last
    // handle to a curl client, its pending requests end as cancelled.
    return std::exchange(Current(), std::move(client));
}

void PollActive() {
    // Nothing to advance before anyone asked for a client. A copy keeps the client alive
    // when a callback swaps it out.
    if (auto client = Current()) client->Poll();
}

WebRequestPtr Get(std::string url, WebOptions options, WebCallback onDone) {
    return Active().Get(std::move(url), std::move(options), std::move(onDone));
}

std::string EscapePathSegment(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    // Unsigned, so bytes above 127 do not turn negative and index outside kHex.
    for (unsigned char c : text) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // High half first: '/' is 0x2F and becomes "%2F", so it cannot split the segment, and
            // a two-byte UTF-8 character becomes two such groups.
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}

} // namespace Web
} // namespace engine
