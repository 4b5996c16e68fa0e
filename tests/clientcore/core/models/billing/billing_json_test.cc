// The tolerant billing readers and writers, the billing date-time form, the Stripe link test and the wire
// enumerations: every JSON value reads as a value or as nothing, never as a failure.
#include "clientcore/core/models/billing/billing_json.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/models/billing/billing_wire.h"

namespace velmora {
namespace {

using nlohmann::json;
using utils::UtcInstant;
using namespace std::chrono;

// Instants are built from a day count plus a time of day with no zone lookup, so the expected
// values do not depend on the machine. The calendar type also takes year -1 and year 10000, which
// the date writing test needs. Microseconds are a separate count: 250000 is a quarter of a second.
UtcInstant utc(int y, unsigned m, unsigned d, int h = 0, int min = 0, int s = 0, long long micros = 0) {
  return UtcInstant{sys_days(year(y) / month(m) / day(d)) + hours(h) + minutes(min) + seconds(s) +
                    microseconds(micros)};
}

// Text without an offset is read in the machine's own zone, so its expected instant is worked out
// through GLib in that same zone and the tests hold wherever they run. The fields must name a real
// date: g_date_time_new returns null for one such as 31 April, and the calls after it need an
// object.
UtcInstant localTime(int y, int m, int d, int h = 0, int min = 0, int s = 0) {
  GTimeZone* zone = g_time_zone_new_local();
  GDateTime* local = g_date_time_new(zone, y, m, d, h, min, s);
  // The Unix time is taken out before the unref calls below give up the references this function
  // owns.
  const UtcInstant instant{seconds(g_date_time_to_unix(local))};
  g_date_time_unref(local);
  g_time_zone_unref(zone);
  return instant;
}

// Every value goes through all three readers, so a row also fixes what the other two make of it:
// the text "TRUE" is both a boolean and a string, while the number 1 is an integer but no boolean.
TEST(BillingJson, scalarReadersTakeTheRightKindOrGiveNothing) {
  struct Case {
    json value;
    std::optional<std::int64_t> integer;
    std::optional<bool> boolean;
    std::optional<std::string> string;
  };
  // Spaces around digits are tolerated, a space before true is not, and the string reader hands
  // text back untrimmed. The number 3.0 passes as 3, yet the text "4.0" is no integer. "-0x1f" is
  // hexadecimal, -(16 + 15) = -31. An empty string counts as nothing but two spaces count as text.
  // The last row is 2^63, one past the largest 64-bit integer.
  const std::vector<Case> cases{
      {3, 3, std::nullopt, std::nullopt},
      {3.0, 3, std::nullopt, std::nullopt},
      {3.5, std::nullopt, std::nullopt, std::nullopt},
      {" 42 ", 42, std::nullopt, " 42 "},
      {"4.0", std::nullopt, std::nullopt, "4.0"},
      {"-0x1f", -31, std::nullopt, "-0x1f"},
      {"+7", 7, std::nullopt, "+7"},
      {"12abc", std::nullopt, std::nullopt, "12abc"},
      {true, std::nullopt, true, std::nullopt},
      {"TRUE", std::nullopt, true, "TRUE"},
      {"False", std::nullopt, false, "False"},
      {" true", std::nullopt, std::nullopt, " true"},
      {1, 1, std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt, std::nullopt},
      {"  ", std::nullopt, std::nullopt, "  "},
      {nullptr, std::nullopt, std::nullopt, std::nullopt},
      {json::array({1}), std::nullopt, std::nullopt, std::nullopt},
      {std::numeric_limits<double>::infinity(), std::nullopt, std::nullopt, std::nullopt},
      {std::nan(""), std::nullopt, std::nullopt, std::nullopt},
      {1e30, std::nullopt, std::nullopt, std::nullopt},
      {"9223372036854775808", std::nullopt, std::nullopt, "9223372036854775808"},
  };
  for (const Case& c : cases) {
    // The dumped value names the failing row. Infinity and NaN are dumped as null, so a failure
    // that shows null can come from any of three rows.
    EXPECT_EQ(billing_json::integer(c.value), c.integer) << c.value.dump();
    EXPECT_EQ(billing_json::boolean(c.value), c.boolean) << c.value.dump();
    EXPECT_EQ(billing_json::string(c.value), c.string) << c.value.dump();
  }
}

TEST(BillingJson, listsKeepTheirUsableElementsInOrder) {
  // The nested braces {{"a", 1}} build an object, so the list holds two objects among a number, a
  // text and a null, and just those two must come back.
  const json maps = json::array({{{"a", 1}}, 5, "x", {{"b", 2}}, nullptr});
  const std::vector<json> read = billing_json::mapList(maps);
  ASSERT_EQ(read.size(), 2U);
  // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(read[0], (json{{"a", 1}}));
  EXPECT_EQ(read[1], (json{{"b", 2}}));
  EXPECT_TRUE(billing_json::mapList(json{{"a", {{"b", 1}}}}).empty()) << "a map is no list";
  // The empty string is dropped along with the number and the null, in line with the string
  // reader, which reads "" as nothing.
  EXPECT_EQ(billing_json::stringList(json::array({"a", "", 3, "b", nullptr})),
            (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(billing_json::stringList("a").empty());
  // An empty object still gives a pointer, so callers can tell "a map with no members" from "no
  // map". The text "{}" below is not parsed into one.
  EXPECT_NE(billing_json::map(json::object()), nullptr);
  EXPECT_EQ(billing_json::map(json::array()), nullptr);
  EXPECT_EQ(billing_json::map("{}"), nullptr);
}

TEST(BillingJson, readersOnAReaderTakeItsMember) {
  const json object = {{"limit", "5"}, {"renewing", "true"}, {"name", ""}, {"when", "5 Mar 2025"}};
  const engine::JsonReader in(object);
  // The member overloads follow the same tolerant rules as the value readers: the text "5" gives 5
  // and "true" gives true, while an empty name and a missing member both give nothing.
  EXPECT_EQ(billing_json::integer(in, "limit"), 5);
  EXPECT_EQ(billing_json::boolean(in, "renewing"), true);
  EXPECT_EQ(billing_json::string(in, "name"), std::nullopt);
  EXPECT_EQ(billing_json::integer(in, "missing"), std::nullopt);
  // The older day form carries no zone, so it stands for local midnight of that day.
  EXPECT_EQ(billing_json::parseBillingDateTime(in, "when"), localTime(2025, 3, 5));
  const json list = json::array({1, 2});
  EXPECT_EQ(billing_json::integer(engine::JsonReader(list), "limit"), std::nullopt) << "no object, no member";
}

TEST(BillingJson, putWritesOnlyWhatIsSet) {
  json out = json::object();
  billing_json::put(out, "plan_id", std::optional<std::string>("pro"));
  billing_json::put(out, "limit", std::optional<std::int64_t>());
  billing_json::putDate(out, "renews_at", utc(2025, 3, 5, 12));
  billing_json::putDate(out, "ends_at", std::nullopt);
  // Comparing the whole object also shows that unset values leave no key behind: a "limit" or
  // "ends_at" written as null would make the two sides differ.
  EXPECT_EQ(out, (json{{"plan_id", "pro"}, {"renews_at", "2025-03-05T12:00:00Z"}}));
}

TEST(BillingJson, datesAreWrittenInUtcWithTheShortestFraction) {
  struct Case {
    UtcInstant instant;
    std::string text;
  };
  // Trailing zeros of the fraction are dropped, so 250000 microseconds become .25 while 7 need all
  // six digits, and a whole second has no fraction. Years 0 to 9999 take four digits; outside that
  // range the year gets a sign and six digits, as in -000001 and +010000.
  const std::vector<Case> cases{
      {utc(2025, 3, 5, 12, 0, 0, 250000), "2025-03-05T12:00:00.25Z"},
      {utc(2025, 3, 5, 12, 0, 1, 7), "2025-03-05T12:00:01.000007Z"},
      {utc(2025, 3, 5, 23, 59, 59), "2025-03-05T23:59:59Z"},
      {utc(5, 1, 2), "0005-01-02T00:00:00Z"},
      {utc(-1, 12, 31, 19), "-000001-12-31T19:00:00Z"},
      {utc(10000, 1, 1, 4, 59), "+010000-01-01T04:59:00Z"},
  };
  for (const Case& c : cases) EXPECT_EQ(billing_json::formatBillingDateTime(c.instant), c.text);
  // A moment read with an offset is written as its UTC wall time.
  EXPECT_EQ(
      billing_json::formatBillingDateTime(*billing_json::parseBillingDateTime("2025-03-05T14:30:00+02:00")),
      "2025-03-05T12:30:00Z");
  // An offset can carry the first or the last year of the four-digit range across it; the expanded form
  // written then reads back to the same moment.
  for (const char* edge : {"0000-01-01T00:00:00+05:00", "9999-12-31T23:00:00-05:00"}) {
    // Midnight at +05:00 in year 0 is 19:00 UTC on the last day of year -1, and 23:00 at -05:00 on
    // the last day of 9999 is 04:00 UTC in year 10000.
    const std::optional<UtcInstant> instant = billing_json::parseBillingDateTime(edge);
    // An assertion that ends the test, because the next line dereferences the optional.
    ASSERT_TRUE(instant) << edge;
    EXPECT_EQ(billing_json::parseBillingDateTime(billing_json::formatBillingDateTime(*instant)), instant)
        << edge;
  }
}

TEST(BillingJson, datesReadInIsoFormsAndTheOlderDayForm) {
  struct Case {
    json value;
    std::optional<UtcInstant> instant;
  };
  // An offset is subtracted to reach UTC: 12:00 at +05:30 is 06:30, and 12 at -0100 is 13:00.
  // Fraction digits past the sixth are cut, so ,1234567 gives 123456 microseconds. Forms without a
  // zone are local. The day form wants an English three-letter month in either case, single spaces
  // and a day that exists. The bare number 20250305 is refused because a date has to be text.
  const std::vector<Case> cases{
      {"2025-03-05T12:00:00Z", utc(2025, 3, 5, 12)},
      {"2025-03-05T12:00:00.25z", utc(2025, 3, 5, 12, 0, 0, 250000)},
      {"2025-03-05 12:00:00,1234567Z", utc(2025, 3, 5, 12, 0, 0, 123456)},
      {"20250305T1200Z", utc(2025, 3, 5, 12)},
      {"2025-03-05T12:00:00 +05:30", utc(2025, 3, 5, 6, 30)},
      {"2025-03-05T12-0100", utc(2025, 3, 5, 13)},
      {"  2025-03-05T12:00:00Z  ", utc(2025, 3, 5, 12)},
      {"2025-03-05", localTime(2025, 3, 5)},
      {"2025-03-05T08:15", localTime(2025, 3, 5, 8, 15)},
      {"5 Mar 2025", localTime(2025, 3, 5)},
      {"05 mar 2025", localTime(2025, 3, 5)},
      {"29 FEB 2024", localTime(2024, 2, 29)},
      {"31 Apr 2025", std::nullopt},
      {"0 Mar 2025", std::nullopt},
      {"5 Mars 2025", std::nullopt},
      {"5  Mar 2025", std::nullopt},
      {"5 Mrz 2025", std::nullopt},
      {"2025-03-05T12:00:00.Z", std::nullopt},
      {"2025-03-05X", std::nullopt},
      {"March 5", std::nullopt},
      {"", std::nullopt},
      {20250305, std::nullopt},
      {nullptr, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(billing_json::parseBillingDateTime(c.value), c.instant) << c.value.dump();
}

TEST(BillingJson, olderDayTextsAreRecognisedAndNormalised) {
  struct Case {
    std::string text;
    bool legacy;
    std::string normalised;
  };
  // Recognised day texts are trimmed, zero-padded and rewritten as year-month-day. Other text
  // comes back unchanged, including "31 Apr 2025", which has the right shape but names no real
  // day.
  const std::vector<Case> cases{
      {"5 Mar 2025", true, "2025-03-05"},    {" 05 dec 1999 ", true, "1999-12-05"},
      {"2025-03-05", false, "2025-03-05"},   {"2025-03-05T12:00:00Z", false, "2025-03-05T12:00:00Z"},
      {"31 Apr 2025", false, "31 Apr 2025"}, {"next month", false, "next month"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(billing_json::isLegacyBillingDate(c.text), c.legacy) << c.text;
    EXPECT_EQ(billing_json::normalizeBillingDateString(c.text), c.normalised) << c.text;
  }
}

TEST(BillingJson, stripeLinksAreThoseOnStripesDomain) {
  struct Case {
    std::optional<std::string_view> url;
    bool stripe;
  };
  // The decision rests on the host: it must be stripe.com itself or end in .stripe.com, in any
  // letter case and with or without a port. "notstripe.com" lacks the dot,
  // "stripe.com.example.org" merely starts with the name, and a link in the query does not count.
  // Text without a scheme is refused, while both http and https pass.
  const std::vector<Case> cases{
      {"https://checkout.stripe.com/c/pay/cs_1", true},
      {"https://STRIPE.COM/x", true},
      {"  https://billing.stripe.com:8443/p/session  ", true},
      {"http://invoice.stripe.com", true},
      {"https://notstripe.com/pay", false},
      {"https://stripe.com.example.org/pay", false},
      {"https://example.org/?next=https://stripe.com", false},
      {"stripe.com", false},
      {"not a link", false},
      {"", false},
      {std::nullopt, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(billing_json::isStripeUrl(c.url), c.stripe) << c.url.value_or("(null)");
}

// Unlike the tolerant readers, the enumerations neither trim nor fold case, so each table's own
// spelling decides: stripe_portal is lower case and DEFERRED is upper case. Unknown text, empty
// text and other JSON kinds read as nothing.
TEST(BillingWire, membersReadOnlyFromTheirExactText) {
  EXPECT_EQ(fromWire<ManageMethod>(json("stripe_portal")), ManageMethod::stripePortal);
  EXPECT_EQ(fromWire<ManageMethod>(json("STRIPE_PORTAL")), std::nullopt);
  EXPECT_EQ(fromWire<ManageMethod>(json(" stripe_portal")), std::nullopt);
  EXPECT_EQ(fromWire<PlayReplacementMode>(json("DEFERRED")), PlayReplacementMode::deferred);
  EXPECT_EQ(fromWire<PlayReplacementMode>(json("deferred")), std::nullopt);
  EXPECT_EQ(fromWire<BillingProvider>(json("")), std::nullopt);
  EXPECT_EQ(fromWire<BillingProvider>(json(1)), std::nullopt);
  EXPECT_EQ(fromWire<ChangeAttemptState>(json("awaiting_precondition")),
            ChangeAttemptState::awaitingPrecondition);
  EXPECT_EQ(fromWire<SubscriptionChangeAction>(json("double_billing_warning")),
            SubscriptionChangeAction::doubleBillingWarning);
  const json route = {{"method", "api"}, {"kind", "IMMEDIATE"}};
  EXPECT_EQ(fromWire<RouteMethod>(engine::JsonReader(route), "method"), RouteMethod::api);
  // "IMMEDIATE" is a text, but not one of this enumeration's, so a present member reads as nothing
  // just like the missing one below.
  EXPECT_EQ(fromWire<PaymentIssueKind>(engine::JsonReader(route), "kind"), std::nullopt);
  EXPECT_EQ(fromWire<PaymentIssueKind>(engine::JsonReader(route), "missing"), std::nullopt);
}

// Every member's text reads back as that member, so a table with a typo or a duplicate fails here.
template <typename E>
void expectRoundTrip() {
  for (const WireMember<E>& entry : WireTexts<E>::members) {
    EXPECT_EQ(fromWire<E>(json(std::string(entry.text))), entry.member) << entry.text;
    // The opposite direction: two entries for one member with different texts could not both pass
    // here.
    EXPECT_EQ(wire(entry.member), entry.text);
  }
}

// The list is kept by hand, so a new wire enumeration is covered once a line for it is added here.
TEST(BillingWire, everyTextReadsBackAsItsMember) {
  expectRoundTrip<BillingCadence>();
  expectRoundTrip<BillingProvider>();
  expectRoundTrip<ManageMethod>();
  expectRoundTrip<RouteMethod>();
  expectRoundTrip<PlayReplacementMode>();
  expectRoundTrip<PaymentIssueKind>();
  expectRoundTrip<ScheduledChangeKind>();
  expectRoundTrip<OverlapAction>();
  expectRoundTrip<PreviewWarning>();
  expectRoundTrip<SubscriptionChangeAction>();
  expectRoundTrip<ChangeAttemptState>();
  expectRoundTrip<PlanChangePlatform>();
}

}  // namespace
}  // namespace velmora
