/*
 * Serves call history, text threads, send receipts, price quotes and call rates from memory,
 * starting with seeded data. One Phone object holds the state, and the route handlers share it
 * through a shared pointer after passing each request to the authorize hook. A sent text goes into
 * its thread, leaves a receipt under its request id and starts a GLib timer, whose callback adds
 * an answer to the same thread and reports it through the hooks. These answers need a running GLib
 * main loop to arrive.
 */
#include "tests/support/dev_service/dev_phone.h"

#include <glib.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <map>
#include <memory>
#include <vector>

namespace velmora::testing::dev_phone {
namespace {

using R = const RecordedRequest&;

constexpr const char* kOwnNumber = "+13125550147";
constexpr int kPageSize = 30;

// Formats UTC in whole seconds. A negative argument gives a time ahead: -600 yields the moment ten
// minutes from now, which the quote uses as its expiry.
std::string isoAgo(std::chrono::seconds ago) {
  const std::time_t at = std::time(nullptr) - static_cast<std::time_t>(ago.count());
  char text[32];
  std::tm utc{};
  gmtime_r(&at, &utc);
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

std::string query(R request, const std::string& name) {
  for (const auto& [key, value] : request.query)
    if (key == name) return value;
  return {};
}

struct Phone {
  DevPhoneHooks hooks;
  std::vector<nlohmann::json> history;
  std::map<std::string, std::vector<nlohmann::json>> threads;  // by counterpart, oldest first
  std::map<std::string, nlohmann::json> receipts;              // by request id
  // Shared by seeded texts, sent texts and replies, so message ids stay unique within one Phone.
  int nextMessage = 1;
  // The replies on their way; a reply never outlives the phone that sends it.
  std::vector<guint> pendingReplies;

  // Timer callbacks hold a raw pointer to this object, and a copy would also remove the same
  // sources a second time when destroyed.
  Phone(const Phone&) = delete;
  Phone& operator=(const Phone&) = delete;
  ~Phone() {
    // Removing a source also runs its destroy function, which frees the Reply waiting in it.
    for (guint source : pendingReplies) g_source_remove(source);
  }

  Phone() {
    // The call history: 70 calls over the last days, newest first.
    const std::vector<std::pair<const char*, const char*>> people = {
        {"+13125550101", "outbound"}, {"+13125550112", "inbound"},  {"+442079460123", "outbound"},
        {"+13125550134", "inbound"},  {"+13125550186", "outbound"}, {"+16505550199", "inbound"}};
    const std::vector<const char*> statuses = {"completed", "completed", "missed", "completed", "answered"};
    // Contacts repeat every 6 calls and statuses every 5, so the pairing starts over after 30.
    // Each step goes 3 hours 7 minutes further back. For i = 1 the call is inbound, completed, 35
    // + 53 = 88 seconds long and dated 187 minutes ago; for i = 2 the status is missed, so the
    // duration is 0.
    for (int i = 0; i < 70; ++i) {
      const auto& [number, direction] = people[static_cast<std::size_t>(i) % people.size()];
      const bool inbound = std::string(direction) == "inbound";
      const std::string status = statuses[static_cast<std::size_t>(i) % statuses.size()];
      history.push_back({{"call_session_id", "dev-session-" + std::to_string(i + 1)},
                         {"from_phone", inbound ? number : kOwnNumber},
                         {"to_phone", inbound ? kOwnNumber : number},
                         {"direction", direction},
                         {"conversation_type", inbound ? "inbound_call" : "outbound_call"},
                         {"duration_seconds", status == "missed" ? 0 : 35 + (i * 53) % 900},
                         {"status", status},
                         {"created_at", isoAgo(std::chrono::hours(3) * i + std::chrono::minutes(7 * i))}});
    }
    // Appends to the peer's thread, so the calls below must run from oldest to newest for each
    // peer. Fields in extra are merged last and would replace a standard field of the same name.
    const auto message = [this](const std::string& peer, bool outbound, const std::string& body,
                                const std::string& status, std::chrono::seconds ago,
                                nlohmann::json extra = nlohmann::json::object()) {
      nlohmann::json m = {{"message_id", "dev-sms-" + std::to_string(nextMessage++)},
                          {"conversation_phone", peer},
                          {"direction", outbound ? "outbound" : "inbound"},
                          {"from_phone", outbound ? kOwnNumber : peer},
                          {"to_phone", outbound ? peer : kOwnNumber},
                          {"body", body},
                          {"status", status},
                          {"created_at", isoAgo(ago)}};
      m.update(extra);
      threads[peer].push_back(std::move(m));
    };
    using namespace std::chrono_literals;
    message("+13125550134", false, "Hi! Are we still on for Thursday?", "received", 26h);
    message("+13125550134", true, "Yes, 10am at the office works.", "delivered", 25h,
            {{"billing_status", "settled"}, {"credits_charged", 1}, {"maximum_charge_credits", 2}});
    message("+13125550134", false, "Perfect, see you then.", "received", 3h);
    message("+13125550134", true, "I'll bring the contract drafts.", "pending", 20min,
            {{"request_id", "dev-request-pending"}, {"billing_status", "pending"}, {"reserved_credits", 2}});
    message("+16505550199", true, "Your table for four is confirmed.", "failed", 50h);
    message("+16505550199", false, "Can we move it to 8pm?", "received", 49h);
    message("+442079460123", false, "Thanks for the call earlier.", "received", 5h);
    // The id dev-sms-4 is the pending text above, the fourth one seeded; adding a seed before it
    // shifts the number and breaks this link. Its thread entry keeps saying pending, while a
    // lookup by request id reports it delivered and settled at 1 credit.
    receipts["dev-request-pending"] = {
        {"request_id", "dev-request-pending"}, {"message_id", "dev-sms-4"}, {"status", "delivered"},
        {"billing_status", "settled"},         {"credits_charged", 1},      {"to", "+13125550134"}};
  }

  nlohmann::json conversations() const {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& [peer, messages] : threads) {
      if (messages.empty()) continue;
      const nlohmann::json& last = messages.back();
      // Only this one peer can show an unread text, and just while the thread's last message is
      // inbound; a text sent to it brings the count to 0 until the reply arrives.
      const int unread = last.at("direction") == "inbound" && peer == "+442079460123" ? 1 : 0;
      list.push_back({{"phone", peer},
                      {"last_message", last.at("body")},
                      {"last_message_at", last.at("created_at")},
                      {"unread_count", unread},
                      {"direction", last.at("direction")}});
    }
    return {{"conversations", list}};
  }

  nlohmann::json page(const std::string& peer, const std::string& cursor) const {
    const auto found = threads.find(peer);
    nlohmann::json messages = nlohmann::json::array();
    if (found == threads.end()) return {{"messages", messages}, {"next_cursor", nullptr}};
    // Newest first, 50 a page.
    const std::vector<nlohmann::json>& all = found->second;
    const std::size_t skip = cursor.empty() ? 0 : static_cast<std::size_t>(std::stoul(cursor));
    // Storage is oldest first, so the index is counted from the end. With 120 messages and cursor
    // 50, i runs from 50 to 99, which reads entries 69 down to 20, and the next cursor is 100.
    for (std::size_t i = skip; i < all.size() && i < skip + 50; ++i)
      messages.push_back(all[all.size() - 1 - i]);
    const bool more = skip + 50 < all.size();
    return {{"messages", messages},
            {"next_cursor", more ? nlohmann::json(std::to_string(skip + 50)) : nlohmann::json()}};
  }

  void sent(R request, FakeReply& reply) {
    const nlohmann::json body = request.json();
    const std::string to = body.value("to", "");
    const std::string text = body.value("body", "");
    const std::string requestId = request.headers.get("Idempotency-Key").value_or("");
    if (to.empty() || text.empty() || requestId.empty()) {
      reply.json({{"detail", "to, body and an Idempotency-Key are needed"}}, 422);
      return;
    }
    // A repeated key sends nothing new and starts no second reply. It gets the stored receipt, so
    // it reads delivered with 1 credit charged where the first answer read sent with 2 reserved.
    if (const auto again = receipts.find(requestId); again != receipts.end()) {
      reply.json(again->second);
      return;
    }
    const std::string id = "dev-sms-" + std::to_string(nextMessage++);
    nlohmann::json receipt = {{"request_id", requestId},
                              {"message_id", id},
                              {"status", "sent"},
                              {"billing_status", "pending"},
                              {"reserved_credits", 2},
                              {"maximum_charge_credits", 2},
                              {"reservation_id", "dev-reservation-" + id},
                              {"to", to},
                              {"from", body.value("from", kOwnNumber)}};
    threads[to].push_back({{"message_id", id},
                           {"conversation_phone", to},
                           {"direction", "outbound"},
                           {"from_phone", kOwnNumber},
                           {"to_phone", to},
                           {"body", text},
                           {"status", "sent"},
                           {"created_at", isoAgo(std::chrono::seconds(0))},
                           {"request_id", requestId},
                           {"billing_status", "pending"}});
    // The stored outcome is already the final one, ahead of the answer below, so the first lookup
    // by request id finds the text settled.
    receipts[requestId] = {{"request_id", requestId},
                           {"message_id", id},
                           {"status", "delivered"},
                           {"billing_status", "settled"},
                           {"credits_charged", 1},
                           {"to", to},
                           {"reservation_id", "dev-reservation-" + id}};
    reply.json(receipt);
    if (hooks.announce) hooks.announce("Text " + id + " to " + to + " sent; the reply follows in 4 s");
    replyLater(to, text);
  }

  void replyLater(const std::string& peer, const std::string& text) {
    struct Reply {
      Phone* phone;
      std::string peer;
      std::string text;
      guint source;
    };
    // GLib owns this object once the timer is set: the destroy function at the end of the call
    // deletes it, whether the callback has run or the source was removed early.
    auto* later = new Reply{this, peer, text, 0};
    later->source = g_timeout_add_seconds_full(
        G_PRIORITY_DEFAULT, 4,
        [](gpointer data) -> gboolean {
          auto* r = static_cast<Reply*>(data);
          Phone& p = *r->phone;
          // Taken off the list first, because this source ends on return and the destructor must
          // not remove an id that is no longer in use.
          std::erase(p.pendingReplies, r->source);
          const std::string id = "dev-sms-" + std::to_string(p.nextMessage++);
          const std::string body = "Got it: \"" + r->text.substr(0, 40) + "\"";
          p.threads[r->peer].push_back({{"message_id", id},
                                        {"conversation_phone", r->peer},
                                        {"direction", "inbound"},
                                        {"from_phone", r->peer},
                                        {"to_phone", kOwnNumber},
                                        {"body", body},
                                        {"status", "received"},
                                        {"created_at", isoAgo(std::chrono::seconds(0))}});
          // The message is stored before the event goes out, so a client that fetches the thread
          // on the event finds it there. Both send and announce may be unset.
          if (p.hooks.send)
            p.hooks.send("sms_received", {{"message_id", id},
                                          {"from", r->peer},
                                          {"to", kOwnNumber},
                                          {"text", body},
                                          {"direction", "inbound"}});
          if (p.hooks.announce) p.hooks.announce("Text reply " + id + " from " + r->peer);
          return G_SOURCE_REMOVE;
        },
        later, [](gpointer data) { delete static_cast<Reply*>(data); });
    pendingReplies.push_back(later->source);
  }
};

}  // namespace

void registerPhoneEndpoints(FakeService& service, const std::string& api, DevPhoneHooks hooks) {
  auto phone = std::make_shared<Phone>();
  phone->hooks = std::move(hooks);
  service.onGet(api + "/me/call-history", [phone](R request, FakeReply& reply) {
    // authorize is called without a check for an empty function, so it has to be set. When it
    // returns false it has already filled the reply.
    if (!phone->hooks.authorize(request, reply)) return;
    const std::string cursor = query(request, "cursor");
    const std::size_t from = cursor.empty() ? 0 : static_cast<std::size_t>(std::stoul(cursor));
    nlohmann::json items = nlohmann::json::array();
    for (std::size_t i = from; i < phone->history.size() && i < from + kPageSize; ++i)
      items.push_back(phone->history[i]);
    nlohmann::json page = {{"items", items}};
    // Left out on the last page, unlike the null next_cursor of a text thread. The 70 calls come
    // as 30, 30 and 10, with cursors 30 and 60.
    if (from + kPageSize < phone->history.size()) page["nextCursor"] = std::to_string(from + kPageSize);
    reply.json(page);
  });
  service.onGet(api + "/me/sms", [phone](R request, FakeReply& reply) {
    if (phone->hooks.authorize(request, reply)) reply.json(phone->conversations());
  });
  service.onGet(api + "/me/sms/:phone", [phone](R request, FakeReply& reply) {
    if (phone->hooks.authorize(request, reply))
      reply.json(phone->page(request.params.at("phone"), query(request, "cursor")));
  });
  service.onPost(api + "/me/sms", [phone](R request, FakeReply& reply) {
    if (phone->hooks.authorize(request, reply)) phone->sent(request, reply);
  });
  service.onGet(api + "/me/sms/requests/:id", [phone](R request, FakeReply& reply) {
    if (!phone->hooks.authorize(request, reply)) return;
    const auto found = phone->receipts.find(request.params.at("id"));
    if (found == phone->receipts.end()) {
      reply.json({{"detail", "No such request"}}, 404);
      return;
    }
    reply.json(found->second);
  });
  service.onPost(api + "/me/billing/quote", [phone](R request, FakeReply& reply) {
    if (!phone->hooks.authorize(request, reply)) return;
    const nlohmann::json body = request.json();
    if (body.value("service", "") != "sms") {
      reply.json({{"detail", "Only texts are quoted here"}}, 422);
      return;
    }
    const std::string text = body.value("text", "");
    const int segments = 1 + static_cast<int>(text.size() / 160);
    reply.json({{"service", "sms"},
                {"estimated_credits", segments},
                {"minimum_required_credits", segments},
                {"price_version", "dev-2026-12"},
                {"expires_at", isoAgo(std::chrono::seconds(-600))}});
  });
  service.onGet(api + "/rate", [phone](R request, FakeReply& reply) {
    if (!phone->hooks.authorize(request, reply)) return;
    const std::string destination = query(request, "destination");
    // The prefix is compared without a plus sign: 442079460123 costs 3, and other destinations, an
    // absent one included, cost 2.
    reply.json({{"credits", destination.starts_with("44") ? 3 : 2}});
  });
}

}  // namespace velmora::testing::dev_phone
