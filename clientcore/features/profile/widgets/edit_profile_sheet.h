#pragma once

// The edit-profile sheet and the avatar picker. The sheet changes the display name (1 to 100 characters,
// trimmed, sent as "full_name") and, while e-mail changes are available, asks for an e-mail change with the
// current password (the code entry screen then takes over); the name is saved first, and a failed name save
// stops the e-mail change. A refused field keeps what the user typed with the error under it (none for an
// answer that the sign-in handling deals with, HTTP 401).
//
// The avatar picker offers "Take photo" (this desktop has no camera capture: the failure is logged and the
// picker stays open), "Choose photo" (the desktop's file dialog, limited to images) and, when there is an
// avatar, "Remove photo". A chosen image or the removal goes to the opener's callbacks, without waiting,
// and the sheet closes.

#include <functional>
#include <string>

#include "clientcore/core/widgets/modal_context.h"
#include "clientcore/features/profile/state/edit_profile_fields.h"
#include "engine/async/task.h"
#include "engine/router/router.h"
#include "engine/state/provider_container.h"

namespace velmora::profile {

struct EditProfileSheetOptions {
  std::string name;
  std::string email;
  std::string avatarUrl;
  std::function<void(std::string imagePath)> onAvatarUpload;
  std::function<void()> onAvatarRemove;
};

// Ends when the sheet is closed (true after a save, an e-mail change request or an avatar choice).
engine::Task<bool> showEditProfileSheet(widgets::ModalContext modal, engine::ProviderContainer& container,
                                        engine::Router& router, EditProfileSheetOptions options);

}  // namespace velmora::profile
