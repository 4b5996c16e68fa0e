#pragma once

// InboundAgentEditor (inboundAgentEditorProvider(id)): the working copy of the receptionist editor and the
// operations that write it. The screen hands every edit in as a whole new record (set), shows errors() under
// their fields, and starts the operations; the editor talks to the service and holds whether a write runs.
// It shows nothing. Every operation throws what the service answered when it fails (the screen settles it and
// shows the failure); one that returns false sent nothing more (invalid edits, errors() says which, or the
// user declined). A save, a number assignment, a test call's save, a removal and a new webhook secret run as
// the notifier's own work: once sent they land (the roll-back of a refused number too, and the receptionist
// providers are read again) even when the screen closed meanwhile.
//
//   InboundAgentEditor& editor = ref.read(inboundAgentEditorProvider(id).notifier());
//   editor.load(agent);                      // the first loaded value only; later ones never replace it
//   InboundAgent next = *editor.agent();
//   next.greeting = "Hello";
//   editor.set(std::move(next));             // dirty() from now on
//   engine::JobOutcome<bool> saved = co_await engine::settle(editor.save(texts));
//
// Dirty: the update body without "enabled" and without the webhook secret differs from the one the service
// last confirmed, so turning the receptionist on or off and a new webhook secret are never unsaved edits.
// Turning it off sends only the switch and keeps unsaved edits unsaved. A save first reads the receptionist
// back and sends the switch as the service has it: a receptionist turned off elsewhere is never turned on
// again by a save, only through the activation quote. Validation runs before every write that needs it, in a
// fixed order; the first error is the one reported.

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "clientcore/features/receptionist/records/inbound_agent.h"
#include "clientcore/features/receptionist/state/receptionist_staff.h"
#include "engine/async/task.h"
#include "engine/state/notifier.h"
#include "engine/state/notifier_provider.h"
#include "engine/state/provider_family.h"

namespace velmora {
class AppLocalizations;
}  // namespace velmora

namespace velmora::receptionist {

// Field ids of the validation messages, in check order.
namespace editor_fields {
inline constexpr const char* greeting = "greeting";
inline constexpr const char* smsPhone = "smsPhone";
inline constexpr const char* aiCallers = "aiCallers";
inline constexpr const char* whitelist = "whitelist";
inline constexpr const char* blacklist = "blacklist";
inline constexpr const char* vip = "vip";
inline constexpr const char* webhook = "webhook";
inline constexpr const char* maxDuration = "maxDuration";
}  // namespace editor_fields

// Field id and message, in the order of the checks.
using FieldErrors = std::vector<std::pair<std::string, std::string>>;

// The owner's numbers that may receive text summaries; nothing while they are not loaded (the check is then
// the service's).
using OwnerTextNumbers = std::optional<std::vector<std::string>>;

// After removing separators (white space, "-", "(", ")", "."): an optional "+" and 7 to 15 digits.
bool looksLikePhone(std::string_view text);
// A strict E.164 number: "+", a first digit 1-9, then 6 to 14 digits.
bool isExactCallerNumber(std::string_view text);
// An absolute https URL with a host and no fragment (webhooks are called over TLS only).
bool isValidWebhookUrl(std::string_view text);

// How a list field's text becomes its entries: split at "," and line feeds, trim, drop empty parts. Phone
// lists also drop white space, "-", "(", ")" and "."; the AI callers' list also splits at the full-width,
// Arabic and ideographic commas.
enum class ListField { texts, phones, aiCallers };
std::vector<std::string> splitListField(std::string_view text, ListField kind);

// `storedWebhook`: the webhook the service holds for the receptionist. A new webhook must be https (the
// call's details go to it), but one the service already stores, unchanged, never locks the receptionist:
// it can still be saved, test-called and given a number until the user changes the URL.
FieldErrors collectEditorErrors(const AppLocalizations& texts, const InboundAgent& agent, bool activating,
                                const OwnerTextNumbers& ownerTextNumbers,
                                std::string_view storedWebhook = {});

// The body that decides whether there are unsaved edits.
std::string comparableJson(const InboundAgent& agent);

// The start of a receptionist test call ("inbound_agent_test") on the softphone, which journals the preview
// for its recovery and opens the in-call screen. Fails when the call could not start (for a first run also
// when it ended at once).
using ReceptionistTestCall = std::function<engine::Task<void>(std::string agentId, bool firstRun)>;

// What switching on asks of the screen.
struct ActivationPrompts {
  // The activation dialog with the quote's minimum credits; true when the user confirmed.
  std::function<engine::Task<bool>(std::int64_t minimumCredits)> confirmActivation;
  // The detour to the plan tab when the credits do not cover the quote; returns when the user is back.
  std::function<engine::Task<void>()> openPlanSetup;
};

struct InboundAgentEditorState {
  // The working copy; nothing before the first load.
  std::optional<InboundAgent> agent;
  // The body of the copy the service last confirmed (comparableJson), and its webhook.
  std::optional<std::string> pristine;
  std::string storedWebhook;
  FieldErrors errors;
  // A save, a switch or a removal runs.
  bool busy = false;
  // A new number is being assigned (chosen and saved), or a test call saves and starts.
  bool assigning = false;
  bool testing = false;
  // A new webhook secret is asked for.
  bool regenerating = false;
  // The user's calendars offered in the calendar name fields; empty until they came (or when they failed).
  std::vector<staff::CalendarSuggestion> calendars;

  bool operator==(const InboundAgentEditorState&) const = default;
};

class InboundAgentEditor : public engine::Notifier<InboundAgentEditorState> {
 public:
  InboundAgentEditor(engine::Ref ref, std::string id);

  // Takes the first loaded value as the working copy; later values are ignored (false).
  bool load(const InboundAgent& agent);
  const std::optional<InboundAgent>& agent() const { return state().agent; }
  void set(InboundAgent next);
  bool dirty() const;

  const FieldErrors& errors() const { return state().errors; }
  std::optional<std::string> errorOf(std::string_view field) const;
  // Typing in a field drops its error at once.
  void clearError(std::string_view field);
  // An error the service's answer gave a field (replacing its earlier one), shown as validation's are.
  void setError(std::string field, std::string message);
  // Runs the checks and publishes them; true when there is none.
  bool validate(const AppLocalizations& texts, bool activating, const OwnerTextNumbers& owner = std::nullopt);

  bool busy() const { return state().busy; }

  // Validate, read back, write the working copy whole with the service's switch; pristine afterwards. False
  // when nothing was sent (invalid, or another write runs).
  engine::Task<bool> save(const AppLocalizations& texts, OwnerTextNumbers owner = std::nullopt);
  // On: validate as activating, save with the switch off, read the activation quote, ask, then switch on.
  // Off: only the switch; unsaved edits stay unsaved. True when the switch moved.
  engine::Task<bool> setEnabled(const AppLocalizations& texts, bool on, ActivationPrompts prompts = {});
  // Puts `number` into the working copy and saves it with every other pending edit. When the save is
  // invalid or refused, the working copy gets its own number back (it keeps its number until the service
  // has taken the new one), also when the screen that asked went meanwhile. True when assigned.
  engine::Task<bool> assignNumber(const AppLocalizations& texts, std::string number,
                                  OwnerTextNumbers owner = std::nullopt);
  // Saves, then starts `call`; a failure of either is thrown after it was recorded (the model options read
  // again on a refusal, and for a first run the failed first result). False when the save was invalid.
  engine::Task<bool> testCall(const AppLocalizations& texts, OwnerTextNumbers owner,
                              ReceptionistTestCall call, bool firstRun);
  // True when the receptionist was deleted; false when another write runs.
  engine::Task<bool> remove();
  // A new webhook secret from the service, put into the working copy (never an unsaved edit); false while
  // one is asked for. A failure is thrown.
  engine::Task<bool> regenerateSecret();
  // The user's calendars into calendars; a failure only means no suggestions.
  engine::Task<void> loadCalendars();

 private:
  engine::Task<void> write();
  engine::Task<void> assignNow(std::string before);
  engine::Task<void> testNow(ReceptionistTestCall call, bool firstRun);
  engine::Task<void> removeNow(std::string id);
  engine::Task<void> askSecret(std::string id);
  void setBusy(bool busy);
  static void markPristine(InboundAgentEditorState& state);
  // After a write: the receptionist providers are stale.
  void changed();

  std::string id_;
};

inline const engine::NotifierProviderFamily<InboundAgentEditor, std::string> inboundAgentEditorProvider{
    "inboundAgentEditorProvider",
    [](engine::Ref& ref, const std::string& id) { return std::make_unique<InboundAgentEditor>(ref, id); },
    engine::autoDispose};

}  // namespace velmora::receptionist
