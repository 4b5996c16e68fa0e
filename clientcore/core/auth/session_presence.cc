#include "clientcore/core/auth/session_presence.h"

namespace velmora {

void SessionPresence::set(bool present) {
  if (present_ == present) return;
  present_ = present;
  changes_.emit();
}

}  // namespace velmora
