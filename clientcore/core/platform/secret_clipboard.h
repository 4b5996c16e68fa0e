#pragma once

// SecretClipboard: puts a secret the user asked to copy (backup codes, a setup key, a new API key) on the
// desktop clipboard and takes it off again after 60 s, unless something else was copied meanwhile. The wait
// runs on the engine clock, so tests advance it instead of waiting. A newer copy replaces the older one's
// wait. One per provider container (secretClipboardProvider), so that a screen closed within the 60 s still
// has its secret cleared.

#include <chrono>
#include <memory>
#include <string>

#include "engine/async/alive_token.h"
#include "engine/async/timer.h"
#include "engine/platform/clipboard.h"
#include "engine/state/provider.h"

namespace velmora {

class SecretClipboard {
 public:
  static constexpr std::chrono::seconds kClearAfter{60};

  explicit SecretClipboard(std::shared_ptr<engine::platform::Clipboard> clipboard);

  // False without a clipboard (nothing copied).
  bool copySecret(std::string secret);

 private:
  engine::Task<void> clearIfUnchanged(std::string secret);

  std::shared_ptr<engine::platform::Clipboard> clipboard_;
  std::string secret_;
  engine::Timer timer_;
  engine::AliveToken alive_;
};

// The desktop clipboard; none until the start-up provides the platform's.
inline const engine::Provider<std::shared_ptr<engine::platform::Clipboard>> securityClipboardProvider{
    "securityClipboardProvider", [](engine::Ref&) { return std::shared_ptr<engine::platform::Clipboard>(); }};

inline const engine::Provider<std::shared_ptr<SecretClipboard>> secretClipboardProvider{
    "secretClipboardProvider",
    [](engine::Ref& ref) { return std::make_shared<SecretClipboard>(ref.watch(securityClipboardProvider)); }};

}  // namespace velmora
