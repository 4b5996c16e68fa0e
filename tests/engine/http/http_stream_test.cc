// Streaming bodies as the event stream reads them: lines across awkward chunk boundaries, the end of the
// stream, the idle timeout, cancellation, closing, and a refused status.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/async/fake_clock.h"
#include "engine/async/spawn.h"
#include "engine/http/http_body_stream.h"
#include "engine/http/http_client.h"
#include "tests/support/fake_service/fake_service.h"
#include "tests/support/fake_time.h"
#include "tests/support/run_until_done.h"

namespace velmora::engine::http {
namespace {

using namespace std::chrono_literals;
using testing::FakeReply;
using testing::FakeService;
using testing::FakeStream;
using testing::RecordedRequest;
using velmora::testing::runMainLoopUntil;
using velmora::testing::runUntilDone;

// Reads every line of a stream in the background.
struct LineCollector {
  std::vector<std::string> lines;
  bool ended = false;
  // At most one of `ended` and `error` is ever set. While neither is, the reader is still waiting
  // for a line, so a test polls these fields from the main loop.
  std::optional<HttpError> error;
};

// Starts the read loop and returns at once. The result is shared between the caller and the
// coroutine, so it stays valid for whichever of them lasts longer.
std::shared_ptr<LineCollector> collectLines(std::shared_ptr<HttpBodyStream> stream) {
  auto out = std::make_shared<LineCollector>();
  // The lambda captures nothing and takes both pointers as parameters. The lambda object is a
  // temporary that is gone after this statement, while parameters are kept in the coroutine frame
  // across each suspension.
  spawn(
      [](std::shared_ptr<HttpBodyStream> body, std::shared_ptr<LineCollector> into) -> Task<void> {
        try {
          while (std::optional<std::string> line = co_await body->nextLine()) into->lines.push_back(*line);
          // Reached only when `nextLine()` gives `nullopt`, so a read that throws leaves `ended`
          // false.
          into->ended = true;
        } catch (const HttpError& error) {
          into->error.emplace(error);
        }
      }(std::move(stream), out),
      "collect lines");
  return out;
}

class HttpStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Keeps the service's end of the body. A second request to `/events` overwrites it, so
    // `stream` belongs to the newest request.
    service.onGet("/events", [this](const RecordedRequest&, FakeReply& reply) { stream = reply.stream(); });
  }

  // Sends the request and returns once the response is there. No test has pushed a body byte by
  // then, so the request has to complete on the head alone.
  HttpResponse open(HttpOptions options = {}) {
    // Set after the caller's options are taken, so a test can pass a token or timeout without
    // naming the response type.
    options.responseType = ResponseType::stream;
    HttpResponse response = runUntilDone(client.get("/events", std::move(options)));
    // These are `EXPECT`s because a fatal `ASSERT` returns without a value, which a function that
    // returns a response cannot do.
    EXPECT_TRUE(response.stream);
    EXPECT_TRUE(stream);
    return response;
  }

  FakeService service;
  // Must stay below `service`: members are initialized in declaration order, and this initializer
  // asks the service for its address.
  HttpClient client{{.baseUrl = service.baseUrl()}};
  std::shared_ptr<FakeStream> stream;
};

TEST_F(HttpStreamTest, chunksCutAtAwkwardPlacesGiveExactlyTheLines) {
  // The first line is cut after its CR. The LF that opens the second chunk belongs to the same
  // break, so no empty line may appear between `event:` and `data:`. The letter after `Gr` is
  // `\xc3` from one chunk and `\xbc` from the next.
  const std::vector<std::string> chunks = {
      "event: transcript_chunk\r",        // CR LF split across chunks
      "\ndata: {\"text\":\"Gr\xc3",       // inside a UTF-8 sequence
      "\xbc\xc3\x9f \xe2\x82",            // and again, three-byte sequence
      "\xac\"}\r\n\r",                    // empty line's CR here, its LF next
      "\nid: 41\rdata: {}\r\r",           // lone CRs
      ": comment\n\nevent: heartbeat\n",  //
      "data: {\"last\":true}",            // last line ends only with the stream
  };
  std::uint64_t received = 0;
  // The callback's first argument is compared with the sum of all chunks pushed so far, so it has
  // to be a running total and not the size of the last read.
  HttpResponse response = open({.onReceiveProgress = [&](std::uint64_t bytes, auto) { received = bytes; }});
  auto collector = collectLines(response.stream);
  std::uint64_t sent = 0;
  for (const auto& chunk : chunks) {
    stream->push(chunk);
    sent += chunk.size();
    // One chunk at a time, so that the client reads each cut as it is.
    ASSERT_TRUE(runMainLoopUntil([&] { return received == sent; }));
  }
  stream->end();
  // Waits for either outcome, so an unexpected error ends the wait at once and the next line can
  // print its message.
  ASSERT_TRUE(runMainLoopUntil([&] { return collector->ended || collector->error; }));
  ASSERT_FALSE(collector->error) << collector->error->message();
  const std::vector<std::string> expected = {"event: transcript_chunk",
                                             "data: {\"text\":\"Gr\xc3\xbc\xc3\x9f \xe2\x82\xac\"}",
                                             "",
                                             "id: 41",
                                             "data: {}",
                                             "",
                                             ": comment",
                                             "",
                                             "event: heartbeat",
                                             "data: {\"last\":true}"};
  EXPECT_EQ(collector->lines, expected);
}

TEST_F(HttpStreamTest, anIdleStreamFailsWithReceiveTimeout) {
  // In place before the request is opened, so that the idle period is measured on the clock the
  // test moves.
  velmora::testing::FakeTime clock;
  HttpResponse response = open({.idleTimeout = 5s});
  auto collector = collectLines(response.stream);
  stream->pushEvent("heartbeat", nlohmann::json::object());
  // One event gives three lines: `event:`, `data:` and the empty one. Waiting for them makes sure
  // the bytes have arrived before time moves on.
  ASSERT_TRUE(runMainLoopUntil([&] { return collector->lines.size() == 3; }));
  clock.advance(4s);
  stream->push("data: still here\n");
  ASSERT_TRUE(runMainLoopUntil([&] { return collector->lines.size() == 4; }));
  clock.advance(4s);  // 4 s since the last bytes: still fine
  EXPECT_FALSE(collector->error);
  // Nine seconds in all, but five since the push at 4 s. The failure comes from the gap between
  // bytes, not from the age of the stream.
  clock.advance(1s);
  ASSERT_TRUE(runMainLoopUntil([&] { return collector->error.has_value(); }));
  EXPECT_EQ(collector->error->kind(), HttpErrorKind::receiveTimeout);
  // The service sees the abort a little later than the reader sees its error, hence a second wait.
  EXPECT_TRUE(runMainLoopUntil([&] { return service.abortedCount() == 1; }));
}

TEST_F(HttpStreamTest, withoutAnIdleTimeoutAStreamMayBeSilent) {
  velmora::testing::FakeTime clock;
  HttpResponse response = open();  // the client's 60 s receive timeout covers the head only
  auto collector = collectLines(response.stream);
  // Ten minutes is ten times the client's receive timeout, so a timeout that still ran over the
  // body would have fired.
  clock.advance(10min);
  stream->push("late\n");
  ASSERT_TRUE(runMainLoopUntil([&] { return collector->lines.size() == 1; }));
  EXPECT_FALSE(collector->error);
}

TEST_F(HttpStreamTest, cancellingTheRequestTokenEndsAPendingRead) {
  CancelToken token;
  HttpResponse response = open({.cancelToken = token});
  auto collector = collectLines(response.stream);
  // Lets the collector run until it is suspended in `nextLine()`. Without this the token could be
  // cancelled before any read was pending, which is the case of the next test.
  velmora::testing::drainMainLoop();
  token.cancel();
  ASSERT_TRUE(runMainLoopUntil([&] { return collector->error.has_value(); }));
  EXPECT_EQ(collector->error->kind(), HttpErrorKind::cancelled);
  EXPECT_TRUE(runMainLoopUntil([&] { return service.abortedCount() == 1; }));
}

TEST_F(HttpStreamTest, cancellingTheRequestTokenBetweenReadsIsNotTheEndOfTheBody) {
  CancelToken token;
  HttpResponse response = open({.cancelToken = token});
  stream->push("one\n");
  EXPECT_EQ(runUntilDone(response.stream->nextLine()), "one");
  token.cancel();
  // A plain `try` is used so that the kind can be checked. A read that returned normally, even
  // with `nullopt`, reaches the `ADD_FAILURE`.
  try {
    runUntilDone(response.stream->nextLine());
    ADD_FAILURE() << "a cancelled stream must not read as one that ended";
  } catch (const HttpError& error) {
    EXPECT_EQ(error.kind(), HttpErrorKind::cancelled);
  }
  EXPECT_TRUE(runMainLoopUntil([&] { return service.abortedCount() == 1; }));
}

TEST_F(HttpStreamTest, droppingTheStreamClosesTheConnection) {
  HttpResponse response = open();
  stream->push("one\n");
  EXPECT_EQ(runUntilDone(response.stream->nextLine()), "one");
  // Drops the client's end, the only reference this test holds. The fixture's `stream` is the
  // service's end and lives on to report the closing.
  response.stream.reset();
  EXPECT_TRUE(runMainLoopUntil([&] { return service.abortedCount() == 1; }));
  EXPECT_FALSE(stream->open());
}

TEST_F(HttpStreamTest, afterCloseAHalfReceivedLineIsNotGivenOut) {
  HttpResponse response = open();
  stream->push("one\ntw");
  EXPECT_EQ(runUntilDone(response.stream->nextLine()), "one");
  // Unlike `end()` from the service, which gives out an unterminated last line, `close()` discards
  // it: `tw` may be a fragment.
  response.stream->close();
  EXPECT_EQ(runUntilDone(response.stream->nextLine()), std::nullopt);
}

TEST_F(HttpStreamTest, theEndOfTheBodyEndsTheLines) {
  HttpResponse response = open();
  stream->push("a\nb");
  stream->end();
  EXPECT_EQ(runUntilDone(response.stream->nextLine()), "a");
  EXPECT_EQ(runUntilDone(response.stream->nextLine()), "b");
  EXPECT_EQ(runUntilDone(response.stream->nextLine()), std::nullopt);
  // Reading past the end is allowed and keeps giving `nullopt`.
  EXPECT_EQ(runUntilDone(response.stream->nextLine()), std::nullopt);
  EXPECT_TRUE(response.stream->finished());
}

TEST_F(HttpStreamTest, malformedUtf8OnTheWireFailsTheStream) {
  HttpResponse response = open();
  // `\xff` can never occur in UTF-8. The good line before it is still given out, and the failure
  // is raised by the read that would need the bad line.
  stream->push("ok\n\xff\xfe\n");
  EXPECT_EQ(runUntilDone(response.stream->nextLine()), "ok");
  try {
    runUntilDone(response.stream->nextLine());
    ADD_FAILURE() << "malformed input must fail";
  } catch (const HttpError& error) {
    EXPECT_EQ(error.kind(), HttpErrorKind::unknown);
  }
  EXPECT_TRUE(response.stream->finished());
}

TEST_F(HttpStreamTest, anEndlessLineFailsAsTooLongNotAsMalformed) {
  const std::string limit = std::to_string(LineSplitter::kDefaultMaxLineLength);
  struct Case {
    const char* name;
    std::string tail;  // after a line of exactly the limit's length
  };
  const std::vector<Case> cases = {{"text", "x"}, {"bytes that are not UTF-8", "\xff\xfe"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HttpResponse response = open();
    stream->push("first\n");
    const std::string piece(64 * 1024, 'x');
    // Stops at the first multiple of 64 KiB that reaches the limit, so the line has exactly the
    // limit's length only while the limit is such a multiple.
    for (std::size_t sent = 0; sent < LineSplitter::kDefaultMaxLineLength; sent += piece.size()) {
      stream->push(piece);
    }
    // The line is full to the last byte here, so even the single `x` goes past the limit.
    stream->push(c.tail);
    EXPECT_EQ(runUntilDone(response.stream->nextLine()), "first");
    try {
      runUntilDone(response.stream->nextLine());
      ADD_FAILURE() << "an endless line must fail";
    } catch (const HttpError& error) {
      EXPECT_EQ(error.kind(), HttpErrorKind::unknown);
      EXPECT_EQ(error.message(), "The streamed line is longer than " + limit + " bytes");
    }
    EXPECT_TRUE(response.stream->finished());
    // Checked before the next case calls `open()`, which replaces `stream` with that of the new
    // request.
    EXPECT_TRUE(runMainLoopUntil([&] { return !stream->open(); }));
  }
}

TEST_F(HttpStreamTest, aRefusedStatusIsABadResponseWithoutAStream) {
  // Takes the place of the handler from `SetUp`, which would answer with a stream.
  service.onGet("/events", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"code", "unauthorized"}}, 401);
  });
  try {
    // Calls the client directly, since `open()` expects a stream to come back.
    runUntilDone(client.get("/events", {.responseType = ResponseType::stream}));
    ADD_FAILURE() << "a 401 must fail";
  } catch (const HttpError& error) {
    EXPECT_EQ(error.kind(), HttpErrorKind::badResponse);
    EXPECT_EQ(error.statusCode(), 401);
    // The body of a refused response is read whole and can be parsed as JSON, although the request
    // asked for a stream.
    EXPECT_EQ(error.response()->json()["code"], "unauthorized");
    EXPECT_FALSE(error.response()->stream);
  }
}

}  // namespace
}  // namespace velmora::engine::http
