/*
 * Chooses a processing policy for a platform, initialises the WebRTC stack with it, and logs what
 * was requested beside what the stack reports. CallAudioProcessing holds the policy, the stack and
 * the device information; the reporter borrows that object and reads all three when a call's delay
 * has passed. The stack's state arrives as loosely shaped JSON, so it passes through readers that
 * tolerate missing or mistyped entries before problems are derived from it. Initialisation has to
 * come before any use of the stack that should run with the policy's defaults, because a stack
 * that is already initialised is left as it is.
 */
#include "clientcore/core/calls/call_audio_processing.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <fstream>
#include <map>
#include <utility>

#include "clientcore/core/logging/dev_logger.h"
#include "engine/async/errors.h"
#include "engine/async/sleep_for.h"

namespace velmora {

namespace {

constexpr const char* kComponent = CallAudioProcessing::kComponent;

std::string lowerTrimmed(std::string text) {
  const auto notSpace = [](unsigned char c) { return !std::isspace(c); };
  text.erase(text.begin(), std::find_if(text.begin(), text.end(), notSpace));
  // base() of the reverse iterator points just past the last non-space character, so only the
  // trailing run is erased. For all-blank text the first erase has already emptied the string and
  // this one erases nothing.
  text.erase(std::find_if(text.rbegin(), text.rend(), notSpace).base(), text.end());
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

CallAudioProcessingPolicy policyOf(CallAudioPlatform platform, CallAudioProcessor processor, const char* aec,
                                   const char* ns, const char* agc, std::string reason) {
  // The literal true is the high-pass filter request, which is the same for each policy built
  // here.
  return {platform, processor, aec, ns, agc, true, std::move(reason)};
}

// Lenient readers of the processing state: a text only when it is a non-empty text, a map only when it is a
// map, a flag only when it is a bool.
std::optional<std::string> textOf(const nlohmann::json& map, const char* key) {
  if (!map.is_object()) return std::nullopt;
  const auto found = map.find(key);
  // The type test must come before get_ref, which throws when the value is not a string.
  if (found == map.end() || !found->is_string() || found->get_ref<const std::string&>().empty())
    return std::nullopt;
  return found->get<std::string>();
}
// A missing or mistyped entry gives an empty object rather than null, so lookups can be chained
// and callers test empty() to learn that nothing was there.
nlohmann::json mapOf(const nlohmann::json& map, const char* key) {
  if (!map.is_object()) return nlohmann::json::object();
  const auto found = map.find(key);
  return found != map.end() && found->is_object() ? *found : nlohmann::json::object();
}
// Null in the log means the state did not say; it is kept apart from an explicit false.
LogPayload flagOf(const nlohmann::json& map, const char* key) {
  if (!map.is_object()) return nullptr;
  const auto found = map.find(key);
  return found != map.end() && found->is_boolean() ? LogPayload(found->get<bool>()) : LogPayload(nullptr);
}

}  // namespace

std::string platformName(CallAudioPlatform platform) {
  switch (platform) {
    case CallAudioPlatform::ios:
      return "ios";
    case CallAudioPlatform::android:
      return "android";
    case CallAudioPlatform::linux:
      return "linux";
    case CallAudioPlatform::macos:
      return "macos";
    case CallAudioPlatform::windows:
      return "windows";
    case CallAudioPlatform::web:
      return "web";
  }
  return "linux";
}

std::string processorName(CallAudioProcessor processor) {
  switch (processor) {
    case CallAudioProcessor::software:
      return "software";
    case CallAudioProcessor::platformPreferred:
      return "platformPreferred";
    case CallAudioProcessor::browser:
      return "browser";
  }
  return "software";
}

std::string toString(CallAudioPlatform platform) { return "CallAudioPlatform." + platformName(platform); }
std::string toString(CallAudioProcessor processor) {
  return "CallAudioProcessor." + processorName(processor);
}

LogPayload CallAudioProcessingPolicy::toLogFields() const {
  LogPayload fields = LogPayload::object();
  fields["ap_processor"] = processorName(processor);
  fields["ap_reason"] = reason;
  fields["aec_mode_requested"] = echoCancellationMode;
  fields["ns_mode_requested"] = noiseSuppressionMode;
  fields["agc_mode_requested"] = autoGainControlMode;
  fields["hpf_requested"] = highPassFilterRequested;
  return fields;
}

std::optional<engine::platform::AudioProcessingDefaults> CallAudioProcessingPolicy::initializeDefaults()
    const {
  // An empty result is still passed to the stack's initialize, and it also silences the warning
  // about a stack that was initialised earlier.
  if (platform == CallAudioPlatform::ios || platform == CallAudioPlatform::web) return std::nullopt;
  return engine::platform::AudioProcessingDefaults{echoCancellationMode, noiseSuppressionMode,
                                                   autoGainControlMode};
}

bool AudioEffectDenylistEntry::matches(const AndroidDeviceDescription& device) const {
  // An entry without a manufacturer applies to any maker. Both sides are trimmed and lower-cased,
  // so " ACME " equals "acme".
  if (manufacturer && lowerTrimmed(*manufacturer) != lowerTrimmed(device.manufacturer)) return false;
  const std::string pattern = lowerTrimmed(model);
  const std::string actual = lowerTrimmed(device.model);
  // rfind with start position 0 can match only at the beginning, which makes it a prefix test. The
  // pattern "ab-1*" matches "AB-12" but not "XAB-12"; a bare "*" leaves an empty prefix and
  // matches every model.
  if (!pattern.empty() && pattern.back() == '*')
    return actual.rfind(pattern.substr(0, pattern.size() - 1), 0) == 0;
  return actual == pattern;
}

CallAudioProcessingPolicy selectCallAudioProcessing(
    CallAudioPlatform platform, const std::vector<AudioEffectDenylistEntry>& androidDenylist,
    const std::optional<AndroidDeviceDescription>& androidDevice) {
  using P = CallAudioProcessor;
  switch (platform) {
    case CallAudioPlatform::ios:
      return policyOf(platform, P::platformPreferred, "automatic", "automatic", "platform", "ios_vpio");
    case CallAudioPlatform::android:
      // Without a device description the denylist is not consulted, and Android gets the
      // platform-preferred policy.
      if (androidDevice && std::any_of(androidDenylist.begin(), androidDenylist.end(),
                                       [&](const auto& entry) { return entry.matches(*androidDevice); }))
        return policyOf(platform, P::software, "software", "software", "automatic",
                        "android_denylisted_builtin_effects");
      return policyOf(platform, P::platformPreferred, "automatic", "automatic", "automatic",
                      "android_builtin_preferred");
    case CallAudioPlatform::web:
      return policyOf(platform, P::browser, "automatic", "automatic", "automatic", "web_browser");
    case CallAudioPlatform::linux:
    case CallAudioPlatform::macos:
    case CallAudioPlatform::windows:
      break;
  }
  // Shared by the three desktop platforms, which differ only in the platform field and the reason,
  // for example "linux_webrtc_software".
  return policyOf(platform, P::software, "software", "software", "software",
                  platformName(platform) + "_webrtc_software");
}

nlohmann::json buildCallAudioConstraints(const CallAudioProcessingPolicy& policy,
                                         const nlohmann::json& extra) {
  nlohmann::json constraints = {
      {"echoCancellation", true}, {"noiseSuppression", true}, {"autoGainControl", true}};
  // Anything but an object is ignored here, so a null `extra` leaves the three defaults in place.
  if (extra.is_object())
    for (const auto& [key, value] : extra.items()) constraints[key] = value;
  // Written after the merge, so off the web a "mandatory" entry in `extra` is replaced as a whole,
  // not combined with this one.
  if (policy.platform != CallAudioPlatform::web) {
    constraints["mandatory"] = {
        {"googEchoCancellation", "true"},
        {"googNoiseSuppression", "true"},
        {"googAutoGainControl", "true"},
        {"googHighpassFilter", "true"},
        {"echoCancellationMode", policy.echoCancellationMode},
        {"noiseSuppressionMode", policy.noiseSuppressionMode},
        {"autoGainControlMode", policy.autoGainControlMode},
    };
  }
  return constraints;
}

LogPayload CallAudioDeviceInfo::toLogFields() const {
  LogPayload fields = LogPayload::object();
  // All three keys are written even when nothing was loaded, so each log record has the same
  // device fields.
  fields["device_model"] = model.value_or("unknown");
  fields["device_manufacturer"] = manufacturer.value_or("unknown");
  fields["device_os_version"] = osVersion.value_or("unknown");
  return fields;
}

CallAudioDeviceInfo CallAudioDeviceInfo::load(const std::string& osReleasePath) {
  CallAudioDeviceInfo info;
  std::ifstream file(osReleasePath);
  // A file that could not be opened makes the first getline fail, so the loop is skipped and the
  // empty record is returned without an exception.
  for (std::string line; std::getline(file, line);) {
    const auto equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string key = line.substr(0, equals);
    std::string value = line.substr(equals + 1);
    // Strips one pair of matching quotes: "Name 1" in quotes becomes Name 1. The size test keeps a
    // value that is a single quote character from counting as its own pair.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    // An empty value is skipped so that the field stays unset and is logged as "unknown". When a
    // key is repeated, the last non-empty value wins.
    if (value.empty()) continue;
    if (key == "PRETTY_NAME") info.model = value;
    if (key == "VERSION_ID") info.osVersion = value;
  }
  return info;
}

bool AudioProcessingReadback::needsSoftwareFallback() const {
  // Only echo cancellation or noise suppression that is off or doubled counts. Unknown states,
  // doubled gain control and an unused iOS voice unit do not ask for a fallback.
  for (const auto& problem : problems)
    if (problem == "aec_off" || problem == "ns_off" || problem == "aec_stacked" || problem == "ns_stacked")
      return true;
  return false;
}

namespace {

// A processing component: its key in the report and its name in the stack's state.
struct ProcessingComponent {
  const char* key;
  const char* name;
};
// The keys "aec", "ns" and "agc" must stay in this table: readBackProblems fetches them with at(),
// which throws for a missing key.
constexpr ProcessingComponent kProcessingComponents[] = {{"aec", "echoCancellation"},
                                                         {"ns", "noiseSuppression"},
                                                         {"agc", "autoGainControl"},
                                                         {"hpf", "highPassFilter"}};

// One component's fields; returns what it effectively runs ("unknown" when the state does not say, and,
// when the stack reads nothing back, what was requested).
std::string readComponent(LogPayload& fields, const nlohmann::json& state,
                          const ProcessingComponent& component, bool supported,
                          const nlohmann::json& platformProcessing) {
  const nlohmann::json comp = mapOf(state, component.name);
  const nlohmann::json requested = mapOf(comp, "requested");
  std::string value = textOf(comp, "effective").value_or("unknown");
  // The request stands in only when the stack cannot read back and names no effective value. The
  // "_requested" suffix marks it as not measured: enabled false gives "disabled_requested", while
  // enabled true without a mode gives "software_requested".
  if (!supported && value == "unknown" && !requested.empty()) {
    const auto enabled = requested.find("enabled");
    if (enabled != requested.end() && enabled->is_boolean() && !enabled->get<bool>()) {
      value = "disabled_requested";
    } else {
      value = textOf(requested, "mode").value_or("software") + "_requested";
    }
  }
  const std::string key = component.key;
  fields[key] = value;
  // The requested fields are left out altogether when the component has no request, while the
  // active and available flags below are written regardless, as null if need be.
  if (!requested.empty()) {
    fields[key + "_requested_enabled"] = flagOf(requested, "enabled");
    const auto mode = textOf(requested, "mode");
    fields[key + "_requested_mode"] = mode ? LogPayload(*mode) : LogPayload(nullptr);
  }
  fields[key + "_software_active"] = flagOf(comp, "softwareActive");
  fields[key + "_platform_available"] = flagOf(comp, "platformAvailable");
  const nlohmann::json platformEntry = mapOf(platformProcessing, component.name);
  // The platform's own entry takes precedence over the component's flag. Presence decides, not
  // type: an "active" that is not a bool is logged as null and does not fall back to
  // platformActive.
  fields[key + "_platform_active"] =
      platformEntry.contains("active") ? flagOf(platformEntry, "active") : flagOf(comp, "platformActive");
  return value;
}

// The platform's own processing: its topology and, on iOS, the voice processing unit's flags.
void readPlatformProcessing(LogPayload& fields, const nlohmann::json& platformProcessing,
                            CallAudioPlatform platform) {
  // Without platform data no topology field is written, so its absence differs from a null
  // topology, which means the data came without that text.
  if (platformProcessing.empty()) return;
  const auto topology = textOf(platformProcessing, "topology");
  fields["ap_topology"] = topology ? LogPayload(*topology) : LogPayload(nullptr);
  if (platform == CallAudioPlatform::ios && platformProcessing.contains("voiceProcessingEnabledActive")) {
    fields["vpio_active"] = flagOf(platformProcessing, "voiceProcessingEnabledActive");
    fields["vpio_bypassed"] = flagOf(platformProcessing, "voiceProcessingBypassedActive");
    fields["vpio_agc_active"] = flagOf(platformProcessing, "voiceProcessingAGCEnabledActive");
    fields["vpio_allowed"] = flagOf(platformProcessing, "platformVoiceProcessingAllowed");
  }
}

void readAndroidEffects(LogPayload& fields, const nlohmann::json& androidEffects) {
  // An empty map is what mapOf gives when the state has no Android section, so other platforms log
  // none of these fields.
  if (androidEffects.empty()) return;
  fields["android_aec_available"] = flagOf(androidEffects, "acousticEchoCancelerAvailable");
  fields["android_ns_available"] = flagOf(androidEffects, "noiseSuppressorAvailable");
  fields["android_builtin_aec_trusted"] = flagOf(androidEffects, "builtInAcousticEchoCancelerSupported");
  fields["android_builtin_ns_trusted"] = flagOf(androidEffects, "builtInNoiseSuppressorSupported");
  fields["android_hw_aec_used"] = flagOf(androidEffects, "useHardwareAcousticEchoCanceler");
  fields["android_hw_ns_used"] = flagOf(androidEffects, "useHardwareNoiseSuppressor");
}

// The problems of what the stack read back: echo cancellation and noise suppression run once, by software or
// by the platform; gain control never twice; iOS uses its voice processing unit.
std::vector<std::string> readBackProblems(const std::map<std::string, std::string>& effective,
                                          CallAudioPlatform platform) {
  std::vector<std::string> problems;
  // Exactly one of "software" and "platform" is the healthy result for these two. Any other text,
  // including "unknown" from readComponent, ends up as "_unknown", so a new value in the stack's
  // vocabulary shows up as a problem.
  for (const char* key : {"aec", "ns"}) {
    const std::string& value = effective.at(key);
    if (value == "softwareAndPlatform") {
      problems.push_back(std::string(key) + "_stacked");
    } else if (value == "disabled") {
      problems.push_back(std::string(key) + "_off");
    } else if (value != "software" && value != "platform") {
      problems.push_back(std::string(key) + "_unknown");
    }
  }
  // Gain control is reported only when doubled; disabled or unknown gain control is not listed as
  // a problem.
  if (effective.at("agc") == "softwareAndPlatform") problems.push_back("agc_stacked");
  if (platform == CallAudioPlatform::ios &&
      (effective.at("aec") == "software" || effective.at("ns") == "software"))
    problems.push_back("ios_vpio_not_used");
  return problems;
}

}  // namespace

AudioProcessingReadback AudioProcessingReadback::fromState(const nlohmann::json& state,
                                                           CallAudioPlatform platform) {
  AudioProcessingReadback readback;
  readback.fields = LogPayload::object();
  auto& fields = readback.fields;
  // Only an explicit false counts as no; a missing or mistyped flag is taken as true. An empty
  // state therefore goes through the full check and yields "aec_unknown,ns_unknown" with ap_ok
  // false.
  const auto notFalse = [&](const char* key) {
    return !(state.is_object() && state.contains(key) && state[key].is_boolean() && !state[key].get<bool>());
  };
  const bool supported = notFalse("readbackSupported");
  const bool initialized = notFalse("initialized");
  const bool readBack = supported && initialized;
  fields["ap_readback"] = readBack;
  const nlohmann::json platformProcessing = mapOf(state, "platformAudioProcessing");
  std::map<std::string, std::string> effective;
  // Gets `supported` rather than `readBack`, so a stack that can read back but is not initialised
  // keeps "unknown" instead of showing its requested modes.
  for (const auto& component : kProcessingComponents)
    effective[component.key] = readComponent(fields, state, component, supported, platformProcessing);
  readPlatformProcessing(fields, platformProcessing, platform);
  readAndroidEffects(fields, mapOf(state, "androidAudioEffects"));
  auto& problems = readback.problems;
  if (readBack) {
    problems = readBackProblems(effective, platform);
    // all_of is true for an empty list, so no problems means ok. An unused iOS voice unit is still
    // listed in ap_problems but does not by itself turn ap_ok false.
    fields["ap_ok"] = std::all_of(problems.begin(), problems.end(),
                                  [](const std::string& problem) { return problem == "ios_vpio_not_used"; });
  } else {
    // Without a readback the component values are not judged and ap_ok is not written. When both
    // flags are false, "no_readback" is the one reported.
    problems.push_back(supported ? "not_initialized" : "no_readback");
  }
  std::string joined;
  for (const auto& problem : problems) joined += (joined.empty() ? "" : ",") + problem;
  fields["ap_problems"] = joined.empty() ? "none" : joined;
  return readback;
}

// The policy is chosen once, with no Android denylist or device description. The stack must not be
// null, since it is used without a check.
CallAudioProcessing::CallAudioProcessing(std::shared_ptr<engine::platform::WebRTCStack> stack,
                                         CallAudioPlatform platform, std::string osReleasePath)
    : stack_(std::move(stack)),
      policy_(selectCallAudioProcessing(platform)),
      osReleasePath_(std::move(osReleasePath)) {}

void CallAudioProcessing::ensureWebRTCInitialized() {
  if (initialized_) return;
  const auto defaults = policy_.initializeDefaults();
  // Someone else initialised the stack first, so this policy's defaults are not passed to it.
  // Setting the flag all the same keeps the warning from repeating on later calls.
  if (stack_->initialized()) {
    if (defaults)
      devWarn("WebRTC was initialized before the call audio processing defaults", kComponent,
              policy_.toLogFields());
    initialized_ = true;
    return;
  }
  try {
    stack_->initialize(defaults);
    initialized_ = true;
    devInfo("WebRTC initialized with call audio processing", kComponent, policy_.toLogFields());
  } catch (const std::exception& failure) {
    // Not remembered: the next caller tries again.
    devWarn("WebRTC initialize with call audio processing failed: " + std::string(failure.what()),
            kComponent);
  }
}

// The record is filled on first use and not replaced afterwards, so the returned reference stays
// valid as long as this object does.
const CallAudioDeviceInfo& CallAudioProcessing::deviceInfo() {
  if (!deviceInfo_) {
    try {
      deviceInfo_ = CallAudioDeviceInfo::load(osReleasePath_);
    } catch (const std::exception& failure) {
      devLog("Call audio device info unavailable: " + std::string(failure.what()), kComponent,
             {.level = LogLevel::warn, .sendRemote = false});
      // Unlike a failed initialisation, a failed load is remembered as an empty record, so later
      // reports do not read the file again.
      deviceInfo_ = CallAudioDeviceInfo{};
    }
  }
  return *deviceInfo_;
}

// Only a reference to the processing object is kept, so it must outlive the reporter and any
// report still waiting.
CallAudioProcessingReporter::CallAudioProcessingReporter(CallAudioProcessing& processing, LogFunction log)
    : processing_(processing), log_(std::move(log)) {}

void CallAudioProcessingReporter::defaultLog(const std::string& message, const LogPayload& fields, bool ok) {
  if (ok) {
    devInfo(message, kComponent, fields);
  } else {
    devWarn(message, kComponent, fields);
  }
}

// The provider is taken by value so that the coroutine keeps its own copy across the delay; a
// reference could dangle by then.
engine::Task<void> CallAudioProcessingReporter::reportCallStart(TargetProvider provider) {
  // Set only once this run has inserted its id into inFlight_, so the exits below erase nothing
  // that belongs to another run.
  std::optional<std::string> marked;
  try {
    co_await engine::sleepFor(kInitialDelay);
    // Asked after the delay, so the answer describes the call as it is then; an empty answer ends
    // the run without a log.
    const std::optional<CallAudioReportTarget> target = provider();
    if (!target) co_return;
    // From here to the push into reported_ nothing is awaited. If the same call starts a report at
    // 0 s and at 1 s, the first logs at 2 s and the second finds the id at 3 s and leaves.
    if (std::find(reported_.begin(), reported_.end(), target->callId) != reported_.end() ||
        inFlight_.contains(target->callId))
      co_return;
    inFlight_.insert(target->callId);
    marked = target->callId;
    report(*target);
    // Reached only when report returned normally, so a call whose report threw can be tried again.
    // The 33rd id pushes out the oldest, which could then be reported once more.
    reported_.push_back(target->callId);
    while (reported_.size() > kRememberedCalls) reported_.pop_front();
  } catch (const engine::CancelledError&) {
    // Cancellation is passed on to the awaiting task instead of being logged as a failure, after
    // the in-flight mark is removed.
    if (marked) inFlight_.erase(*marked);
    throw;
  } catch (const std::exception& failure) {
    devLog("Call audio processing report failed: " + std::string(failure.what()), kComponent,
           {.level = LogLevel::warn, .sendRemote = false});
  }
  if (marked) inFlight_.erase(*marked);
}

void CallAudioProcessingReporter::report(const CallAudioReportTarget& target) {
  const CallAudioProcessingPolicy& policy = processing_.policy();
  LogPayload fields = LogPayload::object();
  fields["call_id"] = target.callId;
  fields["call_kind"] = target.isPstn ? "pstn" : "in_app";
  fields["platform"] = platformName(policy.platform);
  // Held in a named variable because items() refers to the object it walks; calling it on the
  // returned temporary inside the loop header could leave the loop reading a destroyed object. The
  // same goes for policyFields.
  const LogPayload deviceFields = processing_.deviceInfo().toLogFields();
  for (const auto& [key, value] : deviceFields.items()) fields[key] = value;
  const LogPayload policyFields = policy.toLogFields();
  for (const auto& [key, value] : policyFields.items()) fields[key] = value;
  nlohmann::json state;
  try {
    state = processing_.stack().audioProcessingState();
  } catch (const std::exception& failure) {
    // The fields gathered so far are still logged, so a failed readback leaves a record with the
    // call, the device and the requested policy.
    fields["ap_readback"] = false;
    fields["ap_problems"] = "readback_failed";
    fields["ap_error"] = failure.what();
    log_("Call audio processing", fields, false);
    return;
  }
  const AudioProcessingReadback readback = AudioProcessingReadback::fromState(state, policy.platform);
  // Merged last, so a readback key would replace an earlier one of the same name.
  for (const auto& [key, value] : readback.fields.items()) fields[key] = value;
  // A missing ap_ok counts as ok: a stack without readback support is logged at info level by
  // defaultLog, with "no_readback" in ap_problems, and only an explicit false becomes a warning.
  const bool ok = !(fields.contains("ap_ok") && fields["ap_ok"].is_boolean() && !fields["ap_ok"].get<bool>());
  log_("Call audio processing", fields, ok);
}

}  // namespace velmora
