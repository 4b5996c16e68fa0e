#pragma once

// JobTemplate: the service's reusable description of a calling job (who is called, what the agent must
// achieve and collect, how success is judged, what it must not say, when it may call, what follows each call,
// how the calls of a job are chained, and which model, voice and connected tools it uses), as GET
// /me/job-templates and /me/job-templates/<id> send it and POST and PUT take it back.
//
//   JobTemplate one = JobTemplate::fromJson(engine::JsonReader(body));   // JsonDecodeError
//   api.createJobTemplate(one.copyWith("Copy of " + *one.name).toJson());
//   api.updateJobTemplate(one.templateId, one.toUpdateJson());
//
// Reading: every member is looked up in snake_case first and in PascalCase when the first is absent or null
// ("ai_model" falls back to "AIModel"); the members marked "snake_case only" never look at a PascalCase key.
// Types are strict: a member of another JSON type, a fractional number for an integer, a list element of a
// record list that is not an object, fails the whole read with the member's path, so that no template is
// ever half read. The deliberate exceptions are spelled out at their members (staticInfo,
// mcpServerSelections, variables, the times).
//
// Writing: snake_case keys only; unset members, empty lists and false flags are left out; no key that is not
// a member is ever added. The questions, outcomes, data fields and constraints are the job records' own
// (job_response.h), which write exactly this JSON inside jobs too.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clientcore/core/models/agents/mcp_server_selection.h"
#include "clientcore/core/models/jobs/job_response.h"
#include "clientcore/core/utils/utc_instant.h"
#include "engine/json/json_reader.h"

namespace velmora {

using QuestionTemplate = JobQuestion;
using DataFieldTemplate = JobDataField;
using OutcomeTemplate = JobOutcome;
using ConstraintsTemplate = JobConstraints;

// One per-recipient value that the template asks for. "key" is always written, "required" only when true.
struct TargetField {
  std::string key;
  std::optional<std::string> label;
  std::optional<std::string> type;
  bool required = false;
  std::optional<std::string> placeholder;
  std::optional<std::string> validation;

  bool operator==(const TargetField&) const = default;
  static TargetField fromJson(const engine::JsonReader& in);
  nlohmann::json toJson() const;
};

// The recipients of a job made from the template. "allow_multiple" is written whenever it is set, false too.
struct TargetSchema {
  std::vector<TargetField> fields;
  std::optional<bool> allowMultiple;
  std::optional<std::int64_t> minTargets;
  std::optional<std::int64_t> maxTargets;
  std::optional<std::string> defaultTargetType;

  bool operator==(const TargetSchema&) const = default;
  static TargetSchema fromJson(const engine::JsonReader& in);
  nlohmann::json toJson() const;
};

struct MissionTemplate {
  std::optional<std::string> objective;
  std::optional<std::string> context;
  std::optional<std::string> tone;
  std::optional<std::string> persona;
  // Read from an object only, every key and value in its text form (null as "null"); any other value reads
  // as unset without failing.
  std::optional<TextMap> staticInfo;
  std::vector<std::string> dynamicInfoKeys;
  std::vector<DataFieldTemplate> dataToCollect;
  std::vector<QuestionTemplate> questions;

  bool operator==(const MissionTemplate&) const = default;
  static MissionTemplate fromJson(const engine::JsonReader& in);
  nlohmann::json toJson() const;
};

struct SuccessCriteriaTemplate {
  std::optional<std::string> primary;
  std::vector<std::string> requiredData;
  std::vector<OutcomeTemplate> possibleOutcomes;

  bool operator==(const SuccessCriteriaTemplate&) const = default;
  static SuccessCriteriaTemplate fromJson(const engine::JsonReader& in);
  nlohmann::json toJson() const;
};

// The texts are passed through as the service gives them ("monday", "09:00").
struct CallingWindow {
  std::vector<std::string> days;
  std::optional<std::string> startTime;
  std::optional<std::string> endTime;

  bool operator==(const CallingWindow&) const = default;
  static CallingWindow fromJson(const engine::JsonReader& in);
  nlohmann::json toJson() const;
};

struct RetryPolicyDefaults {
  std::optional<std::int64_t> maxRetries;
  std::optional<std::int64_t> retryDelayMinutes;
  std::vector<std::string> retryOn;

  bool operator==(const RetryPolicyDefaults&) const = default;
  static RetryPolicyDefaults fromJson(const engine::JsonReader& in);
  nlohmann::json toJson() const;
};

struct SchedulingDefaults {
  std::vector<CallingWindow> callingWindows;
  std::optional<RetryPolicyDefaults> retryPolicy;

  bool operator==(const SchedulingDefaults&) const = default;
  static SchedulingDefaults fromJson(const engine::JsonReader& in);
  nlohmann::json toJson() const;
};

// snake_case only. "use_collected_datetime" is a text (the key of the collected value), not a flag.
struct CalendarEventConfigTemplate {
  bool enabled = false;
  std::optional<std::string> titleTemplate;
  std::optional<std::string> useCollectedDatetime;

  bool operator==(const CalendarEventConfigTemplate&) const = default;
  static CalendarEventConfigTemplate fromJson(const engine::JsonReader& in);
  nlohmann::json toJson() const;
};

// snake_case only.
struct NotificationConfigTemplate {
  std::vector<std::string> channels;
  std::vector<std::string> onOutcomes;

  bool operator==(const NotificationConfigTemplate&) const = default;
  static NotificationConfigTemplate fromJson(const engine::JsonReader& in);
  nlohmann::json toJson() const;
};

// snake_case only.
struct WebhookConfigTemplate {
  std::optional<std::string> url;
  bool includeTranscript = false;

  bool operator==(const WebhookConfigTemplate&) const = default;
  static WebhookConfigTemplate fromJson(const engine::JsonReader& in);
  nlohmann::json toJson() const;
};

// snake_case only.
struct PostCallActionsTemplate {
  std::optional<CalendarEventConfigTemplate> createCalendarEvent;
  std::optional<NotificationConfigTemplate> sendNotification;
  std::optional<WebhookConfigTemplate> triggerWebhook;

  bool operator==(const PostCallActionsTemplate&) const = default;
  static PostCallActionsTemplate fromJson(const engine::JsonReader& in);
  nlohmann::json toJson() const;
};

struct BatchSettingsTemplate {
  std::optional<std::int64_t> maxConcurrent;
  std::optional<std::int64_t> delayBetweenMs;
  bool aggregateResults = false;

  bool operator==(const BatchSettingsTemplate&) const = default;
  static BatchSettingsTemplate fromJson(const engine::JsonReader& in);
  nlohmann::json toJson() const;
};

struct ChainConfigTemplate {
  std::optional<std::string> type;
  std::optional<std::int64_t> maxAttemptsBeforeFailure;
  std::optional<BatchSettingsTemplate> batchSettings;

  bool operator==(const ChainConfigTemplate&) const = default;
  static ChainConfigTemplate fromJson(const engine::JsonReader& in);
  nlohmann::json toJson() const;
};

// A value that a job made from the template must supply (snake_case only; read, never written back). Every
// text is trimmed; an empty label, description or example is unset; the source defaults to "job" (the
// wizard also knows "profile").
struct JobTemplateVariable {
  std::string key;
  std::optional<std::string> label;
  std::optional<std::string> description;
  std::optional<std::string> example;
  std::string source = "job";
  bool optional = false;

  bool operator==(const JobTemplateVariable&) const = default;
  static JobTemplateVariable fromJson(const engine::JsonReader& in);
};

struct JobTemplate {
  // Never written: the service owns the id, the system flag, the usage count, the times and the variables.
  std::string templateId;
  std::optional<std::string> name;
  std::optional<std::string> description;
  // A name of kJobTemplateIcons (template_icons.h).
  std::optional<std::string> icon;
  // "reservations", "government", "hr", "medical", "business", "personal" or the service's own.
  std::optional<std::string> category;
  bool isSystem = false;
  std::optional<TargetSchema> targetSchema;
  std::optional<MissionTemplate> missionTemplate;
  std::optional<SuccessCriteriaTemplate> successCriteriaTemplate;
  std::optional<ConstraintsTemplate> constraintsTemplate;
  std::optional<SchedulingDefaults> schedulingDefaults;
  std::optional<PostCallActionsTemplate> postCallActionsTemplate;
  std::optional<ChainConfigTemplate> chainConfig;
  std::optional<std::int64_t> usageCount;
  // Unix seconds or ISO 8601 (a malformed text fails the read); absent or null is the time of reading.
  utils::UtcInstant createdAt{};
  std::optional<utils::UtcInstant> updatedAt;
  std::vector<std::string> tags;
  // Written only when not empty; toUpdateJson always writes them.
  std::optional<std::string> aiModel;
  std::optional<std::string> aiVoice;
  // snake_case only; elements that are not objects are skipped.
  std::vector<MCPServerSelection> mcpServerSelections;
  // snake_case only; elements that are not objects, and variables whose key is blank, are skipped.
  std::vector<JobTemplateVariable> variables;

  bool operator==(const JobTemplate&) const = default;

  static JobTemplate fromJson(const engine::JsonReader& in);
  // The body of POST /me/job-templates.
  nlohmann::json toJson() const;
  // The body of PUT /me/job-templates/<id>: toJson with "ai_model" and "ai_voice" always (the empty text
  // when unset) and "mcp_server_selections" always (an empty list when there are none), so that an update
  // clears a model, voice or tool choice the user removed.
  nlohmann::json toUpdateJson() const;
  // A user template (isSystem false) with the given name; everything else as it is.
  JobTemplate copyWith(std::string newName) const;
  // The first variable whose key equals `key` exactly.
  std::optional<JobTemplateVariable> variable(std::string_view key) const;
};

}  // namespace velmora
