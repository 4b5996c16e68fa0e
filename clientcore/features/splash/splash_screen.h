#pragma once

// SplashScreen: the brand and a progress indicator on the gradient while the start-up decides where to go.
// After its first frame it runs the bootstrap once on the process's container and goes there (replacing the
// stack); a screen closed meanwhile goes nowhere. The container and the router outlive the screen.

#include <gtkmm/box.h>
#include <gtkmm/spinner.h>

#include <memory>

#include "clientcore/features/splash/splash_bootstrap.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/alive_token.h"
#include "engine/router/router.h"
#include "engine/state/provider_container.h"

namespace velmora::widgets {
class VelmoraLogo;
}  // namespace velmora::widgets

namespace velmora::splash {

class SplashScreen : public Gtk::Box {
 public:
  static constexpr int kLogoWidth = 132;
  static constexpr int kGap = 40;

  SplashScreen(engine::Router& router, engine::ProviderContainer& container, const AppLocalizations& texts);

 private:
  engine::Task<void> bootstrap();

  engine::Router& router_;
  SplashBootstrap bootstrap_;
  Gtk::Box column_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Spinner progress_;
  engine::AliveToken alive_;
};

}  // namespace velmora::splash
