/*
 * Builds the demo account's answers as JSON values, mostly from literals, with the identity passed
 * in filling the user id, name, e-mail and creation time. No state is kept between calls: each
 * function returns a fresh value, so a caller may change its copy without touching the seed. Ids
 * of contacts and live events end in the start of the user id, so one identity gives the same ids
 * on every call. Registered numbers, address book and live events refer to one another by repeated
 * literals, so an edit to one has to be carried to the others. Only the live events read the
 * clock.
 */
#include "tests/support/dev_service/dev_account_seed.h"

#include <array>
#include <cstdint>
#include <ctime>
#include <string_view>

namespace velmora::testing::dev_seed {

namespace {

// profile() builds both the accepted and the current consent versions from this list, so the two
// maps hold the same types. Keep the array size equal to the number of names: a larger size
// compiles but leaves null pointers at the end, which profile() would then read as strings.
constexpr std::array<const char*, 5> kMandatoryConsents{"terms_of_service", "privacy_policy", "eula",
                                                        "ai_processing", "age_18_plus"};

// Every switch of the integrations and notifications, off.
constexpr std::array<const char*, 34> kOffSwitches{"custom_voicemail",
                                                   "voice_recognition_enabled",
                                                   "custom_voice_recognition",
                                                   "auto_recording_inbound_enabled",
                                                   "auto_recording_outbound_enabled",
                                                   "google_connected",
                                                   "sync_google_calendar_to_velmora",
                                                   "sync_velmora_calendar_to_google",
                                                   "gmail_read_enabled",
                                                   "gmail_read_available",
                                                   "gmail_send_enabled",
                                                   "sync_google_tasks_to_velmora",
                                                   "sync_velmora_to_google_tasks",
                                                   "outlook_connected",
                                                   "sync_outlook_calendar_to_velmora",
                                                   "sync_velmora_calendar_to_outlook",
                                                   "outlook_mail_read_enabled",
                                                   "outlook_mail_send_enabled",
                                                   "sync_todo_to_velmora",
                                                   "sync_velmora_to_todo",
                                                   "onenote_save_conversations_enabled",
                                                   "onenote_read_enabled",
                                                   "notion_connected",
                                                   "notion_save_conversations_enabled",
                                                   "notion_read_enabled",
                                                   "google_auth_invalid",
                                                   "outlook_auth_invalid",
                                                   "notion_auth_invalid",
                                                   "mute_all_notifications",
                                                   "mute_call_notifications",
                                                   "mute_sms_notifications",
                                                   "mute_voicemail_notifications",
                                                   "mute_reminder_notifications",
                                                   "mute_analysis_notifications"};

// Derives the limits from the monthly credits by whole-number division, so credits should divide
// evenly. The "pro" plan's 1500 credits give 150 AI minutes, 300 recording minutes and 1800
// monthly credits when paid yearly. The four counts are neighbouring plain ints, so swapped
// arguments would still compile.
nlohmann::json plan(const char* id, const char* name, int sortOrder, double monthly, double yearly,
                    int credits, int devices, int phones, int rentedNumbers, bool chat) {
  // The discount is a constant, not a computed value, and fits the paid plans' prices: twelve
  // months at 19.99 cost 239.88, and 199.99 is about 17 percent less. A price of 0 gets a discount
  // of 0. New prices need the 17 checked again.
  return {{"bundle_id", id},
          {"display_name", name},
          {"description", std::string(name) + " plan"},
          {"ai_minutes_limit", credits / 10},
          {"recording_minutes_limit", credits / 5},
          {"monthly_credits_limit", credits},
          {"yearly_monthly_credits_limit", credits + credits / 5},
          {"phone_limit", phones},
          {"did_line_limit", rentedNumbers},
          {"device_limit", devices},
          {"ai_chat_enabled", chat},
          {"monthly_price", monthly},
          {"yearly_price", yearly},
          {"yearly_discount_percent", monthly > 0 ? 17 : 0},
          {"sort_order", sortOrder}};
}

}  // namespace

nlohmann::json profile(const Identity& who) {
  // Started as objects rather than null, so that both members stay JSON objects even if the list
  // of types were empty.
  nlohmann::json consents = nlohmann::json::object();
  nlohmann::json current = nlohmann::json::object();
  for (const char* type : kMandatoryConsents) {
    // Compared through string_view because == on two char pointers would compare addresses, not
    // text.
    const bool age = std::string_view(type) == "age_18_plus";
    // The accepted version and the current one below come from the same choice, "18" for the age
    // type and kConsentVersion for the others. Changing one of the two lines alone would make the
    // account look as if it owed a new consent.
    consents[type] = {{"version", age ? "18" : kConsentVersion}, {"accepted_at", who.createdAt}};
    current[type] = age ? "18" : kConsentVersion;
  }
  // Inner braces become JSON arrays here: {15} is a list with one number, and the two capability
  // names are a list of strings. The two consent maps are moved in, so they must not be used after
  // this statement.
  nlohmann::json profile{
      {"user_id", who.userId},
      {"name", who.name},
      {"email", who.email},
      {"avatar_url", ""},
      {"country", "US"},
      {"timezone", "America/New_York"},
      {"locale", "en"},
      {"locale_source", "account"},
      {"voicemail_enabled", true},
      {"call_reminder_enabled", true},
      {"reminder_minutes_before", {15}},
      {"voicemail_greeting_url", ""},
      {"voicemail_onboarding_completed", true},
      {"voice_recognition_onboarding_completed", true},
      {"preferred_capabilities", {"ai_receptionist", "calling"}},
      {"primary_capability", "ai_receptionist"},
      {"first_run_outcomes_version", 1},
      {"first_run_outcomes_enabled", true},
      {"first_run_variant", "question"},
      {"first_run_completed_at", who.createdAt},
      {"google_email", ""},
      {"outlook_email", ""},
      {"notion_workspace_name", ""},
      {"ai_voice", "Puck"},
      {"ai_model", ""},
      {"mute_system_notifications", false},
      {"quiet_hours_enabled", false},
      {"quiet_hours_start", "22:00"},
      {"quiet_hours_end", "07:00"},
      {"consents", std::move(consents)},
      {"current_consent_versions", std::move(current)},
  };
  // Runs after the literal above, so a key named in both places would end up false.
  for (const char* key : kOffSwitches) profile[key] = false;
  return profile;
}

// The limits are written out here and not read from plans(): phone_limit 3 and did_limit 1 repeat
// the "pro" entry there, so a change to that plan has to be made in both functions. Neither number
// is a rented one, which matches did_count 0.
nlohmann::json registeredNumbers(const Identity& who) {
  // This is the number that the live call and the live text message are addressed to, so
  // liveEvents() has to follow if it changes.
  nlohmann::json mobile{{"label", "Mobile"},
                        {"number", "+13125550147"},
                        {"phone_e164", "+13125550147"},
                        {"country_code", "US"},
                        {"is_primary", true},
                        {"status", "verified"},
                        {"outbound_status", "verified"},
                        {"is_purchased_did", false},
                        {"prepaid_caller_eligible", true}};
  // Differs from the mobile where it matters to a reader: verified but not for outbound use, not
  // primary, and without the "prepaid_caller_eligible" member, so code that reads that member
  // meets an entry lacking it.
  nlohmann::json office{
      {"label", "Office"},         {"number", "+13125550162"}, {"phone_e164", "+13125550162"},
      {"country_code", "US"},      {"is_primary", false},      {"status", "verified"},
      {"outbound_status", "none"}, {"is_purchased_did", false}};
  return {{"user_id", who.userId},
          {"name", who.name},
          {"email", who.email},
          {"phone_limit", 3},
          {"outbound_limit", 2},
          {"did_limit", 1},
          {"did_count", 0},
          {"did_cooling_slots", 0},
          {"did_purchase_availability_unavailable", false},
          {"failed_rental_attempts_this_month", 0},
          {"registered_numbers", {std::move(mobile), std::move(office)}}};
}

// Offers two types in two countries, with the default flag on a single entry, the US one for
// SPEAK_WITH_AI. The user's country repeats the "US" of profile().
nlohmann::json aiNumbers() {
  return {
      {"user_country", "US"},
      {"numbers",
       {{{"country", "US"}, {"number", "+12125550180"}, {"type", "SPEAK_WITH_AI"}, {"is_default", true}},
        {{"country", "US"}, {"number", "+12125550181"}, {"type", "RECORDING"}, {"is_default", false}},
        {{"country", "GB"}, {"number", "+442079460958"}, {"type", "SPEAK_WITH_AI"}, {"is_default", false}}}}};
}

// Covers three cases of the papers a country may ask for: none needed (US, CA), needed with an
// empty status (GB), and needed and approved (DE).
nlohmann::json rentalCountries() {
  // The JSON type is named in the return because a lambda cannot deduce its return type from a
  // bare braced list.
  auto country = [](const char* code, bool documents, const char* status) {
    return nlohmann::json{{"code", code},
                          {"requires_documents", documents},
                          {"documents_status", status},
                          {"phone_number_type", "local"}};
  };
  return {{"countries",
           {country("US", false, ""), country("CA", false, ""), country("GB", true, ""),
            country("DE", true, "approved")}}};
}

// Lists the plans in the order of their sort_order, 1 to 3. Read a row as id, name, order, monthly
// and yearly price, credits, devices, phones, rented numbers, chat: "pro" has 1500 credits, 3
// devices, 3 phones and 1 rented number.
nlohmann::json plans() {
  return {{"plans",
           {plan("free", "Free", 1, 0, 0, 100, 2, 1, 0, false),
            plan("pro", "Pro", 2, 19.99, 199.99, 1500, 3, 3, 1, true),
            plan("business", "Business", 3, 49.99, 499.99, 5000, 5, 10, 3, true)}}};
}

// Turns a small table into contact objects, one per row and in the table's order.
std::vector<nlohmann::json> contacts(const Identity& who) {
  struct Entry {
    const char* id;
    const char* name;
    std::vector<std::pair<const char*, const char*>> phones;  // number, label
    std::vector<std::pair<const char*, const char*>> emails;  // address, label
    const char* source;
  };
  // The rows differ on purpose of coverage: two phones on one contact, contacts without e-mail,
  // and numbers spelled with spaces, brackets or no country code. A reader therefore has to
  // normalise a number before comparing it, as "312-555-0199" and "+1 (312) 555-0123" show.
  const std::vector<Entry> book{
      {"ct-0001", "Maya Patel", {{"+13125550111", "mobile"}}, {{"maya.patel@example.com", "work"}}, "manual"},
      {"ct-0002", "Jonas Weber", {{"+1 (312) 555-0123", "mobile"}, {"+13125550124", "work"}}, {}, "manual"},
      {"ct-0003",
       "Dr. Lena Ortiz",
       {{"+12125550138", "work"}},
       {{"office@ortiz-dental.example", "work"}},
       "device_sync"},
      {"ct-0004",
       "Sam O'Connor",
       {{"+44 20 7946 0321", "mobile"}},
       {{"sam@example.co.uk", "personal"}},
       "device_sync"},
      {"ct-0005",
       "Priya Raman",
       {{"+13125550175", "mobile"}},
       {{"priya.r@example.com", "personal"}},
       "manual"},
      {"ct-0006", "Northside Plumbing", {{"312-555-0199", "work"}}, {}, "manual"},
  };
  std::vector<nlohmann::json> listed;
  for (const Entry& entry : book) {
    // Both lists start as arrays, so a contact without e-mails, such as ct-0002, answers [] and
    // not null.
    nlohmann::json phones = nlohmann::json::array();
    for (const auto& [number, label] : entry.phones) phones.push_back({{"number", number}, {"label", label}});
    nlohmann::json emails = nlohmann::json::array();
    for (const auto& [address, label] : entry.emails)
      emails.push_back({{"address", address}, {"label", label}});
    // With a user id starting "1234abcd" the first row's id is "ct-0001-1234abcd". An id shorter
    // than eight characters is used whole, since substr cuts at the end of the string.
    listed.push_back({{"contact_id", std::string(entry.id) + "-" + who.userId.substr(0, 8)},
                      {"display_name", entry.name},
                      {"phone_numbers", std::move(phones)},
                      {"emails", std::move(emails)},
                      {"source", entry.source},
                      {"created_at", who.createdAt},
                      {"updated_at", who.createdAt}});
  }
  return listed;
}

// The order of the list is the order of the story. The call and the calendar event share one call
// id, "CA0101" plus the tag, which ties the booking to its conversation, and the new contact's
// ct-0007 carries on from the six rows of contacts().
std::vector<LiveEvent> liveEvents(const Identity& who) {
  const std::string tag = who.userId.substr(0, 8);
  // Unix seconds, counted from the moment of the call and not from the account's creation: 3 * 24
  // * 60 * 60 adds 259200. Two calls at different times therefore give different event times.
  const std::int64_t inThreeDays = static_cast<std::int64_t>(std::time(nullptr)) + 3 * 24 * 60 * 60;
  // The calendar event's end lies 30 * 60 = 1800 seconds after its start and has to agree with
  // duration_minutes. The single phone number is wrapped with array() because braces around one
  // JSON value can be taken for the value itself.
  return {
      {"conversation_created",
       {{"ConversationId", "cv-0101-" + tag},
        {"CallSid", "CA0101" + tag},
        {"conversation_type", "inbound_calls"},
        {"Direction", "inbound"},
        {"Actor", "+13125550111"},
        {"TranscriptSummary", "Lucca confirmed a table for four on Friday at 7 PM."},
        {"Title", "Table for four on Friday"},
        {"FromPhone", "+13125550111"},
        {"ToPhone", "+13125550147"},
        {"CreatedAt", who.createdAt}}},
      {"sms_received",
       {{"message_id", "sm-0101-" + tag},
        {"direction", "inbound"},
        {"from", "+13125550123"},
        {"to", "+13125550147"},
        {"body", "Running 10 minutes late, see you at 6."}}},
      {"contact_created",
       {{"contact",
         {{"contact_id", "ct-0007-" + tag},
          {"display_name", "Harbor Street Bakery"},
          {"phone_numbers", nlohmann::json::array({{{"number", "+13125550186"}, {"label", "work"}}})},
          {"emails", nlohmann::json::array()},
          {"source", "manual"}}}}},
      {"event_created",
       {{"id", "ev-0101-" + tag},
        {"type", "event"},
        {"title", "Dentist appointment with Dr. Ortiz"},
        {"category", "Health"},
        {"call_sid", "CA0101" + tag},
        {"event_time", inThreeDays},
        {"end_time", inThreeDays + 30 * 60},
        {"duration_minutes", 30},
        {"created_at", who.createdAt}}},
      {"job_status",
       {{"job_id", "jb-0101-" + tag},
        {"status", "completed"},
        {"objective", "Confirm Friday's table for four at Lucca"}}},
  };
}

}  // namespace velmora::testing::dev_seed
