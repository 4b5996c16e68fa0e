#pragma once

// The mission of a calling job and the configuration that goes with it, as the service returns them inside
// a job (job_response.h) and as the job requests send them back (job_requests.h): the questions, the data
// fields and outcomes to collect, the constraints, the retry policy and scheduling, the webhook and the
// actions after each recipient and after the whole job.
//
//   JobMission mission = JobMission::fromJson(reader.at("mission"));   // JsonDecodeError, FormatError
//   nlohmann::json body = constraints.toJson();
//
// Reading and writing follow job_response.h: snake_case first and PascalCase when absent or null, strictly
// typed; the records that go back write snake_case keys in a fixed order and a flag only when true.

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/utils/utc_instant.h"
#include "engine/json/json_reader.h"

namespace velmora {

using TextMap = std::map<std::string, std::string>;

struct ExtractionExample {
  std::string input;
  std::string output;

  bool operator==(const ExtractionExample&) const = default;
  static ExtractionExample fromJson(const engine::JsonReader& in);
  nlohmann::json toJson() const;
};

// How the AI recognises a collected value.
struct ExtractionHints {
  std::optional<std::vector<std::string>> patterns;
  std::optional<std::vector<std::string>> synonyms;
  std::optional<std::vector<ExtractionExample>> examples;
  std::optional<std::string> normalizeTo;

  bool operator==(const ExtractionHints&) const = default;
  static ExtractionHints fromJson(const engine::JsonReader& in);
  nlohmann::json toJson() const;
};

// Who must be reached before anything is shared.
struct VerificationConfig {
  std::optional<std::string> verifySpeakingTo;
  bool securityQuestions = false;

  bool operator==(const VerificationConfig&) const = default;
  static VerificationConfig fromJson(const engine::JsonReader& in);
  nlohmann::json toJson() const;
};

struct JobTranscriptTurn {
  std::string role = "ai";
  std::string text;
  std::optional<std::string> offset;

  bool operator==(const JobTranscriptTurn&) const = default;
  static JobTranscriptTurn fromJson(const engine::JsonReader& in);
};

struct JobQuestionResponse {
  std::string question;
  std::optional<std::string> storeAs;
  std::optional<std::string> response;
  std::optional<std::string> analysis;

  bool operator==(const JobQuestionResponse&) const = default;
  static JobQuestionResponse fromJson(const engine::JsonReader& in);
};

struct JobQuestion {
  std::string question;
  std::optional<std::string> purpose;
  std::optional<std::string> followUp;
  std::optional<std::string> storeAs;

  bool operator==(const JobQuestion&) const = default;
  static JobQuestion fromJson(const engine::JsonReader& in);
  nlohmann::json toJson() const;
};

struct JobDataField {
  std::string key;
  std::optional<std::string> description;
  std::optional<std::string> type;  // "text", "number", "datetime", "boolean", "enum", "list", ...
  std::optional<std::vector<std::string>> enumValues;
  bool required = false;
  bool askDirectly = false;
  std::optional<ExtractionHints> extractionHints;

  bool operator==(const JobDataField&) const = default;
  static JobDataField fromJson(const engine::JsonReader& in);
  nlohmann::json toJson() const;
};

struct JobOutcome {
  std::string outcome;
  std::optional<std::string> description;
  bool isSuccess = false;
  std::optional<std::string> nextAction;

  bool operator==(const JobOutcome&) const = default;
  static JobOutcome fromJson(const engine::JsonReader& in);
  nlohmann::json toJson() const;
};

struct JobMission {
  std::optional<std::string> objective;
  std::optional<std::string> context;
  std::optional<std::string> tone;
  std::optional<std::string> persona;
  std::optional<TextMap> userInfoToShare;
  std::optional<std::vector<JobDataField>> dataToCollect;
  std::optional<std::vector<JobQuestion>> questions;

  bool operator==(const JobMission&) const = default;
  static JobMission fromJson(const engine::JsonReader& in);
};

struct JobSuccessCriteria {
  std::optional<std::string> primary;
  std::optional<std::vector<std::string>> requiredData;
  std::optional<std::vector<JobOutcome>> possibleOutcomes;

  bool operator==(const JobSuccessCriteria&) const = default;
  static JobSuccessCriteria fromJson(const engine::JsonReader& in);
};

struct JobConstraints {
  std::optional<std::vector<std::string>> doNotShare;
  std::optional<std::vector<std::string>> doNotDiscuss;
  std::optional<std::int64_t> maxDurationSeconds;
  std::optional<VerificationConfig> verificationRequired;

  bool operator==(const JobConstraints&) const = default;
  static JobConstraints fromJson(const engine::JsonReader& in);
  nlohmann::json toJson() const;
};

struct JobRetryPolicy {
  std::optional<std::int64_t> maxRetries;
  std::optional<std::int64_t> retryDelayMinutes;
  std::optional<std::vector<std::string>> retryOn;

  bool operator==(const JobRetryPolicy&) const = default;
  static JobRetryPolicy fromJson(const engine::JsonReader& in);
};

struct JobScheduling {
  std::optional<utils::UtcInstant> startAt;
  std::optional<utils::UtcInstant> endAt;  // "end_at", else "EndBy"
  std::optional<std::string> timezone;
  std::optional<JobRetryPolicy> retryPolicy;
  bool ignoreCallingWindow = false;

  bool operator==(const JobScheduling&) const = default;
  static JobScheduling fromJson(const engine::JsonReader& in);
};

struct JobExecutionConfig {
  std::optional<std::int64_t> maxConcurrent;
  std::optional<std::int64_t> delayBetweenMs;
  std::optional<std::vector<std::string>> stopOnOutcomes;
  std::optional<std::vector<std::string>> continueOnOutcomes;

  bool operator==(const JobExecutionConfig&) const = default;
  static JobExecutionConfig fromJson(const engine::JsonReader& in);
};

// The post-job action records read and write snake_case keys only.
struct WebhookConfig {
  std::optional<std::string> url;
  bool includeTranscript = false;

  bool operator==(const WebhookConfig&) const = default;
  static WebhookConfig fromJson(const engine::JsonReader& in);
  nlohmann::json toJson() const;
};

struct OnEachTargetCompleteActions {
  bool notifyImmediately = false;
  std::optional<std::vector<std::string>> notificationFilter;

  bool operator==(const OnEachTargetCompleteActions&) const = default;
  static OnEachTargetCompleteActions fromJson(const engine::JsonReader& in);
  nlohmann::json toJson() const;
};

struct OnAllCompleteActions {
  bool sendSummaryReport = false;
  std::optional<std::string> reportFormat;
  std::optional<std::string> reportEmail;
  std::optional<WebhookConfig> triggerWebhook;

  bool operator==(const OnAllCompleteActions&) const = default;
  static OnAllCompleteActions fromJson(const engine::JsonReader& in);
  nlohmann::json toJson() const;
};

struct JobPostJobActions {
  std::optional<OnAllCompleteActions> onAllComplete;                // "on_all_complete" only
  std::optional<OnEachTargetCompleteActions> onEachTargetComplete;  // "on_each_target_complete" only
  bool createCalendarEvents = false;

  bool operator==(const JobPostJobActions&) const = default;
  static JobPostJobActions fromJson(const engine::JsonReader& in);
  nlohmann::json toJson() const;
};

}  // namespace velmora
