#include "clientcore/features/phone/records/sms_records.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/models/page_reader.h"
#include "engine/json/json_number.h"

namespace velmora::phone {
namespace {

const nlohmann::json* member(const nlohmann::json& json, std::string_view key) {
  const auto found = json.find(key);
  if (found == json.end() || found->is_null()) return nullptr;
  return &*found;
}

std::optional<std::string> optionalText(const nlohmann::json& json, std::string_view key,
                                        std::string_view what) {
  const nlohmann::json* value = member(json, key);
  if (!value) return std::nullopt;
  if (!value->is_string()) throw FormatError(std::string(what) + std::string(key));
  return value->get<std::string>();
}

std::string text(const nlohmann::json& json, std::string_view key, std::string_view what) {
  return optionalText(json, key, what).value_or("");
}

// A credit amount: an integer of at least 0, else absent.
std::optional<std::int64_t> credits(const nlohmann::json& json, std::string_view key) {
  const nlohmann::json* value = member(json, key);
  if (!value || !value->is_number_integer()) return std::nullopt;
  if (value->is_number_unsigned()) {
    const auto amount = value->get<std::uint64_t>();
    if (amount > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
    return static_cast<std::int64_t>(amount);
  }
  const auto amount = value->get<std::int64_t>();
  if (amount < 0) return std::nullopt;
  return amount;
}

utils::UtcInstant time(const nlohmann::json& json, std::string_view key, utils::UtcInstant now,
                       std::string_view what) {
  const nlohmann::json* value = member(json, key);
  if (!value) return now;
  if (!value->is_string()) throw FormatError(std::string(what) + std::string(key));
  const std::optional<utils::UtcInstant> at = utils::parseDateTime(value->get<std::string>());
  if (!at) throw FormatError(std::string(what) + std::string(key));
  return *at;
}

bool isFinal(const std::string& status) {
  return status == sms_status::sent || status == sms_status::delivered || status == sms_status::failed;
}

constexpr std::string_view kInvalidMessage = "Invalid SMS message ";
constexpr std::string_view kInvalidReceipt = "Invalid SMS receipt ";

}  // namespace

std::string smsPhoneDigits(std::string_view phone) {
  std::string digits;
  for (char c : phone)
    if (c >= '0' && c <= '9') digits.push_back(c);
  if (digits.size() == 10) digits.insert(digits.begin(), '1');
  return digits;
}

SMSMessage SMSMessage::fromJson(const nlohmann::json& json, utils::UtcInstant now) {
  if (!json.is_object()) throw FormatError("Invalid SMS message");
  SMSMessage message;
  message.messageId = text(json, "message_id", kInvalidMessage);
  message.conversationPhone = text(json, "conversation_phone", kInvalidMessage);
  message.direction = text(json, "direction", kInvalidMessage);
  message.fromPhone = text(json, "from_phone", kInvalidMessage);
  message.toPhone = text(json, "to_phone", kInvalidMessage);
  message.body = text(json, "body", kInvalidMessage);
  message.status = text(json, "status", kInvalidMessage);
  message.createdAt = time(json, "created_at", now, kInvalidMessage);
  message.requestId = optionalText(json, "request_id", kInvalidMessage);
  message.reservationId = optionalText(json, "reservation_id", kInvalidMessage);
  message.billingStatus = optionalText(json, "billing_status", kInvalidMessage);
  (void)optionalText(json, "code", kInvalidMessage);
  message.reservedCredits = credits(json, "reserved_credits");
  message.maximumChargeCredits = credits(json, "maximum_charge_credits");
  if (message.billingStatus == "settled") message.creditsCharged = credits(json, "credits_charged");
  return message;
}

bool SMSMessage::canCheckReceipt() const {
  if (!requestId || requestId->empty()) return false;
  return isUnconfirmed() || billingStatus == "pending" || (billingStatus == "settled" && !creditsCharged);
}

SMSSendOutcome SMSMessage::outcome() const {
  if (isSent() || isDelivered()) return SMSSendOutcome::sent;
  if (isFailed()) return SMSSendOutcome::failed;
  return SMSSendOutcome::unknown;
}

SMSReceipt SMSReceipt::fromJson(const nlohmann::json& json) {
  if (!json.is_object()) throw FormatError("Invalid SMS receipt");
  SMSReceipt receipt;
  receipt.messageId = optionalText(json, "message_id", kInvalidReceipt);
  receipt.reservationId = optionalText(json, "reservation_id", kInvalidReceipt);
  receipt.requestId = optionalText(json, "request_id", kInvalidReceipt);
  receipt.from = optionalText(json, "from", kInvalidReceipt);
  receipt.to = optionalText(json, "to", kInvalidReceipt);
  receipt.billingStatus = optionalText(json, "billing_status", kInvalidReceipt);
  (void)optionalText(json, "code", kInvalidReceipt);
  if (const nlohmann::json* given = member(json, "status"); given && given->is_string())
    receipt.status = given->get<std::string>();
  const std::array<std::pair<const char*, std::optional<std::int64_t>*>, 3> amounts = {{
      {"reserved_credits", &receipt.reservedCredits},
      {"maximum_charge_credits", &receipt.maximumChargeCredits},
      {"credits_charged", &receipt.creditsCharged},
  }};
  for (const auto& [key, amount] : amounts) {
    if (!member(json, key)) continue;
    *amount = credits(json, key);
    if (!*amount) throw FormatError(std::string(kInvalidReceipt) + key);
  }
  return receipt;
}

SMSMessage SMSMessage::withReceipt(const SMSReceipt& receipt) const {
  if (receipt.requestId && receipt.requestId != requestId) throw FormatError("SMS receipt request mismatch");
  const std::optional<std::string>& id = receipt.messageId;
  const std::optional<std::string>& reservation = receipt.reservationId;
  if (id && id->empty()) throw FormatError("SMS receipt identity mismatch");
  if (id && !isTemporary() && *id != messageId) throw FormatError("SMS receipt identity mismatch");
  if (reservation && reservationId && *reservation != *reservationId)
    throw FormatError("SMS receipt identity mismatch");
  if (receipt.to && smsPhoneDigits(*receipt.to) != smsPhoneDigits(toPhone))
    throw FormatError("SMS receipt identity mismatch");
  if (reservation && (!receipt.requestId || receipt.requestId != requestId))
    throw FormatError("Funded SMS receipt missing request identity");

  std::string status = sms_status::unknown;
  if (const std::optional<std::string>& value = receipt.status;
      value == sms_status::sent || value == sms_status::delivered || value == sms_status::failed ||
      value == sms_status::unknown || value == sms_status::pending)
    status = *value;
  if ((status == sms_status::sent || status == sms_status::delivered) && isTemporary() && !id)
    throw FormatError("SMS acceptance missing message identity");

  const std::optional<std::string> billing = receipt.billingStatus ? receipt.billingStatus : billingStatus;
  const std::optional<std::int64_t> reserved =
      receipt.reservedCredits ? receipt.reservedCredits : reservedCredits;
  const std::optional<std::int64_t> limit =
      receipt.maximumChargeCredits ? receipt.maximumChargeCredits : maximumChargeCredits;
  if (maximumChargeCredits && limit != maximumChargeCredits)
    throw FormatError("Conflicting SMS charge limit");
  std::optional<std::int64_t> charge;
  if (billing == "settled") charge = receipt.creditsCharged ? receipt.creditsCharged : creditsCharged;
  if (charge) {
    const std::optional<std::int64_t> cap = limit ? limit : reserved;
    if (cap && *charge > *cap) throw FormatError("SMS charge exceeds authorization");
  }
  if (isSettledWithCharge()) {
    if (billing != "settled") return *this;
    if (charge == creditsCharged && status == this->status) return *this;
    throw FormatError("Conflicting final SMS receipt");
  }
  if (isFinal(this->status) && (status == sms_status::unknown || status == sms_status::pending))
    status = this->status;

  SMSMessage merged = *this;
  if (id) merged.messageId = *id;
  if (receipt.from) merged.fromPhone = *receipt.from;
  if (reservation) merged.reservationId = reservation;
  merged.status = status;
  merged.billingStatus = billing;
  merged.reservedCredits = reserved;
  merged.maximumChargeCredits = limit;
  merged.creditsCharged = charge;
  return merged;
}

SMSMessage SMSMessage::preferKnownReceipt(const SMSMessage& held) const {
  // One message: the same id, or the same request. A page copy that does not repeat the request id is still
  // the message it names, so it cannot take a known outcome back either.
  const bool same = messageId == held.messageId || (requestId && requestId == held.requestId);
  if (!same) return *this;
  if (held.isSettledWithCharge()) return held;
  if (!isSending() && !isUnconfirmed()) return *this;
  if (isFinal(held.status)) return held;
  return *this;
}

SMSConversation SMSConversation::fromJson(const nlohmann::json& json, utils::UtcInstant now) {
  constexpr std::string_view what = "Invalid SMS conversation ";
  if (!json.is_object()) throw FormatError("Invalid SMS conversation");
  SMSConversation conversation;
  conversation.phone = text(json, "phone", what);
  conversation.lastMessage = text(json, "last_message", what);
  conversation.lastMessageAt = time(json, "last_message_at", now, what);
  (void)optionalText(json, "direction", what);
  if (const nlohmann::json* unread = member(json, "unread_count")) {
    if (!unread->is_number_integer()) throw FormatError(std::string(what) + "unread_count");
    conversation.unreadCount = *engine::saturatedInteger<std::int64_t>(*unread);
  }
  return conversation;
}

std::vector<SMSConversation> smsConversationsFromJson(const nlohmann::json& answer, utils::UtcInstant now) {
  if (!answer.is_object()) throw FormatError("Invalid SMS conversations");
  std::vector<SMSConversation> list;
  if (const nlohmann::json* items = member(answer, "conversations")) {
    if (!items->is_array()) throw FormatError("Invalid SMS conversations");
    list = readPageItems(*items, "sms-conversations", UnreadableItems::skip,
                         [now](const nlohmann::json& item) { return SMSConversation::fromJson(item, now); });
  }
  std::stable_sort(list.begin(), list.end(), [](const SMSConversation& a, const SMSConversation& b) {
    return a.lastMessageAt > b.lastMessageAt;
  });
  return list;
}

SMSMessagesPage smsMessagesPageFromJson(const nlohmann::json& answer, utils::UtcInstant now) {
  if (!answer.is_object()) throw FormatError("Invalid SMS messages");
  SMSMessagesPage page;
  if (const nlohmann::json* items = member(answer, "messages")) {
    if (!items->is_array()) throw FormatError("Invalid SMS messages");
    page.messages =
        readPageItems(*items, "sms-messages", UnreadableItems::skip,
                      [now](const nlohmann::json& item) { return SMSMessage::fromJson(item, now); });
  }
  std::reverse(page.messages.begin(), page.messages.end());
  page.nextCursor = optionalText(answer, "next_cursor", "Invalid SMS messages ");
  return page;
}

SMSQuote SMSQuote::fromJson(const nlohmann::json& answer) {
  SMSQuote quote;
  if (answer.is_object()) {
    const auto code = answer.find("code");
    if (code != answer.end() && code->is_string() && !code->get_ref<const std::string&>().empty()) {
      quote.refusal = code->get<std::string>();
      return quote;
    }
  }
  const auto estimate = answer.is_object() ? answer.find("estimated_credits") : answer.end();
  if (!answer.is_object() || estimate == answer.end() || !estimate->is_number())
    throw FormatError("Unconfirmed SMS quote");
  // Rounded to whole credits; a figure past the 64-bit range stands at its end instead of wrapping.
  quote.credits = *engine::saturatedInteger<std::int64_t>(
      estimate->is_number_float() ? nlohmann::json(std::round(estimate->get<double>())) : *estimate);
  return quote;
}

}  // namespace velmora::phone
