#pragma once

// AuthorizationReturnDialog: the dialog that waits while the user finishes an integration sign-in in the
// browser. It closes by itself with the code the return link brings (the pending return's notifier, also a
// code that arrived before the dialog's first frame), or with the code the user copies from the browser into
// its field: trimmed and upper-cased, "Done" is enabled only for 16 characters of A-Z and 2-7. "Not now"
// closes it without a code. Only the first close counts, and never while another modal lies above it.
//
// Built by authorizeIntegration inside the app's dialog frame; the dialog's layer owns it.

#include <gtkmm/box.h>
#include <gtkmm/button.h>

#include <memory>
#include <optional>
#include <string>

#include "clientcore/core/navigation/integration_return.h"
#include "clientcore/core/widgets/app_text_field.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/alive_token.h"
#include "engine/async/subscription.h"
#include "engine/router/root_navigator.h"
#include "engine/router/view/dialog_handle.h"

namespace velmora::integrations {

class AuthorizationReturnDialog : public Gtk::Box {
 public:
  AuthorizationReturnDialog(std::shared_ptr<const AppLocalizations> texts,
                            std::shared_ptr<IntegrationReturnNotifier> pending,
                            engine::RootNavigator& navigator, engine::DialogHandle handle);

  const std::string& typedCode() const { return typed_; }
  bool finished() const { return finished_; }
  widgets::AppTextField& codeField() { return *field_; }
  Gtk::Button& doneButton() { return done_; }
  Gtk::Button& dismissButton() { return dismiss_; }

 private:
  void finish(std::optional<std::string> code);

  std::shared_ptr<IntegrationReturnNotifier> pending_;
  engine::RootNavigator& navigator_;
  engine::DialogHandle handle_;
  std::string typed_;
  bool finished_ = false;
  widgets::AppTextField* field_ = nullptr;
  Gtk::Button dismiss_;
  Gtk::Button done_;
  engine::Subscription returned_;
  engine::AliveToken alive_;
};

}  // namespace velmora::integrations
