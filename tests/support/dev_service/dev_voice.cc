/*
 * Answers the demo account's voicemail and voice-recognition routes with fixed URLs and a
 * synthesized tone. Handlers that change something write it into the caller's account profile,
 * which they hold by reference, so the account must outlive the service's handlers. The
 * generation, recovery and status routes share one VoiceState, kept alive by the handlers' own
 * copies of its pointer. The generation route records when each request id finishes, and the
 * status route reads that same time. The media route ignores the name asked for, so every URL
 * handed out here plays the same tone.
 */
#include "tests/support/dev_service/dev_voice.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>

namespace velmora::testing {

namespace {

constexpr auto kGeneration = std::chrono::seconds(8);
// A recovery returns this id in its Idempotency-Key header and the status route compares against
// it, so both have to use this one constant.
constexpr const char* kDefaultGreetingId = "hfdgifwsf-qwsfyml-t9";

struct VoiceState {
  // The generations asked for, by request id, with the time each finishes.
  std::map<std::string, std::chrono::steady_clock::time_point> generations;
  // Set by a recovery and never cleared; until then the status route reports the default greeting
  // as output_saved.
  bool defaultRecovered = false;
};

// Appends the low bytes of the value, least significant first, as WAV fields require: le(out, 16,
// 4) adds 10 00 00 00 in hex. At most 4 bytes may be asked for, since shifting a 32-bit value by
// 32 is undefined.
void le(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

// Two seconds of a soft 440 Hz tone, 16 kHz mono 16-bit.
std::string toneWav() {
  constexpr std::uint32_t rate = 16000;
  constexpr std::uint32_t samples = rate * 2;
  std::string data;
  for (std::uint32_t i = 0; i < samples; ++i) {
    // The peak of 6000 is under a fifth of the 16-bit maximum of 32767, so the conversion to int16
    // below cannot overflow.
    const double value = 6000 * std::sin(2 * M_PI * 440 * i / rate);
    // The cast goes through int16 first because converting a negative double straight to an
    // unsigned type is undefined.
    le(data, static_cast<std::uint16_t>(static_cast<std::int16_t>(value)), 2);
  }
  std::string wav = "RIFF";
  // The RIFF size counts what follows this field: 36 remaining header bytes plus 64000 bytes of
  // samples (32000 samples of 2 bytes), which gives 64036.
  le(wav, 36 + static_cast<std::uint32_t>(data.size()), 4);
  wav += "WAVEfmt ";
  // The format block, 16 bytes long: PCM (1), one channel, 16000 samples a second, 32000 bytes a
  // second, 2 bytes per frame, 16 bits per sample. The byte rate and frame size follow from the
  // others and must change with them.
  le(wav, 16, 4);
  le(wav, 1, 2);
  le(wav, 1, 2);
  le(wav, rate, 4);
  le(wav, rate * 2, 4);
  le(wav, 2, 2);
  le(wav, 16, 2);
  wav += "data";
  le(wav, static_cast<std::uint32_t>(data.size()), 4);
  return wav + data;
}

}  // namespace

void serveDevVoice(FakeService& service, const std::string& apiPrefix, DevAccount& account) {
  auto state = std::make_shared<VoiceState>();
  using R = const RecordedRequest&;
  // Read once and copied into the handlers, so the service needs its final address before this
  // function is called.
  const std::string media = service.baseUrl() + "/media/";
  service.onGet("/media/:name", [](R, FakeReply& reply) { reply.body(toneWav(), "audio/wav"); });

  service.onPost(apiPrefix + "/me/voicemail/upload", [&account, media](R, FakeReply& reply) {
    account.patchProfile({{"custom_voicemail", true}, {"voicemail_greeting_url", media + "my-greeting.wav"}});
    reply.json({{"url", media + "my-greeting.wav"}});
  });
  service.onGet(apiPrefix + "/me/voicemail/greeting", [media](R, FakeReply& reply) {
    reply.json({{"url", media + "greeting.wav"}});
  });
  service.onPost(apiPrefix + "/me/voicemail/generate", [&account, state, media](R request, FakeReply& reply) {
    const std::string key = request.headers.get("Idempotency-Key").value_or("");
    reply.header("Idempotency-Key", key);
    const auto now = std::chrono::steady_clock::now();
    auto found = state->generations.find(key);
    // The finish time is fixed at the first request with an id and never moved: a repeat 3 s later
    // waits the remaining 5 s, and one after 8 s is answered without delay.
    if (found == state->generations.end()) found = state->generations.emplace(key, now + kGeneration).first;
    // The answer comes once the generation has finished.
    if (found->second > now) {
      reply.delay(std::chrono::duration_cast<std::chrono::milliseconds>(found->second - now));
    }
    account.patchProfile(
        {{"custom_voicemail", false}, {"voicemail_greeting_url", media + "ai-greeting.wav"}});
    reply.json({{"status", "generated"}, {"url", media + "ai-greeting.wav"}});
  });
  service.onGet(apiPrefix + "/me/voicemail/requests/:id", [state](R request, FakeReply& reply) {
    const std::string id = request.params.at("id");
    if (id == kDefaultGreetingId) {
      reply.json({{"request_id", id}, {"state", state->defaultRecovered ? "completed" : "output_saved"}});
      return;
    }
    const auto found = state->generations.find(id);
    if (found == state->generations.end()) {
      reply.json({{"code", "greeting_request_not_found"}, {"error", "No such greeting request"}}, 404);
      return;
    }
    // The opposite of the check in the generation route, so at the exact finish time both treat
    // the generation as done.
    const bool done = std::chrono::steady_clock::now() >= found->second;
    reply.json({{"request_id", id}, {"state", done ? "completed" : "pending"}});
  });
  service.onPost(apiPrefix + "/me/voicemail/default/recover", [&account, state, media](R, FakeReply& reply) {
    // Repeating a recovery is harmless: the flag stays set and the same profile values are written
    // again.
    state->defaultRecovered = true;
    account.patchProfile({{"custom_voicemail", false}, {"voicemail_greeting_url", media + "greeting.wav"}});
    reply.header("Idempotency-Key", kDefaultGreetingId).json({{"status", "recovered"}});
  });

  service.onPost(apiPrefix + "/me/voice-recognition/upload", [&account](R, FakeReply& reply) {
    account.patchProfile({{"custom_voice_recognition", true}});
    reply.json({{"status", "ready"}});
  });
  service.onGet(apiPrefix + "/me/voice-recognition/sample", [media](R, FakeReply& reply) {
    reply.json({{"url", media + "voice-sample.wav"}});
  });
  service.on("DELETE", apiPrefix + "/me/voice-recognition/sample", [&account](R, FakeReply& reply) {
    account.patchProfile({{"custom_voice_recognition", false}});
    // An explicit empty object, because a default-constructed json would be sent as null.
    reply.json(nlohmann::json::object());
  });
}

}  // namespace velmora::testing
