/*
 * Answers the assistant chat's requests from chats held in memory, seeded with one chat of four
 * turns. The handlers share one state object, which they keep alive by capturing its pointer, so a
 * message posted through one shows in the list and pages served by the others. Each handler asks
 * `authorize` first and, when refused, returns with the reply as `authorize` left it. Replies are
 * canned and picked by words in the message.
 */
#include "tests/support/dev_service/dev_chat.h"

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

namespace velmora::testing::dev_chat {
namespace {

using nlohmann::json;
using R = const RecordedRequest&;

// A chat lives in two places, its turns by id and its id in the order list; code that adds or
// removes a chat must change both.
struct Chats {
  // Each chat's turns, oldest first.
  std::map<std::string, std::vector<json>> turns;
  std::vector<std::string> order;  // newest first
  // Replies already given, by their idempotency key: a repeat gets the same answer.
  std::map<std::string, json> replies;
  // Counts the chats made in this run; it does not go down on deletion, so a new id does not
  // repeat an old one.
  int made = 0;
};

json turn(const std::string& message, const std::string& reply) {
  return {{"message", message}, {"reply", reply}};
}

// The match is case-sensitive and the first hit wins: a message with both "meeting" and "email"
// gets the meetings. Other messages are quoted back as an action item.
std::string replyTo(const std::string& message) {
  if (message.find("meeting") != std::string::npos)
    return "You have **two meetings** today:\n\n1. *Design review* at 10:00\n2. *Lunch with Sam* at 12:30\n\n"
           "Want me to add a reminder before the first one?";
  if (message.find("email") != std::string::npos)
    return "Three unread emails:\n\n- **Dr. Ortiz's office** asks you to confirm Tuesday.\n- Your "
           "**Lucca** booking for Saturday is confirmed.\n- A newsletter from "
           "[the farmers market](https://example.com/market).";
  return "Done. I added **\"" + message +
         "\"** to your action items for tomorrow at 9:00.\n\n"
         "You can change the time in `Actions`.";
}

}  // namespace

void registerChatEndpoints(FakeService& service, const std::string& api,
                           std::function<bool(const RecordedRequest&, FakeReply&)> authorize) {
  auto s = std::make_shared<Chats>();
  s->order.push_back("chat-demo");
  s->turns["chat-demo"] = {
      turn("What's on my calendar this week?",
           "This week you have:\n\n- **Tuesday** 09:30, dentist (Dr. Ortiz)\n- **Saturday** farmers market "
           "at 9, "
           "then lunch at Lucca"),
      turn("Remind me to buy flowers on Saturday morning", "Added an action item for Saturday at 8:30."),
      turn("Draft a text to Sam about lunch",
           "Here is a draft:\n\n> Hi Sam, are we still on for lunch at 12:30? I booked Lucca."),
      turn("Send it", "Sent to Sam."),
  };
  service.onGet(api + "/me/chats", [s, authorize](R request, FakeReply& reply) {
    if (!authorize(request, reply)) return;
    json chats = json::array();
    for (const std::string& id : s->order) chats.push_back({{"chat_id", id}});
    reply.json({{"chats", chats}});
  });
  // Two turns a page, newest page first; the cursor is the index where the older page ends.
  service.onGet(api + "/me/chats/:id", [s, authorize](R request, FakeReply& reply) {
    if (!authorize(request, reply)) return;
    const auto found = s->turns.find(request.params.at("id"));
    if (found == s->turns.end()) return void(reply.json({{"code", "CHAT_NOT_FOUND"}}, 404));
    const std::vector<json>& all = found->second;
    std::size_t end = all.size();
    // A cursor counts when it is one to five digits, which keeps std::stoul from throwing;
    // otherwise the newest page is served. One past the end is cut to the number of turns.
    for (const auto& [name, value] : request.query)
      if (name == "cursor" && !value.empty() && value.find_first_not_of("0123456789") == std::string::npos &&
          value.size() < 6)
        end = std::min<std::size_t>(std::stoul(value), all.size());
    // With the four seeded turns, no cursor gives end 4 and begin 2, so turns 2 and 3 and
    // next_cursor "2". That cursor gives turns 0 and 1 and no further cursor.
    const std::size_t begin = end >= 2 ? end - 2 : 0;
    json page = json::array();
    for (std::size_t i = begin; i < end; ++i) page.push_back(all[i]);
    json answer = {{"turns", page}};
    if (begin > 0) answer["next_cursor"] = std::to_string(begin);
    reply.json(answer);
  });
  service.onPost(api + "/me/chat", [s, authorize](R request, FakeReply& reply) {
    if (!authorize(request, reply)) return;
    const std::string key = request.headers.get("Idempotency-Key").value_or("");
    // Checked before anything is changed, so a repeated request adds no second turn. A request
    // without a key is handled as new each time.
    if (const auto done = s->replies.find(key); !key.empty() && done != s->replies.end())
      return void(reply.header("idempotency-replayed", "true").json(done->second));
    const json body = request.json();
    const std::string message = body.value("message", "");
    std::string id = body.value("chat_id", "");
    // An unknown id is refused rather than created; a new chat is made when the id is left out or
    // empty.
    if (!id.empty() && !s->turns.contains(id)) return void(reply.json({{"code", "CHAT_NOT_FOUND"}}, 404));
    if (id.empty()) {
      id = "chat-new-" + std::to_string(++s->made);
      s->order.insert(s->order.begin(), id);
    }
    const std::string text = replyTo(message);
    s->turns[id].push_back(turn(message, text));
    const json answer = {{"message", text},
                         {"chat_id", id},
                         {"partial", false},
                         {"reservation_id", "res-chat-" + std::to_string(s->turns[id].size())},
                         {"billing_status", "settled"}};
    // Stored after the turn was added, so a refused request leaves no answer to replay.
    if (!key.empty()) s->replies[key] = answer;
    reply.json(answer);
  });
  service.onDelete(api + "/me/chats/:id", [s, authorize](R request, FakeReply& reply) {
    if (!authorize(request, reply)) return;
    const std::string id = request.params.at("id");
    // Both places are cleared, and an id that is not there still gets 204.
    s->turns.erase(id);
    std::erase(s->order, id);
    reply.status(204);
  });
}

}  // namespace velmora::testing::dev_chat
