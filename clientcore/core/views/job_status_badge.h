#pragma once

// The status of a call task as the lists and the detail show it: its label, its glyph and its tone (none is
// the neutral grey), and the badge made of them. Statuses the client does not know read "Unknown".
//
//   box.pack_start(*makeJobStatusBadge(texts, summary.status), Gtk::PACK_SHRINK);

#include <optional>
#include <string>
#include <string_view>

#include "clientcore/core/widgets/app_status_badge.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/theme_color.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora {

std::string jobStatusLabel(const AppLocalizations& t, std::string_view status);
widgets::Glyph jobStatusGlyph(std::string_view status);
std::optional<widgets::ThemeColor> jobStatusColor(std::string_view status);
// Nothing finished yet and the job has not started calling: the row shows the recipient count.
bool jobNotStarted(std::string_view status, std::int64_t finished);

widgets::AppStatusBadge* makeJobStatusBadge(const AppLocalizations& t, std::string_view status);

}  // namespace velmora
