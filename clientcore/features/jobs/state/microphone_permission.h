#pragma once

// The call engine's microphone check that every caller awaits before it starts a call, with what the call
// is for. The desktop grants the microphone to every program and says so at the first capture, so the
// check answers true at once; callers still await it and start the call only on true, so a platform that
// asks the user needs no change in them.
//
//   engine::Task<bool> asking = checkMicrophonePermission(MicrophonePermissionContext::phoneCall);
//   if (!co_await std::move(asking)) co_return;

#include "clientcore/core/calls/voip_state.h"
#include "engine/async/task.h"

namespace velmora::jobs {

inline engine::Task<bool> checkMicrophonePermission(MicrophonePermissionContext /*context*/) {
  co_return true;
}

}  // namespace velmora::jobs
