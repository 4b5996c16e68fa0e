#pragma once

// InboundAgentEditor: the working copy of the receptionist editor and the operations that write it. The
// screen hands every edit in as a whole new record (set), shows errors() under their fields, and starts the
// operations; the editor talks to the service and says how each ended. It shows nothing.
//
//   InboundAgentEditor editor(api, {.confirmActivation = ask, .openPlanSetup = detour, .changed = reload});
//   editor.load(agent);                      // the first loaded value only; later ones never replace it
//   InboundAgent next = *editor.agent();
//   next.greeting = "Hello";
//   editor.set(std::move(next));             // dirty() from now on
//   EditorOutcome saved = co_await editor.save(texts);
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
#include "engine/async/task.h"

namespace velmora {
class ApiClient;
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

enum class EditorOutcome {
  done,     // written (saved, switched, deleted)
  invalid,  // validation failed; nothing was sent
  stopped,  // the user declined, or was sent to set up credits; nothing more was sent
  failed,   // the service failed; error() holds why
};

class InboundAgentEditor {
 public:
  struct Hooks {
    // The activation dialog with the quote's minimum credits; true when the user confirmed.
    std::function<engine::Task<bool>(std::int64_t minimumCredits)> confirmActivation;
    // The detour to the plan tab when the credits do not cover the quote; returns when the user is back.
    std::function<engine::Task<void>()> openPlanSetup;
    // After a write: the receptionist providers are stale.
    std::function<void()> changed;
  };

  InboundAgentEditor(std::shared_ptr<ApiClient> api, Hooks hooks);

  // Takes the first loaded value as the working copy; later values are ignored (false).
  bool load(const InboundAgent& agent);
  const std::optional<InboundAgent>& agent() const { return agent_; }
  void set(InboundAgent next);
  bool dirty() const;

  const FieldErrors& errors() const { return errors_; }
  std::optional<std::string> errorOf(std::string_view field) const;
  // Typing in a field drops its error at once.
  void clearError(std::string_view field);
  // An error the service's answer gave a field (replacing its earlier one), shown as validation's are.
  void setError(std::string field, std::string message);
  // Runs the checks and publishes them; true when there is none.
  bool validate(const AppLocalizations& texts, bool activating, const OwnerTextNumbers& owner = std::nullopt);

  bool busy() const { return busy_; }
  const std::exception_ptr& error() const { return error_; }

  // Validate, read back, write the working copy whole with the service's switch; pristine afterwards.
  engine::Task<EditorOutcome> save(const AppLocalizations& texts, OwnerTextNumbers owner = std::nullopt);
  // On: validate as activating, save with the switch off, read the activation quote, ask, then switch on.
  // Off: only the switch; unsaved edits stay unsaved.
  engine::Task<EditorOutcome> setEnabled(const AppLocalizations& texts, bool on);
  engine::Task<EditorOutcome> remove();

 private:
  void markPristine();
  std::shared_ptr<ApiClient> api_;
  Hooks hooks_;
  std::optional<InboundAgent> agent_;
  std::optional<std::string> pristine_;
  // The webhook of the last copy the service confirmed (loaded, saved or switched).
  std::string storedWebhook_;
  FieldErrors errors_;
  bool busy_ = false;
  std::exception_ptr error_;
};

}  // namespace velmora::receptionist
