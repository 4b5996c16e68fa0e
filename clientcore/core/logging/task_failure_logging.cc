/*
 * Hands failures that the engine reports from spawned work to devError, the label becoming the
 * payload's "task" and the message the error text.
 */
#include "clientcore/core/logging/task_failure_logging.h"

#include <string>

#include "clientcore/core/logging/dev_logger.h"
#include "engine/async/spawn.h"

namespace velmora {

void installDevLoggerAsTaskFailureHandler() {
  engine::setTaskFailureHandler([](std::string_view label, std::string_view message) {
    devError("Unhandled failure in a background task",
             {.payload = {{"task", std::string(label)}}, .error = std::string(message)});
  });
}

}  // namespace velmora
