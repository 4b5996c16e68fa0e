/*
 * Reads the sign-in answers leniently, with empty text for whatever is unusable, and the created
 * key strictly, with an error.
 */
#include "clientcore/features/integrations/records/sign_in_answers.h"

#include "engine/json/json_reader.h"

namespace velmora::integrations {
namespace {

std::string textOf(const nlohmann::json& body, std::string_view key) {
  if (!body.is_object()) return {};
  const auto found = body.find(key);
  // The type test must come before get(), which throws on a value that is no string, such as null
  // or a number.
  return found != body.end() && found->is_string() ? found->get<std::string>() : std::string();
}

}  // namespace

SignInStart SignInStart::fromJson(const nlohmann::json& body, std::string_view urlMember) {
  return SignInStart{.url = textOf(body, urlMember), .state = textOf(body, "state")};
}

RevealedKey revealedKeyOf(const nlohmann::json& answer) {
  const engine::JsonReader in(answer);
  return RevealedKey{.key = in.required<std::string>("key"), .name = in.required<std::string>("name")};
}

}  // namespace velmora::integrations
