// The number shop's notifiers and requests without a display, through the real API client against the fake
// service and on real journal files: the search and its failures, the documents notice's reads, an order
// that lands in the journal after the page that started it has gone, a refused one, the status check and the
// acknowledgement that reads the account's numbers again, the regulatory submission sent and recovered
// after its page went, and the readers of the small answers.

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "clientcore/core/providers/numbers_providers.h"
#include "clientcore/features/numbers/api/numbers_requests.h"
#include "clientcore/features/numbers/records/number_order_rejected.h"
#include "clientcore/features/numbers/state/number_order_notifier.h"
#include "clientcore/features/numbers/state/number_requirements_notifier.h"
#include "clientcore/features/numbers/state/number_shop_notifier.h"
#include "engine/async/alive_token.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "tests/clientcore/core/api/api_test_fixture.h"
#include "tests/support/fake_service/held_reply.h"
#include "tests/support/fake_time.h"
#include "tests/support/run_until_done.h"

namespace velmora::numbers {
namespace {

using nlohmann::json;
using testing::FakeReply;
using testing::RecordedRequest;
using testing::runMainLoopUntil;
using testing::runUntilDone;
using namespace std::chrono_literals;

// A parameter that is absent and one sent empty both read as "". The requirement-groups handler
// relies on this: "" for request_id means the plain documents status is asked for. When a name is
// repeated, its first value is returned.
std::string queried(const RecordedRequest& request, const std::string& name) {
  for (const auto& [key, value] : request.query) {
    if (key == name) return value;
  }
  return "";
}

// One user per test, so that no test finds another's journaled order.
std::string testUser() {
  // The test's name alone makes the user, without its suite, so two tests of the same name in
  // different suites would share a journal.
  std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  // The cast matters, since std::isalnum is undefined for a negative char.
  std::erase_if(name, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); });
  // Names are cut after 100 characters, so two tests must already differ within their first 100
  // letters and digits.
  return "u_" + name.substr(0, 100);
}

// The handlers set up here serve the account side that the tests below share, and count their
// reads so that a test can tell a fresh read from a kept answer. The order and regulatory fixtures
// derive from this one and add their own handlers in their constructors, which run after this one.
class NumberShopNotifiersTest : public testing::ApiClientTest {
 protected:
  NumberShopNotifiersTest() {
    // The user is a member initialised before this body runs, so the session can be stored under
    // it here.
    wired.storeSession(user, "access-1");
    // The answer is the same for each read, so numberReads is the only sign that the numbers were
    // read again.
    service.onGet("/api/v1/me/numbers", [this](const RecordedRequest&, FakeReply& reply) {
      ++numberReads;
      reply.json(
          {{"user_id", user}, {"registered_numbers", json::array()}, {"did_limit", 3}, {"did_count", 0}});
    });
    // GB comes with an empty documents_status, so a status such as "pending-approval" seen in a
    // test must come from the requirement-groups handler and not from this list.
    service.onGet("/api/v1/me/numbers/countries", [](const RecordedRequest&, FakeReply& reply) {
      reply.json({{"countries",
                   {{{"code", "US"}, {"requires_documents", false}},
                    {{"code", "GB"}, {"requires_documents", true}, {"documents_status", ""}}}}});
    });
    service.onGet(
        "/api/v1/me/numbers/requirements", [this](const RecordedRequest& request, FakeReply& reply) {
          // Counted before the country is looked at, so a read for a country without requirements
          // would show in the count too.
          ++requirementReads;
          // The cast to void drops what json() returns, which lets the lambda answer and return in
          // one statement.
          if (queried(request, "country") != "GB") return void(reply.json({{"requirements", json::array()}}));
          reply.json({{"requirements",
                       {{{"id", "rq_doc"}, {"name", "Proof of address"}, {"field_type", "document"}},
                        {{"id", "rq_name"}, {"name", "Business name"}}}}});
        });
    service.onGet("/api/v1/me/numbers/requirement-groups",
                  [this](const RecordedRequest& request, FakeReply& reply) {
                    // With a request id: the regulatory protocol's status of one submission.
                    if (!queried(request, "request_id").empty()) return submissionStatus(request, reply);
                    // Reads that carry a request id have returned above, so statusReads counts
                    // documents status reads alone. The status is looked up when the request
                    // comes, so a test may change groupStatus between two reads.
                    ++statusReads;
                    reply.json({{"status", groupStatus}});
                  });
  }

  // Virtual so that the regulatory fixture can tell a known submission's status. The handler calls
  // it when a request arrives, long after construction, so the override is reached even though the
  // handler is registered in this base constructor. This version knows no submission and answers
  // 404, with the protocol header and the request's own idempotency key echoed.
  virtual void submissionStatus(const RecordedRequest& request, FakeReply& reply) {
    reply.json({{"code", "regulatory_submission_not_found"}}, 404);
    reply.header("X-Regulatory-Submission-Protocol", "journal-v1");
    reply.header("Idempotency-Key", request.headers.get("Idempotency-Key").value_or(""));
  }

  // A page that watches the provider, as the screens do.
  template <typename P>
  engine::Subscription watch(const P& provider) {
    // The callback does nothing, as the subscription itself is the point: holding it stands for an
    // open page and dropping it for the page going. A caller that ignored the returned value would
    // close the page at once.
    return wired.container.listen(provider, [](const auto&, const auto&) {});
  }
  // The notifier is read from the container on each call instead of being kept, since a test may
  // invalidate the provider or close its page and must then reach the current one.
  NumberShopNotifier& shop() { return wired.container.read(numberShopProvider.notifier()); }
  NumberOrderNotifier& orders() { return wired.container.read(numberOrderProvider.notifier()); }

  std::string user = testUser();
  std::string groupStatus = "pending-approval";
  int numberReads = 0;
  int requirementReads = 0;
  int statusReads = 0;
};

// Each row gives the service's answer and what the notifier's state must show afterwards. A
// failure is normally held in searchFailure, but the 401 leaves neither results nor a failure, and
// the 409 holds its failure and also has the account's numbers read again.
TEST_F(NumberShopNotifiersTest, ASearchLandsItsAnswerOrHoldsWhatFailed) {
  struct Case {
    const char* name;
    int status;
    json body;
    std::size_t numbers;  // results shown, when any
    bool results;
    bool failure;
    bool numbersReadAgain;
  };
  // Three entries but two numbers expected: the plain string is no number object and is dropped,
  // without failing the answer as a whole. The second entry shows that city and features may be
  // missing.
  const json two{
      {"numbers",
       {{{"phone_number", "+14155550123"}, {"city", "San Francisco"}, {"features", {{"sms", true}}}},
        {{"phone_number", "+14155550188"}},
        "not a number"}},
      {"total", 12}};
  const std::vector<Case> cases{
      {"an answer shows its numbers", 200, two, 2, true, false, false},
      {"a failure holds it", 500, {{"detail", "down"}}, 0, false, true, false},
      {"an answer it cannot trust is a failure", 200, {{"numbers", "many"}}, 0, false, true, false},
      {"a signed-out session shows nothing", 401, {{"detail", "expired"}}, 0, false, false, false},
      {"a slot cooldown reads the numbers again", 409, {{"code", "did_slot_cooldown"}}, 0, false, true, true},
  };
  // The handler is registered once and reads the row through this pointer, so it must be set
  // before the row's search starts.
  const Case* current = nullptr;
  std::vector<RecordedRequest> searches;
  service.onGet("/api/v1/me/numbers/available", [&](const RecordedRequest& request, FakeReply& reply) {
    searches.push_back(request);
    reply.json(current->body, current->status);
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    current = &c;
    searches.clear();
    // A page of its own for each case.
    wired.container.invalidate(numberShopProvider);
    const engine::Subscription page = watch(numberShopProvider);
    const engine::Subscription numbers = watch(registeredNumbersProvider);
    // The numbers' opening read has to be counted before readsBefore is taken, or it could pass
    // for the re-read that the cooldown row waits for.
    ASSERT_TRUE(runMainLoopUntil([&] { return numberReads > 0; }));
    const int readsBefore = numberReads;
    // One pattern is filled, one is empty and one is absent, so the query below also shows that
    // the last two are treated alike.
    runUntilDone(shop().search({.startsWith = "415", .endsWith = "", .contains = std::nullopt}));
    const NumberShopState& state = shop().state();
    EXPECT_FALSE(state.searching);
    EXPECT_EQ(state.results.has_value(), c.results);
    if (state.results) {
      EXPECT_EQ(state.results->numbers.size(), c.numbers);
    }
    EXPECT_EQ(static_cast<bool>(state.searchFailure), c.failure);
    // Fatal, because front() on an empty vector is undefined.
    ASSERT_FALSE(searches.empty());
    // No country was chosen on this page, so "US" here is the one the notifier starts with.
    EXPECT_EQ(searches.front().query,
              (engine::http::QueryParameters{{"country", "US"}, {"starts_with", "415"}}))
        << "an empty pattern is not sent";
    // The re-read may arrive after the search has ended, so the loop is run until the counter
    // moves. Rows without the flag assert nothing about further reads.
    if (c.numbersReadAgain) {
      EXPECT_TRUE(runMainLoopUntil([&] { return numberReads > readsBefore; }));
    }
  }
}

// Two guards on a running search: a second call sends no request of its own, and an answer for a
// country that is no longer chosen is dropped.
TEST_F(NumberShopNotifiersTest, OnlyTheAnswerForTheCountryStillChosenLands) {
  int searches = 0;
  service.onGet("/api/v1/me/numbers/available", [&](const RecordedRequest&, FakeReply& reply) {
    ++searches;
    // The delay keeps the first search open long enough for the second call and the change of
    // country to fall within it.
    reply.delay(200ms).json({{"numbers", {{{"phone_number", "+14155550123"}}}}, {"total", 1}});
  });
  const engine::Subscription page = watch(numberShopProvider);
  engine::AliveToken screen;
  engine::spawn(shop().search({}), screen, "search");
  // Checked without running the loop, so the search must mark itself as running as soon as it is
  // spawned.
  EXPECT_TRUE(shop().state().searching);
  runUntilDone(shop().search({}));
  // The country is changed only after the request for the United States has reached the service.
  // Changing it earlier would not show that a late answer is dropped.
  ASSERT_TRUE(runMainLoopUntil([&] { return searches == 1; }));
  shop().chooseCountry("DE");
  ASSERT_TRUE(runMainLoopUntil([&] { return !shop().state().searching; }));
  EXPECT_EQ(searches, 1) << "no second search while one runs";
  EXPECT_EQ(shop().state().country, "DE");
  EXPECT_FALSE(shop().state().results) << "the answer for the United States does not land";
  // Dropping the late answer is no failure either, so the new country starts with neither results
  // nor an error.
  EXPECT_FALSE(shop().state().searchFailure);
}

// Choosing GB twice with US in between tells the kept requirements from the status that is read
// afresh. The counters end at one requirements read and two status reads, and documentsChanged()
// adds a third status read.
TEST_F(NumberShopNotifiersTest, ACountryThatNeedsDocumentsHasItsRequirementsReadOnceAndItsStatusEachTime) {
  const engine::Subscription page = watch(numberShopProvider);
  const engine::Subscription countries = watch(rentalCountriesProvider);
  // The country list is loaded first, since it is what says that GB requires documents.
  ASSERT_TRUE(runMainLoopUntil([&] { return wired.container.read(rentalCountriesProvider).hasValue(); }));
  shop().chooseCountry("GB");
  EXPECT_TRUE(shop().state().readingDocuments()) << "the notice waits for the reads";
  ASSERT_TRUE(runMainLoopUntil([&] { return !shop().state().readingDocuments(); }));
  const std::optional<RentalCountry> gb = shop().selectedCountry();
  ASSERT_TRUE(gb);
  EXPECT_TRUE(shop().state().requiresDocuments(gb));
  // The requirements are kept by country code, and at() throws if GB's were never stored.
  EXPECT_EQ(shop().state().requirements.at("GB").size(), 2u);
  EXPECT_EQ(shop().state().documentsStatusOf(gb), "pending-approval");
  // The requirements are known by now, so the block comes from the documents status: it holds for
  // "pending-approval" and is gone once the status is "approved".
  EXPECT_TRUE(shop().state().orderBlocked(gb));

  shop().chooseCountry("US");
  EXPECT_FALSE(shop().state().orderBlocked(shop().selectedCountry()));
  shop().chooseCountry("GB");
  ASSERT_TRUE(runMainLoopUntil([&] { return !shop().state().readingDocuments(); }));
  EXPECT_EQ(requirementReads, 1) << "the requirements are kept";
  // One read for each time GB was chosen. The handler counts reads for any country, so this also
  // shows that choosing US asked for no status.
  EXPECT_EQ(statusReads, 2);

  // The service's answer changes first, then documentsChanged() makes the notifier ask again.
  // Without that call the notifier would still hold the pending status.
  groupStatus = "approved";
  runUntilDone(shop().documentsChanged());
  EXPECT_EQ(statusReads, 3);
  EXPECT_FALSE(shop().state().orderBlocked(shop().selectedCountry()));
}

// The order protocol of the fake service: an order is placed (or refused) under its idempotency key.
class NumberOrderNotifierTest : public NumberShopNotifiersTest {
 protected:
  // Both handlers work on the set of placed ids: a post adds its idempotency key, and a status
  // check looks up the id in its path. An order can therefore be found by its check only if its
  // post was accepted.
  NumberOrderNotifierTest() {
    service.onPost("/api/v1/me/numbers/order", [this](const RecordedRequest& request, FakeReply& reply) {
      const std::string id = request.headers.get("Idempotency-Key").value_or("");
      // Counted when the request arrives, before any delay, so a test can wait for posts == 1 and
      // know that the answer is still on its way.
      ++posts;
      // A refused order is not added to placed, so a status check of its id would answer 404.
      if (refuse) return answer(reply.delay(orderDelay), request, {{"code", "did_slot_cooldown"}}, 403);
      // The order exists at the service from here on, even while the delayed answer has not
      // reached the client.
      placed.insert(id);
      answer(reply.delay(orderDelay), request, result(id), 200);
    });
    service.onGet("/api/v1/me/numbers/orders/:id", [this](const RecordedRequest& request, FakeReply& reply) {
      ++checks;
      const std::string id = request.params.at("id");
      if (!placed.count(id)) return answer(reply, request, {{"code", "number_order_not_found"}}, 404);
      answer(reply, request, result(id), 200);
    });
  }
  static json result(const std::string& id) {
    return {{"request_id", id},
            {"phone_number", "+14155550123"},
            {"purchase_id", "0190a0b2-7c3d-7e4f-9a5b-6c7d8e9f0a1c"},
            {"status", "acquired"},
            {"code", ""},
            {"start_before", "2030-03-01T10:00:00Z"},
            {"replayed", false}};
  }
  // Every answer made here names the protocol and echoes the request's idempotency key, refusals
  // and 404s included. The carrier timeout in a test below is sent without them, as an answer that
  // settles nothing about the order.
  static void answer(FakeReply& reply, const RecordedRequest& request, const json& body, int status) {
    reply.json(body, status);
    reply.header("X-Number-Order-Protocol", "prepaid-v1");
    reply.header("Idempotency-Key", request.headers.get("Idempotency-Key").value_or(""));
  }
  // Needed after each opening of the page, before the state is judged, since pending and
  // orderReady() mean little until the journal has been read. A failed ASSERT leaves only this
  // helper, so the calling test goes on.
  void journalLoaded() {
    ASSERT_TRUE(runMainLoopUntil([&] { return !orders().state().loading; }));
  }

  // A set, so an order sent twice under one key counts once.
  std::set<std::string> placed;
  bool refuse = false;
  std::chrono::milliseconds orderDelay{0};
  int posts = 0;
  int checks = 0;
};

// The page closes while the post is unanswered, and the order must still be journaled and then
// finished from a new page. The sequence is post, page gone, answer, new page, check, acknowledge,
// with a single post throughout.
TEST_F(NumberOrderNotifierTest, AnOrderLandsAfterThePageHasGoneAndTheNextPageAcknowledgesIt) {
  orderDelay = 200ms;
  // Optional so that the page can be closed by reset() in the middle of the test.
  std::optional<engine::Subscription> page = watch(numberOrderProvider);
  journalLoaded();
  EXPECT_TRUE(orders().state().orderReady());
  bool resumed = false;
  auto screen = std::make_unique<engine::AliveToken>();
  // The coroutine takes its references as parameters and captures nothing. Captures live in the
  // lambda object, which is a temporary here and gone by the time the coroutine resumes.
  engine::spawn(
      [](NumberOrderNotifier& orders, bool& resumed) -> engine::Task<void> {
        engine::Task<void> ordering = orders.order("+14155550123");
        (void)co_await engine::settle(std::move(ordering));
        // settle() turns a failure into a value, so this line would be reached whether the order
        // succeeded or failed. If resumed stays false, the page's coroutine was not resumed at
        // all.
        resumed = true;
      }(orders(), resumed),
      *screen, "the page's order");
  EXPECT_TRUE(orders().state().ordering);
  EXPECT_FALSE(orders().state().orderReady()) << "one order at a time";
  ASSERT_TRUE(runMainLoopUntil([&] { return posts == 1; }));
  // The token goes first, while the answer is still delayed, so nothing of the page is left to
  // receive it.
  screen.reset();
  page.reset();
  // The notifier stays while its work runs, and goes after it.
  ASSERT_TRUE(runMainLoopUntil([&] { return !orders().state().ordering; }));
  EXPECT_FALSE(resumed);

  // The next page finds the order journaled; its status is the final result, which acknowledging ends,
  // leaving the journal empty and the account's numbers read again.
  page = watch(numberOrderProvider);
  // The numbers are watched before the acknowledgement, which gives it the earlier numbers to hand
  // back and makes its re-read visible in the counter.
  const engine::Subscription numbers = watch(registeredNumbersProvider);
  journalLoaded();
  ASSERT_TRUE(orders().state().pending);
  EXPECT_EQ(orders().state().pending->phoneNumber(), "+14155550123");
  EXPECT_FALSE(orders().state().orderReady()) << "no new order while one is journaled";
  // The service has the id in placed, so the check answers "acquired" and the result is held. The
  // order stays pending until it is acknowledged.
  runUntilDone(orders().check());
  EXPECT_FALSE(orders().state().acting) << "the check ends";
  ASSERT_TRUE(orders().state().held);
  EXPECT_TRUE(orders().state().held->isAcquired());
  // Lets the opening read finish first, so that a higher count after the acknowledgement can only
  // be a later read.
  ASSERT_TRUE(runMainLoopUntil([&] { return numberReads > 0; }));
  const int readsBefore = numberReads;
  // Empty when there is no final result to acknowledge, so it is asserted before it is used.
  const std::optional<AcknowledgedOrder> done = runUntilDone(orders().acknowledge());
  ASSERT_TRUE(done);
  EXPECT_TRUE(done->result.isAcquired());
  EXPECT_TRUE(done->numbersBefore) << "the numbers as they were, for the page's next step";
  EXPECT_FALSE(orders().state().pending);
  EXPECT_TRUE(orders().state().orderReady());
  EXPECT_TRUE(runMainLoopUntil([&] { return numberReads > readsBefore; }));
  EXPECT_EQ(posts, 1) << "placed once";
}

// A first send that is definitively refused must not block the next order, even when no page is
// left to hear of it. The second half repeats the refusal with the page open, where the caller
// gets the failure and the state shows it.
TEST_F(NumberOrderNotifierTest, ARefusalWhileThePageIsGoneStillClearsTheJournalAndRereadsTheNumbers) {
  refuse = true;
  orderDelay = 200ms;
  // Watched for the whole test, since the re-read of the numbers is how the test notices the
  // refusal.
  const engine::Subscription numbers = watch(registeredNumbersProvider);
  ASSERT_TRUE(runMainLoopUntil([&] { return numberReads > 0; }));
  const int readsBefore = numberReads;
  std::optional<engine::Subscription> page = watch(numberOrderProvider);
  journalLoaded();
  auto screen = std::make_unique<engine::AliveToken>();
  engine::spawn(orders().order("+14155550123"), *screen, "the page's order");
  ASSERT_TRUE(runMainLoopUntil([&] { return posts == 1; }));
  screen.reset();
  page.reset();
  // With the order page gone, the numbers' counter serves as the signal that the refusal was
  // handled.
  ASSERT_TRUE(runMainLoopUntil([&] { return numberReads > readsBefore; })) << "the refusal landed";

  page = watch(numberOrderProvider);
  journalLoaded();
  EXPECT_FALSE(orders().state().pending) << "a definitive refusal of the first send leaves nothing journaled";
  EXPECT_TRUE(orders().state().orderReady());

  // A refusal the page waits for is returned to it and shown by the panel until the next action.
  orderDelay = 0ms;
  // settle() hands the failure back as a value, so the test can look at it and at the notifier's
  // state afterwards.
  const engine::JobOutcome<void> refusal = runUntilDone(engine::settle(orders().order("+14155550123")));
  ASSERT_TRUE(refusal.failed());
  // The outcome holds an exception_ptr, and rethrowing it is how its type is checked.
  EXPECT_THROW(std::rethrow_exception(refusal.error()), NumberOrderRejected);
  EXPECT_FALSE(orders().state().ordering);
  EXPECT_FALSE(orders().state().pending);
  EXPECT_TRUE(orders().state().shownError());
  // Nothing is pending and nothing is running, so it is the shown error that holds back a new
  // order.
  EXPECT_FALSE(orders().state().orderReady());
}

// The first post is answered with a 504 and records nothing, so the check finds no order and sets
// notFound. The resend makes the second post, which places the order, clears notFound and holds
// the acquired result.
TEST_F(NumberOrderNotifierTest, AStatusCheckOfAnOrderTheServiceDoesNotKnowEndsAndAResendPlacesIt) {
  const engine::Subscription page = watch(numberOrderProvider);
  journalLoaded();
  refuse = false;
  // Takes the place of the fixture's handler for this test, and so ignores refuse and orderDelay.
  service.onPost("/api/v1/me/numbers/order", [this](const RecordedRequest& request, FakeReply& reply) {
    ++posts;
    // Answered before placed is touched, so the service truly has no such order when the check
    // asks.
    if (posts == 1) return void(reply.json({{"code", "carrier_timeout"}}, 504));
    const std::string id = request.headers.get("Idempotency-Key").value_or("");
    placed.insert(id);
    answer(reply, request, result(id), 200);
  });
  const engine::JobOutcome<void> unknown = runUntilDone(engine::settle(orders().order("+14155550123")));
  EXPECT_TRUE(unknown.failed()) << "no answer: the order's fate is unknown";
  ASSERT_TRUE(orders().state().pending) << "and it stays journaled";
  runUntilDone(orders().check());
  EXPECT_FALSE(orders().state().acting) << "the check ends";
  EXPECT_TRUE(orders().state().notFound);
  // notFound is not a final result: acknowledging returns nothing, and the resend still finds an
  // order to send.
  EXPECT_FALSE(runUntilDone(orders().acknowledge())) << "nothing final to acknowledge";
  runUntilDone(orders().resend());
  EXPECT_EQ(posts, 2);
  EXPECT_FALSE(orders().state().notFound);
  ASSERT_TRUE(orders().state().held);
  EXPECT_TRUE(orders().state().held->isAcquired());
  EXPECT_EQ(placed.size(), 1u);
}

// The regulatory protocol of the fake service, for the requirements page's notifier.
class NumberRequirementsNotifierTest : public NumberShopNotifiersTest {
 protected:
  // A post records its idempotency key in groups, and submissionStatus() looks up the same id, so
  // the two handlers agree on which submissions exist.
  NumberRequirementsNotifierTest() {
    service.onPost("/api/v1/me/numbers/requirement-groups",
                   [this](const RecordedRequest& request, FakeReply& reply) {
                     ++sends;
                     // Stored before the refusal is decided, so the body can be examined for
                     // refused sends too.
                     sent = json::parse(request.body);
                     if (refuseSend) return void(reply.json({{"code", "group_conflict"}}, 409));
                     // Recorded before the answer may be held back, so the service has the
                     // submission while the client is still waiting.
                     groups[request.headers.get("Idempotency-Key").value_or("")] = "completed";
                     answer(reply, request, "completed", 200);
                     // Held last, when the reply already has its body and headers, so that
                     // releasing it sends a complete answer.
                     if (holdSend) heldSend.hold(reply);
                   });
    service.onPost("/api/v1/me/numbers/addresses", [this](const RecordedRequest& request, FakeReply& reply) {
      address = json::parse(request.body);
      reply.json({{"address_id", "ad_1"}});
    });
  }
  // Tells the recorded operation when the submission is known and answered is set, and falls back
  // to the base fixture's 404 otherwise.
  void submissionStatus(const RecordedRequest& request, FakeReply& reply) override {
    const auto found = groups.find(queried(request, "request_id"));
    if (found == groups.end() || !answered) return NumberShopNotifiersTest::submissionStatus(request, reply);
    answer(reply, request, found->second, 200);
  }
  // The id in the body and the one in the header both come from the request's idempotency key, so
  // they agree. The country is fixed, which is why the tests open the page for "GB".
  void answer(FakeReply& reply, const RecordedRequest& request, const std::string& operation, int status) {
    const std::string id = request.headers.get("Idempotency-Key").value_or("");
    reply.json({{"request_id", id},
                {"country", "GB"},
                {"phone_number_type", "local"},
                {"operation", operation},
                {"status", "approved"},
                {"updated_at", "2030-01-01T10:00:00Z"}},
               status);
    reply.header("X-Regulatory-Submission-Protocol", "journal-v1");
    reply.header("Idempotency-Key", id);
  }
  // The provider takes the country as its argument, so the same "GB" must be used here and in
  // watch() to reach the same notifier.
  NumberRequirementsNotifier& requirements() {
    return wired.container.read(numberRequirementsProvider("GB").notifier());
  }
  // Waits for two things, the journaled submission and the requirements, as the form's state
  // depends on both.
  void loaded() {
    ASSERT_TRUE(runMainLoopUntil(
        [&] { return !requirements().state().loadingSubmission && requirements().state().requirements; }));
  }

  std::map<std::string, std::string> groups;
  // Empty until a submission arrives, which tells "nothing sent" from an empty body.
  std::optional<json> sent;
  std::optional<json> address;
  bool refuseSend = false;
  // Whether the status of a created submission is told (before, the service does not know it yet).
  bool answered = false;
  bool holdSend = false;  // submissions wait in heldSend for the test
  testing::HeldReply heldSend;
  int sends = 0;
};

// The page closes while the answer is held, the answer is then released, and a new page must find
// the submission journaled. A check makes it terminal and the acknowledgement clears it.
TEST_F(NumberRequirementsNotifierTest,
       ASubmissionLandsAfterThePageHasGoneAndItsAcknowledgementEndsTheReview) {
  holdSend = true;
  std::optional<engine::Subscription> page = watch(numberRequirementsProvider("GB"));
  loaded();
  EXPECT_EQ(requirements().state().requirements->size(), 2u);
  EXPECT_TRUE(requirements().state().canEdit());
  auto screen = std::make_unique<engine::AliveToken>();
  engine::spawn(requirements().submit({{"rq_doc", "doc_1"}, {"rq_name", "Ada Ltd"}}), *screen, "submit");
  EXPECT_FALSE(requirements().state().canEdit()) << "the form locks while it is sent";
  // The reply must be in the test's hands before the page is closed, or the closing could come
  // before the request was sent.
  ASSERT_TRUE(runMainLoopUntil([&] { return heldSend.arrived(); }));
  EXPECT_EQ(sends, 1);
  screen.reset();
  page.reset();
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->dump().find("Ada Ltd") != std::string::npos, true);
  heldSend.answer();  // after the page went
  // No page is left whose state could be waited for, so the loop runs until nothing is left to do.
  testing::runUntilQuiet();

  // The next page finds the submission journaled, completed once checked; acknowledging it ends the review
  // and reads the countries (and their documents status) again.
  page = watch(numberRequirementsProvider("GB"));
  loaded();
  ASSERT_TRUE(requirements().state().pending);
  // Replaces the whole route, so the check gets "completed" without regard to groups or answered.
  service.onGet(
      "/api/v1/me/numbers/requirement-groups",
      [this](const RecordedRequest& request, FakeReply& reply) { answer(reply, request, "completed", 200); });
  // recover() returns whether the page is done: false after a check, even though the result is
  // final, and true after the acknowledgement.
  EXPECT_FALSE(runUntilDone(requirements().recover(RegulatoryRecovery::check)));
  ASSERT_TRUE(requirements().state().held);
  EXPECT_TRUE(requirements().state().held->isTerminal());
  EXPECT_TRUE(runUntilDone(requirements().recover(RegulatoryRecovery::acknowledge))) << "the page is done";
  EXPECT_FALSE(requirements().state().pending);
  EXPECT_FALSE(requirements().state().busy);
}

// A refusal must reach the caller as a failure and also stay in the state. The address request
// that follows still succeeds, although the form is locked.
TEST_F(NumberRequirementsNotifierTest, ARefusedSubmissionThrowsItsFailureAndAnAddressIsCreated) {
  refuseSend = true;
  const engine::Subscription page = watch(numberRequirementsProvider("GB"));
  loaded();
  const engine::JobOutcome<void> refusal =
      runUntilDone(engine::settle(requirements().submit({{"rq_doc", "doc_1"}})));
  EXPECT_TRUE(refusal.failed());
  EXPECT_TRUE(requirements().state().lastError) << "the recovery panel shows it";
  EXPECT_FALSE(requirements().state().canEdit());

  const RegulatoryAddress created = runUntilDone(requirements().createAddress(
      {.fields = {{"first_name", "Ada"}, {"locality", "London"}}, .countryCode = "GB"}));
  EXPECT_EQ(created.addressId, "ad_1");
  ASSERT_TRUE(address);
  // The fields and the country are sent side by side in one flat object, with countryCode as
  // "country_code".
  EXPECT_EQ(*address, (json{{"first_name", "Ada"}, {"locality", "London"}, {"country_code", "GB"}}));
}

// Every body goes through all three readers, each of which takes one string member. A member that
// is missing or of another type, and a body that is no object at all, read as "" and throw
// nothing.
TEST(NumbersRecordsTest, TheSmallAnswersAreReadLeniently) {
  struct Case {
    const char* name;
    json body;
    std::string status;
    std::string documentId;
    std::string addressId;
  };
  const std::vector<Case> cases{
      {"every member",
       {{"status", "approved"}, {"document_id", "doc_1"}, {"address_id", "ad_1"}},
       "approved",
       "doc_1",
       "ad_1"},
      {"an empty object", json::object(), "", "", ""},
      {"members of another type",
       {{"status", 3}, {"document_id", nullptr}, {"address_id", {{"id", "x"}}}},
       "",
       "",
       ""},
      {"no object", json::array({"approved"}), "", "", ""},
      {"null", nullptr, "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RequirementGroupStatus::fromJson(c.body).status, c.status);
    EXPECT_EQ(RegulatoryDocument::fromJson(c.body).documentId, c.documentId);
    EXPECT_EQ(RegulatoryAddress::fromJson(c.body).addressId, c.addressId);
  }
}

}  // namespace
}  // namespace velmora::numbers
