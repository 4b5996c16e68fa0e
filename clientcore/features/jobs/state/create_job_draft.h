#pragma once

// CreateJobDraft: everything the create-job wizard holds about the call task being composed (recipients,
// objective and context, the template it was built from, variables, questions, outcomes, data, limits,
// schedule, caller id, model, voice, tone and connected tools), with the rules the wizard applies to it: the
// sections and how they lead back to each other, the labels of keys, which variables need values, the
// validation before review and before a test call, the recipient count check, the job request built from
// it, and the signatures that tell a changed draft from the one last seeded. Plain values, no toolkit type.
//
//   CreateJobDraft draft;
//   draft.objective = "Confirm the {{date}} delivery";
//   if (auto failure = validateDraft(draft, false)) ...          // kind details, key "date"
//   CreateJobRequest request = buildJobRequest(draft, requestId, profileName);
//   bool dirty = draftIsDirty(draft, seed);

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clientcore/core/models/agents/ai_model_options.h"
#include "clientcore/core/models/jobs/job_template.h"
#include "clientcore/core/utils/utc_instant.h"
#include "clientcore/features/jobs/records/job_requests.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::jobs {

// The wizard's sections, in the order its titles and pages are indexed by.
enum class TaskSection {
  draft,
  templates,
  people,
  details,
  plan,
  timing,
  style,
  questions,
  outcomes,
  data,
  limits,
  review,
};

inline constexpr int kMaxJobRecipients = 50;

struct CreateJobDraft {
  std::optional<JobTemplate> selectedTemplate;
  std::vector<CreateJobTarget> targets;
  // Per recipient phone, the values of the template's recipient fields; "" holds the values typed while
  // there is no recipient yet.
  std::map<std::string, TextMap> recipientValues;
  std::string objective;
  std::string context;
  std::string tone = "professional";
  std::string persona;
  std::vector<JobQuestion> questions;
  std::vector<JobOutcome> outcomes;
  std::vector<JobDataField> dataFields;
  JobConstraints constraints;
  std::vector<std::string> variableKeys;
  TextMap variableValues;
  std::optional<utils::UtcInstant> scheduledAt;  // none: call now
  std::optional<std::string> callerId;           // none: automatic
  std::string aiModel;
  std::string aiVoice;
  std::vector<MCPServerSelection> mcpServerSelections;
  // The paste-numbers field of the recipients page.
  std::string bulkNumbers;
  // The recipient whose values the details and review pages show.
  std::optional<std::string> detailsRecipientPhone;
};

// The section a back move from `section` opens: plan for its four sub-sections, else the draft.
TaskSection parentSection(TaskSection section);
// The page header's title of the section.
std::string sectionTitle(const AppLocalizations& texts, TaskSection section);
// "Call recipient", "Call {count} recipients", "Schedule call" or "Schedule {count} calls".
std::string launchLabel(const AppLocalizations& texts, const CreateJobDraft& draft);

// The template's label of a variable or recipient-field key, else the key made readable.
std::string keyLabel(const std::optional<JobTemplate>& jobTemplate, std::string_view key);
// The recipient fields of the template: schema fields whose key is neither empty nor "phone".
std::vector<TargetField> targetFields(const CreateJobDraft& draft);
// How many recipients the draft may have: 1 for a template that does not allow several, else the schema's
// maximum within 1 to 50 (50 without one).
int targetLimit(const CreateJobDraft& draft);
// The recipient the details and review pages show: the one of detailsRecipientPhone, else the first.
const CreateJobTarget* previewTarget(const CreateJobDraft& draft);
// A recipient's own values: its name under every "*_name" field, then its stored values, which win.
TextMap targetValues(const CreateJobDraft& draft, const CreateJobTarget& target);
// `values` overlaid with the preview recipient's values (or, with no recipient, those typed before one).
TextMap withRecipientValues(const CreateJobDraft& draft, TextMap values);
// Every mission text of the draft, one per line: what variable tokens are looked for in.
std::string missionSearchableText(const CreateJobDraft& draft);
// The listed variable keys, then those the mission texts refer to, each once, less the recipient fields.
std::vector<std::string> sharedKeys(const CreateJobDraft& draft);
// False for a variable the template declares optional or fills from the profile.
bool needsValue(const CreateJobDraft& draft, std::string_view key);
// The shared values, with declared profile variables given the profile name and optional ones "".
TextMap sharedVariables(const CreateJobDraft& draft, const std::optional<std::string>& profileName);

// Adds recipients at the end; values typed before the first recipient become that recipient's.
void addTargets(CreateJobDraft& draft, std::vector<CreateJobTarget> targets);
// Lists `key` last among the shared variables, unless it is listed already or is a recipient field.
void listVariableKey(CreateJobDraft& draft, const std::string& key);
// Removes the recipient at `index` with its values.
void removeTarget(CreateJobDraft& draft, std::size_t index);

// Applies a newly chosen AI model. With the catalogue loaded the voice follows it: a voice the new model
// does not offer becomes that model's default voice (or its first); without the catalogue, or when the
// catalogue gives no voice, the voice stays.
void selectAIModel(CreateJobDraft& draft, const AIModelsResponse* catalogue, std::string model);

// The E.164 form of a typed, chosen or pasted number in `region`; none for what is no phone number of 7 to
// 15 digits (a parse of "12" is no recipient).
std::optional<std::string> recipientE164(std::string_view text, const std::string& region);

// What adding one chosen or typed number did, checked in this order.
enum class RecipientAdd { added, limitReached, invalid, duplicate };
// Adds `text` (converted with recipientE164) as a recipient called `name`, unless the list is full, the text
// is no number, or a recipient has its digits already.
RecipientAdd addRecipient(CreateJobDraft& draft, std::string_view text, std::optional<std::string> name,
                          const std::string& region);

// Where a failed check wants the user to look.
enum class DraftFailureKind { objective, details, people };
struct DraftFailure {
  DraftFailureKind kind = DraftFailureKind::objective;
  std::string message;
  std::optional<std::string> key;             // the variable or recipient field that lacks a value
  std::optional<std::string> recipientPhone;  // the recipient that lacks it ("" before any recipient)
  bool operator==(const DraftFailure&) const = default;
};
// The recipient count against the limit and the template's minimum, and an empty paste field.
std::optional<DraftFailure> checkRecipients(const AppLocalizations& texts, const CreateJobDraft& draft);
// The objective, the shared variables and the recipient fields; a rehearsal (test call) checks only the
// preview recipient. The first failure, or none.
std::optional<DraftFailure> validateDraft(const AppLocalizations& texts, const CreateJobDraft& draft,
                                          bool rehearsal);

// The job request parts of the draft.
JobMissionRequest composedMission(const CreateJobDraft& draft);
std::optional<JobSuccessCriteriaRequest> successCriteria(const CreateJobDraft& draft);
bool hasConstraints(const CreateJobDraft& draft);
CreateJobRequest buildJobRequest(const CreateJobDraft& draft, const std::string& requestId,
                                 const std::optional<std::string>& profileName);
JobTestCallRequest buildTestCallRequest(const CreateJobDraft& draft,
                                        const std::optional<std::string>& profileName);

// Copies a template's mission, success criteria, limits and AI choices into the draft (none: clears what a
// template brings); recipients, schedule, caller id and the paste field stay.
void applyTemplate(CreateJobDraft& draft, const std::optional<JobTemplate>& jobTemplate,
                   const std::optional<std::string>& profileName);

// The draft kept as a template: its mission, success criteria, limits, AI choices and tools, with what the
// chosen template carries beyond them (recipient schema, scheduling, follow-up, chaining, tags). Recipients,
// schedule, caller id and variable values are no part of it. An update keeps the chosen user template's id.
struct TemplateSaveChoice {
  std::string name;
  std::optional<std::string> description;
  std::optional<std::string> icon;
  std::optional<std::string> category;
  bool replace = false;
};
JobTemplate templateFromDraft(const CreateJobDraft& draft, const TemplateSaveChoice& choice,
                              utils::UtcInstant now);
// Whether saving updates the chosen template (a user template and the replace choice).
bool savesAsUpdate(const CreateJobDraft& draft, const TemplateSaveChoice& choice);
// The template a save may update: the chosen one unless it is a system template.
const JobTemplate* replaceableTemplate(const CreateJobDraft& draft);
// What the save sheet starts with: the name and description of the replaceable template, the icon and
// category of the chosen one (a system template's too), and a new template.
TemplateSaveChoice initialSaveChoice(const CreateJobDraft& draft);
// The categories a saved template may take, in the sheet's order.
inline constexpr const char* kTemplateCategories[] = {"reservations", "government", "hr",
                                                      "medical",      "business",   "personal"};

// Dirty tracking.
std::string extrasSignature(const CreateJobDraft& draft);
std::string fullSignature(const CreateJobDraft& draft);
std::string targetsSignature(const CreateJobDraft& draft);
struct DraftSeed {
  std::string full;
  std::string extras;
  std::string targets;
};
// A seed of the draft as it is now.
DraftSeed seedOf(const CreateJobDraft& draft);
// The same seed with the draft's current content signatures and the old targets signature.
DraftSeed reseeded(const CreateJobDraft& draft, const DraftSeed& seed);
bool draftIsDirty(const CreateJobDraft& draft, const DraftSeed& seed);

}  // namespace velmora::jobs
