/*
 * Simulates a shop for phone numbers: search, regulatory submissions and orders, all kept in
 * memory. The route handlers share one State object, and each lets the authorize hook decide
 * before it does any work. A submission stores only its country and the moment it was sent, and
 * its status is worked out from the clock whenever it is read. An order is counted by its request
 * id: the first post fails with 504, and a later one under the same id acquires the number, which
 * the order status route can then find.
 */
#include "tests/support/dev_service/dev_number_orders.h"

#include <glib.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

namespace velmora::testing {
namespace {

using nlohmann::json;

// How long the carrier takes to approve documents.
constexpr std::chrono::seconds kReviewTime{6};

// Holds no status: group() derives it from sentAt. A steady clock is used so that a change of the
// system time cannot shorten or lengthen the review.
struct Submission {
  std::string country;
  std::chrono::steady_clock::time_point sentAt;
};

// Lives as long as the registered handlers, which hold it through a shared_ptr. Nothing is written
// to disk, so a new registration starts with no orders or submissions.
struct State {
  DevNumberOrderHooks hooks;
  // Orders by request id: how often each was posted, and the number once acquired.
  std::map<std::string, int> orderPosts;
  // Filled from an order's second post on. An id that is in orderPosts but not here is an order
  // whose answer was lost, and the status route reports it as not found.
  std::map<std::string, std::string> acquired;
  // Keyed by the Idempotency-Key of the post that created the submission; the status and cancel
  // routes look it up by that same id.
  std::map<std::string, Submission> submissions;
  int documents = 0;
  int addresses = 0;
};

// The first parameter of that name wins. An absent parameter and an empty one both give "", which
// the search takes as no filter.
std::string queried(const RecordedRequest& request, const std::string& name) {
  for (const auto& [key, value] : request.query) {
    if (key == name) return value;
  }
  return "";
}

// GLib returns a new date for the sum and a newly allocated string for the text, so all three
// results have to be released. The text is copied into out before g_free. An offset of zero gives
// the current time.
std::string isoIn(std::chrono::seconds offset) {
  GDateTime* now = g_date_time_new_now_utc();
  GDateTime* then = g_date_time_add_seconds(now, static_cast<gdouble>(offset.count()));
  gchar* text = g_date_time_format(then, "%Y-%m-%dT%H:%M:%SZ");
  std::string out = text;
  g_free(text);
  g_date_time_unref(then);
  g_date_time_unref(now);
  return out;
}

// Built anew for each search and independent of the orders, so an acquired number stays in the
// results and tests can rely on fixed counts.
json inventory() {
  json numbers = json::array();
  const struct {
    const char* number;
    const char* country;
    const char* region;
    const char* city;
    bool sms;
  } stock[] = {
      {"+14155550123", "US", "CA", "San Francisco", true},
      {"+14155550188", "US", "CA", "San Francisco", true},
      {"+12125550142", "US", "NY", "New York", true},
      {"+13125550199", "US", "IL", "Chicago", false},
      {"+16175550111", "US", "MA", "Boston", true},
      {"+442071838750", "GB", "England", "London", true},
      {"+442071838888", "GB", "England", "London", false},
      {"+441614960123", "GB", "England", "Manchester", true},
  };
  for (const auto& n : stock) {
    numbers.push_back({{"phone_number", n.number},
                       {"country", n.country},
                       {"region", n.region},
                       {"city", n.city},
                       {"phone_number_type", "local"},
                       {"features", {{"sms", n.sms}, {"voice", true}}}});
  }
  return numbers;
}

// The digits after the country code.
std::string nationalDigits(const std::string& number, const std::string& country) {
  // Drops "+1" or "+44": +14155550123 becomes 4155550123 and +442071838750 becomes 2071838750.
  // Every country but US is taken to have a two-digit code, so stock from a country with another
  // code length needs a change here.
  return number.substr(country == "US" ? 2 : 3);
}

// A country without requirements gets an empty list and not an absent key, so a reader can iterate
// over it either way.
json requirements(const std::string& country) {
  if (country != "GB") return {{"requirements", json::array()}};
  return {{"requirements",
           {{{"id", "rq_identity"},
             {"name", "Proof of identity"},
             {"description", "A passport or national identity card."},
             {"field_type", "document"}},
            {{"id", "rq_address"},
             {"name", "Business address"},
             {"description", "Where the number will be used."},
             {"field_type", "address_id"}},
            {{"id", "rq_company"},
             {"name", "Company number"},
             {"description", "As registered with Companies House."},
             {"example", "01234567"},
             {"field_type", "text"},
             {"acceptance_criteria", {{"regex", "^[0-9]{8}$"}, {"min_length", 8}, {"max_length", 8}}}}}}};
}

// Adds what the protocol routes have in common: the version header and the Idempotency-Key of this
// very request, sent back unchanged, or empty if there was none. Refusals for unknown ids pass
// through here too, but the 504 of a first order does not.
void protocolAnswer(FakeReply& reply, const RecordedRequest& request, const char* header, const char* version,
                    const json& body, int status) {
  reply.json(body, status);
  reply.header(header, version);
  reply.header("Idempotency-Key", request.headers.get("Idempotency-Key").value_or(""));
}

constexpr const char* kOrderProtocol = "X-Number-Order-Protocol";
constexpr const char* kRegulatoryProtocol = "X-Regulatory-Submission-Protocol";

json orderResult(const std::string& id, const std::string& phone, int serial) {
  char purchase[40];
  // The serial is padded to twelve digits, so 1 gives a last group of 000000000001. That makes 36
  // characters and a terminator, which fit the 40 bytes.
  std::snprintf(purchase, sizeof purchase, "0190a0b2-7c3d-7e4f-9a5b-%012d", serial);
  return {{"request_id", id},
          {"phone_number", phone},
          {"purchase_id", purchase},
          {"status", "acquired"},
          {"code", ""},
          {"start_before", isoIn(std::chrono::hours(24))},
          {"replayed", false}};
}

// Before kReviewTime has passed the submission reads accepted/unknown, and from exactly six
// seconds on completed/approved. No timer runs; the change shows at the next read.
json group(const std::string& id, const Submission& submission) {
  const bool decided = std::chrono::steady_clock::now() - submission.sentAt >= kReviewTime;
  json body{{"request_id", id},
            {"country", submission.country},
            {"phone_number_type", "local"},
            {"operation", decided ? "completed" : "accepted"},
            {"status", decided ? "approved" : "unknown"}};
  if (decided) body["updated_at"] = isoIn(std::chrono::seconds(0));
  return body;
}

}  // namespace

// The hooks move into the shared state, and each handler captures the pointer by value, so the
// state outlives this call.
void registerDevNumberOrders(FakeService& service, const std::string& api, DevNumberOrderHooks hooks) {
  auto s = std::make_shared<State>();
  s->hooks = std::move(hooks);
  using R = const RecordedRequest&;

  service.onGet(api + "/me/numbers/available", [s](R request, FakeReply& reply) {
    if (!s->hooks.authorize(request, reply)) return;
    const std::string country = queried(request, "country");
    json found = json::array();
    for (const json& number : inventory()) {
      // A search without a country matches no stock and ends in an empty list with total 0, not in
      // an error.
      if (number["country"] != country) continue;
      const std::string digits = nationalDigits(number["phone_number"], country);
      const std::string starts = queried(request, "starts_with");
      const std::string ends = queried(request, "ends_with");
      const std::string contains = queried(request, "contains");
      // The filters add up: a number has to pass each one that is given. rfind with position 0 can
      // match only at the start, which makes it a prefix test.
      if (!starts.empty() && digits.rfind(starts, 0) != 0) continue;
      // The length is compared first because the subtraction is unsigned: a suffix longer than the
      // digits would wrap around to a huge position and make compare throw std::out_of_range.
      if (!ends.empty() && (ends.size() > digits.size() ||
                            digits.compare(digits.size() - ends.size(), ends.size(), ends) != 0))
        continue;
      if (!contains.empty() && digits.find(contains) == std::string::npos) continue;
      found.push_back(number);
    }
    reply.json({{"numbers", found},
                {"total", found.size()},
                {"requires_documents", country == "GB"},
                {"documents_status", ""}});
  });

  service.onGet(api + "/me/numbers/requirements", [s](R request, FakeReply& reply) {
    if (s->hooks.authorize(request, reply)) reply.json(requirements(queried(request, "country")));
  });
  service.onPost(api + "/me/numbers/documents", [s](R request, FakeReply& reply) {
    if (!s->hooks.authorize(request, reply)) return;
    // Counted up before use, so the first id is doc_demo_1. The upload itself is not looked at.
    const std::string id = "doc_demo_" + std::to_string(++s->documents);
    s->hooks.announce("Regulatory document " + id + " stored");
    reply.json({{"document_id", id}}, 201);
  });
  service.onPost(api + "/me/numbers/addresses", [s](R request, FakeReply& reply) {
    if (!s->hooks.authorize(request, reply)) return;
    reply.json({{"address_id", "addr_demo_" + std::to_string(++s->addresses)}}, 201);
  });

  service.onGet(api + "/me/numbers/requirement-groups", [s](R request, FakeReply& reply) {
    if (!s->hooks.authorize(request, reply)) return;
    const std::string id = queried(request, "request_id");
    const std::string country = queried(request, "country");
    if (id.empty()) {
      // The account's documents status for the country.
      std::string status;
      // With several submissions for the country the last in key order decides, which for
      // time-ordered ids such as UUIDv7 is the newest. Without any, the status stays empty.
      for (const auto& [key, submission] : s->submissions) {
        if (submission.country == country)
          status = group(key, submission)["status"] == "approved" ? "approved" : "pending-approval";
      }
      reply.json({{"status", status}});
      return;
    }
    const auto found = s->submissions.find(id);
    if (found == s->submissions.end()) {
      protocolAnswer(reply, request, kRegulatoryProtocol, "journal-v1",
                     {{"code", "regulatory_submission_not_found"}}, 404);
      return;
    }
    // Evaluated once, so that the body and the HTTP code agree even if the review time runs out
    // while the request is being answered.
    const json body = group(id, found->second);
    protocolAnswer(reply, request, kRegulatoryProtocol, "journal-v1", body,
                   body["operation"] == "completed" ? 200 : 202);
  });
  service.onPost(api + "/me/numbers/requirement-groups", [s](R request, FakeReply& reply) {
    if (!s->hooks.authorize(request, reply)) return;
    const std::string id = request.headers.get("Idempotency-Key").value_or("");
    const json parsed = request.json();
    // value() throws on anything but an object, so another kind of body is treated as an empty
    // object.
    const json body = parsed.is_object() ? parsed : json::object();
    auto found = s->submissions.find(id);
    // Only the first post under an id stores and announces anything. A repeat keeps the original
    // country and sentAt, so sending again does not restart the review.
    if (found == s->submissions.end()) {
      found =
          s->submissions.emplace(id, Submission{body.value("country", ""), std::chrono::steady_clock::now()})
              .first;
      s->hooks.announce("Documents for " + found->second.country + " sent for review; approved in " +
                        std::to_string(kReviewTime.count()) + " s");
    }
    protocolAnswer(reply, request, kRegulatoryProtocol, "journal-v1", group(id, found->second), 202);
  });
  // A group this service never received has nothing to cancel; one it has is past cancelling (accepted at
  // once) and is answered as it stands.
  service.onPost(api + "/me/numbers/requirement-groups/:id/cancel", [s](R request, FakeReply& reply) {
    if (!s->hooks.authorize(request, reply)) return;
    const auto found = s->submissions.find(request.params.at("id"));
    if (found == s->submissions.end()) {
      protocolAnswer(reply, request, kRegulatoryProtocol, "journal-v1",
                     {{"code", "regulatory_submission_not_found"}}, 404);
      return;
    }
    // The entry is left in place: a cancel changes nothing about the submission, and its review
    // goes on.
    const json body = group(found->first, found->second);
    protocolAnswer(reply, request, kRegulatoryProtocol, "journal-v1", body,
                   body["operation"] == "completed" ? 200 : 202);
  });

  service.onGet(api + "/me/numbers/orders/:id", [s](R request, FakeReply& reply) {
    if (!s->hooks.authorize(request, reply)) return;
    const std::string id = request.params.at("id");
    const auto found = s->acquired.find(id);
    if (found == s->acquired.end()) {
      protocolAnswer(reply, request, kOrderProtocol, "prepaid-v1", {{"code", "number_order_not_found"}}, 404);
      return;
    }
    protocolAnswer(reply, request, kOrderProtocol, "prepaid-v1",
                   orderResult(id, found->second, static_cast<int>(s->acquired.size())), 200);
  });
  service.onPost(api + "/me/numbers/order", [s](R request, FakeReply& reply) {
    if (!s->hooks.authorize(request, reply)) return;
    const std::string id = request.headers.get("Idempotency-Key").value_or("");
    const json parsed = request.json();
    const std::string phone = parsed.is_object() ? parsed.value("phone_number", "") : "";
    // operator[] starts an unseen id at 0, so the first post makes it 1 and is answered 504 with
    // nothing acquired; the second makes it 2 and goes on below. Later posts succeed as well.
    if (++s->orderPosts[id] == 1) {
      // The carrier never answers the first attempt: the order's fate is unknown to the app.
      s->hooks.announce("Number order " + id + " for " + phone + ": no answer (retry it from the app)");
      reply.json({{"code", "carrier_timeout"}}, 504);
      return;
    }
    // Stored before the result is built, because the serial is the size of this map: the first
    // acquired order gets 1.
    s->acquired[id] = phone;
    s->hooks.announce("Number order " + id + ": " + phone + " acquired");
    protocolAnswer(reply, request, kOrderProtocol, "prepaid-v1",
                   orderResult(id, phone, static_cast<int>(s->acquired.size())), 200);
  });
}

}  // namespace velmora::testing
