/*
 * Validates a receptionist's working copy and carries it to the service. save, assignNumber and
 * testCall refuse to start while busy, validate, and then go through write(), which sends the copy
 * and moves the baseline dirty() compares with. setEnabled has its own sequence, because switching
 * on needs a stored copy, a quote and a confirmation. Each change is made on a copy of the state
 * and handed to setState; after an await the state is read afresh, as the user may have typed
 * meanwhile. For the actions that return a bool, false means refused or not confirmed, while a
 * failed request throws.
 */
#include "clientcore/features/receptionist/state/inbound_agent_editor.h"

#include <glib.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/i18n/text_direction.h"
#include "clientcore/core/navigation/first_run_telemetry.h"
#include "clientcore/core/providers/ai_model_providers.h"
#include "clientcore/core/utils/text_trim.h"
#include "clientcore/features/receptionist/api/receptionist_requests.h"
#include "clientcore/features/receptionist/state/inbound_agent_providers.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/errors.h"
#include "engine/async/settle.h"

namespace velmora::receptionist {
namespace {

// Drops the one reference g_uri_parse hands over, so each early return in the URL check releases
// the URI.
struct UriFree {
  void operator()(GUri* uri) const { g_uri_unref(uri); }
};

// True for empty text, so callers must check the length themselves.
bool allDigits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool anyNotPhone(const std::vector<std::string>& numbers) {
  return std::any_of(numbers.begin(), numbers.end(), [](const std::string& n) { return !looksLikePhone(n); });
}

// A listed-callers receptionist needs 1 to 64 different numbers. Repeats show up as a smaller set:
// three entries with one repeated give a set of 2, not 3. Comparing as text is enough, since each
// entry must also be in the exact form, without separators.
bool callersInvalid(const std::vector<std::string>& callers) {
  if (callers.empty() || callers.size() > 64) return true;
  if (std::set<std::string>(callers.begin(), callers.end()).size() != callers.size()) return true;
  return std::any_of(callers.begin(), callers.end(),
                     [](const std::string& n) { return !isExactCallerNumber(n); });
}

}  // namespace

// Lenient check for typed numbers: separators are skipped, one leading plus is dropped, and 7 to
// 15 digits must remain. "(555) 010-2030" leaves 5550102030, ten digits, and passes; "+123456"
// leaves six and fails.
bool looksLikePhone(std::string_view text) {
  std::string digits;
  for (const char c : text) {
    if (g_ascii_isspace(c) || c == '-' || c == '(' || c == ')' || c == '.') continue;
    digits.push_back(c);
  }
  std::string_view rest = digits;
  if (!rest.empty() && rest.front() == '+') rest.remove_prefix(1);
  return rest.size() >= 7 && rest.size() <= 15 && allDigits(rest);
}

// Strict form with no separators: a plus, then 7 to 15 digits of which the first is not zero. The
// limits 8 and 16 include the plus. The size test must stay first, as front() on empty text is
// undefined.
bool isExactCallerNumber(std::string_view text) {
  if (text.size() < 8 || text.size() > 16 || text.front() != '+') return false;
  const std::string_view digits = text.substr(1);
  return digits.front() >= '1' && digits.front() <= '9' && allDigits(digits);
}

bool isValidWebhookUrl(std::string_view text) {
  const std::string trimmed = utils::trimmedCopy(text);
  // An embedded NUL has to be refused here: the parser below takes a C string and would see only
  // the part before it.
  if (trimmed.empty() || trimmed.size() > 2048 || trimmed.find('\0') != std::string::npos) return false;
  std::unique_ptr<GUri, UriFree> uri(g_uri_parse(trimmed.c_str(), G_URI_FLAGS_NONE, nullptr));
  if (!uri) return false;
  const char* host = g_uri_get_host(uri.get());
  return std::string_view(g_uri_get_scheme(uri.get())) == "https" && host && *host != '\0' &&
         g_uri_get_fragment(uri.get()) == nullptr;
}

// Splits at commas and line breaks and drops empty parts, so "a,,b" gives a and b. For the phone
// lists, separators inside a part are removed as well: "+1 (555) 010-2030" becomes "+15550102030",
// the form isExactCallerNumber asks for. Plain texts keep their inner spaces and punctuation.
std::vector<std::string> splitListField(std::string_view text, ListField kind) {
  std::string unified(text);
  if (kind == ListField::aiCallers) {
    // U+FF0C FULLWIDTH COMMA, U+060C ARABIC COMMA, U+3001 IDEOGRAPHIC COMMA.
    for (const std::string_view comma : {"\xEF\xBC\x8C", "\xD8\x8C", "\xE3\x80\x81"}) {
      // The search resumes at the comma just written, which is a different byte sequence, so the
      // loop moves on and ends.
      for (std::size_t at = unified.find(comma); at != std::string::npos; at = unified.find(comma, at))
        unified.replace(at, comma.size(), ",");
    }
  }
  std::vector<std::string> parts;
  std::string current;
  const auto flush = [&] {
    std::string part = utils::trimmedCopy(current);
    if (kind != ListField::texts) {
      std::erase_if(
          part, [](char c) { return g_ascii_isspace(c) || c == '-' || c == '(' || c == ')' || c == '.'; });
    }
    if (!part.empty()) parts.push_back(std::move(part));
    current.clear();
  };
  for (const char c : unified) {
    if (c == ',' || c == '\n') {
      flush();
    } else {
      current.push_back(c);
    }
  }
  // The last part has no separator after it, so it is added here.
  flush();
  return parts;
}

// Gathers the errors in a fixed order, at most one for each field, and changes nothing itself.
FieldErrors collectEditorErrors(const AppLocalizations& texts, const InboundAgent& agent, bool activating,
                                const OwnerTextNumbers& ownerTextNumbers, std::string_view storedWebhook) {
  FieldErrors errors;
  // A receptionist that is off may be saved without a greeting; one that is on, or about to be,
  // may not.
  if ((agent.enabled || activating) && utils::trimWhiteSpace(agent.greeting).empty())
    errors.emplace_back(editor_fields::greeting, texts.inboundAgentValidationGreetingRequired());
  // Skipped when the owner's numbers are not known, so that a missing list does not block the
  // user; a blank phone passes as well.
  if (const auto& outcome = agent.outcomeWiring;
      outcome && outcome->notifyOwnerSMS && !outcome->notifyOwnerSMSPhone.empty() && ownerTextNumbers &&
      std::find(ownerTextNumbers->begin(), ownerTextNumbers->end(), outcome->notifyOwnerSMSPhone) ==
          ownerTextNumbers->end()) {
    errors.emplace_back(editor_fields::smsPhone, texts.inboundAgentOutcomeSmsPhoneNotVerified());
  }
  if (const auto& routing = agent.routing) {
    // The caller list counts only in its own mode, while the whitelist and blacklist are checked
    // in every mode.
    if (routing->mode == routing_modes::listedCallersAi && callersInvalid(routing->aiCallerPhones))
      errors.emplace_back(editor_fields::aiCallers, texts.inboundAgentListedCallerInvalid());
    if (anyNotPhone(routing->whitelistPhones))
      errors.emplace_back(editor_fields::whitelist, texts.inboundAgentValidationPhoneListInvalid());
    if (anyNotPhone(routing->blacklistPhones))
      errors.emplace_back(editor_fields::blacklist, texts.inboundAgentValidationPhoneListInvalid());
  }
  if (agent.escalationRules && anyNotPhone(agent.escalationRules->vipNumbers))
    errors.emplace_back(editor_fields::vip, texts.inboundAgentValidationPhoneListInvalid());
  // An address equal to the stored one passes even if it breaks the rule, so an old webhook does
  // not stop other edits from being saved.
  if (const auto& outcome = agent.outcomeWiring;
      outcome && !utils::trimWhiteSpace(outcome->webhook).empty() && !isValidWebhookUrl(outcome->webhook) &&
      utils::trimmedCopy(outcome->webhook) != utils::trimmedCopy(storedWebhook)) {
    // The text names the scheme the address needs; isolated, "https://" keeps its order in Arabic.
    errors.emplace_back(editor_fields::webhook,
                        i18n::isolateAddresses(texts.inboundAgentValidationUrlHttpsRequired()));
  }
  // Both ends are allowed: 0 and 7200 pass, -1 and 7201 do not.
  if (agent.constraints &&
      (agent.constraints->maxDurationSeconds < 0 || agent.constraints->maxDurationSeconds > 7200))
    errors.emplace_back(editor_fields::maxDuration, texts.inboundAgentValidationMaxDurationRange());
  return errors;
}

// The text dirty() compares. The switch and the webhook secret are taken out because requests of
// their own change them, not the user's edits.
std::string comparableJson(const InboundAgent& agent) {
  nlohmann::json body = agent.toUpdateJson();
  body.erase("enabled");
  if (auto outcome = body.find("outcome_wiring"); outcome != body.end() && outcome->is_object())
    outcome->erase("webhook_secret");
  return body.dump();
}

InboundAgentEditor::InboundAgentEditor(engine::Ref ref, std::string id)
    : Notifier(std::move(ref), InboundAgentEditorState{}), id_(std::move(id)) {}

// Only the first load counts: a later refresh returns false and leaves the working copy, with its
// edits, as it is.
bool InboundAgentEditor::load(const InboundAgent& agent) {
  if (state().agent) return false;
  InboundAgentEditorState next = state();
  next.agent = agent;
  markPristine(next);
  setState(std::move(next));
  return true;
}

void InboundAgentEditor::set(InboundAgent next) {
  InboundAgentEditorState changed = state();
  changed.agent = std::move(next);
  setState(std::move(changed));
}

// Compares content, so typing a change and then undoing it makes the editor clean again.
bool InboundAgentEditor::dirty() const {
  return state().agent && state().pristine && comparableJson(*state().agent) != *state().pristine;
}

// Works on the state passed in; the caller must still hand it to setState. The baseline and the
// stored webhook move together, as validate() measures the webhook against the latter.
void InboundAgentEditor::markPristine(InboundAgentEditorState& state) {
  if (!state.agent) return;
  state.pristine = comparableJson(*state.agent);
  state.storedWebhook = state.agent->outcomeWiring ? state.agent->outcomeWiring->webhook : std::string();
}

void InboundAgentEditor::setBusy(bool busy) {
  InboundAgentEditorState next = state();
  next.busy = busy;
  setState(std::move(next));
}

// Makes both the list and this receptionist's own provider stale, so that other screens read the
// new data.
void InboundAgentEditor::changed() {
  ref().invalidate(inboundAgentsProvider);
  ref().invalidate(inboundAgentProvider(id_));
}

std::optional<std::string> InboundAgentEditor::errorOf(std::string_view field) const {
  for (const auto& [id, message] : state().errors) {
    if (id == field) return message;
  }
  return std::nullopt;
}

void InboundAgentEditor::clearError(std::string_view field) {
  InboundAgentEditorState next = state();
  std::erase_if(next.errors, [&](const auto& entry) { return entry.first == field; });
  setState(std::move(next));
}

// Replaces the field's earlier message and puts the new one in front of the others.
void InboundAgentEditor::setError(std::string field, std::string message) {
  clearError(field);
  InboundAgentEditorState next = state();
  next.errors.insert(next.errors.begin(), {std::move(field), std::move(message)});
  setState(std::move(next));
}

// Replaces the whole error list, so a message put in by setError lasts only until the next
// validation.
bool InboundAgentEditor::validate(const AppLocalizations& texts, bool activating,
                                  const OwnerTextNumbers& owner) {
  if (!state().agent) return false;
  InboundAgentEditorState next = state();
  next.errors = collectEditorErrors(texts, *next.agent, activating, owner, next.storedWebhook);
  const bool valid = next.errors.empty();
  setState(std::move(next));
  return valid;
}

// True means stored; a failed request leaves through the co_await as an exception. The texts are
// used only before that await.
engine::Task<bool> InboundAgentEditor::save(const AppLocalizations& texts, OwnerTextNumbers owner) {
  if (!state().agent || state().busy) co_return false;
  if (!validate(texts, false, owner)) co_return false;
  engine::Task<void> writing = runOwnWork(write(), "save receptionist");
  co_await std::move(writing);
  co_return true;
}

engine::Task<void> InboundAgentEditor::write() {
  setBusy(true);
  const std::shared_ptr<ApiClient> api = ref().read(apiClientProvider);
  try {
    const std::string id = state().agent->agentId;
    // The switch is the service's: what another device or the list turned off stays off.
    engine::Task<InboundAgent> reading = getInboundAgent(api, id);
    const bool serviceEnabled = (co_await std::move(reading)).enabled;
    // Copied after the read has finished, so edits made during it are sent too. The copy then
    // stays fixed as the record of what was sent.
    InboundAgent sending = *state().agent;
    sending.enabled = serviceEnabled;
    engine::Task<InboundAgent> writing = updateInboundAgent(api, id, sending);
    co_await std::move(writing);
    // What was sent is saved; an edit made while the request ran stays an unsaved edit.
    InboundAgentEditorState next = state();
    // The baseline comes from what was sent, not from the current copy: if "Hi" was sent and the
    // user has since typed "Hello", dirty() stays true.
    next.pristine = comparableJson(sending);
    next.storedWebhook = sending.outcomeWiring ? sending.outcomeWiring->webhook : std::string();
    if (next.agent) next.agent->enabled = serviceEnabled;
    next.busy = false;
    setState(std::move(next));
    changed();
  } catch (...) {
    // Busy must drop before the error goes on, or each later action would be refused.
    setBusy(false);
    throw;
  }
}

engine::Task<bool> InboundAgentEditor::assignNumber(const AppLocalizations& texts, std::string number,
                                                    OwnerTextNumbers owner) {
  // A reference to the live state, used only up to the first setState; the old number is copied
  // out for that reason.
  const InboundAgentEditorState& now = state();
  if (!now.agent || now.busy || now.assigning || now.testing) co_return false;
  const std::string before = now.agent->didPhoneE164;
  InboundAgentEditorState next = now;
  // The number goes into the working copy first because validate() and write() both work from
  // there.
  next.agent->didPhoneE164 = std::move(number);
  setState(std::move(next));
  if (!validate(texts, false, owner)) {
    InboundAgentEditorState back = state();
    if (back.agent) back.agent->didPhoneE164 = before;
    setState(std::move(back));
    co_return false;
  }
  engine::Task<void> assigning = runOwnWork(assignNow(before), "assign receptionist number");
  co_await std::move(assigning);
  co_return true;
}

engine::Task<void> InboundAgentEditor::assignNow(std::string before) {
  InboundAgentEditorState asking = state();
  asking.assigning = true;
  setState(std::move(asking));
  engine::Task<void> writing = write();
  // Settling turns a failure into a value, so the flag and the number can be put back before the
  // error is thrown again.
  const engine::JobOutcome<void> written = co_await engine::settle(std::move(writing));
  InboundAgentEditorState next = state();
  next.assigning = false;
  // The working copy keeps its own number until the service has taken the new one.
  if (written.failed() && next.agent) next.agent->didPhoneE164 = before;
  setState(std::move(next));
  if (written.failed()) {
    // Called before the rethrow and given the error, since a refusal may concern the choice of AI
    // model.
    invalidateAIModelOptionsOnRefusal(ref().container(), written.error());
    std::rethrow_exception(written.error());
  }
}

engine::Task<bool> InboundAgentEditor::testCall(const AppLocalizations& texts, OwnerTextNumbers owner,
                                                ReceptionistTestCall call, bool firstRun) {
  const InboundAgentEditorState& now = state();
  if (!now.agent || now.busy || now.assigning || now.testing || !call) co_return false;
  if (!validate(texts, false, owner)) co_return false;
  engine::Task<void> testing = runOwnWork(testNow(std::move(call), firstRun), "receptionist test call");
  co_await std::move(testing);
  co_return true;
}

engine::Task<void> InboundAgentEditor::testNow(ReceptionistTestCall call, bool firstRun) {
  InboundAgentEditorState asking = state();
  asking.testing = true;
  setState(std::move(asking));
  const std::vector<VelmoraCapability> chosen{VelmoraCapability::aiReceptionist};
  std::exception_ptr failure;
  try {
    // The test call gets only the id, so the working copy must be stored before it starts.
    engine::Task<void> saving = write();
    co_await std::move(saving);
    engine::Task<void> calling = call(id_, firstRun);
    co_await std::move(calling);
  } catch (const engine::CancelledError&) {
    throw;
  } catch (...) {
    // Held back so that the testing flag drops first; the error is thrown again below.
    failure = std::current_exception();
  }
  InboundAgentEditorState next = state();
  next.testing = false;
  setState(std::move(next));
  if (failure) {
    invalidateAIModelOptionsOnRefusal(ref().container(), failure);
    // A failed save counts here as well as a failed call, as both leave a first run without its
    // result.
    if (firstRun)
      recordFirstRunEvent(ref().container(), FirstRunEvent::firstResultFailed,
                          VelmoraCapability::aiReceptionist, chosen);
    std::rethrow_exception(failure);
  }
  if (firstRun)
    recordFirstRunEvent(ref().container(), FirstRunEvent::firstResultStarted,
                        VelmoraCapability::aiReceptionist, chosen);
}

// Switching on saves the copy as off, asks for a quote, lets the user confirm and only then turns
// the switch; switching off goes straight to the last step. The result tells whether the switch
// was turned, so a declined prompt gives false although the edits were stored.
engine::Task<bool> InboundAgentEditor::setEnabled(const AppLocalizations& texts, bool on,
                                                  ActivationPrompts prompts) {
  if (!state().agent || state().busy) co_return false;
  if (on && !validate(texts, true)) co_return false;
  setBusy(true);
  const std::shared_ptr<ApiClient> api = ref().read(apiClientProvider);
  const std::string id = state().agent->agentId;
  bool wrote = false;
  bool switching = false;
  std::exception_ptr failure;
  try {
    if (on) {
      InboundAgent off = *state().agent;
      // Saved as off, so that this write cannot switch the receptionist on before the user has
      // confirmed the credits.
      off.enabled = false;
      engine::Task<InboundAgent> saving = updateInboundAgent(api, id, off);
      InboundAgent stored = co_await std::move(saving);
      wrote = true;
      InboundAgentEditorState next = state();
      // The service's answer becomes both the working copy and the baseline.
      next.agent = std::move(stored);
      markPristine(next);
      setState(std::move(next));
      engine::Task<ActivationQuote> quoting = getReceptionistActivationQuote(api, id);
      const ActivationQuote quote = co_await std::move(quoting);
      if (quote.lacksCredits()) {
        // With too few credits the plan setup opens and switching stays false; the user has to
        // start again afterwards.
        if (prompts.openPlanSetup) co_await prompts.openPlanSetup();
      } else {
        const std::int64_t credits = quote.creditsToConfirm();
        // Without a prompt to ask with, the answer is no, so credits are not committed unasked.
        switching = prompts.confirmActivation ? co_await prompts.confirmActivation(credits) : false;
      }
    } else {
      switching = true;
    }
    if (switching) {
      engine::Task<void> turning = setInboundAgentEnabled(api, id, on);
      co_await std::move(turning);
      wrote = true;
      // Only the switch changed: edits not yet saved stay unsaved (the switch is no part of the comparison).
      InboundAgentEditorState next = state();
      if (next.agent) next.agent->enabled = on;
      setState(std::move(next));
    }
  } catch (...) {
    failure = std::current_exception();
  }
  setBusy(false);
  // Also runs after a later failure: if the save went through and the quote failed, the other
  // screens are still out of date.
  if (wrote) changed();
  if (failure) std::rethrow_exception(failure);
  co_return switching;
}

engine::Task<bool> InboundAgentEditor::remove() {
  if (!state().agent || state().busy) co_return false;
  engine::Task<void> removing = runOwnWork(removeNow(state().agent->agentId), "delete receptionist");
  co_await std::move(removing);
  co_return true;
}

// The id comes by value, so it does not depend on the state while the request runs. The providers
// are refreshed only once the deletion has succeeded.
engine::Task<void> InboundAgentEditor::removeNow(std::string id) {
  engine::Task<void> deleting = deleteInboundAgent(ref().read(apiClientProvider), std::move(id));
  co_await std::move(deleting);
  changed();
}

// Guarded by a flag of its own, not by busy, so a second tap is refused while the first request
// runs.
engine::Task<bool> InboundAgentEditor::regenerateSecret() {
  if (!state().agent || state().regenerating) co_return false;
  engine::Task<void> asking = runOwnWork(askSecret(id_), "webhook secret");
  co_await std::move(asking);
  co_return true;
}

engine::Task<void> InboundAgentEditor::askSecret(std::string id) {
  InboundAgentEditorState asking = state();
  asking.regenerating = true;
  setState(std::move(asking));
  engine::Task<std::string> asked = regenerateInboundAgentWebhookSecret(ref().read(apiClientProvider), id);
  const engine::JobOutcome<std::string> outcome = co_await engine::settle(std::move(asked));
  InboundAgentEditorState next = state();
  next.regenerating = false;
  if (!outcome.failed() && next.agent) {
    // A receptionist without outcome wiring gets an empty one to hold the secret; existing wiring
    // keeps its other members.
    OutcomeWiring wiring = next.agent->outcomeWiring.value_or(OutcomeWiring{});
    wiring.webhookSecret = outcome.value();
    next.agent->outcomeWiring = wiring;
  }
  setState(std::move(next));
  if (outcome.failed()) std::rethrow_exception(outcome.error());
}

// Needs no loaded receptionist and leaves busy alone, so the form stays usable while the
// suggestions load.
engine::Task<void> InboundAgentEditor::loadCalendars() {
  engine::Task<nlohmann::json> asking = ref().read(apiClientProvider)->getCalendars();
  const engine::JobOutcome<nlohmann::json> outcome = co_await engine::settle(std::move(asking));
  // A failure only means no suggestions: typing a name still works.
  if (outcome.failed()) co_return;
  InboundAgentEditorState next = state();
  next.calendars = staff::calendarSuggestionsFrom(outcome.value());
  setState(std::move(next));
}

}  // namespace velmora::receptionist
