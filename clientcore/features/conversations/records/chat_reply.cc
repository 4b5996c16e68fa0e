/*
 * Turns the service's JSON answer into a ChatReply in one pass and tells whether the spending
 * limit cut it short. Text members go through textMember, so one of a wrong type throws before any
 * reply is returned.
 */
#include "clientcore/features/conversations/records/chat_reply.h"

#include "clientcore/core/errors/contract_errors.h"

namespace velmora::conversations {
namespace {

using nlohmann::json;

// The text at `key`; nothing when absent or null; JsonTypeError for another type.
std::optional<std::string> textMember(const json& answer, const char* key) {
  const auto found = answer.find(key);
  if (found == answer.end() || found->is_null()) return std::nullopt;
  if (!found->is_string()) throw JsonTypeError(std::string("\"") + key + "\" as text");
  return found->get<std::string>();
}

}  // namespace

ChatReply ChatReply::fromJson(const json& answer) {
  if (!answer.is_object()) throw JsonTypeError("a JSON object");
  ChatReply reply;
  reply.message = textMember(answer, "message").value_or("");
  reply.chatId = textMember(answer, "chat_id");
  // After this a set chatId is never empty, so a caller need only ask whether it is set.
  if (reply.chatId && reply.chatId->empty()) reply.chatId.reset();
  const auto partial = answer.find("partial");
  // Compared as JSON values, so 1 or "true" reads as false instead of throwing.
  reply.partial = partial != answer.end() && *partial == json(true);
  reply.stopReason = textMember(answer, "stop_reason");
  reply.reservationId = textMember(answer, "reservation_id");
  reply.billingStatus = textMember(answer, "billing_status");
  return reply;
}

// An unset stopReason compares unequal to the text, so it needs no check first.
bool ChatReply::reachedSpendingLimit() const { return partial && stopReason == "token_budget_exceeded"; }

}  // namespace velmora::conversations
