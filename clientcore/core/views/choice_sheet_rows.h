#pragma once

// The rows of the sheets that offer one choice among names (the contact picker, and the actions screen's
// filter, jobs filter and category sheets): a selectable row with a check while chosen, and a section that
// follows a provider of names (loading, failed with Retry, or the rows built from the names).

#include <gtkmm/widget.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/state/future_provider.h"
#include "engine/state/ref.h"

namespace velmora::widgets {

// A managed row: `label`, an optional subtitle and a check while `selected`; `id` is its automation id.
Gtk::Widget* choiceCheckRow(const AppLocalizations& t, const std::string& label,
                            std::optional<std::string> subtitle, bool selected, std::function<void()> onTap,
                            const std::string& id);

// A managed section that follows `provider` for as long as it lives: "…" while it loads, `failure` with Retry
// when it failed, else what `build` makes of the names.
Gtk::Widget* followingChoices(engine::Ref ref, const AppLocalizations& t,
                              const engine::FutureProvider<std::vector<std::string>>& provider,
                              std::string failure,
                              std::function<Gtk::Widget*(const std::vector<std::string>&)> build);

}  // namespace velmora::widgets
