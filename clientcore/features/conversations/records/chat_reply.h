#pragma once

// ChatReply: the assistant's answer to one message, as POST "/me/chat" returns it: "message" (the reply;
// empty when absent or null, which the chat shows as a failed reply), "chat_id" (the chat the message went
// to; nothing when absent, null or empty), "partial" (true only for the JSON value true: the reply was cut
// short), "stop_reason" (why it ended), and, for a reply paid from a credit reservation, "reservation_id" and
// "billing_status". A text member of another type, or an answer that is no object, fails the reading with
// JsonTypeError.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace velmora::conversations {

struct ChatReply {
  std::string message;
  std::optional<std::string> chatId;
  bool partial = false;
  std::optional<std::string> stopReason;
  std::optional<std::string> reservationId;
  std::optional<std::string> billingStatus;

  static ChatReply fromJson(const nlohmann::json& answer);
  // The reply stopped because the spending limit was reached ("token_budget_exceeded").
  bool reachedSpendingLimit() const;
  bool operator==(const ChatReply&) const = default;
};

}  // namespace velmora::conversations
