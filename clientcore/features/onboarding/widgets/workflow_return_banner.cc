/*
 * Offers the way back to an unfinished workflow setup, driven by three inputs: the signed-in user,
 * the capability remembered for that user and the router's location. A change in the first moves
 * the subscription to the new user, and a change in any of them ends in render(), which decides
 * whether there is something to offer. The buttons do not hide the banner themselves. They clear
 * the remembered capability, and the listener brings that change back to render().
 */
#include "clientcore/features/onboarding/widgets/workflow_return_banner.h"

#include <gtkmm/button.h>

#include <utility>

#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/providers/account_providers.h"
#include "clientcore/core/providers/billing_providers.h"
#include "clientcore/core/providers/numbers_providers.h"
#include "clientcore/core/providers/workflow_readiness_provider.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/features/onboarding/state/first_run_flow.h"
#include "clientcore/features/onboarding/state/workflow_next_step.h"
#include "engine/state/view/watch_widget.h"

namespace velmora::onboarding {
namespace {

// The query and fragment are cut off first; with neither present, find_first_of gives npos and
// substr keeps the whole string. The added slash keeps siblings out: "/profile" and
// "/profile/x?y=1" match, "/profiles" does not.
bool underProfile(const std::string& location) {
  const std::string path = location.substr(0, location.find_first_of("?#"));
  return path == routes::profile.str() || path.rfind(routes::profile.str() + "/", 0) == 0;
}

}  // namespace

WorkflowReturnBanner::WorkflowReturnBanner(engine::ProviderContainer& container, engine::Router& router,
                                           std::shared_ptr<const AppLocalizations> texts)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 8),
      container_(container),
      router_(router),
      texts_(std::move(texts)),
      ref_(container) {
  widgets::setAutomationId(*this, "workflow.return");
  set_margin_start(16);
  set_margin_end(16);
  set_margin_top(8);
  // Keeps a show_all() on the surrounding page from revealing an empty banner. render() therefore
  // shows the children and the banner itself explicitly.
  set_no_show_all(true);
  engine::watchWidget(ref_, profileProvider, GTK_WIDGET(gobj()),
                      [this](const engine::AsyncValue<BasicProfile>&) { followUser(); });
  locations_ = router_.locationChanges().listen([this](const std::string&) { render(); });
}

void WorkflowReturnBanner::followUser() {
  const engine::AsyncValue<BasicProfile> profile = ref_.read(profileProvider);
  const std::string userId = profile.valueOrNull() ? profile.valueOrNull()->userId : std::string();
  // followed_ lets the first call through even when no profile is loaded, where the empty id would
  // equal the initial userId_. Later profile updates for the same user change nothing here.
  if (followed_ && userId == userId_) return;
  followed_ = true;
  userId_ = userId;
  // The previous user's subscription and value are dropped before the new ones are set up, so one
  // user's capability is never offered to another.
  memory_ = {};
  remembered_.reset();
  if (!userId_.empty()) {
    memory_ = ref_.listen(
        workflowSetupReturnProvider(userId_),
        [this](const std::optional<std::optional<VelmoraCapability>>&,
               const std::optional<VelmoraCapability>& next) {
          remembered_ = next;
          render();
        },
        true);
  }
  render();
}

void WorkflowReturnBanner::render() {
  const std::optional<VelmoraCapability> offered =
      remembered_ && underProfile(router_.location()) ? remembered_ : std::nullopt;
  // Moving between two profile pages leaves the offer as it was, and the buttons are kept. The
  // second test compares the offer with what is really drawn: nothing offered and no children also
  // counts as up to date.
  if (offered == offered_ && (offered_.has_value() == !get_children().empty())) return;
  offered_ = offered;
  widgets::clear(*this);
  if (!offered_) {
    hide();
    return;
  }
  const AppLocalizations& t = *texts_;
  auto* go = Gtk::make_managed<Gtk::Button>();
  // The forward arrow is mirrored in right-to-left layouts.
  widgets::setGlyphAndLabel(*go, widgets::Glyph::caretRight, 18,
                            t.workflowContinueSetup(firstRunCapabilityName(t, *offered_)));
  go->get_style_context()->add_class(std::string(theme::css::kOutlinedButton));
  widgets::setAutomationId(*go, "workflow.return.continue");
  go->signal_clicked().connect([this] { continueSetup(); });
  pack_start(*go, Gtk::PACK_SHRINK);
  auto* close = Gtk::make_managed<Gtk::Button>();
  close->set_image(*widgets::makeGlyph(widgets::Glyph::close, 20));
  close->set_relief(Gtk::RELIEF_NONE);
  close->set_tooltip_text(t.commonClose());
  widgets::setAccessibleName(*close, t.commonClose());
  close->get_style_context()->add_class(std::string(theme::css::kIconButton));
  widgets::setAutomationId(*close, "workflow.return.close");
  close->signal_clicked().connect([this] { dismiss(); });
  pack_start(*close, Gtk::PACK_SHRINK);
  show_all_children();
  show();
}

void WorkflowReturnBanner::continueSetup() {
  if (!offered_ || userId_.empty()) return;
  // Copied because clear() below can reach render() through the listener, which resets offered_
  // and removes the button that was clicked.
  const VelmoraCapability capability = *offered_;
  // Invalidated before the navigation, so that the build page does not start from values read
  // before the setup was done.
  container_.invalidate(workflowReadinessProvider);
  container_.invalidate(registeredNumbersProvider);
  container_.invalidate(subscriptionsProvider);
  // Forgotten first: the page this banner stands on goes with the replace.
  const std::string userId = userId_;
  container_.read(workflowSetupReturnProvider(userId).notifier()).clear();
  router_.replace(routes::buildCapability(capability.id()));
}

void WorkflowReturnBanner::dismiss() {
  if (userId_.empty()) return;
  container_.read(workflowSetupReturnProvider(userId_).notifier()).clear();
}

}  // namespace velmora::onboarding
