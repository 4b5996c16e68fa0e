// The line splitter under every way a peer can cut a stream into chunks.
#include "engine/http/line_splitter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora::engine::http {
namespace {

// Takes the finished lines out after each chunk, as a reader of a live stream would, and once more
// after `finish()`. An unterminated last line only comes out in that second round.
std::vector<std::string> split(const std::vector<std::string>& chunks) {
  LineSplitter splitter;
  std::vector<std::string> lines;
  for (const auto& chunk : chunks) {
    splitter.feed(chunk);
    while (auto line = splitter.next()) lines.push_back(*line);
  }
  splitter.finish();
  while (auto line = splitter.next()) lines.push_back(*line);
  return lines;
}

TEST(LineSplitter, splitsAtEveryTerminatorWhereverTheChunksEnd) {
  struct Case {
    const char* name;
    std::vector<std::string> chunks;
    std::vector<std::string> lines;
  };
  // A CR ends its line at once, and an LF right after it is swallowed even when it opens the next
  // chunk. So `a\r` and `\nb\n` give two lines, while `a\r` and `\rb\n` give three.
  const std::vector<Case> cases = {
      {"LF", {"a\nb\n"}, {"a", "b"}},
      {"CRLF", {"a\r\nb\r\n"}, {"a", "b"}},
      {"lone CR", {"a\rb\r"}, {"a", "b"}},
      {"CRLF split between chunks is one break", {"a\r", "\nb\n"}, {"a", "b"}},
      {"CR then CR is an empty line", {"a\r", "\rb\n"}, {"a", "", "b"}},
      {"LF CR is two breaks", {"a\n\rb\n"}, {"a", "", "b"}},
      {"empty lines end events", {"data: x\n\nid: 1\r\n\r\n"}, {"data: x", "", "id: 1", ""}},
      {"a line across many chunks", {"da", "ta", ": ", "x", "\n"}, {"data: x"}},
      {"UTF-8 split inside a sequence", {"caf\xc3", "\xa9 \xe2\x82", "\xac\n"}, {"caf\xc3\xa9 \xe2\x82\xac"}},
      {"a four-byte sequence byte by byte", {"\xf0", "\x9f", "\x98", "\x80", "\n"}, {"\xf0\x9f\x98\x80"}},
      {"last line without terminator", {"a\nlast"}, {"a", "last"}},
      {"a CR at the very end", {"a\r"}, {"a"}},
      {"empty chunks change nothing", {"", "a", "", "\r", "", "\n", ""}, {"a"}},
      {"no data", {}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(split(c.chunks), c.lines) << c.name;
  }
}

TEST(LineSplitter, everyCutOfAnEventStreamGivesTheSameLines) {
  const std::string stream =
      "event: call\r\ndata: {\"n\":\"J\xc3\xbcrgen\"}\r\n\r\n:c\rid: 7\n\ndata: \xe2\x82\xac\r";
  const std::vector<std::string> expected = {
      "event: call", "data: {\"n\":\"J\xc3\xbcrgen\"}", "", ":c", "id: 7", "", "data: \xe2\x82\xac"};
  // Tries each position for the first cut, both ends included, and moves the second cut from there
  // in steps of three. Equal cuts leave the middle chunk empty.
  for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
    for (std::size_t second = cut; second <= stream.size(); second += 3) {
      EXPECT_EQ(split({stream.substr(0, cut), stream.substr(cut, second - cut), stream.substr(second)}),
                expected)
          << "cuts at " << cut << " and " << second;
    }
  }
}

TEST(LineSplitter, refusesMalformedUtf8AndEndlessLines) {
  // A byte that never occurs in UTF-8, a sequence broken off by the line end, an overlong form, a
  // NUL and a surrogate. The NUL needs the explicit length, as the literal would otherwise stop
  // there.
  const std::vector<std::string> malformed = {"\xff\n", "a\xc3\n", "\xc0\xaf\n", std::string("a\0b\n", 4),
                                              "\xed\xa0\x80\n"};
  for (const auto& text : malformed) {
    LineSplitter splitter;
    EXPECT_THROW(splitter.feed(text), MalformedLineError);
  }
  LineSplitter unfinished;
  // Without a terminator the line may still be completed by a later chunk, so the cut sequence is
  // an error only at `finish()`.
  unfinished.feed("ok\xe2\x82");
  EXPECT_THROW(unfinished.finish(), MalformedLineError);

  // A line may have exactly the limit's length, and its terminator does not count: 8 bytes pass, 9
  // do not.
  LineSplitter bounded(8);
  bounded.feed("12345678\n");
  EXPECT_EQ(bounded.next(), "12345678");
  EXPECT_THROW(bounded.feed("123456789"), std::runtime_error);
}

TEST(LineSplitter, aLinePastTheLimitIsTooLongWhateverItsBytes) {
  struct Case {
    const char* name;
    std::vector<std::string> chunks;
  };
  // Bytes that are not UTF-8 at all, or a sequence cut at the limit, must still read as "too long": the line
  // is refused before it is complete, so it is never checked as text.
  const std::vector<Case> cases = {
      {"one chunk", {"123456789"}},
      {"many small chunks", {"1234", "5678", "9"}},
      {"binary garbage", {"\xff\xfe\xfd\xfc\xfb\xfa\xf9\xf8\xf7"}},
      {"a UTF-8 sequence across the limit", {"1234567\xe2", "\x82\xac"}},
      {"after a good line", {"ok\n123", "456789\n"}},
  };
  for (const Case& c : cases) {
    LineSplitter splitter(8);
    try {
      for (const auto& chunk : c.chunks) splitter.feed(chunk);
      ADD_FAILURE() << c.name << ": no failure";
    } catch (const LineTooLongError& error) {
      EXPECT_EQ(error.limit(), 8u) << c.name;
      EXPECT_STREQ(error.what(), "The streamed line is longer than 8 bytes") << c.name;
    } catch (const std::exception& error) {
      ADD_FAILURE() << c.name << ": " << error.what();
    }
  }
}

TEST(LineSplitter, anEndlessLineFailsAtTheLimitNotAtTheEnd) {
  // Fed a piece at a time the way a body stream does: the failure comes with the first piece past the limit,
  // however much more the peer would send.
  LineSplitter splitter(64 * 1024);
  // Four pieces of 16 KiB fill the 64 KiB exactly. The fifth throws inside `feed`, before its size
  // is added to `fed`.
  const std::string piece(16 * 1024, 'x');
  std::size_t fed = 0;
  try {
    // The upper bound ends the test if nothing is ever refused.
    for (int i = 0; i < 1000; ++i) {
      splitter.feed(piece);
      fed += piece.size();
    }
    ADD_FAILURE() << "an endless line was buffered";
  } catch (const LineTooLongError&) {
  }
  EXPECT_EQ(fed, 64u * 1024);
}

}  // namespace
}  // namespace velmora::engine::http
