// The job templates store against the fake service: refresh (empty replies, a failed one keeps the list, a
// malformed template is left out), create, update in place (and not added when absent), delete that fails,
// clone's name, and the reset with the user's data at a new signed-in stretch.

#include "clientcore/features/jobs/templates/state/job_templates_notifier.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "clientcore/core/auth/user_scoped_resets.h"
#include "clientcore/features/jobs/state/jobs_list_notifier.h"
#include "engine/async/alive_token.h"
#include "engine/async/spawn.h"
#include "tests/clientcore/core/api/api_test_fixture.h"
#include "tests/support/run_until_done.h"

namespace velmora::testing {
namespace {

using nlohmann::json;

// One template in the shape of the service's JSON. The four members are always present, so a test
// that needs one missing or malformed erases it or writes its own object.
json tpl(const std::string& id, const std::string& name, bool system = false) {
  return {{"template_id", id}, {"name", name}, {"is_system", system}, {"created_at", 1700000000}};
}

// Signs in and puts the fake service's handlers in place. They read the members below when a
// request arrives, so a test changes the next answer by assigning listReply, failDelete or slow
// between calls.
class JobTemplatesTest : public ApiClientTest {
 protected:
  JobTemplatesTest() {
    signIn();
    service.onGet("/api/v1/me/job-templates", [this](const RecordedRequest& request, FakeReply& reply) {
      for (const auto& [name, value] : request.query) {
        if (name == "limit") limit = value;
      }
      reply.json(listReply);
    });
    service.onGet("/api/v1/me/job-templates/:id", [this](const RecordedRequest& request, FakeReply& reply) {
      json one = tpl(request.params.at("id"), "Book a table", true);
      // The id "nameless" is answered without a name, which leads clone to its fallback, "Copy of
      // Template".
      if (request.params.at("id") == "nameless") one.erase("name");
      reply.json(one);
      if (slow) reply.delay(std::chrono::milliseconds(100));
    });
    service.onPost("/api/v1/me/job-templates", [this](const RecordedRequest& request, FakeReply& reply) {
      json body = json::parse(request.body);
      sent.push_back(body);
      // The number counts the bodies in sent, which updates fill too. After a create (1) and an
      // update (2), a clone's copy is therefore new_3.
      body["template_id"] = "new_" + std::to_string(sent.size());
      reply.json(body, 201);
      if (slow) reply.delay(std::chrono::milliseconds(100));
    });
    service.onPut("/api/v1/me/job-templates/:id", [this](const RecordedRequest& request, FakeReply& reply) {
      json body = json::parse(request.body);
      sent.push_back(body);
      // The path's id goes into the reply whether or not listReply has it, so updating "elsewhere"
      // succeeds on the service.
      body["template_id"] = request.params.at("id");
      reply.json(body);
      if (slow) reply.delay(std::chrono::milliseconds(100));
    });
    service.onDelete("/api/v1/me/job-templates/:id", [this](const RecordedRequest&, FakeReply& reply) {
      if (failDelete) {
        reply.json({{"error", "down"}}, 500);
      } else {
        reply.status(204);
      }
      if (slow) reply.delay(std::chrono::milliseconds(100));
    });
  }

  jobs::JobTemplatesNotifier& templates() {
    return wired.container.read(jobs::jobTemplatesProvider.notifier());
  }
  jobs::JobTemplatesState state() { return wired.container.read(jobs::jobTemplatesProvider); }
  std::vector<std::string> ids() {
    std::vector<std::string> out;
    // state() returns by value. The range-for binds to a member of that temporary, which keeps the
    // whole state alive until the loop ends.
    for (const JobTemplate& one : state().templates) out.push_back(one.templateId);
    return out;
  }

  json listReply = {{"templates", {tpl("s1", "System", true), tpl("u1", "Mine")}}};
  std::string limit;
  std::vector<json> sent;
  bool failDelete = false;
  bool slow = false;  // every change is answered after 100 ms
};

TEST_F(JobTemplatesTest, RefreshListsAndKeepsTheListOnAFailure) {
  runUntilDone(templates().refresh());
  EXPECT_EQ(limit, "50");
  EXPECT_EQ(ids(), (std::vector<std::string>{"s1", "u1"}));
  EXPECT_EQ(state().systemTemplates().size(), 1u);
  EXPECT_EQ(state().userTemplates().at(0).templateId, "u1");
  EXPECT_FALSE(state().error);

  // Text where an array belongs makes the whole reply unusable: the two templates stay, the error
  // is set and loading ends.
  listReply = {{"templates", "all"}};
  runUntilDone(templates().refresh());
  EXPECT_EQ(ids(), (std::vector<std::string>{"s1", "u1"}));
  EXPECT_TRUE(state().error);
  EXPECT_FALSE(state().isLoading);

  // A malformed template costs that template only.
  listReply = {{"templates", {tpl("s1", "System"), {{"template_id", "bad"}, {"is_system", "yes"}}}}};
  runUntilDone(templates().refresh());
  EXPECT_EQ(ids(), (std::vector<std::string>{"s1"}));
  EXPECT_FALSE(state().error);

  // A null list and a missing one both mean no templates. They empty the list without an error,
  // unlike the malformed reply above.
  for (const json& empty : {json{{"templates", nullptr}}, json::object()}) {
    listReply = empty;
    runUntilDone(templates().refresh());
    EXPECT_TRUE(ids().empty()) << empty.dump();
    EXPECT_FALSE(state().error);
  }
}

TEST_F(JobTemplatesTest, CreateUpdateDeleteAndClone) {
  runUntilDone(templates().refresh());
  JobTemplate draft;
  draft.name = "Call the dentist";
  const JobTemplate made = runUntilDone(templates().create(draft));
  EXPECT_EQ(made.templateId, "new_1");
  // The whole body is compared, so members the draft leaves unset must be absent.
  EXPECT_EQ(sent.back(), json({{"name", "Call the dentist"}}));
  EXPECT_EQ(ids(), (std::vector<std::string>{"s1", "u1", "new_1"}));

  JobTemplate renamed = made;
  renamed.name = "Call the vet";
  runUntilDone(templates().update("new_1", renamed));
  // Unlike the create above, an update sends an empty ai_model.
  EXPECT_EQ(sent.back()["ai_model"], "");
  EXPECT_EQ(state().templates.back().name, "Call the vet");
  // An update of a template that is not listed is returned and not added.
  EXPECT_EQ(runUntilDone(templates().update("elsewhere", renamed)).templateId, "elsewhere");
  EXPECT_EQ(ids().size(), 3u);

  failDelete = true;
  // The failure reaches the caller as an exception, and u1 stays listed.
  EXPECT_ANY_THROW(runUntilDone(templates().remove("u1")));
  EXPECT_EQ(ids().size(), 3u);
  failDelete = false;
  runUntilDone(templates().remove("u1"));
  EXPECT_EQ(ids(), (std::vector<std::string>{"s1", "new_1"}));

  const JobTemplate copy = runUntilDone(templates().clone("s1"));
  // The list calls s1 "System", while the read of that one template answers "Book a table". The
  // copy's name shows that clone works from the read.
  EXPECT_EQ(copy.name, "Copy of Book a table");
  EXPECT_FALSE(copy.isSystem);
  EXPECT_FALSE(sent.back().contains("is_system"));
  EXPECT_EQ(runUntilDone(templates().clone("nameless")).name, "Copy of Template");
}

// The screen that asked for a change goes while the service is answering (Back, the editor closed): what the
// service did still lands in the list, a clone's copy included, whose creation follows its read.
TEST_F(JobTemplatesTest, AChangeLandsInTheListAfterTheScreenThatAskedHasGone) {
  runUntilDone(templates().refresh());
  // The delay leaves 100 ms between a request's arrival and its answer, in which the screen can
  // go.
  slow = true;
  JobTemplate draft;
  draft.name = "Call the dentist";
  JobTemplate renamed = state().templates.at(1);
  renamed.name = "Renamed";
  using Ids = std::vector<std::string>;
  struct Case {
    const char* name;
    std::function<engine::Task<void>()> ask;
    std::function<bool()> landed;  // what the list shows once the service has answered
  };
  // The cases share one container and run in order, so each expected list builds on the one
  // before. The coroutines reach their captures through the lambdas stored here, so the array must
  // outlive the tasks.
  const Case cases[] = {
      {"create", [&]() -> engine::Task<void> { (void)co_await templates().create(draft); },
       [&] {
         return ids() == Ids{"s1", "u1", "new_1"};
       }},
      {"update", [&]() -> engine::Task<void> { (void)co_await templates().update("u1", renamed); },
       [&] { return state().templates.at(1).name == "Renamed"; }},
      {"clone", [&]() -> engine::Task<void> { (void)co_await templates().clone("s1"); },
       [&] {
         return ids() == Ids{"s1", "u1", "new_1", "new_3"};
       }},
      {"delete", [&]() -> engine::Task<void> { co_await templates().remove("u1"); },
       [&] {
         return ids() == Ids{"s1", "new_1", "new_3"};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t before = service.requests().size();
    auto screen = std::make_unique<engine::AliveToken>();
    engine::spawn(c.ask(), *screen, "the screen's change");
    // Dropping the token before the request is out could end the task with nothing asked of the
    // service, so the arrival is awaited first.
    ASSERT_TRUE(runMainLoopUntil([&] { return service.requests().size() > before; }));
    // From here the asking task has no living owner. For the clone this falls after its read and
    // before its POST, which must still follow.
    screen.reset();
    EXPECT_TRUE(runMainLoopUntil(c.landed));
  }
}

TEST_F(JobTemplatesTest, TheTemplatesGoWithTheUsersData) {
  runUntilDone(templates().refresh());
  UserScopedResets resets;
  jobs::registerJobsResets(resets);
  // Runs what registerJobsResets() added, against the container that holds the loaded list.
  resets.run(wired.container);
  EXPECT_TRUE(state().templates.empty());
}

}  // namespace
}  // namespace velmora::testing
