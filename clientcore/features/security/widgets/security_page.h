#pragma once

// The account-security pages stand on the settings page frame of the shared views.

#include "clientcore/core/views/settings_page.h"

namespace velmora::security {

using SecurityPage = SettingsPage;

}  // namespace velmora::security
