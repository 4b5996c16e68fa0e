// The phone tab's state against the fake service: the keypad's entry and as-you-type formatting over several
// countries, the suggestions' ranking, the history's pages and the finished call of a live event, and the
// text messages: sends with their receipts and failures, a thread's reload, and the live SMS events.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "clientcore/core/contacts/contact_sync.h"
#include "clientcore/core/contacts/contacts_cache_service.h"
#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/events/call_events.h"
#include "clientcore/core/events/message_events.h"
#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/core/i18n/date_format_helpers.h"
#include "clientcore/core/i18n/local_dates.h"
#include "clientcore/core/i18n/phone_number_service.h"
#include "clientcore/features/phone/records/sms_records.h"
#include "clientcore/features/phone/state/contact_form.h"
#include "clientcore/features/phone/state/keypad_rules.h"
#include "clientcore/features/phone/state/keypad_suggestions.h"
#include "clientcore/features/phone/state/messages_notifier.h"
#include "clientcore/features/phone/state/phone_live_events.h"
#include "clientcore/features/phone/state/phone_texts.h"
#include "clientcore/features/phone/state/recents_notifier.h"
#include "engine/async/spawn.h"
#include "tests/clientcore/core/api/api_test_fixture.h"
#include "tests/support/fake_service/held_reply.h"
#include "tests/support/fake_time.h"
#include "tests/support/run_until_done.h"

namespace velmora::phone {
namespace {

using nlohmann::json;
using testing::ApiClientTest;
using testing::FakeReply;
using testing::RecordedRequest;
using testing::runMainLoopUntil;
using testing::runUntilDone;

// One row of the formatting table: the text typed so far, the region the keypad assumes, and the
// text expected on screen.
struct TypedCase {
  const char* typed;
  const char* region;
  const char* shown;
};
// GoogleTest finds this overload by argument-dependent lookup and names a failing row with it;
// without it, the row would be printed as raw bytes.
void PrintTo(const TypedCase& c, std::ostream* out) { *out << c.typed << " in " << c.region; }

class AsYouType : public ::testing::TestWithParam<TypedCase> {};

// Each row formats the whole text in one call, so a row stands for one moment of typing and not
// for a sequence of keys.
TEST_P(AsYouType, LaysOutThePartialNumber) {
  EXPECT_EQ(PhoneNumberService::formatAsTyped(GetParam().typed, GetParam().region), GetParam().shown);
}

// Under US the digits stay bare up to three ("415"), the fourth brings a hyphen ("415-5"), and ten
// give "(415) 555-0134". A leading "+" overrides the region: "+442079460000" under US comes out in
// the British layout. A dial tail such as ";123" is carried behind the formatted number, and
// service codes ("*#06#") or text starting with a pause (",12") are expected back unchanged.
INSTANTIATE_TEST_SUITE_P(Countries, AsYouType,
                         ::testing::Values(TypedCase{"", "US", ""}, TypedCase{"41", "US", "41"},
                                           TypedCase{"415", "US", "415"}, TypedCase{"4155", "US", "415-5"},
                                           TypedCase{"4155550134", "US", "(415) 555-0134"},
                                           TypedCase{"+14155550134", "US", "+1 415-555-0134"},
                                           TypedCase{"+14155550134;123", "US", "+1 415-555-0134;123"},
                                           TypedCase{"02079460000", "GB", "020 7946 0000"},
                                           TypedCase{"+442079460000", "US", "+44 20 7946 0000"},
                                           TypedCase{"0612345678", "FR", "06 12 34 56 78"},
                                           TypedCase{"030123456", "DE", "030 123456"},
                                           TypedCase{"09012345678", "JP", "090-1234-5678"},
                                           TypedCase{"*#06#", "US", "*#06#"}, TypedCase{",12", "US", ",12"}));

// One row of the entry table: the string before, the keys applied in order, and the string after.
// Besides the paste form, "<back>" stands for a backspace; any other text goes to `keypad::press`
// as a single key.
struct EntryCase {
  const char* name;
  const char* before;
  std::vector<std::string> keys;  // "<paste>" followed by the pasted text pastes it
  const char* after;
};
void PrintTo(const EntryCase& c, std::ostream* out) { *out << c.name; }

class KeypadEntry : public ::testing::TestWithParam<EntryCase> {};

// Feeds each key the result of the one before. The string is moved into the keypad function and
// replaced by its return value at once, so a moved-from value is never read.
TEST_P(KeypadEntry, BuildsTheDialString) {
  std::string number = GetParam().before;
  for (const std::string& key : GetParam().keys) {
    // The marker is checked by prefix because the pasted text follows it in the same string;
    // `substr(7)` cuts off exactly the seven characters of "<paste>".
    if (key.starts_with("<paste>")) {
      number = keypad::paste(std::move(number), key.substr(7));
    } else if (key == "<back>") {
      number = keypad::backspace(std::move(number));
    } else {
      number = keypad::press(std::move(number), key);
    }
  }
  EXPECT_EQ(number, GetParam().after);
}

// A plus ends up in front wherever it is entered: "44" then "+" gives "+44", and a pasted
// "415+555" gives "+415555"; a second plus adds nothing. Backspace on an empty string leaves it
// empty. "12" as one key is refused just like a letter, since a press is a single character.
// Pasting keeps the digits and drops words, so "ext. 12" simply adds "12" at the end, and the
// letters of "FLOWERS" are not turned into digits.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeypadEntry,
    ::testing::Values(
        EntryCase{"plus on empty", "", {"+"}, "+"}, EntryCase{"plus twice", "", {"+", "+"}, "+"},
        EntryCase{"plus after digits goes first", "44", {"+"}, "+44"},
        EntryCase{"separators append", "123", {",", ";", "9"}, "123,;9"},
        EntryCase{"backspace", "12", {"<back>", "<back>", "<back>"}, ""},
        EntryCase{"letters ignored", "1", {"a", "12"}, "1"},
        EntryCase{"paste formatted", "", {"<paste>+1 (415) 555-0134"}, "+14155550134"},
        EntryCase{"paste plus inside", "", {"<paste>415+555"}, "+415555"},
        EntryCase{"paste words and extension",
                  "",
                  {"<paste>call me: +44 (20) 7946-0000 ext. 12"},
                  "+442079460000"
                  "12"},
        EntryCase{
            "paste bidi controls", "", {"<paste>\u2066\u200f+1 415\u202e 555 0134\u2069"}, "+14155550134"},
        EntryCase{"paste letters of a vanity number", "", {"<paste>1-800-FLOWERS"}, "1800"}));

// Only digits before the first "," or ";" count towards the six: "123456,,9" has six and may call,
// while "12345,6789" has nine digits in all but five before the pause. The plus is no digit, so
// "+12345" is one short. The last line passes a full number with the second argument false and is
// refused.
TEST(KeypadCall, NeedsACallerIdAndSixDigitsBeforeTheTail) {
  EXPECT_FALSE(keypad::canCall("12345", true));
  EXPECT_TRUE(keypad::canCall("123456", true));
  EXPECT_FALSE(keypad::canCall("+12345", true));
  EXPECT_TRUE(keypad::canCall("123456,,9", true));
  EXPECT_FALSE(keypad::canCall("12345,6789", true));
  EXPECT_FALSE(keypad::canCall("4155550134", false));
}

// --- Suggestions
// --------------------------------------------------------------------------------------------

CachedContact contact(std::string id, std::string name, std::vector<std::string> entered) {
  // `digits` runs parallel to `entered`: entry i is the digit form of number i. It is filled
  // before the return statement moves `entered` away.
  std::vector<std::string> digits;
  for (const std::string& number : entered) digits.push_back(contactDigits(number));
  return CachedContact(std::move(id), std::move(name), std::move(digits), std::move(entered), {},
                       std::nullopt, true, "manual");
}

// Builds a cache with both sources filled, so a test can choose whether a contact comes from the
// device or the server. The device list goes in first and `copyWith` then sets the server list on
// that state.
ContactsCacheState cacheOf(std::vector<CachedContact> device, std::vector<CachedContact> server) {
  return ContactsCacheState::withDeviceContacts(
             std::make_shared<const ContactsCacheState::ContactList>(device), std::nullopt)
      .copyWith({.serverContacts = std::make_shared<const ContactsCacheState::ContactList>(server)});
}

// Sets only the fields the suggestions tests use; the rest keep their defaults. An outbound call's
// counterpart is `to` and an inbound call's is `from`, so the callers below leave the other side
// empty.
CallHistoryItem call(std::string from, std::string to, std::string direction = "outbound",
                     std::string id = "") {
  CallHistoryItem item;
  item.callSessionId = std::move(id);
  item.fromPhone = std::move(from);
  item.toPhone = std::move(to);
  item.direction = std::move(direction);
  return item;
}

// Joins each suggestion into "name|shown number|dialled number", so one vector comparison checks
// content, order and count together.
std::vector<std::string> names(const std::vector<KeypadSuggestion>& list) {
  std::vector<std::string> out;
  for (const KeypadSuggestion& s : list) out.push_back(s.name + "|" + s.displayNumber + "|" + s.number);
  return out;
}

// For "415", Ana has two matching numbers but gets one row, with the first. "Ana again" holds the
// same number without the country code and is left out as a repeat. Bo matches although "415"
// stands at the very end of 0207946 0415, so a match may lie anywhere in the digits. The unknown
// number was called and calling, yet appears once, with the number itself as its name.
TEST(KeypadSuggestions, RanksContactsBeforeCallsEachNumberOnce) {
  const ContactsCacheState cache =
      cacheOf({contact("d1", "Ana", {"+1 415 555 0134", "+1 415 555 0199"})},
              {contact("s1", "Ana again", {"4155550134"}), contact("s2", "Bo", {"020 7946 0415"}),
               contact("s3", "Cy", {"+1 (212) 555-0100"})});
  // The last entry has neither number and must yield no row.
  const std::vector<CallHistoryItem> recents = {
      call("", "+1 415 555 0134"),               // Ana's number: not again
      call("+1 (212) 555 0100", "", "inbound"),  // Cy's number, matched on the caller
      call("", "+1 650 415 0000"),               // nobody known
      call("+1 650 415 0000", "", "inbound"),    // the same number again
      call("", ""),
  };
  // "41" occurs in several of these numbers, yet two digits bring no suggestions; the third digit
  // does.
  EXPECT_TRUE(keypadSuggestionsFor("41", cache, recents).empty());
  EXPECT_EQ(names(keypadSuggestionsFor("415", cache, recents)),
            (std::vector<std::string>{"Ana|+1 415 555 0134|14155550134", "Bo|020 7946 0415|02079460415",
                                      "+1 650 415 0000|+1 650 415 0000|16504150000"}));
  // The typed digits match across the punctuation of "(212) 555". The recent call from Cy spells
  // the number differently but is still recognised as his, so no second row appears.
  EXPECT_EQ(names(keypadSuggestionsFor("2125", cache, recents)),
            (std::vector<std::string>{"Cy|+1 (212) 555-0100|12125550100"}));
}

// Seven contacts and ten calls all contain "555". Five contacts (C0 to C4) fill indexes 0 to 4,
// which leaves three places for calls: the numbers ending in 0010, 0011 and 0012, the last at
// index 7.
TEST(KeypadSuggestions, StopsAtFiveContactsAndEightInAll) {
  std::vector<CachedContact> many;
  for (int i = 0; i < 7; ++i)
    many.push_back(
        contact("c" + std::to_string(i), "C" + std::to_string(i), {"55500" + std::to_string(i) + "1234"}));
  std::vector<CallHistoryItem> calls;
  for (int i = 0; i < 10; ++i) calls.push_back(call("", "+1 555 100 00" + std::to_string(10 + i)));
  const auto list = keypadSuggestionsFor("555", cacheOf({}, many), calls);
  // ASSERT and not EXPECT, because the lines below index up to 7 and would read past the end of a
  // shorter list.
  ASSERT_EQ(list.size(), kMaxSuggestions);
  EXPECT_EQ(list[4].name, "C4");
  EXPECT_FALSE(list[5].contactId);
  EXPECT_EQ(list[7].displayNumber, "+1 555 100 0012");
}

// A name is given only for a complete number, with or without the country code, and is trimmed ("
// Ana  " becomes "Ana"). The partial "415555" gets none even though Ana is in the list. A
// suggestion that comes from the call history carries no contact, so a full match on it gives no
// name either.
TEST(KeypadSuggestions, NamesTheContactOnceTheWholeNumberMatches) {
  const ContactsCacheState cache = cacheOf({}, {contact("s1", "  Ana  ", {"+1 415 555 0134"})});
  const auto list = keypadSuggestionsFor("4155550134", cache, {call("", "+1 415 555 0134")});
  EXPECT_EQ(keypad::contactName("4155550134", list), "Ana");
  EXPECT_EQ(keypad::contactName("14155550134", list), "Ana");
  EXPECT_EQ(keypad::contactName("415555", list), std::nullopt);
  const auto onlyCalled = keypadSuggestionsFor("6504150000", cacheOf({}, {}), {call("", "+1 650 415 0000")});
  EXPECT_EQ(keypad::contactName("6504150000", onlyCalled), std::nullopt);
}

// --- Against the fake service ------------------------------------------------------------------------------

json historyItem(const std::string& id, const std::string& to) {
  // A call as the service sends it. Only the id and the callee vary; all rows share one
  // `created_at`, so the order a test expects among them comes from the pages and not from their
  // times.
  return {{"call_session_id", id},
          {"from_phone", "+14155550100"},
          {"to_phone", to},
          {"direction", "outbound"},
          {"duration_seconds", 42},
          {"status", "completed"},
          {"created_at", "2026-12-27T10:00:00Z"}};
}

// Base of the tests that talk to the fake service. GoogleTest builds a new fixture for each test,
// so handlers and provider state are not carried from one test to the next.
class PhoneStateTest : public ApiClientTest {
 protected:
  // Signing in happens in the constructor, ahead of the constructors of derived fixtures and of
  // any test body, so providers are first read with a session in place.
  PhoneStateTest() { signIn(); }

  // Waits until `done` holds, for at most ten seconds. The ASSERT leaves only this function: after
  // a timeout the failure is recorded, but the calling test runs on. The `testing::` prefix is
  // needed because a plain `waitFor` would find this member.
  template <typename Predicate>
  void waitFor(Predicate done) {
    ASSERT_TRUE(testing::waitFor(done, {.guard = std::chrono::seconds(10)}));
  }

  engine::ProviderContainer& container() { return wired.container; }
};

// Three requests in order: the first page (a, b), a second that repeats b (b, c), and a third
// whose body cannot be read as a page. The rows grow from 2 to 3 and stay at 3 after the failure,
// with the error kept in `nextPageError`.
TEST_F(PhoneStateTest, RecentsPageOnAndKeepTheRowsWhenAPageFails) {
  int calls = 0;
  service.onGet("/api/v1/me/call-history", [&calls](const RecordedRequest& request, FakeReply& reply) {
    ++calls;
    std::string cursor;
    // A first-page request has no cursor, so `cursor` stays empty and selects the first branch
    // below.
    for (const auto& [key, value] : request.query)
      if (key == "cursor") cursor = value;
    if (cursor.empty()) {
      reply.json({{"items", {historyItem("a", "+1001"), historyItem("b", "+1002")}}, {"nextCursor", "p2"}});
    } else if (cursor == "p2") {
      reply.json({{"items", {historyItem("b", "+1002"), historyItem("c", "+1003")}}, {"nextCursor", "p3"}});
    } else {
      reply.json({{"items", {{"call_session_id", "d"}}}});  // items that are no list: the page fails
    }
  });
  // Reading the provider is what starts the first load; nothing else asks for it here.
  container().read(recentsProvider);
  waitFor([&] { return container().read(recentsProvider).pages == 1; });
  container().read(recentsProvider.notifier()).loadMore();
  waitFor([&] { return container().read(recentsProvider).pages == 2; });
  const auto& two = container().read(recentsProvider).items;
  ASSERT_EQ(two.size(), 3u);  // "b" once
  EXPECT_EQ(two[2].callSessionId, "c");
  container().read(recentsProvider.notifier()).loadMore();
  // A failed page does not raise `pages`, so the wait looks at the error instead.
  waitFor([&] { return container().read(recentsProvider).nextPageError != nullptr; });
  // The state is read afresh here and `two` is not used again, since it refers to the list as it
  // was before the failing load.
  EXPECT_EQ(container().read(recentsProvider).items.size(), 3u);
  // One request per page: the failed one has not been repeated without a new `loadMore`.
  EXPECT_EQ(calls, 3);
}

// A call on a fixed day. `at` must have the form "HH:MM", since it is spliced into the timestamp
// and the parse result is dereferenced directly.
CallHistoryItem callAt(const std::string& id, const std::string& at) {
  CallHistoryItem item;
  item.callSessionId = id;
  item.createdAt = *utils::parseUtcInstant("2026-12-27T" + at + ":00Z");
  return item;
}

// Reduces rows to their session ids in order, which is all the merge and refresh tests compare; a
// row without a session would show up as an empty string.
std::vector<std::string> sessions(const std::vector<CallHistoryItem>& items) {
  std::vector<std::string> ids;
  for (const CallHistoryItem& item : items) ids.push_back(item.callSessionId);
  return ids;
}

TEST(RecentsRefresh, AnOverlappingFreshPageKeepsTheOlderRowsBelowItAndTheirCursor) {
  using P = engine::Page<CallHistoryItem, std::string>;
  // Held after two pages: a newer row "x" that the fresh page no longer lists, and a row without a session.
  const std::vector<CallHistoryItem> held = {callAt("a", "10:00"), callAt("x", "09:30"),
                                             callAt("b", "09:00"), callAt("c", "08:00"),
                                             callAt("", "07:30"),  callAt("d", "07:00")};
  // Each case gives the fresh first page and what the merge with `held` and its cursor "p3" must
  // return: the rows by id and the cursor to page on from.
  const struct {
    const char* name;
    P fresh;
    std::vector<std::string> items;
    std::optional<std::string> next;
  } cases[] = {
      {"overlap with a page after it",
       P{{callAt("n", "11:00"), callAt("a", "10:00"), callAt("b", "09:00")}, "p2"},
       {"n", "a", "b", "c", "d"},
       "p3"},
      {"no overlap: many new calls", P{{callAt("n", "11:00"), callAt("m", "10:30")}, "p2"}, {"n", "m"}, "p2"},
      {"the last page",
       P{{callAt("n", "11:00"), callAt("a", "10:00")}, std::nullopt},
       {"n", "a"},
       std::nullopt},
      {"an empty cursor is the last page", P{{callAt("a", "10:00")}, ""}, {"a"}, ""},
      {"an empty page", P{{}, "p2"}, {}, "p2"},
  };
  // In the first case the fresh page reaches down to b, which is also held, so the held rows below
  // b follow and "p3" stays valid. x lies above b and is missing from the fresh page, so it goes,
  // as does the row without a session. Without an overlap there may be unseen calls in between, so
  // the held rows are dropped and paging restarts at the fresh "p2". A fresh page with no further
  // cursor, null or empty, is the complete history, and nothing held is added to it.
  for (const auto& c : cases) {
    const P merged = mergeRecentsFirstPage(held, "p3", c.fresh);
    EXPECT_EQ(sessions(merged.items), c.items) << c.name;
    EXPECT_EQ(merged.next, c.next) << c.name;
  }
}

// The same merge seen through the notifier: [a] and [b] are loaded, then the refresh brings [new,
// a]. They overlap at a, so b stays and the next cursor is "p3". Going on from the fresh page's
// "p2" would fetch b a second time and not reach c.
TEST_F(PhoneStateTest, ARefreshAfterTwoPagesKeepsTheOlderRowsAndPagesOnFromTheirCursor) {
  int firstPages = 0;
  std::vector<std::string> cursors;
  service.onGet("/api/v1/me/call-history", [&](const RecordedRequest& request, FakeReply& reply) {
    std::string cursor;
    for (const auto& [key, value] : request.query)
      if (key == "cursor") cursor = value;
    // Records the cursor of each request, empty for a first page, so the end of the test can tell
    // where paging resumed.
    cursors.push_back(cursor);
    if (cursor.empty()) {
      json items = json::array();
      // The post-increment makes the first answer leave "new" out and each later first page
      // include it.
      if (firstPages++ > 0) items.push_back(historyItem("new", "+1009"));  // a call made meanwhile
      items.push_back(historyItem("a", "+1001"));
      reply.json({{"items", items}, {"nextCursor", "p2"}});
    } else if (cursor == "p2") {
      reply.json({{"items", {historyItem("b", "+1002")}}, {"nextCursor", "p3"}});
    } else {
      reply.json({{"items", {historyItem("c", "+1003")}}});
    }
  });
  container().read(recentsProvider);
  waitFor([&] { return container().read(recentsProvider).pages == 1; });
  container().read(recentsProvider.notifier()).loadMore();
  waitFor([&] { return container().read(recentsProvider).items.size() == 2; });
  container().read(recentsProvider.notifier()).refresh();
  // The size moves from 2 to 3 only once the refreshed page has been merged, so this wait cannot
  // be satisfied by the old rows.
  waitFor([&] { return container().read(recentsProvider).items.size() == 3; });
  EXPECT_EQ(sessions(container().read(recentsProvider).items), (std::vector<std::string>{"new", "a", "b"}));
  container().read(recentsProvider.notifier()).loadMore();
  waitFor([&] { return container().read(recentsProvider).items.size() == 4; });
  EXPECT_EQ(cursors.back(), "p3") << "paging goes on below the rows kept";
}

// The live event has no `status`, yet the new row must read "completed". Publishing it twice
// leaves one row because the call is the same, and the event whose session id is a number adds
// nothing and must not disturb the list.
TEST_F(PhoneStateTest, AFinishedCallAddsOneRowOnTop) {
  service.onGet("/api/v1/me/call-history", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"items", {historyItem("a", "+1001")}}});
  });
  // Held in a local to the end of the test, so the handlers are in place for each publish below.
  const std::vector<engine::Subscription> events = followPhoneLiveEvents(container());
  container().read(recentsProvider);
  waitFor([&] { return container().read(recentsProvider).pages == 1; });
  const json ended = {{"call_id", "call-9"},        {"call_session_id", "s9"}, {"from_phone", "+14155550100"},
                      {"to_phone", "+14155550177"}, {"direction", "outbound"}, {"duration_seconds", 61}};
  live::callEvents.publish(container(), live::CallEnded::fromJson(ended));
  live::callEvents.publish(container(), live::CallEnded::fromJson(ended));  // the same call: still one row
  live::callEvents.publish(container(), live::CallEnded::fromJson({{"call_session_id", 5}}));  // unreadable
  // Read straight after publishing with no wait: the events are expected to have reached the list
  // by the time `publish` returns.
  const auto& items = container().read(recentsProvider).items;
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].callSessionId, "s9");
  EXPECT_EQ(items[0].status, "completed");
  EXPECT_EQ(items[0].durationSeconds, 61);
  EXPECT_EQ(items[1].callSessionId, "a");
}

// The 2000 calls have distinct ids, so none is dropped as a repeat. With the newest on top and 100
// kept, s1999 is at index 0 and s1900 at index 99; the row from the service's page is not counted
// against the 100 and stays last, at index 100.
TEST_F(PhoneStateTest, AFloodOfFinishedCallsKeepsTheLatestRowsOnly) {
  service.onGet("/api/v1/me/call-history", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"items", {historyItem("a", "+1001")}}});
  });
  const std::vector<engine::Subscription> events = followPhoneLiveEvents(container());
  container().read(recentsProvider);
  waitFor([&] { return container().read(recentsProvider).pages == 1; });
  for (int i = 0; i < 2000; ++i) {
    live::callEvents.publish(container(),
                             live::CallEnded::fromJson({{"call_id", "call-" + std::to_string(i)},
                                                        {"call_session_id", "s" + std::to_string(i)},
                                                        {"from_phone", "+14155550100"},
                                                        {"to_phone", "+14155550177"},
                                                        {"direction", "outbound"}}));
  }
  const auto& items = container().read(recentsProvider).items;
  ASSERT_EQ(items.size(), 101u) << "the latest 100 finished calls above the page";
  EXPECT_EQ(items.front().callSessionId, "s1999");
  EXPECT_EQ(items[99].callSessionId, "s1900");
  EXPECT_EQ(items.back().callSessionId, "a");
}

// Echoes the request's Idempotency-Key as `request_id`, which ties the receipt to the text just
// sent. `to` is in national format although the send used "+14155550134", so the two must be
// compared as phone numbers and not as strings.
json sentReceipt(const RecordedRequest& request, const std::string& status) {
  return {{"request_id", request.headers.get("Idempotency-Key").value_or("")},
          {"message_id", "m-1"},
          {"status", status},
          {"to", "(415) 555-0134"},
          {"billing_status", "pending"},
          {"reserved_credits", 2},
          {"maximum_charge_credits", 2}};
}

// Sets up one conversation holding one inbound message, m-0. Tests that need other answers
// register the same route again, and the later handler takes over.
class MessagesTest : public PhoneStateTest {
 protected:
  MessagesTest() {
    service.onGet("/api/v1/me/sms", [](const RecordedRequest&, FakeReply& reply) {
      reply.json({{"conversations",
                   {{{"phone", "+14155550134"},
                     {"last_message", "Hi"},
                     {"last_message_at", "2026-12-27T09:00:00Z"}}}}});
    });
    service.onGet("/api/v1/me/sms/:phone", [](const RecordedRequest&, FakeReply& reply) {
      reply.json({{"messages",
                   {{{"message_id", "m-0"},
                     {"direction", "inbound"},
                     {"body", "Hi"},
                     {"status", "received"},
                     {"conversation_phone", "+14155550134"},
                     {"created_at", "2026-12-27T09:00:00Z"}}}},
                  {"next_cursor", nullptr}});
    });
  }

  MessagesNotifier& messages() { return container().read(messagesProvider.notifier()); }
  // A reference into the notifier's current state; call it again after each action instead of
  // keeping the result.
  const MessagesState& state() { return messages().state(); }

  // Leaves the thread open with m-0 loaded, which is why the tests expect one message more than
  // they add. The conversation list is awaited before the selection, so its first load cannot
  // arrive in the middle of what the test does next.
  void openThread() {
    container().read(messagesProvider);
    waitFor([&] { return state().conversationLoads > 0; });
    runUntilDone(messages().selectConversation("+14155550134"));
  }

  // Runs the send to its end, so both the outcome and the message's final status can be checked on
  // return.
  SMSSendOutcome send(const std::string& body) {
    return runUntilDone(messages().sendMessage("+14155550134", body, "+14155550100"));
  }
};

// Follows one text through its life: sent with the charge pending, then delivered and settled by a
// receipt check, then reloaded from the service.
TEST_F(MessagesTest, ASentTextMergesItsReceipt) {
  service.onPost("/api/v1/me/sms", [](const RecordedRequest& request, FakeReply& reply) {
    reply.json(sentReceipt(request, "sent"));
  });
  openThread();
  EXPECT_EQ(send("Hello"), SMSSendOutcome::sent);
  ASSERT_EQ(state().messages.size(), 2u);
  const SMSMessage& mine = state().messages.back();
  EXPECT_EQ(mine.messageId, "m-1");
  EXPECT_EQ(mine.status, "sent");
  EXPECT_EQ(mine.billingStatus, "pending");
  EXPECT_TRUE(mine.canCheckReceipt());
  // The POST is the latest request at this point. Comparing parsed JSON makes the order of the
  // keys irrelevant.
  const json body = json::parse(service.requests().back().body);
  EXPECT_EQ(body, (json{{"to", "+14155550134"}, {"body", "Hello"}, {"from", "+14155550100"}}));
  // The key sent in the header must be the one stored on the message, because the later receipt
  // check asks for the text by that id.
  EXPECT_EQ(service.requests().back().headers.get("Idempotency-Key"), mine.requestId);

  // The receipt check settles the charge; a second, contradicting receipt changes nothing.
  service.onGet("/api/v1/me/sms/requests/:id", [](const RecordedRequest& request, FakeReply& reply) {
    reply.json({{"request_id", request.params.at("id")},
                {"message_id", "m-1"},
                {"status", "delivered"},
                {"billing_status", "settled"},
                {"credits_charged", 1}});
  });
  runUntilDone(messages().checkMessageStatus(mine));
  EXPECT_EQ(state().messages.back().status, "delivered");
  EXPECT_EQ(state().messages.back().creditsCharged, 1);
  // Once the charge is settled there is nothing left to ask, so the check is no longer offered.
  EXPECT_FALSE(state().messages.back().canCheckReceipt());

  // A reload that brings the message as "pending" does not take the known outcome back.
  service.onGet("/api/v1/me/sms/:phone", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"messages", {{{"message_id", "m-1"}, {"direction", "outbound"}, {"status", "pending"}}}}});
  });
  runUntilDone(messages().loadMessages("+14155550134"));
  // The reloaded page replaces the thread: m-0 is not in it and goes, while m-1 is matched by id
  // to the message already held and not added twice.
  ASSERT_EQ(state().messages.size(), 1u);
  EXPECT_EQ(state().messages.back().status, "delivered");
}

// One answer to a send. `body` may hold "<this>" as its request id, `ends` is the status the text
// must end with, and `recordsError` says whether the state also carries an error for the view.
struct FailureCase {
  const char* name;
  int status;
  json body;
  const char* ends;
  bool recordsError;
};
void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class SendFailures : public MessagesTest, public ::testing::WithParamInterface<FailureCase> {};

// Whatever the service answers, the text stays as the last message of the thread, so the user does
// not lose what was typed.
TEST_P(SendFailures, KeepTheTextInTheThread) {
  const FailureCase& c = GetParam();
  service.onPost("/api/v1/me/sms", [&c](const RecordedRequest& request, FakeReply& reply) {
    json body = c.body;
    // The key exists only once the request arrives, so "<this>" is filled in here. The `is_object`
    // test comes first because `value()` throws on any other JSON type.
    if (body.is_object() && body.value("request_id", "") == "<this>")
      body["request_id"] = request.headers.get("Idempotency-Key").value_or("");
    reply.json(body, c.status);
  });
  openThread();
  const SMSSendOutcome outcome = send("Are you there?");
  const SMSMessage& mine = state().messages.back();
  EXPECT_EQ(mine.body, "Are you there?");
  EXPECT_EQ(mine.status, c.ends);
  // The expected outcome follows from `ends`. The `std::string` wrapping makes this a comparison
  // of text; two `const char*` would compare addresses.
  EXPECT_EQ(outcome, std::string(c.ends) == "failed" ? SMSSendOutcome::failed
                     : std::string(c.ends) == "sent" ? SMSSendOutcome::sent
                                                     : SMSSendOutcome::unknown);
  EXPECT_EQ(state().error != nullptr, c.recordsError);
}

// A clear refusal ends as "failed" with an error, while an answer that leaves open whether the
// text went out ends as "unknown" without one. The HTTP status alone does not decide: a 503 is
// "unknown" for billing_unavailable but "failed" for pricing_unavailable, and a 409 funds_reserved
// turns "unknown" once it also carries a status. A 500 that holds this request's own receipt
// counts as sent, and a 200 without a message id does not.
INSTANTIATE_TEST_SUITE_P(
    Answers, SendFailures,
    ::testing::Values(
        FailureCase{"invalid", 422, {{"detail", "bad number"}}, "failed", true},
        FailureCase{"funds reserved", 409, {{"code", "funds_reserved"}}, "failed", true},
        FailureCase{"funds reserved naming a request",
                    409,
                    {{"code", "funds_reserved"}, {"status", "x"}},
                    "unknown",
                    false},
        FailureCase{"billing unavailable", 503, {{"code", "billing_unavailable"}}, "unknown", false},
        FailureCase{"pricing unavailable", 503, {{"code", "pricing_unavailable"}}, "failed", true},
        FailureCase{"server error", 500, {{"detail", "oops"}}, "unknown", false},
        FailureCase{"error carrying the receipt",
                    500,
                    {{"request_id", "<this>"}, {"message_id", "m-7"}, {"status", "sent"}},
                    "sent",
                    false},
        FailureCase{"acceptance without an id", 200, {{"status", "sent"}}, "unknown", false}));

// The thread a text belongs to is the other party's number: `to` for a sent text, `from` for a
// received one. The sent text joins the open thread and updates its preview; the received one,
// from a new number, starts a second conversation on top.
TEST_F(MessagesTest, LiveEventsFileEachTextUnderItsCounterpart) {
  const std::vector<engine::Subscription> events = followPhoneLiveEvents(container());
  openThread();
  live::messageEvents.publish(
      container(),
      live::SmsSent::fromJson(
          {{"from", "+14155550100"}, {"to", "+14155550134"}, {"text", "On my way"}, {"message_id", "m-5"}}));
  ASSERT_EQ(state().messages.size(), 2u);
  EXPECT_EQ(state().messages.back().status, "sent");
  EXPECT_TRUE(state().messages.back().isOutbound());
  EXPECT_EQ(state().conversations.front().phone, "+14155550134");
  EXPECT_EQ(state().conversations.front().lastMessage, "On my way");

  live::messageEvents.publish(
      container(),
      live::SmsReceived::fromJson(
          {{"from", "+16505550000"}, {"to", "+14155550100"}, {"text", "Hello?"}, {"message_id", "m-6"}}));
  EXPECT_EQ(state().conversations.front().phone, "+16505550000");
  EXPECT_EQ(state().conversations.size(), 2u);
  EXPECT_EQ(state().messages.size(), 2u);  // another thread: only the list moves
}

// Checks both limits with live texts only: first the number of conversations, then the number of
// messages in the open thread.
TEST_F(MessagesTest, AFloodOfTextsKeepsTheNewestThreadsAndTheNewestMessagesOfTheOpenThread) {
  const std::vector<engine::Subscription> events = followPhoneLiveEvents(container());
  openThread();
  // The body is "t" plus the id, so the text with id "again" later shows as "tagain" in the list.
  const auto text = [&](const std::string& from, const std::string& id) {
    live::messageEvents.publish(
        container(), live::SmsReceived::fromJson(
                         {{"from", from}, {"to", "+14155550100"}, {"text", "t" + id}, {"message_id", id}}));
  };
  constexpr std::size_t kThreads = MessagesNotifier::kMaxConversations;
  // With the thread opened before, kThreads + 301 numbers have been active. The 301 oldest go: the
  // open thread and indexes 0 to 299. That leaves index 300 at the back and kThreads + 299 in
  // front.
  for (std::size_t i = 0; i < kThreads + 300; ++i)
    text("+1650555" + std::to_string(10000 + i), "n" + std::to_string(i));
  ASSERT_EQ(state().conversations.size(), kThreads) << "the numbers with the newest activity";
  EXPECT_EQ(state().conversations.front().phone, "+1650555" + std::to_string(10000 + kThreads + 299));
  EXPECT_EQ(state().conversations.back().phone, "+1650555" + std::to_string(10000 + 300));
  // Index 400 is above the 300 dropped ones, so this number is still listed and must move up
  // without pushing another out.
  text("+1650555" + std::to_string(10000 + 400), "again");
  ASSERT_EQ(state().conversations.size(), kThreads) << "a known number moves up, nothing is added";
  EXPECT_EQ(state().conversations.front().lastMessage, "tagain");

  constexpr std::size_t kKept = MessagesNotifier::kMaxThreadMessages;
  // The open thread has left the conversation list by now, yet its texts must still reach the open
  // messages. Ids start at m1, so after kKept + 200 texts the oldest one kept is m201, and m-0
  // from the first page is gone too.
  for (std::size_t i = 0; i < kKept + 200; ++i) text("+14155550134", "m" + std::to_string(i + 1));
  ASSERT_EQ(state().messages.size(), kKept) << "the open thread keeps its newest messages";
  EXPECT_EQ(state().messages.front().messageId, "m201");
  EXPECT_EQ(state().messages.back().messageId, "m" + std::to_string(kKept + 200));
  EXPECT_FALSE(state().hasMoreMessages) << "no older page joins behind the messages dropped";
}

// A thread's older pages against a service whose cursors cycle, whose pages are empty but hand out cursors,
// or that hands out new cursors without end: the thread stops paging, however often the view asks.
struct ThreadPagingCase {
  const char* name;
  // The answer to the `n`th request of the thread (0: its first page, asked without a cursor).
  std::function<json(int n)> page;
  // The total of requests, the first page included, and the messages in the thread once paging has
  // stopped.
  int requests;
  std::size_t held;
};
void PrintTo(const ThreadPagingCase& c, std::ostream* out) { *out << c.name; }

// Ids are built from page and position ("p2-0"), so no message repeats across pages and the held
// count shows exactly how many pages were taken in. `next` is passed through as the cursor.
json smsPage(int n, int count, const json& next) {
  json messages = json::array();
  for (int i = 0; i < count; ++i) {
    messages.push_back({{"message_id", "p" + std::to_string(n) + "-" + std::to_string(i)},
                        {"direction", "inbound"},
                        {"body", "old"},
                        {"status", "received"},
                        {"conversation_phone", "+14155550134"},
                        {"created_at", "2026-12-01T09:00:00Z"}});
  }
  return {{"messages", messages}, {"next_cursor", next}};
}

class ThreadPaging : public MessagesTest, public ::testing::WithParamInterface<ThreadPagingCase> {};

// Asks for older pages as long as the thread says there are more, then checks that it stopped by
// itself and after how many requests.
TEST_P(ThreadPaging, StopsAtTheGuardsRules) {
  const ThreadPagingCase& c = GetParam();
  int requests = 0;
  // Replaces the fixture's single page. `requests++` hands the case its zero-based request number,
  // and `openThread` uses up number 0.
  service.onGet("/api/v1/me/sms/:phone",
                [&](const RecordedRequest&, FakeReply& reply) { reply.json(c.page(requests++)); });
  openThread();
  // The bound of 300 makes the test end even if paging does not stop. It also limits the
  // constants: a page limit that needs more than 300 further requests would leave
  // `hasMoreMessages` true and fail the next check.
  for (int asked = 0; asked < 300 && state().hasMoreMessages; ++asked)
    runUntilDone(messages().loadMessages("+14155550134", true));
  EXPECT_FALSE(state().hasMoreMessages);
  EXPECT_EQ(requests, c.requests);
  EXPECT_EQ(state().messages.size(), c.held);
}

// In the cycle the cursors are a, b, a: the third answer repeats one already used, so paging stops
// after 3 requests with 3 messages. An empty page ends it even with a new cursor: 2 requests, 1
// message. One message per page runs into the page limit, and 50 per page into the message limit;
// that last row needs a message limit divisible by 50 and reached no later than the page limit.
INSTANTIATE_TEST_SUITE_P(
    Services, ThreadPaging,
    ::testing::Values(
        ThreadPagingCase{"cursors in a cycle",
                         [](int n) { return smsPage(n, 1,
                                                    n == 0       ? "a"
                                                    : n % 2 == 1 ? "b"
                                                                 : "a"); }, 3, 3},
        ThreadPagingCase{"empty pages with cursors",
                         [](int n) { return smsPage(n, n == 0 ? 1 : 0, "c" + std::to_string(n)); }, 2, 1},
        ThreadPagingCase{
            "new cursors without end", [](int n) { return smsPage(n, 1, "c" + std::to_string(n)); },
            static_cast<int>(MessagesNotifier::kMaxThreadPages), MessagesNotifier::kMaxThreadPages},
        ThreadPagingCase{"full pages without end",
                         [](int n) { return smsPage(n, 50, "c" + std::to_string(n)); },
                         static_cast<int>(MessagesNotifier::kMaxThreadMessages / 50),
                         MessagesNotifier::kMaxThreadMessages}),
    [](const ::testing::TestParamInfo<ThreadPagingCase>& info) {
      // GoogleTest accepts only letters, digits and underscores in a test name. Only spaces are
      // replaced, so case names must avoid other punctuation, and they must stay unique.
      std::string name = info.param.name;
      for (char& ch : name)
        if (ch == ' ') ch = '_';
      return name;
    });

// The page is answered only after the thread was closed, so the late answer must neither reopen
// the thread nor leave the loading flag set.
TEST_F(MessagesTest, AThreadClosedWhileLoadingDropsItsPage) {
  testing::HeldReply page;
  // The handler holds a copy of `page` while the test answers through the local one; both refer to
  // the same held reply.
  service.onGet("/api/v1/me/sms/:phone", [page](const RecordedRequest&, FakeReply& reply) {
    page.hold(reply.json({{"messages", json::array()}}));
  });
  container().read(messagesProvider);
  engine::AliveToken alive;
  // Spawned and not run to its end: the reply is held back, so waiting for the selection here
  // would block before the thread could be closed.
  engine::spawn(messages().selectConversation("+14155550134"), alive, "select");
  waitFor([&] { return state().isLoadingMessages; });
  messages().closeConversation();
  testing::runUntilQuiet();  // the request held at the service, or given up by the client
  page.answer();             // after the close
  testing::runUntilQuiet();
  EXPECT_FALSE(state().selectedPhone);
  EXPECT_FALSE(state().isLoadingMessages);
}

TEST(SMSQuoteRecord, ReadsARefusalOrTheWholeCredits) {
  // One answer of the service and the quote it must be read as; an empty `read` means that parsing
  // has to throw.
  struct Case {
    const char* name;
    json answer;
    std::optional<SMSQuote> read;  // none: FormatError
  };
  // A non-empty code makes the quote a refusal, and the estimate beside it is ignored. 2.5 credits
  // are read as 3, and an estimate above the signed 64-bit range is capped at INT64_MAX instead of
  // wrapping to a negative number. The text "4" is not accepted as a number.
  const Case cases[] = {
      {"an estimate", {{"estimated_credits", 4}}, SMSQuote{.credits = 4}},
      {"a refusal",
       {{"code", "insufficient_credits"}, {"estimated_credits", 4}},
       SMSQuote{.refusal = "insufficient_credits"}},
      {"an empty code is none", {{"code", ""}, {"estimated_credits", 2}}, SMSQuote{.credits = 2}},
      {"a real estimate rounds", {{"estimated_credits", 2.5}}, SMSQuote{.credits = 3}},
      {"past the 64-bit range",
       {{"estimated_credits", 18446744073709551615ULL}},
       SMSQuote{.credits = INT64_MAX}},
      {"no estimate", {{"service", "sms"}}, std::nullopt},
      {"an estimate of another type", {{"estimated_credits", "4"}}, std::nullopt},
      {"not an object", json::array(), std::nullopt},
  };
  for (const Case& c : cases) {
    // Names the row in any failure reported within this pass of the loop.
    SCOPED_TRACE(c.name);
    if (c.read) {
      EXPECT_EQ(SMSQuote::fromJson(c.answer), *c.read);
    } else {
      EXPECT_THROW(SMSQuote::fromJson(c.answer), FormatError);
    }
  }
}

// `withReceipt` returns the merged message and throws when the receipt disagrees with what is
// already known; `settled` itself is reused unchanged through the test.
TEST(SMSReceipt, RefusesWhatContradictsTheMessage) {
  SMSMessage settled;
  settled.messageId = "m-1";
  settled.toPhone = "+14155550134";
  settled.requestId = "r-1";
  settled.status = "delivered";
  settled.billingStatus = "settled";
  settled.creditsCharged = 3;
  settled.maximumChargeCredits = 5;
  // 4 credits would fit under the maximum of 5, but the message is already settled at 3, and a
  // settled charge must not change.
  EXPECT_THROW(settled.withReceipt(SMSReceipt::fromJson(
                   {{"billing_status", "settled"}, {"credits_charged", 4}, {"status", "delivered"}})),
               FormatError);
  // The same receipt again is no contradiction and yields an equal message, so receipts may arrive
  // more than once.
  EXPECT_EQ(settled.withReceipt(SMSReceipt::fromJson(
                {{"billing_status", "settled"}, {"credits_charged", 3}, {"status", "delivered"}})),
            settled);
  // A receipt that names another request or another recipient belongs to a different text and is
  // refused, even though it says nothing about status or charge.
  EXPECT_THROW(settled.withReceipt(SMSReceipt::fromJson({{"request_id", "r-2"}})), FormatError);
  EXPECT_THROW(settled.withReceipt(SMSReceipt::fromJson({{"to", "+16505550000"}})), FormatError);
  // A copy whose charge is still open, with the maximum lowered to 4, so a first settlement at 5
  // is refused for exceeding it.
  SMSMessage open = settled;
  open.billingStatus.reset();
  open.creditsCharged.reset();
  open.maximumChargeCredits = 4;
  EXPECT_THROW(
      open.withReceipt(SMSReceipt::fromJson({{"billing_status", "settled"}, {"credits_charged", 5}})),
      FormatError);
  // The recipient matches although it is written in national format, and the late "pending" does
  // not take back "delivered".
  EXPECT_EQ(open.withReceipt(SMSReceipt::fromJson({{"to", "(415) 555-0134"}, {"status", "pending"}})).status,
            "delivered");
}

}  // namespace
}  // namespace velmora::phone

namespace velmora::phone {
namespace {

// --- The contact form -----------------------------------------------------------------------------------

TEST(ContactForm, FillsFromTheContactAsStored) {
  // The name is split at the first space, so everything after "Ana" becomes the last name. Of the
  // two forms of the phone number the form takes the second, as entered.
  const ServerContact contact("c-1", "Ana María López",
                              {ContactPhoneNumber("14155550134", "+1 415 555 0134", "mobile")},
                              {ContactEmail("ana@example.com", "personal")}, std::nullopt, "manual");
  const ContactFormFields fields = contactFormOf(contact);
  EXPECT_EQ(fields.firstName, "Ana");
  EXPECT_EQ(fields.lastName, "María López");
  EXPECT_EQ(fields.phone, "+1 415 555 0134") << "the stored form, \"+\" and all";
  EXPECT_EQ(fields.email, "ana@example.com");
  // With one word and no numbers or emails, the remaining fields are empty strings.
  const ServerContact single("c-2", "Bo", {}, {}, std::nullopt, "manual");
  EXPECT_EQ(contactFormOf(single), (ContactFormFields{"Bo", "", "", ""}));
}

TEST(ContactForm, ValidatesTheTrimmedFields) {
  struct Case {
    ContactFormFields fields;
    bool firstNameMissing;
    bool emailInvalid;
  };
  // The checks look at the trimmed text: three spaces count as no first name, and " a@b " is a
  // valid email. An empty email is allowed, since the field is optional, while one without "@" is
  // not. The last row shows that both errors can be reported together.
  const Case cases[] = {{{"Ana", "", "", ""}, false, false},
                        {{"   ", "López", "", ""}, true, false},
                        {{"Ana", "", "", "ana.example.com"}, false, true},
                        {{"Ana", "", "", " a@b "}, false, false},
                        {{"", "", "", "x"}, true, true}};
  for (const Case& c : cases) {
    const ContactFormErrors errors = contactFormErrors(c.fields);
    EXPECT_EQ(errors.firstNameMissing, c.firstNameMissing) << c.fields.firstName << "|" << c.fields.email;
    EXPECT_EQ(errors.emailInvalid, c.emailInvalid) << c.fields.firstName << "|" << c.fields.email;
  }
  // Only the ends are trimmed; the space inside "+1 415" stays.
  EXPECT_EQ(trimmedContactForm({" Ana ", " López", "+1 415 ", " a@b "}),
            (ContactFormFields{"Ana", "López", "+1 415", "a@b"}));
}

// An edit saved while a contact sync waits for its download stays in the cache after the sync installs the
// downloaded list.
TEST_F(PhoneStateTest, AnEditMadeDuringAContactSyncIsKept) {
  // The contact as the service still has it. It fills the cache at first and is also what the sync
  // downloads, so the old name would return if the download simply replaced the list.
  const json stale = {{"contact_id", "c-1"},
                      {"display_name", "Ana Lopez"},
                      {"phone_numbers", {{{"number", "+1 415 555 0134"}, {"label", "mobile"}}}},
                      {"source", "manual"}};
  service.onGet("/api/v1/me/contacts", [stale](const RecordedRequest&, FakeReply& reply) {
    // The delay keeps the download open long enough for the two local changes below to be made
    // before it arrives.
    reply.json({{"contacts", {stale}}, {"version", 3}}).delay(std::chrono::milliseconds(150));
  });
  ContactsCacheService& cache = container().read(contactsCacheProvider.notifier());
  // The stored cache is awaited before the merge, so a late load cannot replace the contact put in
  // here.
  runUntilDone(cache.cacheLoaded());
  runUntilDone(cache.mergeServerContacts({ServerContact::fromJson(stale)}));
  engine::AliveToken alive;
  bool synced = false;
  // The lambda is a coroutine and takes the container and flag as parameters, not captures: the
  // closure is a temporary that is gone once this statement ends, while the coroutine is still
  // suspended. The parameters live in its frame and refer to objects that last until the flag has
  // been awaited.
  engine::spawn(
      [](engine::ProviderContainer& c, bool& done) -> engine::Task<void> {
        engine::Task<void> sync = ContactSync::syncContactsWithServer(c);
        co_await std::move(sync);
        done = true;
      }(container(), synced),
      alive, "sync");
  // The list's download is on its way (its probe answered).
  waitFor([&] { return service.requests().size() >= 2; });
  // What the contact form does with the service's answers (without a contacts version).
  const ServerContact edited("c-1", "Ana María López",
                             {ContactPhoneNumber("+1 415 555 0134", "+1 415 555 0134", "mobile")}, {},
                             std::nullopt, "manual");
  // Both changes fall inside the sync: c-1 is edited under its old id, and c-2 is a contact the
  // downloaded list does not know at all.
  cache.updateServerContact(edited);
  cache.addServerContact(ServerContact("c-2", "Bo Chen", {}, {}, std::nullopt, "manual"));
  waitFor([&] { return synced; });
  const ContactsCacheState& state = container().read(contactsCacheProvider.notifier()).state();
  std::vector<std::string> names;
  for (const CachedContact& c : state.serverContacts()) names.push_back(c.displayName());
  // The edit must win over the downloaded "Ana Lopez" without leaving both versions, and Bo Chen
  // must not be removed for being absent from the download.
  EXPECT_NE(std::find(names.begin(), names.end(), "Ana María López"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "Bo Chen"), names.end());
  EXPECT_EQ(std::find(names.begin(), names.end(), "Ana Lopez"), names.end());
  EXPECT_EQ(state.serverContacts().front().originalPhoneNumbers().front(), "+1 415 555 0134");
}

// The recent calls' and messages' day headings go by local calendar days: minutes across local midnight are
// yesterday, the same date a year earlier is not this year's.
TEST(CallDayHeading, NamesTodayYesterdayAndOtherDaysByLocalCalendarDays) {
  const std::shared_ptr<const AppLocalizations> texts{
      i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"))};
  // Builds each instant from local calendar fields, so the expected headings hold in whatever time
  // zone the test runs.
  const auto at = [](int year, int month, int day, int hour, int minute) {
    return std::chrono::time_point_cast<std::chrono::microseconds>(
        i18n::localInstant(year, month, day, hour, minute));
  };
  // Half past midnight: forty minutes earlier is already another calendar day, which a comparison
  // by elapsed hours would miss.
  const auto now = i18n::localInstant(2026, 3, 9, 0, 30);
  struct Case {
    utils::UtcInstant at;
    std::string heading;
  };
  // 23:59 on the 9th lies after `now` but is still today. Both 23:50 and 00:00 on the 8th are
  // yesterday, although the latter is more than a day back by the clock. One minute before that,
  // on the 7th, the heading becomes a date, and the same day of 2025 gets its year as well.
  for (const Case& c : std::vector<Case>{
           {at(2026, 3, 9, 0, 5), texts->commonToday()},
           {at(2026, 3, 9, 23, 59), texts->commonToday()},
           {at(2026, 3, 8, 23, 50), texts->commonYesterday()},
           {at(2026, 3, 8, 0, 0), texts->commonYesterday()},
           {at(2026, 3, 7, 23, 59), i18n::formatShortDate(i18n::localInstant(2026, 3, 7, 23, 59), "en")},
           {at(2025, 3, 9, 0, 5), i18n::formatShortDateWithYear(i18n::localInstant(2025, 3, 9, 0, 5), "en")},
       }) {
    EXPECT_EQ(phone::callDayHeading(*texts, c.at, now), c.heading) << utils::formatUtcInstant(c.at);
  }
  // Nearly 24 hours apart can be the same day, and one minute apart can be two. The last check
  // shows that an equal month and day is not enough without the year.
  EXPECT_TRUE(phone::sameLocalDay(at(2026, 3, 9, 0, 5), at(2026, 3, 9, 23, 59)));
  EXPECT_FALSE(phone::sameLocalDay(at(2026, 3, 8, 23, 59), at(2026, 3, 9, 0, 0)));
  EXPECT_FALSE(phone::sameLocalDay(at(2025, 3, 9, 12, 0), at(2026, 3, 9, 12, 0)));
}

}  // namespace
}  // namespace velmora::phone
