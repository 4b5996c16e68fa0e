/*
 * Puts a secret on the clipboard and remembers it, then reads the clipboard back after a delay and
 * clears it only if the text is still the same.
 */
#include "clientcore/core/platform/secret_clipboard.h"

#include <utility>

#include "engine/async/spawn.h"

namespace velmora {

SecretClipboard::SecretClipboard(std::shared_ptr<engine::platform::Clipboard> clipboard)
    : clipboard_(std::move(clipboard)) {}

bool SecretClipboard::copySecret(std::string secret) {
  if (!clipboard_) return false;
  clipboard_->setText(secret);
  secret_ = std::move(secret);
  engine::AliveToken::Weak alive = alive_.weak();
  timer_.start(kClearAfter, [this, alive] {
    if (!alive) return;
    engine::spawn(clearIfUnchanged(secret_), alive_, "secret clipboard");
  });
  return true;
}

engine::Task<void> SecretClipboard::clearIfUnchanged(std::string secret) {
  std::optional<std::string> now = co_await clipboard_->readText();
  // Something copied since belongs to the user; only our own text is taken away.
  if (now && *now == secret) clipboard_->clear();
  // A newer copySecret() may have replaced secret_ during the read; that one must stay for its own
  // timer to compare.
  if (secret_ == secret) secret_.clear();
}

}  // namespace velmora
