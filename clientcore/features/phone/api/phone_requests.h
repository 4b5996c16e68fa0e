#pragma once

// The phone tab's own requests, on ApiClient's generic operations: the recents' call history, the rate shown
// beside a dialled number, the number the user calls from, and the text messages with their price and
// receipts. Each answer is read into its record; one that is no object fails with JsonTypeError, one whose
// members do not read with the record's FormatError. A phone number or request id in a path is one
// percent-encoded segment (the "+" of an E.164 number goes as "%2B"). `clock` gives the moment that stands
// in for a time the answer leaves out, read when the answer is in.
//
//   engine::Page<CallHistoryItem, std::string> page = co_await getCallHistory(api, cursor, clock);
//   SMSReceipt receipt = co_await sendSMS(api, "Hello", from, requestId, to);

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/api/call_quote_api.h"
#include "clientcore/features/phone/records/call_history_item.h"
#include "clientcore/features/phone/records/sms_records.h"
#include "engine/async/task.h"
#include "engine/state/page.h"

namespace velmora::phone {

// GET "/me/call-history?limit=30", with "cursor" when given: one page read by callHistoryPageFromJson.
engine::Task<engine::Page<CallHistoryItem, std::string>> getCallHistory(std::shared_ptr<ApiClient> api,
                                                                        std::optional<std::string> cursor,
                                                                        WallClock clock);

// GET "/rate?destination=..." (and "source" when given): the credit rate of a call, the answer's number
// "credits". Nothing when there is none and when the request fails in any way: a rate is only shown beside a
// number, so no failure is worth more than showing none. It never throws, unless the awaiting chain itself
// was cancelled.
engine::Task<std::optional<double>> getRate(std::shared_ptr<ApiClient> api, std::string destination,
                                            std::optional<std::string> source = std::nullopt);

// PUT "/me/numbers/{phone}/primary" without a body: the number the service shows as the user's caller id.
// The answer is not read.
engine::Task<void> setPrimaryNumber(std::shared_ptr<ApiClient> api, std::string phone);

// GET "/me/sms": the threads, read by smsConversationsFromJson (newest activity first).
engine::Task<std::vector<SMSConversation>> getSMSConversations(std::shared_ptr<ApiClient> api,
                                                               WallClock clock);
// GET "/me/sms/{peer}?limit=50", with "cursor" when given: one page of the thread, read by
// smsMessagesPageFromJson (oldest first).
engine::Task<SMSMessagesPage> getSMSMessages(std::shared_ptr<ApiClient> api, std::string peer,
                                             std::optional<std::string> cursor, WallClock clock);
// POST "/me/sms" with {"to", "body", "from"} under `requestId` (a new version-4 UUID without one) as
// "Idempotency-Key"; ArgumentError for an id that is not a valid key, before anything is sent. The answer is
// the send's receipt.
engine::Task<SMSReceipt> sendSMS(std::shared_ptr<ApiClient> api, std::string message, std::string from,
                                 std::optional<std::string> requestId, std::string to);
// POST "/me/billing/quote" with {"service": "sms", "from", "to", "text"}: the price of a text. A 402 is an
// answer too: an object with a non-empty "code" is a refusal; anything else must be a current, consistent
// "sms" quote (whole credit amounts that cover the minimum, a price version, an expiry still ahead), else
// FormatError "Unconfirmed SMS quote" (JsonTypeError for an "expires_at" that is not a text).
engine::Task<SMSQuote> getSMSQuote(std::shared_ptr<ApiClient> api, std::string from, std::string text,
                                   std::string to);
// GET "/me/sms/requests/{requestId}": what became of an earlier send, as its receipt.
engine::Task<SMSReceipt> getSMSRequestResult(std::shared_ptr<ApiClient> api, std::string requestId);

}  // namespace velmora::phone
