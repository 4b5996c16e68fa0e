/*
 * The page introduces one capability, taken from the route, and offers to set it up now or later.
 * Both buttons run finish(), which first stores that the first run is done and only then
 * navigates, so a failed write keeps the user here. finishing_ is the shared lock: it is set for
 * the whole run, blocks a second one, and updateControls() turns it into the state of the buttons.
 */
#include "clientcore/features/onboarding/first_run_start_screen.h"

#include <gtkmm/label.h>

#include <utility>

#include "clientcore/core/auth/auth_service_provider.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/models/capabilities/velmora_capability_visuals.h"
#include "clientcore/core/navigation/first_run_telemetry_context.h"
#include "clientcore/core/navigation/post_auth_decision.h"
#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/providers/account_providers.h"
#include "clientcore/core/theme/app_icon_tone.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_back_button.h"
#include "clientcore/core/widgets/app_page_header.h"
#include "clientcore/core/widgets/notification_host.h"
#include "clientcore/features/onboarding/state/first_run_flow.h"
#include "clientcore/features/onboarding/state/first_run_saves_notifier.h"
#include "engine/async/errors.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"

namespace velmora::onboarding {
namespace {

constexpr std::string_view kLog = "FirstRun";

// No route state, no "capability" parameter and an id that gives no capability all leave found
// empty, so the caller gets a usable value in each case.
VelmoraCapability startCapability(const RouteContext& context) {
  std::optional<VelmoraCapability> found;
  if (context.routeState())
    if (const std::optional<std::string> id = context.routeState()->queryParameter("capability"))
      found = VelmoraCapability::fromId(*id);
  // The route sends a missing or unknown capability back to the choice; calling stands in all the same.
  return found.value_or(VelmoraCapability::calling);
}

}  // namespace

// capability_ is read from the member context_, since the parameter has been moved from by then.
// Members are initialized in the order of their declaration, so context_ must be declared before
// capability_.
FirstRunStartScreen::FirstRunStartScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                                         engine::ProviderContainer& container)
    : widgets::ConsentPage(nullptr, "", ""),
      texts_(std::move(texts)),
      context_(std::move(context)),
      container_(container),
      capability_(startCapability(context_)) {
  const AppLocalizations& t = *texts_;
  widgets::setAutomationId(*this, "onboarding.start");
  auto* back =
      Gtk::make_managed<widgets::AppBackButton>(t, widgets::AppBackButtonOptions{.onPressed = [this] {
                                                  // Going back is refused during a save, so that
                                                  // finish() does not navigate a second time from a
                                                  // page already left.
                                                  if (!finishing_)
                                                    context_.router().go(routes::onboardingOutcomes.str());
                                                }});
  widgets::setAutomationId(*back, "onboarding.start.back");
  back_ = back;
  setHeader(*Gtk::make_managed<widgets::AppPageHeader>(t, widgets::AppPageHeaderOptions{.leading = back}));
  // Live call notes are shown as calling.
  const VelmoraCapability shown = capability_ == VelmoraCapability::liveCallNotes
                                      ? VelmoraCapability(VelmoraCapability::calling)
                                      : capability_;
  setIntro(firstRunCapabilityName(t, shown), firstRunCapabilityDescription(t, shown),
           static_cast<widgets::Glyph>(capabilityIcon(shown).codePoint), t.firstRunStartBody(),
           std::string(theme::css::kTonePrefix) + theme::iconToneName(capabilityTone(shown)));
  now_ = widgets::onboardingButton(t.firstRunStartSetUpNow(), widgets::OnboardingButtonKind::filled,
                                   "onboarding.start.try-now");
  // The two buttons differ only in the flag they pass, which selects the event recorded and the
  // destination.
  now_->signal_clicked().connect([this] { engine::spawn(finish(true), alive_, "first run set up now"); });
  actions().add(*now_);
  later_ = widgets::onboardingButton(t.firstRunSetUpLater(), widgets::OnboardingButtonKind::text,
                                     "onboarding.start.set-up-later");
  later_->signal_clicked().connect(
      [this] { engine::spawn(finish(false), alive_, "first run set up later"); });
  actions().add(*later_);
  // Telemetry gets capability_ itself, not the one shown: a page opened for live call notes is
  // displayed as calling but recorded as live call notes.
  recordFirstRunEvent(FirstRunEvent::startViewed, *container_.read(firstRunTelemetryContextProvider),
                      capability_);
  show_all();
}

// Must follow every change of finishing_; only the filled button shows the busy state.
void FirstRunStartScreen::updateControls() {
  now_->setBusy(finishing_);
  now_->set_sensitive(!finishing_);
  later_->set_sensitive(!finishing_);
  back_->set_sensitive(!finishing_);
}

// Stores completion with the same skip() call on the saves notifier that the outcome page uses,
// whichever button was pressed.
engine::Task<void> FirstRunStartScreen::finish(bool now) {
  if (finishing_) co_return;
  finishing_ = true;
  updateControls();
  engine::Task<std::optional<std::string>> reading = container_.read(authTokensProvider)->getUserId();
  const std::optional<std::string> userId = co_await std::move(reading);
  // With no user there is nothing to store under, so the page is left for login and stays locked.
  if (!userId || userId->empty()) {
    context_.router().go(routes::login.str());
    co_return;
  }
  engine::Task<void> persisting = container_.read(firstRunSavesProvider.notifier()).skip(*userId);
  engine::Task<engine::JobOutcome<void>> settling = engine::settle(std::move(persisting));
  // A write error arrives as an outcome instead of an exception, so the lock below can be
  // released.
  const engine::JobOutcome<void> outcome = co_await std::move(settling);
  const FirstRunTelemetryContext& telemetry = *container_.read(firstRunTelemetryContextProvider);
  // The event takes a list, and this page knows just the one capability from the route.
  const std::vector<VelmoraCapability> selection{capability_};
  if (outcome.failed()) {
    devError("Failed to complete first run",
             {.name = std::string(kLog), .error = engine::describeException(outcome.error())});
    recordFirstRunEvent(FirstRunEvent::completionSaveFailed, telemetry, capability_, selection);
    widgets::AppNotificationOverlay::show(*this, texts_->firstRunSaveFailed());
    // Released only on failure, so either button can be pressed again; after a success the
    // controls stay locked while the route changes.
    finishing_ = false;
    updateControls();
    co_return;
  }
  // Dropped before navigating, so the next screen does not work from a profile read before the
  // write.
  container_.invalidate(profileProvider);
  recordFirstRunEvent(now ? FirstRunEvent::tryNow : FirstRunEvent::setupLater, telemetry, capability_,
                      selection);
  // For live call notes, "now" opens the workspace of live call notes, not of calling, since
  // capability_ was not replaced; "later" opens the Build overview for any capability.
  context_.router().go(now ? firstRunWorkspacePath(capability_) : routes::build.str());
}

}  // namespace velmora::onboarding
