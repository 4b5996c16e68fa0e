/*
 * Builds the next state from a full copy: an unset change keeps its member, while a set error
 * holding a null pointer clears the failure.
 */
#include "clientcore/features/security/state/passkeys_state.h"

namespace velmora::security {

PasskeysState PasskeysState::copyWith(Changes changes) const {
  PasskeysState next = *this;
  if (changes.list) next.list = std::move(changes.list);
  if (changes.error) next.error = *changes.error;
  if (changes.loading) next.loading = *changes.loading;
  if (changes.registering) next.registering = *changes.registering;
  return next;
}

}  // namespace velmora::security
