/*
 * Edits a demo account's profile JSON, replaces its current privacy policy version after a delay
 * on the engine clock, and answers the readiness request with a fixed picture. The profile change
 * is a plain function that works on the JSON it is given. The renewal hands a callback to the
 * clock and keeps the timer id, so that its destructor can take the callback back. The readiness
 * route builds its answer anew for each request, stamped with the current UTC time.
 */
#include "tests/support/dev_service/dev_onboarding.h"

#include <glib.h>

namespace velmora::testing {

namespace {

std::string nowIso() {
  GDateTime* now = g_date_time_new_now_utc();
  // GLib allocates this text, so it is copied into the string before being freed.
  gchar* text = g_date_time_format_iso8601(now);
  std::string iso(text);
  g_free(text);
  g_date_time_unref(now);
  return iso;
}

}  // namespace

void freshDemoProfile(nlohmann::json& profile) {
  profile["current_consent_versions"]["terms_of_service"] = kDevNewTermsVersion;
  profile["preferred_capabilities"] = nlohmann::json::array();
  profile.erase("primary_capability");
  profile["first_run_outcomes_version"] = 0;
  profile["first_run_outcomes_enabled"] = true;
  profile["first_run_variant"] = "question";
  profile.erase("first_run_completed_at");
}

DevConsentRenewal::DevConsentRenewal(DevAccount& account, engine::Clock::Duration delay,
                                     std::function<void(const std::string&)> announce)
    : clock_(engine::Clock::current()) {
  // The callback holds this object and a reference to the account, so both must still exist when
  // it fires.
  timer_ = clock_.schedule(delay, [this, &account, announce = std::move(announce)] {
    // A fired timer has nothing left to cancel, and zero tells the destructor so.
    timer_ = 0;
    published_ = true;
    account.patchProfile({{"current_consent_versions", {{"privacy_policy", kDevRenewedPrivacyVersion}}}});
    if (announce)
      announce(std::string("Consents: the privacy policy is renewed (version ") + kDevRenewedPrivacyVersion +
               "); the app asks again at its next look at the consents");
  });
}

DevConsentRenewal::~DevConsentRenewal() {
  if (timer_) clock_.cancel(timer_);
}

nlohmann::json devReadiness(const std::string& userId, const std::string& checkedAt) {
  nlohmann::json availability = nlohmann::json::object();
  nlohmann::json eligibility = nlohmann::json::object();
  for (const char* service : {"receptionist", "ai_live", "ai_text", "recording", "job_call", "pstn_outbound",
                              "sms", "number_provision"}) {
    availability[service] = true;
    eligibility[service] = {{"eligible", true}};
  }
  // Written after the loop to replace the eligible entry it made: job_call stays available but is
  // refused for want of a subscription.
  eligibility["job_call"] = {{"eligible", false}, {"reason", "subscription_required"}};
  return {{"user_id", userId},
          {"checked_at", checkedAt},
          {"available_credits", 20},
          {"reserved_credits", 0},
          {"did_capacity", 1},
          {"number_countries", {"US", "CA", "GB"}},
          {"numbers",
           {{{"phone", "+15550100"},
             {"label", "Own mobile"},
             {"purchased", false},
             {"caller_ready", true},
             {"did_ready", false},
             {"reason", ""}}}},
          {"service_availability", availability},
          {"service_eligibility", eligibility}};
}

void serveDevReadiness(FakeService& service, const std::string& apiPrefix, std::string userId) {
  service.onGet(apiPrefix + "/me/workflows/readiness",
                [userId = std::move(userId)](const RecordedRequest& request, FakeReply& reply) {
                  if (!request.headers.get("Authorization")) {
                    reply.json({{"error", "unauthorized"}}, 401);
                    return;
                  }
                  reply.json(devReadiness(userId, nowIso()));
                });
}

}  // namespace velmora::testing
