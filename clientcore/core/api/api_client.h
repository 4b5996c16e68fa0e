#pragma once

// ApiClient: the one client of the service's JSON REST interface. Every feature reaches the service through
// it: the endpoint operations below, the typed request wrappers built on httpClient(), and the generic
// operations by path.
//
// What every request has in common lives in two interceptors on the one HttpClient: the client's own hooks
// (trace context, locale, platform and client-version headers, the bearer token; the token-version check;
// the 401 retries with a shared session refresh, the routing on three 403 codes and the service's "error"
// text) and the request timing of the telemetry side. The token, the locale and the client version are read
// per request, so the client lives as long as the provider container and survives every sign-in and
// sign-out.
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
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clientcore/core/models/chat_turn.h"
#include "clientcore/core/models/mcp_server_selection.h"
#include "engine/async/alive_token.h"
#include "engine/async/task.h"
#include "engine/http/http_client.h"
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

  // Reads the account service, the session store, the locale, the router, the signed-in flag and the
  // post-sign-in gate from `container` whenever a hook needs them. The container outlives the client.
  explicit ApiClient(engine::ProviderContainer& container, ApiClientSettings settings = {});
  ~ApiClient();
  ApiClient(const ApiClient&) = delete;
  ApiClient& operator=(const ApiClient&) = delete;

  // The compiled-in (or given) URL with exactly one trailing "/api/v1".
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
  engine::Task<engine::http::HttpResponse> del(std::string path, engine::http::QueryParameters query = {});

  // Job creation with a server-chosen job id: jobRequestOptions plus "X-Velmora-Job-Id-Mode: server".
  static engine::http::HttpOptions serverJobIdOptions(std::string_view requestId);

  // --- Account, devices and security ------------------------------------------------------------------

  // --- Voice sample and voicemail greetings -----------------------------------------------------------

  // --- Conversations, history and calls ---------------------------------------------------------------

  // --- Assistant, contacts and SMS --------------------------------------------------------------------
  // The assistant's tool choice: the objects of "mcp_server_selections" (absent, null or an empty body: none;
  // other elements skipped). JsonTypeError for a body that is not an object or a member that is not a list.
  engine::Task<std::vector<MCPServerSelection>> getAssistantMcpTools();
  // Saves the choice; returns the selections the answer holds, read as above.
  engine::Task<std::vector<MCPServerSelection>> putAssistantMcpTools(
      std::vector<MCPServerSelection> selections);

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

  // The SMS threads.
  engine::Task<nlohmann::json> getSMSConversations();
  // One page (50 messages) of the thread with `peer`.
  engine::Task<nlohmann::json> getSMSMessages(std::string peer,
                                              std::optional<std::string> cursor = std::nullopt);
  // Sends a text with `requestId` (or a new version-4 UUID) as "Idempotency-Key"; ArgumentError for an id
  // that is not a valid key, before anything is sent.
  engine::Task<nlohmann::json> sendSMS(std::string message, std::string from,
                                       std::optional<std::string> requestId, std::string to);
  // The price of a text. A 402 is an answer too: an object with a non-empty "code" is a refusal and returned
  // as it is; anything else must be a current, consistent "sms" quote, else FormatError ("Unconfirmed SMS
  // quote"; JsonTypeError for an "expires_at" that is not a text).
  engine::Task<nlohmann::json> getSMSQuote(std::string from, std::string text, std::string to);
  // The outcome of an earlier sendSMS by its request id.
  engine::Task<nlohmann::json> getSMSRequestResult(std::string requestId);

  // --- Actions, events, calendars and reminders -------------------------------------------------------
  // A page of action items (200 at most; "items", "next_cursor"). Empty filters and cursors are not sent.
  engine::Task<nlohmann::json> searchActions(std::optional<std::string> category,
                                             std::optional<std::string> cursor, std::string dueDateFrom,
                                             std::string dueDateTo);
  // The same for events.
  engine::Task<nlohmann::json> searchEvents(std::optional<std::string> category,
                                            std::optional<std::string> cursor, std::string dateFrom,
                                            std::string dateTo);
  // Full-text search over actions and events together, 20 hits a page ("items", "total_hits", "next_cursor");
  // absent and empty filters are not sent. The filters are plain arguments rather than one struct because
  // GCC 12 frees the members of a braced temporary in a co_await expression twice.
  engine::Task<nlohmann::json> searchActionsUnified(std::optional<std::string> actor,
                                                    std::optional<std::string> category,
                                                    std::optional<std::string> dateFrom,
                                                    std::optional<std::string> dateTo,
                                                    std::optional<std::string> query,
                                                    std::optional<std::string> status,
                                                    std::optional<std::string> cursor = std::nullopt);
  // One action or event; an answer that is not an object gives an empty object, never an error.
  engine::Task<nlohmann::json> getAction(std::string actionId);
  engine::Task<nlohmann::json> getEvent(std::string eventId);
  // The category names as a JSON array (an element that is not a text fails only where it is read).
  engine::Task<nlohmann::json> getCategories();
  // The user's calendars: the objects of the answer array, other elements dropped.
  engine::Task<nlohmann::json> getCalendars();
  engine::Task<nlohmann::json> createCalendar(std::string name);
  // A calendar is addressed by its name; "color" (hex text) and "visible" only when given.
  engine::Task<nlohmann::json> updateCalendar(std::string name,
                                              std::optional<std::string> color = std::nullopt,
                                              std::optional<bool> visible = std::nullopt);
  // The external calendars that may be synchronised (member list "calendars").
  engine::Task<nlohmann::json> listGoogleCalendars();
  engine::Task<nlohmann::json> listOutlookCalendars();
  // Turns synchronisation of one external calendar on or off.
  engine::Task<void> updateCalendarSync(std::string calendarId, bool syncEnabled);
  engine::Task<void> updateOutlookCalendarSync(std::string calendarId, bool syncEnabled);
  // All reminders (the caller reads "reminders").
  engine::Task<nlohmann::json> getReminders();
  // The reminders of one event (member list "reminders"; an empty or null body gives none).
  engine::Task<nlohmann::json> getRemindersByEvent(std::string eventId);
  // "reminder_time" is sent in UTC with milliseconds ("2025-03-30T01:30:00.250Z"; microseconds when it has
  // them).
  engine::Task<nlohmann::json> createReminder(std::string eventId, std::string meetingName,
                                              std::chrono::system_clock::time_point reminderTime);
  engine::Task<void> deleteReminder(std::string reminderId);

  // --- Jobs, job templates and do-not-call ------------------------------------------------------------
  engine::Task<nlohmann::json> getJob(std::string jobId);
  // One page (50) of compact job rows ("jobs", or "Jobs"); "status" is sent whenever given, also empty.
  engine::Task<nlohmann::json> listJobSummaries(std::optional<std::string> status = std::nullopt);
  // Creates a job from the caller's map under serverJobIdOptions of its "request_id"; ArgumentError ("A
  // stable UUIDv7 is required") before anything is sent when that member is missing or not such an id. The
  // answer is the created job or the status of the creation request.
  engine::Task<nlohmann::json> createJob(nlohmann::json job);
  // The status of an earlier creation request, under the same options (the same ArgumentError).
  engine::Task<nlohmann::json> getJobRequest(std::string requestId);
  engine::Task<nlohmann::json> updateJob(std::string jobId, nlohmann::json job);
  // "paused", "queued" (resume) or "cancelled".
  engine::Task<void> updateJobStatus(std::string jobId, std::string status);
  engine::Task<void> deleteJob(std::string jobId);
  // Calls the target at `targetIndex` of the job's target list again.
  engine::Task<void> retryJobTarget(std::string jobId, std::size_t targetIndex);
  // An empty or null answer gives an empty object.
  engine::Task<nlohmann::json> rescheduleJobTarget(std::string jobId, std::size_t targetIndex,
                                                   nlohmann::json schedule);
  // The results as CSV text, unchanged (not read as JSON); an empty answer gives the empty text.
  engine::Task<std::string> exportJobResults(std::string jobId);
  // One page (50) of templates ("templates").
  engine::Task<nlohmann::json> listJobTemplates();
  engine::Task<nlohmann::json> getJobTemplate(std::string templateId);
  engine::Task<nlohmann::json> createJobTemplate(nlohmann::json jobTemplate);
  engine::Task<nlohmann::json> updateJobTemplate(std::string templateId, nlohmann::json jobTemplate);
  engine::Task<void> deleteJobTemplate(std::string templateId);
  // The do-not-call list ("entries").
  engine::Task<nlohmann::json> getDNCList();
  // "note" only when not empty; an empty or null answer gives an empty object.
  engine::Task<nlohmann::json> addDNC(std::string phone, std::string note = "");
  engine::Task<void> removeDNC(std::string phone);

  // --- Receptionist agents, integrations, MCP, API keys and OAuth grants ------------------------------

  // --- Registered numbers, AI numbers and number search -----------------------------------------------

  // --- Assistant chat -------------------------------------------------------------------------------
  // Each of these makes a ChatApi around httpClient() for the one call.
  // Sends one message with the local IANA time zone (when the desktop names one) and `requestId` as
  // "Idempotency-Key" (a new version-4 UUID without one); the answer object carries the reply and "chat_id".
  engine::Task<nlohmann::json> chat(std::string message, std::optional<std::string> chatId,
                                    std::optional<std::string> requestId);
  // A page of the chat's turns from `cursor` on (empty pages skipped, at most five requests).
  engine::Task<ChatTurnsPage> getChatTurns(std::string chatId,
                                           std::optional<std::string> cursor = std::nullopt);
  // The id of the user's most recent chat; nullopt when there is none within five pages.
  engine::Task<std::optional<std::string>> getLatestChatId();
  engine::Task<void> deleteChat(std::string chatId);

  // --- Billing and Stripe -----------------------------------------------------------------------------

  // --- Plan changes -----------------------------------------------------------------------------------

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

// The one ApiClient of the container, made on first read and kept for the container's life.
inline const engine::Provider<std::shared_ptr<ApiClient>> apiClientProvider{
    "apiClientProvider", [](engine::Ref& ref) {
      const std::shared_ptr<const ApiClientSettings> settings = ref.watch(apiClientSettingsProvider);
      return std::make_shared<ApiClient>(ref.container(), *settings);
    }};

}  // namespace velmora
