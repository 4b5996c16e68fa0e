/*
 * Makes the attempt id on first request and returns that same id afterwards.
 */
#include "clientcore/core/navigation/first_run_telemetry_context.h"

#include "clientcore/core/utils/uuid.h"

namespace velmora {

const std::string& FirstRunTelemetryContext::ensureAttemptId() {
  if (!attemptId_) attemptId_ = utils::uuidV4();
  return *attemptId_;
}

}  // namespace velmora
