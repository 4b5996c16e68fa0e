/*
 * Answers the AI catalogue from a fixed table and keeps a small changeable record behind the daily
 * code and the custom password. The catalogue differs between requests only in its service name
 * and selected model. The four security handlers share one CodeState through a shared_ptr, so a
 * posted secret or password shows in the next GET, and each registration starts with an empty one.
 */
#include "tests/support/dev_service/dev_ai_and_security_code.h"

#include <chrono>
#include <ctime>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

namespace velmora::testing {

namespace {

using nlohmann::json;
using R = const RecordedRequest&;

const char* const kGeminiVoices[] = {"Achernar",  "Aoede", "Callirrhoe", "Charon", "Despina", "Kore",
                                     "Laomedeia", "Leda",  "Orus",       "Puck",   "Sulafat", "Zephyr"};

// Both models are listed whatever the service; "selected" is an empty string for services other
// than "ai_live". The second model's voices have no "sample" key, so a reader must treat that key
// as optional.
json catalogueFor(const std::string& serviceName) {
  json gemini = json::array();
  for (const char* name : kGeminiVoices)
    gemini.push_back({{"name", name}, {"display_name", name}, {"sample", true}});
  return {{"service", serviceName},
          {"selected", serviceName == "ai_live" ? "gemini-live-2.5" : ""},
          {"options",
           {{{"model", "gemini-live-2.5"},
             {"provider", "gemini"},
             {"display_name", "Gemini Live 2.5"},
             {"default", true},
             {"default_voice", "Puck"},
             {"hold_credits_per_minute", 1},
             {"voices", gemini}},
            {{"model", "velmora-voice-pro"},
             {"provider", "velmora"},
             {"display_name", "Velmora Voice Pro"},
             {"default_voice", "harbor"},
             {"hold_credits_per_minute", 3},
             {"voices",
              {{{"name", "harbor"}, {"display_name", "Harbor"}},
               {{"name", "meadow"}, {"display_name", "Meadow"}},
               {{"name", "summit"}, {"display_name", "Summit"}}}}}}}};
}

// An empty optional means "not set", and the status flags are derived from that alone. The
// secret's text is kept but not sent back.
struct CodeState {
  std::optional<std::string> secret;
  std::optional<std::chrono::system_clock::time_point> passwordExpiresAt;
};

std::string isoTime(std::chrono::system_clock::time_point at) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(at);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

}  // namespace

void serveDevAIModels(FakeService& service, const std::string& apiPrefix) {
  service.onGet(apiPrefix + "/me/ai-models", [](R request, FakeReply& reply) {
    std::string serviceName = "ai_live";
    // Without a "service" parameter the answer is for "ai_live"; if the parameter is repeated, the
    // last value wins.
    for (const auto& [name, value] : request.query) {
      if (name == "service") serviceName = value;
    }
    reply.json(catalogueFor(serviceName));
  });
}

void serveDevSecurityCode(FakeService& service, const std::string& apiPrefix) {
  auto state = std::make_shared<CodeState>();
  service.onGet(apiPrefix + "/me/daily-code", [state](R, FakeReply& reply) {
    const bool password = state->passwordExpiresAt.has_value();
    json status{{"has_secret", state->secret.has_value()},
                {"has_custom_password", password},
                {"custom_password_expired", false},
                {"expiration_days", password ? 90 : 0}};
    if (password) status["custom_password_expires_at"] = isoTime(*state->passwordExpiresAt);
    reply.json(status);
  });
  service.onPost(apiPrefix + "/me/daily-code", [state](R request, FakeReply& reply) {
    const json body = request.json();
    // The order of the checks matters: operator[] on a const json must not be given a missing key,
    // so contains() runs first.
    if (!body.is_object() || !body.contains("secret") || !body["secret"].is_string()) {
      reply.json({{"error", "A secret is required"}}, 400);
      return;
    }
    state->secret = body["secret"].get<std::string>();
    reply.json({{"ok", true}});
  });
  service.onPost(apiPrefix + "/me/custom-password", [state](R, FakeReply& reply) {
    // The body is not read: setting a password records just its expiry, and posting again restarts
    // the 90 days. The status handler repeats the 90 as "expiration_days", so change both
    // together.
    state->passwordExpiresAt = std::chrono::system_clock::now() + std::chrono::hours(24 * 90);
    reply.json({{"ok", true}});
  });
  service.onDelete(apiPrefix + "/me/custom-password", [state](R, FakeReply& reply) {
    state->passwordExpiresAt.reset();
    reply.json({{"ok", true}});
  });
}

}  // namespace velmora::testing
