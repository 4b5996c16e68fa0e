/*
 * Turns a CreateJobDraft into labels, checks, requests, a reusable template and change signatures.
 * State lives in the draft passed in: a few functions edit it, the rest read it. The chosen
 * template's schema splits variables in two, and targetFields makes that split: recipient fields
 * get values per phone in recipientValues, while the remaining keys, gathered by sharedKeys, share
 * one value in variableValues. validateDraft and the request builders both rely on that split, so
 * a change to it must reach both. The builders do not validate, so checkRecipients and
 * validateDraft have to run before them.
 */
#include "clientcore/features/jobs/state/create_job_draft.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>
#include <utility>

#include "clientcore/core/i18n/phone_number_service.h"
#include "clientcore/core/models/contacts/cached_contact.h"
#include "clientcore/core/utils/text_trim.h"
#include "clientcore/features/jobs/state/job_wording.h"
#include "clientcore/features/jobs/state/template_variables.h"

namespace velmora::jobs {
namespace {

// The size test must come first: with a tail longer than the text the unsigned subtraction would
// wrap and substr would throw. "contact_name" ends with "_name"; plain "name", 4 characters
// against 5, does not.
bool endsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// Goes through targetFields rather than the raw schema, so "phone" and empty keys never count as
// recipient fields. Without a template the list is empty and the answer is false.
bool isTargetField(const CreateJobDraft& draft, std::string_view key) {
  for (const TargetField& field : targetFields(draft)) {
    if (field.key == key) return true;
  }
  return false;
}

// Looks up with find because operator[] would add an empty entry, and recipientValues is part of
// extrasSignature. The phone must match the stored key exactly; "" reaches the values typed before
// the first recipient. The pointer refers into the draft and dies with that entry.
const TextMap* storedValues(const CreateJobDraft& draft, const std::string& phone) {
  const auto found = draft.recipientValues.find(phone);
  return found == draft.recipientValues.end() ? nullptr : &found->second;
}

// Lets a blank text field leave its optional unset instead of sending an empty string. It does not
// trim, so callers that want blanks dropped trim first.
std::optional<std::string> nonEmpty(std::string text) {
  if (text.empty()) return std::nullopt;
  return text;
}

}  // namespace

TaskSection parentSection(TaskSection section) {
  switch (section) {
    case TaskSection::questions:
    case TaskSection::outcomes:
    case TaskSection::data:
    case TaskSection::limits:
      return TaskSection::plan;
    // Top-level sections land here, and so does draft itself: going back from draft yields draft,
    // so a caller has to detect that it is already at the root.
    default:
      return TaskSection::draft;
  }
}

std::string sectionTitle(const AppLocalizations& t, TaskSection section) {
  // There is no default label, so a compiler that warns about unhandled enumerators can point out
  // a new section without a title. The return after the switch covers values outside the enum.
  switch (section) {
    case TaskSection::draft:
      return t.actionsFabNewCampaign();
    case TaskSection::templates:
      return t.jobsTemplatesTitle();
    case TaskSection::people:
      return t.jobsCreateJobAddContact();
    case TaskSection::details:
      return t.jobsDetailDetailsHeader();
    case TaskSection::plan:
      return t.jobsCallInstructions();
    case TaskSection::timing:
      return t.jobsCreatejobscreenWhenToCallLabel();
    case TaskSection::style:
      return t.jobsVoiceAndStyle();
    case TaskSection::questions:
      return t.jobsTemplateQuestionsTitle();
    case TaskSection::outcomes:
      return t.jobsTemplateOutcomesTitle();
    case TaskSection::data:
      return t.jobsTemplateDataFieldsTitle();
    case TaskSection::limits:
      return t.jobsTabConstraints();
    case TaskSection::review:
      return t.jobsReviewTask();
  }
  return t.actionsFabNewCampaign();
}

std::string launchLabel(const AppLocalizations& t, const CreateJobDraft& draft) {
  const auto count = static_cast<std::int64_t>(draft.targets.size());
  // Zero recipients share the wording for one, so the label is usable before anyone is added.
  // Three recipients and no scheduledAt give jobsLaunchCallMany(3); one recipient with a time
  // gives jobsLaunchScheduleOne.
  if (!draft.scheduledAt) return count < 2 ? t.jobsLaunchCallOne() : t.jobsLaunchCallMany(count);
  return count < 2 ? t.jobsLaunchScheduleOne() : t.jobsLaunchScheduleMany(count);
}

// Tries three sources in order: the label on the template's variable declaration, a non-empty
// label on the schema field with that key, then a readable form of the key itself. A key therefore
// gets a label even with no template chosen.
std::string keyLabel(const std::optional<JobTemplate>& jobTemplate, std::string_view key) {
  if (jobTemplate) {
    if (const auto declared = jobTemplate->variable(key); declared && declared->label)
      return *declared->label;
    if (jobTemplate->targetSchema) {
      for (const TargetField& field : jobTemplate->targetSchema->fields) {
        if (field.key == key && field.label && !field.label->empty()) return *field.label;
      }
    }
  }
  return humanizeJobToken(key);
}

std::vector<TargetField> targetFields(const CreateJobDraft& draft) {
  std::vector<TargetField> fields;
  if (!draft.selectedTemplate || !draft.selectedTemplate->targetSchema) return fields;
  for (const TargetField& field : draft.selectedTemplate->targetSchema->fields) {
    // The phone is the recipient's own member in CreateJobTarget, so a schema field of that name
    // must not also be asked for as a value.
    if (!field.key.empty() && field.key != "phone") fields.push_back(field);
  }
  return fields;
}

int targetLimit(const CreateJobDraft& draft) {
  if (!draft.selectedTemplate || !draft.selectedTemplate->targetSchema) return kMaxJobRecipients;
  const TargetSchema& schema = *draft.selectedTemplate->targetSchema;
  // allowMultiple is optional, and an unset value differs from true, so a schema that does not
  // mention it gives a limit of 1. Having no schema at all gives the full limit.
  if (schema.allowMultiple != true) return 1;
  if (!schema.maxTargets) return kMaxJobRecipients;
  // Clamping happens in 64 bits before the cast, so a huge maximum cannot be cut into a wrong int.
  // A maximum of 80 becomes 50, 0 becomes 1, and 12 stays 12.
  return static_cast<int>(std::clamp<std::int64_t>(*schema.maxTargets, 1, kMaxJobRecipients));
}

// A detailsRecipientPhone that matches no recipient, for instance after removeTarget took that
// recipient out, falls through to the first one. The result is null when the list is empty, and it
// points into draft.targets, so adding or removing recipients can leave it dangling.
const CreateJobTarget* previewTarget(const CreateJobDraft& draft) {
  if (draft.detailsRecipientPhone) {
    for (const CreateJobTarget& target : draft.targets) {
      if (target.phone == *draft.detailsRecipientPhone) return &target;
    }
  }
  return draft.targets.empty() ? nullptr : &draft.targets.front();
}

// The name is written first so that stored values can replace it. With the name "Ana" and a field
// "contact_name", the result holds "Ana" until a value is stored for that key; a stored empty
// string replaces the name too, and validateDraft then sees the field as empty.
TextMap targetValues(const CreateJobDraft& draft, const CreateJobTarget& target) {
  TextMap values;
  if (target.name && !target.name->empty()) {
    for (const TargetField& field : targetFields(draft)) {
      if (endsWith(field.key, "_name")) values[field.key] = *target.name;
    }
  }
  if (const TextMap* stored = storedValues(draft, target.phone)) {
    for (const auto& [key, value] : *stored) values[key] = value;
  }
  return values;
}

// On a key present in both, the recipient's value replaces the incoming one. The "" entry is
// consulted only when there is no recipient, in the same way as a rehearsal in validateDraft.
TextMap withRecipientValues(const CreateJobDraft& draft, TextMap values) {
  if (const CreateJobTarget* shown = previewTarget(draft)) {
    for (auto& [key, value] : targetValues(draft, *shown)) values[key] = value;
  } else if (const TextMap* early = storedValues(draft, "")) {
    for (const auto& [key, value] : *early) values[key] = value;
  }
  return values;
}

std::string missionSearchableText(const CreateJobDraft& draft) {
  std::string text;
  // Ending each item with a newline keeps the end of one text from running into the start of the
  // next. An empty item still adds its newline.
  const auto line = [&text](std::string_view item) {
    text.append(item);
    text.push_back('\n');
  };
  line(draft.objective);
  line(draft.context);
  line(draft.persona);
  // The primary criterion and the static info have no copy in the draft, so they are read from the
  // chosen template. They still count: a variable mentioned only there shows up in sharedKeys.
  const JobTemplate* chosen = draft.selectedTemplate ? &*draft.selectedTemplate : nullptr;
  line(chosen && chosen->successCriteriaTemplate && chosen->successCriteriaTemplate->primary
           ? *chosen->successCriteriaTemplate->primary
           : std::string());
  if (chosen && chosen->missionTemplate && chosen->missionTemplate->staticInfo) {
    for (const auto& [key, value] : *chosen->missionTemplate->staticInfo) line(value);
  }
  for (const JobQuestion& question : draft.questions) {
    line(question.question);
    if (question.purpose) line(*question.purpose);
    if (question.followUp) line(*question.followUp);
  }
  for (const JobDataField& field : draft.dataFields) {
    if (field.description) line(*field.description);
  }
  for (const JobOutcome& outcome : draft.outcomes) {
    if (outcome.description) line(*outcome.description);
    if (outcome.nextAction) line(*outcome.nextAction);
  }
  return text;
}

std::vector<std::string> sharedKeys(const CreateJobDraft& draft) {
  std::vector<std::string> keys;
  std::set<std::string> seen;
  // Recipient fields are turned away before the duplicate test. The set answers whether a key was
  // seen while the vector keeps first-seen order, which also decides which missing value
  // validateDraft reports first. With variableKeys date, city and texts that refer to city and
  // time, the result is date, city, time.
  const auto add = [&](const std::string& key) {
    if (isTargetField(draft, key) || !seen.insert(key).second) return;
    keys.push_back(key);
  };
  for (const std::string& key : draft.variableKeys) add(key);
  for (const std::string& key : referencedVariableKeys(missionSearchableText(draft))) add(key);
  return keys;
}

bool needsValue(const CreateJobDraft& draft, std::string_view key) {
  if (!draft.selectedTemplate) return true;
  const auto declared = draft.selectedTemplate->variable(key);
  // A key the template does not declare, such as a token typed into the objective, has nothing to
  // fill it automatically, so the user must supply a value.
  if (!declared) return true;
  return !declared->optional && declared->source != "profile";
}

// Starts from the typed values and fills gaps for declared keys; a non-empty typed value is never
// replaced. Without a template there are no declarations to apply, so the typed values go out as
// they are.
TextMap sharedVariables(const CreateJobDraft& draft, const std::optional<std::string>& profileName) {
  TextMap values = draft.variableValues;
  if (!draft.selectedTemplate) return values;
  for (const std::string& key : sharedKeys(draft)) {
    const auto declared = draft.selectedTemplate->variable(key);
    if (!declared) continue;
    const auto found = values.find(key);
    if (found != values.end() && !found->second.empty()) continue;
    // The profile source is tested before optional, so a profile variable without a profile name
    // is left as it was, even when it is also optional.
    if (declared->source == "profile") {
      if (profileName) values[key] = *profileName;
    } else if (declared->optional) {
      // Storing an empty string makes the key present, so a text that refers to an optional
      // variable still has an entry for it.
      values[key] = "";
    }
  }
  return values;
}

// Appends without testing the limit or looking for duplicates; addRecipient does both before it
// calls here.
void addTargets(CreateJobDraft& draft, std::vector<CreateJobTarget> targets) {
  const bool wasEmpty = draft.targets.empty();
  std::optional<TextMap> early;
  // The early values are picked up only on the step from no recipients to some. Whether the list
  // was empty has to be noted before the append, since afterwards it can no longer be told.
  if (wasEmpty) {
    if (const auto found = draft.recipientValues.find(""); found != draft.recipientValues.end()) {
      early = found->second;
    }
  }
  for (CreateJobTarget& target : targets) draft.targets.push_back(std::move(target));
  // An empty `targets` leaves the list empty, and the early values then stay under "". Otherwise
  // they replace whatever was stored for the first phone, and the "" entry goes away so that they
  // are held in one place.
  if (!draft.targets.empty() && early) {
    draft.recipientValues[draft.targets.front().phone] = std::move(*early);
    draft.recipientValues.erase("");
  }
}

void listVariableKey(CreateJobDraft& draft, const std::string& key) {
  const std::vector<TargetField> fields = targetFields(draft);
  const bool recipientField =
      std::any_of(fields.begin(), fields.end(), [&](const TargetField& field) { return field.key == key; });
  // composedMission sends variableKeys as they stand, so a recipient field listed here would be
  // announced as shared information as well. applyTemplate filters its keys for the same effect.
  if (recipientField) return;
  if (std::find(draft.variableKeys.begin(), draft.variableKeys.end(), key) != draft.variableKeys.end())
    return;
  draft.variableKeys.push_back(key);
}

void removeTarget(CreateJobDraft& draft, std::size_t index) {
  if (index >= draft.targets.size()) return;
  // The values go first because their key is the phone of the element about to be erased; after
  // the next line this index means the following recipient or nothing. An index past the end
  // changes nothing.
  draft.recipientValues.erase(draft.targets[index].phone);
  draft.targets.erase(draft.targets.begin() + static_cast<std::ptrdiff_t>(index));
}

void selectAIModel(CreateJobDraft& draft, const AIModelsResponse* catalogue, std::string model) {
  if (catalogue) {
    // The template's own model, or "" without one, is handed over alongside the new model and the
    // current voice for reconcileVoice to weigh.
    const std::string inherited =
        draft.selectedTemplate ? draft.selectedTemplate->aiModel.value_or("") : std::string();
    std::string voice = catalogue->reconcileVoice(model, draft.aiVoice, inherited);
    if (!voice.empty()) draft.aiVoice = std::move(voice);
  }
  // Moved last because reconcileVoice above still needs to read the model name.
  draft.aiModel = std::move(model);
}

// Passing the conversion is not enough: the result must also look like an E.164 number, or the
// text counts as no recipient.
std::optional<std::string> recipientE164(std::string_view text, const std::string& region) {
  std::optional<std::string> e164 = PhoneNumberService::e164Of(text, region);
  if (!e164 || !PhoneNumberService::isE164Like(*e164)) return std::nullopt;
  return e164;
}

RecipientAdd addRecipient(CreateJobDraft& draft, std::string_view text, std::optional<std::string> name,
                          const std::string& region) {
  // Fullness is tested before the text is parsed, so a full list answers limitReached even for
  // text that is no number or a repeated one.
  if (static_cast<int>(draft.targets.size()) >= targetLimit(draft)) return RecipientAdd::limitReached;
  std::optional<std::string> e164 = recipientE164(text, region);
  if (!e164) return RecipientAdd::invalid;
  const std::string digits = contactDigits(*e164);
  // Both sides are reduced with contactDigits, so the comparison does not hang on how a stored
  // phone is written. The digits were taken before the number is moved into the new target below.
  if (std::any_of(draft.targets.begin(), draft.targets.end(),
                  [&](const CreateJobTarget& one) { return contactDigits(one.phone) == digits; })) {
    return RecipientAdd::duplicate;
  }
  // An empty name becomes no name, so "nameless" has a single form in the recipients added here.
  if (name && name->empty()) name.reset();
  addTargets(draft, {CreateJobTarget{.phone = std::move(*e164), .name = std::move(name)}});
  return RecipientAdd::added;
}

// Passing takes at least one recipient, the template's minimum, no more than the limit, and a
// blank paste field. With several problems at once the message names the first of these: too many,
// unadded pasted numbers, too few.
std::optional<DraftFailure> checkRecipients(const AppLocalizations& t, const CreateJobDraft& draft) {
  const auto count = static_cast<std::int64_t>(draft.targets.size());
  const int limit = targetLimit(draft);
  std::int64_t minimum = 1;
  if (draft.selectedTemplate && draft.selectedTemplate->targetSchema &&
      draft.selectedTemplate->targetSchema->minTargets) {
    minimum = *draft.selectedTemplate->targetSchema->minTargets;
  }
  // Numbers still sitting in the paste field are not recipients yet, so going on would leave them
  // out of the call. The message therefore carries the text of the add button.
  const bool pasted = !utils::trimmedCopy(draft.bulkNumbers).empty();
  if (count >= 1 && count <= limit && count >= minimum && !pasted) return std::nullopt;
  DraftFailure failure{.kind = DraftFailureKind::people};
  if (count > limit) {
    failure.message = t.jobsTargetCapReached(limit);
  } else if (pasted) {
    // Comes before the minimum messages because adding the pasted numbers may be what brings the
    // count up.
    failure.message = t.jobsBulkImportAddButton();
  } else if (minimum < 2) {
    failure.message = t.jobsCreateJobAddAtLeastOneContact();
  } else {
    failure.message = t.jobsMinimumRecipients(minimum);
  }
  return failure;
}

// Stops at the first gap, in the order objective, shared variables, recipient fields, and returns
// its key so the wizard can lead the user there. The count of recipients is not judged: an empty
// list passes the recipient part of a full check, and checkRecipients is what reports it.
std::optional<DraftFailure> validateDraft(const AppLocalizations& t, const CreateJobDraft& draft,
                                          bool rehearsal) {
  if (utils::trimmedCopy(draft.objective).empty()) {
    return DraftFailure{.kind = DraftFailureKind::objective, .message = t.jobsCreateJobObjectiveRequired()};
  }
  for (const std::string& key : sharedKeys(draft)) {
    // Optional and profile variables are skipped because sharedVariables deals with them when the
    // request is built.
    if (!needsValue(draft, key)) continue;
    const auto found = draft.variableValues.find(key);
    if (found != draft.variableValues.end() && !utils::trimmedCopy(found->second).empty()) continue;
    return DraftFailure{.kind = DraftFailureKind::details,
                        .message = t.jobsCreateJobFillDynamicInfo(keyLabel(draft.selectedTemplate, key)),
                        .key = key};
  }
  const std::vector<std::string> referenced = referencedVariableKeys(missionSearchableText(draft));
  const auto isReferenced = [&referenced](const std::string& key) {
    return std::find(referenced.begin(), referenced.end(), key) != referenced.end();
  };
  std::vector<const CreateJobTarget*> checked;
  if (rehearsal) {
    // previewTarget may return null, and the null is kept on purpose: it makes the loop below run
    // once against the values typed before there was a recipient.
    checked.push_back(previewTarget(draft));
  } else {
    for (const CreateJobTarget& target : draft.targets) checked.push_back(&target);
  }
  for (const CreateJobTarget* target : checked) {
    TextMap values;
    if (target) {
      values = targetValues(draft, *target);
    } else if (const TextMap* early = storedValues(draft, "")) {
      values = *early;
    }
    for (const TargetField& field : targetFields(draft)) {
      // A field the template leaves optional becomes mandatory once a mission text refers to it,
      // because the call would otherwise have nothing to put in that place.
      if (!field.required && !isReferenced(field.key)) continue;
      const auto found = values.find(field.key);
      if (found != values.end() && !found->second.empty()) continue;
      return DraftFailure{
          .kind = DraftFailureKind::details,
          .message = t.jobsCreateJobFillDynamicInfo(keyLabel(draft.selectedTemplate, field.key)),
          .key = field.key,
          .recipientPhone = target ? target->phone : std::string()};
    }
  }
  return std::nullopt;
}

// Shared by the real job and the test call, so both carry the same mission. Empty lists and blank
// texts are left unset rather than sent empty; the objective is sent in trimmed form either way,
// and validateDraft is what insists on it.
JobMissionRequest composedMission(const CreateJobDraft& draft) {
  JobMissionRequest mission;
  mission.objective = utils::trimmedCopy(draft.objective);
  mission.context = nonEmpty(utils::trimmedCopy(draft.context));
  mission.tone = draft.tone;
  mission.persona = nonEmpty(utils::trimmedCopy(draft.persona));
  if (!draft.questions.empty()) mission.questions = draft.questions;
  if (!draft.dataFields.empty()) mission.dataToCollect = draft.dataFields;
  if (!draft.variableKeys.empty()) mission.dynamicInfoKeys = draft.variableKeys;
  if (draft.selectedTemplate && draft.selectedTemplate->missionTemplate) {
    // The draft keeps no copy of the static info, so it comes straight from the chosen template.
    mission.userInfoToShare = draft.selectedTemplate->missionTemplate->staticInfo;
  }
  return mission;
}

std::optional<JobSuccessCriteriaRequest> successCriteria(const CreateJobDraft& draft) {
  std::optional<std::string> primary;
  std::optional<std::vector<std::string>> required;
  if (draft.selectedTemplate && draft.selectedTemplate->successCriteriaTemplate) {
    const SuccessCriteriaTemplate& criteria = *draft.selectedTemplate->successCriteriaTemplate;
    primary = criteria.primary;
    // The template's required keys are narrowed to data fields the draft still has, since the user
    // may have removed some. Required date and email with only email left gives email; if none is
    // left, the list stays unset.
    if (!criteria.requiredData.empty()) {
      std::vector<std::string> kept;
      for (const std::string& key : criteria.requiredData) {
        const bool present = std::any_of(draft.dataFields.begin(), draft.dataFields.end(),
                                         [&key](const JobDataField& field) { return field.key == key; });
        if (present) kept.push_back(key);
      }
      if (!kept.empty()) required = std::move(kept);
    }
  }
  // Nothing to say means no criteria object at all, which also keeps templateFromDraft from
  // writing an empty one.
  if (!primary && !required && draft.outcomes.empty()) return std::nullopt;
  return JobSuccessCriteriaRequest{
      .primary = primary, .requiredData = required, .possibleOutcomes = draft.outcomes};
}

bool hasConstraints(const CreateJobDraft& draft) {
  const JobConstraints& limits = draft.constraints;
  // verificationRequired counts as soon as it is set, even to false, because an explicit choice
  // differs from none. Empty lists and a duration below 1 second do not count by themselves.
  return limits.verificationRequired.has_value() || (limits.doNotShare && !limits.doNotShare->empty()) ||
         (limits.doNotDiscuss && !limits.doNotDiscuss->empty()) || limits.maxDurationSeconds.value_or(0) >= 1;
}

CreateJobRequest buildJobRequest(const CreateJobDraft& draft, const std::string& requestId,
                                 const std::optional<std::string>& profileName) {
  CreateJobRequest request;
  request.requestId = requestId;
  const JobTemplate* chosen = draft.selectedTemplate ? &*draft.selectedTemplate : nullptr;
  // Without a template, or with allowMultiple unset, several recipients are allowed here. Two
  // recipients then give "parallel_batch"; one recipient, or allowMultiple set to false, gives
  // "single".
  const bool allowsSeveral =
      !chosen || !chosen->targetSchema || chosen->targetSchema->allowMultiple.value_or(true);
  request.jobType = draft.targets.size() > 1 && allowsSeveral ? "parallel_batch" : "single";
  if (chosen) request.templateId = chosen->templateId;
  for (const CreateJobTarget& recipient : draft.targets) {
    CreateJobTarget target{.phone = recipient.phone, .name = recipient.name, .type = recipient.type};
    // A type set on the recipient wins; the template's default only fills a gap.
    if (!target.type && chosen && chosen->targetSchema) target.type = chosen->targetSchema->defaultTargetType;
    TextMap values = targetValues(draft, recipient);
    // Recipient values travel with their own target, apart from the shared ones in jobVariables,
    // so two recipients can hold different values for one key.
    if (!values.empty()) target.targetVariables = std::move(values);
    request.targets.push_back(std::move(target));
  }
  request.mission = composedMission(draft);
  request.successCriteria = successCriteria(draft);
  if (hasConstraints(draft)) request.constraints = draft.constraints;
  TextMap shared = sharedVariables(draft, profileName);
  if (!shared.empty()) request.jobVariables = std::move(shared);
  request.startAt = draft.scheduledAt;
  request.callerId = draft.callerId;
  request.aiModel = draft.aiModel;
  request.aiVoice = draft.aiVoice;
  request.mcpServerSelections = draft.mcpServerSelections;
  return request;
}

// A test call request has no list of targets, so the preview recipient's values are merged into
// jobVariables, where they win over shared ones. The schedule is not passed on either.
JobTestCallRequest buildTestCallRequest(const CreateJobDraft& draft,
                                        const std::optional<std::string>& profileName) {
  JobTestCallRequest request;
  request.mission = composedMission(draft);
  request.successCriteria = successCriteria(draft);
  if (hasConstraints(draft)) request.constraints = draft.constraints;
  TextMap values = withRecipientValues(draft, sharedVariables(draft, profileName));
  if (!values.empty()) request.jobVariables = std::move(values);
  request.callerId = draft.callerId;
  request.aiModel = draft.aiModel;
  request.aiVoice = draft.aiVoice;
  request.mcpServerSelections = draft.mcpServerSelections;
  return request;
}

void applyTemplate(CreateJobDraft& draft, const std::optional<JobTemplate>& jobTemplate,
                   const std::optional<std::string>& profileName) {
  // Has to be set before the keys are filtered below, because isTargetField reads the schema from
  // the draft. The values cleared next belong to the previous template's fields.
  draft.selectedTemplate = jobTemplate;
  draft.recipientValues.clear();
  draft.detailsRecipientPhone.reset();
  // Dropping the template leaves objective, context and tone as they are, so text already written
  // survives, while the lists, limits, values and AI choices are reset.
  if (!jobTemplate) {
    draft.persona.clear();
    draft.questions.clear();
    draft.outcomes.clear();
    draft.dataFields.clear();
    draft.variableKeys.clear();
    draft.mcpServerSelections.clear();
    draft.constraints = JobConstraints{};
    draft.variableValues.clear();
    draft.aiModel.clear();
    draft.aiVoice.clear();
    return;
  }
  const MissionTemplate mission = jobTemplate->missionTemplate.value_or(MissionTemplate{});
  draft.objective = mission.objective.value_or("");
  draft.context = mission.context.value_or("");
  // A missing or empty tone falls back to the same value a new draft starts with.
  draft.tone = mission.tone && !mission.tone->empty() ? *mission.tone : "professional";
  draft.persona = mission.persona.value_or("");
  draft.questions = mission.questions;
  draft.dataFields = mission.dataToCollect;
  draft.variableKeys.clear();
  for (const std::string& key : mission.dynamicInfoKeys) {
    if (!isTargetField(draft, key)) draft.variableKeys.push_back(key);
  }
  draft.variableValues.clear();
  // Profile variables are filled in at once so the user sees them. sharedVariables fills them
  // again at request time if they are still empty.
  if (profileName) {
    for (const std::string& key : draft.variableKeys) {
      const auto declared = jobTemplate->variable(key);
      if (declared && declared->source == "profile") draft.variableValues[key] = *profileName;
    }
  }
  draft.outcomes = jobTemplate->successCriteriaTemplate
                       ? jobTemplate->successCriteriaTemplate->possibleOutcomes
                       : std::vector<JobOutcome>{};
  draft.constraints = jobTemplate->constraintsTemplate.value_or(JobConstraints{});
  draft.aiModel = jobTemplate->aiModel.value_or("");
  draft.aiVoice = jobTemplate->aiVoice.value_or("");
  draft.mcpServerSelections = jobTemplate->mcpServerSelections;
}

// The replace choice alone is not enough: a system template is never updated, and without a chosen
// template there is nothing to update. A true result therefore guarantees that selectedTemplate is
// set, which templateFromDraft relies on when it reads the id.
bool savesAsUpdate(const CreateJobDraft& draft, const TemplateSaveChoice& choice) {
  return choice.replace && draft.selectedTemplate && !draft.selectedTemplate->isSystem;
}

const JobTemplate* replaceableTemplate(const CreateJobDraft& draft) {
  return draft.selectedTemplate && !draft.selectedTemplate->isSystem ? &*draft.selectedTemplate : nullptr;
}

// Name and description carry over only from a template the user may replace, so a copy of a system
// template starts unnamed. replace stays false, which makes saving a new template the starting
// choice.
TemplateSaveChoice initialSaveChoice(const CreateJobDraft& draft) {
  TemplateSaveChoice choice;
  if (const JobTemplate* own = replaceableTemplate(draft)) {
    choice.name = own->name.value_or("");
    choice.description = own->description;
  }
  if (draft.selectedTemplate) {
    choice.icon = draft.selectedTemplate->icon;
    choice.category = draft.selectedTemplate->category;
  }
  return choice;
}

JobTemplate templateFromDraft(const CreateJobDraft& draft, const TemplateSaveChoice& choice,
                              utils::UtcInstant now) {
  JobTemplate out;
  const JobTemplate* chosen = draft.selectedTemplate ? &*draft.selectedTemplate : nullptr;
  // The id is copied only for an update; otherwise it keeps its default, which marks the result as
  // a new template.
  if (savesAsUpdate(draft, choice)) out.templateId = chosen->templateId;
  out.name = utils::trimmedCopy(choice.name);
  out.description = choice.description ? nonEmpty(utils::trimmedCopy(*choice.description)) : std::nullopt;
  out.icon = choice.icon;
  out.category = choice.category;
  out.isSystem = false;
  // These parts have no counterpart in the draft and would be lost on saving unless they were
  // carried over from the chosen template.
  if (chosen) {
    out.targetSchema = chosen->targetSchema;
    out.schedulingDefaults = chosen->schedulingDefaults;
    out.postCallActionsTemplate = chosen->postCallActionsTemplate;
    out.chainConfig = chosen->chainConfig;
    out.tags = chosen->tags;
  }
  MissionTemplate mission;
  mission.objective = utils::trimmedCopy(draft.objective);
  mission.context = utils::trimmedCopy(draft.context);
  mission.tone = draft.tone;
  mission.persona = nonEmpty(utils::trimmedCopy(draft.persona));
  if (chosen && chosen->missionTemplate) mission.staticInfo = chosen->missionTemplate->staticInfo;
  mission.dynamicInfoKeys = draft.variableKeys;
  mission.dataToCollect = draft.dataFields;
  mission.questions = draft.questions;
  out.missionTemplate = std::move(mission);
  // Reusing successCriteria means required keys whose data field was removed are not saved either.
  if (const std::optional<JobSuccessCriteriaRequest> criteria = successCriteria(draft)) {
    out.successCriteriaTemplate =
        SuccessCriteriaTemplate{.primary = criteria->primary,
                                .requiredData = criteria->requiredData.value_or(std::vector<std::string>{}),
                                .possibleOutcomes = draft.outcomes};
  }
  if (hasConstraints(draft)) out.constraintsTemplate = draft.constraints;
  out.aiModel = nonEmpty(draft.aiModel);
  out.aiVoice = nonEmpty(draft.aiVoice);
  out.mcpServerSelections = draft.mcpServerSelections;
  out.createdAt = now;
  return out;
}

// Signatures are compared as whole strings, so the same content must produce the same text. The
// ordered object keeps members in the order written here, and trimming the persona keeps stray
// spaces at its ends from counting as a change.
std::string extrasSignature(const CreateJobDraft& draft) {
  const auto listOf = [](const auto& items) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& item : items) list.push_back(item.toJson());
    return list;
  };
  nlohmann::ordered_json out;
  out["persona"] = utils::trimmedCopy(draft.persona);
  out["questions"] = listOf(draft.questions);
  out["outcomes"] = listOf(draft.outcomes);
  out["data"] = listOf(draft.dataFields);
  out["constraints"] = draft.constraints.toJson();
  out["keys"] = draft.variableKeys;
  out["values"] = draft.variableValues;
  out["recipientValues"] = draft.recipientValues;
  out["model"] = draft.aiModel;
  out["voice"] = draft.aiVoice;
  out["tools"] = listOf(draft.mcpServerSelections);
  return out.dump();
}

// Embeds the extras signature as one string, so a difference in the extras always shows up here
// too. Recipients, schedule, caller id and paste field are left out and handled by draftIsDirty.
std::string fullSignature(const CreateJobDraft& draft) {
  nlohmann::ordered_json out;
  out["objective"] = utils::trimmedCopy(draft.objective);
  out["context"] = utils::trimmedCopy(draft.context);
  out["tone"] = draft.tone;
  out["extras"] = extrasSignature(draft);
  return out.dump();
}

// Covers phones and their order, not names or types: recipients A and B give "A,B", and swapping
// them gives "B,A", a different signature. An empty list gives an empty string.
std::string targetsSignature(const CreateJobDraft& draft) {
  std::string joined;
  for (const CreateJobTarget& target : draft.targets) {
    if (!joined.empty()) joined.push_back(',');
    joined += target.phone;
  }
  return joined;
}

DraftSeed seedOf(const CreateJobDraft& draft) {
  return DraftSeed{
      .full = fullSignature(draft), .extras = extrasSignature(draft), .targets = targetsSignature(draft)};
}

// Keeping the old targets signature means recipients added or removed since the first seed still
// count as a change after the content is accepted as the new starting point.
DraftSeed reseeded(const CreateJobDraft& draft, const DraftSeed& seed) {
  return DraftSeed{.full = fullSignature(draft), .extras = extrasSignature(draft), .targets = seed.targets};
}

bool draftIsDirty(const CreateJobDraft& draft, const DraftSeed& seed) {
  if (targetsSignature(draft) != seed.targets) return true;
  // The seed holds no schedule, paste text or caller id, so these are judged by presence: a draft
  // with a scheduled time is dirty even right after seedOf. Blank paste text does not count.
  return !(fullSignature(draft) == seed.full && !draft.scheduledAt &&
           utils::trimmedCopy(draft.bulkNumbers).empty() && !draft.callerId);
}

}  // namespace velmora::jobs
