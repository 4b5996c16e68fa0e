/*
 * Builds the centred logo and spinner, then leaves the routing to a coroutine started from a
 * post-frame callback. alive_ covers both stages: the callback checks a weak view of it, and the
 * spawned chain ends with it.
 */
#include "clientcore/features/splash/splash_screen.h"

#include <utility>

#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/page_frame.h"
#include "clientcore/core/widgets/velmora_logo.h"
#include "engine/async/frame_scheduler.h"
#include "engine/async/spawn.h"

namespace velmora::splash {

SplashScreen::SplashScreen(engine::Router& router, engine::ProviderContainer& container,
                           const AppLocalizations& texts)
    : router_(router), bootstrap_(container) {
  widgets::setAutomationId(*this, "splash");
  // The logo and the background are managed, so their parents own them; column_ and progress_ are
  // members and go with the screen.
  auto* logo = Gtk::make_managed<widgets::VelmoraLogo>(kLogoWidth);
  logo->set_halign(Gtk::ALIGN_CENTER);
  progress_.set_size_request(36, 36);
  progress_.set_halign(Gtk::ALIGN_CENTER);
  progress_.start();
  widgets::setAccessibleName(progress_, texts.splashLoadingLabel());
  widgets::markLiveRegion(progress_);
  column_.set_spacing(kGap);
  column_.set_valign(Gtk::ALIGN_CENTER);
  column_.set_halign(Gtk::ALIGN_CENTER);
  column_.pack_start(*logo, Gtk::PACK_SHRINK);
  column_.pack_start(progress_, Gtk::PACK_SHRINK);
  auto* background = Gtk::make_managed<widgets::GradientBackground>(column_);
  background->set_hexpand(true);
  background->set_vexpand(true);
  pack_start(*background, Gtk::PACK_EXPAND_WIDGET);
  show_all();

  // The callback can run after the screen is gone, so it holds the weak view by value and checks
  // it before touching `this`.
  engine::AliveToken::Weak alive = alive_.weak();
  engine::addPostFrameCallback([this, alive] {
    if (!alive) return;
    engine::spawn(bootstrap(), alive_, "splash");
  });
}

engine::Task<void> SplashScreen::bootstrap() {
  SplashRoute route = co_await bootstrap_.decide();
  // Navigation comes last: replacing the stack can destroy this screen, so no member may be used
  // after it.
  if (route.atOnce) {
    router_.goAtOnce(route.location, std::move(route.extra));
  } else {
    router_.go(route.location, std::move(route.extra));
  }
}

}  // namespace velmora::splash
