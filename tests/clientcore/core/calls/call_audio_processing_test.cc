// The audio processing a call asks for on each platform, the denylist of built-in effects, the microphone
// constraints, the reading of the stack's processing state into a report, the one initialisation of the
// stack, and the report after a call connects (once per call, none for a call gone within the delay).

#include "clientcore/core/calls/call_audio_processing.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/async/fake_clock.h"
#include "engine/async/spawn.h"
#include "tests/support/fake_time.h"
#include "tests/support/log_capture.h"
#include "tests/support/run_until_done.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// A stack that only answers the initialisation and the processing state: the rest is never reached here.
class StateOnlyStack : public engine::platform::WebRTCStack {
 public:
  // Makes the stack look started by someone else, without adding to the count of initialisations.
  bool initializedBefore = false;
  bool failInitialize = false;
  bool failState = false;
  int initializations = 0;
  // The defaults passed to the last successful initialize(); a refused one leaves them as they
  // were.
  std::optional<engine::platform::AudioProcessingDefaults> given;
  json state = json::object();

  bool initialized() const override { return initializedBefore || initializations > 0; }
  void initialize(std::optional<engine::platform::AudioProcessingDefaults> defaults) override {
    // Thrown before the counter moves, so `initializations` counts successes only and
    // initialized() stays false after a failure.
    if (failInitialize) throw engine::platform::WebRTCError("no audio device module");
    ++initializations;
    given = std::move(defaults);
  }
  json audioProcessingState() const override {
    if (failState) throw engine::platform::WebRTCError("query refused");
    return state;
  }
  // There is no co_await or co_return in the body, so this is a plain function that throws at the
  // call itself and not when the task is awaited.
  engine::Task<std::shared_ptr<engine::platform::LocalAudioStream>> getUserMedia(json) override {
    throw engine::platform::WebRTCError("not here");
  }
  std::shared_ptr<engine::platform::PeerConnection> createPeerConnection(
      const engine::platform::PeerConnectionConfig&) override {
    throw engine::platform::WebRTCError("not here");
  }
  std::vector<engine::platform::AudioDevice> enumerateDevices() override { return {}; }
  engine::Broadcast<void>& devicesChanged() override { return changed; }
  void selectAudioOutput(std::optional<std::string>) override {}
  std::optional<std::string> activeAudioOutput() const override { return std::nullopt; }
  engine::Task<void> setSpeakerphoneOn(bool) override { co_return; }
  engine::Broadcast<void> changed;
};

// The desktop platforms ask for software processing throughout, iOS and Android prefer the
// platform's own, and the web leaves it to the browser. A denylisted Android device moves echo
// cancellation and noise suppression to software but keeps gain control automatic.
TEST(CallAudioPolicy, EachPlatformRequestsItsProcessing) {
  struct Case {
    CallAudioPlatform platform;
    bool denylisted;
    CallAudioProcessor processor;
    const char *aec, *ns, *agc, *reason;
  };
  const Case cases[] = {
      {CallAudioPlatform::linux, false, CallAudioProcessor::software, "software", "software", "software",
       "linux_webrtc_software"},
      {CallAudioPlatform::macos, false, CallAudioProcessor::software, "software", "software", "software",
       "macos_webrtc_software"},
      {CallAudioPlatform::windows, false, CallAudioProcessor::software, "software", "software", "software",
       "windows_webrtc_software"},
      {CallAudioPlatform::ios, false, CallAudioProcessor::platformPreferred, "automatic", "automatic",
       "platform", "ios_vpio"},
      {CallAudioPlatform::android, false, CallAudioProcessor::platformPreferred, "automatic", "automatic",
       "automatic", "android_builtin_preferred"},
      {CallAudioPlatform::android, true, CallAudioProcessor::software, "software", "software", "automatic",
       "android_denylisted_builtin_effects"},
      {CallAudioPlatform::web, false, CallAudioProcessor::browser, "automatic", "automatic", "automatic",
       "web_browser"},
  };
  const std::vector<AudioEffectDenylistEntry> denylist = {{"Acme", "Phone X*"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    // The matching device differs from the entry in case and in a trailing space, so the match
    // must ignore both. The other one has the same model under another manufacturer, which is
    // enough to keep the built-in effects.
    const auto device = c.denylisted ? AndroidDeviceDescription{"ACME ", "phone x2"}
                                     : AndroidDeviceDescription{"Other", "phone x2"};
    const auto policy = selectCallAudioProcessing(c.platform, denylist, device);
    EXPECT_EQ(policy.processor, c.processor);
    EXPECT_EQ(policy.echoCancellationMode, c.aec);
    EXPECT_EQ(policy.noiseSuppressionMode, c.ns);
    EXPECT_EQ(policy.autoGainControlMode, c.agc);
    EXPECT_TRUE(policy.highPassFilterRequested);
    EXPECT_EQ(policy.reason, c.reason);
    // iOS and the web yield no defaults for the stack's initialisation; the other platforms do.
    EXPECT_EQ(policy.initializeDefaults().has_value(),
              c.platform != CallAudioPlatform::ios && c.platform != CallAudioPlatform::web);
  }
  const auto linux = selectCallAudioProcessing(CallAudioPlatform::linux);
  // Comparing the dumped text also pins the order of the fields, which is not alphabetical:
  // "ap_reason" comes before "aec_mode_requested".
  EXPECT_EQ(
      linux.toLogFields().dump(),
      R"({"ap_processor":"software","ap_reason":"linux_webrtc_software","aec_mode_requested":"software",)"
      R"("ns_mode_requested":"software","agc_mode_requested":"software","hpf_requested":true})");
  EXPECT_EQ(toString(CallAudioPlatform::linux), "CallAudioPlatform.linux");
  EXPECT_EQ(toString(CallAudioProcessor::platformPreferred), "CallAudioProcessor.platformPreferred");
}

// A trailing star makes the model a prefix, without it the whole model must be equal: "Pixel 7"
// takes "pixel 7" but not "Pixel 7 Pro". An entry without a manufacturer matches any, and a lone
// star is the empty prefix, which fits every model. Case and outer spaces don't count on either
// field.
TEST(CallAudioPolicy, DenylistEntriesMatchByPrefixOrWholeModel) {
  struct Case {
    AudioEffectDenylistEntry entry;
    AndroidDeviceDescription device;
    bool matches;
  };
  const Case cases[] = {
      {{std::nullopt, "SM-G9*"}, {"samsung", "  sm-g991b "}, true},
      {{std::nullopt, "SM-G9*"}, {"samsung", "SM-A52"}, false},
      {{std::nullopt, "Pixel 7"}, {"Google", "pixel 7"}, true},
      {{std::nullopt, "Pixel 7"}, {"Google", "Pixel 7 Pro"}, false},
      {{"Google", "Pixel*"}, {" google ", "Pixel 8"}, true},
      {{"Google", "Pixel*"}, {"Other", "Pixel 8"}, false},
      {{std::nullopt, "*"}, {"any", "anything"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry.model + " / " + c.device.model);
    EXPECT_EQ(c.entry.matches(c.device), c.matches);
  }
}

TEST(CallAudioPolicy, MicrophoneConstraints) {
  const auto linux = selectCallAudioProcessing(CallAudioPlatform::linux);
  // The extra entry is merged at the top level, next to the standard flags and not under
  // "mandatory".
  const json constraints = buildCallAudioConstraints(linux, {{"sampleRate", {{"ideal", 48000}}}});
  // JSON objects compare by content, so key order is free here. The types do matter: the standard
  // flags are booleans, while the "goog" ones are the string "true".
  EXPECT_EQ(constraints, json::parse(R"({
    "echoCancellation": true, "noiseSuppression": true, "autoGainControl": true,
    "sampleRate": {"ideal": 48000},
    "mandatory": {"googEchoCancellation": "true", "googNoiseSuppression": "true", "googAutoGainControl": "true",
                  "googHighpassFilter": "true", "echoCancellationMode": "software",
                  "noiseSuppressionMode": "software", "autoGainControlMode": "software"}})"));
  // An extra entry replaces a default; the web gets no legacy flags.
  const json web = buildCallAudioConstraints(selectCallAudioProcessing(CallAudioPlatform::web),
                                             {{"echoCancellation", false}});
  EXPECT_EQ(web,
            json::parse(R"({"echoCancellation": false, "noiseSuppression": true, "autoGainControl": true})"));
}

// Missing echo cancellation or noise suppression is a problem, missing gain control is not, as the
// empty state shows. An effect run twice or switched off asks for the software fallback; an
// unknown one only makes "ap_ok" false. Without a readback, or before the initialisation, there is
// nothing to judge, so "ap_ok" is left out and no fallback follows.
TEST(CallAudioReadback, ReadsTheStateLenientlyAndNamesItsProblems) {
  struct Case {
    const char* name;
    const char* state;
    CallAudioPlatform platform;
    const char* problems;
    std::optional<bool> ok;  // none: "ap_ok" is not set
    bool fallback;
  };
  // Wrongly typed values count as absent: the string "no" for "readbackSupported" doesn't turn the
  // readback off, or the row would expect "no_readback". The iOS row names a problem and is still
  // ok, so "ap_problems" other than "none" does not by itself mean failure.
  const Case cases[] = {
      {"an empty state", "{}", CallAudioPlatform::linux, "aec_unknown,ns_unknown", false, false},
      {"software everywhere",
       R"({"echoCancellation": {"effective": "software"}, "noiseSuppression": {"effective": "software"},
           "autoGainControl": {"effective": "software"}})",
       CallAudioPlatform::linux, "none", true, false},
      {"stacked echo cancellation",
       R"({"echoCancellation": {"effective": "softwareAndPlatform"}, "noiseSuppression": {"effective": "platform"},
           "autoGainControl": {"effective": "softwareAndPlatform"}})",
       CallAudioPlatform::linux, "aec_stacked,agc_stacked", false, true},
      {"suppression off",
       R"({"echoCancellation": {"effective": "software"}, "noiseSuppression": {"effective": "disabled"}})",
       CallAudioPlatform::linux, "ns_off", false, true},
      {"no readback with a refused request",
       R"({"readbackSupported": false, "echoCancellation": {"requested": {"enabled": false}}})",
       CallAudioPlatform::linux, "no_readback", std::nullopt, false},
      {"not initialised", R"({"initialized": false})", CallAudioPlatform::linux, "not_initialized",
       std::nullopt, false},
      {"software on iOS",
       R"({"echoCancellation": {"effective": "software"}, "noiseSuppression": {"effective": "software"}})",
       CallAudioPlatform::ios, "ios_vpio_not_used", true, false},
      {"values of the wrong types", R"({"echoCancellation": "software", "noiseSuppression": {"effective": 3},
           "readbackSupported": "no"})",
       CallAudioPlatform::linux, "aec_unknown,ns_unknown", false, false},
      {"not an object", "[1, 2]", CallAudioPlatform::linux, "aec_unknown,ns_unknown", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto readback = AudioProcessingReadback::fromState(json::parse(c.state), c.platform);
    EXPECT_EQ(readback.fields["ap_problems"], c.problems);
    // Three outcomes are told apart: true, false and no field at all. An absent "ap_ok" must not
    // pass for false.
    if (c.ok) {
      EXPECT_EQ(readback.fields["ap_ok"], *c.ok);
    } else {
      EXPECT_FALSE(readback.fields.contains("ap_ok"));
    }
    EXPECT_EQ(readback.needsSoftwareFallback(), c.fallback);
  }
  // When the stack can't read back what runs, the effect fields fall back to what was requested,
  // and the suffix "_requested" marks them as such. Refused echo cancellation becomes
  // "disabled_requested", and gain control enabled without a mode is given as software.
  const auto requested = AudioProcessingReadback::fromState(
      json::parse(R"({"readbackSupported": false, "echoCancellation": {"requested": {"enabled": false}},
                      "noiseSuppression": {"requested": {"enabled": true, "mode": "software"}},
                      "autoGainControl": {"requested": {"enabled": true}},
                      "platformAudioProcessing": {"topology": "none", "echoCancellation": {"active": true}}})"),
      CallAudioPlatform::linux);
  EXPECT_EQ(requested.fields["aec"], "disabled_requested");
  EXPECT_EQ(requested.fields["ns"], "software_requested");
  EXPECT_EQ(requested.fields["agc"], "software_requested");
  // Neither a state nor a request mentions the high-pass filter, so no value is assumed for it.
  EXPECT_EQ(requested.fields["hpf"], "unknown");
  EXPECT_EQ(requested.fields["aec_requested_enabled"], false);
  // The request has no mode, so the field is null and not an invented default.
  EXPECT_EQ(requested.fields["aec_requested_mode"], nullptr);
  // Taken from the separate platform block, so it can be true while the request for the same
  // effect is off.
  EXPECT_EQ(requested.fields["aec_platform_active"], true);
  EXPECT_EQ(requested.fields["ap_topology"], "none");
  EXPECT_EQ(requested.fields["ap_readback"], false);
}

TEST(CallAudioDevice, ReadsTheSystemsReleaseInformation) {
  // A fixed name in the temporary directory; opening the stream for writing truncates what an
  // earlier run left there.
  const std::string path = std::string(g_get_tmp_dir()) + "/os-release-test";
  {
    // The inner scope closes the file, and with that flushes it, before load() reads it.
    std::ofstream file(path);
    file << "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nVERSION_ID=\"12\"\n"
         << "garbage line\nID=debian\n";
  }
  const auto info = CallAudioDeviceInfo::load(path);
  // The model is PRETTY_NAME, not NAME, with its quotes removed. The line without an equals sign
  // is skipped and doesn't stop the reading.
  EXPECT_EQ(info.model, "Debian GNU/Linux 12 (bookworm)");
  EXPECT_EQ(info.osVersion, "12");
  EXPECT_EQ(info.manufacturer, std::nullopt);
  // A file that can't be opened gives an empty description and no exception; the gaps become
  // "unknown" only when the log fields are built.
  const auto missing = CallAudioDeviceInfo::load(path + ".missing");
  EXPECT_EQ(missing.toLogFields().dump(),
            R"({"device_model":"unknown","device_manufacturer":"unknown","device_os_version":"unknown"})");
}

// Initialising must not throw into the caller: a refusal is logged and leaves the way open for the
// next attempt. Of the three calls the first fails, the second succeeds and the third finds the
// work done, which gives one initialisation and one success line.
TEST(CallAudioProcessingStack, InitialisesOnceAndRetriesAFailure) {
  testing::LogCapture log;
  auto stack = std::make_shared<StateOnlyStack>();
  stack->failInitialize = true;
  CallAudioProcessing processing(stack);
  processing.ensureWebRTCInitialized();
  EXPECT_EQ(log.count("WebRTC initialize with call audio processing failed: no audio device module"), 1);
  stack->failInitialize = false;
  processing.ensureWebRTCInitialized();
  processing.ensureWebRTCInitialized();
  EXPECT_EQ(stack->initializations, 1);
  // Checked fatally because the optional is dereferenced next.
  ASSERT_TRUE(stack->given);
  EXPECT_EQ(stack->given->echoCancellationMode, "software");
  EXPECT_EQ(stack->given->noiseSuppressionMode, "software");
  EXPECT_EQ(stack->given->autoGainControlMode, "software");
  EXPECT_EQ(log.count("WebRTC initialized with call audio processing"), 1);

  // A stack that is already running keeps its settings. The defaults can't be applied any more, so
  // the only trace is the log line.
  auto early = std::make_shared<StateOnlyStack>();
  early->initializedBefore = true;
  CallAudioProcessing late(early);
  late.ensureWebRTCInitialized();
  EXPECT_EQ(early->initializations, 0) << "the defaults were applied over an earlier initialisation";
  EXPECT_EQ(log.count("WebRTC was initialized before the call audio processing defaults"), 1);
}

// A connect event starts a task that waits two seconds, asks the provider for the current call and
// logs at most one report per call id. The report joins the policy, the readback and the device
// description, and its flag follows the readback. Time moves only through clock.advance(), so
// nothing here really waits.
TEST(CallAudioReport, OneReportPerConnectedCallAfterTheDelay) {
  velmora::testing::FakeTime clock;
  auto stack = std::make_shared<StateOnlyStack>();
  stack->state = json::parse(R"({"echoCancellation": {"effective": "softwareAndPlatform"},
                                 "noiseSuppression": {"effective": "software"}})");
  // The path doesn't exist, so the device fields are "unknown" on whatever machine runs the test.
  CallAudioProcessing processing(stack, CallAudioPlatform::linux, "/nonexistent/os-release");
  // Holds copies, as the callback receives its message and fields by reference.
  struct Logged {
    std::string message;
    LogPayload fields;
    bool ok;
  };
  // Declared before the reporter, whose callback refers to it, so that it is destroyed after it.
  std::vector<Logged> logged;
  CallAudioProcessingReporter reporter(processing, [&](const std::string& m, const LogPayload& f, bool ok) {
    logged.push_back({m, f, ok});
  });
  std::optional<CallAudioReportTarget> target = CallAudioReportTarget{"call-1", true, true};
  // Captures `target` by reference: assigning it below changes the current call for the provider
  // without a new reporter.
  const auto provider = [&] { return target; };
  engine::spawn(reporter.reportCallStart(provider));
  // Both tasks are pending for the same id; the one that finishes second must find the call
  // already reported.
  engine::spawn(reporter.reportCallStart(provider));  // connected again within the delay
  clock.advance(1999ms);
  EXPECT_TRUE(logged.empty()) << "reported before the delay";
  clock.advance(1ms);
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0].message, "Call audio processing");
  // The stacked echo cancellation makes the report not ok, although noise suppression is fine.
  EXPECT_FALSE(logged[0].ok);
  EXPECT_EQ(logged[0].fields["call_id"], "call-1");
  EXPECT_EQ(logged[0].fields["call_kind"], "pstn");
  EXPECT_EQ(logged[0].fields["platform"], "linux");
  EXPECT_EQ(logged[0].fields["ap_problems"], "aec_stacked");
  EXPECT_EQ(logged[0].fields["ap_reason"], "linux_webrtc_software");
  EXPECT_EQ(logged[0].fields["device_model"], "unknown");

  // The id is remembered beyond the delay, so a later reconnect of the same call adds nothing.
  engine::spawn(reporter.reportCallStart(provider));  // the same call once more
  clock.advance(2s);
  EXPECT_EQ(logged.size(), 1u);

  target.reset();  // a call that went within the delay
  engine::spawn(reporter.reportCallStart(provider));
  clock.advance(2s);
  EXPECT_EQ(logged.size(), 1u);

  // A state query that throws must not lose the report: it is sent with "readback_failed" in place
  // of the effects and is not ok.
  stack->failState = true;
  target = CallAudioReportTarget{"call-2", false, true};
  engine::spawn(reporter.reportCallStart(provider));
  clock.advance(2s);
  ASSERT_EQ(logged.size(), 2u);
  EXPECT_EQ(logged[1].fields["ap_problems"], "readback_failed");
  EXPECT_EQ(logged[1].fields["ap_readback"], false);
  EXPECT_EQ(logged[1].fields["call_kind"], "in_app");
  EXPECT_FALSE(logged[1].ok);

  // The oldest of more than 32 reported calls is forgotten.
  stack->failState = false;
  stack->state = json::parse(
      R"({"echoCancellation": {"effective": "software"}, "noiseSuppression": {"effective": "software"}})");
  // These 32 calls add one report each to the two before, hence 34. The advance inside the loop
  // lets each report finish before the target names the next call. The memory is full with call-1
  // to call-32, so call-33 pushes out call-1.
  for (int i = 3; i <= 34; ++i) {
    target = CallAudioReportTarget{"call-" + std::to_string(i), false, true};
    engine::spawn(reporter.reportCallStart(provider));
    clock.advance(2s);
  }
  ASSERT_EQ(logged.size(), 34u);
  EXPECT_TRUE(logged.back().ok);
  // An id that was reported first and has since been forgotten is treated as new, which gives the
  // 35th entry.
  target = CallAudioReportTarget{"call-1", false, true};
  engine::spawn(reporter.reportCallStart(provider));
  clock.advance(2s);
  EXPECT_EQ(logged.size(), 35u) << "call-1 was still remembered after 33 later calls";
}

}  // namespace
}  // namespace velmora
