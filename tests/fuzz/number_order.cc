// Reads the input as the records of a phone-number order: the first line as a journaled NumberOrderRequest,
// the rest as the service's answer about the order of a fixed request (NumberOrderResult).
//
// Properties: each reader either accepts or refuses with its one fixed FormatError (or JsonTypeError for a
// journal entry that is no object), never with a text of the input; a request that was read writes itself
// back to the same request and starting() counts up or refuses at 32; a result that was read is about the
// fixed order, has a status and code that fit, is terminal whenever it is acquired, and its writing laid over
// the answer reads back to the same result.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/models/numbers/number_order_request.h"
#include "clientcore/core/models/numbers/number_order_result.h"
#include "engine/json/bounded_parse.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/json_overlay.h"

using velmora::FormatError;
using velmora::JsonTypeError;
using velmora::NumberOrderRequest;
using velmora::NumberOrderResult;
using velmora::fuzz::require;

namespace {

constexpr int kMaxDepth = 64;

void readRequest(const std::string& line) {
  velmora::engine::BoundedJson<> read = velmora::engine::parseJsonWithin(line, kMaxDepth);
  if (read.outcome != velmora::engine::JsonParseOutcome::parsed) return;
  try {
    const NumberOrderRequest request = NumberOrderRequest::fromJson(read.value);
    require(NumberOrderRequest::fromJson(request.toJson()) == request, "a request reads back to itself");
    try {
      const NumberOrderRequest next = request.starting();
      require(next.same(request) && next.attempts() == request.attempts() + 1, "starting counts one attempt");
    } catch (const FormatError& error) {
      require(request.attempts() == 32 && std::strcmp(error.what(), "Invalid original number order") == 0,
              "only a request of 32 attempts cannot start");
    }
  } catch (const FormatError& error) {
    require(std::strcmp(error.what(), "Invalid original number order") == 0,
            "a request refusal has its text");
  } catch (const JsonTypeError&) {
    require(!read.value.is_object(), "only a journal entry that is no object has the wrong type");
  }
}

void readResult(const std::string& text) {
  velmora::engine::BoundedJson<> read = velmora::engine::parseJsonWithin(text, kMaxDepth);
  if (read.outcome != velmora::engine::JsonParseOutcome::parsed) return;
  static const NumberOrderRequest order = NumberOrderRequest::create(
      "https://api.velmora.test/api/v1", "user_1", "0190a0b2-7c3d-7e4f-8a5b-6c7d8e9f0a1b", "+4930123456", 1);
  try {
    const NumberOrderResult result = NumberOrderResult::fromJson(read.value, order);
    require(result.request() == order, "a result is about the order asked for");
    require(!result.isAcquired() || result.isTerminal(), "an acquired order is settled");
    require(result.status() != "pending" || !result.isTerminal(), "a pending order is not settled");
    require(NumberOrderResult::fromJson(velmora::fuzz::overlay(read.value, result.toJson()), order) == result,
            "a result written back reads back to itself");
  } catch (const FormatError& error) {
    require(std::strcmp(error.what(), "Unverified original number-order result") == 0,
            "a result refusal has its text");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = velmora::fuzz::asText(data, size);
  const std::size_t newline = input.find('\n');
  readRequest(std::string(input.substr(0, newline)));
  if (newline != std::string_view::npos) readResult(std::string(input.substr(newline + 1)));
  return 0;
}
