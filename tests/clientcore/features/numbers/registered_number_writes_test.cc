// The registered numbers' requests without a display, against the fake service through the real ApiClient:
// each sends its one request, the writes that change the list reload it (and the code steps do not), a
// refusal is the request's own failure with nothing reloaded, and a write whose dialog went before the
// answer still reloads the list.

#include "clientcore/features/numbers/state/registered_number_writes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "clientcore/core/providers/numbers_providers.h"
#include "engine/async/alive_token.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/http/http_error.h"
#include "tests/clientcore/core/api/api_test_fixture.h"

namespace velmora::numbers {
namespace {

using testing::FakeReply;
using testing::RecordedRequest;
using testing::runMainLoopUntil;

using Write = std::function<engine::Task<void>(RegisteredNumberWritesNotifier&)>;

// Drops the result so that the task fits Write, which returns Task<void>. The task is taken by
// value and so lives in this coroutine's frame until it has been awaited.
engine::Task<void> awaited(engine::Task<bool> task) { co_await std::move(task); }
engine::Task<void> awaited(engine::Task<NumberReleaseSchedule> task) { co_await std::move(task); }

// A bought number's release as the service previews it, and confirmed (with its generation).
nlohmann::json releaseSchedule(bool confirmed) {
  nlohmann::json made{{"purchase_id", "pur_active"},
                      {"phone_e164", "+13125550190"},
                      {"status", confirmed ? "scheduled" : "available"},
                      {"can_keep", confirmed},
                      {"preview_version", "v1"},
                      {"release_at", "2031-02-01T10:00:00Z"},
                      {"slot_reusable_at", "2031-03-03T10:00:00Z"}};
  // Only the confirmed form carries a generation; in the preview the key is absent, not null.
  if (confirmed) made["generation"] = "g9";
  return made;
}

// Signs in, counts loads of an empty list, and logs every write in sent before answering it. The
// handlers read slow when a request arrives, so a test can hold answers back without registering
// routes again. Construction ends once the first list load has landed.
class RegisteredNumberWritesTest : public testing::ApiClientTest {
 protected:
  RegisteredNumberWritesTest() {
    signIn();
    service.onGet("/api/v1/me/numbers", [this](const RecordedRequest&, FakeReply& reply) {
      ++listLoads;
      reply.json({{"registered_numbers", nlohmann::json::array()}});
    });
    const auto write = [this](const RecordedRequest& request, FakeReply& reply) {
      sent.push_back(request.method + " " + request.path);
      // The request is already logged when the delay begins, so a test can see it in sent and act
      // while the answer is still outstanding.
      if (slow) reply.delay(std::chrono::milliseconds(300));
      reply.json(nlohmann::json::object(), status);
    };
    for (const char* path :
         {"/api/v1/me/numbers/verify", "/api/v1/me/numbers/add", "/api/v1/me/numbers/verify-outbound",
          "/api/v1/me/numbers/verify-outbound-complete"})
      service.onPost(path, write);
    service.onDelete("/api/v1/me/numbers/:number", write);
    service.onPost("/api/v1/me/numbers/:phone/release-schedule",
                   [this](const RecordedRequest& request, FakeReply& reply) {
                     sent.push_back(request.method + " " + request.path);
                     if (slow) reply.delay(std::chrono::milliseconds(300));
                     // Answers with a confirmed schedule and does not use status, so a refusal set
                     // there has no effect on this route.
                     reply.json(releaseSchedule(true));
                   });
    // The section's list, listened to as the section does, so that a reload shows.
    list_ = wired.container.listen(
        registeredNumbersProvider, [](const auto&, const auto&) {}, true);
    EXPECT_TRUE(runMainLoopUntil([&] { return listLoads == 1; }));
  }

  RegisteredNumberWritesNotifier& notifier() {
    return wired.container.read(registeredNumberWritesProvider.notifier());
  }

  int status = 200;
  bool slow = false;
  int listLoads = 0;
  std::vector<std::string> sent;
  engine::Subscription list_;
};

TEST_F(RegisteredNumberWritesTest, EachSendsItsRequestAndTheListChangesReloadIt) {
  struct Case {
    const char* name;
    Write run;
    const char* request;
    bool reloads;
  };
  // The two requests that only send a code leave the list alone; the addition, the completed
  // verification and the removal must each reload it.
  const Case cases[] = {
      {"the code by text", [](auto& n) { return n.sendCode("+14155550123"); },
       "POST /api/v1/me/numbers/verify", false},
      {"the addition", [](auto& n) { return n.add("123456", "US", "Desk", "+14155550123"); },
       "POST /api/v1/me/numbers/add", true},
      {"the code by a call", [](auto& n) { return n.startCallerIdVerification("+14155550123"); },
       "POST /api/v1/me/numbers/verify-outbound", false},
      {"the verification",
       [](auto& n) -> engine::Task<void> {
         // This lambda is itself a coroutine. It captures nothing, so its frame depends only on
         // the notifier reference, which must outlive the task; the bool result is dropped to fit
         // Write.
         engine::Task<bool> completing = n.completeCallerIdVerification("+14155550123", "123456");
         co_await std::move(completing);
       },
       "POST /api/v1/me/numbers/verify-outbound-complete", true},
      {"the removal", [](auto& n) { return n.remove("+14155550123"); },
       "DELETE /api/v1/me/numbers/+14155550123", true},
  };
  // Zero means accepted, so each write is run once with a 200 and once with a 422 in the same
  // container.
  for (int refusal : {0, 422}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (refusal ? ", refused" : ""));
      status = refusal ? refusal : 200;
      sent.clear();
      // Loads add up across the cases, so each case compares with the count at its own start.
      const int before = listLoads;
      const engine::JobOutcome<void> outcome = testing::runUntilDone(engine::settle(c.run(notifier())));
      ASSERT_EQ(sent.size(), 1u);
      EXPECT_EQ(sent[0], c.request);
      EXPECT_EQ(outcome.failed(), refusal != 0);
      if (outcome.failed()) {
        // The service's refusal must reach the caller as the HTTP error itself.
        EXPECT_THROW(std::rethrow_exception(outcome.error()), engine::http::HttpError);
      }
      const bool reloads = c.reloads && !refusal;
      if (reloads) {
        EXPECT_TRUE(runMainLoopUntil([&] { return listLoads == before + 1; }));
      }
      // Lets a stray or second load arrive before the exact count is checked; without it a refused
      // write that still reloaded could pass unnoticed.
      testing::drainMainLoop();
      EXPECT_EQ(listLoads, before + (reloads ? 1 : 0));
    }
  }
}

TEST_F(RegisteredNumberWritesTest, AWriteWhoseDialogWentBeforeTheAnswerStillReloadsTheList) {
  struct Case {
    const char* name;
    Write run;
  };
  // Holds only writes that must reload the list, since the reload is what shows that the work went
  // on after the dialog.
  const Case cases[] = {
      {"the addition", [](auto& n) { return n.add("123456", "US", "Desk", "+14155550123"); }},
      {"the verification",
       [](auto& n) { return awaited(n.completeCallerIdVerification("+14155550123", "123456")); }},
      {"the removal", [](auto& n) { return n.remove("+14155550123"); }},
      {"the release's confirmation",
       [](auto& n) {
         // The target and the preview name the same number and purchase. The preview has no
         // generation; the service's answer to the confirmation brings g9.
         const NumberReleaseTarget target = NumberReleaseTarget::create("+13125550190", "pur_active");
         return awaited(n.releaseConfirm()(
             target, NumberReleaseSchedule::fromJson(releaseSchedule(false), target), "request-1"));
       }},
  };
  slow = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sent.clear();
    const int before = listLoads;
    // Declared outside the inner block because the coroutine holds a reference to it, and it is
    // read after the token has gone.
    bool resumed = false;
    {
      // The dialog's own coroutine awaits the write, as the dialogs do.
      engine::AliveToken dialog;
      // Everything comes in as parameters, not captures: the closure is a temporary that dies with
      // this statement, while the coroutine's frame lives on. The write is copied into the frame
      // for the same reason.
      engine::spawn(
          [](Write run, RegisteredNumberWritesNotifier& writes, bool& done) -> engine::Task<void> {
            engine::Task<void> writing = run(writes);
            co_await std::move(writing);
            done = true;
          }(c.run, notifier(), resumed),
          dialog, "dialog write");
      // Once the service has logged the request its answer is still 300 ms away, so the token's
      // end at the closing brace falls between request and answer.
      ASSERT_TRUE(runMainLoopUntil([&] { return !sent.empty(); }));
      // The dialog goes while the write is on its way.
    }
    EXPECT_TRUE(runMainLoopUntil([&] { return listLoads == before + 1; })) << "the list reloads";
    // The flag is set only after the co_await, so it stays false if the dialog's coroutine is
    // never resumed.
    EXPECT_FALSE(resumed) << "nothing resumes into the dialog that went";
  }
}

}  // namespace
}  // namespace velmora::numbers
