// The web client against servers that misbehave, on loopback: each request ends exactly once,
// with an error, within its time-outs, holding no more than its body bound.
#include "engine/web/Web.h"

#include <gtest/gtest.h>

#include <thread>

#include <zlib.h>

#include "engine/core/Log.h"
#include "support/LoopbackHttpServer.h"

using namespace std::chrono_literals;
using engine::CurlWebClient;
using engine::WebOptions;
using engine::WebRequest;
using engine::WebRequestPtr;
using engine::WebResult;
using testsupport::LoopbackHttpServer;

namespace {

// Packs the given number of zero bytes into a gzip stream. Zeros compress extremely well, so a
// small answer can unpack to something far over the body bound.
std::string Gzip(std::size_t zeros) {
    // Adding 16 to the 15 window bits makes zlib write a gzip header and trailer instead of its
    // own, which the Content-Encoding: gzip answer needs.
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, 16 + 15, 9, Z_DEFAULT_STRATEGY), Z_OK);
    const std::string in(1 << 20, '\0');
    std::string out;
    char buf[1 << 16];
    for (std::size_t left = zeros;;) {
        const std::size_t n = std::min(left, in.size());
        // The same zero block is fed on each pass. The cast only satisfies zlib's non-const input
        // pointer, as deflate does not write to its input.
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
        z.avail_in = static_cast<uInt>(n);
        left -= n;
        // Only the last block may finish the stream. For 64 MiB, 63 passes of 1 MiB use Z_NO_FLUSH
        // and the 64th brings left to 0 and uses Z_FINISH. Zero bytes finish on the first pass,
        // giving a valid empty stream.
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        int rc;
        // A completely filled buffer may mean more output is waiting, so deflate runs again until
        // it leaves some room unused.
        do {
            z.next_out = reinterpret_cast<Bytef*>(buf);
            z.avail_out = sizeof buf;
            rc = deflate(&z, flush);
            out.append(buf, sizeof buf - z.avail_out);
        } while (z.avail_out == 0);
        if (rc == Z_STREAM_END || flush == Z_FINISH) break;
    }
    deflateEnd(&z);
    return out;
}

// Each header passed in must carry its own line end, because the final CRLF added here is the
// blank line that closes the header block.
std::string Head(std::string_view headers) {
    return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n" + std::string(headers) + "\r\n";
}

} // namespace

TEST(WebMisbehavingServer, EveryRequestEndsOnceWithAnErrorInTimeAndWithinItsBound) {
    LoopbackHttpServer server;
    ASSERT_TRUE(server.Listening());
    constexpr std::size_t kBound = 1u << 20;
    // Unpacked, this is 64 times the bound, so a limit applied only to the bytes received would
    // not catch it.
    const std::string bomb = Gzip(64u << 20);
    ASSERT_LT(bomb.size(), kBound) << "the packed answer itself is within the bound";

    // A maxBody of 0 selects the client's default bound, as the size check at the end of the loop
    // shows.
    struct Case {
        const char* name;
        LoopbackHttpServer::Response response;
        std::size_t maxBody = kBound;
    };
    // Most answers open with a 200 status, so the error has to come from the body or its framing.
    // Chunk sizes are hexadecimal: 800000 is 8388608 bytes, the same as 8u << 20.
    const std::vector<Case> cases = {
        {"never answers", LoopbackHttpServer::Delayed(1h)},
        {"stalls after the headers", LoopbackHttpServer::Raw(Head("Content-Length: 100\r\n"), 0, true)},
        {"stalls in the body", LoopbackHttpServer::Raw(Head("Content-Length: 100\r\n") + "{\"val", 0, true)},
        {"announces a huge body", LoopbackHttpServer::Raw(Head("Content-Length: 209715200\r\n"), 4u << 20)},
        {"sends a huge body without a length",
         LoopbackHttpServer::Raw(Head("Connection: close\r\n"), 8u << 20)},
        {"sends a huge chunk",
         LoopbackHttpServer::Raw(Head("Transfer-Encoding: chunked\r\n") + "800000\r\n", 8u << 20)},
        {"past the default bound", LoopbackHttpServer::Raw(Head("Connection: close\r\n"), (16u << 20) + 1),
         0},
        {"compression bomb", LoopbackHttpServer::Raw(Head("Content-Encoding: gzip\r\nContent-Length: " +
                                                          std::to_string(bomb.size()) + "\r\n") +
                                                     bomb)},
        {"malformed status line", LoopbackHttpServer::Raw("HTTQ/9 abc\r\n\r\n{}")},
        {"malformed chunks",
         LoopbackHttpServer::Raw(Head("Transfer-Encoding: chunked\r\n") + "zz\r\nhello\r\n0\r\n\r\n")},
        {"closed in the body", LoopbackHttpServer::Raw(Head("Content-Length: 1000\r\n") + "{\"values\": [")},
        {"redirects to a file",
         LoopbackHttpServer::Raw(
             "HTTP/1.1 302 Found\r\nLocation: file:///etc/passwd\r\nContent-Length: 0\r\n\r\n")},
        {"redirects to another protocol",
         LoopbackHttpServer::Raw(
             "HTTP/1.1 302 Found\r\nLocation: ftp://127.0.0.1/x\r\nContent-Length: 0\r\n\r\n")},
        {"redirects for ever",
         LoopbackHttpServer::Raw("HTTP/1.1 302 Found\r\nLocation: /case\r\nContent-Length: 0\r\n\r\n")},
    };

    engine::CaptureLog log;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.Route("/case", c.response);
        // A new client for each case keeps connections left over from one bad answer out of the
        // next.
        CurlWebClient client;
        WebOptions options;
        options.connectTimeout = 1s;
        options.totalTimeout = 1500ms;
        options.maxBodyBytes = c.maxBody;
        options.label = "misbehaving";
        int calls = 0;
        const auto start = std::chrono::steady_clock::now();
        WebRequestPtr r = client.Get(server.Url("/case"), options, [&](const WebRequest&) { calls++; });
        // The 10 s guard only keeps a request that never ends from hanging the test; the IsDone
        // assertion below then fails.
        while (r->IsPending() && std::chrono::steady_clock::now() - start < 10s) {
            client.Poll();
            std::this_thread::sleep_for(1ms);
        }
        const auto took = std::chrono::steady_clock::now() - start;
        // Extra polls after the end would expose a callback delivered twice.
        for (int i = 0; i < 5; ++i)
            client.Poll();
        ASSERT_TRUE(r->IsDone());
        EXPECT_EQ(calls, 1);
        EXPECT_NE(r->result(), WebResult::Success);
        EXPECT_FALSE(r->error().empty());
        // The limit is twice the 1.5 s total time-out, leaving slack for a slow machine.
        EXPECT_LT(took, 3s) << "within the request's time-outs";
        EXPECT_LE(r->body().size(),
                  options.maxBodyBytes ? options.maxBodyBytes : WebOptions::kDefaultMaxBodyBytes);
    }
}

// The fake client keeps the same bound, so code tested against it meets the real one's limits.
TEST(WebMisbehavingServer, TheFakeClientKeepsTheBodyBoundToo) {
    engine::CaptureLog log;
    engine::FakeWebClient client;
    client.Script("/big", engine::FakeWebClient::Ok(std::string(2048, 'x')));
    WebOptions options;
    options.maxBodyBytes = 1024;
    auto r = client.Get("http://example.invalid/big", options);
    client.Poll();
    ASSERT_TRUE(r->IsDone());
    // The scripted answer is Ok with 2048 bytes, twice the limit, yet it ends as a connection
    // error.
    EXPECT_EQ(r->result(), WebResult::ConnectionError);
    EXPECT_NE(r->error().find("larger than 1024 bytes"), std::string::npos);
    // The oversized body is dropped whole, not cut to its first 1024 bytes.
    EXPECT_TRUE(r->body().empty());
}
