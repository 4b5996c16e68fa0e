// Reads the input as answers of the assistant chat, one per line: each line as a page of a chat's turns, each
// of its turns (or the line itself, when it is no page) as one turn, and the line as the reply to a message.
//
// Properties: a page fails only with JsonTypeError or with the JSON reader's decode error, a turn only with
// the decode error, a reply only with JsonTypeError; a page that reads holds one turn per object of its list
// and never an empty cursor; a turn and a reply are cut short only when the answer says true; a reply never
// names an empty chat.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/features/conversations/records/chat_reply.h"
#include "clientcore/features/conversations/records/chat_turn.h"
#include "engine/json/json_reader.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/fuzz_json.h"

using nlohmann::json;
using velmora::fuzz::require;

namespace {

bool saysTrue(const json& answer, const char* key) {
  return answer.is_object() && answer.contains(key) && answer.at(key) == json(true);
}

void readTurn(const json& value) {
  try {
    const velmora::conversations::ChatTurn turn =
        velmora::engine::JsonReader(value).get<velmora::conversations::ChatTurn>();
    require(turn.partial == saysTrue(value, "partial"), "a turn is cut short only when it says so");
  } catch (const velmora::engine::JsonDecodeError&) {
  }
}

void readPage(const json& value) {
  try {
    const velmora::conversations::ChatTurnsPage page = velmora::conversations::ChatTurnsPage::fromJson(value);
    require(!page.nextCursor || !page.nextCursor->empty(), "a page's cursor is never empty");
    std::size_t objects = 0;
    if (value.is_object() && value.contains("turns") && value.at("turns").is_array()) {
      for (const json& turn : value.at("turns")) objects += turn.is_object() ? 1 : 0;
    }
    require(page.turns.size() == objects, "one turn per object of the page's list");
  } catch (const velmora::JsonTypeError&) {
  } catch (const velmora::engine::JsonDecodeError&) {
  }
}

void readReply(const json& value) {
  try {
    const velmora::conversations::ChatReply reply = velmora::conversations::ChatReply::fromJson(value);
    require(!reply.chatId || !reply.chatId->empty(), "a reply never names an empty chat");
    require(reply.partial == saysTrue(value, "partial"), "a reply is cut short only when it says so");
    (void)reply.reachedSpendingLimit();
  } catch (const velmora::JsonTypeError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (const std::string& line : velmora::fuzz::splitFields(velmora::fuzz::asText(data, size))) {
    const std::optional<json> value = velmora::fuzz::parseAnswer(line);
    if (!value) continue;
    readPage(*value);
    if (value->is_object() && value->contains("turns") && value->at("turns").is_array()) {
      for (const json& turn : value->at("turns")) readTurn(turn);
    } else {
      readTurn(*value);
    }
    readReply(*value);
  }
  return 0;
}
