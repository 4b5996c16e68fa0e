// Reads the input as the service's answers about signing in and the account's security, each line as one
// JSON answer: a session (tokens), the second factor (the challenge, the status and an enrolment), a
// new-device challenge, the list of signed-in devices and a passkey.
//
// Properties: each reader fails only with a decode error of the JSON reader; a session, a challenge and a
// passkey that read hold the texts the answer has under their keys; the devices read are those of the
// answer's list, and a passkey's times parse without a throw.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/auth/auth_token_response.h"
#include "clientcore/core/auth/device_challenge_response.h"
#include "clientcore/core/auth/mfa_records.h"
#include "clientcore/core/auth/mfa_required_response.h"
#include "clientcore/core/models/account/device_info.h"
#include "clientcore/core/models/account/passkey_info.h"
#include "engine/json/json_reader.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/fuzz_json.h"

using velmora::fuzz::require;

namespace {

// Runs `read`; a throw other than the reader's decode error breaks the property.
bool reads(const std::function<void()>& read) {
  try {
    read();
    return true;
  } catch (const velmora::engine::JsonDecodeError&) {
    return false;
  } catch (...) {
    require(false, "a reader fails only with a decode error");
    return false;
  }
}

// The text under `key` when the answer has one.
std::optional<std::string> textAt(const nlohmann::json& answer, const char* key) {
  if (!answer.is_object() || !answer.contains(key) || !answer[key].is_string()) return std::nullopt;
  return answer[key].get<std::string>();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> fields = velmora::fuzz::splitFields(velmora::fuzz::asText(data, size));
  fields.resize(6);
  std::vector<nlohmann::json> answers;
  for (const std::string& field : fields)
    answers.push_back(velmora::fuzz::parseAnswer(field).value_or(nullptr));

  const velmora::engine::JsonReader tokens(answers[0]);
  velmora::AuthTokenResponse session;
  if (reads([&] { session = tokens.get<velmora::AuthTokenResponse>(); })) {
    require(textAt(answers[0], "user_id") == session.userId, "a session is the user's named");
    if (const auto access = textAt(answers[0], "access_token"))
      require(*access == session.accessToken, "a session keeps its access token");
  }

  const velmora::engine::JsonReader second(answers[1]);
  velmora::MFARequiredResponse challenge;
  if (reads([&] { challenge = second.get<velmora::MFARequiredResponse>(); }))
    require(textAt(answers[1], "challenge_token") == challenge.challengeToken, "a challenge keeps its token");
  (void)reads([&] { (void)second.get<velmora::MFAStatusResponse>(); });
  (void)reads([&] { (void)second.get<velmora::MFASetupResponse>(); });

  const velmora::engine::JsonReader device(answers[2]);
  velmora::DeviceChallengeResponse newDevice;
  if (reads([&] { newDevice = device.get<velmora::DeviceChallengeResponse>(); }))
    require(textAt(answers[2], "user_id") == newDevice.userId, "a device challenge names its user");

  velmora::DeviceList devices;
  if (reads([&] { devices = velmora::DeviceList::fromJson(answers[3]); })) {
    // A device that cannot be read costs that device only: the list holds at most the answer's.
    require(answers[3].is_object() && answers[3]["devices"].is_array() &&
                devices.devices.size() <= answers[3]["devices"].size(),
            "the devices are those of the list");
    for (const velmora::DeviceInfo& one : devices.devices) (void)one.icon();
  }

  const velmora::engine::JsonReader passkey(answers[4]);
  velmora::PasskeyInfo key;
  if (reads([&] { key = passkey.get<velmora::PasskeyInfo>(); })) {
    require(textAt(answers[4], "credential_id") == key.credentialId, "a passkey keeps its credential");
    (void)key.createdAtTime();
    (void)key.lastUsedAtTime();
  }
  (void)reads(
      [&] { (void)velmora::engine::JsonReader(answers[5]).get<std::vector<velmora::PasskeyInfo>>(); });
  return 0;
}
