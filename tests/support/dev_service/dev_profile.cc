/*
 * Serves a made-up usage history in pages and lets the avatar be replaced or removed. The events
 * are built once at registration and shared by the history requests, so paging stays stable during
 * a run while the times still look recent. The avatar routes keep no state of their own: they
 * write to the profile reached through the hooks, and they answer or announce only after authorize
 * agrees.
 */
#include "tests/support/dev_service/dev_profile.h"

#include <ctime>
#include <memory>

namespace velmora::testing::dev_profile {
namespace {

// With 55 events, an unfiltered history comes as pages of 20, 20 and 15.
constexpr std::size_t kPageSize = 20;

// gmtime_r keeps the time in UTC, as the trailing Z promises, and fills a local struct instead of
// a shared one. A four-digit year gives 20 characters, well within the buffer.
std::string isoUtc(long long seconds) {
  const std::time_t at = static_cast<std::time_t>(seconds);
  std::tm parts{};
  gmtime_r(&at, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
  return text;
}

// Makes one breakdown line. The keys in more are merged last, so they would win over the three set
// here.
nlohmann::json item(const char* category, int seconds, int credits,
                    nlohmann::json more = nlohmann::json::object()) {
  nlohmann::json line = {{"category", category}, {"amount_seconds", seconds}, {"credits_charged", credits}};
  line.update(more);
  return line;
}

}  // namespace

nlohmann::json historyEvents(long long now) {
  struct Kind {
    const char* type;
    const char* description;
    int credits;
    nlohmann::json breakdown;
  };
  const std::vector<Kind> kinds = {
      {"outbound_calls",
       "Call to Dr. Chen's office",
       6,
       {item("call", 184, 2, {{"bundle_seconds", 120}}), item("recording", 184, 0)}},
      {"ai_talk",
       "",
       9,
       {item("ai_speaking", 240, 9,
             {{"monthly_credits", 9}, {"model_name", "Aria"}, {"provider_name", "Velmora"}}),
        item("web_search", 0, 0, {{"amount_count", 2}})}},
      {"sms_outbound",
       "Text to Sam Rivera",
       1,
       {item("sms_outbound", 0, 1, {{"amount_count", 1}, {"topup_credits", 1}})}},
      {"inbound_ai_answered",
       "Booking request from +1 312 555 0175",
       7,
       {item("call", 95, 0, {{"bundle_seconds", 95}}), item("ai_speaking", 80, 7, {{"free_credits", 7}})}},
      {"voice_mail", "Voicemail from Mom", 0, {item("voicemail", 42, 0)}},
      {"job_calls",
       "Appointment reminder campaign",
       14,
       {item("call", 420, 4, {{"monthly_credits", 4}}),
        item("ai_speaking", 300, 10, {{"monthly_credits", 10}})}},
      {"voice_notes",
       "Team stand-up",
       3,
       {item("voice_notes", 900, 3, {{"bundle_seconds", 600}, {"topup_credits", 3}})}},
      {"sms_inbound", "", 0, {item("sms_inbound", 0, 0, {{"amount_count", 3}})}},
      {"inbound_calls", "Call from +1 415 555 0101", 2, {item("call", 130, 2, {{"monthly_credits", 2}})}},
  };
  nlohmann::json events = nlohmann::json::array();
  // The kinds repeat in order, so the first of the nine occurs seven times and the others six.
  // Event 0 is ten minutes old and event 40 about 52 days; from event 41 the step is four times as
  // long, which jumps to about 212 days and ends near 279. The list therefore stays newest first,
  // and the handler serves it without sorting.
  for (int i = 0; i < 55; ++i) {
    const Kind& kind = kinds[static_cast<std::size_t>(i) % kinds.size()];
    // Every 31 hours or so, so that the oldest reach back into last year's winter.
    const long long at = now - 600 - static_cast<long long>(i) * 3600 * 31 * (i > 40 ? 4 : 1);
    nlohmann::json event = {{"pk", "USER#demo"},
                            {"sk", "HISTORY#" + std::to_string(i)},
                            {"event_type", "usage"},
                            {"conversation_type", kind.type},
                            {"CreatedAt", isoUtc(at)},
                            {"credits_charged", kind.credits},
                            {"breakdown", {{"items", kind.breakdown}}}};
    // An empty description leaves the key out altogether, so the app also meets events that lack
    // one.
    if (*kind.description) event["Description"] = kind.description;
    events.push_back(std::move(event));
  }
  return events;
}

void registerProfileEndpoints(FakeService& service, const std::string& api, DevProfileHooks hooks) {
  auto events = std::make_shared<nlohmann::json>(historyEvents(static_cast<long long>(std::time(nullptr))));
  service.onGet(api + "/me/history", [hooks, events](const RecordedRequest& request, FakeReply& reply) {
    if (!hooks.authorize(request, reply)) return;
    std::string type;
    std::size_t from = 0;
    for (const auto& [name, value] : request.query) {
      if (name == "type") type = value;
      // The cursor is a plain offset as text. Text that is not a number reads as 0 and gives the
      // first page.
      if (name == "cursor") from = static_cast<std::size_t>(std::strtoul(value.c_str(), nullptr, 10));
    }
    // Filtering comes before paging, so a cursor counts matching events and belongs with the type
    // it was issued for.
    nlohmann::json matching = nlohmann::json::array();
    for (const auto& event : *events)
      if (type.empty() || event["conversation_type"] == type) matching.push_back(event);
    nlohmann::json page = nlohmann::json::array();
    for (std::size_t i = from; i < matching.size() && i < from + kPageSize; ++i) page.push_back(matching[i]);
    // Cursors run "20", "40", then null, as 60 is beyond the 55 events. A single type has at most
    // seven matches, so its first page already ends with null.
    const std::size_t next = from + kPageSize;
    // The later pages take a moment, so that the list's loading footer shows.
    if (from > 0) reply.delay(std::chrono::milliseconds(600));
    reply.json(
        {{"items", page},
         {"nextCursor", next < matching.size() ? nlohmann::json(std::to_string(next)) : nlohmann::json()}});
  });
  service.onPost(api + "/me/profile/avatar", [hooks](const RecordedRequest& request, FakeReply& reply) {
    if (!hooks.authorize(request, reply)) return;
    // Only the first uploaded part is read. Rejecting an empty one here keeps the current avatar
    // in the profile.
    if (request.parts.empty() || request.parts.front().bytes.empty()) {
      reply.json({{"code", "invalid_image"}, {"error", "The image is empty"}}, 400);
      return;
    }
    // storePicture is optional; without it, an upload still changes the avatar, but to a fixed
    // asset address. The reply below reads the address back from the profile, so the two agree.
    hooks.profile()["avatar_url"] = hooks.storePicture ? hooks.storePicture(request.parts.front().bytes)
                                                       : std::string("asset://images/logo.png");
    hooks.announce("The avatar was replaced (" + std::to_string(request.parts.front().bytes.size()) +
                   " bytes)");
    reply.json({{"avatar_url", hooks.profile()["avatar_url"]}});
  });
  service.onDelete(api + "/me/profile/avatar", [hooks](const RecordedRequest& request, FakeReply& reply) {
    if (!hooks.authorize(request, reply)) return;
    hooks.profile()["avatar_url"] = "";
    hooks.announce("The avatar was removed");
    reply.json(nlohmann::json::object());
  });
}

}  // namespace velmora::testing::dev_profile
