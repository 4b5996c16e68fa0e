#pragma once

// What the phone tab's lists do with a number: call it from the softphone (after checking that a caller id
// can be used) and open its text thread. The thread opens inside the wide phone tab when the host gives
// a way to, else on its own route ("/sms/" and the number as one encoded segment).

#include <gtkmm/widget.h>

#include <functional>
#include <memory>
#include <string>

#include "clientcore/core/navigation/route_context.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/state/provider_container.h"

namespace velmora::phone {

using OpenThread = std::function<void(const std::string& phone)>;

struct PhoneActions {
  std::shared_ptr<const AppLocalizations> texts;
  RouteContext context;
  engine::ProviderContainer* container = nullptr;
  OpenThread openThread;  // none: push the thread's route

  // The softphone calls `number` from the default caller id; without a usable caller id the user is told
  // why. `from` is where notifications show.
  void call(Gtk::Widget& from, const std::string& number, bool needsCallerId = true) const;
  void message(const std::string& number) const;
};

// The thread route of a number.
std::string smsRouteOf(const std::string& number);

}  // namespace velmora::phone
