// The service's live event format, line by line: which groups of lines become events, with which name, id and
// data, what the last event id becomes, and the bounds that keep a peer from making us buffer without end.
#include "clientcore/core/events/sse_line_parser.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace velmora {
namespace {

// What a run of lines leaves behind: the events completed, in order, and the resume id as it stood
// after the last line.
struct Parsed {
  std::vector<SSEWireEvent> events;
  // Both input and output: it starts as the caller's id and is overwritten by id lines, even those
  // of events that are never dispatched.
  std::optional<std::string> lastEventId;
};

// Feeds every line to one parser, so state carries from line to line as on a real stream. Nothing
// is flushed at the end: an event still open after the last line is missing from the result,
// though its id is already in lastEventId.
Parsed parse(const std::vector<std::string>& lines, std::optional<std::string> lastEventId = std::nullopt) {
  SSELineParser parser;
  Parsed out{{}, std::move(lastEventId)};
  for (const std::string& line : lines) {
    // feed hands back an event only on the empty line that completes one. The id goes through the
    // reference instead, so it can change on a line that returns nothing.
    if (auto event = parser.feed(line, out.lastEventId)) out.events.push_back(*event);
  }
  return out;
}

struct ParseCase {
  const char* name;
  std::vector<std::string> lines;
  // An event's id is nullopt when its own lines held none. It is not filled from lastEventId:
  // after a dropped event with "id: 8", the next event has no id while lastEventId is "8".
  std::vector<SSEWireEvent> events;
  std::optional<std::string> lastEventId;
};

TEST(SSELineParser, groupsLinesIntoEventsTheWayTheServiceWritesThem) {
  const std::vector<ParseCase> cases = {
      {"one event",
       {"event: job_status", "id: 7", "data: {\"a\":1}", ""},
       {{"job_status", "7", "{\"a\":1}"}},
       "7"},
      {"the halves of one object on two data lines are joined without a separator",
       {"event: transcript_chunk", "data: {\"text\":\"hel", "data: lo\"}", ""},
       {{"transcript_chunk", std::nullopt, "{\"text\":\"hello\"}"}},
       std::nullopt},
      {"values lose their surrounding white space, every line separately",
       {"event: \t heartbeat  ", "id:  12 ", "data:   {\"k\":  ", "data:\t\"v\"}   ", ""},
       {{"heartbeat", "12", "{\"k\":\"v\"}"}},
       "12"},
      {"values need no space after the colon",
       {"event:x", "data:{}", ""},
       {{"x", std::nullopt, "{}"}},
       std::nullopt},
      {"an event without a name is dropped, its id still counts",
       {"id: 8", "data: {\"a\":1}", "", "event: next", "data: {}", ""},
       {{"next", std::nullopt, "{}"}},
       "8"},
      {"an event without data is dropped, its id still counts", {"event: x", "id: 9", ""}, {}, "9"},
      {"data lines of white space only leave the data empty", {"event: x", "data:   ", ""}, {}, std::nullopt},
      {"comments, retry, unknown fields and fields without a colon are ignored",
       {": keep-alive", "retry: 1000", "foo: bar", "event", "data", "event: x", ":", "data: {}", ""},
       {{"x", std::nullopt, "{}"}},
       std::nullopt},
      {"the last event line wins",
       {"event: a", "event: b", "data: {}", ""},
       {{"b", std::nullopt, "{}"}},
       std::nullopt},
      {"an id line sets the last id at once, before its event is complete",
       {"event: x", "id: 3", "data: {}"},
       {},
       "3"},
      {"an event whose closing empty line never comes is not dispatched",
       {"event: x", "data: {}", "event: y", "data: {}"},
       {},
       std::nullopt},
      {"each event starts empty: name, id and data do not carry over",
       {"event: a", "id: 1", "data: {\"n\":1}", "", "data: {\"n\":2}", ""},
       {{"a", "1", "{\"n\":1}"}},
       "1"},
      {"a byte-order mark before the first line is dropped",
       {"\xEF\xBB\xBF"
        "event: x",
        "data: {}", ""},
       {{"x", std::nullopt, "{}"}},
       std::nullopt},
      {"an empty name is still a name (an unknown event)",
       {"event:", "data: {}", ""},
       {{"", std::nullopt, "{}"}},
       std::nullopt},
  };
  // Each case gets a fresh parser and no starting id, so an expected nullopt means that no id line
  // was seen.
  for (const ParseCase& c : cases) {
    const Parsed got = parse(c.lines);
    EXPECT_EQ(got.events, c.events) << c.name;
    EXPECT_EQ(got.lastEventId, c.lastEventId) << c.name;
  }
}

TEST(SSELineParser, keepsTheCallersLastIdUntilTheStreamNamesAnother) {
  EXPECT_EQ(parse({"event: x", "data: {}", ""}, "41").lastEventId, "41");
  EXPECT_EQ(parse({"id: 42"}, "41").lastEventId, "42");
  // An empty string is not nullopt here: the id is still set, and "41" is gone.
  EXPECT_EQ(parse({"id:"}, "41").lastEventId, "") << "an empty id line replaces the id with an empty one";
}

TEST(SSELineParser, refusesNamesIdsAndDataPastTheirBoundsAndReadsOnAfterwards) {
  // The lines in `before` must all be accepted without completing an event; `refused` is the one
  // line that must throw.
  struct Bound {
    const char* name;
    std::vector<std::string> before;
    std::string refused;
  };
  // Two bytes short of the bound, so that "ab" fills it exactly and the single "c" that follows
  // goes one byte over. This shows that the sum over all data lines is limited, not each line.
  const std::string fullData(SSELineParser::kMaxDataBytes - 2, 'x');
  const std::vector<Bound> bounds = {
      {"name", {}, "event: " + std::string(SSELineParser::kMaxNameBytes + 1, 'n')},
      {"id", {}, "id: " + std::string(SSELineParser::kMaxIdBytes + 1, '1')},
      {"data over several lines", {"event: x", "data: " + fullData, "data: ab"}, "data: c"},
  };
  for (const Bound& b : bounds) {
    SSELineParser parser;
    std::optional<std::string> lastId = "kept";
    for (const std::string& line : b.before) EXPECT_EQ(parser.feed(line, lastId), std::nullopt) << b.name;
    EXPECT_THROW((void)parser.feed(b.refused, lastId), SSEStreamError) << b.name;
    // An id that is too long must be refused before it is stored, or the next resume would send
    // it.
    EXPECT_EQ(lastId, "kept") << b.name;
    // In the data case a name and a full load of data were already held when the line threw, so
    // this empty line would dispatch a truncated event if they had survived.
    EXPECT_EQ(parser.feed("", lastId), std::nullopt) << b.name << ": the refused event is dropped whole";
    std::vector<SSEWireEvent> after;
    for (const char* line : {"event: ok", "data: {}", ""}) {
      if (auto event = parser.feed(line, lastId)) after.push_back(*event);
    }
    // The exact match also shows that no name, id or data from the refused event leaked into this
    // one.
    EXPECT_EQ(after, (std::vector<SSEWireEvent>{{"ok", std::nullopt, "{}"}})) << b.name;
  }
  SSELineParser parser;
  std::optional<std::string> lastId;
  // The bound counts the value only: "data: " in front of it does not use up any of it.
  const std::string exactlyFull(SSELineParser::kMaxDataBytes, 'y');
  (void)parser.feed("event: big", lastId);
  (void)parser.feed("data: " + exactlyFull, lastId);
  const std::optional<SSEWireEvent> big = parser.feed("", lastId);
  // Stops the test here on failure, since the next line dereferences the optional.
  ASSERT_TRUE(big.has_value()) << "data of exactly the bound is accepted";
  EXPECT_EQ(big->data.size(), SSELineParser::kMaxDataBytes);
}

TEST(SSELineParser, resetForgetsAHalfReadEvent) {
  SSELineParser parser;
  std::optional<std::string> lastId;
  (void)parser.feed("event: half", lastId);
  (void)parser.feed("data: {\"a\":", lastId);
  parser.reset();
  (void)parser.feed("data: {}", lastId);
  // The data after the reset has no event line of its own, so it can only be dispatched if "half"
  // is still held.
  EXPECT_EQ(parser.feed("", lastId), std::nullopt) << "the name of the forgotten event stayed";
}

}  // namespace
}  // namespace velmora
