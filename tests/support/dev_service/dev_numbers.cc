/*
 * Supplies the demo account's phone numbers as JSON and serves the routes that change them.
 * registeredNumbers builds the starting document; the handlers reach the account's document
 * through the numbers hook and edit it in place, so a later read of it shows the change. Adding a
 * number and confirming a caller ID each take two calls, with the code kept in a shared Codes
 * object in between. A release is confirmed with the preview version of its schedule, and a
 * restore must name the generation the number currently carries.
 */
#include "tests/support/dev_service/dev_numbers.h"

#include <sodium.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>

namespace velmora::testing::dev_numbers {

namespace {

// An ISO 8601 UTC time `days` from now.
std::string daysFromNow(int days) {
  // Plain seconds arithmetic: 3 days add 259200 seconds. The cast comes before the multiplication
  // so that the product is computed as time_t and not as int.
  const std::time_t at = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now()) +
                         static_cast<std::time_t>(days) * 24 * 3600;
  std::tm parts{};
  // gmtime_r fills the local struct, whereas gmtime would share a static buffer between threads.
  gmtime_r(&at, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
  return text;
}

std::string sixDigits() {
  char code[8];
  // The draw is uniform over 0 to 999999 and padded with zeros, so 42 becomes "000042". Six digits
  // and the terminator fit the eight bytes.
  std::snprintf(code, sizeof code, "%06u", static_cast<unsigned>(randombytes_uniform(1000000)));
  return code;
}

// The number is stored under two keys because the handlers search by both: the caller ID routes by
// "number", the release routes by "phone_e164". With is_purchased_did false the entry can be
// deleted.
nlohmann::json callerId(const char* label, const char* number, const char* status, const char* outbound,
                        bool primary = false) {
  return {{"label", label},
          {"number", number},
          {"phone_e164", number},
          {"country_code", "US"},
          {"is_primary", primary},
          {"status", status},
          {"outbound_status", outbound},
          {"is_purchased_did", false}};
}

// A rented number differs from a caller ID in two ways the handlers depend on: the delete route
// passes over it because is_purchased_did is true, and purchase_id is the key by which it is
// restored.
nlohmann::json rented(const char* label, const char* number, const char* purchase) {
  return {{"label", label},
          {"number", number},
          {"phone_e164", number},
          {"country_code", "US"},
          {"is_primary", false},
          {"status", "verified"},
          {"outbound_status", "verified"},
          {"is_purchased_did", true},
          {"purchase_id", purchase},
          {"prepaid_caller_eligible", true}};
}

// The generation is left out altogether when none is given, which marks a preview that nobody has
// confirmed. The preview_version is what the confirming request must send back.
nlohmann::json schedule(const nlohmann::json& number, const char* status,
                        std::optional<std::string> generation, bool canKeep) {
  nlohmann::json made{{"purchase_id", number["purchase_id"]},
                      {"phone_e164", number["phone_e164"]},
                      {"status", status},
                      {"can_keep", canKeep},
                      {"preview_version", "v1"},
                      {"release_at", daysFromNow(12)},
                      {"slot_reusable_at", daysFromNow(30)}};
  if (generation) made["generation"] = *generation;
  return made;
}

// Returns the first match as a pointer into the array, so writing through it changes the document
// itself. Adding to or erasing from the list can invalidate the pointer. An entry without the key
// is compared as "".
nlohmann::json* numberWith(nlohmann::json& numbers, const std::string& key, const std::string& value) {
  for (nlohmann::json& entry : numbers["registered_numbers"]) {
    if (entry.value(key, "") == value) return &entry;
  }
  return nullptr;
}

void refuse(FakeReply& reply, int status, const char* code, const char* message) {
  reply.json({{"code", code}, {"error", message}}, status);
}

// A number in retention that the demo account has no free number slot for: its restore asks for a larger
// number plan first, which is how the app's recovery (the number plans that make room) is reached.
constexpr const char* kSlotBoundPurchase = "pur_demo_backup";

// Codes for adding and for caller ID are kept apart, so a code sent for one purpose does not pass
// for the other. A new request for the same phone replaces its earlier code.
struct Codes {
  std::map<std::string, std::string> adding;    // phone to the code texted for adding it
  std::map<std::string, std::string> outbound;  // phone to the code texted for caller ID
  std::map<std::string, std::string> releases;  // purchase to its release id
};

}  // namespace

// Gives the app one rented number for each stage of a rental, next to four caller IDs in different
// verification states. The figures belong together: did_count 7 is the number of rented entries,
// and with the one cooling slot it reaches did_limit 8, which fits the backup line finding no free
// slot. Change them along with the list.
nlohmann::json registeredNumbers(const dev_seed::Identity& who) {
  nlohmann::json active = rented("Velmora line", "+13125550190", "pur_demo_active");
  // Unconfirmed, so it has no generation and cannot be kept yet. This is the number on which the
  // confirmation of a release can be tried from the start.
  active["release_schedule"] = schedule(active, "available", std::nullopt, false);
  nlohmann::json scheduled = rented("Sales line", "+13125550191", "pur_demo_scheduled");
  scheduled["release_schedule"] = schedule(scheduled, "scheduled", "gen-scheduled-2", true);
  // Carries the same generation as the schedule above, and its coverage ends after the same 12
  // days as release_at, just as the confirming handler leaves a number.
  scheduled["rental_retention"] = {
      {"state", "scheduled"}, {"generation", "gen-scheduled-2"}, {"coverage_ends_at", daysFromNow(12)}};
  nlohmann::json reserved = rented("Support line", "+13125550192", "pur_demo_reserved");
  reserved["rental_retention"] = {{"state", "reserved"},
                                  {"generation", "gen-reserved-3"},
                                  {"restore_by", daysFromNow(20)},
                                  {"can_restore", true}};
  nlohmann::json restoring = rented("Events line", "+13125550193", "pur_demo_restoring");
  restoring["rental_retention"] = {{"state", "restoring"}, {"generation", "gen-restoring-1"}};
  nlohmann::json awaiting = rented("New line", "+13125550194", "pur_demo_awaiting");
  // Its caller ID starts with the paid rental, so the account has no number that prepaid calls refuse.
  awaiting["outbound_status"] = "pending";
  awaiting["rental_retention"] = {
      {"state", "awaiting_activation"}, {"generation", "gen-awaiting-1"}, {"activates_at", daysFromNow(3)}};
  nlohmann::json backup = rented("Backup line", "+13125550196", kSlotBoundPurchase);
  // The generation is an ordinary one, so a restore passes the generation check and is stopped
  // only by the slot rule for this purchase.
  backup["rental_retention"] = {{"state", "reserved"},
                                {"generation", "gen-backup-1"},
                                {"restore_by", daysFromNow(9)},
                                {"can_restore", true}};
  nlohmann::json releasing = rented("Old line", "+13125550195", "pur_demo_releasing");
  // The releases route answers only for numbers with this status.
  releasing["status"] = "releasing";
  releasing["release_status"] = "draining";
  return {{"user_id", who.userId},
          {"name", who.name},
          {"email", who.email},
          {"phone_limit", 12},
          {"outbound_limit", 5},
          {"did_limit", 8},
          {"did_count", 7},
          {"did_cooling_slots", 1},
          {"did_purchase_availability_unavailable", false},
          {"failed_rental_attempts_this_month", 0},
          {"registered_numbers",
           {callerId("Mobile", "+13125550147", "verified", "verified", true),
            callerId("Office", "+13125550162", "verified", "none"),
            callerId("Home", "+13125550175", "verified", "pending"),
            callerId("Studio", "+13125550188", "pending", "none"), std::move(active), std::move(scheduled),
            std::move(reserved), std::move(backup), std::move(restoring), std::move(awaiting),
            std::move(releasing)}}};
}

// Each type has exactly one default, and both are US numbers, in line with user_country.
nlohmann::json aiNumbers() {
  auto entry = [](const char* country, const char* number, const char* type, bool isDefault) {
    return nlohmann::json{
        {"country", country}, {"number", number}, {"type", type}, {"is_default", isDefault}};
  };
  return {
      {"user_country", "US"},
      {"numbers",
       {entry("US", "+12125550180", "SPEAK_WITH_AI", true), entry("US", "+12125550181", "RECORDING", true),
        entry("GB", "+442079460958", "SPEAK_WITH_AI", false),
        entry("CA", "+14165550182", "SPEAK_WITH_AI", false),
        entry("GB", "+442079460959", "RECORDING", false)}}};
}

// The handlers share the hooks and codes through shared pointers. They ask h->numbers() anew on
// each request instead of holding on to a reference, and none of them touches the document before
// authorize has agreed.
void registerNumberEndpoints(FakeService& service, const std::string& api, DevNumbersHooks hooks) {
  auto h = std::make_shared<DevNumbersHooks>(std::move(hooks));
  auto codes = std::make_shared<Codes>();
  using R = const RecordedRequest&;

  service.onPost(api + "/me/numbers/verify", [h, codes](R request, FakeReply& reply) {
    if (!h->authorize(request, reply)) return;
    const std::string phone = request.json().value("phone", "");
    codes->adding[phone] = sixDigits();
    // No message is really sent: the announced line is the only place where the code appears, as
    // the reply just says that it was sent.
    h->announce("Verification code for adding " + phone + ": " + codes->adding[phone]);
    reply.json({{"sent", true}});
  });
  service.onPost(api + "/me/numbers/add", [h, codes](R request, FakeReply& reply) {
    if (!h->authorize(request, reply)) return;
    const nlohmann::json body = request.json();
    const std::string phone = body.value("phone", "");
    const auto sent = codes->adding.find(phone);
    // A phone that never asked for a code and a wrong code get the same answer. A wrong try leaves
    // the stored code in place, so the right one can still be entered.
    if (sent == codes->adding.end() || sent->second != body.value("code", "")) {
      refuse(reply, 400, "invalid_code", "Invalid verification code");
      return;
    }
    // Each code works once. The iterator is invalid from here on, so it must not be used below.
    codes->adding.erase(sent);
    // A new number is verified for the account but has outbound status "none"; using it as caller
    // ID takes the separate verify-outbound steps. The label and country that callerId filled in
    // are replaced by those of the request.
    nlohmann::json entry = callerId("", phone.c_str(), "verified", "none");
    entry["label"] = body.value("label", "");
    entry["country_code"] = body.value("country", "");
    h->numbers()["registered_numbers"].push_back(entry);
    reply.json(entry);
  });
  service.onPost(api + "/me/numbers/verify-outbound", [h, codes](R request, FakeReply& reply) {
    if (!h->authorize(request, reply)) return;
    const std::string phone = request.json().value("phone", "");
    nlohmann::json* entry = numberWith(h->numbers(), "number", phone);
    // A caller ID can be verified only for a number already on the account, so adding comes first.
    if (!entry) {
      refuse(reply, 404, "number_not_found", "Number not found");
      return;
    }
    (*entry)["outbound_status"] = "pending";
    codes->outbound[phone] = sixDigits();
    h->announce("Caller ID code for " + phone + ": " + codes->outbound[phone]);
    reply.json({{"status", "pending"}});
  });
  service.onPost(api + "/me/numbers/verify-outbound-complete", [h, codes](R request, FakeReply& reply) {
    if (!h->authorize(request, reply)) return;
    const nlohmann::json body = request.json();
    const std::string phone = body.value("phone", "");
    const auto sent = codes->outbound.find(phone);
    nlohmann::json* entry = numberWith(h->numbers(), "number", phone);
    // The order of the tests counts: sent->second may be read only once sent is known not to be
    // end().
    if (!entry || sent == codes->outbound.end() || sent->second != body.value("code", "")) {
      refuse(reply, 400, "invalid_code", "Invalid verification code");
      return;
    }
    codes->outbound.erase(sent);
    (*entry)["outbound_status"] = "verified";
    reply.json({{"status", "verified"}});
  });
  service.onDelete(api + "/me/numbers/:number", [h](R request, FakeReply& reply) {
    if (!h->authorize(request, reply)) return;
    nlohmann::json& list = h->numbers()["registered_numbers"];
    for (auto it = list.begin(); it != list.end(); ++it) {
      // A rented number never matches, even when its digits do, and so ends in the 404 below; it
      // leaves through the release routes instead.
      if ((*it)["number"] == request.params.at("number") && !(*it).value("is_purchased_did", false)) {
        // Erasing invalidates the iterator, which is why the handler returns at once and does not
        // go on with the loop.
        list.erase(it);
        reply.json({{"deleted", true}});
        return;
      }
    }
    refuse(reply, 404, "number_not_found", "Number not found");
  });
  service.onGet(api + "/me/numbers/:phone/release-schedule", [h](R request, FakeReply& reply) {
    if (!h->authorize(request, reply)) return;
    nlohmann::json* entry = numberWith(h->numbers(), "phone_e164", request.params.at("phone"));
    // Of the starting numbers only the active and the scheduled one have a schedule; the others
    // are refused with the same 409 as an unknown phone.
    if (!entry || !entry->contains("release_schedule")) {
      refuse(reply, 409, "NUMBER_NOT_RELEASABLE", "This number cannot be released");
      return;
    }
    reply.json((*entry)["release_schedule"]);
  });
  service.onPost(api + "/me/numbers/:phone/release-schedule", [h](R request, FakeReply& reply) {
    if (!h->authorize(request, reply)) return;
    nlohmann::json* entry = numberWith(h->numbers(), "phone_e164", request.params.at("phone"));
    const nlohmann::json body = request.json();
    // The app must send back the preview_version it was shown, "v1" in the starting data. A body
    // without it compares as "" and is refused, so nothing is scheduled without a preview.
    if (!entry || !entry->contains("release_schedule") ||
        (*entry)["release_schedule"]["preview_version"] != body.value("preview_version", "")) {
      refuse(reply, 409, "release_schedule_changed", "The release schedule changed");
      return;
    }
    // A reference into the document: the following assignments change the stored schedule, and the
    // reply shows it as it was saved.
    nlohmann::json& confirmed = (*entry)["release_schedule"];
    confirmed["status"] = "scheduled";
    // For the active number this gives "gen-pur_demo_active-1". The same value goes into the
    // retention block, and a later restore has to name it.
    confirmed["generation"] = "gen-" + entry->value("purchase_id", "") + "-1";
    confirmed["can_keep"] = true;
    (*entry)["rental_retention"] = {{"state", "scheduled"},
                                    {"generation", confirmed["generation"]},
                                    {"coverage_ends_at", confirmed["release_at"]}};
    reply.json(confirmed);
  });
  service.onGet(api + "/me/numbers/:phone/releases", [h, codes](R request, FakeReply& reply) {
    if (!h->authorize(request, reply)) return;
    nlohmann::json* entry = numberWith(h->numbers(), "phone_e164", request.params.at("phone"));
    if (!entry || entry->value("status", "") != "releasing") {
      refuse(reply, 404, "NUMBER_RELEASE_NOT_FOUND", "No release of this number");
      return;
    }
    const std::string purchase = entry->value("purchase_id", "");
    // The release id is stored at the first request and reused, so an app that polls sees one and
    // the same release. The status comes from the entry, and no handler here moves it on.
    if (!codes->releases.contains(purchase))
      codes->releases[purchase] = "0190a3c4-5e6f-7a8b-9c0d-1e2f3a4b5c6d";
    reply.json({{"purchase_id", purchase},
                {"release_id", codes->releases[purchase]},
                {"status", entry->value("release_status", "draining")}});
  });
  // The path holds the purchase id here, not the phone number as in the release routes.
  service.onPost(api + "/me/numbers/:purchase/restore", [h](R request, FakeReply& reply) {
    if (!h->authorize(request, reply)) return;
    const std::string purchase = request.params.at("purchase");
    nlohmann::json* entry = numberWith(h->numbers(), "purchase_id", purchase);
    const std::string generation = request.json().value("generation", "");
    const nlohmann::json* retention =
        entry && entry->contains("rental_retention") ? &(*entry)["rental_retention"] : nullptr;
    const nlohmann::json* release =
        entry && entry->contains("release_schedule") ? &(*entry)["release_schedule"] : nullptr;
    // Either block may carry the generation, since a reserved number has only the retention and a
    // scheduled one has both. A request with an outdated generation fits neither and gets 409,
    // before anything is changed.
    const bool matches = (retention && retention->value("generation", "") == generation) ||
                         (release && release->value("generation", "") == generation);
    if (!matches) {
      refuse(reply, 409, "rental_status_changed", "The rental changed");
      return;
    }
    // Nothing is altered in this branch, so the number stays in retention and the same restore can
    // be sent again.
    if (purchase == kSlotBoundPurchase) {
      h->announce("The rented number " + entry->value("number", "") +
                  " comes back only into a free number slot: choose a larger number plan");
      reply.json({{"purchase_id", purchase}, {"status", "slot_required"}});
      return;
    }
    // From here on retention points to a destroyed value. release stays valid, because erasing one
    // key of the object does not move the others.
    entry->erase("rental_retention");
    // Puts the schedule back to its unconfirmed form, as the active number starts out: no
    // generation, "available" and can_keep false. The release can then be previewed and confirmed
    // again.
    if (release) {
      (*entry)["release_schedule"].erase("generation");
      (*entry)["release_schedule"]["status"] = "available";
      (*entry)["release_schedule"]["can_keep"] = false;
    }
    h->announce("Restored the rented number " + entry->value("number", ""));
    reply.json({{"purchase_id", purchase}, {"status", "restored"}});
  });
}

}  // namespace velmora::testing::dev_numbers
