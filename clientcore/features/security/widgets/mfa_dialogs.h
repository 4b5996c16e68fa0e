#pragma once

// The dialogs of two-factor authentication. askForMFAChangeProof asks for the fresh proof of identity that
// turning it off and renewing the backup codes need: the password and either a code from the authenticator
// app or one unused backup code; nothing when the user cancels or dismisses it. showBackupCodesDialog shows
// newly issued backup codes until the user says they are saved (a tap beside it does not close it); its
// copy button puts them on the clipboard, which forgets them again after a minute.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/auth/mfa_records.h"
#include "clientcore/core/platform/secret_clipboard.h"
#include "clientcore/core/widgets/modal_context.h"
#include "engine/async/task.h"

namespace velmora::security {

struct MFAChangeDialog {
  std::string title;
  std::string message;
  std::string confirmLabel;
  bool destructive = false;
};

engine::Task<std::optional<MFAChangeProof>> askForMFAChangeProof(widgets::ModalContext context,
                                                                 MFAChangeDialog dialog);

engine::Task<void> showBackupCodesDialog(widgets::ModalContext context, std::vector<std::string> codes,
                                         std::shared_ptr<SecretClipboard> clipboard);

// The codes one per line, as they are copied.
std::string joinedCodes(const std::vector<std::string>& codes);

// Copies the backup codes and says so.
void copyBackupCodes(Gtk::Widget& from, const AppLocalizations& texts, SecretClipboard& clipboard,
                     const std::vector<std::string>& codes);

}  // namespace velmora::security
