#pragma once

namespace velmora {

// Makes the developer logger the engine's handler for failures that escape spawned tasks and listeners, so
// that they reach the same local and remote logs as everything else. Called once by the start-up.
void installDevLoggerAsTaskFailureHandler();

}  // namespace velmora
