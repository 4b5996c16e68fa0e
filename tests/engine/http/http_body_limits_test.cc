// What a response body may do before it fails: broken framings that must not pass for a complete body, the
// size cap (also for a gzip bomb), and the total time a body may take. Misbehaviour that libsoup's server
// cannot produce comes from RawHttpServer.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/async/fake_clock.h"
#include "engine/async/spawn.h"
#include "engine/http/http_body_stream.h"
#include "engine/http/http_client.h"
#include "tests/engine/http/raw_http_server.h"
#include "tests/support/fake_service/fake_service.h"
#include "tests/support/fake_time.h"
#include "tests/support/run_until_done.h"

namespace velmora::engine::http {
namespace {

using namespace std::chrono_literals;
using velmora::testing::FakeReply;
using velmora::testing::FakeService;
using velmora::testing::RawHttpServer;
using velmora::testing::RecordedRequest;
using velmora::testing::runMainLoopUntil;
using velmora::testing::runUntilDone;

// Ends with the empty line after the headers, so a test appends its chunks directly.
constexpr const char* kChunkedHead =
    "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nTransfer-Encoding: chunked\r\n\r\n";

// Gzip of `size` zero bytes, compressed piece by piece: a body that is small on the wire and huge decoded.
std::string gzipOfZeros(std::size_t size) {
  GConverter* compressor = G_CONVERTER(g_zlib_compressor_new(G_ZLIB_COMPRESSOR_FORMAT_GZIP, 9));
  // One block of 1 MiB offered again and again, so the full size is never held in memory.
  const std::string zeros(1 << 20, '\0');
  std::string out;
  std::string buffer(64 * 1024, '\0');
  std::size_t left = size;
  bool finished = false;
  // The compressor may take less than it is offered and fill only part of the buffer, so each
  // round goes by the counts it reports. Having no input left is not the end: the loop goes on
  // with nothing to offer until the rest of the output is out.
  while (!finished) {
    const std::size_t take = std::min(left, zeros.size());
    // Set once the piece offered is all that remains, and it stays set in later rounds, when take
    // and left shrink together down to 0.
    const auto flags = take == left ? G_CONVERTER_INPUT_AT_END : G_CONVERTER_NO_FLAGS;
    gsize read = 0;
    gsize written = 0;
    const GConverterResult result = g_converter_convert(compressor, zeros.data(), take, buffer.data(),
                                                        buffer.size(), flags, &read, &written, nullptr);
    // Only the first `written` bytes belong to this round; the rest of the buffer is left over
    // from earlier ones.
    out.append(buffer, 0, written);
    left -= read;
    finished = result == G_CONVERTER_FINISHED;
  }
  g_object_unref(compressor);
  return out;
}

// A request started in the background, for tests that act while it is in flight.
struct Outcome {
  // Set last, so a test that waits for it finds either the response or the error already filled
  // in.
  bool done = false;
  std::optional<HttpResponse> response;
  std::optional<HttpError> error;
};

// Starts the request and returns at once. The outcome is shared by the test and the coroutine, so
// it stays valid whichever of them ends first.
std::shared_ptr<Outcome> startInBackground(Task<HttpResponse> task) {
  auto outcome = std::make_shared<Outcome>();
  spawn(
      [](Task<HttpResponse> inner, std::shared_ptr<Outcome> out) -> Task<void> {
        try {
          out->response.emplace(co_await std::move(inner));
        } catch (const HttpError& error) {
          out->error.emplace(error);
        }
        out->done = true;
      }(std::move(task), outcome),
      "body limits");
  return outcome;
}

TEST(HttpBodyFraming, aBodyCutShortIsAConnectionErrorNeverAComplete200) {
  struct Case {
    const char* name;
    // The raw answer, head and body, exactly as it goes over the wire.
    std::string answer;
    bool thenClose;
  };
  // A std::string, because two C strings cannot be joined with a plus sign in the table below.
  const std::string chunked = kChunkedHead;
  const std::vector<Case> cases = {
      {"a chunk size that is no number", chunked + "5\r\nhello\r\nzz\r\nxx\r\n0\r\n\r\n", true},
      {"a chunk size that is no number, connection kept", chunked + "5\r\nhello\r\nzz\r\nxx\r\n0\r\n\r\n",
       false},
      {"closed inside a chunk", chunked + "5\r\nhel", true},
      // Where libsoup itself takes a chunked body for ended (closed between chunks or before the final
      // empty line, a chunk size past 64 bits), a download refuses to keep it: HttpDownloadTest.
      {"closed short of the length", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nabc", true},
      {"closed short of the length, close announced",
       "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\nabc", true},
      {"closed short of the length, HTTP/1.0", "HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\nabc", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawHttpServer server;
    server.answer("/body", c.answer, c.thenClose);
    HttpClient client({.baseUrl = server.baseUrl()});
    // Text and bytes are both tried, so a broken body cannot slip through in one of the two forms.
    for (ResponseType type : {ResponseType::text, ResponseType::bytes}) {
      try {
        HttpResponse response = runUntilDone(client.get("/body", {.responseType = type}));
        // The status here would be 200, as the head arrived whole; only the body tells that
        // something is missing.
        ADD_FAILURE() << "passed as complete: status " << response.statusCode << ", "
                      << response.text().size() << " bytes";
      } catch (const HttpError& error) {
        EXPECT_EQ(error.kind(), HttpErrorKind::connectionError) << error.message();
        // The part of the body that did arrive must not be quoted in the message, which may end up
        // in a log.
        EXPECT_EQ(error.message().find("hello"), std::string::npos);
      }
    }
  }
}

// The counterpart to the test above: the checks for broken framing must not refuse a body that is
// complete, whether or not the connection closes after it.
TEST(HttpBodyFraming, wellFramedBodiesStayComplete) {
  struct Case {
    const char* name;
    std::string answer;
    bool thenClose;
    std::string body;
  };
  const std::string chunked = kChunkedHead;
  // A chunk size counts every byte up to the line end, so " world" with its space is 6, and 5 + 6
  // make the 11 bytes of the result. What follows a semicolon after the size is not part of the
  // body. The last case has no length at all and ends with its connection, which is enough for a
  // body kept in memory.
  const std::vector<Case> cases = {
      {"chunked, kept alive", chunked + "5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n", false, "hello world"},
      {"chunked with an extension", chunked + "5;name=v\r\nhello\r\n0\r\n\r\n", false, "hello"},
      {"chunked, then closed without a word", chunked + "5\r\nhello\r\n0\r\n\r\n", true, "hello"},
      {"chunked, then closed as announced",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n5\r\nhello\r\n0\r\n\r\n",
       true, "hello"},
      {"empty chunked body", chunked + "0\r\n\r\n", false, ""},
      {"by length, kept alive", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", false, "hello"},
      {"by length, then closed", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", true, "hello"},
      {"up to the end of the connection", "HTTP/1.0 200 OK\r\n\r\nhello", true, "hello"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawHttpServer server;
    server.answer("/body", c.answer, c.thenClose);
    HttpClient client({.baseUrl = server.baseUrl()});
    HttpResponse response = runUntilDone(client.get("/body", {.responseType = ResponseType::text}));
    EXPECT_EQ(response.statusCode, 200);
    EXPECT_EQ(response.text(), c.body);
  }
}

TEST(HttpBodyCap, aBodyPastTheCapFailsWithItsOwnKind) {
  FakeService service;
  // 300 KiB are 307200 bytes, three times the cap of 102400 that most failing cases use.
  const std::string body(300 * 1024, 'b');
  service.onGet("/sized", [&](const RecordedRequest&, FakeReply& reply) { reply.body(body); });
  // A 500 would normally end as badResponse. Over the cap, the size is what gets reported.
  service.onGet("/failed", [&](const RecordedRequest&, FakeReply& reply) { reply.status(500).body(body); });
  service.onGet("/chunked", [&](const RecordedRequest&, FakeReply& reply) {
    auto stream = reply.stream("text/plain");
    // Pushes six pieces of 51200 bytes as a stream, so no length is announced and the cap can only
    // be noticed by counting what arrives.
    for (std::size_t at = 0; at < body.size(); at += 50 * 1024) stream->push(body.substr(at, 50 * 1024));
    stream->end();
  });
  struct Case {
    const char* name;
    const char* path;
    // The client's cap applies when the request has none. A request's own cap wins in both
    // directions, lower or higher.
    std::uint64_t clientCap;
    std::optional<std::uint64_t> requestCap;
    ResponseType type;
    bool tooLarge;
  };
  const std::uint64_t size = body.size();
  // The limit itself is allowed: a cap of 307200 lets the body pass and one of 307199 does not. In
  // the JSON case the body is no JSON, yet its text must still come back unchanged.
  const std::vector<Case> cases = {
      {"announced length over the client's cap", "/sized", 100 * 1024, {}, ResponseType::text, true},
      {"announced length over the request's cap", "/sized", size, 100 * 1024, ResponseType::bytes, true},
      {"a request may allow more than its client", "/sized", 1024, size, ResponseType::text, false},
      {"exactly at the cap", "/sized", size, {}, ResponseType::json, false},
      {"one byte under the size", "/sized", size - 1, {}, ResponseType::text, true},
      {"no length announced", "/chunked", 100 * 1024, {}, ResponseType::text, true},
      {"no length announced, at the cap", "/chunked", size, {}, ResponseType::bytes, false},
      {"an error body is capped too", "/failed", 100 * 1024, {}, ResponseType::json, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HttpClient client({.baseUrl = service.baseUrl(), .maxResponseBytes = c.clientCap});
    // The cap in force for this case, which the error message has to name.
    const std::uint64_t cap = c.requestCap.value_or(c.clientCap);
    try {
      HttpResponse response =
          runUntilDone(client.get(c.path, {.responseType = c.type, .maxResponseBytes = c.requestCap}));
      // Reached only when the request succeeded, so a case that expected a failure is reported
      // here.
      EXPECT_FALSE(c.tooLarge) << "a body of " << response.text().size() << " bytes passed";
      EXPECT_EQ(response.text(), body);
    } catch (const HttpError& error) {
      EXPECT_TRUE(c.tooLarge) << error.message();
      EXPECT_EQ(error.kind(), c.tooLarge ? HttpErrorKind::responseTooLarge : HttpErrorKind::badResponse);
      if (c.tooLarge) {
        EXPECT_EQ(error.message(), "The response body is larger than " + std::to_string(cap) + " bytes");
        EXPECT_EQ(kindName(error.kind()), "responseTooLarge");
      }
    }
  }
}

TEST(HttpBodyCap, theDefaultCapIsTensOfMegabytes) {
  EXPECT_EQ(HttpClientOptions{}.maxResponseBytes, 32u * 1024 * 1024);
  HttpClient client;
  // Nothing is sent: buildRequest alone shows that the client's cap is copied into a request that
  // sets none, and that 7 replaces it in one that does.
  EXPECT_EQ(client.buildRequest("GET", "/", {}, {}).maxResponseBytes, 32u * 1024 * 1024);
  EXPECT_EQ(client.buildRequest("GET", "/", {.maxResponseBytes = 7}, {}).maxResponseBytes, 7u);
}

TEST(HttpBodyCap, aGzipBombStopsAtTheCapOfDecodedBytes) {
  // 256 MiB of zeros, 64 times the cap used below.
  const std::string bomb = gzipOfZeros(std::size_t{256} << 20);
  // Under 1 MiB in all, so the announced length is also well below the cap of 4 MiB and cannot be
  // what stops the download.
  ASSERT_LT(bomb.size(), 1u << 20);  // small on the wire: only the decoded bytes can trip the cap
  RawHttpServer server;
  server.answer("/bomb",
                "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Encoding: gzip\r\n"
                "Content-Length: " +
                    std::to_string(bomb.size()) + "\r\n\r\n" + bomb);
  HttpClient client({.baseUrl = server.baseUrl()});
  std::uint64_t largest = 0;
  HttpOptions options{.responseType = ResponseType::bytes,
                      .onReceiveProgress = [&](std::uint64_t received, auto) { largest = received; },
                      .maxResponseBytes = 4u << 20};
  try {
    runUntilDone(client.get("/bomb", options));
    ADD_FAILURE() << "a bomb passed";
  } catch (const HttpError& error) {
    EXPECT_EQ(error.kind(), HttpErrorKind::responseTooLarge);
  }
  // No report may go past the cap, even though the next decoded block would have. More than 3 MiB
  // shows that the body was really read up to near the cap and not refused at the start.
  EXPECT_LE(largest, 4u << 20);
  EXPECT_GT(largest, 3u << 20);
}

TEST(HttpBodyDeadline, aBodyThatDripsPastItsTimeLimitEnds) {
  // Declared first, so it outlives the server and the client. Time moves only when the test
  // advances it.
  velmora::testing::FakeTime clock;
  RawHttpServer server;
  // Sends the head alone and keeps the connection open; the test writes the body itself, byte by
  // byte.
  server.answer("/drip", "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n", false);
  HttpClient client({.baseUrl = server.baseUrl(), .bodyTimeout = 10s});
  std::uint64_t received = 0;
  auto outcome = startInBackground(
      client.get("/drip", {.idleTimeout = 5s,
                           .responseType = ResponseType::text,
                           .onReceiveProgress = [&](std::uint64_t bytes, auto) { received = bytes; }}));
  ASSERT_TRUE(runMainLoopUntil([&] { return server.connectionsFor("/drip").size() == 1; }));
  auto connection = server.connectionsFor("/drip").front();
  // One byte a second: never idle for 5 s, but 10 s for the whole body are over after ten of them.
  for (std::uint64_t sent = 1; sent <= 20 && !outcome->done; ++sent) {
    connection->write("x");
    // Waits for the byte to arrive before time moves on; otherwise the clock could run ahead of
    // the reading and the count at the end would vary.
    ASSERT_TRUE(runMainLoopUntil([&] { return received == sent; }));
    clock.advance(1s);
    // Lets a timer that has just come due do its work, so the loop condition sees its result.
    velmora::testing::drainMainLoop();
  }
  ASSERT_TRUE(runMainLoopUntil([&] { return outcome->done; }));
  ASSERT_TRUE(outcome->error);
  EXPECT_EQ(outcome->error->kind(), HttpErrorKind::receiveTimeout);
  EXPECT_EQ(outcome->error->message(), "The response body did not arrive within its time limit");
  // Byte 1 arrives at 0 s and byte 10 at 9 s. The next step reaches 10 s and ends the body before
  // an eleventh is written.
  EXPECT_EQ(received, 10u);
}

TEST(HttpBodyDeadline, aStreamHasNoTotalLimitOrCap) {
  velmora::testing::FakeTime clock;
  FakeService service;
  std::shared_ptr<velmora::testing::FakeStream> events;
  service.onGet("/events", [&](const RecordedRequest&, FakeReply& reply) { events = reply.stream(); });
  // Both limits are far too small for what follows: the third line already brings the total to 21
  // bytes, and the 30 lines take 30 s.
  HttpClient client({.baseUrl = service.baseUrl(), .maxResponseBytes = 16, .bodyTimeout = 10s});
  // Returns once the head is there, as the body has no end yet. The handler has run by then, so
  // the stream is set.
  HttpResponse response = runUntilDone(client.get("/events", {.responseType = ResponseType::stream}));
  for (int i = 0; i < 30; ++i) {
    events->push("tick " + std::to_string(i) + "\n");
    // Reading each line before time advances keeps the two in step. The line comes without its
    // line break.
    EXPECT_EQ(runUntilDone(response.stream->nextLine()), "tick " + std::to_string(i));
    clock.advance(1s);
  }
  EXPECT_FALSE(response.stream->finished());
}

}  // namespace
}  // namespace velmora::engine::http
