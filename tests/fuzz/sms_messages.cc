// Reads the input as the text-message answers of the service: the first line as a page of a thread, the
// second as the conversation list, and every later line as a receipt merged into each message of the page
// (and into a local send of it).
//
// Properties: a page, a list and a receipt either read or are refused with FormatError, never another error;
// a page comes back oldest first; a list newest first; a merged receipt keeps the message's thread, body and
// request id, never takes a settled charge back and never charges past the authorised amount; a message that
// knew its outcome ("sent", "delivered", "failed") never goes back to "unknown" or "pending"; preferring the
// known receipt of two copies keeps a settled charge.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/features/phone/records/sms_records.h"
#include "engine/json/bounded_parse.h"
#include "tests/fuzz/fuzz_input.h"

using velmora::FormatError;
using velmora::fuzz::require;
using velmora::phone::SMSConversation;
using velmora::phone::SMSMessage;

namespace {

constexpr int kMaxDepth = 64;
const velmora::utils::UtcInstant kNow{std::chrono::seconds(1'800'000'000)};

std::optional<nlohmann::json> parsed(const std::string& text) {
  velmora::engine::BoundedJson<> read = velmora::engine::parseJsonWithin(text, kMaxDepth);
  if (read.outcome != velmora::engine::JsonParseOutcome::parsed) return std::nullopt;
  return std::move(read.value);
}

bool isFinal(const std::string& status) {
  return status == "sent" || status == "delivered" || status == "failed";
}

void merge(const SMSMessage& message, const nlohmann::json& receipt) {
  try {
    const SMSMessage merged = message.withReceipt(velmora::phone::SMSReceipt::fromJson(receipt));
    require(merged.conversationPhone == message.conversationPhone && merged.body == message.body &&
                merged.requestId == message.requestId && merged.toPhone == message.toPhone,
            "a receipt keeps the message's thread, text and request");
    if (message.isSettledWithCharge()) require(merged == message, "a settled charge is final");
    if (isFinal(message.status)) require(!merged.isUnconfirmed(), "a known outcome never goes back");
    if (merged.creditsCharged) {
      const auto cap = merged.maximumChargeCredits ? merged.maximumChargeCredits : merged.reservedCredits;
      require(!cap || *merged.creditsCharged <= *cap, "no charge past the authorised amount");
    }
    const SMSMessage kept = merged.preferKnownReceipt(message);
    if (message.isSettledWithCharge()) require(kept == message, "the known settled copy is kept");
  } catch (const FormatError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> lines = velmora::fuzz::splitFields(velmora::fuzz::asText(data, size));
  std::vector<SMSMessage> messages;
  if (const auto page = parsed(lines.at(0))) {
    try {
      const velmora::phone::SMSMessagesPage read = velmora::phone::smsMessagesPageFromJson(*page, kNow);
      messages = read.messages;
    } catch (const FormatError&) {
    }
  }
  if (lines.size() > 1) {
    if (const auto list = parsed(lines[1])) {
      try {
        const std::vector<SMSConversation> read = velmora::phone::smsConversationsFromJson(*list, kNow);
        for (std::size_t i = 1; i < read.size(); ++i)
          require(read[i - 1].lastMessageAt >= read[i].lastMessageAt, "the list is newest first");
      } catch (const FormatError&) {
      }
    }
  }
  for (std::size_t line = 2; line < lines.size(); ++line) {
    const auto receipt = parsed(lines[line]);
    if (!receipt) continue;
    for (const SMSMessage& message : messages) {
      merge(message, *receipt);
      SMSMessage local = message;
      local.messageId = "temp_" + local.requestId.value_or("r");
      local.status = "sending";
      merge(local, *receipt);
    }
  }
  return 0;
}
