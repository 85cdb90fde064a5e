/*
 * Exercises the web client through its polling contract: Get only queues a request, Poll moves it
 * forward and runs its callback, and the shared request object then holds the outcome. The curl
 * client runs against a loopback server, while the fake one replays scripted answers without a
 * network. Further tests swap the process-wide client, even in the middle of a poll, and check the
 * escaping of URL path segments.
 */
#include "engine/web/Web.h"

#include <gtest/gtest.h>

#include <thread>

#include "engine/core/Log.h"
#include "support/LoopbackHttpServer.h"

using namespace std::chrono_literals;
using engine::CaptureLog;
using engine::CurlWebClient;
using engine::FakeWebClient;
using engine::LogLevel;
using engine::WebClient;
using engine::WebOptions;
using engine::WebRequest;
using engine::WebRequestPtr;
using engine::WebResult;
using testsupport::LoopbackHttpServer;

namespace {

// Polls like a frame loop until `done` holds or the time is up; the test sleeps, not the client.
template <class Done> bool PollUntil(WebClient& client, Done done, std::chrono::milliseconds limit = 5s) {
    // The condition is tested before the clock, so one that already holds succeeds without a poll,
    // and one met by the last poll still counts even if the limit has passed.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        client.Poll();
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// The 400 ms total time-out is well below both the 5 s delay of the slow route and the default
// limit of PollUntil, so a slow request ends by its own time-out first.
WebOptions Quick(std::string label = "test fetch") {
    WebOptions o;
    o.connectTimeout = 1s;
    o.totalTimeout = 400ms;
    o.label = std::move(label);
    return o;
}

class CurlClient : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes the framework skip the test body, so no test runs without
        // a server.
        ASSERT_TRUE(server.Listening());
        server.Route("/ok", LoopbackHttpServer::Ok(R"({"values":[["a"]]})"));
        server.Route("/fail", LoopbackHttpServer::Status(500, "boom"));
        server.Route("/slow", LoopbackHttpServer::Delayed(5s, "late"));
        server.Route("/hangup", LoopbackHttpServer::HangUp());
    }
    // Members are destroyed in reverse order, so the client ends its remaining requests while the
    // server still exists.
    LoopbackHttpServer server;
    CurlWebClient client;
    CaptureLog log;
};

TEST_F(CurlClient, OutcomesOfEachKindOfAnswer) {
    // For connection errors the body is not compared, so those rows leave it empty; their status
    // must still be 0.
    struct Case {
        std::string url;
        WebResult result;
        long status;
        std::string body;
    };
    // The first row also shows that a query string does not keep a route from matching, and
    // /missing has no route, so it gets the server's own 404.
    const Case cases[] = {
        {server.Url("/ok?key=1"), WebResult::Success, 200, R"({"values":[["a"]]})"},
        {server.Url("/fail"), WebResult::ProtocolError, 500, "boom"},
        {server.Url("/missing"), WebResult::ProtocolError, 404, "not found"},
        {server.Url("/slow"), WebResult::ConnectionError, 0, ""},
        {server.Url("/hangup"), WebResult::ConnectionError, 0, ""},
        {"http://127.0.0.1:" + std::to_string(LoopbackHttpServer::ClosedPort()) + "/ok",
         WebResult::ConnectionError, 0, ""},
        {"ftp://127.0.0.1/ok", WebResult::ConnectionError, 0, ""},
        {"not a url", WebResult::ConnectionError, 0, ""},
    };
    // All at once, as a page load fetches side by side.
    std::vector<WebRequestPtr> requests;
    // Sized before the first Get because the callbacks index into it. They capture i by value,
    // since the loop variable has moved on by the time they run.
    std::vector<int> calls(std::size(cases), 0);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        requests.push_back(client.Get(cases[i].url, Quick(), [&calls, i](const WebRequest&) { calls[i]++; }));
    for (auto& r : requests)
        EXPECT_TRUE(r->IsPending()); // nothing ends inside Get
    // Even the malformed URL and the unsupported scheme count as pending here; their errors are
    // delivered by a later Poll like the others.
    EXPECT_EQ(client.PendingCount(), static_cast<int>(std::size(cases)));

    ASSERT_TRUE(PollUntil(client, [&] { return client.PendingCount() == 0; }));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].url);
        const WebRequest& r = *requests[i];
        EXPECT_TRUE(r.IsDone());
        EXPECT_FALSE(r.IsCancelled());
        EXPECT_EQ(r.result(), cases[i].result);
        EXPECT_EQ(r.status(), cases[i].status);
        if (cases[i].result != WebResult::ConnectionError) {
            EXPECT_EQ(r.body(), cases[i].body);
        }
        // The error text is empty exactly on success. A 500 answer therefore carries both an error
        // and the body "boom".
        EXPECT_EQ(r.error().empty(), cases[i].result == WebResult::Success);
        EXPECT_EQ(calls[i], 1);
    }
    // More polls never call back again.
    for (int i = 0; i < 5; ++i)
        client.Poll();
    for (int c : calls)
        EXPECT_EQ(c, 1);
}

TEST_F(CurlClient, TimeOutEndsTheRequestInTime) {
    const auto start = std::chrono::steady_clock::now();
    auto r = client.Get(server.Url("/slow"), Quick());
    ASSERT_TRUE(PollUntil(client, [&] { return r->IsDone(); }));
    // The 3 s line lies between the 400 ms time-out and the server's delay, so passing it proves
    // that the time-out ended the request.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s); // the server would answer after 5 s
    EXPECT_EQ(r->result(), WebResult::ConnectionError);
    // One request at the server shows that a timed-out fetch is not retried.
    EXPECT_EQ(server.RequestCount("/slow"), 1);
}

TEST_F(CurlClient, FailuresAreLoggedByLabelNeverByUrl) {
    const std::string closed = "http://127.0.0.1:" + std::to_string(LoopbackHttpServer::ClosedPort());
    std::vector<WebRequestPtr> requests = {
        client.Get(server.Url("/fail?key=SECRET-KEY"), Quick("page LevelUp")),
        client.Get(closed + "/x?key=SECRET-KEY", Quick("page LevelDown")),
        client.Get(server.Url("/ok?key=SECRET-KEY"), Quick("page Game")),
    };
    ASSERT_TRUE(PollUntil(client, [&] { return client.PendingCount() == 0; }));
    // An HTTP error and a refused connection are both logged as warnings under their label.
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "page LevelUp"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "page LevelDown"));
    EXPECT_FALSE(log.Contains("page Game")); // success is silent
    EXPECT_FALSE(log.Contains("SECRET-KEY"));
    // Checks host and port as well, so logging the URL with just its query removed would still
    // fail.
    EXPECT_FALSE(log.Contains("127.0.0.1:" + std::to_string(server.Port())));
    for (auto& r : requests)
        EXPECT_EQ(r->error().find("SECRET-KEY"), std::string::npos);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(CurlClient, CancelledAndAbandonedRequestsAreSafe) {
    int cancelledCalls = 0, abandonedCalls = 0;
    auto cancelled = client.Get(server.Url("/slow"), Quick(), [&](const WebRequest&) { cancelledCalls++; });
    // The returned pointer is dropped at once, leaving the test with no reference to this request.
    client.Get(server.Url("/ok"), Quick(), [&](const WebRequest& r) {
        abandonedCalls++;
        EXPECT_EQ(r.result(), WebResult::Success); // the client kept the dropped request alive
    });
    // One poll first, so the cancel meets a request the client has already begun to handle.
    client.Poll();
    cancelled->Cancel();
    // Cancel takes effect at once, without waiting for the next poll.
    EXPECT_TRUE(cancelled->IsDone());
    EXPECT_TRUE(cancelled->IsCancelled());
    EXPECT_EQ(cancelled->result(), WebResult::ConnectionError);
    cancelled->Cancel(); // twice is harmless
    ASSERT_TRUE(PollUntil(client, [&] { return client.PendingCount() == 0; }));
    for (int i = 0; i < 20; ++i)
        client.Poll();
    EXPECT_EQ(cancelledCalls, 0);
    EXPECT_EQ(abandonedCalls, 1);
    EXPECT_FALSE(log.Contains("failed")); // a cancel is not a failure to report
}

TEST_F(CurlClient, CallbacksMayStartAndCancelRequests) {
    // Declared ahead of the callbacks that capture them by reference; victim is also assigned
    // before the request whose callback cancels it.
    WebRequestPtr second, victim;
    int victimCalls = 0;
    victim = client.Get(server.Url("/slow"), Quick(), [&](const WebRequest&) { victimCalls++; });
    auto first = client.Get(server.Url("/ok"), Quick(), [&](const WebRequest&) {
        // Both calls change the client's set of requests while its Poll is still delivering this
        // callback.
        victim->Cancel();
        second = client.Get(server.Url("/fail"), Quick());
        client.Poll(); // a nested poll is ignored, not a crash
    });
    // second stays null until the first callback has run, hence the check before it is used.
    ASSERT_TRUE(PollUntil(client, [&] { return second && second->IsDone(); }));
    EXPECT_EQ(second->result(), WebResult::ProtocolError);
    EXPECT_EQ(victimCalls, 0);
}

TEST(CurlClientLifetime, DestroyingTheClientEndsPendingRequests) {
    LoopbackHttpServer server;
    server.Route("/slow", LoopbackHttpServer::Delayed(5s));
    // Held outside the client's scope, so the request can be examined after the client is gone.
    WebRequestPtr pending;
    int calls = 0;
    {
        CurlWebClient client;
        pending = client.Get(server.Url("/slow"), Quick(), [&](const WebRequest&) { calls++; });
        client.Poll();
    }
    EXPECT_TRUE(pending->IsCancelled());
    EXPECT_EQ(calls, 0);
}

TEST(FakeWebClientTest, ScriptedAnswers) {
    FakeWebClient fake;
    fake.Script("/values/LevelUp", FakeWebClient::Ok(R"({"values":[]})"));
    // The last argument delays the answer: this request is still pending after the first poll and
    // done by the third.
    fake.Script("/values/LevelDown", FakeWebClient::HttpError(403, "denied", 3));
    fake.Script("/values/Game", FakeWebClient::ConnectionFailure());
    fake.Script("/values/Hang", FakeWebClient::NeverAnswers());
    fake.Script("/values/Game", FakeWebClient::ConnectionFailure("offline")); // replaces

    std::vector<std::string> order;
    auto get = [&](std::string page) {
        // page is captured by value because the callback runs in a later Poll, after this call's
        // parameter is gone.
        return fake.Get("https://host/v4/spreadsheets/id/values/" + page + "?key=k", {},
                        [&order, page](const WebRequest&) { order.push_back(page); });
    };
    // The declarations are initialised from left to right, which fixes the request order that the
    // callback list and the recorded URLs are compared with.
    auto up = get("LevelUp"), down = get("LevelDown"), game = get("Game"), hang = get("Hang"),
         other = get("Other");
    EXPECT_EQ(fake.PendingCount(), 5);
    EXPECT_TRUE(up->IsPending()); // never inside Get

    fake.Poll();
    // Callbacks run in request order. LevelDown is still waiting out its delay and Hang never
    // answers, so neither appears.
    EXPECT_EQ(order, (std::vector<std::string>{"LevelUp", "Game", "Other"}));
    EXPECT_TRUE(up->Succeeded());
    EXPECT_EQ(up->body(), R"({"values":[]})");
    EXPECT_EQ(game->result(), WebResult::ConnectionError);
    EXPECT_EQ(game->error(), "offline");
    EXPECT_EQ(other->result(), WebResult::ConnectionError); // unscripted
    EXPECT_TRUE(down->IsPending());

    fake.Poll();
    fake.Poll();
    EXPECT_EQ(down->result(), WebResult::ProtocolError);
    EXPECT_EQ(down->status(), 403);
    EXPECT_EQ(down->body(), "denied");

    for (int i = 0; i < 50; ++i)
        fake.Poll();
    // Still pending after 53 polls in all: 1, then 2, then 50.
    EXPECT_TRUE(hang->IsPending());
    EXPECT_EQ(fake.PendingCount(), 1);
    hang->Cancel();
    fake.Poll();
    EXPECT_EQ(fake.PendingCount(), 0);
    // Four callbacks for five requests, as the cancelled one never calls back.
    EXPECT_EQ(order.size(), 4u);
    // URLs are recorded for each Get, including the unscripted, delayed and cancelled ones.
    ASSERT_EQ(fake.RequestedUrls().size(), 5u);
    EXPECT_EQ(fake.RequestedUrls()[1], "https://host/v4/spreadsheets/id/values/LevelDown?key=k");
}

TEST(FakeWebClientTest, LogsFailuresLikeTheRealClient) {
    CaptureLog log;
    FakeWebClient fake;
    fake.Script("/a", FakeWebClient::HttpError(500));
    WebOptions o;
    o.label = "sheet page";
    fake.Get("https://host/a?key=SECRET", o);
    fake.Poll();
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "sheet page"));
    EXPECT_FALSE(log.Contains("SECRET"));
}

TEST(WebActive, SwappingTheProcessClient) {
    auto fake = std::make_shared<FakeWebClient>();
    fake->Script("/x", FakeWebClient::Ok("body"));
    // The client is shared by the whole process, so the previous one is kept and put back at the
    // end for later tests.
    auto previous = engine::Web::SetClient(fake);
    EXPECT_EQ(&engine::Web::Active(), fake.get());
    auto r = engine::Web::Get("https://host/x");
    engine::Web::PollActive();
    EXPECT_EQ(r->body(), "body");

    // A callback that swaps the client out while it is being polled.
    auto again =
        engine::Web::Get("https://host/x", {}, [](const WebRequest&) { engine::Web::SetClient(nullptr); });
    // A weak pointer watches the fake's lifetime without extending it. After the reset the test
    // owns no reference, so the callback's swap would destroy the client inside its own Poll
    // unless PollActive held on to it.
    std::weak_ptr<FakeWebClient> watch = fake;
    fake.reset();
    engine::Web::PollActive();
    EXPECT_TRUE(again->IsDone());
    // The fake must be released once the poll returns, so any reference held for the poll has to
    // be temporary.
    EXPECT_TRUE(watch.expired());
    EXPECT_NE(dynamic_cast<CurlWebClient*>(&engine::Web::Active()), nullptr); // back to the real one
    engine::Web::SetClient(previous);
}

TEST(WebEscape, PathSegments) {
    // Escaping works byte by byte: the two UTF-8 bytes C3 BC become %C3%BC. A slash is escaped so
    // that the text stays a single segment, and a percent sign becomes %25 so that it is not read
    // as the start of an escape.
    const std::pair<const char*, const char*> cases[] = {
        {"LevelUp", "LevelUp"},
        {"Level Up", "Level%20Up"},
        {"a/b?c#d", "a%2Fb%3Fc%23d"},
        {"-._~09AZaz", "-._~09AZaz"},
        {"100%", "100%25"},
        {"\xC3\xBC", "%C3%BC"},
        {"", ""},
        {"Sheet1!A1:B2", "Sheet1%21A1%3AB2"},
    };
    for (auto [in, out] : cases)
        EXPECT_EQ(engine::Web::EscapePathSegment(in), out) << in;
}

} // namespace
