// The number order journal and its driver on a real SQLite record store: records that read back only for
// their own account and base URL, the one-order rule, attempts, and what every outcome of a send does to the
// record, the pending request, the held result and the last error.

#include <glib.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/models/numbers/journaled_request_fields.h"
#include "clientcore/core/storage/sqlite_record_storage.h"
#include "clientcore/features/numbers/records/number_order_rejected.h"
#include "clientcore/features/numbers/state/number_order_store.h"
#include "clientcore/features/numbers/state/number_order_submission.h"
#include "engine/async/spawn.h"
#include "engine/http/http_error.h"
#include "tests/support/run_until_done.h"
#include "tests/support/test_environment.h"

namespace velmora::numbers {
namespace {

using nlohmann::json;
using testing::runUntilDone;

// The fixture's store is built with this base URL, which is both a member of the record and part
// of what the storage key depends on. Tests of foreign records change just the URL and keep the
// rest.
constexpr const char* kApi = "https://api.velmora.example/api/v1";
constexpr const char* kUser = "user_1";
constexpr const char* kPhone = "+4930123456";

// Builds a service answer that echoes the request id and number of the order it belongs to. The
// purchase id has a fixed default, so two answers for one order agree unless a test passes another
// id, which the driver must refuse. Status and code together decide whether the order has ended:
// "acquired" with an empty code has, "acquired" with "number_projection_pending" has not.
json resultJson(const NumberOrderRequest& request, const std::string& status, const std::string& code = "",
                const std::string& purchase = "0190a0b2-7c3d-7e4f-9a5b-6c7d8e9f0a1c") {
  return {{"request_id", request.requestId()},
          {"phone_number", request.phoneNumber()},
          {"purchase_id", purchase},
          {"status", status},
          {"code", code},
          {"start_before", "2030-03-01T10:00:00Z"},
          {"replayed", false}};
}

// Members are initialised in the order they are declared, and that order matters: the store needs
// the storage, and the submission needs the store. GoogleTest builds a new fixture for every test,
// so each starts with an empty journal in its own temporary folder.
class NumberOrderJournalTest : public ::testing::Test {
 protected:
  std::shared_ptr<SQLiteRecordStorage> storage = std::make_shared<SQLiteRecordStorage>(
      std::string(kNumberOrderStoreName) + ".db",
      SQLiteRecordStorage::Options{.directory = testing::makeTempDir("orders")});
  std::shared_ptr<NumberOrderStore> store = std::make_shared<NumberOrderStore>(storage, kApi);
  std::optional<std::string> user = kUser;
  // The callback reads the fixture's user when it is called and not when it is built, so a test
  // can sign out or switch the account by assigning to the member.
  NumberOrderSubmission submission{store,
                                   [this]() -> engine::Task<std::optional<std::string>> { co_return user; }};
  // What the send operation does next, and every request it was given.
  std::function<NumberOrderResult(const NumberOrderRequest&)> answer;
  std::vector<NumberOrderRequest> sent;

  // The request is recorded before the answer is computed, so a send that ends in an exception
  // still counts in the list. What the answer throws leaves through the task and reaches submit
  // the way a failed HTTP call would.
  NumberOrderSend send() {
    return [this](NumberOrderRequest request) -> engine::Task<NumberOrderResult> {
      sent.push_back(request);
      co_return answer(request);
    };
  }
  // Builds the lookup that check takes. An empty reply stands for a service that does not know the
  // order.
  NumberOrderStatus status(std::function<std::optional<NumberOrderResult>(const NumberOrderRequest&)> reply) {
    return [reply](NumberOrderRequest request) -> engine::Task<std::optional<NumberOrderResult>> {
      co_return reply(request);
    };
  }

  // Reads the raw text through the storage and not through the store, so a record that the store
  // refuses to decode can still be compared byte for byte. The callback leaves its writer
  // uncalled, so the look changes nothing.
  std::optional<std::string> stored(const std::string& who = kUser) {
    return runUntilDone(storage->transaction(
        store->key(who), [](const std::optional<std::string>& current, RecordWrite&) { return current; }));
  }
  // Puts any text under the very key the store uses for this user, past the checks and the
  // encoding of the store.
  void plant(const std::string& who, std::string text) {
    runUntilDone(storage->transaction(
        store->key(who), [text](const std::optional<std::string>&, RecordWrite& write) { write(text); }));
  }
  // The submission's call, whose failure the test expects: the exception it threw.
  template <typename T>
  std::exception_ptr failureOf(engine::Task<T> task) {
    try {
      runUntilDone(std::move(task));
    } catch (...) {
      // Keeping the exception object itself, and not a copy of its message, lets tests compare it
      // with lastError: two exception pointers are equal when they refer to the same object.
      return std::current_exception();
    }
    ADD_FAILURE() << "the operation succeeded";
    return nullptr;
  }
};

// An exception pointer gives no direct access to its object, so it is thrown again to read the
// message.
std::string messageOf(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  }
}

TEST_F(NumberOrderJournalTest, aRecordIsWrittenInItsCompactFormBeforeTheFirstSend) {
  answer = [](const NumberOrderRequest& request) {
    return NumberOrderResult::fromJson(resultJson(request, "pending", "order_preparing"), request);
  };
  const NumberOrderResult result = runUntilDone(submission.submit(send(), kPhone));
  ASSERT_EQ(sent.size(), 1u);
  const NumberOrderRequest& order = sent[0];
  EXPECT_TRUE(journal_fields::isRequestId(order.requestId()));
  // A prepared order has made no attempts. The count goes up when the send is started, before the
  // operation gets the request, so the first send already sees 1.
  EXPECT_EQ(order.attempts(), 1);
  // Comparing the whole text pins the order of the seven members and the absence of spaces, not
  // just the values.
  EXPECT_EQ(*stored(),
            "{\"version\":1,\"api_base_url\":\"https://api.velmora.example/api/v1\",\"user_id\":"
            "\"user_1\",\"request_id\":\"" +
                order.requestId() + "\",\"phone_number\":\"+4930123456\",\"created_at_ms\":" +
                std::to_string(order.createdAtMs()) + ",\"attempts\":1}");
  // A pending result keeps the record and is held, and cannot be acknowledged yet.
  EXPECT_EQ(submission.heldResult(), result);
  EXPECT_EQ(submission.pendingRequest(), order);
  // Acknowledging deletes the record, so it must fail while the result is still "pending";
  // otherwise the client would lose the request id of an order that may yet complete.
  EXPECT_EQ(messageOf(failureOf(submission.acknowledge())), "Unresolved order");
  EXPECT_TRUE(stored().has_value());
}

// The first order is journaled through the store alone, as if the client had stopped before
// sending. The driver has not loaded it and must find it while submitting.
TEST_F(NumberOrderJournalTest, aSecondOrderIsRefusedAndTheFirstIsAdopted) {
  const NumberOrderRequest first = runUntilDone(store->prepare(kUser, kPhone));
  answer = [](const NumberOrderRequest&) -> NumberOrderResult { throw std::logic_error("sent"); };
  // The same number is refused just like a different one: a submit with a number asks for a new
  // order, and a resend is a submit without one.
  for (const char* phone : {"+4930999999", kPhone}) {
    const std::exception_ptr error = failureOf(submission.submit(send(), std::string(phone)));
    try {
      std::rethrow_exception(error);
    } catch (const PendingNumberOrderExists& exists) {
      EXPECT_EQ(exists.journaled(), first) << phone;
    } catch (...) {
      ADD_FAILURE() << phone << ": " << messageOf(error);
    }
    // The failed submit still has an effect in memory: the journaled order becomes the pending
    // one, so it can be shown and resent.
    EXPECT_EQ(submission.pendingRequest(), first);
    EXPECT_EQ(submission.lastError(), error);
  }
  EXPECT_TRUE(sent.empty());
  // The text is also unchanged in its attempt count, so a refused submit does not use up an
  // attempt of the first order.
  EXPECT_EQ(*stored(), NumberOrderStore::encode(first));
}

// Each row: what the service does with the sends in turn, and where the order stands afterwards.
struct SendCase {
  const char* name;
  // How many times the order is submitted. The first submit carries the number, the later ones
  // resend the journaled order.
  int sends;
  // Whether the last send is refused by the service. Sends before it time out in either case.
  bool rejectLast;
  bool recordKept;
  bool pendingKept;
};

class NumberOrderSendTest : public NumberOrderJournalTest, public ::testing::WithParamInterface<SendCase> {};

// A timeout leaves open whether the service got the order. A refusal therefore settles the matter
// on the first attempt, but after an earlier timeout it does not prove that no order exists, and
// the record with its request id has to stay.
TEST_P(NumberOrderSendTest, aRefusalDeletesOnlyAFirstAttempt) {
  const SendCase& c = GetParam();
  int call = 0;
  answer = [&](const NumberOrderRequest& request) -> NumberOrderResult {
    ++call;
    // With two sends and a refusal at the end, call 1 falls through to the timeout and call 2
    // throws the refusal. With one send, call 1 is refused at once.
    if (c.rejectLast && call == c.sends) throw NumberOrderRejected(request, "invalid_number_order", {}, {});
    throw engine::http::HttpError(engine::http::HttpErrorKind::receiveTimeout, "timed out",
                                  engine::http::HttpRequest{});
  };
  for (int i = 0; i < c.sends; ++i) {
    // Passing the number again on a resend would be taken as a second order and refused, so later
    // rounds pass none.
    const std::exception_ptr error =
        failureOf(submission.submit(send(), i == 0 ? std::optional<std::string>(kPhone) : std::nullopt));
    EXPECT_EQ(submission.lastError(), error);
  }
  ASSERT_EQ(sent.size(), static_cast<std::size_t>(c.sends));
  for (int i = 0; i < c.sends; ++i) {
    EXPECT_EQ(sent[i].requestId(), sent[0].requestId()) << "a resend under another request id";
    // A resend raises the count on the same order: two sends carry attempts 1 and 2.
    EXPECT_EQ(sent[i].attempts(), i + 1);
  }
  EXPECT_EQ(stored().has_value(), c.recordKept);
  EXPECT_EQ(submission.pendingRequest().has_value(), c.pendingKept);
}

const SendCase kSendCases[] = {
    {"timeoutKeepsTheOrder", 1, false, true, true},
    {"resendAfterTimeout", 2, false, true, true},
    {"firstAttemptRefused", 1, true, false, false},
    {"laterAttemptRefused", 2, true, true, true},
};

// The row's name becomes the end of the test name, so it must be unique and hold just letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Outcomes, NumberOrderSendTest, ::testing::ValuesIn(kSendCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A refusal of a first attempt normally deletes the record. Here it names another order, so it
// says nothing about the one that was sent, and the record must survive.
TEST_F(NumberOrderJournalTest, aRefusalOfAnotherOrderKeepsTheRecord) {
  answer = [](const NumberOrderRequest& request) -> NumberOrderResult {
    // Everything except the request id is taken from the sent order, so the id alone has to reveal
    // the mismatch.
    const NumberOrderRequest other = NumberOrderRequest::create(
        request.apiBaseUrl(), request.userId(), "0190a0b2-7c3d-7e4f-8a5b-6c7d8e9f0a1b", request.phoneNumber(),
        request.createdAtMs(), 1);
    throw NumberOrderRejected(other, "invalid_number_order", {}, {});
  };
  EXPECT_EQ(messageOf(failureOf(submission.submit(send(), kPhone))), "Rejected order identity changed");
  EXPECT_TRUE(stored().has_value());
  EXPECT_TRUE(submission.pendingRequest().has_value());
}

TEST_F(NumberOrderJournalTest, theThirtyThirdStartFailsAndTheCountStays) {
  NumberOrderRequest order = runUntilDone(store->prepare(kUser, kPhone));
  // Each start takes the order the one before returned. Preparing leaves the count at 0, so 32
  // rounds bring it to the limit of 32 and the next start must throw without writing.
  for (int i = 0; i < journal_fields::kMaxAttempts; ++i) order = runUntilDone(store->start(order));
  EXPECT_EQ(order.attempts(), 32);
  EXPECT_THROW(runUntilDone(store->start(order)), RecordStorageException);
  EXPECT_EQ(*stored(), NumberOrderStore::encode(order));
  // The driver can no longer send it, and offers the explicit discard instead.
  runUntilDone(submission.load());
  EXPECT_TRUE(submission.canDiscard());
  answer = [](const NumberOrderRequest& request) {
    return NumberOrderResult::fromJson(resultJson(request, "acquired"), request);
  };
  // The attempt is counted before the send, so the exhausted count stops the submit before
  // anything goes out, and the list of sent requests stays empty.
  EXPECT_THROW(runUntilDone(submission.submit(send())), RecordStorageException);
  EXPECT_TRUE(sent.empty());
  runUntilDone(submission.discard());
  EXPECT_FALSE(stored().has_value());
  EXPECT_FALSE(submission.pendingRequest().has_value());
}

TEST_F(NumberOrderJournalTest, checkAndAcknowledgeFollowTheHeldResult) {
  // With no order journaled and no result held, an empty answer is no error. The same lookup fails
  // further down, once a result is held.
  EXPECT_EQ(runUntilDone(submission.check(status([](const auto&) { return std::nullopt; }))), std::nullopt);
  answer = [](const NumberOrderRequest& request) {
    return NumberOrderResult::fromJson(resultJson(request, "acquired", "number_projection_pending"), request);
  };
  // The number is acquired, but the code says that something is still outstanding, so the result
  // is held without being terminal.
  runUntilDone(submission.submit(send(), kPhone));
  EXPECT_FALSE(submission.heldResult()->isTerminal());
  // Another purchase id for the same order is refused and the held result stays.
  const NumberOrderResult projected = *submission.heldResult();
  // The answer differs from the held result in its code and in the last two digits of the purchase
  // id. A changed code is normal progress, as the later check shows; a changed purchase id is not.
  EXPECT_EQ(messageOf(failureOf(submission.check(status([](const NumberOrderRequest& request) {
              return NumberOrderResult::fromJson(
                  resultJson(request, "acquired", "", "0190a0b2-7c3d-7e4f-9a5b-6c7d8e9f0aff"), request);
            })))),
            "Original order changed");
  EXPECT_EQ(submission.heldResult(), projected);
  // The service no longer knowing a held order is a failure, not an empty answer.
  EXPECT_EQ(messageOf(failureOf(submission.check(status([](const auto&) { return std::nullopt; })))),
            "Original result disappeared");
  const std::optional<NumberOrderResult> acquired =
      runUntilDone(submission.check(status([](const NumberOrderRequest& request) {
        return NumberOrderResult::fromJson(resultJson(request, "acquired"), request);
      })));
  ASSERT_TRUE(acquired && acquired->isAcquired());
  // The successful check also clears the error, so the two failures before it leave no trace.
  EXPECT_EQ(submission.lastError(), nullptr);
  runUntilDone(submission.acknowledge());
  EXPECT_FALSE(stored().has_value());
  EXPECT_FALSE(submission.pendingRequest().has_value());
  EXPECT_FALSE(submission.heldResult().has_value());
}

TEST_F(NumberOrderJournalTest, anOperationWhileAnotherRunsChangesNothing) {
  bool loaded = false;
  // The coroutine gets its objects as parameters and not as captures. The lambda is a temporary
  // that is gone after this statement, while the parameters live in the coroutine's frame until it
  // ends.
  engine::spawn([](NumberOrderSubmission& orders, bool& done) -> engine::Task<void> {
    co_await orders.load();
    done = true;
  }(submission, loaded));
  // The first operation waits on the store's worker; the second is refused at once.
  EXPECT_TRUE(submission.busy());
  EXPECT_EQ(messageOf(failureOf(submission.acknowledge())), "Order operation already running");
  // The refusal goes to the caller alone. Storing it as the last error would mix it into the state
  // of the operation that is still running.
  EXPECT_EQ(submission.lastError(), nullptr);
  // The loop has to run until the load is finished, because the coroutine still refers to the
  // local flag and to the submission.
  EXPECT_TRUE(testing::runMainLoopUntil([&] { return loaded; }));
  EXPECT_FALSE(submission.busy());
}

TEST_F(NumberOrderJournalTest, noSignedInUserIsAStateError) {
  // An empty user id counts as signed out, just like a missing one.
  for (std::optional<std::string> who : {std::optional<std::string>(), std::optional<std::string>("")}) {
    user = who;
    EXPECT_EQ(messageOf(failureOf(submission.load())), "A signed-in account is required.");
    EXPECT_EQ(messageOf(failureOf(submission.submit(send(), kPhone))), "A signed-in account is required.");
  }
  // The user is signed in again first, so the failure comes from the missing order: a submit
  // without a number needs a journaled order to resend.
  EXPECT_EQ(messageOf(failureOf([&] {
              user = kUser;
              return submission.submit(send());
            }())),
            "Original order required");
}

// Stored texts that are not an order of this account and base URL: none is ever offered, every operation
// fails, and the record stays until the user discards it.
struct ForeignCase {
  const char* name;
  // Gets a valid order of this account and returns the text to plant, so a row can start from a
  // good record and spoil one thing.
  std::function<std::string(const NumberOrderRequest& mine)> text;
};

class NumberOrderForeignRecordTest : public NumberOrderJournalTest,
                                     public ::testing::WithParamInterface<ForeignCase> {};

// Replaces the member if the key exists and adds it otherwise, which is how "note" becomes an
// eighth member beside the seven that the store writes.
std::string withMember(const NumberOrderRequest& order, const char* key, json value) {
  json record = json::parse(NumberOrderStore::encode(order));
  record[key] = std::move(value);
  return record.dump();
}

const ForeignCase kForeignCases[] = {
    {"anotherBaseUrl",
     [](const NumberOrderRequest& mine) {
       return withMember(mine, "api_base_url", "https://api.staging.velmora.example/api/v1");
     }},
    {"anotherUser", [](const NumberOrderRequest& mine) { return withMember(mine, "user_id", "user_2"); }},
    {"version2", [](const NumberOrderRequest& mine) { return withMember(mine, "version", 2); }},
    {"eighthMember", [](const NumberOrderRequest& mine) { return withMember(mine, "note", "x"); }},
    {"missingMember",
     [](const NumberOrderRequest& mine) {
       json record = json::parse(NumberOrderStore::encode(mine));
       record.erase("attempts");
       return record.dump();
     }},
    {"attemptsAsText", [](const NumberOrderRequest& mine) { return withMember(mine, "attempts", "1"); }},
    {"notE164", [](const NumberOrderRequest& mine) { return withMember(mine, "phone_number", "030123456"); }},
    {"tooLong",
     [](const NumberOrderRequest& mine) {
       std::string text = NumberOrderStore::encode(mine);
       // The spaces go in before the closing brace, so the text stays valid JSON and is exactly
       // one character over the limit. A record of 200 characters, for example, gets the limit
       // minus 199 spaces.
       text.insert(text.size() - 1, std::string(kMaxNumberOrderRecordLength + 1 - text.size(), ' '));
       return text;
     }},
    {"notJson", [](const NumberOrderRequest&) { return std::string("{\"version\":1,"); }},
};

TEST_P(NumberOrderForeignRecordTest, isNeverOfferedAndStaysUntilDiscarded) {
  const NumberOrderRequest mine = NumberOrderRequest::create(
      kApi, kUser, "0190a0b2-7c3d-7e4f-8a5b-6c7d8e9f0a1b", kPhone, 1700000000000, 1);
  const std::string text = GetParam().text(mine);
  plant(kUser, text);
  EXPECT_THROW(runUntilDone(store->read(kUser)), UnreadableNumberOrderRecord);
  EXPECT_THROW(runUntilDone(store->prepare(kUser, kPhone)), UnreadableNumberOrderRecord);
  // The order passed in is valid, but start also reads what is stored and must not write over a
  // record it cannot decode.
  EXPECT_THROW(runUntilDone(store->start(mine)), UnreadableNumberOrderRecord);
  // The answer has three states: true for an open order, false for none, and empty when the record
  // cannot be read. Returning false here would hide an order that may exist.
  EXPECT_EQ(runUntilDone(numberOrdersPending(storage, kApi, kUser)), std::nullopt);

  EXPECT_THROW(runUntilDone(submission.load()), UnreadableNumberOrderRecord);
  EXPECT_FALSE(submission.pendingRequest().has_value()) << "a foreign record was offered";
  answer = [](const NumberOrderRequest& request) {
    return NumberOrderResult::fromJson(resultJson(request, "acquired"), request);
  };
  EXPECT_THROW(runUntilDone(submission.submit(send(), kPhone)), UnreadableNumberOrderRecord);
  EXPECT_TRUE(sent.empty());
  EXPECT_EQ(stored(), text) << "the journal changed a record it cannot read";

  ASSERT_TRUE(submission.canDiscard());
  runUntilDone(submission.discard());
  EXPECT_FALSE(stored().has_value());
  // After the discard the answer changes from unknown to a definite no.
  EXPECT_EQ(runUntilDone(numberOrdersPending(storage, kApi, kUser)), false);
}

INSTANTIATE_TEST_SUITE_P(Records, NumberOrderForeignRecordTest, ::testing::ValuesIn(kForeignCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A journal file that is damaged as a whole (cut short, or not a database at all): the first operation fails
// naming the file it was set aside as, the record counts as unreadable so the user may discard it, and the
// discard and the next order then work on a new file; the damaged bytes stay beside it.
TEST(NumberOrderDamagedJournal, isSetAsideNamedAndNeverLocksTheUserOut) {
  // The two kinds of damage differ: half a file still begins with SQLite's header but lacks many
  // of its pages, while a file of repeated letters has no header at all.
  const struct {
    const char* name;
    std::function<std::string(const std::string& whole)> damage;
  } cases[] = {
      {"cut short", [](const std::string& whole) { return whole.substr(0, whole.size() / 2); }},
      {"not a database", [](const std::string&) { return std::string(8192, 'j'); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = testing::makeTempDir("damaged-orders");
    const std::string file = std::string(kNumberOrderStoreName) + ".db";
    const std::string path = dir + "/" + file;
    {
      // A journal with many records, on disk and closed.
      sqlite3* db = nullptr;
      ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
      // Two hundred values of 128 hex characters each come to more than 25,000 bytes, so the file
      // spans many pages and cutting it in half removes real content.
      sqlite3_exec(db,
                   "CREATE TABLE pending (account TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL);"
                   "PRAGMA user_version = 1;"
                   "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
                   "INSERT INTO pending SELECT 'k' || i, hex(randomblob(64)) FROM n;",
                   nullptr, nullptr, nullptr);
      sqlite3_close(db);
    }
    gchar* bytes = nullptr;
    gsize size = 0;
    ASSERT_TRUE(g_file_get_contents(path.c_str(), &bytes, &size, nullptr));
    // The length is passed along because a database file contains zero bytes, at which a plain C
    // string would end.
    const std::string damaged = c.damage(std::string(bytes, size));
    g_free(bytes);
    ASSERT_TRUE(
        g_file_set_contents(path.c_str(), damaged.data(), static_cast<gssize>(damaged.size()), nullptr));

    auto storage =
        std::make_shared<SQLiteRecordStorage>(file, SQLiteRecordStorage::Options{.directory = dir});
    auto store = std::make_shared<NumberOrderStore>(storage, kApi);
    NumberOrderSubmission submission{store,
                                     []() -> engine::Task<std::optional<std::string>> { co_return kUser; }};
    std::exception_ptr failure;
    try {
      runUntilDone(submission.load());
    } catch (...) {
      failure = std::current_exception();
    }
    ASSERT_TRUE(failure);
    EXPECT_NE(messageOf(failure).find("set aside as " + file + ".damaged-"), std::string::npos)
        << messageOf(failure);
    EXPECT_TRUE(isUnreadableRecord(submission.lastError()));
    ASSERT_TRUE(submission.canDiscard()) << "the user is told what is unknown and may discard it";
    runUntilDone(submission.discard());
    EXPECT_EQ(submission.lastError(), nullptr);

    std::vector<std::string> aside;
    GDir* folder = g_dir_open(dir.c_str(), 0, nullptr);
    while (const char* entry = g_dir_read_name(folder)) {
      // SQLite may keep companion files with these endings beside a database. They are skipped, so
      // the count covers main files alone.
      if (std::string(entry).starts_with(file + ".damaged-") && !std::string(entry).ends_with("-wal") &&
          !std::string(entry).ends_with("-shm") && !std::string(entry).ends_with("-journal"))
        aside.emplace_back(entry);
    }
    g_dir_close(folder);
    // Exactly one file also means that the discard worked on the new database and did not set a
    // second one aside.
    ASSERT_EQ(aside.size(), 1u);
    gchar* kept = nullptr;
    gsize keptSize = 0;
    ASSERT_TRUE(g_file_get_contents((dir + "/" + aside[0]).c_str(), &kept, &keptSize, nullptr));
    // A plain comparison keeps thousands of binary bytes out of the test output if it fails.
    EXPECT_TRUE(std::string(kept, keptSize) == damaged) << "the damaged bytes are kept aside";
    g_free(kept);

    std::vector<NumberOrderRequest> sent;
    (void)runUntilDone(submission.submit(
        [&sent](NumberOrderRequest request) -> engine::Task<NumberOrderResult> {
          sent.push_back(request);
          co_return NumberOrderResult::fromJson(resultJson(request, "pending", "order_preparing"), request);
        },
        kPhone));
    EXPECT_EQ(sent.size(), 1u) << "a new order goes out";
    EXPECT_EQ(submission.pendingRequest(), sent.at(0));
  }
}

// Both stores share one database file, so the base URL in the key is what keeps them apart. The
// other URL therefore reports no order at all and not an unreadable one.
TEST_F(NumberOrderJournalTest, anotherBaseUrlHasItsOwnKeyAndNeverSeesTheOrder) {
  runUntilDone(store->prepare(kUser, kPhone));
  NumberOrderStore staging(storage, "https://api.staging.velmora.example/api/v1");
  EXPECT_NE(staging.key(kUser), store->key(kUser));
  EXPECT_EQ(runUntilDone(staging.read(kUser)), std::nullopt);
  EXPECT_EQ(runUntilDone(numberOrdersPending(storage, "https://api.staging.velmora.example/api/v1", kUser)),
            false);
  EXPECT_EQ(runUntilDone(numberOrdersPending(storage, kApi, kUser)), true);
  EXPECT_EQ(runUntilDone(numberOrdersPending(storage, kApi, "user_2")), false);
}

TEST_F(NumberOrderJournalTest, invalidNamesFailBeforeTheStoreIsTouched) {
  // One id has a dot, one is 129 characters long and one is empty. The store throws for them,
  // while the pending query reports unknown.
  for (const std::string& who : std::vector<std::string>{"user.1", std::string(129, 'u'), ""}) {
    EXPECT_THROW(store->key(who), RecordStorageException) << who;
    EXPECT_THROW(runUntilDone(store->read(who)), RecordStorageException) << who;
    EXPECT_EQ(runUntilDone(numberOrdersPending(storage, kApi, who)), std::nullopt) << who;
  }
  // In turn: a scheme other than HTTP, user information, a query, a fragment and no scheme at all.
  // The constructor itself throws, so no store exists that could build a key from such a URL.
  for (const char* url : {"ftp://api.velmora.example", "https://user@api.velmora.example", "https://a/?q",
                          "https://a/#f", "api.velmora.example"}) {
    EXPECT_THROW(NumberOrderStore(storage, url), RecordStorageException) << url;
  }
  EXPECT_THROW(runUntilDone(store->prepare(kUser, "030123456")), RecordStorageException);
  EXPECT_FALSE(stored().has_value());
}

// Resolving deletes the record, so it demands both a result that ends the order and one that
// belongs to it. The refused calls each break one condition, and the last call meets both.
TEST_F(NumberOrderJournalTest, resolveRefusesAResultThatDoesNotEndTheOrder) {
  const NumberOrderRequest order = runUntilDone(store->start(runUntilDone(store->prepare(kUser, kPhone))));
  const NumberOrderResult pending =
      NumberOrderResult::fromJson(resultJson(order, "pending", "order_preparing"), order);
  EXPECT_THROW(runUntilDone(store->resolve(order, pending)), RecordStorageException);
  const NumberOrderRequest other = NumberOrderRequest::create(
      kApi, kUser, "0190a0b2-7c3d-7e4f-8a5b-6c7d8e9f0a1b", kPhone, order.createdAtMs(), 1);
  // "failed" would end an order, but this result carries another request id, so it must not end
  // the stored one.
  const NumberOrderResult otherResult = NumberOrderResult::fromJson(resultJson(other, "failed", "x"), other);
  EXPECT_THROW(runUntilDone(store->resolve(order, otherResult)), RecordStorageException);
  EXPECT_TRUE(stored().has_value());
  runUntilDone(
      store->resolve(order, NumberOrderResult::fromJson(resultJson(order, "cancelled", "x"), order)));
  EXPECT_FALSE(stored().has_value());
}

}  // namespace
}  // namespace velmora::numbers
