#pragma once

// The call quote: the service's statement, before a paid call starts, of what one call to one target will
// cost at most, what the user must hold at least, how long the call may last, which priced parts make up the
// price and until when the statement holds. Screens show it before dialling, before starting a calling job
// and before a job is created. A quote never reserves credits.
//
// CallQuoteTarget is what a quote is asked for (a phone call, a call to one of the user's AI or recording
// numbers, a call of an existing job's target, or of a job draft); screens compare targets to drop a quote
// that arrives for a target that is no longer current. CallQuote is accepted only when every rule of the
// contract holds; a broken rule is a FormatError with a fixed English message. Both are immutable values.
//
//   const CallQuoteTarget target("+4930123456", "+15550100");
//   CallQuote quote = CallQuote::fromJson(body, target, /*insufficient=*/status == 402);
//   show(quote.estimatedCredits(), quote.displaySeconds());

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clientcore/core/utils/utc_instant.h"

namespace velmora {

class CallQuoteTarget {
 public:
  static constexpr const char* kInvalidTarget = "Invalid call quote target";
  static constexpr const char* kInvalidJobTarget = "Invalid job quote target";
  static constexpr const char* kInvalidDraftTarget = "Invalid draft quote target";
  // The longest job draft, in UTF-16 code units of its JSON text.
  static constexpr std::size_t kMaxDraftUnits = 131072;

  // A phone call: both numbers in E.164 form (a plus sign and 7 to 15 digits, the first not 0), else
  // FormatError(kInvalidTarget).
  CallQuoteTarget(std::string destination, std::string callerId);
  // A call to one of the user's AI numbers ("ai") or recording numbers ("recording").
  static const CallQuoteTarget& aiNumber();
  static const CallQuoteTarget& recordingNumber();
  // A call of one target of an existing job; ids of 1 to 128 letters, digits, "_" and "-" and an index from
  // 0, else FormatError(kInvalidJobTarget). The index tells otherwise equal targets apart and is never sent.
  static CallQuoteTarget jobCall(std::int64_t index, std::string jobId, std::string targetId);
  // A call of the first target of a job not created yet: the job creation body, kept as its canonical JSON
  // text (so drafts with the same content are the same target); a draft that is no JSON object or whose text
  // is longer than kMaxDraftUnits is FormatError(kInvalidDraftTarget).
  static CallQuoteTarget jobDraft(const nlohmann::json& draft);

  const std::string& destination() const { return destination_; }
  const std::string& callerId() const { return callerId_; }
  const std::optional<std::string>& jobId() const { return jobId_; }
  const std::optional<std::string>& targetId() const { return targetId_; }
  const std::optional<std::string>& draft() const { return draft_; }
  const std::optional<std::int64_t>& draftTargetIndex() const { return draftTargetIndex_; }
  std::int64_t index() const { return index_; }

  // "job_call" for job targets, "ai_live" for the AI number, "recording" for the recording number, else
  // "webrtc_call".
  std::string_view requestedService() const;
  // Whether a quote of `service` answers this target: for a phone call "pstn_outbound" (the call leaves
  // through the telephone network) or "in_app_call" (it stays inside the app between two users); otherwise
  // only the requested service.
  bool acceptsService(std::string_view service) const;

  bool operator==(const CallQuoteTarget&) const = default;
  std::size_t hash() const;

 private:
  CallQuoteTarget(std::string destination, std::string callerId, std::optional<std::string> jobId,
                  std::optional<std::string> targetId, std::optional<std::string> draft,
                  std::optional<std::int64_t> draftTargetIndex, std::int64_t index);

  std::string destination_;
  std::string callerId_;
  std::optional<std::string> jobId_;
  std::optional<std::string> targetId_;
  std::optional<std::string> draft_;
  std::optional<std::int64_t> draftTargetIndex_;
  std::int64_t index_ = 0;
};

// One priced part of a quote: a name whose kind stands before a colon ("carrier:primary", "openai_live:...")
// and its credits.
class CallQuoteComponent {
 public:
  const std::string& component() const { return component_; }
  std::int64_t credits() const { return credits_; }
  bool operator==(const CallQuoteComponent&) const = default;

 private:
  friend class CallQuote;
  CallQuoteComponent(std::string component, std::int64_t credits)
      : component_(std::move(component)), credits_(credits) {}

  std::string component_;
  std::int64_t credits_ = 0;
};

class CallQuote {
 public:
  static constexpr const char* kInvalid = "Invalid call quote";
  static constexpr const char* kInvalidComponent = "Invalid call quote component";
  static constexpr const char* kComponentOverflow = "Call quote component total overflow";
  static constexpr const char* kUnqualifiedFree = "Unqualified free call quote";
  static constexpr const char* kIncompletePaid = "Incomplete paid call quote";
  static constexpr const char* kUnfundedShared = "Unfunded shared duration";
  static constexpr const char* kMismatchedJobEstimate = "Incomplete or mismatched job estimate";
  // The longest call a quote may cover: 365 days.
  static constexpr std::int64_t kMaxDurationSeconds = 31536000;
  static constexpr std::size_t kMaxComponents = 64;

  // The quote of an answer for `target`; `insufficient` is true for an answer with status 402 (the user's
  // credits do not cover the minimum). Checks every rule in the contract's order and throws the FormatError
  // of the first that fails; a body that is no JSON object throws JsonTypeError. "price_version",
  // "recording_budgeted" and the job estimate's members are checked and not kept.
  static CallQuote fromJson(const nlohmann::json& json, const CallQuoteTarget& target, bool insufficient);
  // What the quote keeps, under the members it was read from ("shared_max_duration_seconds" only for an
  // in-app call); `insufficient` comes from the status and is not written. The members that a quote checks
  // and does not keep are missing, so this is no answer to read again.
  nlohmann::json toJson() const;

  // The quote text rule: a text of 1 to 256 UTF-16 code units without U+0000..U+001F and U+007F. The
  // billing notices apply it to their reason texts too.
  static bool isQuoteTextValue(const nlohmann::json& value);
  static bool isQuoteText(std::string_view text);
  // Whether a component name is that of a live-service part: "^[a-z0-9]+_live:".
  static bool isLiveComponent(std::string_view name);

  const CallQuoteTarget& target() const { return target_; }
  const std::string& service() const { return service_; }
  std::int64_t estimatedCredits() const { return estimatedCredits_; }
  std::int64_t minimumRequiredCredits() const { return minimumRequiredCredits_; }
  std::int64_t maxDurationSeconds() const { return maxDurationSeconds_; }
  std::int64_t sharedMaxDurationSeconds() const { return sharedMaxDurationSeconds_; }
  std::int64_t finalizationCredits() const { return finalizationCredits_; }
  const std::vector<CallQuoteComponent>& components() const { return components_; }
  utils::UtcInstant expiresAt() const { return expiresAt_; }
  bool insufficient() const { return insufficient_; }
  const std::optional<std::string>& recordingUnavailable() const { return recordingUnavailable_; }

  // The user joins an in-app call at no charge.
  bool isFreeParticipant() const { return service_ == "in_app_call" && minimumRequiredCredits_ == 0; }
  // The duration screens show: the shared limit of an in-app call, else the quote's own.
  std::int64_t displaySeconds() const {
    return service_ == "in_app_call" ? sharedMaxDurationSeconds_ : maxDurationSeconds_;
  }

  bool operator==(const CallQuote&) const = default;

 private:
  explicit CallQuote(CallQuoteTarget target) : target_(std::move(target)) {}

  // The steps of fromJson, in order: the service and its amounts (whether the recording is budgeted), the
  // components (their total counted from the finalization credits), what a free or a paid quote must hold,
  // and the estimate of a job's call.
  bool readAmounts(const nlohmann::json& json);
  std::int64_t readComponents(const nlohmann::json& components);
  void checkFunding(bool recordingBudgeted, std::int64_t total) const;
  void checkJobEstimate(const nlohmann::json& json, std::int64_t total) const;

  CallQuoteTarget target_;
  std::string service_;
  std::int64_t estimatedCredits_ = 0;
  std::int64_t minimumRequiredCredits_ = 0;
  std::int64_t maxDurationSeconds_ = 0;
  std::int64_t sharedMaxDurationSeconds_ = 0;
  std::int64_t finalizationCredits_ = 0;
  std::vector<CallQuoteComponent> components_;
  utils::UtcInstant expiresAt_{};
  bool insufficient_ = false;
  std::optional<std::string> recordingUnavailable_;
};

}  // namespace velmora

template <>
struct std::hash<velmora::CallQuoteTarget> {
  std::size_t operator()(const velmora::CallQuoteTarget& target) const { return target.hash(); }
};
