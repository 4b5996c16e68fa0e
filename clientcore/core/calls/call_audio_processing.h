#pragma once

// Which audio processing a call asks for (echo cancellation, noise suppression, gain control, high-pass
// filter), the microphone constraints built from it, the one initialisation of the WebRTC stack with those
// defaults, and the report logged after each call connects of what was requested against what the stack
// says it runs. Nothing here fails a call: failures are logged (component "CallAudio") and the call goes on.
// This build runs the Linux branch of every decision; the others are kept so the decision reads whole.

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "clientcore/core/logging/dev_log_record.h"
#include "engine/async/task.h"
#include "engine/platform/webrtc.h"

namespace velmora {

enum class CallAudioPlatform { ios, android, linux, macos, windows, web };
enum class CallAudioProcessor { software, platformPreferred, browser };

// "linux", "ios", ...; "CallAudioPlatform.linux" with the type's name.
std::string platformName(CallAudioPlatform platform);
std::string processorName(CallAudioProcessor processor);
std::string toString(CallAudioPlatform platform);
std::string toString(CallAudioProcessor processor);

struct CallAudioProcessingPolicy {
  CallAudioPlatform platform = CallAudioPlatform::linux;
  CallAudioProcessor processor = CallAudioProcessor::software;
  std::string echoCancellationMode;  // "automatic", "software" or "platform"
  std::string noiseSuppressionMode;
  std::string autoGainControlMode;
  bool highPassFilterRequested = true;
  std::string reason;

  LogPayload toLogFields() const;
  // The stack's defaults for this policy; none where the platform's own session decides (ios, web).
  std::optional<engine::platform::AudioProcessingDefaults> initializeDefaults() const;
  bool operator==(const CallAudioProcessingPolicy&) const = default;
};

struct AndroidDeviceDescription {
  std::string manufacturer;
  std::string model;
};

// A device whose built-in effects are not trusted; a model ending in "*" is a prefix.
struct AudioEffectDenylistEntry {
  std::optional<std::string> manufacturer;
  std::string model;
  bool matches(const AndroidDeviceDescription& device) const;
};

CallAudioProcessingPolicy selectCallAudioProcessing(
    CallAudioPlatform platform, const std::vector<AudioEffectDenylistEntry>& androidDenylist = {},
    const std::optional<AndroidDeviceDescription>& androidDevice = {});

// The audio constraints of the microphone capture: the three processing flags, then `extra` (its entries
// replace the defaults), then, except on the web, the legacy "mandatory" flags and the three modes.
nlohmann::json buildCallAudioConstraints(const CallAudioProcessingPolicy& policy,
                                         const nlohmann::json& extra);

struct CallAudioDeviceInfo {
  std::optional<std::string> model;         // the operating system's descriptive name here
  std::optional<std::string> manufacturer;  // none on this platform
  std::optional<std::string> osVersion;     // its version id
  LogPayload toLogFields() const;
  // From the system's release information (os-release); an unreadable file gives an empty record.
  static CallAudioDeviceInfo load(const std::string& osReleasePath = "/etc/os-release");
};

// What the stack's processing state says, read leniently, with the problems found in it.
struct AudioProcessingReadback {
  LogPayload fields;
  std::vector<std::string> problems;
  bool needsSoftwareFallback() const;
  static AudioProcessingReadback fromState(const nlohmann::json& state, CallAudioPlatform platform);
};

// The stack's initialisation, the policy and the device information, each made once for the process. A
// failed initialisation is forgotten, so the next caller tries again.
class CallAudioProcessing {
 public:
  static constexpr const char* kComponent = "CallAudio";
  explicit CallAudioProcessing(std::shared_ptr<engine::platform::WebRTCStack> stack,
                               CallAudioPlatform platform = CallAudioPlatform::linux,
                               std::string osReleasePath = "/etc/os-release");

  // Before any capture, connection or device enumeration.
  void ensureWebRTCInitialized();
  const CallAudioProcessingPolicy& policy() const { return policy_; }
  const CallAudioDeviceInfo& deviceInfo();
  engine::platform::WebRTCStack& stack() { return *stack_; }

 private:
  std::shared_ptr<engine::platform::WebRTCStack> stack_;
  CallAudioProcessingPolicy policy_;
  std::string osReleasePath_;
  bool initialized_ = false;
  std::optional<CallAudioDeviceInfo> deviceInfo_;
};

struct CallAudioReportTarget {
  std::string callId;
  bool isPstn = false;
  bool hasTrack = false;
};

// One report per connected call: 2 s after the connection, when the call is still there, its processing is
// read back and logged. A call id is reported once (the last 32 are remembered), even when its connection
// reaches connected again while its report is on the way.
class CallAudioProcessingReporter {
 public:
  static constexpr std::chrono::milliseconds kInitialDelay{2000};
  static constexpr std::size_t kRememberedCalls = 32;
  using TargetProvider = std::function<std::optional<CallAudioReportTarget>()>;
  using LogFunction = std::function<void(const std::string& message, const LogPayload& fields, bool ok)>;

  CallAudioProcessingReporter(CallAudioProcessing& processing, LogFunction log = defaultLog);
  // Never fails.
  engine::Task<void> reportCallStart(TargetProvider target);

  static void defaultLog(const std::string& message, const LogPayload& fields, bool ok);

 private:
  void report(const CallAudioReportTarget& target);

  CallAudioProcessing& processing_;
  LogFunction log_;
  std::deque<std::string> reported_;
  std::set<std::string> inFlight_;
};

}  // namespace velmora
