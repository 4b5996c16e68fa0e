/*
 * Turns the service's JSON about text messages into value records and settles how two accounts of
 * one message combine. Messages, receipts, conversations and lists are read inside a contract
 * wrapper, while the quote is checked by hand. A receipt is merged by withReceipt(), which runs
 * its checks first and changes only a copy, so a refused receipt leaves the message as it was.
 * preferKnownReceipt() merges nothing and returns one of two whole copies. No state is kept
 * between calls: the caller passes in the time that stands in for a missing date.
 */
#include "clientcore/features/phone/records/sms_records.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/models/json/json_contract.h"
#include "clientcore/core/models/json/page_reader.h"
#include "engine/json/json_number.h"
#include "engine/json/json_reader.h"

namespace velmora::phone {
namespace {

// A missing member reads as "", so code such as smsPhoneDigits() needs no test for absence.
std::string text(const engine::JsonReader& in, std::string_view key) {
  return in.optionalOr<std::string>(key, "");
}

// A credit amount: an integer of at least 0, else absent.
std::optional<std::int64_t> credits(const engine::JsonReader& in, std::string_view key) {
  const std::optional<engine::JsonReader> found = in.optionalMember(key);
  if (!found) return std::nullopt;
  const nlohmann::json& value = found->raw();
  // A fraction such as 2.5, a quoted "3" and even 3.0 are not integers to the JSON library, so
  // they count as absent.
  if (!value.is_number_integer()) return std::nullopt;
  // is_number_integer() holds for signed and unsigned values alike. The unsigned range reaches
  // past INT64_MAX, so 9223372036854775808 must be dropped before the cast, which could not hold
  // it.
  if (value.is_number_unsigned()) {
    const auto amount = value.get<std::uint64_t>();
    if (amount > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
    return static_cast<std::int64_t>(amount);
  }
  const auto amount = value.get<std::int64_t>();
  if (amount < 0) return std::nullopt;
  return amount;
}

// The instant of a text member; the moment of reading when it is absent, FormatError(`what` and the key)
// when it does not parse.
utils::UtcInstant time(const engine::JsonReader& in, std::string_view key, utils::UtcInstant now,
                       std::string_view what) {
  const std::optional<std::string> value = in.optional<std::string>(key);
  if (!value) return now;
  const std::optional<utils::UtcInstant> at = utils::parseDateTime(*value);
  if (!at) throw FormatError(std::string(what) + std::string(key));
  return *at;
}

// The statuses that an unknown or pending answer cannot replace. They can still replace one
// another, as when sent becomes delivered.
bool isFinal(const std::string& status) {
  return status == sms_status::sent || status == sms_status::delivered || status == sms_status::failed;
}

// Both prefixes end in a space because a key is appended: a bad created_at gives "Invalid SMS
// message created_at".
constexpr std::string_view kInvalidMessage = "Invalid SMS message ";
constexpr std::string_view kInvalidReceipt = "Invalid SMS receipt ";

}  // namespace

// For example "+1 (555) 010-0199" and "555 010 0199" both become "15550100199" and compare equal.
// Other lengths stay as they are, and a text without digits gives "".
std::string smsPhoneDigits(std::string_view phone) {
  std::string digits;
  for (char c : phone)
    if (c >= '0' && c <= '9') digits.push_back(c);
  if (digits.size() == 10) digits.insert(digits.begin(), '1');
  return digits;
}

// "code" is read and dropped: the read matters only because a member of the wrong type fails the
// record.
SMSMessage SMSMessage::fromJson(const nlohmann::json& json, utils::UtcInstant now) {
  return readContractNamingMember("Invalid SMS message", kInvalidMessage, [&] {
    const engine::JsonReader in(json);
    requireJsonObject(in);
    SMSMessage message;
    message.messageId = text(in, "message_id");
    message.conversationPhone = text(in, "conversation_phone");
    message.direction = text(in, "direction");
    message.fromPhone = text(in, "from_phone");
    message.toPhone = text(in, "to_phone");
    message.body = text(in, "body");
    message.status = text(in, "status");
    // The caller's time is used for a whole page, so its undated messages share one instant.
    message.createdAt = time(in, "created_at", now, kInvalidMessage);
    message.requestId = in.optional<std::string>("request_id");
    message.reservationId = in.optional<std::string>("reservation_id");
    message.billingStatus = in.optional<std::string>("billing_status");
    (void)in.optional<std::string>("code");
    message.reservedCredits = credits(in, "reserved_credits");
    message.maximumChargeCredits = credits(in, "maximum_charge_credits");
    // A charge is taken only from settled billing. If it is missing or unusable there,
    // creditsCharged stays empty and canCheckReceipt() still offers a check.
    if (message.billingStatus == "settled") message.creditsCharged = credits(in, "credits_charged");
    return message;
  });
}

bool SMSMessage::canCheckReceipt() const {
  if (!requestId || requestId->empty()) return false;
  // Delivery and billing are judged apart: a delivered text can still be checked while its charge
  // is pending, or when it is settled but the amount is not known.
  return isUnconfirmed() || billingStatus == "pending" || (billingStatus == "settled" && !creditsCharged);
}

// Anything that is neither sent, delivered nor failed is reported as unknown, including a message
// still marked sending.
SMSSendOutcome SMSMessage::outcome() const {
  if (isSent() || isDelivered()) return SMSSendOutcome::sent;
  if (isFailed()) return SMSSendOutcome::failed;
  return SMSSendOutcome::unknown;
}

SMSReceipt SMSReceipt::fromJson(const nlohmann::json& json) {
  return readContractNamingMember("Invalid SMS receipt", kInvalidReceipt, [&] {
    const engine::JsonReader in(json);
    requireJsonObject(in);
    SMSReceipt receipt;
    receipt.messageId = in.optional<std::string>("message_id");
    receipt.reservationId = in.optional<std::string>("reservation_id");
    receipt.requestId = in.optional<std::string>("request_id");
    receipt.from = in.optional<std::string>("from");
    receipt.to = in.optional<std::string>("to");
    receipt.billingStatus = in.optional<std::string>("billing_status");
    (void)in.optional<std::string>("code");
    // A status that is no text is no status the receipt knows.
    if (const std::optional<engine::JsonReader> given = in.optionalMember("status");
        given && given->raw().is_string())
      receipt.status = given->get<std::string>();
    // Points at the fields so that one loop fills all three. Here a bad amount refuses the whole
    // receipt, whereas SMSMessage::fromJson() lets it count as absent.
    const std::array<std::pair<const char*, std::optional<std::int64_t>*>, 3> amounts = {{
        {"reserved_credits", &receipt.reservedCredits},
        {"maximum_charge_credits", &receipt.maximumChargeCredits},
        {"credits_charged", &receipt.creditsCharged},
    }};
    for (const auto& [key, amount] : amounts) {
      if (!in.has(key)) continue;
      *amount = credits(in, key);
      // credits() returns nothing for absent and for bad amounts alike, so has() is asked first.
      // An amount of -1 then fails with "Invalid SMS receipt reserved_credits".
      if (!*amount) throw FormatError(std::string(kInvalidReceipt) + key);
    }
    return receipt;
  });
}

// The order matters: identity is checked first, then the status and amounts are worked out from
// receipt and message together, then a final charge is protected, and only then is the copy
// filled.
SMSMessage SMSMessage::withReceipt(const SMSReceipt& receipt) const {
  // An empty optional differs from any value, so a receipt that names a request is also refused by
  // a message that has none.
  if (receipt.requestId && receipt.requestId != requestId) throw FormatError("SMS receipt request mismatch");
  const std::optional<std::string>& id = receipt.messageId;
  const std::optional<std::string>& reservation = receipt.reservationId;
  if (id && id->empty()) throw FormatError("SMS receipt identity mismatch");
  // A temporary local id is expected to differ, as the receipt is what brings the service's id.
  // Once that is held, another id means another message.
  if (id && !isTemporary() && *id != messageId) throw FormatError("SMS receipt identity mismatch");
  if (reservation && reservationId && *reservation != *reservationId)
    throw FormatError("SMS receipt identity mismatch");
  // Compared by digits, since the same number may be written in different ways.
  if (receipt.to && smsPhoneDigits(*receipt.to) != smsPhoneDigits(toPhone))
    throw FormatError("SMS receipt identity mismatch");
  // A differing request id was already refused above, so what this still catches is a reservation
  // that comes without any request id.
  if (reservation && (!receipt.requestId || receipt.requestId != requestId))
    throw FormatError("Funded SMS receipt missing request identity");

  // No status, or one outside the list below such as "received", leaves the result at unknown.
  std::string status = sms_status::unknown;
  if (const std::optional<std::string>& value = receipt.status;
      value == sms_status::sent || value == sms_status::delivered || value == sms_status::failed ||
      value == sms_status::unknown || value == sms_status::pending)
    status = *value;
  // Without an id the accepted text would keep its temp_ name. A failed one may keep it.
  if ((status == sms_status::sent || status == sms_status::delivered) && isTemporary() && !id)
    throw FormatError("SMS acceptance missing message identity");

  // For billing and amounts the receipt's value wins, and what it leaves out is taken from this
  // message.
  const std::optional<std::string> billing = receipt.billingStatus ? receipt.billingStatus : billingStatus;
  const std::optional<std::int64_t> reserved =
      receipt.reservedCredits ? receipt.reservedCredits : reservedCredits;
  const std::optional<std::int64_t> limit =
      receipt.maximumChargeCredits ? receipt.maximumChargeCredits : maximumChargeCredits;
  // A known limit is fixed: with 5 held, a receipt saying 6 is refused. With none held, 6 is
  // adopted.
  if (maximumChargeCredits && limit != maximumChargeCredits)
    throw FormatError("Conflicting SMS charge limit");
  std::optional<std::int64_t> charge;
  // Under any other billing state the charge stays empty, and the merged copy carries none.
  if (billing == "settled") charge = receipt.creditsCharged ? receipt.creditsCharged : creditsCharged;
  if (charge) {
    // The maximum counts before the reserved amount. With 3 reserved and a maximum of 5 a charge
    // of 4 passes; with only the 3 it is refused. A charge equal to the cap passes.
    const std::optional<std::int64_t> cap = limit ? limit : reserved;
    if (cap && *charge > *cap) throw FormatError("SMS charge exceeds authorization");
  }
  // A settled charge closes the message. A receipt with other billing changes nothing, one with
  // the same charge and status returns the message unchanged, and a different charge or status is
  // a conflict.
  if (isSettledWithCharge()) {
    if (billing != "settled") return *this;
    if (charge == creditsCharged && status == this->status) return *this;
    throw FormatError("Conflicting final SMS receipt");
  }
  // A delivered message that gets a pending receipt stays delivered, while its billing fields are
  // still merged below.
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
  // A settled charge outweighs whatever the newer copy says, so the held copy is returned whole.
  if (held.isSettledWithCharge()) return held;
  // From here the held copy can win only if the newer one is sending, pending or unknown. Held
  // delivered against new pending keeps delivered; held pending against new unknown takes the new
  // copy.
  if (!isSending() && !isUnconfirmed()) return *this;
  if (isFinal(held.status)) return held;
  return *this;
}

SMSConversation SMSConversation::fromJson(const nlohmann::json& json, utils::UtcInstant now) {
  constexpr std::string_view what = "Invalid SMS conversation ";
  return readContractNamingMember("Invalid SMS conversation", what, [&] {
    const engine::JsonReader in(json);
    requireJsonObject(in);
    SMSConversation conversation;
    conversation.phone = text(in, "phone");
    conversation.lastMessage = text(in, "last_message");
    conversation.lastMessageAt = time(in, "last_message_at", now, what);
    (void)in.optional<std::string>("direction");
    // Stricter than the credit amounts: 2.5 fails the conversation instead of counting as absent.
    // A missing count leaves 0.
    if (const std::optional<engine::JsonReader> unread = in.optionalMember("unread_count")) {
      if (!unread->raw().is_number_integer()) unread->fail("expected a whole number");
      conversation.unreadCount = *engine::saturatedInteger<std::int64_t>(unread->raw());
    }
    return conversation;
  });
}

std::vector<SMSConversation> smsConversationsFromJson(const nlohmann::json& answer, utils::UtcInstant now) {
  return readContract("Invalid SMS conversations", [&] {
    const engine::JsonReader in(answer);
    requireJsonObject(in);
    std::vector<SMSConversation> list;
    if (const std::optional<engine::JsonReader> items = in.optionalMember("conversations")) {
      if (!items->isArray()) items->fail("expected a list");
      list =
          readPageItems(items->raw(), "sms-conversations", UnreadableItems::skip,
                        [now](const nlohmann::json& item) { return SMSConversation::fromJson(item, now); });
    }
    // Threads without a time all carry the same `now`, and the stable sort keeps them in the
    // service's order among themselves.
    std::stable_sort(list.begin(), list.end(), [](const SMSConversation& a, const SMSConversation& b) {
      return a.lastMessageAt > b.lastMessageAt;
    });
    return list;
  });
}

SMSMessagesPage smsMessagesPageFromJson(const nlohmann::json& answer, utils::UtcInstant now) {
  return readContractNamingMember("Invalid SMS messages", "Invalid SMS messages ", [&] {
    const engine::JsonReader in(answer);
    requireJsonObject(in);
    SMSMessagesPage page;
    if (const std::optional<engine::JsonReader> items = in.optionalMember("messages")) {
      if (!items->isArray()) throw FormatError("Invalid SMS messages");
      page.messages =
          readPageItems(items->raw(), "sms-messages", UnreadableItems::skip,
                        [now](const nlohmann::json& item) { return SMSMessage::fromJson(item, now); });
    }
    // The thread screen relies on oldest first: it counts its rows back from the end and looks one
    // index lower for the previous day.
    std::reverse(page.messages.begin(), page.messages.end());
    page.nextCursor = in.optional<std::string>("next_cursor");
    return page;
  });
}

SMSQuote SMSQuote::fromJson(const nlohmann::json& answer) {
  SMSQuote quote;
  if (answer.is_object()) {
    const auto code = answer.find("code");
    // A refusal wins even when an estimate is present, and credits then stays 0. An empty code is
    // no refusal, and the estimate decides.
    if (code != answer.end() && code->is_string() && !code->get_ref<const std::string&>().empty()) {
      quote.refusal = code->get<std::string>();
      return quote;
    }
  }
  // An answer that is no object is refused before the iterator is looked at. Halves round away
  // from zero, so 2.5 is quoted as 3 and 2.4 as 2.
  const auto estimate = answer.is_object() ? answer.find("estimated_credits") : answer.end();
  if (!answer.is_object() || estimate == answer.end() || !estimate->is_number())
    throw FormatError("Unconfirmed SMS quote");
  // Rounded to whole credits; a figure past the 64-bit range stands at its end instead of wrapping.
  quote.credits = *engine::saturatedInteger<std::int64_t>(
      estimate->is_number_float() ? nlohmann::json(std::round(estimate->get<double>())) : *estimate);
  return quote;
}

}  // namespace velmora::phone
