#pragma once

// JobTargetEstimateView: the cost estimate of one more attempt for a recipient, for accounts with a billing
// wallet: "Estimate cost" first, and once pressed the call quote of the recipient (CallQuotePreview) with the
// note that says what the estimate does not do. A new quote index (the page's count of loads that changed
// what the price depends on) asks for a new quote. Nothing shows without a wallet.

#include <gtkmm/box.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/router/root_navigator.h"
#include "engine/state/provider_container.h"

namespace velmora::jobs {

struct JobTargetEstimateOptions {
  std::string jobId;
  std::string targetId;
  std::int64_t quoteIndex = 0;
  bool enabled = false;
  bool requested = false;
  std::function<void()> onRequest;
};

class JobTargetEstimateView : public Gtk::Box {
 public:
  JobTargetEstimateView(std::shared_ptr<const AppLocalizations> texts, engine::ProviderContainer& container,
                        engine::RootNavigator& navigator, JobTargetEstimateOptions options);
};

}  // namespace velmora::jobs
