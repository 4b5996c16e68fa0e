// The credit-pack checkout journal on a real SQLite record store: what prepare() reuses and refuses, the
// name and address rules, records that cannot be read (listed until the user discards them), finish(), the
// keys, and one checkout run through the real API client against the fake service.

#include "clientcore/features/billing/state/pack_checkout_journal.h"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/api/stripe_checkout.h"
#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/storage/sqlite_record_storage.h"
#include "clientcore/core/utils/sha256.h"
#include "clientcore/core/utils/uuid.h"
#include "clientcore/features/billing/api/billing_requests.h"
#include "engine/http/http_error.h"
#include "tests/clientcore/core/api/api_test_fixture.h"
#include "tests/support/platform_fakes/recording_url_launcher.h"
#include "tests/support/run_until_done.h"
#include "tests/support/test_environment.h"

namespace velmora::billing {
namespace {

using nlohmann::json;
using testing::runUntilDone;

// The journal under test is bound to this address, and the address goes into both the record key
// and the stored text. The key test spells it out again as a literal, so a change here has to be
// made there too.
constexpr const char* kApi = "https://api.velmora.example/api/v1";
// Serves as both the success and the cancel address unless a test passes another. Its
// percent-encoded slash has to reach the store and the service unchanged.
constexpr const char* kBack =
    "https://app.velmora.example/desktop-return.html?scheme=velmora&route=%2Fprofile";

// GoogleTest builds a new fixture object for each test, so the members below are set up afresh
// every time. Declaration order matters: journal's initializer uses storage, which therefore has
// to come first.
class PackCheckoutJournalTest : public ::testing::Test {
 protected:
  std::shared_ptr<SQLiteRecordStorage> storage = std::make_shared<SQLiteRecordStorage>(
      std::string(kPackCheckoutStoreName) + ".db",
      SQLiteRecordStorage::Options{.directory = testing::makeTempDir("pack")});
  StripeCreditPackCheckoutStore journal{storage, kApi};

  // Reads the raw text beneath the journal, in a transaction that returns the current value and
  // never calls write. It can therefore show the text of a record that journal.read() refuses to
  // parse.
  std::optional<std::string> stored(const std::string& user, const std::string& pack) {
    return runUntilDone(storage->transaction(
        journal.key(user, pack),
        [](const std::optional<std::string>& current, RecordWrite&) { return current; }));
  }
  // Puts any text under the key the journal itself would use, past all of its checks. This is how
  // a test gets a damaged record in place.
  void plant(const std::string& user, const std::string& pack, std::string text) {
    runUntilDone(storage->transaction(journal.key(user, pack), [text](const std::optional<std::string>&,
                                                                      RecordWrite& write) { write(text); }));
  }
  // Waits for the task to finish, and an exception thrown by the journal comes out of this call,
  // so tests can wrap it in EXPECT_THROW or a try block.
  PendingStripeCreditPackCheckout prepare(const std::string& user = "user_1",
                                          const std::string& pack = "pack_100",
                                          const std::string& success = kBack,
                                          const std::string& cancel = kBack) {
    return runUntilDone(journal.prepare(user, pack, success, cancel));
  }
};

TEST_F(PackCheckoutJournalTest, aRepeatedPurchaseReusesTheJournaledRequest) {
  const PendingStripeCreditPackCheckout first = prepare();
  const PendingStripeCreditPackCheckout again = prepare();
  EXPECT_EQ(again, first);
  EXPECT_TRUE(again.same(first));
  // Checked after the second prepare(), so it also shows that the repeat did not rewrite the
  // record with a new id or time.
  EXPECT_EQ(stored("user_1", "pack_100"), first.storedText());
  EXPECT_EQ(runUntilDone(journal.read("user_1", "pack_100")), first);
  // Another pack of the same user is a request of its own.
  EXPECT_NE(prepare("user_1", "pack_500").requestId, first.requestId);
}

TEST_F(PackCheckoutJournalTest, otherReturnAddressesAreRefusedAndLeaveTheRecord) {
  const PendingStripeCreditPackCheckout first = prepare();
  try {
    // Only the success address differs from the first call; user, pack and cancel address are the
    // same. That one difference is enough for a refusal instead of reuse.
    prepare("user_1", "pack_100", std::string(kBack) + "&other=1", kBack);
    ADD_FAILURE() << "a second checkout of the pack was journaled";
  } catch (const PendingStripeCreditPackCheckoutExists& exists) {
    // A try block is used rather than EXPECT_THROW because the exception carries the checkout
    // already on record, and that content is checked here.
    EXPECT_EQ(exists.journaled(), first);
  }
  EXPECT_EQ(stored("user_1", "pack_100"), first.storedText());
}

TEST_F(PackCheckoutJournalTest, theStoredFormHasExactlyItsEightMembersInOrder) {
  const PendingStripeCreditPackCheckout checkout = prepare();
  // The comparison is byte for byte, so member order counts and numbers must stay unquoted.
  // Dumping a default nlohmann::json object would fail, since it sorts names and would put
  // api_base_url before version. The id and time differ per run and are taken from the checkout
  // itself.
  EXPECT_EQ(checkout.storedText(), R"({"version":1,"api_base_url":")" + std::string(kApi) +
                                       R"(","user_id":"user_1","pack_id":"pack_100",)" + R"("request_id":")" +
                                       checkout.requestId + R"(","success_url":")" + kBack +
                                       R"(","cancel_url":")" + kBack + R"(","created_at_ms":)" +
                                       std::to_string(checkout.createdAtMs) + "}");
  EXPECT_GT(checkout.createdAtMs, 0);
  // Pins the key as the SHA-256 hex of a compact JSON array of service, user and pack, in that
  // order. Any change to order or spacing gives another hash, and records written earlier would no
  // longer be found.
  EXPECT_EQ(journal.key("user_1", "pack_100"),
            utils::sha256Hex(R"(["https://api.velmora.example/api/v1","user_1","pack_100"])"));
}

TEST_F(PackCheckoutJournalTest, recordsOfAnotherServiceUserOrPackNeverMeet) {
  // Shares the storage with the fixture's journal, so nothing but the key keeps the two services'
  // records apart.
  StripeCreditPackCheckoutStore staging(storage, "https://staging.velmora.example/api/v1");
  const std::vector<std::string> keys{journal.key("user_1", "pack_100"), staging.key("user_1", "pack_100"),
                                      journal.key("user_2", "pack_100"), journal.key("user_1", "pack_500")};
  for (std::size_t i = 0; i < keys.size(); ++i) {
    // Starting at i + 1 compares each pair once, which is six comparisons for the four keys.
    for (std::size_t j = i + 1; j < keys.size(); ++j) EXPECT_NE(keys[i], keys[j]) << i << " " << j;
  }
}

// One set of arguments for prepare(). The cancel address is not part of a case because the test
// passes kBack for it throughout.
struct NameCase {
  const char* name;
  std::string user;
  std::string pack;
  std::string success;
  bool accepted;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name; without it, a
// failure would show the raw bytes of the struct.
void PrintTo(const NameCase& c, std::ostream* out) { *out << c.name; }

class PackCheckoutNames : public PackCheckoutJournalTest, public ::testing::WithParamInterface<NameCase> {};

// Lengths are tested on both sides of each limit: 256 and 257 for the user, 128 and 129 for the
// pack, 2048 and 2049 for the address. In userOf256NonAscii a two-byte character replaces one "u",
// giving 257 bytes but 256 characters, so the limit counts characters and not bytes. successOf2048
// is a plain run of letters, which shows that prepare() does not demand a URL form.
const NameCase kNameCases[] = {
    {"plain", "user_1", "pack_100", kBack, true},
    {"userOf256", std::string(256, 'u'), "pack_100", kBack, true},
    {"userOf256NonAscii", std::string(256, 'u').replace(0, 1, "\xC3\xA9"), "pack_100", kBack, true},
    {"packOf128", "user_1", std::string(128, 'p'), kBack, true},
    {"successOf2048", "user_1", "pack_100", std::string(2048, 'a'), true},
    {"userOf257", std::string(257, 'u'), "pack_100", kBack, false},
    {"userWithBlank", "user 1", "pack_100", kBack, false},
    {"userWithComma", "user,1", "pack_100", kBack, false},
    {"userWithDel", "user\x7F", "pack_100", kBack, false},
    {"userEmpty", "", "pack_100", kBack, false},
    {"userInvalidUtf8", "user\xC3", "pack_100", kBack, false},
    {"packOf129", "user_1", std::string(129, 'p'), kBack, false},
    {"packWithTab", "user_1", "pack\t1", kBack, false},
    {"successOf2049", "user_1", "pack_100", std::string(2049, 'a'), false},
    {"successEmpty", "user_1", "pack_100", "", false},
};

TEST_P(PackCheckoutNames, areCheckedBeforeAnythingIsWritten) {
  const NameCase& c = GetParam();
  if (c.accepted) {
    const PendingStripeCreditPackCheckout checkout = prepare(c.user, c.pack, c.success, kBack);
    EXPECT_EQ(stored(c.user, c.pack), checkout.storedText());
    return;
  }
  EXPECT_THROW(prepare(c.user, c.pack, c.success, kBack), RecordStorageException);
  // Looking up a record needs its key, so the store is inspected just for cases whose names are
  // valid, such as successOf2049. There the names are fine and the address alone caused the
  // refusal.
  if (isPackCheckoutName(c.user, 256) && isPackCheckoutName(c.pack, 128)) {
    EXPECT_EQ(stored(c.user, c.pack), std::nullopt);
  }
}

// The case name becomes part of the test name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Names, PackCheckoutNames, ::testing::ValuesIn(kNameCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The function receives its own copy of the parsed record and may edit it freely before turning it
// back into text.
struct StoredCase {
  const char* name;
  // Changes a valid stored record into the case's text.
  std::function<std::string(json)> text;
};

void PrintTo(const StoredCase& c, std::ostream* out) { *out << c.name; }

class UnreadableRecords : public PackCheckoutJournalTest, public ::testing::WithParamInterface<StoredCase> {};

// Each case spoils a valid record in one respect: its set of members, a type, a value, its size or
// its JSON syntax.
const StoredCase kStoredCases[] = {
    {"ninthMember",
     [](json r) {
       r["attempts"] = 0;
       return r.dump();
     }},
    {"version2",
     [](json r) {
       r["version"] = 2;
       return r.dump();
     }},
    {"versionAsText",
     [](json r) {
       // The right value in the wrong type: a quoted 1 must not pass for the number 1.
       r["version"] = "1";
       return r.dump();
     }},
    {"createdAsText",
     [](json r) {
       r["created_at_ms"] = std::to_string(r["created_at_ms"].get<std::int64_t>());
       return r.dump();
     }},
    {"createdZero",
     [](json r) {
       // Zero has the right type but is no valid creation time; a stored time has to be positive.
       r["created_at_ms"] = 0;
       return r.dump();
     }},
    {"requestIdVersion4",
     [](json r) {
       // The third group starts with 4 where a version 7 UUID has 7; the rest is well formed.
       r["request_id"] = "0190a0b2-7c3d-4e4f-8a5b-6c7d8e9f0a1b";
       return r.dump();
     }},
    {"anotherService",
     [](json r) {
       // This record is well formed but sits under the key of kApi. The content has to agree with
       // the key it was found under, which the next two cases check for user and pack.
       r["api_base_url"] = "https://staging.velmora.example/api/v1";
       return r.dump();
     }},
    {"anotherUser",
     [](json r) {
       r["user_id"] = "user_2";
       return r.dump();
     }},
    {"anotherPack",
     [](json r) {
       r["pack_id"] = "pack_500";
       return r.dump();
     }},
    {"missingMember",
     [](json r) {
       r.erase("cancel_url");
       return r.dump();
     }},
    {"oversized",
     [](json r) {
       r["success_url"] = std::string(4700, 'a');
       return r.dump();
     }},
    {"malformed", [](json r) { return r.dump().substr(0, 40); }},
    {"notAnObject", [](json) { return std::string("[1]"); }},
};

TEST_P(UnreadableRecords, stayListedUntilTheUserDiscardsThem) {
  const PendingStripeCreditPackCheckout checkout = prepare();
  // Starts from a record the journal has just written, so the case's own change is applied to real
  // content.
  const std::string text = GetParam().text(json::parse(checkout.storedText()));
  plant("user_1", "pack_100", text);

  EXPECT_THROW(prepare(), UnreadablePackCheckoutRecord);
  EXPECT_THROW(runUntilDone(journal.read("user_1", "pack_100")), UnreadablePackCheckoutRecord);
  // Even the checkout that was really journaled cannot finish the record, because the stored text
  // can no longer be matched against it.
  EXPECT_THROW(runUntilDone(journal.finish(checkout)), UnreadablePackCheckoutRecord);
  EXPECT_EQ(stored("user_1", "pack_100"), text) << "a record that may stand for an accepted checkout went";

  // Three ids go in and one entry comes out: pack_500 has no record, and the id with blanks is
  // passed over instead of making the whole listing fail.
  const std::vector<PackCheckoutJournalEntry> listed =
      runUntilDone(journal.entries("user_1", {"pack_100", "pack_500", "bad pack id"}));
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].packId, "pack_100");
  EXPECT_TRUE(listed[0].unreadable());

  // Discarding removes the record without having to understand it, which makes it the way out
  // after the refusals above. The next prepare() then starts over with a new request id.
  runUntilDone(journal.discard("user_1", "pack_100"));
  EXPECT_EQ(stored("user_1", "pack_100"), std::nullopt);
  EXPECT_NE(prepare().requestId, checkout.requestId);
}

INSTANTIATE_TEST_SUITE_P(Stored, UnreadableRecords, ::testing::ValuesIn(kStoredCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PackCheckoutJournalTest, finishRemovesOnlyExactlyTheJournaledCheckout) {
  PendingStripeCreditPackCheckout checkout = prepare();
  // Nothing stored for another pack: done, nothing written.
  PendingStripeCreditPackCheckout other = checkout;
  // finish() looks up the record by the checkout's own user and pack, so this copy points to an
  // empty slot although its other fields match a stored checkout.
  other.packId = "pack_500";
  runUntilDone(journal.finish(other));
  EXPECT_EQ(stored("user_1", "pack_500"), std::nullopt);

  PendingStripeCreditPackCheckout older = checkout;
  // One millisecond is the whole difference. Matching user, pack and request id is not enough for
  // removal, and the refused call must leave the stored text as it was.
  older.createdAtMs -= 1;
  EXPECT_THROW(runUntilDone(journal.finish(older)), PendingStripeCreditPackCheckoutExists);
  EXPECT_EQ(stored("user_1", "pack_100"), checkout.storedText());

  runUntilDone(journal.finish(checkout));
  EXPECT_EQ(stored("user_1", "pack_100"), std::nullopt);
  EXPECT_EQ(runUntilDone(journal.read("user_1", "pack_100")), std::nullopt);

  const std::vector<PackCheckoutJournalEntry> listed = runUntilDone(journal.entries("user_1", {"pack_100"}));
  EXPECT_TRUE(listed.empty());
}

TEST_F(PackCheckoutJournalTest, openCheckoutChecksTheCheckoutBeforeLaunching) {
  const PendingStripeCreditPackCheckout checkout = prepare();
  int launches = 0;
  // A coroutine lambda reaches its captures through the closure object, so that object must
  // outlive the task; a named local sees to that here.
  const auto launch = [&launches]() -> engine::Task<bool> {
    ++launches;
    co_return true;
  };
  EXPECT_TRUE(runUntilDone(journal.openCheckout(checkout, launch)));
  PendingStripeCreditPackCheckout foreign = checkout;
  // The checkout now names another service than the journal's. It has to be refused before launch
  // runs, which the final count of 1 proves, since the first call accounts for it.
  foreign.apiBaseUrl = "https://staging.velmora.example/api/v1";
  EXPECT_THROW(runUntilDone(journal.openCheckout(foreign, launch)), RecordStorageException);
  EXPECT_EQ(launches, 1);
}

TEST(PackCheckoutStore, takesOnlyAServiceBaseUrl) {
  auto storage = std::make_shared<SQLiteRecordStorage>(
      "unused.db", SQLiteRecordStorage::Options{.directory = testing::makeTempDir("pack")});
  // Plain http is accepted here with a loopback address, as a locally run service needs.
  for (const std::string& url :
       {std::string("https://api.velmora.example/api/v1"), std::string("http://127.0.0.1:8080/api/v1")}) {
    EXPECT_NO_THROW(StripeCreditPackCheckoutStore(storage, url)) << url;
  }
  // In order: a foreign scheme, user info, a query, a fragment, an empty host, an address of 548
  // characters (28 plus 520), and one without a scheme.
  for (const std::string& url :
       {std::string("ftp://api.velmora.example/api/v1"), std::string("https://u@api.velmora.example/api/v1"),
        std::string("https://api.velmora.example/api/v1?x=1"),
        std::string("https://api.velmora.example/api/v1#f"), std::string("https:///api/v1"),
        std::string("https://api.velmora.example/") + std::string(520, 'a'),
        std::string("api.velmora.example")}) {
    EXPECT_THROW(StripeCreditPackCheckoutStore(storage, url), RecordStorageException) << url;
  }
}

// One checkout through the real API client against the fake service.
class PackCheckoutFlowTest : public testing::ApiClientTest {
 protected:
  PackCheckoutFlowTest() { signIn(); }

  std::shared_ptr<SQLiteRecordStorage> storage = std::make_shared<SQLiteRecordStorage>(
      "flow.db", SQLiteRecordStorage::Options{.directory = testing::makeTempDir("pack")});
  // Takes the address from the client, so the journal's records belong to the service that the
  // purchase request really goes to.
  StripeCreditPackCheckoutStore journal{storage, api->baseUrl()};
  testing::RecordingUrlLauncher launcher;

  // Builds new steps for every run. The lambdas hold this, which is sound because run() waits for
  // the checkout to end while the fixture is alive.
  PackCheckoutSteps steps() {
    return {.purchase =
                [this](std::string pack, std::string success, std::string cancel, std::string key) {
                  return billing::purchaseStripeCreditPack(api, std::move(pack), std::move(success),
                                                           std::move(cancel), std::move(key));
                },
            .open = [this](std::string url) { return launchHostedBillingLink(launcher, std::move(url)); }};
  }
  // The result is true when the page opened and false when it could not be launched; a failed
  // request or a refused page address comes out as an exception.
  bool run() { return runUntilDone(runPackCheckout(journal, "user_1", "pack_100", kBack, steps())); }
};

TEST_F(PackCheckoutFlowTest, opensThePageUnderTheJournaledKeyAndThenForgetsIt) {
  std::vector<json> bodies;
  service.onPost("/api/v1/me/purchases/stripe/credit-pack",
                 [&](const testing::RecordedRequest& request, testing::FakeReply& reply) {
                   bodies.push_back(request.json());
                   reply.json({{"checkout_url", "https://checkout.stripe.com/c/pay/cs_1"}});
                 });
  EXPECT_TRUE(run());
  // Stops the test here if no request arrived, since the lines below index into the list.
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_EQ(bodies[0]["pack_id"], "pack_100");
  EXPECT_EQ(bodies[0]["success_url"], kBack);
  EXPECT_EQ(bodies[0]["cancel_url"], kBack);
  EXPECT_TRUE(utils::isCanonicalUuidV7(bodies[0]["idempotency_key"].get<std::string>()));
  EXPECT_EQ(launcher.launched(), std::vector<std::string>{"https://checkout.stripe.com/c/pay/cs_1"});
  EXPECT_EQ(runUntilDone(journal.read("user_1", "pack_100")), std::nullopt);
}

TEST_F(PackCheckoutFlowTest, keepsTheRecordWhenThePageDidNotOpenOrIsNoStripePage) {
  // The handler holds this by reference, so assigning a new address later changes what the service
  // answers on the next run.
  std::string page = "https://checkout.stripe.com/c/pay/cs_1";
  std::vector<std::string> keys;
  service.onPost("/api/v1/me/purchases/stripe/credit-pack",
                 [&](const testing::RecordedRequest& request, testing::FakeReply& reply) {
                   keys.push_back(request.json()["idempotency_key"]);
                   reply.json({{"checkout_url", page}});
                 });
  launcher.failLaunchesWith("no browser");
  EXPECT_FALSE(run());
  // The host begins with "checkout.stripe." but does not belong to stripe.com, so a loose prefix
  // comparison would let it through.
  page = "https://checkout.stripe.evil.example/c/pay/cs_1";
  EXPECT_THROW(run(), FormatError);
  // Both runs have to reach the service: the failed launch left the record in place, and the
  // second run sent its request again under the same key.
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0], keys[1]) << "the repeated purchase was a new request";
  ASSERT_TRUE(runUntilDone(journal.read("user_1", "pack_100")).has_value());
  EXPECT_EQ(runUntilDone(journal.read("user_1", "pack_100"))->requestId, keys[0]);
}

TEST_F(PackCheckoutFlowTest, anExpiredJournaledCheckoutIsRetiredSoTheNextAttemptIsNew) {
  std::vector<std::string> keys;
  std::string expiredId;
  service.onPost("/api/v1/me/purchases/stripe/credit-pack", [&](const testing::RecordedRequest& request,
                                                                testing::FakeReply& reply) {
    const std::string key = request.json()["idempotency_key"];
    keys.push_back(key);
    if (keys.size() == 1) {
      // The answer names the very key that was sent, so the expiry applies to this checkout and
      // its record can go.
      reply.json({{"code", "checkout_expired_unpaid"}, {"request_id", key}}, 409);
    } else if (keys.size() == 2) {
      // Another request's expiry is not this checkout's.
      reply.json(
          {{"code", "checkout_expired_unpaid"}, {"request_id", "0190a0b2-7c3d-7e4f-8a5b-6c7d8e9f0a1b"}}, 409);
    } else {
      reply.json({{"checkout_url", "https://checkout.stripe.com/c/pay/cs_2"}});
    }
  });
  // The caller still sees the error although the record is removed; the client does not start a
  // new checkout by itself within the same run.
  EXPECT_THROW(run(), engine::http::HttpError);
  EXPECT_EQ(runUntilDone(journal.read("user_1", "pack_100")), std::nullopt);
  EXPECT_THROW(run(), engine::http::HttpError);
  // The second answer has the same code and status but another request id, so the record must
  // survive.
  EXPECT_TRUE(runUntilDone(journal.read("user_1", "pack_100")).has_value());
  EXPECT_TRUE(run());
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_NE(keys[1], keys[0]);
  // The first key was retired, so run two made a new one; run three found that one still journaled
  // and sent it again.
  EXPECT_EQ(keys[2], keys[1]);
}

}  // namespace
}  // namespace velmora::billing
