#include "clientcore/features/security/state/passkeys_state.h"

#include <algorithm>

namespace velmora {

namespace {

bool samePasskey(const PasskeyInfo& a, const PasskeyInfo& b) {
  return a.credentialId == b.credentialId && a.displayName == b.displayName && a.createdAt == b.createdAt &&
         a.lastUsedAt == b.lastUsedAt;
}

bool sameList(const std::optional<std::vector<PasskeyInfo>>& a,
              const std::optional<std::vector<PasskeyInfo>>& b) {
  if (a.has_value() != b.has_value()) return false;
  if (!a) return true;
  return std::ranges::equal(*a, *b, samePasskey);
}

}  // namespace

PasskeysState PasskeysState::copyWith(Changes changes) const {
  PasskeysState next = *this;
  if (changes.list) next.list = std::move(changes.list);
  if (changes.error) next.error = *changes.error;
  if (changes.loading) next.loading = *changes.loading;
  if (changes.registering) next.registering = *changes.registering;
  return next;
}

bool PasskeysState::operator==(const PasskeysState& other) const {
  return sameList(list, other.list) && error == other.error && loading == other.loading &&
         registering == other.registering;
}

}  // namespace velmora
