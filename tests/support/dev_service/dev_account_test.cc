// The demo account through the real account service and REST client, on the fake service: a sign-in and
// the account's data as the app reads it, wrong passwords and the lock, the second factor and the device
// check, the renewal of an expired access token, the session limited to managing devices, and the live
// events through the real event stream client with the delivery gate that previews them.
#include "tests/support/dev_service/dev_account.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "clientcore/core/api/call_quote_api.h"
#include "clientcore/core/auth/device_challenge_exception.h"
#include "clientcore/core/auth/mfa_required_exception.h"
#include "clientcore/core/constants/consent_types.h"
#include "clientcore/core/contacts/contact_sync.h"
#include "clientcore/core/contacts/contacts_cache_service.h"
#include "clientcore/core/errors/account_locked_exception.h"
#include "clientcore/core/errors/auth_exception.h"
#include "clientcore/core/events/billing_events.h"
#include "clientcore/core/events/calendar_events.h"
#include "clientcore/core/events/contact_events.h"
#include "clientcore/core/events/conversation_events.h"
#include "clientcore/core/events/job_events.h"
#include "clientcore/core/events/message_events.h"
#include "clientcore/core/events/sse_service.h"
#include "clientcore/core/models/account/developer_access.h"
#include "clientcore/core/models/capabilities/velmora_capability.h"
#include "clientcore/core/providers/billing_providers.h"
#include "clientcore/core/utils/uuid.h"
#include "clientcore/features/calendar/records/reminder_records.h"
#include "clientcore/features/calendar/state/calendar_notifier.h"
#include "clientcore/features/conversations/api/chat_requests.h"
#include "clientcore/features/conversations/api/conversations_requests.h"
#include "clientcore/features/devices/api/devices_requests.h"
#include "clientcore/features/integrations/api/integrations_requests.h"
#include "clientcore/features/integrations/state/mcp_providers.h"
#include "clientcore/features/phone/api/phone_requests.h"
#include "clientcore/features/phone/records/call_history_item.h"
#include "clientcore/features/phone/records/sms_records.h"
#include "clientcore/features/receptionist/api/receptionist_requests.h"
#include "clientcore/features/receptionist/state/inbound_agent_providers.h"
#include "clientcore/features/security/api/security_requests.h"
#include "engine/async/errors.h"
#include "engine/async/fake_clock.h"
#include "engine/json/json_reader.h"
#include "tests/clientcore/core/api/api_test_fixture.h"
#include "tests/support/dev_service/dev_conversations.h"
#include "tests/support/fake_time.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using engine::JsonReader;
using engine::http::HttpError;
using testing::DevAccount;
using testing::DevAccountSettings;
using testing::runUntilDone;

// Has no capital, digit or punctuation, so the rules for new passwords would refuse it. It works
// because the account takes it directly from its settings; a test that sets a password through
// sign-up, reset or change needs a stronger one.
constexpr const char* kPassword = "correct horse battery";

// Each test builds a DevAccount on the fixture's fake service before its first request, then
// usually signs in through the app's own auth service. The announce callback writes into this
// fixture, which is sound because the account is a local of the test body and is gone before the
// fixture.
class DevAccountTest : public testing::ApiClientTest {
 protected:
  // The lines the service would e-mail or print are collected in `announced`, where tests find
  // their codes. Both extra checks are off by default, so a plain sign-in leads straight to a
  // session.
  DevAccountSettings settings(bool secondFactor = false, bool deviceCheck = false) {
    return {.password = kPassword,
            .requireSecondFactor = secondFactor,
            .requireDeviceCheck = deviceCheck,
            .announce = [this](const std::string& line) { announced.push_back(line); }};
  }

  std::shared_ptr<AuthService> auth() { return wired.container.read(authServiceProvider); }
  // Runs the asynchronous lookup to its end and gives the id this desktop signs in with, which the
  // device list then marks as the current one.
  std::string deviceId() { return runUntilDone(wired.deviceIds->getOrCreateDeviceId()); }

  // A sign-in of another device, straight through HTTP.
  nlohmann::json signInElsewhere(const std::string& device) {
    // A separate client without the app's auth service, so the tokens in the keyring and the
    // desktop's own device id stay as they are. The answer is returned as raw JSON; a refusal
    // comes out as an exception.
    engine::http::HttpClient client({.baseUrl = apiUrl("")});
    nlohmann::json body{{"email", "demo@velmora.test"},
                        {"password", kPassword},
                        {"device_id", device},
                        {"platform", "linux"}};
    return runUntilDone(client.post("/auth/signin", std::move(body))).json();
  }

  // The status and code of a request the service refuses.
  std::pair<int, std::string> refusal(std::string path, nlohmann::json body, std::string token = "") {
    // Sends a POST past the app's clients, so the service's status and code can be compared
    // without the mapping to the app's exception types. An empty token sends no Authorization
    // header.
    engine::http::HttpClient client({.baseUrl = apiUrl("")});
    engine::http::HttpOptions options;
    if (!token.empty()) options.headers.set("Authorization", "Bearer " + token);
    try {
      runUntilDone(client.request("POST", std::move(path), std::move(options), std::move(body)));
    } catch (const HttpError& error) {
      // Reads the body of the error, so it expects a failure in which the service did answer. A
      // body without a "code" member gives an empty text.
      return {error.statusCode().value_or(0), error.response()->json().value("code", "")};
    }
    // Stands for any success, whatever its exact status, so a request that was wrongly accepted
    // shows up in the comparison as {200, ""}.
    return {200, ""};
  }

  // Throws if no token is stored, so a test that needs the token after a sign-out has to take a
  // copy before it.
  std::string storedAccessToken() const {
    return wired.keyring->entries().at(std::string(AuthTokens::kAccessTokenKey));
  }
  std::string storedRefreshToken() const {
    return wired.keyring->entries().at(std::string(AuthTokens::kRefreshTokenKey));
  }

  std::vector<std::string> announced;
};

// Reads the billing data through the same providers the app uses, so a member with a wrong name or
// type shows up here as a failed reading or a wrong value.
TEST_F(DevAccountTest, TheAccountsBillingReadsThroughTheBillingProviders) {
  DevAccount account(service, settings());
  runUntilDone(auth()->signIn("demo@velmora.test", kPassword));
  const SubscriptionsData data = runUntilDone(wired.container.future(subscriptionsProvider));
  EXPECT_EQ(data.currentPlanId(), "pro");
  EXPECT_TRUE(data.hasEntitledPaidPlan());
  ASSERT_TRUE(data.billingWallet);
  // The same balance is expected again in the receptionist's activation quote, so the two answers
  // have to change together.
  EXPECT_EQ(data.billingWallet->availableCredits(), 1340);
  // Required to be present and not merely compared, because a lookup of an unknown group answers a
  // null pointer.
  ASSERT_NE(data.group("phone_rental"), nullptr);
  // One service is not available now: recording; every other one the quick actions offer is.
  const ServiceAvailability services =
      runUntilDone(wired.container.future(walletServiceAvailabilityProvider));
  EXPECT_FALSE(services.isAvailable("recording"));
  for (const char* service : {"job_call", "ai_text", "ai_live", "sms"})
    EXPECT_TRUE(services.isAvailable(service));
  std::vector<std::string> bundles;
  for (const Bundle& b : runUntilDone(wired.container.future(bundlesProvider))) bundles.push_back(b.bundleId);
  // Compares ids and order at once: the list has to arrive as free, pro, business, which is also
  // the order of the seed's plans.
  EXPECT_EQ(bundles, (std::vector<std::string>{"free", "pro", "business"}));
  const std::vector<CreditPack> packs = runUntilDone(wired.container.future(creditPacksProvider));
  ASSERT_EQ(packs.size(), 2u);
  EXPECT_EQ(packs[0].creditAmount, 500);
  const std::vector<CreditRate> rates = runUntilDone(wired.container.future(creditRatesProvider));
  ASSERT_EQ(rates.size(), 4u);
  // Addresses the rate by position, so a new rate put before the third one breaks this line
  // although the data may be right.
  EXPECT_EQ(rates[2].cost(), (CreditRate::Cost{5, true}));
  // The values above could be right while another part of an answer was unreadable, so the log is
  // searched too. Any line with this text fails the test and is printed with it.
  for (const std::string& line : logLines) EXPECT_EQ(line.find("is no object"), std::string::npos) << line;
}

// Goes through the receptionists in four steps: the list, the templates and a clone, an edit, and
// the quote with a new secret. The later steps use the first receptionist of the list, so its
// position matters.
TEST_F(DevAccountTest, TheReceptionistsReadThroughTheReceptionistProviders) {
  DevAccount account(service, settings());
  runUntilDone(auth()->signIn("demo@velmora.test", kPassword));
  const std::vector<receptionist::InboundAgent> agents =
      runUntilDone(wired.container.future(receptionist::inboundAgentsProvider));
  ASSERT_EQ(agents.size(), 2u);
  // The first receptionist is enabled and has a number, the second has neither. A reader of the
  // list thus meets both ends, and the edit below has a live one to work on.
  EXPECT_TRUE(agents[0].enabled && agents[0].hasNumber()) << "one answers calls on a demo number";
  EXPECT_FALSE(agents[1].enabled || agents[1].hasNumber());
  std::vector<std::string> categories;
  // The demo's categories are in the answer only: the templates' record does not keep them.
  const nlohmann::json templates = ApiClient::object(runUntilDone(api->get("/me/inbound-agent-templates")));
  for (const nlohmann::json& one : templates.at("templates")) {
    const std::string category = one.at("category").get<std::string>();
    // Keeps the first occurrence of each category, so the size counted below is the number of
    // different categories and not of templates.
    if (std::find(categories.begin(), categories.end(), category) == categories.end())
      categories.push_back(category);
  }
  EXPECT_EQ(categories.size(), 3u);
  // The templates read as the templates screen reads them, presets and the user's own, and a clone is a
  // new receptionist of the account.
  const std::vector<receptionist::InboundAgentTemplate> readable =
      runUntilDone(wired.container.future(receptionist::inboundAgentTemplatesProvider(std::nullopt)));
  // The same number of templates must come out of the typed reading as stand in the raw answer; a
  // template the reader dropped would make the first count smaller.
  EXPECT_EQ(readable.size(), templates.at("templates").size());
  EXPECT_EQ(std::count_if(readable.begin(), readable.end(), [](const auto& one) { return !one.isSystem(); }),
            1);
  // The template id has to exist among the service's templates. The last argument is left empty,
  // and the clone still has to arrive with the given name and a filled service catalogue.
  const receptionist::InboundAgent cloned =
      runUntilDone(receptionist::cloneInboundAgentTemplate(api, "sys_inbound_salon_v1", "Demo Salon", ""));
  EXPECT_EQ(cloned.businessName(), "Demo Salon");
  EXPECT_FALSE(cloned.serviceCatalog.empty());
  // The provider keeps the list it read at the start, so without this the next reading could still
  // show two receptionists. After it, the two and the clone make three.
  wired.container.invalidate(receptionist::inboundAgentsProvider);
  EXPECT_EQ(runUntilDone(wired.container.future(receptionist::inboundAgentsProvider)).size(), 3u);
  EXPECT_EQ(runUntilDone(wired.container.future(receptionist::recordingOptOutsProvider)).size(), 2u);

  // What the editor sends comes back as sent, the secret stays the service's, and the quote is the wallet's.
  receptionist::InboundAgent edited = agents[0];
  edited.greeting = "Lumen Hair Studio, this is the front desk.";
  // The secret is sent blank, yet the stored copy has to come back with the secret the service
  // holds. That proves an editor which does not know the secret cannot wipe it by saving. The
  // wiring is reached through ->, so the first receptionist has to have one.
  edited.outcomeWiring->webhookSecret.clear();
  const receptionist::InboundAgent stored =
      runUntilDone(receptionist::updateInboundAgent(api, edited.agentId, edited));
  EXPECT_EQ(stored.greeting, edited.greeting);
  EXPECT_EQ(stored.outcomeWiring->webhookSecret, "whsec_demo_1f8e2a");
  const receptionist::ActivationQuote quote =
      runUntilDone(receptionist::getReceptionistActivationQuote(api, edited.agentId));
  EXPECT_EQ(quote.availableCredits, 1340);
  // Checks only that the secret is a different one now, since its new value is the service's
  // choice.
  EXPECT_NE(runUntilDone(receptionist::regenerateInboundAgentWebhookSecret(api, edited.agentId)),
            "whsec_demo_1f8e2a");
}

// Counts what each integrations reader accepts, then carries one OAuth sign-in from its start to
// its completion.
TEST_F(DevAccountTest, TheIntegrationsReadThroughTheIntegrationsRecords) {
  DevAccount account(service, settings());
  runUntilDone(auth()->signIn("demo@velmora.test", kPassword));
  const std::vector<integrations::MCPServer> servers =
      runUntilDone(wired.container.future(integrations::mcpServersProvider));
  ASSERT_EQ(servers.size(), 2u);
  EXPECT_FALSE(servers[0].lastDiscoveredTools.empty());
  // Both halves are needed: a server that signs in by OAuth and has not done so yet is the case in
  // which a user still has something to do.
  EXPECT_TRUE(servers[1].isOAuth() && !servers[1].oauthConnected());
  const integrations::McpCatalog catalog =
      runUntilDone(wired.container.future(integrations::mcpCatalogProvider));
  EXPECT_EQ(catalog.providers.size(), 5u);
  // Both readers take a current time. A default-constructed one is enough because the test looks
  // at the number of entries and not at anything reckoned from the time.
  const utils::UtcInstant now{};
  EXPECT_EQ(apiKeysOf(runUntilDone(api->listAPIKeys()), now).size(), 3u);
  EXPECT_EQ(oauthGrantsOf(runUntilDone(api->listOAuthGrants()), now).size(), 2u);
  // The seed's profile starts with this switch off, so the true value shows that the account lays
  // its own state of the integrations over the seed.
  EXPECT_TRUE(runUntilDone(api->getProfile()).at("google_connected").get<bool>());

  // A sign-in completes with the state and code the service printed.
  const integrations::SignInStart start = runUntilDone(
      integrations::integrationAuthorizationStart(api, integrations::AccountIntegration::outlook));
  // Used twice below: to pick the right announced line and to complete the sign-in.
  const std::string state = start.state;
  std::string code;
  for (const std::string& line : announced) {
    // Takes the line that holds both this sign-in's state and a code. The offset 6 skips the text
    // "&code=", and at most sixteen characters are taken, so a shorter code at the end of the line
    // is caught by the size check after the loop.
    if (const auto at = line.find("&code="); at != std::string::npos && line.find(state) != std::string::npos)
      code = line.substr(at + 6, 16);
  }
  ASSERT_EQ(code.size(), 16u);
  runUntilDone(integrations::completeIntegrationOAuth(api, state, code));
  EXPECT_TRUE(runUntilDone(api->getProfile()).at("outlook_connected").get<bool>());
  // The first completion used up the state, so the very same pair has to be refused now.
  EXPECT_ANY_THROW(runUntilDone(integrations::completeIntegrationOAuth(api, state, code)))
      << "a state completes once";
}

// Loads the current month through the calendar's notifier and then checks the calendar lists
// directly through the API client.
TEST_F(DevAccountTest, TheCalendarLoadsEveryPageOfTheMonthAndItsCalendars) {
  DevAccount account(service, settings());
  runUntilDone(auth()->signIn("demo@velmora.test", kPassword));
  calendar::CalendarNotifier& month = wired.container.read(calendar::calendarProvider.notifier());
  runUntilDone(month.refresh());
  // Taken after the refresh has run to its end, since it points at the month the notifier holds.
  // The null check comes first because the lines after it read through the pointer.
  const calendar::CalendarMonthData* now = month.state().currentMonthData();
  ASSERT_NE(now, nullptr);
  EXPECT_FALSE(now->error) << engine::describeException(now->error);
  std::size_t items = 0;
  // Items are grouped by day, so their sizes are added up. A sum above five cannot come from a
  // single page and proves that the notifier followed the cursor.
  for (const auto& [day, list] : now->items) items += list.size();
  EXPECT_GT(items, 5u) << "more than one page of five";
  EXPECT_FALSE(month.state().selectedDayItems().empty()) << "today has the standup and the review";
  const nlohmann::json calendars = runUntilDone(api->getCalendars());
  ASSERT_EQ(calendars.size(), 4u);
  // The last of the four calendars is the hidden one, which gives a reader one case with "visible"
  // false. The position is part of the check.
  EXPECT_FALSE(calendars[3].at("visible").get<bool>());
  EXPECT_EQ(runUntilDone(calendar::listExternalCalendars(api, calendar::ExternalCalendars::google)).size(),
            4u);
  EXPECT_EQ(runUntilDone(calendar::listExternalCalendars(api, calendar::ExternalCalendars::outlook)).size(),
            2u);
  const nlohmann::json master = runUntilDone(api->getEvent("ev-yoga"));
  // Fetched by its own id, the repeating event has to carry the readable form of its rule.
  EXPECT_EQ(master.at("recurrence_display"), "Weekly");
}

// Adds one reminder to an event and removes another, checking the event's own list and the whole
// list against each other.
TEST_F(DevAccountTest, RemindersAreListedCreatedAndRemovedThroughTheirReader) {
  DevAccount account(service, settings());
  runUntilDone(auth()->signIn("demo@velmora.test", kPassword));
  const std::vector<calendar::Reminder> all = runUntilDone(calendar::getReminders(api));
  ASSERT_GE(all.size(), 4u);
  // Groups by meeting, so several reminders of one meeting count once. That is why this number is
  // exact while the check above is a lower bound on single reminders.
  EXPECT_EQ(calendar::groupUpcomingReminders(all).size(), 4u) << "two meetings have two reminders each";
  const std::vector<calendar::EventReminder> review =
      runUntilDone(calendar::getEventReminders(api, "ev-review"));
  ASSERT_EQ(review.size(), 2u);
  // Also guards the deletion below, which dereferences the id of the first reminder.
  ASSERT_TRUE(review[0].id && review[0].reminderTime) << "the development service's reminders read whole";
  runUntilDone(
      calendar::createReminder(api, "ev-review", "Quarterly review", std::chrono::system_clock::now()));
  ASSERT_EQ(runUntilDone(calendar::getEventReminders(api, "ev-review")).size(), 3u);
  // Removes one of the two reminders that were there before and not the new one. The event goes
  // from 2 to 3 and back to 2.
  runUntilDone(calendar::deleteReminder(api, *review[0].id));
  EXPECT_EQ(runUntilDone(calendar::getEventReminders(api, "ev-review")).size(), 2u);
  // One added and one removed leave the total where it started, so neither call may have touched
  // another event's reminders.
  EXPECT_EQ(runUntilDone(calendar::getReminders(api)).size(), all.size());
}

// Follows the phone tab from its call history through its text threads to a quote, a send and the
// later check of that send.
TEST_F(DevAccountTest, ThePhoneTabReadsItsHistoryAndTextsThroughTheirReaders) {
  DevAccount account(service, settings());
  runUntilDone(auth()->signIn("demo@velmora.test", kPassword));
  // A history of a few pages, each read whole.
  std::optional<std::string> cursor;
  // Summed over the pages, so a page that repeated or lost entries would change the total.
  std::size_t calls = 0;
  int pages = 0;
  // Runs at least once, because the first page is asked for without a cursor. The limit of ten
  // ends the loop should the service keep answering a cursor; the exact page count below then
  // fails instead of the test hanging.
  do {
    const auto page = runUntilDone(phone::getCallHistory(api, cursor, systemWallClock));
    calls += page.items.size();
    cursor = page.next;
    ++pages;
  } while (cursor && pages < 10);
  EXPECT_EQ(pages, 3);
  EXPECT_EQ(calls, 70u);
  // Threads with delivered, pending and failed texts.
  const std::vector<phone::SMSConversation> threads =
      runUntilDone(phone::getSMSConversations(api, systemWallClock));
  ASSERT_EQ(threads.size(), 3u);
  // A set, because the test asks whether each state occurs somewhere in the three threads and not
  // how often or in which one.
  std::set<std::string> statuses;
  for (const phone::SMSConversation& thread : threads) {
    for (const phone::SMSMessage& m :
         runUntilDone(phone::getSMSMessages(api, thread.phone, std::nullopt, systemWallClock)).messages)
      statuses.insert(m.status);
  }
  EXPECT_TRUE(statuses.contains("delivered") && statuses.contains("pending") && statuses.contains("failed"));
  // A quote, then a send whose receipt merges into the local copy and settles when checked.
  const phone::SMSQuote quote =
      runUntilDone(phone::getSMSQuote(api, "+13125550147", "Hello", "+13125550134"));
  EXPECT_EQ(quote.credits, 1);
  // A quote may carry a refusal instead of permission, so the price alone does not show that the
  // text could be sent.
  EXPECT_FALSE(quote.refusal);
  // Stands for the copy the app shows before the service has answered: a temporary id, the status
  // "sending" and a request id. The request id has to be set before the send, since both the send
  // and the later lookup use it to mean the same message.
  phone::SMSMessage local;
  local.messageId = "temp_r-1";
  local.toPhone = "+13125550134";
  local.requestId = utils::uuidV4();
  local.status = "sending";
  // Merging gives a new message and leaves `local` as it was. The receipt moves the status from
  // "sending" to "sent".
  const phone::SMSMessage sent = local.withReceipt(
      runUntilDone(phone::sendSMS(api, "Hello", "+13125550147", local.requestId, "+13125550134")));
  EXPECT_EQ(sent.status, "sent");
  // Asks for the outcome by the request id, the way an app would that lost the first answer, and
  // merges it over the first receipt. The charge equals the quoted single credit.
  const phone::SMSMessage settled =
      sent.withReceipt(runUntilDone(phone::getSMSRequestResult(api, *local.requestId)));
  EXPECT_EQ(settled.creditsCharged, 1);
}

// Signs in and holds the answers against each other: profile, numbers, plans and devices have to
// describe one account. It then changes the profile and signs out, so the order of the steps
// matters.
TEST_F(DevAccountTest, ASignInGivesAConsistentAccountThatTheAppReads) {
  DevAccount account(service, settings());
  // The capitals are deliberate: the service has to find the account whatever the case of the
  // e-mail, and the profile below still shows it in small letters.
  const AuthTokenResponse session = runUntilDone(auth()->signIn("Demo@Velmora.test", kPassword));
  EXPECT_EQ(session.userId, account.userId());
  EXPECT_EQ(session.scope, "full");
  EXPECT_EQ(session.deviceLimit, DevAccount::kDeviceLimit);

  // The profile, read strictly by the types the profile record reads it with.
  const nlohmann::json profile = runUntilDone(api->getProfile());
  // The reader refers to the JSON value above, which is a named local for that reason. A member
  // that is missing or has another type makes required() throw and ends the test there.
  const JsonReader in(profile);
  EXPECT_EQ(in.required<std::string>("user_id"), account.userId());
  EXPECT_EQ(in.required<std::string>("email"), "demo@velmora.test");
  EXPECT_EQ(in.required<std::string>("name"), "Demo User");
  for (const char* flag : {"voicemail_enabled", "call_reminder_enabled", "auto_recording_inbound_enabled",
                           "google_connected", "mute_all_notifications", "quiet_hours_enabled"}) {
    EXPECT_NO_THROW((void)in.required<bool>(flag)) << flag;
  }
  // Checks the list as a list: a bare number 15 would not read as a vector.
  EXPECT_EQ(in.required<std::vector<std::int64_t>>("reminder_minutes_before"),
            (std::vector<std::int64_t>{15}));
  EXPECT_EQ(in.required<std::string>("ai_voice"), "Puck");
  // Consents current: the profile needs no consent step after sign-in.
  const nlohmann::json& consents = profile.at("consents");
  const nlohmann::json& current = profile.at("current_consent_versions");
  // Walks the types the app requires and not those the seed lists, so a type the app adds makes
  // at() throw here until the seed has it too.
  for (std::string_view type : kRequiredConsentTypes) {
    const nlohmann::json& entry = consents.at(std::string(type));
    const std::string accepted = entry.at("version").get<std::string>();
    EXPECT_FALSE(entry.contains("withdrawn_at")) << type;
    EXPECT_TRUE(consentVersionSatisfies(type, accepted, current.at(std::string(type)).get<std::string>()))
        << type;
  }
  // The first-run question answered, with capabilities the app knows.
  EXPECT_TRUE(in.required<bool>("first_run_outcomes_enabled"));
  EXPECT_EQ(in.required<std::string>("first_run_variant"), "question");
  EXPECT_GT(in.required<std::int64_t>("first_run_outcomes_version"), 0);
  for (const auto& id : in.required<std::vector<std::string>>("preferred_capabilities")) {
    EXPECT_TRUE(VelmoraCapability::fromId(id)) << id;
  }
  EXPECT_TRUE(VelmoraCapability::fromId(in.required<std::string>("primary_capability")));

  // Numbers, plans and devices agree with the account and with each other.
  const nlohmann::json numbers = runUntilDone(api->getRegisteredNumbers());
  EXPECT_EQ(numbers.at("user_id"), account.userId());
  // Four caller-id numbers, one in each verification state, and seven rented ones, one in each release and
  // retention state and one more in retention that waits for a free number slot.
  EXPECT_EQ(numbers.at("registered_numbers").size(), 11u);
  const nlohmann::json aiNumbers = runUntilDone(api->getAINumbers());
  // Counts the default flags over all entries, so the total depends on the number of types as well
  // as on each type having a single default.
  EXPECT_EQ(std::count_if(aiNumbers.at("numbers").begin(), aiNumbers.at("numbers").end(),
                          [](const nlohmann::json& n) { return n.at("is_default") == true; }),
            2)
      << "one default number per type";
  EXPECT_EQ(runUntilDone(api->getNumberCountries()).at("countries").size(), 4u);
  // The plans catalogue as received (the plan screens read it through billing's own request).
  const engine::http::HttpResponse plansAnswer = runUntilDone(api->get("/me/plans"));
  // Accepts the catalogue either as a bare array or under "plans", so the checks below do not
  // depend on that choice.
  const nlohmann::json plans =
      plansAnswer.json().is_array() ? plansAnswer.json() : plansAnswer.json().at("plans");
  const auto pro = std::find_if(plans.begin(), plans.end(),
                                [](const nlohmann::json& p) { return p.at("bundle_id") == "pro"; });
  ASSERT_NE(pro, plans.end());
  // The number plans the rental sheet offers: one, three and five numbers, each priced.
  std::map<std::string, double> numberPlans;
  // The catalogue holds more than subscription plans; entries with a "plan_id" are the number
  // rentals. Collecting them in a map makes the comparison below independent of their order.
  for (const nlohmann::json& plan : plans) {
    if (plan.contains("plan_id")) numberPlans[plan.at("plan_id")] = plan.at("monthly_price");
  }
  EXPECT_EQ(numberPlans, (std::map<std::string, double>{
                             {"phone_rental", 4.99}, {"phone_rental_3", 12.99}, {"phone_rental_5", 19.99}}));
  const nlohmann::json devices = runUntilDone(api->listDevices());
  // The limit is stated in two answers, and both have to name the same number.
  EXPECT_EQ(devices.at("device_limit"), pro->at("device_limit"));
  EXPECT_LE(numbers.at("did_count").get<int>(), numbers.at("did_limit").get<int>());
  // This desktop and one device the account starts with. The same starting device is why two more
  // sign-ins are enough to reach the limit of three in the device-limit test.
  EXPECT_EQ(devices.at("active_count"), 2);
  // Finds the desktop by its flag and not by position, then checks that the flagged entry is
  // really this device.
  const auto self = std::find_if(devices.at("devices").begin(), devices.at("devices").end(),
                                 [](const nlohmann::json& d) { return d.at("is_current") == true; });
  ASSERT_NE(self, devices.at("devices").end());
  EXPECT_EQ(self->at("device_id"), deviceId());
  EXPECT_EQ(self->at("platform"), "linux");

  // A change to the profile is what the next reading shows, here and in the numbers' copy of the name.
  nlohmann::json rename{{"name", "Ann Example"}, {"user_id", "someone-else"}};
  // The body also tries to replace the user id. The name has to be taken and the id ignored, which
  // the next readings check separately.
  runUntilDone(api->post("/me/profile", std::move(rename)));
  EXPECT_EQ(runUntilDone(api->getProfile()).at("name"), "Ann Example");
  EXPECT_EQ(runUntilDone(api->getProfile()).at("user_id"), account.userId());
  EXPECT_EQ(runUntilDone(api->getRegisteredNumbers()).at("name"), "Ann Example");
  EXPECT_TRUE(wired.keyring->entries().contains(std::string(AuthTokens::kAccessTokenKey)))
      << "the answers' token version kept the session";

  // Signing out ends the session at the service too.
  const std::string token = storedAccessToken();
  // Both tokens are copied before the sign-out, because it clears the keyring and the getters
  // throw on a missing entry. The copies are then sent by hand to prove that the service itself
  // dropped the session, not merely the app.
  const std::string refreshToken = storedRefreshToken();
  runUntilDone(auth()->logout());
  EXPECT_EQ(refusal("/auth/logout", nlohmann::json::object(), token),
            (std::pair<int, std::string>{401, "invalid_token"}));
  EXPECT_EQ(refusal("/auth/refresh", {{"refresh_token", refreshToken},
                                      {"user_id", account.userId()},
                                      {"device_id", deviceId()},
                                      {"platform", "linux"}}),
            (std::pair<int, std::string>{401, "invalid_token"}));
}

// Sends the rows of a table in order against one account, so each row depends on the failures
// counted before it. Moving, adding or removing a row shifts the point where the lock begins.
TEST_F(DevAccountTest, WrongPasswordsAreRefusedAndTheFifthLocksTheAccount) {
  DevAccount account(service, settings());
  struct Attempt {
    std::string email;
    std::string password;
    std::string outcome;
  };
  // The lock comes at the fifth row, though only four of the rows up to there name the demo
  // address. The last row has the right password and is still refused, because the lock is checked
  // even for a correct sign-in.
  const Attempt attempts[] = {
      {"demo@velmora.test", "wrong", "invalid_credentials"},
      {"nobody@velmora.test", kPassword, "invalid_credentials"},
      {"demo@velmora.test", "correct horse batter", "invalid_credentials"},
      {"demo@velmora.test", "", "invalid_credentials"},
      {"demo@velmora.test", "wrong again", "locked 300"},
      {"demo@velmora.test", kPassword, "locked"},
  };
  for (const Attempt& attempt : attempts) {
    SCOPED_TRACE(attempt.email + " " + attempt.password);
    try {
      // Each row must end in one of the two exceptions below. Reaching the next line means a
      // sign-in got through, which is recorded as a failure while the loop goes on.
      runUntilDone(auth()->signIn(attempt.email, attempt.password));
      ADD_FAILURE() << "signed in";
    } catch (const AccountLockedException& locked) {
      EXPECT_TRUE(attempt.outcome.starts_with("locked"));
      // The seconds are compared for the attempt that sets the lock. The row after it comes a
      // moment later, so its remaining time is not pinned to a number.
      if (attempt.outcome == "locked 300") {
        EXPECT_EQ(locked.retryAfterSeconds(), 300);
      }
    } catch (const AuthException& error) {
      EXPECT_EQ(error.code(), attempt.outcome);
    }
  }
  // None of the refused attempts may have left a token behind.
  EXPECT_FALSE(wired.keyring->entries().contains(std::string(AuthTokens::kAccessTokenKey)));
  // Proves that sign-ins are logged at all. Without it the search below would also pass on an
  // empty log.
  EXPECT_TRUE(logged("signIn request"));
  // The right password was sent in two of the rows, and it must not appear in any line of the log.
  for (const std::string& line : logLines) EXPECT_EQ(line.find(kPassword), std::string::npos) << line;
}

// Walks the longest way in: password, second factor, device check, session. The app reports each
// open step as an exception that carries the token for the next one. The second half signs in
// again to show which steps a known device is spared.
TEST_F(DevAccountTest, TheSecondFactorAndTheDeviceCheckLeadToASession) {
  DevAccount account(service, settings(/*secondFactor=*/true, /*deviceCheck=*/true));
  // Filled in the catch block. If the sign-in threw nothing, the token stays empty and the
  // assertion after it stops the test.
  MFARequiredResponse challenge;
  try {
    runUntilDone(auth()->signIn("demo@velmora.test", kPassword));
  } catch (const MFARequiredException& error) {
    challenge = error.response();
  }
  ASSERT_FALSE(challenge.challengeToken.empty());
  EXPECT_EQ(challenge.mfaType, "totp");

  // Picks a code that is certain to be wrong: "000000", or "111111" in the rare case that the
  // current code is "000000".
  const std::string wrong = account.secondFactorCode() == "000000" ? "111111" : "000000";
  try {
    runUntilDone(auth()->mfaVerify(challenge.challengeToken, wrong));
    ADD_FAILURE() << "a wrong code was taken";
  } catch (const AuthException& error) {
    EXPECT_EQ(error.code(), "mfa_invalid_code");
  }
  std::optional<DeviceChallengeResponse> device;
  try {
    // Uses the challenge token that has already seen one wrong code, so it also proves that a
    // mistake does not end the challenge. The right code leads to the next exception and not to a
    // session.
    runUntilDone(auth()->mfaVerify(challenge.challengeToken, account.secondFactorCode()));
  } catch (const DeviceChallengeException& error) {
    device = error.response();
  }
  ASSERT_TRUE(device) << "this desktop is new to the account";
  // The token is random, so the expected value borrows it from the answer and the comparison is
  // about the rest: the user id, the masked e-mail, the device limit and one device already
  // active.
  EXPECT_EQ(*device, (DeviceChallengeResponse{device->challengeToken, account.userId(), "d***@velmora.test",
                                              DevAccount::kDeviceLimit, 1}));
  ASSERT_EQ(announced.size(), 1u);
  // Copied now, because the resend below replaces the account's code.
  const std::string firstCode = *account.deviceCode();
  EXPECT_EQ(announced.back(), "Device check code for demo@velmora.test: " + firstCode);

  // Answers a new challenge token, and the steps that follow have to use it in place of the first.
  const std::string resent = runUntilDone(
      auth()->resendDeviceChallenge("demo@velmora.test", account.userId(), device->challengeToken));
  ASSERT_EQ(announced.size(), 2u);
  EXPECT_NE(resent, device->challengeToken);
  try {
    // Two random codes can happen to be equal, and then the old one would rightly be accepted. In
    // that case "x" is sent, which can never be a code, so the refusal is expected either way.
    runUntilDone(auth()->verifyDeviceChallenge(
        "demo@velmora.test", firstCode == *account.deviceCode() ? "x" : firstCode, account.userId(), resent));
    ADD_FAILURE() << "the replaced code was taken";
  } catch (const AuthException& error) {
    EXPECT_EQ(error.code(), "invalid_code");
  }
  const AuthTokenResponse session = runUntilDone(
      auth()->verifyDeviceChallenge("demo@velmora.test", *account.deviceCode(), account.userId(), resent));
  EXPECT_EQ(session.scope, "full");
  // A used code is gone from the account, not merely marked.
  EXPECT_FALSE(account.deviceCode());

  // The desktop is known now: the next sign-in needs the second factor only, here a backup code, once.
  runUntilDone(auth()->logout());
  // Copied as a string before its use, since the account's list holds unused codes and the same
  // text is needed for the second round.
  const std::string backup = account.backupCodes().front();
  // The first round uses the code up and signs out; the second sends it again with a fresh
  // challenge. A refusal there is due to the code and not to an old challenge token.
  for (int round = 0; round < 2; ++round) {
    try {
      runUntilDone(auth()->signIn("demo@velmora.test", kPassword));
    } catch (const MFARequiredException& error) {
      challenge = error.response();
    }
    if (round == 0) {
      EXPECT_EQ(runUntilDone(auth()->mfaVerifyBackup(challenge.challengeToken, backup)).userId,
                account.userId());
      runUntilDone(auth()->logout());
    } else {
      EXPECT_THROW(runUntilDone(auth()->mfaVerifyBackup(challenge.challengeToken, backup)), AuthException);
    }
  }
  // Still the two lines from the device check: neither of the later sign-ins announced another
  // code, so the device was recognised.
  EXPECT_EQ(announced.size(), 2u);
}

// Tries three spellings, each with its own code, and sends each twice. Separate codes are needed
// because a code that was taken once would make the next case fail for the wrong reason.
TEST_F(DevAccountTest, ABackupCodeIsTakenInEveryCaseOnce) {
  DevAccount account(service, settings(true));
  const auto upper = [](std::string text) {
    // The cast keeps std::toupper within the values it is defined for.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
  };
  const auto lower = [](std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  };
  // A copy of the list, made before the first code is used, so the positions stay put while the
  // account's own list shrinks.
  const std::vector<std::string> codes = account.backupCodes();
  ASSERT_GE(codes.size(), 3u);
  // As the app sends it (capitals), as printed, and in small letters.
  const struct {
    // `sent` is what goes over the wire and `printed` the account's own spelling, which is used in
    // the failure trace alone.
    std::string sent;
    std::string printed;
  } cases[] = {{upper(codes[0]), codes[0]}, {codes[1], codes[1]}, {lower(codes[2]), codes[2]}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.printed + " sent as " + c.sent);
    for (int round = 0; round < 2; ++round) {
      // Made anew for each round, because each sign-in answers its own challenge.
      MFARequiredResponse challenge;
      try {
        runUntilDone(auth()->signIn("demo@velmora.test", kPassword));
        ADD_FAILURE() << "no second factor asked";
      } catch (const MFARequiredException& error) {
        challenge = error.response();
      }
      if (round == 0) {
        EXPECT_EQ(runUntilDone(auth()->mfaVerifyBackup(challenge.challengeToken, c.sent)).userId,
                  account.userId());
        // Ends the session, so that the second round starts from a plain sign-in again.
        runUntilDone(auth()->logout());
      } else {
        EXPECT_THROW(runUntilDone(auth()->mfaVerifyBackup(challenge.challengeToken, c.sent)), AuthException);
      }
    }
  }
}

// Lets an access token run out and reads the profile again: the app has to renew the session
// behind the call without the test asking for it.
TEST_F(DevAccountTest, AnExpiredAccessTokenIsRenewedOnceThroughTheRefreshToken) {
  // Made before the account, so the faked time is already in force when the first token gets its
  // lifetime, and it outlasts the account at the end of the test.
  velmora::testing::FakeTime clock;
  DevAccountSettings shortLived = settings();
  shortLived.accessTokenLifetime = 60s;
  DevAccount account(service, shortLived);
  runUntilDone(auth()->signIn("demo@velmora.test", kPassword));
  const std::string firstRefresh = storedRefreshToken();
  EXPECT_EQ(runUntilDone(api->getProfile()).at("user_id"), account.userId());

  // One second beyond the token's 60, so the stored access token is surely expired when the next
  // request is sent.
  clock.advance(61s);
  EXPECT_EQ(runUntilDone(api->getProfile()).at("user_id"), account.userId());
  std::size_t refreshes = 0;
  // Each comparison adds 0 or 1, so the sum is the number of renewals the service received.
  for (const auto& request : service.requests()) refreshes += request.path == "/api/v1/auth/refresh";
  // Exactly one: none would mean that the old token was still accepted, and more than one that the
  // app renewed again without need.
  EXPECT_EQ(refreshes, 1u);
  // The renewal replaces the refresh token too, and the app has to store the new one or its next
  // renewal would fail.
  EXPECT_NE(storedRefreshToken(), firstRefresh);
  EXPECT_EQ(refusal("/auth/refresh", {{"refresh_token", firstRefresh},
                                      {"user_id", account.userId()},
                                      {"device_id", deviceId()},
                                      {"platform", "linux"}}),
            (std::pair<int, std::string>{401, "invalid_token"}))
      << "a refresh token is good for one renewal";
}

// Fills the plan's places from elsewhere, signs in on the desktop as one device too many, then
// frees a place and renews the session. It shows what a limited session may do at each point.
TEST_F(DevAccountTest, ADeviceBeyondThePlansLimitMayOnlyManageDevicesUntilOneIsRemoved) {
  DevAccount account(service, settings());
  // The account starts with one device, so this sign-in makes two and the next one three, which is
  // the limit. The desktop after them would be the fourth and gets the limited scope.
  EXPECT_EQ(signInElsewhere("laptop-2").at("scope"), "full");
  EXPECT_EQ(signInElsewhere("laptop-3").at("scope"), "full");
  const AuthTokenResponse limited = runUntilDone(auth()->signIn("demo@velmora.test", kPassword));
  EXPECT_EQ(limited.scope, "device_mgmt_only");

  try {
    // The limited session has a valid token, so the refusal is 403 for its scope and not 401 for
    // its token.
    runUntilDone(api->getProfile());
    ADD_FAILURE() << "a limited session read the profile";
  } catch (const HttpError& error) {
    EXPECT_EQ(error.statusCode(), 403);
    EXPECT_EQ(error.response()->json().at("code"), "device_limit_exceeded");
  }
  // This and the device list have to work under the limited scope, or the user could not free a
  // place.
  EXPECT_FALSE(runUntilDone(devices::checkDeviceSpace(api)).hasSpace);
  // Still three: the limited desktop is signed in but takes up no place.
  EXPECT_EQ(runUntilDone(api->listDevices()).at("active_count"), 3);
  try {
    // The service refuses this even though the desktop is the device that is one too many.
    runUntilDone(api->removeDevice(deviceId()));
    ADD_FAILURE() << "removed itself";
  } catch (const HttpError& error) {
    EXPECT_EQ(error.response()->json().at("code"), "cannot_remove_current_device");
  }
  EXPECT_EQ(runUntilDone(api->removeDevice("laptop-3")).at("removed"), true);
  // Removing the device freed a place but did not widen the running session; that takes the
  // renewal below.
  EXPECT_TRUE(runUntilDone(devices::checkDeviceSpace(api)).hasSpace);

  // The renewal looks at the places again, finds one free and answers the full scope, after which
  // the profile can be read.
  const std::optional<AuthTokenResponse> renewed = runUntilDone(auth()->refreshSession());
  ASSERT_TRUE(renewed);
  EXPECT_EQ(renewed->scope, "full");
  EXPECT_EQ(runUntilDone(api->getProfile()).at("user_id"), account.userId());
  const nlohmann::json devices = runUntilDone(api->listDevices());
  // The starting device, laptop-2 and the desktop, which has now taken the place of laptop-3.
  EXPECT_EQ(devices.at("active_count"), 3);
  EXPECT_EQ(devices.at("devices").size(), 3u);
}

// Brings the address book through the sync into the app's cache and then asks the service for
// single pages and for changes.
TEST_F(DevAccountTest, TheAddressBookReachesTheContactsCacheThroughTheContactSync) {
  DevAccount account(service, settings());
  runUntilDone(auth()->signIn("demo@velmora.test", kPassword));
  runUntilDone(ContactSync::syncContactsWithServer(wired.container));
  ContactsCacheService& cache = wired.container.read(contactsCacheProvider.notifier());
  EXPECT_EQ(cache.state().serverContacts().size(), 6u);
  // The version equals the number of contacts as long as nothing was added, so it moves with the
  // size of the seed's table.
  EXPECT_EQ(cache.state().contactsVersion(), 6);
  EXPECT_TRUE(cache.state().serverLastUpdated());
  // The spelling differs from the seed's "+13125550124" on purpose: the lookup has to match
  // numbers by their digits. The next line does the reverse, a plain number against a seed entry
  // with spaces.
  EXPECT_EQ(cache.lookupByPhone("(312) 555-0124").displayName, "Jonas Weber");
  EXPECT_EQ(cache.lookupByPhone("+442079460321").displayName, "Sam O'Connor");
  EXPECT_EQ(cache.searchByNameOrPhone("ortiz").size(), 1u);

  // The list pages by its cursor, and nothing changed since the account was made.
  const nlohmann::json first = runUntilDone(api->getContacts(4));
  // Six contacts in pages of four give 4 and 2. The second page has no cursor member at all, which
  // is how the end is told.
  EXPECT_EQ(first.at("contacts").size(), 4u);
  const nlohmann::json rest = runUntilDone(api->getContacts(4, first.at("next_cursor").get<std::string>()));
  EXPECT_EQ(rest.at("contacts").size(), 2u);
  EXPECT_FALSE(rest.contains("next_cursor"));
  // Asks with the time the sync stored, so an empty list is right: the contacts date from the
  // account's creation.
  const nlohmann::json changed =
      runUntilDone(api->getContacts(500, std::nullopt, *cache.state().serverLastUpdated()));
  EXPECT_TRUE(changed.at("contacts").empty());
  // The refused values: 0 and 501 lie just outside the accepted range, whose upper end 500 was
  // used above, and "p1" is no cursor of this list. An empty text in the table means that no
  // cursor is sent.
  for (const auto& [limit, cursor] :
       std::vector<std::pair<int, std::string>>{{0, ""}, {501, ""}, {5, "p1"}}) {
    EXPECT_THROW(runUntilDone(api->getContacts(
                     limit, cursor.empty() ? std::nullopt : std::optional<std::string>(cursor))),
                 HttpError)
        << limit << " " << cursor;
  }
}

// Goes from the list through filter, single conversation, recording, search and question to a
// fetch by id and a deletion. The last two change the list, so they come after the page counts.
TEST_F(DevAccountTest, TheConversationsPageSearchOpenAnswerAndServeTheirRecording) {
  DevAccount account(service, settings());
  runUntilDone(auth()->signIn("demo@velmora.test", kPassword));
  const conversations::FeedPage first = runUntilDone(conversations::getConversations(api));
  // The first page holds five and the second two. With seven items and seven kinds counted below,
  // no kind can occur twice.
  ASSERT_EQ(first.items.size(), 5u);
  ASSERT_TRUE(first.next);
  const conversations::FeedPage rest =
      runUntilDone(conversations::getConversations(api, {.cursor = first.next}));
  EXPECT_EQ(rest.items.size(), 2u);
  EXPECT_FALSE(rest.next);
  std::set<std::string> kinds;
  for (const auto* page : {&first, &rest})
    for (const auto& one : page->items) kinds.insert(one.at("conversation_type").get<std::string>());
  EXPECT_EQ(kinds.size(), 7u) << "one conversation of every kind";
  const conversations::FeedPage voicemails =
      runUntilDone(conversations::getConversations(api, {.type = "voice_mail"}));
  EXPECT_EQ(voicemails.items.size(), 1u);

  const nlohmann::json booked = runUntilDone(api->getConversation("cv-demo-receptionist"));
  EXPECT_EQ(booked.at("outcome"), "appointment_booked");
  // The recording's address is part of the conversation's answer. The bytes are then fetched by
  // path through the app's client, which sends the session along.
  const std::string url = booked.at("RecordingURL");
  EXPECT_TRUE(url.starts_with(apiUrl(""))) << "the recording is on the service's own address";
  engine::http::HttpOptions download;
  // Asks for raw bytes, because an audio file would not survive a reading as JSON.
  download.responseType = engine::http::ResponseType::bytes;
  const engine::http::HttpResponse wav = runUntilDone(
      api->httpClient().get("/me/conversations/cv-demo-receptionist/recording", std::move(download)));
  EXPECT_EQ(wav.statusCode, 200);

  const conversations::ConversationSearchPage hits =
      runUntilDone(conversations::searchConversations(api, {.query = "haircut"}));
  // A single hit expected, so the word has to stay unique to this conversation in the demo data.
  ASSERT_EQ(hits.hits.size(), 1u);
  EXPECT_EQ(hits.hits[0].conversationId, "cv-demo-receptionist");
  const nlohmann::json answer =
      runUntilDone(api->askConversation("cv-demo-receptionist", "What was booked?", std::nullopt));
  EXPECT_TRUE(answer.at("answer").get<std::string>().starts_with("**Haircut booked"));

  // The voicemail of the event stream is fetched by id, and listed from then on.
  const nlohmann::json voicemail = runUntilDone(
      api->getConversation(testing::dev_conversations::voicemailReceived().data.at("conversation_id")));
  EXPECT_EQ(voicemail.at("conversation_type"), "voice_mail");
  // The voicemail has to stand first, so the list puts the newest conversation on top and not at
  // the end.
  EXPECT_EQ(runUntilDone(conversations::getConversations(api)).items.at(0).at("ConversationId"),
            voicemail.at("ConversationId"));
  runUntilDone(conversations::deleteConversation(api, "cv-demo-assistant"));
  // A deleted conversation must also be gone when asked for by its id, not merely missing from the
  // list.
  EXPECT_THROW(runUntilDone(api->getConversation("cv-demo-assistant")), HttpError);
}

// Pages the demo chat from the newest turns backwards, sends a message twice under one request id,
// then starts and deletes chats.
TEST_F(DevAccountTest, TheAssistantChatPagesBackAnswersInMarkdownAndRepeatsARetriedReply) {
  DevAccount account(service, settings());
  runUntilDone(auth()->signIn("demo@velmora.test", kPassword));
  const std::optional<std::string> latest = runUntilDone(conversations::getLatestChatId(api));
  ASSERT_EQ(latest, "chat-demo");
  const conversations::ChatTurnsPage newest = runUntilDone(conversations::getChatTurns(api, *latest));
  // Four turns in pages of two. The first page has the newest ones, and its cursor leads to the
  // older page, which ends the chat.
  ASSERT_EQ(newest.turns.size(), 2u);
  ASSERT_TRUE(newest.nextCursor);
  const conversations::ChatTurnsPage older =
      runUntilDone(conversations::getChatTurns(api, *latest, newest.nextCursor));
  EXPECT_EQ(older.turns.size(), 2u);
  EXPECT_FALSE(older.nextCursor);

  // A fixed request id, because the test has to send the same one twice.
  const std::string key = "7f0c8a52-2b1e-4c3d-9a4f-1e2d3c4b5a69";
  const std::string question = "What meetings do I have today?";
  const conversations::ChatReply reply =
      runUntilDone(conversations::sendChatMessage(api, question, *latest, key));
  EXPECT_NE(reply.message.find("**two meetings**"), std::string::npos);
  EXPECT_EQ(reply.chatId, "chat-demo");
  // Compares the whole reply, so a second answer that differed in any field would fail, as it
  // would if the message were handled as a new one.
  EXPECT_EQ(runUntilDone(conversations::sendChatMessage(api, question, *latest, key)), reply)
      << "a repeat of the request id gets the same answer";
  // Without a chat id the service opens a new chat and names it in the reply. That chat becomes
  // the latest, which the next check relies on.
  const conversations::ChatReply fresh =
      runUntilDone(conversations::sendChatMessage(api, "Add milk", std::nullopt, std::nullopt));
  ASSERT_TRUE(fresh.chatId);
  EXPECT_EQ(runUntilDone(conversations::getLatestChatId(api)), *fresh.chatId);
  // Deletes the older demo chat and not the new one, so the latest chat id stays valid.
  runUntilDone(conversations::deleteChat(api, "chat-demo"));
  EXPECT_THROW(runUntilDone(conversations::getChatTurns(api, "chat-demo")), HttpError);
}

// Runs the real stream client against a faked clock. The service sends its happenings and
// heartbeats by time, so the test advances the clock by one step, waits for the effect and goes
// on. Skipping a wait would let two steps run together and make the counts unreliable.
TEST_F(DevAccountTest, TheEventStreamCarriesHeartbeatsAndTheAccountsHappeningsThatTheGateAllows) {
  velmora::testing::FakeTime clock;
  DevAccountSettings quiet = settings();
  quiet.callingJobRuns = false;
  DevAccount account(service, quiet);
  runUntilDone(auth()->signIn("demo@velmora.test", kPassword));
  // Held in locals for the whole test, as the stream client below is built from the objects they
  // point to. Being declared later, the client is destroyed first.
  std::shared_ptr<AuthTokens> tokens = wired.container.read(authTokensProvider);
  std::shared_ptr<SessionPresence> presence = wired.container.read(sessionPresenceProvider);
  SSEService sse({.tokens = *tokens,
                  .deviceIds = *wired.deviceIds,
                  .presence = *presence,
                  .events = wired.container,
                  .baseUrl = apiUrl("")});
  // Collects what the app's event buses deliver, in order, each entry as a label, a space and the
  // event's details. The checks below refer to entries by position.
  std::vector<std::string> received;
  const auto record = [&received](const char* name) {
    // The inner brackets are needed: the label is a char pointer, and adding a literal to it
    // directly would not compile. With them the text is joined as strings.
    return [&received, name](const auto& event) { received.push_back(name + (" " + event.body.dump())); };
  };
  // Declared after `received`, so the subscriptions are destroyed before the list their callbacks
  // write to.
  std::vector<engine::Subscription> heard;
  heard.push_back(
      live::conversationEvents.on<live::ConversationCreated>(wired.container, record("conversation")));
  heard.push_back(live::messageEvents.on<live::SmsReceived>(wired.container, record("sms")));
  // Records the version instead of a body, so the later check can name the expected entry in full.
  heard.push_back(live::contactEvents.on<live::ContactsChanged>(
      wired.container, [&received](const live::ContactsChanged& event) {
        received.push_back("contact " + std::to_string(event.version));
      }));
  heard.push_back(live::calendarEvents.on<live::CalendarEventCreated>(wired.container, record("event")));
  heard.push_back(live::jobEvents.on<live::JobStatusChanged>(wired.container, record("job")));
  heard.push_back(live::conversationEvents.on<live::VoicemailReceived>(wired.container, record("voicemail")));
  heard.push_back(live::billingEvents.on<live::SubscriptionUpdated>(
      wired.container, [&received](const live::SubscriptionUpdated& event) {
        received.push_back("subscription " + event.body.dump());
      }));
  // Counts matching lines of the log and hides the fixture's helper of the same name within this
  // test. Heartbeats reach no listener here, so the log is where they can be counted.
  const auto logged = [this](const std::string& text) {
    return std::count_if(logLines.begin(), logLines.end(),
                         [&text](const std::string& line) { return line.find(text) != std::string::npos; });
  };
  const auto heartbeats = [&logged] { return logged("SSE event received: heartbeat"); };
  const auto connected = [&logged] { return logged("SSE event received: connected"); };
  sse.connect();
  // The clock may not move before the stream is open, or the first interval could pass with nobody
  // listening.
  ASSERT_TRUE(testing::runMainLoopUntil([&] { return connected() == 1; }));

  // The first happening after one interval, the first heartbeat after its own.
  clock.advance(DevAccount::kLiveEventInterval);
  ASSERT_TRUE(testing::runMainLoopUntil([&] { return received.size() == 1; }));
  EXPECT_TRUE(received[0].starts_with("conversation ")) << received[0];
  // Goes on to the time of the first heartbeat, and the next step to that of the second happening.
  // Both differences are positive only while the heartbeat interval lies between one and two event
  // intervals: with 20 and 30 seconds the steps would be 20, 10 and 10.
  clock.advance(DevAccount::kHeartbeatInterval - DevAccount::kLiveEventInterval);
  ASSERT_TRUE(testing::runMainLoopUntil([&] { return heartbeats() == 1; }));
  clock.advance(DevAccount::kLiveEventInterval * 2 - DevAccount::kHeartbeatInterval);
  ASSERT_TRUE(testing::runMainLoopUntil([&] { return received.size() == 2; }));
  // The four skipped characters are the label "sms" and its space; the rest is the event's JSON.
  const nlohmann::json sms = nlohmann::json::parse(received[1].substr(4));
  EXPECT_EQ(sms.at("direction"), "inbound");

  // The gate previews the message the stream announced, for this device only.
  engine::http::HttpClient client({.baseUrl = apiUrl("")});
  // Asks the delivery gate as a push for a given device and message would, with the session's
  // current token. Device and message are parameters because each is varied once below.
  const auto gate = [&](const std::string& device, const std::string& messageId) {
    engine::http::HttpOptions options;
    options.headers.set("Authorization", "Bearer " + storedAccessToken());
    options.query = {{"kind", "sms_received"},
                     {"channel", "push"},
                     {"user_id", account.userId()},
                     {"device_id", device},
                     {"message_id", messageId}};
    return runUntilDone(client.get("/me/notification-delivery", std::move(options))).json();
  };
  const nlohmann::json allowed = gate(deviceId(), sms.at("message_id"));
  EXPECT_EQ(allowed.at("allowed"), true);
  // The preview has to repeat the sender and the text of the streamed event, so a notification
  // shows the same message the app received.
  EXPECT_EQ(allowed.at("sms_preview").at("sender_phone"), sms.at("from"));
  EXPECT_EQ(allowed.at("sms_preview").at("body"), sms.at("body"));
  // The message is known, but the device is another one than the session's, so the gate says no.
  // The next line turns it round, with the right device and an unknown message.
  EXPECT_EQ(gate("0b5e7c2a-0000-4000-8000-000000000000", sms.at("message_id")).at("allowed"), false);
  EXPECT_EQ(gate(deviceId(), "sm-unknown").at("allowed"), false);

  // A connection that went away resumes after the last event it saw: the new contact sent meanwhile comes
  // with the next connection, and the contact list is at that version.
  sse.disconnect();
  // Time passes while nobody is connected, so the third happening falls into the gap. It has to
  // arrive after the reconnect and exactly once.
  clock.advance(DevAccount::kLiveEventInterval);
  sse.connect();
  ASSERT_TRUE(testing::runMainLoopUntil([&] { return received.size() == 3; }));
  // The address book starts with six contacts at version 6; the new one makes seven, and the list
  // fetched next has to agree with the event.
  EXPECT_EQ(received[2], "contact 7");
  const nlohmann::json contacts = runUntilDone(api->getContacts(500));
  EXPECT_EQ(contacts.at("version"), 7);
  EXPECT_EQ(contacts.at("contacts").size(), 7u);

  // The rest of the script (a voicemail, then the plan renewal and the double-billing warning last), then
  // only heartbeats.
  for (std::size_t count = 4; count <= 8; ++count) {
    // One interval and one wait per entry, so each happening is seen on its own. Advancing all
    // five at once would not show that they keep their distance.
    clock.advance(DevAccount::kLiveEventInterval);
    ASSERT_TRUE(testing::runMainLoopUntil([&] { return received.size() == count; }));
  }
  EXPECT_TRUE(received[3].starts_with("event ")) << received[3];
  EXPECT_TRUE(received[4].starts_with("job ")) << received[4];
  EXPECT_TRUE(received[5].starts_with("voicemail ")) << received[5];
  EXPECT_TRUE(received[6].starts_with("subscription ")) << received[6];
  EXPECT_TRUE(received[7].starts_with("subscription ")) << received[7];
  // Then the demo's live action item (not listened to here) and the meeting booked after it.
  clock.advance(DevAccount::kLiveEventInterval);
  // Two intervals have passed but one entry is added, 9 and not 10, because the first of the two
  // happenings has no listener in this test.
  clock.advance(DevAccount::kLiveEventInterval);
  ASSERT_TRUE(testing::runMainLoopUntil([&] { return received.size() == 9; }));
  EXPECT_TRUE(received[8].starts_with("event ")) << received[8];
  clock.advance(DevAccount::kHeartbeatInterval * 2);
  // Taken after the clock has already moved on, so the wait below asks for any later heartbeat and
  // does not depend on how many of the earlier ones were logged by now.
  const auto beatsBefore = heartbeats();
  clock.advance(DevAccount::kHeartbeatInterval);
  ASSERT_TRUE(testing::runMainLoopUntil([&] { return heartbeats() > beatsBefore; }));
  // Three heartbeat intervals are longer than three event intervals, so a further happening would
  // have had the time to arrive.
  EXPECT_EQ(received.size(), 9u);
  sse.disconnect();
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// The last six-digit code announced in a line that starts with `prefix`.
std::string codeFrom(const std::vector<std::string>& lines, const std::string& prefix) {
  // Searches from the end, so after a resend the newest code wins. Of "Verification code for x:
  // 000042" the last six characters are returned. The prefixes used are longer than six
  // characters, so the subtraction cannot wrap.
  for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
    if (line->starts_with(prefix)) return line->substr(line->size() - 6);
  }
  // An empty text when no line matches, which is why the callers check for a length of six before
  // they use the code.
  return {};
}

// Adds nothing to the fixture; it gives these tests a group name of their own.
class DevAccountSignInRoads : public DevAccountTest {};

// Takes a new address from sign-up to a session and then shows that it has replaced the demo
// account's address.
TEST_F(DevAccountSignInRoads, ASignUpIsVerifiedByTheEmailedCodeAndBecomesTheAccount) {
  DevAccount account(service, settings());
  // The password here is strong enough, so the refusal is due to the address alone. In the next
  // check the address is free and "weakpass" lacks a capital, a digit and punctuation.
  EXPECT_EQ(refusal("/auth/signup", {{"email", "demo@velmora.test"}, {"password", "Abcdef1#"}}),
            (std::pair<int, std::string>{409, "email_exists"}));
  EXPECT_EQ(refusal("/auth/signup", {{"email", "new@velmora.test"}, {"password", "weakpass"}}),
            (std::pair<int, std::string>{400, "weak_password"}));
  runUntilDone(auth()->signUp("new@velmora.test", "Abcdef1#", "Ada New", "DE"));
  // Checked for its length but never sent: the resend below makes the service replace it.
  const std::string first = codeFrom(announced, "Verification code for new@velmora.test");
  ASSERT_EQ(first.size(), 6u);
  runUntilDone(auth()->resendVerification("new@velmora.test"));
  // Reads the newest matching line, which is the resent code. The value may by chance equal the
  // first one, so the test does not compare the two.
  const std::string code = codeFrom(announced, "Verification code for new@velmora.test");
  // Sends a code that is certain to differ from the right one. The waiting sign-up survives this,
  // so the right code still works on the next line.
  EXPECT_EQ(refusal("/auth/verify-email",
                    {{"email", "new@velmora.test"}, {"code", code == "000000" ? "111111" : "000000"}}),
            (std::pair<int, std::string>{400, "invalid_code"}));
  const AuthTokenResponse session = runUntilDone(auth()->verifyEmail("new@velmora.test", code));
  EXPECT_EQ(session.scope, "full");
  // The service holds one account, so its settings now carry the new address in place of the demo
  // one.
  EXPECT_EQ(account.settings().email, "new@velmora.test");
  // The code was right a moment ago, but its entry is gone and the address is now the account's,
  // which gives 409 and not 400.
  EXPECT_EQ(refusal("/auth/verify-email", {{"email", "new@velmora.test"}, {"code", code}}),
            (std::pair<int, std::string>{409, "already_verified"}));
  runUntilDone(auth()->logout());
  // Signs in with the password given at sign-up, which proves that it became the account's
  // password along with the e-mail.
  EXPECT_NO_THROW(runUntilDone(auth()->signIn("new@velmora.test", "Abcdef1#")));
}

// Uses one reset code three times: with a weak password, with a good one, and once more after it
// was spent.
TEST_F(DevAccountSignInRoads, AResetCodeChangesThePassword) {
  DevAccount account(service, settings());
  runUntilDone(auth()->forgotPassword("nobody@velmora.test"));
  // The caller gets the same reply for an unknown address, so the announced lines are the place
  // where the difference can be seen.
  EXPECT_TRUE(announced.empty()) << "no code for an address without an account";
  runUntilDone(auth()->forgotPassword("demo@velmora.test"));
  const std::string code = codeFrom(announced, "Password reset code for demo@velmora.test");
  ASSERT_EQ(code.size(), 6u);
  // "short" is refused for its strength after the code was found right. The code is not used up by
  // that, and the next call succeeds with it.
  EXPECT_EQ(refusal("/auth/reset-password",
                    {{"email", "demo@velmora.test"}, {"code", code}, {"new_password", "short"}}),
            (std::pair<int, std::string>{400, "weak_password"}));
  runUntilDone(auth()->resetPassword("demo@velmora.test", code, "NewPass1!"));
  EXPECT_EQ(refusal("/auth/reset-password",
                    {{"email", "demo@velmora.test"}, {"code", code}, {"new_password", "NewPass1!"}}),
            (std::pair<int, std::string>{400, "expired_code"}))
      << "a code works once";
  // The old password must stop working, or the reset would have added a password instead of
  // replacing it. The refusal also counts as one failed sign-in, which is far from the lock.
  EXPECT_EQ(
      refusal("/auth/signin", {{"email", "demo@velmora.test"}, {"password", kPassword}, {"device_id", "d"}}),
      (std::pair<int, std::string>{401, "invalid_credentials"}));
  EXPECT_NO_THROW(runUntilDone(auth()->signIn("demo@velmora.test", "NewPass1!")));
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// A separate group name for the tests of the security endpoints; the fixture is the same.
class DevAccountSecurityTest : public DevAccountTest {};

// Changes one account step by step: second factor on and off, a new password, then a deletion that
// is asked for and cancelled. Later steps rely on earlier ones, above all on the new password.
TEST_F(DevAccountSecurityTest, TwoFactorPasswordAndDeletionChangeTheAccount) {
  DevAccount account(service, settings());
  runUntilDone(auth()->signIn("demo@velmora.test", kPassword));

  // Two-factor set-up with the authenticator's code, then turned off with a backup code.
  EXPECT_FALSE(runUntilDone(auth()->mfaStatus()).totpEnabled);
  // Starts the set-up without turning the factor on; it takes a proven code for that.
  const MFASetupResponse setup = runUntilDone(auth()->mfaSetup());
  EXPECT_TRUE(setup.provisioningUri.starts_with("otpauth://totp/"));
  EXPECT_THROW(
      runUntilDone(auth()->mfaVerifySetup("000000" == account.secondFactorCode() ? "111111" : "000000")),
      AuthException);
  // The right code turns the factor on and answers the backup codes. The failed try before it did
  // not cancel the set-up.
  const std::vector<std::string> codes = runUntilDone(auth()->mfaVerifySetup(account.secondFactorCode()));
  ASSERT_EQ(codes.size(), 8u);
  EXPECT_EQ(runUntilDone(auth()->mfaStatus()), (MFAStatusResponse{true, 8}));
  // A second set-up is refused while the factor is on, so a running authenticator cannot be
  // replaced without turning it off first.
  EXPECT_THROW(runUntilDone(auth()->mfaSetup()), AuthException);
  // The proof joins the password with one of the eight codes just issued. The status read next has
  // to show the factor off again, which also lets the sign-in further down go through with the
  // password alone.
  runUntilDone(auth()->mfaDisable(MFAChangeProof{kPassword, codes[0], true}));
  EXPECT_FALSE(runUntilDone(auth()->mfaStatus()).totpEnabled);

  // The password changes; the old one no longer proves anything.
  runUntilDone(auth()->changePassword(kPassword, "N3w#password"));
  // The new password offered here is a strong one, so the refusal can be put down to the old
  // password.
  EXPECT_THROW(runUntilDone(auth()->changePassword(kPassword, "Other#1pass")), AuthException);

  // The activity lists the changes, newest first.
  const std::vector<security::SecurityActivityItem> recent =
      runUntilDone(security::recentSecurityActivity(api));
  // A lower bound, because turning the factor on, turning it off and changing the password are
  // what this test did, and other entries may stand beside them.
  ASSERT_GE(recent.size(), 3u);
  // The password change was the last of these steps, so its place at the front proves the order.
  EXPECT_EQ(recent[0].eventType, "password_changed");

  // A requested deletion is pending until it is cancelled.
  EXPECT_EQ(runUntilDone(api->getDeletionStatus())["status"], "none");
  // Signs in with the new password, so the token read from the keyring below belongs to this
  // latest session.
  runUntilDone(auth()->signIn("demo@velmora.test", "N3w#password"));
  engine::http::HttpClient client({.baseUrl = apiUrl("")});
  engine::http::HttpOptions options;
  options.headers.set("Authorization", "Bearer " + storedAccessToken());
  // Sent through a plain client with the token set by hand, as a DELETE with an empty JSON object
  // for its body.
  runUntilDone(client.request("DELETE", "/auth/account", std::move(options), nlohmann::json::object()));
  // A request for deletion leaves the account usable: the status can still be read with the same
  // session, and the cancellation below goes through it too.
  EXPECT_EQ(runUntilDone(api->getDeletionStatus())["status"], "pending");
  runUntilDone(auth()->cancelDeletion());
  EXPECT_EQ(runUntilDone(api->getDeletionStatus())["status"], "none");
  // The account has one passkey from the start, since this test adds none.
  EXPECT_EQ(runUntilDone(auth()->getPasskeys()).size(), 1u);
  EXPECT_TRUE(runUntilDone(auth()->emailChangeAvailable()));
}

}  // namespace
}  // namespace velmora
