#pragma once

// AccountSecurityCalls: the account service's operations on a signed-in account's security: two-factor
// authentication, passkeys, password and e-mail changes, account deletion and the data export. Each is one
// signed-in request through the AuthService it is part of (not owned), so failures take that service's
// typed exceptions; an accepted deletion also clears the local session.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/auth/mfa_records.h"
#include "clientcore/core/models/account/passkey_info.h"
#include "engine/async/task.h"

namespace velmora {

class AuthService;

class AccountSecurityCalls {
 public:
  explicit AccountSecurityCalls(AuthService& service) : service_(service) {}

  engine::Task<MFAStatusResponse> mfaStatus();
  engine::Task<MFASetupResponse> mfaSetup();
  engine::Task<std::vector<std::string>> mfaVerifySetup(std::string code);
  engine::Task<void> mfaDisable(MFAChangeProof proof);
  engine::Task<std::vector<std::string>> mfaRegenerateBackupCodes(MFAChangeProof proof);
  engine::Task<std::vector<PasskeyInfo>> getPasskeys();
  // The begin answer with "session_id" set from the "x-webauthn-session" header (null without one).
  engine::Task<nlohmann::json> passkeyRegisterBegin();
  engine::Task<void> deletePasskey(std::string credentialId);
  engine::Task<void> changePassword(std::string currentPassword, std::string newPassword);
  engine::Task<void> changeEmail(std::string newEmail, std::string password);
  // Whether the user must sign in again: false only for {"reauthenticate": false}.
  engine::Task<bool> confirmEmailChange(std::string code);
  engine::Task<bool> emailChangeAvailable();
  engine::Task<nlohmann::json> getDeletionStatus();
  // Signs this device out when the service accepted; AccountDeletionBlockedError on a 409 with a reason.
  engine::Task<nlohmann::json> deleteAccount(bool acknowledgeCreditLoss = false);
  engine::Task<void> cancelDeletion();
  engine::Task<nlohmann::json> requestDataExport();
  engine::Task<nlohmann::json> getDataExportStatus();
  engine::Task<std::optional<std::string>> getDataExportDownloadUrl();

 private:
  engine::Task<nlohmann::json> identityStatus();

  AuthService& service_;
};

}  // namespace velmora
