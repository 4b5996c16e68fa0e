#pragma once

// CallStartRefusalHost: the one owner of the dialog of a refused call start ("Call not started"). The
// softphone stores each billing refusal in callStartRefusalProvider, whatever screen started the call; the
// host shows it once the window is in front, once per refusal (it consumes the stored one), one dialog at a
// time, the latest refusal waiting while a dialog is open. A refusal older than 600 s is dropped without a
// dialog. The dialog's action (add credits, view plans) opens its place over the current page. The root
// screen owns the host; it draws nothing of its own.

#include <gtkmm/widget.h>

#include <functional>
#include <memory>

#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/alive_token.h"
#include "engine/async/subscription.h"
#include "engine/router/router.h"
#include "engine/state/provider_container.h"

namespace velmora::phone::calls {

class CallStartRefusalHost {
 public:
  CallStartRefusalHost(engine::ProviderContainer& container, engine::Router& router, Gtk::Widget& root,
                       std::function<std::shared_ptr<const AppLocalizations>()> texts);
  CallStartRefusalHost(const CallStartRefusalHost&) = delete;
  CallStartRefusalHost& operator=(const CallStartRefusalHost&) = delete;

  bool showing() const { return showing_; }
  // Shows the stored refusal now when it may be shown (what the host runs after a frame and on resume).
  void maybeShow();

 private:
  void later();

  engine::ProviderContainer& container_;
  engine::Router& router_;
  Gtk::Widget& root_;
  std::function<std::shared_ptr<const AppLocalizations>()> texts_;
  bool showing_ = false;
  engine::Subscription refusals_;
  engine::Subscription lifecycle_;
  engine::AliveToken alive_;
};

}  // namespace velmora::phone::calls
