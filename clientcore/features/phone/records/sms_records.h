#pragma once

// The text messages of the phone tab: SMSMessage (one text of a thread, the user's own or received) and
// SMSConversation (one thread of the list), read strictly from the service's answers: a member of the wrong
// type, or a time that does not parse, fails the record (FormatError), and a list answer leaves that record
// out; the credit amounts never fail a record, a bad one only counts as absent.
//
// A send is bound to its request id, which the service repeats in every answer about it (an SMSReceipt).
// withReceipt() merges such an answer into the local copy and refuses one that names another message,
// contradicts a final charge or charges past what was authorised; preferKnownReceipt() keeps the stronger of
// two copies of one message, so that no later, weaker answer ("pending") undoes a known outcome
// ("delivered").

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clientcore/core/utils/utc_instant.h"

namespace velmora::phone {

namespace sms_status {
inline constexpr const char* sending = "sending";
inline constexpr const char* pending = "pending";
inline constexpr const char* unknown = "unknown";
inline constexpr const char* sent = "sent";
inline constexpr const char* delivered = "delivered";
inline constexpr const char* failed = "failed";
inline constexpr const char* received = "received";
}  // namespace sms_status

// The service's quote of one text before it is sent (POST "/me/billing/quote"): either a refusal, named by
// its non-empty "code", or the estimate in whole credits ("estimated_credits" rounded, a figure past the
// 64-bit range standing at its end). An answer with neither fails with FormatError("Unconfirmed SMS quote").
struct SMSQuote {
  std::optional<std::string> refusal;
  std::int64_t credits = 0;

  static SMSQuote fromJson(const nlohmann::json& answer);
  bool operator==(const SMSQuote&) const = default;
};

// What became of a send, as the thread screen reports it.
enum class SMSSendOutcome { sent, failed, unknown };

// What the service says about one send: the answer of the send itself, of the check of its request, or the
// body of an error answer that names the request. fromJson refuses a receipt that is no object
// (FormatError "Invalid SMS receipt"), one whose ids, numbers, billing status or "code" are not texts, and
// one whose credit amounts are not whole numbers of at least 0 ("Invalid SMS receipt <key>"); a null member
// counts as absent, and a status that is not a text is no status (the outcome stays unknown).
struct SMSReceipt {
  std::optional<std::string> messageId;
  std::optional<std::string> requestId;
  std::optional<std::string> reservationId;
  std::optional<std::string> from;
  std::optional<std::string> to;
  std::optional<std::string> status;
  std::optional<std::string> billingStatus;
  std::optional<std::int64_t> reservedCredits;
  std::optional<std::int64_t> maximumChargeCredits;
  std::optional<std::int64_t> creditsCharged;

  static SMSReceipt fromJson(const nlohmann::json& json);
  bool operator==(const SMSReceipt&) const = default;
};

struct SMSMessage {
  // A local send's id until the service names the message.
  static constexpr std::string_view kTemporaryPrefix = "temp_";

  std::string messageId;
  std::string conversationPhone;
  std::string direction;
  std::string fromPhone;
  std::string toPhone;
  std::string body;
  std::string status;
  utils::UtcInstant createdAt{};
  std::optional<std::string> requestId;
  std::optional<std::string> reservationId;
  std::optional<std::int64_t> reservedCredits;
  std::optional<std::int64_t> maximumChargeCredits;
  std::optional<std::int64_t> creditsCharged;
  std::optional<std::string> billingStatus;

  static SMSMessage fromJson(const nlohmann::json& json, utils::UtcInstant now);

  bool isOutbound() const { return direction == "outbound"; }
  bool isSending() const { return status == sms_status::sending; }
  bool isUnconfirmed() const { return status == sms_status::unknown || status == sms_status::pending; }
  bool isSent() const { return status == sms_status::sent; }
  bool isDelivered() const { return status == sms_status::delivered; }
  bool isFailed() const { return status == sms_status::failed; }
  bool isTemporary() const { return messageId.starts_with(kTemporaryPrefix); }
  bool isSettledWithCharge() const { return billingStatus == "settled" && creditsCharged.has_value(); }
  // Whether asking the service for the send's receipt can still tell something.
  bool canCheckReceipt() const;
  SMSSendOutcome outcome() const;

  // This message with the receipt `receipt` merged in; FormatError (with the reason) when the receipt is
  // not about this message or contradicts what is known of it.
  SMSMessage withReceipt(const SMSReceipt& receipt) const;
  // The better of this (newer) copy and `held`, the copy already shown.
  SMSMessage preferKnownReceipt(const SMSMessage& held) const;

  bool operator==(const SMSMessage&) const = default;
};

struct SMSConversation {
  std::string phone;
  std::string lastMessage;
  utils::UtcInstant lastMessageAt{};
  std::int64_t unreadCount = 0;

  static SMSConversation fromJson(const nlohmann::json& json, utils::UtcInstant now);
  bool operator==(const SMSConversation&) const = default;
};

// The digits receipts compare numbers by: decimal digits only, "1" put in front of exactly ten.
std::string smsPhoneDigits(std::string_view phone);

// "conversations" of "/me/sms", newest activity first, read up to the page bound (page_reader.h).
// FormatError for an answer or list of another type; a thread that does not read is left out.
std::vector<SMSConversation> smsConversationsFromJson(const nlohmann::json& answer, utils::UtcInstant now);

struct SMSMessagesPage {
  std::vector<SMSMessage> messages;  // oldest first
  std::optional<std::string> nextCursor;
};
// One page of "/me/sms/<phone>": "messages" (newest first as sent; returned oldest first) and
// "next_cursor". FormatError for an answer, list or cursor of another type; a message that does not read is
// left out.
SMSMessagesPage smsMessagesPageFromJson(const nlohmann::json& answer, utils::UtcInstant now);

}  // namespace velmora::phone
