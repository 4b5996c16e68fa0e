#pragma once

// The account integrations of the integrations screen (Google, Microsoft, Notion), read from the profile:
// whether each is connected, lost (connected but its sign-in no longer works) or usable, the status line of
// its header, and the settings rows it offers, in order, with the setting each switch sends.
//
//   const IntegrationAccount google = integrationAccount(IntegrationProvider::google, profile, texts);
//   if (google.usable()) for (const IntegrationSettingRow& row : integrationSettingRows(google.provider,
//   profile, texts)) ...

#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/models/account/basic_profile.h"
#include "clientcore/features/integrations/records/integration_setting.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::integrations {

enum class IntegrationProvider { google, microsoft, notion };
inline constexpr IntegrationProvider kIntegrationProviders[] = {
    IntegrationProvider::google, IntegrationProvider::microsoft, IntegrationProvider::notion};

AccountIntegration accountIntegrationOf(IntegrationProvider provider);
// "google", "microsoft", "notion": the provider glyph's id, and the automation ids' part.
const char* integrationProviderId(IntegrationProvider provider);
std::string integrationProviderName(IntegrationProvider provider, const AppLocalizations& texts);

struct IntegrationAccount {
  IntegrationProvider provider;
  bool connected = false;
  bool lost = false;
  // The e-mail address or workspace name; may be empty.
  std::string identity;

  bool usable() const { return connected && !lost; }
  // "Connection lost", "Not connected", "Connected", or the identity.
  std::string status(const AppLocalizations& texts) const;
};
IntegrationAccount integrationAccount(IntegrationProvider provider, const BasicProfile& profile);

struct IntegrationSettingRow {
  std::string title;
  std::optional<std::string> subtitle;
  // A switch row; none for the "Choose calendars" link.
  std::optional<IntegrationSetting> setting;
  bool value = false;
  // The link's location ("Choose calendars").
  std::optional<std::string> location;
  // A divider goes above this row.
  bool dividerAbove = false;
};
// The rows of a usable provider, without its disconnect button.
std::vector<IntegrationSettingRow> integrationSettingRows(IntegrationProvider provider,
                                                          const BasicProfile& profile,
                                                          const AppLocalizations& texts);

// The message of an authorization address missing from the service's answer.
std::string integrationAuthUrlMissing(IntegrationProvider provider, const AppLocalizations& texts);
std::string integrationDisconnected(IntegrationProvider provider, const AppLocalizations& texts);

}  // namespace velmora::integrations
