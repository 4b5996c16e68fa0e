/*
 * Answers questions about a raw conversation record: its id, time, title, contact, kind and
 * summary state. Most readers go through textAt, which turns a missing or wrongly typed member
 * into nothing, so they fall back instead of failing; textOr is the one that throws. The functions
 * keep no state and leave the record unchanged, so they can be called in any order.
 */
#include "clientcore/features/conversations/records/conversation_record.h"

#include <algorithm>
#include <cctype>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/utils/text_trim.h"

namespace velmora::conversations {
namespace {

std::string lower(std::string text) {
  // The lambda takes unsigned char because std::tolower is undefined for negative values, which
  // bytes above 127 can be as plain char.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

std::optional<std::string> conversationIdOf(const nlohmann::json& record) {
  if (!record.is_object()) return std::nullopt;
  const auto id = record.find("ConversationId");
  if (id != record.end() && id->is_string() && !id->get_ref<const std::string&>().empty())
    return id->get<std::string>();
  // Reached also when "ConversationId" is empty or no text. An "SK" of "A#B#42" gives "42", one
  // without "#" is used whole, and a number is first written out as JSON text.
  const auto sk = record.find("SK");
  if (sk == record.end()) return std::nullopt;
  const std::string text = sk->is_string() ? sk->get<std::string>() : sk->dump();
  const auto hash = text.rfind('#');
  return hash == std::string::npos ? text : text.substr(hash + 1);
}

std::optional<utils::UtcInstant> conversationCreatedAt(const nlohmann::json& record) {
  const std::optional<std::string> text = textAt(record, "CreatedAt");
  if (!text) return std::nullopt;
  return utils::parseDateTime(*text);
}

std::string textOr(const nlohmann::json& record, std::string_view key, std::string fallback) {
  if (!record.is_object()) return fallback;
  const auto found = record.find(key);
  if (found == record.end() || found->is_null()) return fallback;
  if (!found->is_string()) throw JsonTypeError("\"" + std::string(key) + "\" as a text");
  return found->get<std::string>();
}

std::optional<std::string> textAt(const nlohmann::json& record, std::string_view key) {
  if (!record.is_object()) return std::nullopt;
  const auto found = record.find(key);
  if (found == record.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

// A summary that isn't blank wins over any status, so a record still marked "processing" is ready
// once it has one. That includes kInProgressSummary, which isInProgress tells apart.
ConversationSummaryState conversationSummaryState(const nlohmann::json& record) {
  if (const auto summary = textAt(record, "TranscriptSummary");
      summary && !utils::trimmedCopy(*summary).empty())
    return ConversationSummaryState::ready;
  const std::string status = textAt(record, "processing_status").value_or("");
  if (status == "recording" || status == "processing") return ConversationSummaryState::pending;
  if (status == "incomplete") {
    const std::string reason = textAt(record, "processing_stop_reason").value_or("");
    // An incomplete record with one of these reasons still counts as pending; any other reason, or
    // none, makes the summary unavailable.
    const bool billing = reason == "call_billing_pending" || reason == "live_billing_pending" ||
                         reason == "transcription_billing_pending" || reason == "analysis_saved_unpublished";
    return billing ? ConversationSummaryState::pending : ConversationSummaryState::unavailable;
  }
  return ConversationSummaryState::none;
}

// The order of the tests decides when members disagree: type "pstn" with provider "voicemail" is a
// voicemail, because the provider is tested before the plain call types are reached.
std::optional<ConversationKind> conversationKindOf(const nlohmann::json& record) {
  const std::string type = lower(textAt(record, "conversation_type").value_or(""));
  const std::string provider = lower(textAt(record, "Provider").value_or(""));
  if (type == "voice_notes" || provider == "recording") return ConversationKind::recording;
  if (type == "voice_mail" || provider == "voicemail") return ConversationKind::voicemail;
  if (type == "ai_talk") return ConversationKind::aiAssistant;
  if (type == "job_calls" || provider == "job_call") return ConversationKind::campaignCall;
  if (type == "inbound_ai_answered") return ConversationKind::aiReceptionist;
  // Only the three plain call types go on to "Direction"; any other type, the empty one included,
  // is left to conversationKindForType.
  if (type != "outbound_calls" && type != "inbound_calls" && type != "pstn")
    return conversationKindForType(type);
  const std::string direction = lower(textAt(record, "Direction").value_or(""));
  // Outgoing is tested first, so either sign of it wins: "inbound_calls" with direction "outbound"
  // is an outgoing call. A "pstn" record without a known direction has no kind.
  if (direction == "outbound" || type == "outbound_calls") return ConversationKind::outgoingCall;
  if (direction == "inbound" || type == "inbound_calls") return ConversationKind::incomingCall;
  return std::nullopt;
}

std::string conversationTitle(const nlohmann::json& record) {
  return utils::trimmedCopy(textAt(record, "Title").value_or(""));
}

// Letter case is ignored only for the comparison; the name is returned trimmed but otherwise as
// written.
std::optional<std::string> conversationActor(const nlohmann::json& record) {
  const std::string actor = utils::trimmedCopy(textAt(record, "Actor").value_or(""));
  if (actor.empty() || lower(actor) == "personal") return std::nullopt;
  return actor;
}

// The marker must match exactly, without trimming; a missing summary compares unequal.
bool isInProgress(const nlohmann::json& record) {
  return textAt(record, "TranscriptSummary") == std::string(kInProgressSummary);
}

bool hasFinalTranscript(const nlohmann::json& record) {
  if (!record.is_object()) return false;
  const auto turns = record.find("Transcript");
  return turns != record.end() && turns->is_array() && !turns->empty();
}

}  // namespace velmora::conversations
