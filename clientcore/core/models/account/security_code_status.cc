#include "clientcore/core/models/account/security_code_status.h"

#include "clientcore/core/models/billing/truncated_integer.h"
#include "engine/json/json_reader.h"

namespace velmora {

namespace {

std::optional<utils::UtcInstant> dateTime(const std::optional<std::string>& text) {
  if (!text || text->empty()) return std::nullopt;
  return utils::parseDateTime(*text);
}

}  // namespace

SecurityCodeStatus SecurityCodeStatus::fromJson(const nlohmann::json& json) {
  const engine::JsonReader in(json);
  if (!in.isObject()) in.fail("expected an object");
  (void)in.optional<std::string>("custom_password_set_at");
  return SecurityCodeStatus{
      .hasSecret = in.optionalOr<bool>("has_secret", false),
      .secret = in.optional<std::string>("secret"),
      .dailyCode = in.optional<std::string>("daily_code"),
      .hasCustomPassword = in.optionalOr<bool>("has_custom_password", false),
      .customPasswordExpired = in.optionalOr<bool>("custom_password_expired", false),
      .customPasswordExpiresAt = dateTime(in.optional<std::string>("custom_password_expires_at")),
      .expirationDays = truncatedInteger(in, "expiration_days", 0),
  };
}

}  // namespace velmora
