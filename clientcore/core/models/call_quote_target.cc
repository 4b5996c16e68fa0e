/*
 * Builds the targets a quote can be asked for and maps each to the service names that may price
 * it. No kind is stored: a job id or a draft text marks a job call, the words "ai" and "recording"
 * in the destination mark those numbers, and anything else is a phone call. A factory that sets
 * other fields therefore also changes what requestedService answers. Equality and the hash work on
 * the same fields.
 */
#include "clientcore/core/models/call_quote_target.h"

#include <utility>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/utils/canonical_json.h"
#include "clientcore/core/utils/utf16_text.h"

namespace velmora {

namespace {

// "+", a first digit 1 to 9, then 6 to 14 more digits.
bool isE164(std::string_view phone) {
  // The size test comes first so that both index reads stay inside the text; 8 to 16 characters
  // are the plus sign and 7 to 15 digits.
  if (phone.size() < 8 || phone.size() > 16 || phone[0] != '+' || phone[1] < '1' || phone[1] > '9') {
    return false;
  }
  for (std::size_t i = 2; i < phone.size(); ++i) {
    if (phone[i] < '0' || phone[i] > '9') return false;
  }
  return true;
}

bool isJobWord(std::string_view id) {
  if (id.empty() || id.size() > 128) return false;
  for (const char c : id) {
    const bool word =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!word) return false;
  }
  return true;
}

}  // namespace

CallQuoteTarget CallQuoteTarget::create(std::string destination, std::string callerId) {
  CallQuoteTarget target;
  target.destination_ = std::move(destination);
  target.callerId_ = std::move(callerId);
  // Checks the members, since the parameters have been moved from by now.
  if (!isE164(target.destination_) || !isE164(target.callerId_))
    throw FormatError("Invalid call quote target");
  return target;
}

CallQuoteTarget CallQuoteTarget::aiNumber() {
  CallQuoteTarget target;
  // Cannot collide with a dialled number, because create accepts only texts that start with "+".
  target.destination_ = "ai";
  return target;
}

CallQuoteTarget CallQuoteTarget::recordingNumber() {
  CallQuoteTarget target;
  target.destination_ = "recording";
  return target;
}

CallQuoteTarget CallQuoteTarget::jobCall(std::int64_t index, std::string jobId, std::string targetId) {
  // Checks the parameters before they are moved into the target.
  if (index < 0 || !isJobWord(jobId) || !isJobWord(targetId)) throw FormatError("Invalid job quote target");
  CallQuoteTarget target;
  target.destination_ = "job_call";
  target.jobId_ = std::move(jobId);
  target.targetId_ = std::move(targetId);
  target.index_ = index;
  return target;
}

CallQuoteTarget CallQuoteTarget::jobDraft(const nlohmann::json& draft) {
  if (!draft.is_object()) throw JsonTypeError("a JSON object");
  std::string text;
  try {
    text = utils::canonicalJson(draft);
  } catch (const ArgumentError&) {
    throw FormatError("Invalid draft quote target");
  }
  // Counts UTF-16 code units, not bytes: "é" takes two bytes in UTF-8 but counts as one. A text
  // without a length is refused too.
  const std::optional<std::size_t> length = utils::utf16Length(text);
  if (!length || *length > kMaxDraftLength) throw FormatError("Invalid draft quote target");
  CallQuoteTarget target;
  target.destination_ = "job_call";
  target.draft_ = std::move(text);
  target.draftTargetIndex_ = 0;
  return target;
}

std::string_view CallQuoteTarget::requestedService() const {
  // Must precede the phone call default, which the destination "job_call" would otherwise reach.
  if (jobId_ || draft_) return "job_call";
  if (destination_ == "ai") return "ai_live";
  if (destination_ == "recording") return "recording";
  return "webrtc_call";
}

bool CallQuoteTarget::acceptsService(std::string_view service) const {
  const std::string_view requested = requestedService();
  // "webrtc_call" is only the name asked for; a quote that carries it as its service is not
  // accepted.
  if (requested == "webrtc_call") return service == "pstn_outbound" || service == "in_app_call";
  return service == requested;
}

}  // namespace velmora

std::size_t std::hash<velmora::CallQuoteTarget>::operator()(
    const velmora::CallQuoteTarget& target) const noexcept {
  std::size_t seed = 0;
  const auto mix = [&seed](std::size_t value) {
    // The shifts make the result depend on order, so swapping destination and caller id normally
    // gives another hash.
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
  };
  const std::hash<std::string> text;
  const std::hash<std::optional<std::string>> optionalText;
  // Covers the seven fields that operator== compares. A field left out of the comparison must not
  // be mixed in, or equal targets could get different hashes.
  mix(text(target.destination()));
  mix(text(target.callerId()));
  mix(optionalText(target.jobId()));
  mix(optionalText(target.targetId()));
  mix(optionalText(target.draft()));
  mix(std::hash<std::optional<std::int64_t>>()(target.draftTargetIndex()));
  mix(std::hash<std::int64_t>()(target.index()));
  return seed;
}
