#pragma once

// RecordingOptOutsScreen: the callers who asked the receptionist not to record them, and removing one after
// a warning. The list lives in recordingOptOutsProvider; a removed row goes when the reload answers. F5 and
// the refresh button reload; a failed load shows the error block above the last list.

#include <memory>

#include "clientcore/core/widgets/app_page.h"
#include "clientcore/features/receptionist/records/recording_opt_out.h"
#include "engine/async/alive_token.h"
#include "engine/state/provider_container.h"
#include "engine/state/ref.h"

namespace velmora::receptionist {

// "Opted out <date> · <note>", "Opted out <date>", the note, or nothing; the date in local time.
std::optional<std::string> optOutSubtitle(const AppLocalizations& texts, const RecordingOptOutEntry& entry);

class RecordingOptOutsScreen : public widgets::AppPage {
 public:
  RecordingOptOutsScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                         engine::ProviderContainer& container);

 private:
  void render();
  engine::Task<void> remove(RecordingOptOutEntry entry);

  std::shared_ptr<const AppLocalizations> texts_;
  engine::ProviderContainer& container_;
  engine::Ref ref_;
  engine::AliveToken alive_;
};

}  // namespace velmora::receptionist
