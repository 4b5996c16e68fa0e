#pragma once

// RecordingUnavailableBanner: "Not recording" and why, for the call the in-call screen shows
// (recordingUnavailableProvider): drawn only when the latest notice names one of the call's ids and its
// reason is not a lack of credits. Announced as it appears.

#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/models/calls/recording_unavailable_notice.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/subscription.h"
#include "engine/state/provider_container.h"

namespace velmora::phone::calls {

class RecordingUnavailableBanner : public Gtk::Box {
 public:
  RecordingUnavailableBanner(engine::ProviderContainer& container,
                             std::shared_ptr<const AppLocalizations> texts);
  void setCallIds(std::vector<std::optional<std::string>> callIds);
  bool shown() const { return get_visible(); }
  std::string message() const { return message_.get_text(); }

 private:
  void refresh();

  engine::ProviderContainer& container_;
  std::shared_ptr<const AppLocalizations> texts_;
  std::vector<std::optional<std::string>> callIds_;
  Gtk::Label message_;
  engine::Subscription notices_;
};

}  // namespace velmora::phone::calls
