// Reads the input as the call history of the phone tab: the first line as a page of "/me/call-history", every
// later line as the payload of a "call_ended" event.
//
// Properties: a page either reads whole or is refused with FormatError, never another error; its cursor is
// absent or not empty; every item has a direction and a status; an event either gives one row or is refused
// with FormatError; its row's status is never empty.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/features/phone/records/call_history_item.h"
#include "engine/json/bounded_parse.h"
#include "tests/fuzz/fuzz_input.h"

using velmora::FormatError;
using velmora::fuzz::require;

namespace {

constexpr int kMaxDepth = 64;
const velmora::utils::UtcInstant kNow{std::chrono::seconds(1'800'000'000)};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> lines = velmora::fuzz::splitFields(velmora::fuzz::asText(data, size));
  for (std::size_t line = 0; line < lines.size(); ++line) {
    velmora::engine::BoundedJson<> read = velmora::engine::parseJsonWithin(lines[line], kMaxDepth);
    if (read.outcome != velmora::engine::JsonParseOutcome::parsed) continue;
    try {
      if (line == 0) {
        const auto page = velmora::phone::callHistoryPageFromJson(read.value, kNow);
        require(!page.next || !page.next->empty(), "a cursor is never empty");
        for (const auto& item : page.items)
          require(!item.direction.empty() && !item.status.empty(), "items keep their kind");
      } else {
        const velmora::phone::CallHistoryItem item =
            velmora::phone::callHistoryItemOfEndedCall(read.value, kNow);
        require(!item.status.empty(), "a finished call has a status");
      }
    } catch (const FormatError&) {
    }
  }
  return 0;
}
