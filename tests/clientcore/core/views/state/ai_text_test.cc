// The limit on text sent to the AI (code points, cuts at whole grapheme clusters, the counter) and the one
// mapping of a failed AI text request to its message and hints.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/core/views/state/ai_text_failure.h"
#include "clientcore/core/views/state/ai_text_input.h"
#include "engine/http/http_error.h"

namespace velmora::testing {
namespace {

using nlohmann::json;

// Checks the text helpers and the failure mapping as plain calls, with no service or main loop.
// The limit tests feed strings of known code point counts to the length, cut and formatter
// helpers, and the counter test probes both sides of its thresholds. The failure test builds
// errors by hand, runs them through one table into AiTextFailure::of and compares message, kind
// and three flags. The English catalogue returned here serves the counter and the failure table.
const AppLocalizations& english() {
  // Static storage keeps the catalogue alive after the return, so the reference handed out, and
  // the pointer FormatScope takes from it, stay valid.
  static const auto texts = i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
  return *texts;
}

std::string repeat(const std::string& piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

const std::string kEmoji = "\xF0\x9F\x98\x80";  // one code point, two UTF-16 units
// A family: four people joined by three zero-width joiners, seven code points, one cluster.
const std::string kFamily =
    "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7\xE2\x80\x8D\xF0\x9F\x91\xA6";

TEST(AiTextInput, CountsCodePointsAndCutsAtWholeClusters) {
  EXPECT_EQ(chatInputLength(""), 0u);
  EXPECT_EQ(chatInputLength("h\xC3\xA9llo"), 5u);
  EXPECT_EQ(chatInputLength(kFamily), 7u);

  const CodePointLimitFormatter limit;
  const std::string full = repeat(kEmoji, 4000);
  // The text is 16,000 bytes and 8,000 UTF-16 units, so a limit counted in either would cut it
  // here.
  EXPECT_EQ(limit("", full), full) << "4000 emoji are within the limit";
  EXPECT_EQ(limit(full, full + kEmoji), full) << "the 4001st changes nothing";
  const std::string almost = repeat("a", 3999);
  // 3,999 + 2 is 4,001, so one of the two new letters still fits; the formatter keeps what it can
  // instead of going back to the old text.
  EXPECT_EQ(limit(almost, almost + "bc"), almost + "b") << "an edit past the limit is cut";

  const std::string pasted = repeat("x", 4100);
  EXPECT_EQ(limit("", pasted), repeat("x", 4000));
  // A family emoji straddling the limit is dropped whole.
  const std::string straddle = repeat("x", 3996) + kFamily + "y";
  // 3,996 + 7 + 1 is 4,004 code points. A cut at exactly 4,000 would split the family after its
  // fourth code point, so the cut moves back to 3,996, and the y behind the family goes too.
  EXPECT_EQ(limit("", straddle), repeat("x", 3996));
  EXPECT_EQ(chatInputLength(cutToCodePointLimit(straddle)), 3996u);
}

TEST(AiTextInput, TheCounterShowsFromTwoHundredBeforeTheLimit) {
  const i18n::FormatScope scope{.locale = i18n::parseLocaleTag("en"), .catalog = &english()};
  // 3,799 leaves 201 characters, one more than the counter waits for, so the optional is empty.
  EXPECT_FALSE(aiTextCounter(scope, 3799));
  const std::optional<AiTextCounter> shown = aiTextCounter(scope, 3800);
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->text, "3,800/4,000");
  EXPECT_FALSE(shown->atLimit);
  EXPECT_EQ(shown->remaining, 200u);
  EXPECT_TRUE(aiTextCounter(scope, 4000)->atLimit);
  // Ten over: the remainder stops at zero instead of turning negative or wrapping round.
  EXPECT_EQ(aiTextCounter(scope, 4010)->remaining, 0u) << "a composition past the limit";
}

// Wraps a refused response in an exception_ptr without throwing, the form AiTextFailure::of takes.
// The replayed flag adds a header that changes how a retry answered with funds_reserved is read.
std::exception_ptr answer(int status, json body, bool replayed = false) {
  engine::http::HttpResponse response;
  response.statusCode = status;
  response.data = std::move(body);
  if (replayed) response.headers.set("idempotency-replayed", "true");
  return std::make_exception_ptr(engine::http::HttpError(engine::http::HttpErrorKind::badResponse, "refused",
                                                         engine::http::HttpRequest{}, std::move(response)));
}

TEST(AiTextFailureOf, EveryFailureLandsInOneCase) {
  const AppLocalizations& t = english();
  const std::string fallback = t.aiChatErrorFailedToGetResponse();
  const std::exception_ptr network = std::make_exception_ptr(engine::http::HttpError(
      engine::http::HttpErrorKind::connectionError, "refused", engine::http::HttpRequest{}));
  // Rows are filled by position and the last three fields are all bool, so swapping two of them
  // would still compile.
  struct Case {
    const char* name;
    std::exception_ptr error;
    bool retrying;
    std::string message;
    AiTextFailureKind kind;
    bool needsCredits, reuseRequestId, retryRepeatsNothing;
  };
  // The funds_reserved rows give one code three readings: a first attempt is busy, a retry is
  // still running and keeps its request id, and a retry whose reply has the replayed header is
  // busy again. In the too-long rows max_characters sets the limit when it is a usable number, as
  // with 2000; 0 and the string "9" both give 4,000.
  const Case cases[] = {
      {"network", network, false, fallback, AiTextFailureKind::other, false, true, true},
      {"not http", std::make_exception_ptr(std::runtime_error("x")), false, fallback,
       AiTextFailureKind::other, false, false, false},
      {"too long", answer(400, {{"code", "MESSAGE_TOO_LONG"}, {"max_characters", 2000}}), false,
       t.aiTextTooLong(2000), AiTextFailureKind::tooLong, false, false, false},
      {"too long, no limit", answer(400, {{"code", "QUESTION_TOO_LONG"}, {"max_characters", 0}}), false,
       t.aiTextTooLong(4000), AiTextFailureKind::tooLong, false, false, false},
      {"too long, text limit", answer(400, {{"code", "MESSAGE_TOO_LONG"}, {"max_characters", "9"}}), false,
       "This is too long to send. Shorten it to 4,000 characters or fewer.", AiTextFailureKind::tooLong,
       false, false, false},
      {"chat gone", answer(404, {{"code", "CHAT_NOT_FOUND"}}), false, t.aiChatErrorChatNotFound(),
       AiTextFailureKind::chatNotFound, false, false, false},
      {"plan", answer(403, {{"code", "AI_CHAT_NOT_AVAILABLE"}}), false, t.aiChatErrorUpgradeRequired(),
       AiTextFailureKind::planRequired, false, false, false},
      {"no credits", answer(402, {{"code", "insufficient_credits"}}), false, t.prepaidInsufficientCredits(),
       AiTextFailureKind::other, true, false, true},
      {"too many starts", answer(409, {{"code", "billing_capacity_exceeded"}}), false,
       t.aiTextTooManyStarts(), AiTextFailureKind::other, false, false, true},
      {"interrupted", answer(500, {{"code", "processing_interrupted"}}), false,
       t.prepaidProcessingInterrupted(), AiTextFailureKind::other, false, false, false},
      {"busy", answer(409, {{"code", "funds_reserved"}}), false, t.aiTextBusy(), AiTextFailureKind::other,
       false, false, true},
      {"still running", answer(409, {{"code", "funds_reserved"}}), true, t.aiTextStillRunning(),
       AiTextFailureKind::stillRunning, false, true, false},
      {"replayed", answer(409, {{"code", "funds_reserved"}}, true), true, t.aiTextBusy(),
       AiTextFailureKind::other, false, false, true},
      {"unknown 503", answer(503, {{"code", "whatever"}}), false, fallback, AiTextFailureKind::other, false,
       false, true},
      {"text body", answer(400, "oops"), false, fallback, AiTextFailureKind::other, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AiTextFailure failure = AiTextFailure::of(c.error, t, c.retrying, fallback);
    EXPECT_EQ(failure.message(), c.message);
    EXPECT_EQ(failure.kind(), c.kind);
    EXPECT_EQ(failure.needsCredits(), c.needsCredits);
    EXPECT_EQ(failure.reuseRequestId(), c.reuseRequestId);
    EXPECT_EQ(failure.retryRepeatsNothing(), c.retryRepeatsNothing);
  }
}

}  // namespace
}  // namespace velmora::testing
