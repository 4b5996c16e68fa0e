#pragma once

// ModalContext: where a screen opens a dialog or a sheet: the root navigator that holds every modal, the
// message catalog its texts come from, and the widget it is opened from, whose window decides between a
// bottom sheet (compact) and a centred panel (wider). A plain value; the screen that opens the modal keeps
// the navigator and the widget alive while it is open (they are the app's router and one of its screens).

#include <gtkmm/widget.h>

#include <memory>

#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/router/root_navigator.h"

namespace velmora::widgets {

struct ModalContext {
  engine::RootNavigator& navigator;
  std::shared_ptr<const AppLocalizations> texts;
  Gtk::Widget& from;
};

}  // namespace velmora::widgets
