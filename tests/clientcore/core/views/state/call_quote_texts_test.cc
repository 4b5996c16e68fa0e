/*
 * Checks the words and sizes the call quote preview shows: heading, duration, summary, cost
 * breakdown and reserved height. Quotes are parsed from JSON bodies that start from a shared paid
 * or free answer with a few fields changed, so each case names only what matters to it. The
 * functions under test take their input as arguments, and the expected texts come from the English
 * catalog.
 */
#include "clientcore/core/views/state/call_quote_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "tests/clientcore/core/views/domain_answers.h"

namespace velmora::testing {
namespace {

using nlohmann::json;

const AppLocalizations& english() {
  static const auto texts = i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
  return *texts;
}

// One target serves the quotes that do not depend on it. The static keeps the returned reference
// valid across tests.
const CallQuoteTarget& phone() {
  static const CallQuoteTarget target("+4930123456", "+15550100");
  return target;
}

// A fixed expiry suffices because nothing here reads a clock. Parsing runs before the tests start,
// and the literal must be valid since the result is dereferenced unchecked.
const utils::UtcInstant kExpiry = *utils::parseUtcInstant("2030-01-01T00:00:00Z");

// The flag stands for what the API client learns from the HTTP status. It is passed apart from the
// body, so an unfunded quote needs both the flag and the matching code.
CallQuote quoteOf(const json& body, bool insufficient = false) {
  return CallQuote::fromJson(body, phone(), insufficient);
}

TEST(CallQuoteTexts, TheHeadingFollowsTheQuotedService) {
  struct Case {
    const char* service;
    const char* target;  // "phone", "ai", "recording"
    std::string title;
  };
  for (const Case& c : std::vector<Case>{{"pstn_outbound", "phone", "Call estimate"},
                                         {"in_app_call", "phone", "Call estimate"},
                                         {"ai_live", "ai", "AI assistant estimate"},
                                         {"recording", "recording", "Recording estimate"}}) {
    const CallQuoteTarget target = std::string(c.target) == "ai"          ? CallQuoteTarget::aiNumber()
                                   : std::string(c.target) == "recording" ? CallQuoteTarget::recordingNumber()
                                                                          : phone();
    // The body's service is overwritten on the next line, so the heading has to come from the
    // service and not from the amounts.
    json body = std::string(c.service) == "in_app_call" ? freeQuote(kExpiry) : paidQuote(kExpiry);
    body["service"] = c.service;
    EXPECT_EQ(callQuoteTitle(english(), CallQuote::fromJson(body, target, false)), c.title) << c.service;
  }
}

TEST(CallQuoteTexts, DurationsAreWholeMinutesAndTwoDigitSeconds) {
  struct Case {
    std::int64_t seconds;
    const char* text;
  };
  // Minutes are not carried into hours, so 3600 gives "60:00". Seconds are padded, as in 125 = 2 *
  // 60 + 5 giving "2:05", and a negative duration is held at "0:00".
  for (const Case& c : std::vector<Case>{
           {125, "2:05"}, {59, "0:59"}, {3600, "60:00"}, {0, "0:00"}, {600, "10:00"}, {-5, "0:00"}}) {
    EXPECT_EQ(callQuoteDuration(c.seconds), c.text) << c.seconds;
  }
}

TEST(CallQuoteTexts, TheSummarySaysWhetherTheCallIsPaidFreeOrUnfunded) {
  EXPECT_EQ(callQuoteSummary(english(), quoteOf(paidQuote(kExpiry))), "Up to 10:00");
  EXPECT_EQ(callQuoteSummary(english(), quoteOf(freeQuote(kExpiry))), "No charge to you · up to 30:00");
  const json unfunded =
      withChanges(paidQuote(kExpiry), {{"code", "insufficient_credits"}, {"minimum_required_credits", 150}});
  EXPECT_EQ(callQuoteSummary(english(), quoteOf(unfunded, true)),
            "Not enough available credits for this call.");
}

TEST(CallQuoteTexts, TheBreakdownAddsUpToTheEstimateOrTheMinimum) {
  // The list is taken by value, so the price version is added to a copy. It is filled in here to
  // keep the cases down to component and credits.
  auto components = [](json list) {
    for (json& entry : list) entry["price_version"] = "c1";
    return list;
  };
  struct Case {
    const char* name;
    json changes;
    std::vector<CallQuoteBreakdownRow> rows;
  };
  // The setup row is what remains of the total after the components and the completion: 10 - 3 - 2
  // - 1 = 4 in the first case. In the second, 100 - 40 - 20 - 30 - 10 leaves 0 and the row is
  // dropped. An estimate of 0 is replaced by the minimum, so the third gives 9 - 5 = 4, and its
  // completion of 0 has no row either.
  const std::vector<Case> cases{
      {"carrier, transcription, completion and the setup that makes ten",
       {{"estimated_credits", 10},
        {"minimum_required_credits", 6},
        {"finalization_credits", 1},
        {"components", components(parseJson(R"([{"component":"carrier:primary","credits":3},
                                                {"component":"soniox:stt","credits":2}])"))}},
       {{"Carrier", 3}, {"Transcription", 2}, {"Protected completion", 1}, {"Setup and allowances", 4}}},
      {"live AI and other parts in the service's order, nothing to set up",
       {{"estimated_credits", 100},
        {"minimum_required_credits", 60},
        {"finalization_credits", 10},
        {"components", components(parseJson(R"([{"component":"openai_live:realtime","credits":40},
                                                {"component":"relay:turn","credits":20},
                                                {"component":"carrier:x","credits":30}])"))}},
       {{"Live AI", 40}, {"Processing", 20}, {"Carrier", 30}, {"Protected completion", 10}}},
      {"an estimate of 0 compares with the minimum",
       {{"estimated_credits", 0},
        {"minimum_required_credits", 9},
        {"finalization_credits", 0},
        {"code", "insufficient_credits"},
        {"components", components(parseJson(R"([{"component":"carrier:primary","credits":5}])"))}},
       {{"Carrier", 5}, {"Setup and allowances", 4}}},
      {"a live prefix that is not a lower-case word is processing",
       {{"estimated_credits", 8},
        {"minimum_required_credits", 8},
        {"finalization_credits", 0},
        {"components", components(parseJson(R"([{"component":"Open_live:x","credits":8}])"))}},
       {{"Processing", 8}}},
  };
  for (const Case& c : cases) {
    // The code in the changes also decides the flag, so the two cannot disagree within a case.
    const bool insufficient = c.changes.contains("code");
    const CallQuote quote = quoteOf(withChanges(paidQuote(kExpiry), c.changes), insufficient);
    EXPECT_EQ(callQuoteBreakdown(english(), quote), c.rows) << c.name;
  }
}

TEST(CallQuoteTexts, TheReservedHeightHasAFloorAndGrowsWithTheText) {
  const TextMetrics label{12, 1.2};
  const TextMetrics body{14, 1.45};
  struct Case {
    const char* name;
    TextMetrics label;
    TextMetrics body;
    double scale;
    bool compact;
    double height;
  };
  // At scale 1 the text needs less than the floor: 14 * 1.45 + 8 = 28.3 against 32 for compact,
  // and 14.4 + 20.3 + 14.4 = 49.1 against 64 for regular. At scale 2 the text wins with 48.6 and
  // 98.2. The regular layout reserves a label, a body and another label line, which is why unset
  // metrics give three equal lines of 14 * 3 * 1.2.
  for (const Case& c : std::vector<Case>{
           {"compact at the theme's sizes", label, body, 1, true, 32},
           {"regular at the theme's sizes", label, body, 1, false, 64},
           {"compact at twice the size", label, body, 2, true, 14 * 2 * 1.45 + 8},
           {"regular at twice the size", label, body, 2, false, 12 * 2 * 1.2 + 14 * 2 * 1.45 + 12 * 2 * 1.2},
           {"unset roles count as 14 and 1.2", {0, 0}, {0, 0}, 3, false, 14 * 3 * 1.2 * 3},
       }) {
    // The height is a sum of floating-point products, so the comparison allows for rounding in the
    // last digits.
    EXPECT_DOUBLE_EQ(callQuoteReservedHeight(c.label, c.body, c.scale, c.compact), c.height) << c.name;
  }
}

}  // namespace
}  // namespace velmora::testing
