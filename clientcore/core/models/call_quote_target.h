#pragma once

// CallQuoteTarget: what a call quote is asked for: a phone call from a caller id to a number, a call to one
// of the user's AI or recording numbers, the call of one target of an existing job, or the first call of a
// job draft that is not created yet. It is the quote's identity: screens drop a quote whose target is no
// longer equal to the current one, and CallQuote::fromJson accepts only the services the target can be
// priced as. Immutable; made only by the factories below, which check what they are given.
//
//   CallQuoteTarget call = CallQuoteTarget::create("+4930123456", "+4915112345678");
//   CallQuoteTarget job = CallQuoteTarget::jobCall(0, jobId, targetId);
//   if (quote.target() != current) ...   // a quote for another target: drop it

#include <cstddef>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

class CallQuoteTarget {
 public:
  // The longest job draft, in UTF-16 code units of its JSON text.
  static constexpr std::size_t kMaxDraftLength = 131072;

  // A phone call: both numbers "+" and 7 to 15 digits, the first not 0; else FormatError "Invalid call quote
  // target".
  static CallQuoteTarget create(std::string destination, std::string callerId);
  // A call to one of the user's AI numbers ("ai") or recording numbers ("recording").
  static CallQuoteTarget aiNumber();
  static CallQuoteTarget recordingNumber();
  // The call of target `targetId` of the existing job `jobId` (each 1 to 128 ASCII letters, digits, "_" or
  // "-"); `index` tells otherwise equal targets apart and is never sent. Else FormatError "Invalid job quote
  // target".
  static CallQuoteTarget jobCall(std::int64_t index, std::string jobId, std::string targetId);
  // The first call of a job draft: `draft` is the job creation body, kept as its canonical JSON text of at
  // most kMaxDraftLength code units. JsonTypeError unless it is an object; FormatError "Invalid draft quote
  // target" when it is longer or has no JSON form.
  static CallQuoteTarget jobDraft(const nlohmann::json& draft);

  // The dialled number, "ai", "recording" or "job_call".
  const std::string& destination() const { return destination_; }
  // The caller id of a phone call; empty otherwise.
  const std::string& callerId() const { return callerId_; }
  const std::optional<std::string>& jobId() const { return jobId_; }
  const std::optional<std::string>& targetId() const { return targetId_; }
  // The draft's JSON text.
  const std::optional<std::string>& draft() const { return draft_; }
  // The draft target whose call is quoted: 0 for every draft.
  const std::optional<std::int64_t>& draftTargetIndex() const { return draftTargetIndex_; }
  std::int64_t index() const { return index_; }

  // "job_call" for a job or draft, "ai_live" for an AI number, "recording" for a recording number,
  // "webrtc_call" for a phone call.
  std::string_view requestedService() const;
  // Whether a quote of `service` prices this target: "pstn_outbound" or "in_app_call" for a phone call (the
  // service decides whether it stays inside the app), otherwise only the requested service itself.
  bool acceptsService(std::string_view service) const;

  bool operator==(const CallQuoteTarget&) const = default;

 private:
  CallQuoteTarget() = default;

  std::string destination_;
  std::string callerId_;
  std::optional<std::string> jobId_;
  std::optional<std::string> targetId_;
  std::optional<std::string> draft_;
  std::optional<std::int64_t> draftTargetIndex_;
  std::int64_t index_ = 0;
};

}  // namespace velmora

template <>
struct std::hash<velmora::CallQuoteTarget> {
  std::size_t operator()(const velmora::CallQuoteTarget& target) const noexcept;
};
