// The notifications of live events: for each kind the texts, the location a click opens and the gate's say,
// for the records as the stream reads them, through the real gate against the fake service and the real
// alert service on in-memory notifications.
#include "clientcore/core/notifications/notification_presentation.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "clientcore/core/events/action_events.h"
#include "clientcore/core/events/calendar_events.h"
#include "clientcore/core/events/conversation_events.h"
#include "clientcore/core/events/job_events.h"
#include "clientcore/core/events/message_events.h"
#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/core/notifications/incoming_call_alert_service.h"
#include "engine/state/provider_container.h"
#include "tests/support/fake_service/fake_service.h"
#include "tests/support/log_capture.h"
#include "tests/support/platform_fakes/fake_audio_player.h"
#include "tests/support/platform_fakes/fake_desktop_notifications.h"
#include "tests/support/run_until_done.h"

namespace velmora {
namespace {

using engine::http::QueryParameters;
using testing::FakeReply;
using testing::FakeService;
using testing::RecordedRequest;
using testing::runUntilDone;

// Drives event records through the presentation, a delivery gate that asks a fake HTTP service,
// and an alert service that writes to a recording desktop, then checks what arrived there and what
// the gate was asked. The first fixture awaits handle() for one record at a time and answers from
// gateAnswer. The second builds on it: records are published through a container, the gate's
// replies are held open, and answerAll() lets them go, so that queueing, replacing and dropping
// can be seen. The lists of shown notifications and requests grow during a test, so checks count
// from a mark or clear the requests first.
constexpr const char* kGatePath = "/api/v1/me/notification-delivery";

// What a test compares of one notification. The path is the payload handed to the desktop, the
// location a click opens. Tag and actions are not part of it; the test on separate ids looks at
// those through the log and the fake.
struct Shown {
  std::string title;
  std::string body;
  std::optional<std::string> path;
  bool operator==(const Shown&) const = default;
};

// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of Shown. Without it a failed comparison would print the raw bytes of the struct instead of its
// texts.
void PrintTo(const Shown& shown, std::ostream* out) {
  *out << "{" << shown.title << " | " << shown.body << " | " << shown.path.value_or("(none)") << "}";
}

// The order of the members matters. They are built from top to bottom, and settings() already
// reads the address of `service` while `gate` is built; `presentation` is then given that gate.
// They are destroyed from bottom to top, so the presentation goes before the gate and the alert
// service its callback uses.
class NotificationPresentationTest : public ::testing::Test {
 public:
  NotificationPresentationTest() {
    // gateAnswer is read when a request comes in, not when the handler is registered, so a test
    // can change the answer between two events.
    service.onGet(kGatePath, [this](const RecordedRequest&, FakeReply& reply) { reply.json(gateAnswer); });
  }

  NotificationDeliverySettings settings() {
    NotificationDeliverySettings out;
    // The gate appends its own path to this base: with "/api/v1" here, the request lands on
    // kGatePath.
    out.apiBaseUrl = service.baseUrl() + "/api/v1";
    // The fixed values make the gate's query predictable: U-1 and D-1 come back as user_id and
    // device_id in the expected parameters. U-1 is also the owner that present() passes along with
    // each record.
    out.accessToken = []() -> engine::Task<std::optional<std::string>> { co_return "T-1"; };
    out.currentUser = []() -> engine::Task<std::optional<std::string>> { co_return "U-1"; };
    out.deviceId = []() -> engine::Task<std::string> { co_return "D-1"; };
    return out;
  }

  // Hands the event, read into its record as the stream reads it, to the presentation and gives back what
  // reached the desktop. A malformed event reaches nobody; the events of other names are no notification's.
  std::vector<Shown> present(const std::string& event, const nlohmann::json& data,
                             std::shared_ptr<const AppLocalizations> texts = nullptr) {
    // The fake keeps the notifications of earlier calls in the same test, so this mark separates
    // what the present event adds from what was there before.
    const std::size_t before = notifications->shown().size();
    const std::shared_ptr<const AppLocalizations> catalog = texts ? texts : english;
    const std::optional<std::string> owner("U-1");
    // fromJson() throws on a field of the wrong type, such as a numeric job_id. Counting that
    // instead of letting it end the test tells an unreadable record apart from a readable one that
    // has nothing to show. Other exceptions still fail the test.
    try {
      if (event == "voicemail_received") {
        runUntilDone(presentation.handle(live::VoicemailReceived::fromJson(data), owner, catalog));
      } else if (event == "event_created") {
        runUntilDone(presentation.handle(live::CalendarEventCreated::fromJson(data), owner, catalog));
      } else if (event == "items_sync") {
        runUntilDone(presentation.handle(live::ItemsSynced::fromJson(data), owner, catalog));
      } else if (event == "job_status") {
        runUntilDone(presentation.handle(live::JobStatusChanged::fromJson(data), owner, catalog));
      } else if (event == "sms_received") {
        runUntilDone(presentation.handle(live::SmsReceived::fromJson(data), owner, catalog));
      }
    } catch (const engine::JsonDecodeError&) {
      ++malformed;
    }
    // The callback that shows a notification returns void, so handle() has nothing to wait on
    // after calling it. Draining the loop lets work that is still queued reach the fake before its
    // list is read.
    testing::drainMainLoop();
    std::vector<Shown> shown;
    for (std::size_t i = before; i < notifications->shown().size(); ++i) {
      const auto& n = notifications->shown()[i];
      shown.push_back({n.title, n.body, n.payload});
    }
    return shown;
  }

  FakeService service;
  int malformed = 0;  // events whose record could not be read
  nlohmann::json gateAnswer = {{"allowed", true}};
  std::shared_ptr<const AppLocalizations> english = i18n::lookupAppLocalizations(i18n::Locale("en"));
  std::shared_ptr<testing::FakeDesktopNotifications> notifications =
      std::make_shared<testing::FakeDesktopNotifications>();
  IncomingCallAlertService alerts{notifications, std::make_shared<testing::FakeAudioPlayerFactory>()};
  // settings() is a member function called while the fixture is still being built; it may use only
  // members declared above this line, which at present means `service`.
  NotificationDelivery gate{settings()};
  SseNotificationPresentation presentation{
      gate, [this](std::string title, std::string body, std::optional<std::string> tag,
                   std::optional<std::string> path) {
        alerts.showGenericNotification(std::move(title), std::move(body), std::move(tag), std::move(path));
      }};
};

// A missing id, or one unfit for a path, does not stop a notification, it only changes the place
// it opens: "C-1" leads to /conversation/C-1, while no id or "../settings/security" leads to
// /actions. A job id of "create" falls back in the same way. An empty caller name counts as no
// name, so the number is used, wrapped in the direction isolates U+2066 and U+2069.
TEST_F(NotificationPresentationTest, EachEventKindShowsItsTextsAndOpensItsPlace) {
  const struct {
    const char* name;
    const char* event;
    nlohmann::json data;
    // No value demands more than an empty desktop: the loop then also requires that the gate got
    // no request. Running jobs, zero counts and unreadable records are to be settled before the
    // network is used.
    std::optional<Shown> expected;
    bool malformed = false;  // the stream drops it: its record cannot be read
  } cases[] = {
      {"voicemail from a named caller",
       "voicemail_received",
       {{"conversation_id", "C-1"}, {"caller_name", "Ada"}, {"caller_number", "+15550100"}},
       Shown{"New voicemail", "From Ada", "/conversation/C-1"}},
      {"voicemail with an empty name: the number",
       "voicemail_received",
       {{"conversation_id", "C-2"}, {"caller_name", ""}, {"caller_number", "+15550100"}},
       Shown{"New voicemail", "From \u2066+15550100\u2069", "/conversation/C-2"}},
      {"voicemail without a conversation",
       "voicemail_received",
       {{"caller_name", "Ada"}},
       Shown{"New voicemail", "From Ada", "/actions"}},
      {"voicemail with a hostile conversation id",
       "voicemail_received",
       {{"conversation_id", "../settings/security"}, {"caller_name", "Ada"}},
       Shown{"New voicemail", "From Ada", "/actions"}},
      {"calendar event",
       "event_created",
       {{"id", "E-1"}, {"title", "Dentist"}},
       Shown{"New event", "Dentist", "/actions"}},
      {"calendar event without a title",
       "event_created",
       {{"id", "E-1"}},
       Shown{"New event", "Calendar event created", "/actions"}},
      {"two action items, no event",
       "items_sync",
       {{"action_count", 2}, {"event_count", 0}, {"call_sid", "CA1"}},
       Shown{"Action items and events ready", "2 action items, 0 events", "/actions"}},
      {"one of each",
       "items_sync",
       {{"action_count", 1}, {"event_count", 1}},
       Shown{"Action items and events ready", "1 action item, 1 event", "/actions"}},
      {"only events",
       "items_sync",
       {{"event_count", 3}},
       Shown{"Action items and events ready", "0 action items, 3 events", "/actions"}},
      {"nothing extracted", "items_sync", {{"action_count", 0}, {"event_count", 0}}, std::nullopt},
      {"job completed",
       "job_status",
       {{"status", "completed"}, {"objective", "Book a table"}, {"job_id", "J-1"}},
       Shown{"Call task completed", "Book a table", "/job/J-1"}},
      {"job failed, PascalCase, no objective, no id",
       "job_status",
       {{"Status", "failed"}},
       Shown{"Call task failed", "Untitled call task", "/actions"}},
      {"job partially completed",
       "job_status",
       {{"status", "partially_completed"}, {"Objective", "Call the bank"}, {"JobId", "J-2"}},
       Shown{"Call task partially completed", "Call the bank", "/job/J-2"}},
      {"job named create",
       "job_status",
       {{"status", "completed"}, {"job_id", "create"}},
       Shown{"Call task completed", "Untitled call task", "/actions"}},
      {"job still running", "job_status", {{"status", "running"}, {"job_id", "J-1"}}, std::nullopt},
      {"numeric job id", "job_status", {{"status", "completed"}, {"job_id", 42}}, std::nullopt, true},
      {"numeric event title", "event_created", {{"title", 7}}, std::nullopt, true},
      {"counts as texts", "items_sync", {{"action_count", "2"}}, std::nullopt, true},
      {"another event", "action_created", {{"title", "Call back"}}, std::nullopt},
      {"not an object", "job_status", nlohmann::json::array({"completed"}), std::nullopt},
  };
  for (const auto& c : cases) {
    service.clearRequests();
    // `malformed` runs on through the cases, so the check uses the difference: 1 for a record that
    // could not be read, 0 for one that was read and merely shows nothing, like the array given as
    // a job_status.
    const int malformedBefore = malformed;
    const std::vector<Shown> shown = present(c.event, c.data);
    EXPECT_EQ(malformed - malformedBefore, c.malformed ? 1 : 0) << c.name;
    if (c.expected) {
      EXPECT_EQ(shown, std::vector<Shown>{*c.expected}) << c.name;
      // This has to be an ASSERT, since the next check reads the first element of the list.
      ASSERT_EQ(service.requests().size(), 1u) << c.name;
      // The parameters are compared as a list, so their order counts as well as their values. No
      // id of the conversation, event or job is sent, which is what lets one answer serve several
      // notifications of a kind in the line tests further down.
      EXPECT_EQ(
          service.requests()[0].query,
          (QueryParameters{{"kind", c.event}, {"channel", "push"}, {"user_id", "U-1"}, {"device_id", "D-1"}}))
          << c.name << ": the event name is the gate's kind";
    } else {
      EXPECT_TRUE(shown.empty()) << c.name;
      EXPECT_TRUE(service.requests().empty()) << c.name << ": nothing to show, nothing asked";
    }
  }
}

TEST_F(NotificationPresentationTest, ARefusingGateShowsNothing) {
  // The refusal comes with a filled-in preview, so the SMS below shows that a preview alone does
  // not get a message onto the desktop.
  gateAnswer = {{"allowed", false}, {"sms_preview", {{"sender_phone", "+15550100"}, {"body", "Hi"}}}};
  EXPECT_TRUE(present("job_status", {{"status", "completed"}, {"job_id", "J-1"}}).empty());
  EXPECT_TRUE(present("voicemail_received", {{"conversation_id", "C-1"}}).empty());
  EXPECT_TRUE(present("sms_received", {{"message_id", "M-1"}, {"text", "Hi"}}).empty());
  // One request for each of the three events: the events themselves were worth showing, and it was
  // the gate's answer that stopped them.
  EXPECT_EQ(service.requests().size(), 3u);
}

// Sender and text come from the gate's sms_preview and not from the event, which the first case
// proves by giving the event a different sender and text. The sender is percent-encoded for the
// path, so "+1 555 0100" becomes /sms/%2B1%20555%200100. Without a usable sender the click opens
// /phone, and a sender like "../../settings" is still shown as text but does not enter the path.
TEST_F(NotificationPresentationTest, AnSmsShowsTheGatesPreviewForThatMessage) {
  const struct {
    const char* name;
    nlohmann::json data;
    nlohmann::json answer;
    // No value means an empty desktop although the gate was asked and allowed it: a numeric
    // sender_phone in the answer drops the whole notification, whereas a preview that is a plain
    // string is treated as absent and leaves an empty body.
    std::optional<Shown> expected;
  } cases[] = {
      {"sender and text",
       {{"message_id", "M-1"}, {"from", "+1 999"}, {"text", "the event's own text"}},
       {{"allowed", true}, {"sms_preview", {{"sender_phone", "+1 555 0100"}, {"body", "See you at 8"}}}},
       Shown{"New message", "From \u2066+1 555 0100\u2069\nSee you at 8", "/sms/%2B1%20555%200100"}},
      {"no preview",
       {{"message_id", "M-2"}, {"text", "Hi"}},
       {{"allowed", true}},
       Shown{"New message", "", "/phone"}},
      {"text only",
       {{"message_id", "M-3"}},
       {{"allowed", true}, {"sms_preview", {{"body", "Hi"}}}},
       Shown{"New message", "Hi", "/phone"}},
      {"sender only",
       {{"message_id", "M-4"}},
       {{"allowed", true}, {"sms_preview", {{"sender_phone", "Ada"}}}},
       Shown{"New message", "From Ada", "/sms/Ada"}},
      {"a sender that is no number",
       {{"message_id", "M-5"}},
       {{"allowed", true}, {"sms_preview", {{"sender_phone", "../../settings"}, {"body", "Hi"}}}},
       Shown{"New message", "From ../../settings\nHi", "/phone"}},
      {"a preview that is no object",
       {{"message_id", "M-6"}},
       {{"allowed", true}, {"sms_preview", "Hi"}},
       Shown{"New message", "", "/phone"}},
      {"a numeric sender",
       {{"message_id", "M-7"}},
       {{"allowed", true}, {"sms_preview", {{"sender_phone", 1555}}}},
       std::nullopt},
  };
  for (const auto& c : cases) {
    service.clearRequests();
    gateAnswer = c.answer;
    const std::vector<Shown> shown = present("sms_received", c.data);
    EXPECT_EQ(shown, c.expected ? std::vector<Shown>{*c.expected} : std::vector<Shown>{}) << c.name;
    // Unlike in the table of the other kinds, one request is expected even where nothing is shown,
    // because the preview can be judged only after the gate has answered.
    ASSERT_EQ(service.requests().size(), 1u) << c.name;
    // An SMS adds its message_id as a fifth parameter, since the gate has to know which message to
    // preview. This is also why two messages cannot share one request.
    EXPECT_EQ(service.requests()[0].query,
              (QueryParameters{{"kind", "sms_received"},
                               {"channel", "push"},
                               {"user_id", "U-1"},
                               {"device_id", "D-1"},
                               {"message_id", c.data.at("message_id").get<std::string>()}}))
        << c.name;
  }

  // A sent message and a malformed message id ask nothing.
  service.clearRequests();
  // The last case left an answer with a numeric sender behind, which would suppress the inbound
  // message below. A plain approval has to be set again first.
  gateAnswer = {{"allowed", true}};
  EXPECT_TRUE(present("sms_received", {{"direction", "outbound"}, {"message_id", "M-8"}}).empty());
  EXPECT_TRUE(present("sms_received", {{"message_id", 8}}).empty());
  EXPECT_TRUE(service.requests().empty());
  // Without a message id the gate is asked without one.
  EXPECT_EQ(present("sms_received", {{"direction", "inbound"}}).size(), 1u);
  ASSERT_EQ(service.requests().size(), 1u);
  // The four are kind, channel, user_id and device_id; message_id is left out altogether and not
  // sent empty.
  EXPECT_EQ(service.requests()[0].query.size(), 4u);
}

TEST_F(NotificationPresentationTest, TextsFollowTheCatalogGiven) {
  const std::shared_ptr<const AppLocalizations> german = i18n::lookupAppLocalizations(i18n::Locale("de"));
  const std::vector<Shown> shown = present("voicemail_received", {{"caller_name", "Ada"}}, german);
  // shown[0] is read below, so an empty result has to end the test here.
  ASSERT_EQ(shown.size(), 1u);
  // The expected texts are taken from the catalog itself, so a reworded translation does not break
  // the test. The check against the English title at the end catches a lookup that quietly gave
  // back English.
  EXPECT_EQ(shown[0].title, german->notificationNewVoicemailTitle());
  EXPECT_EQ(shown[0].body, german->notificationFromCaller("Ada"));
  EXPECT_NE(shown[0].title, "New voicemail");
}

// A number or address placed into the Arabic "من {caller}" runs left to right inside it: without an isolate
// the right-to-left sentence moved its "+" and dashes ("0100-555-415 1+ من"). A name stays as it is.
TEST_F(NotificationPresentationTest, ArabicNotificationsKeepTheCallersNumberInItsOrder) {
  const std::shared_ptr<const AppLocalizations> arabic = i18n::lookupAppLocalizations(i18n::Locale("ar"));
  const struct {
    const char* name;
    const char* event;
    nlohmann::json data;
    nlohmann::json answer;
    // Only the body is compared. U+2066 opens a left-to-right isolate and U+2069 closes it. The
    // number that brings its own controls must come out with them removed and one pair put around
    // the whole, because a stray U+2069 inside would close the isolate early and leave "-555-0100"
    // to the right-to-left sentence.
    std::string body;
  } cases[] = {
      {"voicemail from a number",
       "voicemail_received",
       {{"caller_name", ""}, {"caller_number", "+1 415-555-0100"}},
       {{"allowed", true}},
       "من \u2066+1 415-555-0100\u2069"},
      {"voicemail from a named caller",
       "voicemail_received",
       {{"caller_name", "سارة"}},
       {{"allowed", true}},
       "من سارة"},
      {"voicemail from a caller named by an address",
       "voicemail_received",
       {{"caller_name", "ada@example.com"}},
       {{"allowed", true}},
       "من \u2066ada@example.com\u2069"},
      {"a number carrying its own direction controls",
       "voicemail_received",
       {{"caller_number", "\u2066+1 415\u2069\u2069-555-0100"}},
       {{"allowed", true}},
       "من \u2066+1 415-555-0100\u2069"},
      {"an SMS",
       "sms_received",
       {{"message_id", "M-1"}},
       {{"allowed", true}, {"sms_preview", {{"sender_phone", "+20 100 555 4151"}, {"body", "مرحبا"}}}},
       "من \u2066+20 100 555 4151\u2069\nمرحبا"},
  };
  for (const auto& c : cases) {
    gateAnswer = c.answer;
    const std::vector<Shown> shown = present(c.event, c.data, arabic);
    ASSERT_EQ(shown.size(), 1u) << c.name;
    EXPECT_EQ(shown[0].body, c.body) << c.name;
  }
}

TEST_F(NotificationPresentationTest, EveryEventNotificationHasAnIdOfItsOwn) {
  // The capture has to exist before the first event, as the tags are visible to this test only
  // through the log lines written when a notification is shown.
  testing::LogCapture log;
  present("event_created", {{"id", "E-1"}, {"title", "A"}});
  // The same event id again, so both notifications carry the tag event-E-1. They must still stand
  // side by side, which shows that an equal tag does not make the desktop replace the earlier one.
  present("event_created", {{"id", "E-1"}, {"title", "B"}});
  present("job_status", {{"status", "failed"}});
  ASSERT_EQ(notifications->shown().size(), 3u);
  EXPECT_EQ(notifications->onScreen().size(), 3u) << "none replaced another";
  for (const auto& n : notifications->shown()) EXPECT_TRUE(n.actions.empty());
  EXPECT_EQ(log.count("Generic notification shown | tag=event-E-1"), 2);
  // A job without an id still gets the "job-" prefix, with nothing behind it.
  EXPECT_EQ(log.count("Generic notification shown | tag=job-"), 1);
}

// The records heard through listen(), as the stream publishes them, against a gate whose answers the test
// holds and lets go: a line with a few requests out, notifications of one kind asked about together, moot
// ones dropped, a bound on what waits.
class NotificationLineTest : public NotificationPresentationTest {
 public:
  NotificationLineTest() {
    // Registering the same path again puts this handler in place of the base fixture's, so
    // gateAnswer has no effect in these tests. Each reply is opened as a stream and kept in
    // `held`; its request stays out until a test pushes a body and ends it.
    service.onGet(kGatePath, [this](const RecordedRequest&, FakeReply& reply) {
      held.push_back(reply.stream("application/json"));
    });
    // The owner and the catalog are handed over as functions, which the presentation can call when
    // it needs them. Dropping the returned subscriptions ends the listening.
    subscriptions = presentation.listen(
        container, [] { return std::optional<std::string>("U-1"); }, [this] { return english; });
  }

  // Records go to the event channel of their kind in the container, where listen() has subscribed.
  // The call returns without running the main loop, so a test can publish a whole burst before any
  // answer is handled. Names other than these three publish nothing.
  void publish(const std::string& event, const nlohmann::json& data) {
    if (event == "job_status") {
      live::jobEvents.publish(container, live::JobStatusChanged::fromJson(data));
    } else if (event == "voicemail_received") {
      live::conversationEvents.publish(container, live::VoicemailReceived::fromJson(data));
    } else if (event == "sms_received") {
      live::messageEvents.publish(container, live::SmsReceived::fromJson(data));
    }
  }

  // Answers every request as it arrives with `answer` until nothing waits and nothing is out; the shown
  // notifications since `from`.
  std::vector<Shown> answerAll(std::size_t from = 0, const nlohmann::json& answer = {{"allowed", true}}) {
    // An answer frees a place in the line and may send the next request, so one pass is not
    // enough. With five jobs the first pass answers two requests and the second pass the one
    // shared by the other three.
    while (presentation.gateRequestsOut() > 0 || presentation.waitingNotifications() > 0) {
      // The second half of the condition ends the wait when the line runs empty without a new
      // reply to answer; waiting for `held` alone would then time out and be reported as a stall.
      const bool arrived = testing::runMainLoopUntil([this] {
        return !held.empty() ||
               (presentation.gateRequestsOut() == 0 && presentation.waitingNotifications() == 0);
      });
      // A wait that timed out would repeat forever, as the loop condition still holds. The failure
      // is recorded and the loop left, so the caller still gets what was shown so far.
      if (!arrived) {
        ADD_FAILURE() << "the gate's line stalled";
        break;
      }
      std::vector<std::shared_ptr<testing::FakeStream>> answering;
      // Taking the replies out leaves `held` empty for the requests these answers set off. The
      // next pass then answers just the new ones, and no stream is answered twice.
      answering.swap(held);
      for (const auto& stream : answering) {
        stream->push(answer.dump());
        stream->end();
      }
    }
    testing::drainMainLoop();
    std::vector<Shown> shown;
    for (std::size_t i = from; i < notifications->shown().size(); ++i) {
      const auto& n = notifications->shown()[i];
      shown.push_back({n.title, n.body, n.payload});
    }
    return shown;
  }

  // The presentation's own limit on requests that are out at the same time. The bursts and request
  // counts written as plain numbers in these tests rest on it being 2, so they have to be worked
  // out again if it changes.
  static constexpr int kOut = SseNotificationPresentation::kGateRequests;
  engine::ProviderContainer container;
  std::vector<std::shared_ptr<testing::FakeStream>> held;
  // Declared last and therefore destroyed first, while the container and the presentation that the
  // subscriptions connect still exist.
  std::vector<engine::Subscription> subscriptions;
};

// Builds a job_status payload whose objective follows from the id, "Task J-1" for J-1. Despite the
// name the status may be an unfinished one: the cases below pass "running" and "queued" to take a
// notification back.
nlohmann::json finished(const std::string& jobId, const std::string& status = "completed") {
  return {{"job_id", jobId}, {"status", status}, {"objective", "Task " + jobId}};
}

TEST_F(NotificationLineTest, AFloodOfJobEventsKeepsAFewRequestsOutAndShowsEveryFinishedJob) {
  constexpr int kJobs = 200;
  for (int i = 0; i < kJobs; ++i) {
    publish("job_status", finished("J-" + std::to_string(i)));
    // The running jobs carry ids of their own (R-0 and so on), so they cannot replace a finished
    // one. They are mixed in to show that they take up neither a request nor a place in the line.
    publish("job_status", {{"job_id", "R-" + std::to_string(i)}, {"status", "running"}});
  }
  ASSERT_TRUE(testing::runMainLoopUntil([this] { return held.size() == kOut; }));
  // Waiting until two replies are held does not show that no third is coming. Draining the loop
  // gives a surplus request the chance to arrive before the count is checked.
  testing::drainMainLoop();
  EXPECT_EQ(service.requests().size(), static_cast<std::size_t>(kOut)) << "no request past the bound";
  EXPECT_EQ(presentation.gateRequestsOut(), kOut);
  // Of the 200 finished jobs two have requests out, so 198 wait.
  EXPECT_EQ(presentation.waitingNotifications(), static_cast<std::size_t>(kJobs - kOut))
      << "a running job waits for nothing";

  const std::vector<Shown> shown = answerAll();
  // The number of notifications and the number of different paths must both be 200. Together they
  // rule out a job shown twice as well as one left out.
  std::set<std::string> places;
  for (const Shown& one : shown) places.insert(one.path.value_or(""));
  EXPECT_EQ(shown.size(), static_cast<std::size_t>(kJobs)) << "each finished job once";
  EXPECT_EQ(places.size(), static_cast<std::size_t>(kJobs));
  EXPECT_TRUE(places.contains("/job/J-0") && places.contains("/job/J-199"));
  // The first two each had a request of their own; the rest waited together and shared the third.
  EXPECT_EQ(service.requests().size(), static_cast<std::size_t>(kOut + 1));
  for (const RecordedRequest& request : service.requests()) {
    EXPECT_EQ(request.query,
              (QueryParameters{
                  {"kind", "job_status"}, {"channel", "push"}, {"user_id", "U-1"}, {"device_id", "D-1"}}));
  }
  EXPECT_EQ(presentation.waitingNotifications(), 0u);
  EXPECT_EQ(presentation.gateRequestsOut(), 0);
}

// A record with the same job id makes the earlier one moot whether that one is waiting or already
// asked about. A request that is out is not recalled, so it still counts, but its approval shows
// nothing: J-1 completed and then failed costs two requests and gives one notification. A record
// still waiting costs nothing when it is replaced.
TEST_F(NotificationLineTest, ANewerRecordMakesTheOlderOneMoot) {
  const struct {
    const char* name;
    std::vector<std::pair<std::string, nlohmann::json>> events;
    std::vector<std::string> shownPaths;  // in the order shown
    // Two requests go out at once and the rest wait, grouped by kind. In the case of mixed kinds
    // J-1 and C-1 take the first two, J-2 and J-3 share the third and C-2 has the fourth. In the
    // SMS case the two jobs take two, then M-1 and M-2 need one each because the query names the
    // message.
    std::size_t requests;
  } cases[] = {
      {"a newer status replaces one whose request is out",
       {{"job_status", finished("J-1")}, {"job_status", finished("J-1", "failed")}},
       {"/job/J-1"},
       2},
      {"a job that runs again takes its notification back while it is asked about",
       {{"job_status", finished("J-1")},
        {"job_status", finished("J-2")},
        {"job_status", finished("J-2", "running")}},
       {"/job/J-1"},
       2},
      {"a job that runs again takes back its waiting notification, and nothing is asked for it",
       {{"job_status", finished("J-1")},
        {"job_status", finished("J-2")},
        {"job_status", finished("J-3")},
        {"job_status", finished("J-3", "queued")}},
       {"/job/J-1", "/job/J-2"},
       2},
      {"the newest of several waiting statuses of one job is shown once",
       {{"job_status", finished("J-1")},
        {"job_status", finished("J-2")},
        {"job_status", finished("J-3", "failed")},
        {"job_status", finished("J-3", "partially_completed")},
        {"job_status", finished("J-3")}},
       {"/job/J-1", "/job/J-2", "/job/J-3"},
       3},
      {"a job that finishes after running is shown",
       {{"job_status", finished("J-1", "running")}, {"job_status", finished("J-1")}},
       {"/job/J-1"},
       1},
      {"jobs without an id never replace each other",
       {{"job_status", {{"status", "completed"}}},
        {"job_status", {{"status", "failed"}}},
        {"job_status", {{"status", "failed"}}}},
       {"/actions", "/actions", "/actions"},
       3},
      {"other kinds wait in batches of their own",
       {{"job_status", finished("J-1")},
        {"voicemail_received", {{"conversation_id", "C-1"}}},
        {"job_status", finished("J-2")},
        {"voicemail_received", {{"conversation_id", "C-2"}}},
        {"job_status", finished("J-3")}},
       {"/job/J-1", "/conversation/C-1", "/job/J-2", "/job/J-3", "/conversation/C-2"},
       4},
      {"an SMS heard again while it waits is asked about once",
       {{"job_status", finished("J-1")},
        {"job_status", finished("J-2")},
        {"sms_received", {{"message_id", "M-1"}}},
        {"sms_received", {{"message_id", "M-1"}}},
        {"sms_received", {{"message_id", "M-2"}}}},
       {"/job/J-1", "/job/J-2", "/phone", "/phone"},
       4},
  };
  // One fixture serves all the cases and ids such as J-1 return in them, so answerAll() has to
  // leave the line empty before the next case begins.
  for (const auto& c : cases) {
    service.clearRequests();
    const std::size_t before = notifications->shown().size();
    for (const auto& [event, data] : c.events) publish(event, data);
    std::vector<std::string> paths;
    for (const Shown& one : answerAll(before)) paths.push_back(one.path.value_or(""));
    // A multiset keeps duplicates, so a job shown twice fails the check, while the result does not
    // depend on which of two open requests is settled first.
    std::multiset<std::string> expected(c.shownPaths.begin(), c.shownPaths.end());
    EXPECT_EQ(std::multiset<std::string>(paths.begin(), paths.end()), expected) << c.name;
    EXPECT_EQ(service.requests().size(), c.requests) << c.name;
  }
  // The newer status of the first case is the one shown.
  EXPECT_EQ(notifications->shown().at(0).title, "Call task failed");
}

TEST_F(NotificationLineTest, AGateThatRefusesShowsNoneOfTheBatch) {
  for (int i = 0; i < 5; ++i) publish("job_status", finished("J-" + std::to_string(i)));
  EXPECT_TRUE(answerAll(0, {{"allowed", false}}).empty());
  // J-0 and J-1 each have a request and J-2 to J-4 share the third, so a single refusal drops
  // three notifications at once.
  EXPECT_EQ(service.requests().size(), 3u);
  EXPECT_EQ(presentation.waitingNotifications(), 0u);
}

TEST_F(NotificationLineTest, PastTheBoundTheOldestWaitingAreDroppedAndTheLogSaysHowMany) {
  testing::LogCapture log;
  // Two go out at once, kMaxWaiting fill the line, and ten more push out the ten oldest waiting
  // ones.
  const int total = static_cast<int>(SseNotificationPresentation::kMaxWaiting) + kOut + 10;
  for (int i = 0; i < total; ++i) publish("job_status", finished("J-" + std::to_string(i)));
  // Read before the main loop has run: the first two records count as out from the moment they are
  // published, even though no reply has come.
  EXPECT_EQ(presentation.waitingNotifications(), SseNotificationPresentation::kMaxWaiting);
  const std::vector<Shown> shown = answerAll();
  ASSERT_EQ(shown.size(), SseNotificationPresentation::kMaxWaiting + kOut);
  std::set<std::string> places;
  for (const Shown& one : shown) places.insert(one.path.value_or(""));
  EXPECT_TRUE(places.contains("/job/J-0")) << "its request was out before the flood";
  // J-0 and J-1 are out, so the waiting begins with J-2. Ten dropped from that end are J-2 to
  // J-11, and J-12 is the oldest one kept.
  EXPECT_FALSE(places.contains("/job/J-2")) << "the oldest waiting one";
  EXPECT_FALSE(places.contains("/job/J-11"));
  EXPECT_TRUE(places.contains("/job/J-12"));
  EXPECT_TRUE(places.contains("/job/J-" + std::to_string(total - 1))) << "the newest is kept";
  // A single line carries the sum instead of one line per dropped record. The semicolon belongs to
  // the expected text, so that a number like 100 would not match.
  EXPECT_EQ(log.count("Live event notifications dropped: more waited for the delivery gate than it answers | "
                      "dropped=10;"),
            1);
}

TEST_F(NotificationLineTest, APresentationThatGoesWithRequestsOutShowsNothingMore) {
  // The fixture's own presentation has to stop listening, or it would hear the same events, send
  // requests of its own and show the notifications this test expects to be absent.
  subscriptions.clear();
  auto own = std::make_unique<SseNotificationPresentation>(
      gate, [this](std::string title, std::string body, std::optional<std::string> tag,
                   std::optional<std::string> path) {
        alerts.showGenericNotification(std::move(title), std::move(body), std::move(tag), std::move(path));
      });
  // No catalog function is given; no notification gets as far as being shown here. The
  // subscriptions in `heard` remain alive after the presentation has been destroyed.
  const std::vector<engine::Subscription> heard = own->listen(
      container, [] { return std::optional<std::string>("U-1"); }, nullptr);
  for (int i = 0; i < 5; ++i) publish("voicemail_received", {{"conversation_id", "C-" + std::to_string(i)}});
  ASSERT_TRUE(testing::runMainLoopUntil([this] { return held.size() == kOut; }));
  // Two of the five voicemails are out and three wait, so the destruction below meets both states.
  EXPECT_EQ(own->waitingNotifications(), 3u);
  own.reset();
  // The approvals arrive after their presentation is gone. The requests' continuations must then
  // neither show anything nor touch the destroyed object.
  for (const auto& stream : held) {
    stream->push(R"({"allowed":true})");
    stream->end();
  }
  // The condition is never true, so the loop runs for the full 200 milliseconds and gives late
  // answers, or a wrongly sent third request, time to appear.
  testing::runMainLoopUntil([] { return false; }, std::chrono::milliseconds(200));
  EXPECT_TRUE(notifications->shown().empty());
  EXPECT_EQ(service.requests().size(), static_cast<std::size_t>(kOut)) << "the line went with its owner";
}

}  // namespace
}  // namespace velmora
