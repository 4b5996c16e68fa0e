#pragma once

// What a settings page shows in place of its content while the account's profile is not read:
//
//   profileLoadFailure     the profile's failure with "Try again", which reloads the profile for every page.
//   switchRowPlaceholder   the placeholder of a page that opens on one switch row, titled as that row.

#include <gtkmm/widget.h>

#include <exception>
#include <string>

#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/state/ref.h"

namespace velmora::settings {

Gtk::Widget* profileLoadFailure(const AppLocalizations& texts, engine::Ref& ref, std::exception_ptr error);

Gtk::Widget* switchRowPlaceholder(const std::string& title, const std::string& automationId);

}  // namespace velmora::settings
