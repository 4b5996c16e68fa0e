#pragma once

// The demo account's number shop: a searchable stock of numbers in the United States and the United
// Kingdom, the United Kingdom's regulatory requirements (an identity document, an address and a company
// number) whose submission the carrier approves a few seconds after it was sent, and number orders that the
// carrier answers only on their second attempt: the first send of an order ends without an answer, so the
// app keeps it in its recovery panel until "Retry original order" sends it again.
//
//   GET  /me/numbers/available              country, starts_with, ends_with, contains
//   GET  /me/numbers/requirements           country
//   POST /me/numbers/documents              multipart "file"        -> {"document_id"}
//   POST /me/numbers/addresses              the address object      -> {"address_id"}
//   GET  /me/numbers/requirement-groups     country [, request_id]  (documents status, or a submission)
//   POST /me/numbers/requirement-groups     {"country", "values"}   under Idempotency-Key
//   GET  /me/numbers/orders/:id             phone_number
//   POST /me/numbers/order                  {"phone_number"}        under Idempotency-Key

#include <functional>
#include <string>

#include "tests/support/fake_service/fake_service.h"

namespace velmora::testing {

struct DevNumberOrderHooks {
  // True for a full session; otherwise the refusal is already in the reply.
  std::function<bool(const RecordedRequest&, FakeReply&)> authorize;
  // A line for the person running the service.
  std::function<void(const std::string&)> announce;
};

void registerDevNumberOrders(FakeService& service, const std::string& api, DevNumberOrderHooks hooks);

}  // namespace velmora::testing
