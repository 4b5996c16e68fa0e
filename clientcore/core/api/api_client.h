#pragma once

// ApiClient: the one client of the service's JSON REST interface. Every feature reaches the service through
// it: the endpoint operations below (those two features or more send), the typed request wrappers built on
// httpClient(), and the generic operations by path, on which a feature builds the requests only it sends
// (features/<feature>/api/).
//
// What every request has in common lives in two interceptors on the one HttpClient: the client's own hooks
// (trace context, locale, platform and client-version headers, the bearer token; the token-version check;
// the 401 retries with a shared session refresh, the three 403 codes that concern the session and the
// service's "error" text) and the request timing of the telemetry side. The session comes in as an
// ApiSession: the client reads its token per request and tells it what the service said about it, and never
// navigates itself. The token, the locale and the client version are read per request, so the client lives
// as long as the provider container and survives every sign-in and sign-out. apiClientProvider, which wires
// the client to the account service's session, is declared with the session
// (core/auth/api_client_provider.h).
//
//   std::shared_ptr<ApiClient> api = ref.watch(apiClientProvider);
//   nlohmann::json profile = co_await api->getProfile();
//
// Conventions of the endpoint operations:
//   - each sends exactly one request (a delegating one says so) and returns after the client's hooks;
//     HttpError passes to the caller unless the operation says otherwise;
//   - every identifier placed in a path is one percent-encoded segment (segment()), so that no outside
//     value can reach another endpoint;
//   - the answer is unwrapped as an object (the body must be a JSON object), a list (a JSON array), a
//     member list (an array member of the object body, empty when absent) or not at all; a body of another
//     JSON type fails with JsonTypeError, which carries no service text.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clientcore/core/api/api_session.h"
#include "clientcore/core/models/call_quote.h"
#include "clientcore/core/models/change_attempt_status.h"
#include "clientcore/core/models/change_options.h"
#include "clientcore/core/models/change_preview.h"
#include "clientcore/core/models/change_requests.h"
#include "clientcore/core/models/change_result.h"
#include "clientcore/core/models/job_budget.h"
#include "clientcore/core/models/mcp_server_selection.h"
#include "clientcore/core/models/number_keep_result.h"
#include "clientcore/core/models/number_order_request.h"
#include "clientcore/core/models/number_order_result.h"
#include "clientcore/core/models/number_release.h"
#include "clientcore/core/models/number_release_schedule.h"
#include "clientcore/core/models/number_release_target.h"
#include "clientcore/core/models/number_restore_status.h"
#include "clientcore/core/models/plan_change_api_exception.h"
#include "clientcore/core/models/profile_update.h"
#include "clientcore/core/models/receptionist_call_result.h"
#include "clientcore/core/models/regulatory_request.h"
#include "clientcore/core/models/regulatory_result.h"
#include "clientcore/core/models/stripe_invoice.h"
#include "clientcore/core/models/stripe_payment_method.h"
#include "clientcore/core/models/velmora_capability.h"
#include "engine/async/alive_token.h"
#include "engine/async/cancel_token.h"
#include "engine/async/task.h"
#include "engine/http/http_client.h"
#include "engine/platform/preferences.h"
#include "engine/state/provider.h"
#include "engine/state/provider_container.h"

namespace velmora {

// Where the client sends its requests; an empty base URL takes the build's (Env::apiBaseUrl()).
struct ApiClientSettings {
  std::string baseUrl{};
};

inline const engine::Provider<std::shared_ptr<const ApiClientSettings>> apiClientSettingsProvider{
    "apiClientSettingsProvider", [](engine::Ref&) { return std::make_shared<const ApiClientSettings>(); }};

class ApiClient {
 public:
  // The request extra that marks a request the error hook is retrying after a 401.
  static constexpr std::string_view kBackoffActiveExtra = "_401_backoff_active";

  // Reads the locale and the preferences store from `container` whenever it needs them, until close().
  // `session` (required: std::invalid_argument without one) is the client's own.
  ApiClient(engine::ProviderContainer& container, std::shared_ptr<ApiSession> session,
            ApiClientSettings settings = {});
  ~ApiClient();

  // Cuts the client off its container: the requests in flight end cancelled, later ones are refused before
  // anything is sent, and no hook reaches the container again. The container's provider of the client does
  // this when it lets the client go, so work that still holds the object never outlives the container
  // through it.
  void close();
  ApiClient(const ApiClient&) = delete;
  ApiClient& operator=(const ApiClient&) = delete;

  // The compiled-in (or given) URL with exactly one trailing "/api/v1" (Env::serviceApiBaseUrl).
  static std::string apiBaseUrl(std::string_view configured);
  const std::string& baseUrl() const { return baseUrl_; }

  // The client every request goes through; the call signalling and the plan switch send their own
  // requests on it, so those pass the same hooks.
  engine::http::HttpClient& httpClient() { return *client_; }
  // The container the client was made with; an operation that needs another service (the desktop's time
  // zone) reads it there at call time.
  engine::ProviderContainer& container() const;

  // --- Generic operations by path: the raw response, not unwrapped ------------------------------------
  engine::Task<engine::http::HttpResponse> get(std::string path, engine::http::QueryParameters query = {});
  engine::Task<engine::http::HttpResponse> post(std::string path, nlohmann::json body);
  engine::Task<engine::http::HttpResponse> put(std::string path, nlohmann::json body);
  // A POST or PUT without a body: nothing follows the headers, and no Content-Type goes with them.
  engine::Task<engine::http::HttpResponse> post(std::string path);
  engine::Task<engine::http::HttpResponse> put(std::string path);
  engine::Task<engine::http::HttpResponse> del(std::string path, engine::http::QueryParameters query = {});

  // --- Account, devices and security ------------------------------------------------------------------

  // The preference under which getProfile keeps the account's display name.
  static constexpr std::string_view kUserDisplayNameKey = "user_display_name";

  // The account profile. A non-empty text "name" in it is also kept in the preferences store under
  // kUserDisplayNameKey (written in the background); a failed request leaves the stored name alone.
  engine::Task<nlohmann::json> getProfile();
  // Sends the given members of `update` (ProfileUpdate::toJson): only the members that change.
  engine::Task<void> updateProfile(ProfileUpdate update);
  // Registers this desktop ("platform" "linux") with the service.
  engine::Task<nlohmann::json> registerDevice(std::string appLocale, std::string deviceId,
                                              std::string systemLocale, std::string pushEnvironment);
  // Tells the service this desktop's languages after the UI language changed.
  engine::Task<nlohmann::json> updateDeviceTokens(std::string appLocale, std::string deviceId,
                                                  std::string systemLocale);
  // "devices", "device_limit" and "active_count".
  engine::Task<nlohmann::json> listDevices();
  engine::Task<nlohmann::json> removeDevice(std::string deviceId);
  engine::Task<nlohmann::json> getDailyCodeStatus();
  // "status", "scheduled_for" and "requested_at" of a requested account deletion.
  engine::Task<nlohmann::json> getDeletionStatus();
  // The selectable AI models of `service`.
  engine::Task<nlohmann::json> getAIModels(std::string service);
  // The preferences store of the client's container.
  std::shared_ptr<engine::platform::Preferences> preferences() const;

  // --- Voice sample and voicemail greetings -----------------------------------------------------------

  // Uploads the audio file at `audioPath` (read as it is sent) as the field "file".
  engine::Task<nlohmann::json> uploadVoiceRecognitionSample(std::string audioPath);
  // Uploads a recorded or chosen greeting from `audioPath` as the field "file".
  engine::Task<nlohmann::json> uploadVoicemailGreeting(std::string audioPath);
  // Starts the paid generation of the default greeting under `requestId` (a new version-4 UUID without one)
  // as its "Idempotency-Key". The answer must carry that key back as a header, else FormatError; it is
  // returned with "request_id" set to the key. An invalid id fails with ArgumentError before sending.
  engine::Task<nlohmann::json> generateVoicemailGreeting(std::optional<std::string> requestId = std::nullopt);
  // The state of the generation `requestId` (also sent as "Idempotency-Key"); FormatError unless the answer's
  // "request_id" is exactly that id. An invalid id fails with ArgumentError before sending.
  engine::Task<nlohmann::json> getVoicemailGreetingRequest(std::string requestId);

  // --- Conversations, history and calls ---------------------------------------------------------------

  engine::Task<nlohmann::json> getConversation(std::string conversationId);
  // A paid AI answer to `question` about the conversation, under `requestId` as "Idempotency-Key" (a new
  // version-4 UUID without one); the caller passes the same id again when the user retries the question.
  engine::Task<nlohmann::json> askConversation(std::string conversationId, std::string question,
                                               std::optional<std::string> requestId = std::nullopt);
  // The actor names of one kind ("actions", "events", ...); JsonTypeError unless the answer is an array of
  // texts.
  engine::Task<std::vector<std::string>> getActors(std::string kind);
  // Recording control of the live call `callId`; a refusal passes on as the service's HttpError.
  engine::Task<nlohmann::json> triggerRecording(std::string callId);
  engine::Task<nlohmann::json> pauseRecording(std::string callId);
  engine::Task<nlohmann::json> stopRecording(std::string callId);

  // --- Assistant and contacts (text messages: features/phone/api) -------------------------------------
  // The assistant's tool choice: the objects of "mcp_server_selections" (absent, null or an empty body: none;
  // other elements skipped). JsonTypeError for a body that is not an object or a member that is not a list.
  engine::Task<std::vector<MCPServerSelection>> getAssistantMcpTools();

  // One page of server contacts ("limit" = the page size; "cursor" and "updated_since", in UTC, when given).
  engine::Task<nlohmann::json> getContacts(
      int limit, std::optional<std::string> cursor = std::nullopt,
      std::optional<std::chrono::system_clock::time_point> updatedSince = std::nullopt);
  engine::Task<nlohmann::json> getContact(std::string contactId);
  // "first_name" always; "last_name", the phone (label "mobile") and the e-mail (label "personal") only when
  // not empty. The same body for an update.
  engine::Task<nlohmann::json> createContact(std::optional<std::string> email, std::string firstName,
                                             std::string lastName, std::optional<std::string> phone);
  engine::Task<nlohmann::json> updateContact(std::string contactId, std::optional<std::string> email,
                                             std::string firstName, std::string lastName,
                                             std::optional<std::string> phone);
  engine::Task<nlohmann::json> deleteContact(std::string contactId);

  // --- Actions, events and calendars (the month search, the calendars' changes, reminders and external
  // calendars: features/calendar/api) -----------------------------------------------------------------
  // One action or event; an answer that is not an object gives an empty object, never an error.
  engine::Task<nlohmann::json> getAction(std::string actionId);
  engine::Task<nlohmann::json> getEvent(std::string eventId);
  // The category names as a JSON array (an element that is not a text fails only where it is read).
  engine::Task<nlohmann::json> getCategories();
  // The user's calendars: the objects of the answer array, other elements dropped.
  engine::Task<nlohmann::json> getCalendars();

  // --- Jobs and job templates (the jobs feature's own requests are features/jobs/api's) ---------------
  engine::Task<nlohmann::json> getJob(std::string jobId);
  engine::Task<nlohmann::json> getJobTemplate(std::string templateId);
  engine::Task<nlohmann::json> createJobTemplate(nlohmann::json jobTemplate);
  engine::Task<nlohmann::json> updateJobTemplate(std::string templateId, nlohmann::json jobTemplate);

  // --- Receptionist agents, integrations, MCP, API keys and OAuth grants ------------------------------

  // The account integrations the service links, and the settings of each that the user may change.
  enum class AccountIntegration { google, outlook, notion };
  enum class IntegrationSetting {
    // Google
    syncCalendarFromGoogle,
    syncCalendarToGoogle,
    gmailRead,
    gmailSend,
    syncGoogleTasksToVelmora,
    syncVelmoraToGoogleTasks,
    // Outlook
    syncCalendarFromOutlook,
    syncCalendarToOutlook,
    mailRead,
    mailSend,
    syncTodoToVelmora,
    syncVelmoraToTodo,
    oneNoteSaveConversationsEnabled,
    oneNoteReadEnabled,
    // Notion
    saveConversationsEnabled,
    readEnabled,
  };
  // The settings to change, each with its new value; only these go into the body.
  using IntegrationSettingsUpdate = std::vector<std::pair<IntegrationSetting, bool>>;
  // Which integration a setting belongs to, and the key it is sent under.
  static AccountIntegration integrationOf(IntegrationSetting setting);
  static std::string_view settingKey(IntegrationSetting setting);

  // The object whose "agents" array lists the user's receptionist agents.
  engine::Task<nlohmann::json> listInboundAgents();

  // Every tool the user's MCP servers offer.
  engine::Task<nlohmann::json> getMcpTools();

  // The object whose "keys" array lists the user's API keys.
  engine::Task<nlohmann::json> listAPIKeys();
  // The object whose "grants" array lists the OAuth grants given to outside applications.
  engine::Task<nlohmann::json> listOAuthGrants();

  // --- Registered numbers, AI numbers and rental countries -----------------------------------------------

  // The user's registered numbers with their state.
  engine::Task<nlohmann::json> getRegisteredNumbers();
  // The AI numbers the account rents.
  engine::Task<nlohmann::json> getAINumbers();
  // The countries where numbers can be rented.
  engine::Task<nlohmann::json> getNumberCountries();

  // --- Billing and Stripe -----------------------------------------------------------------------------

  engine::Task<nlohmann::json> getPrepaidWallet();
  // The catalogue lists: the answer's "bundles" ("packs", "rates") array, or the answer itself when it is a
  // bare array; their elements are not decoded here. The plans catalogue only billing reads is its own.
  engine::Task<nlohmann::json> getBundles();
  engine::Task<nlohmann::json> getCreditPacks();
  engine::Task<nlohmann::json> getCreditRates();
  // The subscriptions answer for this desktop's plan-change platform (web); FormatError "Invalid
  // subscriptions answer" for a body that is not an object.
  engine::Task<nlohmann::json> getSubscriptions();
  // The Stripe operations and the plan changes only billing sends are its own (features/billing/api).

  // --- Call quotes ------------------------------------------------------------------------------------

  // The verified quote of a call target: delegates to CallQuoteApi::quote with the wall clock. Screens hold
  // it as a function value.
  engine::Task<CallQuote> getCallQuote(CallQuoteTarget target,
                                       std::optional<engine::CancelToken> cancel = std::nullopt);

  // --- Job budgets ------------------------------------------------------------------------------------

  // The budget of a job's call to one target: delegates to JobBudgetApi::status (5 s time-outs, no cache,
  // the caller's cancel token).
  engine::Task<JobBudgetStatus> getJobBudget(JobBudgetTarget target,
                                             std::optional<engine::CancelToken> cancel = std::nullopt);

  // --- Receptionist call results ----------------------------------------------------------------------

  // The saved result of a receptionist preview call: delegates to ReceptionistResultApi::read (5 s
  // time-outs, no cache, the caller's cancel token).
  engine::Task<ReceptionistCallResult> getReceptionistCallResult(
      ReceptionistResultTarget target, std::optional<engine::CancelToken> cancel = std::nullopt);

  // --- Rented number restore --------------------------------------------------------------------------

  // Restores `generation` of the retained purchase under numberRestoreKey(purchaseId, generation).
  // FormatError "Missing rental assignment" (nothing is sent) for an invalid purchase id or an empty
  // generation, "Unverified number restoration" unless a 200 or 202 names the purchase, "Unknown number
  // restoration status" for a status the client does not know.
  engine::Task<NumberRestoreStatus> restoreRentedNumber(std::string purchaseId, std::string generation);

  // --- Helpers of the endpoint operations (public for the typed wrappers) -----------------------------

  // One request through the client.
  engine::Task<engine::http::HttpResponse> send(std::string method, std::string path,
                                                engine::http::RequestBody body = {},
                                                engine::http::HttpOptions options = {});
  // `id` as one percent-encoded path segment ("/", "?", "#", "%", ".." and the rest stay data). Throws
  // ArgumentError for an empty id (the path would name the collection), std::invalid_argument for a NUL.
  static std::string segment(std::string_view id);
  // The unwrappings; JsonTypeError when the body is not of the named type.
  static nlohmann::json object(const engine::http::HttpResponse& response);
  static nlohmann::json list(const engine::http::HttpResponse& response);
  static nlohmann::json memberList(const engine::http::HttpResponse& response, std::string_view member);

  struct Shared;

 private:
  std::string baseUrl_;
  std::shared_ptr<Shared> shared_;
  std::unique_ptr<engine::http::HttpClient> client_;
};

}  // namespace velmora
