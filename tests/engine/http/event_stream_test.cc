// Server-sent events: the format line by line, and events read off a real streamed response with the last
// event id kept for the next connection.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/async/spawn.h"
#include "engine/http/event_stream_parser.h"
#include "engine/http/event_stream_reader.h"
#include "engine/http/http_client.h"
#include "tests/support/fake_service/fake_service.h"
#include "tests/support/run_until_done.h"

namespace velmora::engine::http {
namespace {

using testing::FakeReply;
using testing::FakeService;
using testing::FakeStream;
using testing::RecordedRequest;
using velmora::testing::runMainLoopUntil;
using velmora::testing::runUntilDone;

// Feeds lines and describes what came out: "type|data|id" per event.
std::vector<std::string> parse(const std::vector<std::string>& lines, EventStreamParser& parser) {
  std::vector<std::string> events;
  for (const std::string& line : lines) {
    // feed returns an event only for the line that completes one, the blank line. The parser
    // belongs to the caller, so its last id and any unfinished data carry over to the next call.
    if (auto event = parser.feed(line)) events.push_back(event->type + "|" + event->data + "|" + event->id);
  }
  return events;
}

TEST(EventStreamParser, ReadsTheFormat) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::vector<std::string> events;
    // Read from the parser after all lines, since an id counts even when its own event is not
    // dispatched.
    std::string lastId;
  };
  // Data lines are joined by a newline after one leading space is dropped from each: "data:
  // {\"a\":" and "data:  1}" give "{\"a\":\n 1}". Without an event field the type is "message".
  // The NUL case passes the length 7 so that the string keeps the NUL and the x; without it the
  // literal would end after "id: 6", a valid id.
  const std::vector<Case> cases = {
      {"a plain message", {"data: hello", ""}, {"message|hello|"}, ""},
      {"type, id and data over several lines",
       {"event: call.started", "id: 7", "data: {\"a\":", "data:  1}", ""},
       {"call.started|{\"a\":\n 1}|7"},
       "7"},
      {"comments and unknown fields are ignored",
       {": keep-alive", "foo: bar", "data:x", ":", ""},
       {"message|x|"},
       ""},
      {"a field without a colon has an empty value", {"data", "data", ""}, {"message|\n|"}, ""},
      {"only one space is dropped", {"data:   spaced", ""}, {"message|  spaced|"}, ""},
      {"an event without data is not dispatched but its id counts",
       {"id: 3", "event: ping", "", "data: a", ""},
       {"message|a|3"},
       "3"},
      {"the id is kept across events until set again",
       {"id: 1", "data: a", "", "data: b", "", "id:", "data: c", ""},
       {"message|a|1", "message|b|1", "message|c|"},
       ""},
      {"an id with a NUL is ignored",
       {"id: 5", "data: a", "", std::string("id: 6\0x", 7), "data: b", ""},
       {"message|a|5", "message|b|5"},
       "5"},
      {"a byte-order mark before the first line is dropped",
       {"\xEF\xBB\xBF"
        "data: a",
        ""},
       {"message|a|"},
       ""},
      {"an unfinished event at the end is dropped", {"data: a", "", "data: cut"}, {"message|a|"}, ""},
      {"blank lines alone dispatch nothing", {"", "", ""}, {}, ""},
  };
  for (const Case& c : cases) {
    EventStreamParser parser;
    EXPECT_EQ(parse(c.lines, parser), c.events) << c.name;
    EXPECT_EQ(parser.lastEventId(), c.lastId) << c.name;
  }
}

TEST(EventStreamParser, RetryTakesOnlyDigitsAndTheSizeOfAnEventIsBounded) {
  // Starts with the id 41 and a limit of 16, small enough for two short data lines to pass it.
  EventStreamParser parser("41", 16);
  EXPECT_EQ(parser.lastEventId(), "41") << "resumes from the id it was given";
  // Only the first value is all digits and fits a 64-bit count. The three after it must leave 2500
  // in place rather than reset it.
  for (const char* line : {"retry: 2500", "retry: 12x", "retry: -5", "retry: 99999999999999999999"}) {
    (void)parser.feed(line);
  }
  EXPECT_EQ(parser.retry(), std::chrono::milliseconds(2500));
  (void)parser.feed("data: 0123456789");
  // The line before brought 10 characters, which fit into 16; 10 more for the same event make at
  // least 20.
  EXPECT_THROW((void)parser.feed("data: 0123456789"), EventStreamError);
  // The new event has no id of its own, so it carries 41: the error drops the event's data but not
  // the last id.
  EXPECT_EQ(parse({"data: ok", ""}, parser), std::vector<std::string>{"message|ok|41"})
      << "the oversized event is dropped, the stream after it still parses";
}

// The handler runs for each GET of /events. It notes the id the client sent and leaves the open
// stream in a member, through which the test then plays the server.
class EventStreamReading : public ::testing::Test {
 protected:
  void SetUp() override {
    service.onGet("/events", [this](const RecordedRequest& request, FakeReply& reply) {
      lastEventIdHeader = request.headers.get("Last-Event-ID").value_or("");
      stream = reply.stream();
    });
  }

  // Returns while the body is still open, because the response type is stream; the events are
  // pushed later. An empty id sends no Last-Event-ID header at all.
  std::shared_ptr<HttpBodyStream> open(const std::string& lastId) {
    HttpOptions options;
    options.responseType = ResponseType::stream;
    if (!lastId.empty()) options.headers.set("Last-Event-ID", lastId);
    HttpResponse response = runUntilDone(client.get("/events", std::move(options)));
    return response.stream;
  }

  // The service has to be declared before the client, whose initializer asks it for its base URL.
  FakeService service;
  HttpClient client{{.baseUrl = service.baseUrl()}};
  std::shared_ptr<FakeStream> stream;
  std::string lastEventIdHeader;
};

TEST_F(EventStreamReading, ReadsEventsAcrossChunksAndResumesFromTheLastId) {
  auto reader = std::make_shared<EventStreamReader>(open(""));
  std::vector<ServerSentEvent> got;
  bool ended = false;
  // The coroutine lambda takes parameters instead of captures: parameters live in the coroutine's
  // frame, while captures would die with the temporary lambda at its first suspension. The two
  // references point to locals of the test, which waits for the end of the loop.
  spawn(
      [](std::shared_ptr<EventStreamReader> events, std::vector<ServerSentEvent>& out,
         bool& end) -> Task<void> {
        while (auto event = co_await events->next()) out.push_back(*event);
        end = true;
      }(reader, got, ended),
      "read events");
  ASSERT_TRUE(runMainLoopUntil([&] { return stream != nullptr; }));
  // The chunks are cut where a reader could slip: inside the event's name, so "job.upd" and "ated"
  // must join, and right after a CR, before it is known whether an LF follows. The leading comment
  // with its blank line yields no event, hence two events in all.
  stream->push(": hello\r\n\r\nevent: job.upd");
  stream->push("ated\r\nid: 12\r\ndata: {\"id\":\"J-1\"}\r\n\r");
  stream->pushEvent("call.ended", {{"callId", "C-9"}}, "13");
  ASSERT_TRUE(runMainLoopUntil([&] { return got.size() == 2; }));
  EXPECT_EQ(got[0], (ServerSentEvent{"job.updated", "{\"id\":\"J-1\"}", "12"}));
  EXPECT_EQ(got[1].type, "call.ended");
  EXPECT_EQ(reader->lastEventId(), "13");
  stream->end();
  ASSERT_TRUE(runMainLoopUntil([&] { return ended; }));

  stream = nullptr;
  // The id is handed over twice: to the request, so that the server can resume after 13, and to
  // the reader, which must report it before any event has arrived.
  EventStreamReader again(open(reader->lastEventId()), reader->lastEventId());
  EXPECT_EQ(lastEventIdHeader, "13");
  EXPECT_EQ(again.lastEventId(), "13");
}

}  // namespace
}  // namespace velmora::engine::http
