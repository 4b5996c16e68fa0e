#pragma once

// FirstRunTelemetryContext: what every first-run telemetry record of this run carries besides its own facts:
// the first-run variant the service chose for the account ("first_run_variant") and, once the first run was
// offered, the id of this attempt at it ("first_run_attempt_id", a version-4 UUID made once per process). The
// post-sign-in decision fills it; the first-run screens read it when they record an event. One per process,
// in firstRunTelemetryContextProvider.

#include <memory>
#include <optional>
#include <string>

#include "engine/state/provider.h"

namespace velmora {

class FirstRunTelemetryContext {
 public:
  // The variant before any decision recorded one: the profile's default.
  static constexpr const char* kDefaultVariant = "question";

  const std::string& variant() const { return variant_; }
  void setVariant(std::string variant) { variant_ = std::move(variant); }

  const std::optional<std::string>& attemptId() const { return attemptId_; }
  // The attempt id, made now unless this run has one already.
  const std::string& ensureAttemptId();

 private:
  std::string variant_ = kDefaultVariant;
  std::optional<std::string> attemptId_;
};

inline const engine::Provider<std::shared_ptr<FirstRunTelemetryContext>> firstRunTelemetryContextProvider{
    "firstRunTelemetryContextProvider",
    [](engine::Ref&) { return std::make_shared<FirstRunTelemetryContext>(); }};

}  // namespace velmora
