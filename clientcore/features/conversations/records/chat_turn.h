#pragma once

// The assistant chat's history as the service pages it: ChatTurn is one exchange (the user's message and
// the assistant's reply), ChatTurnsPage one page of them with the cursor of the next, older page. Both are
// only read from JSON.
//
//   ChatTurn turn = engine::JsonReader(element).get<ChatTurn>();
//   if (turn.partial && turn.stopReason == "token_budget_exceeded") showSpendingLimitNotice();

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/json/json_reader.h"

namespace velmora::conversations {

struct ChatTurn {
  std::string message;  // empty when the member is absent or null
  std::string reply;    // empty when absent or null: the screen shows the message alone
  // True only for the JSON value true: the reply was cut short.
  bool partial = false;
  // Why the reply ended; the screen looks for "token_budget_exceeded" (the spending limit was reached).
  std::optional<std::string> stopReason;

  bool operator==(const ChatTurn&) const = default;

  // Reads "message", "reply", "partial" and "stop_reason"; a text member of another type than text (or null)
  // fails with JsonDecodeError.
  static ChatTurn fromJson(const engine::JsonReader& in);
};

struct ChatTurnsPage {
  std::vector<ChatTurn> turns;  // in the order of the answer
  // The cursor of the next, older page; nullopt when there is none, never the empty text.
  std::optional<std::string> nextCursor;

  bool operator==(const ChatTurnsPage&) const = default;

  // One page as the service answers it: its "turns" (absent or null: none; a value of another type than a
  // list fails with JsonTypeError), elements that are no object passed over, a turn with a member of another
  // type a JsonDecodeError; its "next_cursor" only when that is a non-empty text.
  static ChatTurnsPage fromJson(const nlohmann::json& page);
};

}  // namespace velmora::conversations
