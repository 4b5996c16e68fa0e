/*
 * The page draws one of two steps from the same state: check boxes that edit selected_, then radio
 * buttons that set primary_. rebuildRows() recreates the rows from that state, toggle() writes the
 * user's changes back, and updateControls() derives the buttons, header and error view from the
 * flags. continueOrSave() either moves to the second step or stores the choice through persist(),
 * while skip() stores only that the question was passed over. In edit mode the saved profile is
 * merged in first, and saving stays locked until that has succeeded.
 */
#include "clientcore/features/onboarding/first_run_outcome_screen.h"

#include <gtkmm/radiobutton.h>
#include <gtkmm/separator.h>

#include <algorithm>

#include "clientcore/core/auth/auth_service_provider.h"
#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/models/capabilities/velmora_capability_visuals.h"
#include "clientcore/core/navigation/back_navigation.h"
#include "clientcore/core/navigation/post_auth_decision.h"
#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/providers/account_providers.h"
#include "clientcore/core/theme/app_icon_tone.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/views/recovery_error_view.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_back_button.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_page_header.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/notification_host.h"
#include "clientcore/features/onboarding/state/first_run_flow.h"
#include "clientcore/features/onboarding/state/first_run_saves_notifier.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/state/view/watch_widget.h"

namespace velmora::onboarding {

namespace {

constexpr std::string_view kLog = "FirstRun";

// The card's face: the capability's icon in its tone, the name and the description.
Gtk::Box* rowFace(const AppLocalizations& t, VelmoraCapability capability) {
  auto* face = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  face->set_margin_start(8);
  Gtk::Image* icon =
      widgets::makeGlyph(static_cast<widgets::Glyph>(capabilityIcon(capability).codePoint), 24);
  icon->set_valign(Gtk::ALIGN_START);
  icon->get_style_context()->add_class(std::string(theme::css::kTonePrefix) +
                                       theme::iconToneName(capabilityTone(capability)));
  widgets::hideFromAssistiveTechnology(*icon);
  face->pack_start(*icon, Gtk::PACK_SHRINK);
  auto* words = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  words->pack_start(*widgets::onboardingText(firstRunCapabilityName(t, capability),
                                             theme::TextRole::titleMedium, theme::css::kTextPrimary),
                    Gtk::PACK_SHRINK);
  words->pack_start(*widgets::onboardingText(firstRunCapabilityDescription(t, capability),
                                             theme::TextRole::bodyMedium, theme::css::kTextSecondary),
                    Gtk::PACK_SHRINK);
  face->pack_start(*words, Gtk::PACK_EXPAND_WIDGET);
  return face;
}

bool contains(const std::vector<VelmoraCapability>& list, VelmoraCapability capability) {
  return std::find(list.begin(), list.end(), capability) != list.end();
}

}  // namespace

// The base class is initialized before texts_, so its arguments can still read texts; the pointer
// is moved away only afterwards.
FirstRunOutcomeScreen::FirstRunOutcomeScreen(std::shared_ptr<const AppLocalizations> texts,
                                             RouteContext context, engine::ProviderContainer& container)
    : widgets::ConsentPage(nullptr, texts->firstRunOutcomesHeading(), texts->firstRunOutcomesLead()),
      texts_(std::move(texts)),
      context_(std::move(context)),
      container_(container),
      ref_(container) {
  const AppLocalizations& t = *texts_;
  // Only the exact value "1" turns edit mode on; without a route state the page stays in first-run
  // mode.
  if (context_.routeState()) editMode_ = context_.routeState()->queryParameter("edit") == "1";
  widgets::setAutomationId(*this, "onboarding.outcomes");

  auto* backButton = Gtk::make_managed<widgets::AppBackButton>(
      t, widgets::AppBackButtonOptions{.onPressed = [this] { back(); }});
  widgets::setAutomationId(*backButton, "onboarding.outcomes.back");
  back_ = backButton;
  // The header carries only the back button, which the first run's selection step has none of.
  setHeader(
      *Gtk::make_managed<widgets::AppPageHeader>(t, widgets::AppPageHeaderOptions{.leading = backButton}));

  errorBox_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  content().pack_start(*errorBox_, Gtk::PACK_SHRINK);
  rowsBox_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  content().pack_start(*Gtk::make_managed<widgets::AppCard>(
                           *rowsBox_, widgets::AppCardOptions{.padding = widgets::Insets::all(4)}),
                       Gtk::PACK_SHRINK);

  // The same button serves both steps, and its label is fixed here because editMode_ does not
  // change after construction.
  main_ = widgets::onboardingButton(editMode_ ? t.commonSave() : t.commonContinue(),
                                    widgets::OnboardingButtonKind::filled, "onboarding.outcomes.continue");
  main_->signal_clicked().connect([this] { engine::spawn(continueOrSave(), alive_, "first run continue"); });
  actions().add(*main_);
  skip_ = widgets::onboardingButton(t.commonSkipForNow(), widgets::OnboardingButtonKind::text,
                                    "onboarding.outcomes.skip");
  skip_->signal_clicked().connect([this] { engine::spawn(skip(), alive_, "first run skip"); });
  actions().add(*skip_);

  recordFirstRunEvent(FirstRunEvent::outcomesViewed, *container_.read(firstRunTelemetryContextProvider));
  show_all();
  // This ends in updateControls(), which uses the error box, both buttons and back_, so all of
  // them must have been created before it.
  rebuildRows();
  const engine::AsyncValue<BasicProfile> profile = container_.read(profileProvider);
  // A value may be present while a reload or an error is pending, so it is applied at once only
  // when neither is. Otherwise restore() waits for the provider's future. The first run restores
  // nothing.
  if (editMode_ && profile.hasValue() && !profile.hasError() && !profile.isLoading()) {
    applySaved(profile.value());
  } else if (editMode_) {
    restore();
  }
  updateControls();
}

// Merges the profile into the current state rather than replacing it: a capability already in
// selected_ is not added twice.
void FirstRunOutcomeScreen::applySaved(const BasicProfile& profile) {
  for (VelmoraCapability capability : VelmoraCapability::normalize(profile.preferredCapabilities)) {
    if (!contains(selected_, capability)) selected_.push_back(capability);
  }
  // A saved primary of liveCallNotes is first turned into calling, and is then kept only if
  // calling is among the selected ones. A primary outside the selection is dropped, which keeps
  // primary_ inside selected_.
  std::optional<VelmoraCapability> saved = profile.primaryCapability;
  if (saved == VelmoraCapability::liveCallNotes) saved = VelmoraCapability::calling;
  if (saved && contains(selected_, *saved)) primary_ = saved;
  rebuildRows();
}

// Also serves as the retry. The old error is cleared and restoring_ set before updateControls(),
// so the error view goes away and the rows and Save are locked before the load starts.
void FirstRunOutcomeScreen::restore() {
  restoreError_ = nullptr;
  restoring_ = true;
  updateControls();
  engine::spawn(loadSaved(), alive_, "first run restore");
}

engine::Task<void> FirstRunOutcomeScreen::loadSaved() {
  engine::JobOutcome<BasicProfile> outcome = co_await engine::settle(container_.future(profileProvider));
  // Cleared before the result is applied, because applySaved() redraws the rows and controls, and
  // they would still be drawn as locked.
  restoring_ = false;
  if (outcome.failed()) {
    devWarn("Saved choices not loaded", kLog, nullptr, engine::describeException(outcome.error()));
    restoreError_ = outcome.error();
  } else {
    applySaved(outcome.value());
  }
  updateControls();
}

// Run this after any change of step or a bulk change of the selection. rows_ holds plain pointers
// to widgets owned by the box, so it is emptied together with the box. rows_ and rowCapabilities_
// are filled in pairs, and an index means the same row in both.
void FirstRunOutcomeScreen::rebuildRows() {
  const AppLocalizations& t = *texts_;
  widgets::clear(*rowsBox_);
  rows_.clear();
  rowCapabilities_.clear();
  setIntro(primaryStep_ ? t.firstRunPrimaryHeading() : t.firstRunOutcomesHeading(),
           primaryStep_ ? t.firstRunPrimaryLead() : t.firstRunOutcomesLead());
  Gtk::RadioButton::Group group;
  // While this is set, toggle() ignores signals, so states set by code are not taken for choices
  // by the user.
  syncing_ = true;
  // A radio group always holds one chosen button: until a primary is picked it is this one, never shown.
  noPrimary_ = std::make_unique<Gtk::RadioButton>(group);
  noPrimary_->set_active(true);
  // The catalog sets the order of the rows; the order in which boxes were ticked has no effect on
  // it.
  for (VelmoraCapability::Value value : kFirstRunCatalog) {
    const VelmoraCapability capability(value);
    // The second step lists only what was chosen in the first. The selection is normalized here as
    // it is when saved, so the rows offered match what will be stored.
    if (primaryStep_ && !contains(VelmoraCapability::normalize(selected_), capability)) continue;
    // The test is on rows already added, not on the catalog position, so skipped capabilities
    // leave no stray lines: two rows get one separator between them.
    if (!rows_.empty()) rowsBox_->pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
    Gtk::ToggleButton* row = nullptr;
    const std::string id = std::string(primaryStep_ ? "onboarding.primary." : "onboarding.outcomes.") +
                           std::string(capability.id());
    if (primaryStep_) {
      auto* radio = Gtk::make_managed<Gtk::RadioButton>(group);
      // An empty primary_ equals no capability, so no visible radio button is set and the hidden
      // one keeps the group's choice.
      radio->set_active(primary_ == capability);
      row = radio;
    } else {
      auto* check = Gtk::make_managed<Gtk::CheckButton>();
      check->set_active(contains(selected_, capability));
      row = check;
    }
    row->add(*rowFace(t, capability));
    row->set_hexpand(true);
    row->set_margin_top(8);
    row->set_margin_bottom(8);
    row->set_margin_start(8);
    row->set_margin_end(8);
    row->get_style_context()->add_class("onboarding-choice");
    widgets::setAutomationId(*row, id);
    widgets::setAccessibleName(*row, firstRunCapabilityName(t, capability));
    widgets::setAccessibleDescription(*row, firstRunCapabilityDescription(t, capability));
    // Connected after set_active(), so a row's initial state does not pass through toggle().
    row->signal_toggled().connect([this, row, capability] { toggle(capability, row->get_active()); });
    rowsBox_->pack_start(*row, Gtk::PACK_SHRINK);
    rows_.push_back(row);
    rowCapabilities_.push_back(capability);
  }
  syncing_ = false;
  rowsBox_->show_all();
  updateControls();
}

// Writes a user's change into selected_ or primary_; the row has already changed its look by the
// time this runs.
void FirstRunOutcomeScreen::toggle(VelmoraCapability capability, bool on) {
  if (syncing_) return;
  if (saving_ || restoring_) {
    // A choice made while saving or restoring is taken back.
    syncing_ = true;
    // The row is set back from the stored state, and syncing_ keeps that change from coming in
    // here again.
    for (std::size_t i = 0; i < rows_.size(); ++i) {
      if (rowCapabilities_[i] == capability) {
        rows_[i]->set_active(primaryStep_ ? primary_ == capability : contains(selected_, capability));
      }
    }
    syncing_ = false;
    return;
  }
  if (primaryStep_) {
    // Changing a radio group signals twice, once for the button going off and once for the one
    // coming on. Moving from the first row to the second therefore calls this with false for the
    // first, which is ignored, and with true for the second, which sets primary_.
    if (on) primary_ = capability;
  } else if (on) {
    if (!contains(selected_, capability)) selected_.push_back(capability);
  } else {
    selected_.erase(std::remove(selected_.begin(), selected_.end(), capability), selected_.end());
    // Unticking the primary capability clears it too, so primary_ never names something outside
    // selected_.
    if (primary_ == capability) primary_.reset();
  }
  updateControls();
}

// Call this after changing the selection or any flag. The error view is rebuilt from restoreError_
// each time, so clearing that pointer is enough to remove it.
void FirstRunOutcomeScreen::updateControls() {
  const AppLocalizations& t = *texts_;
  widgets::clear(*errorBox_);
  if (editMode_ && restoreError_) {
    errorBox_->pack_start(
        *Gtk::make_managed<widgets::RecoveryErrorView>(
            restoreError_,
            [this] {
              // Invalidated before the new attempt, so that restore() asks for a fresh load
              // instead of getting the failed result again.
              container_.invalidate(profileProvider);
              restore();
            },
            t,
            widgets::RecoveryErrorOptions{.errorTitle = t.firstRunChoicesLoadFailed(),
                                          .fallbackMessage = t.commonConnectionErrorRetry()}),
        Gtk::PACK_SHRINK);
    errorBox_->show_all();
  }
  // In edit mode the saved choice must be loaded before Save opens; saving earlier would store a
  // selection that lacks it.
  const bool known = !editMode_ || (!restoring_ && !restoreError_);
  // With two capabilities selected in the second step and no primary yet, the middle term is
  // !(true && true), so the button stays disabled until a radio button is picked.
  const bool enabled = !selected_.empty() && !(primaryStep_ && !primary_) && !saving_ && known;
  main_->setBusy(saving_);
  main_->set_sensitive(enabled);
  skip_->set_visible(!primaryStep_ && !editMode_);
  skip_->set_sensitive(!saving_);
  showHeader(primaryStep_ || editMode_);
  back_->set_sensitive(!saving_);
  // Rows are disabled only during a restore. During a save they stay sensitive, and toggle() takes
  // the change back instead.
  for (Gtk::ToggleButton* row : rows_) row->set_sensitive(!restoring_);
}

// Leaving the second step drops primary_ but keeps selected_, so the check boxes come back ticked.
// In edit mode this also forgets a restored primary. On the first step of the first run it does
// nothing.
void FirstRunOutcomeScreen::back() {
  if (saving_) return;
  if (primaryStep_) {
    primaryStep_ = false;
    primary_.reset();
    rebuildRows();
    // The focused row was destroyed by the rebuild, so the focus is given to a new one.
    if (!rows_.empty()) rows_.front()->grab_focus();
    return;
  }
  if (editMode_) BackNavigation::popOrGo(context_, routes::settings.str());
}

bool FirstRunOutcomeScreen::on_key_press_event(GdkEventKey* event) {
  const bool altLeft = event->keyval == GDK_KEY_Left && (event->state & GDK_MOD1_MASK);
  // During a save the key is still consumed here, though back() then returns without acting.
  if ((event->keyval == GDK_KEY_Escape || altLeft) && (primaryStep_ || editMode_)) {
    back();
    return true;
  }
  return widgets::ConsentPage::on_key_press_event(event);
}

// Both arguments are taken by value, so the coroutine holds its own copies while it waits. A
// missing user id is thrown as an error, and the caller's settle() reports it like any failed
// save.
engine::Task<void> FirstRunOutcomeScreen::persist(std::vector<VelmoraCapability> selection,
                                                  VelmoraCapability primary) {
  const std::optional<std::string> userId = co_await container_.read(authTokensProvider)->getUserId();
  if (!userId || userId->empty()) throw StateError("A signed-in account is required to save outcomes");
  engine::Task<void> saving =
      container_.read(firstRunSavesProvider.notifier()).saveChoice(*userId, std::move(selection), primary);
  co_await std::move(saving);
}

// Runs once per press, so a choice of several can take two: the first press switches to the second
// step and returns, the next finds primary_ set and goes on to the save.
engine::Task<void> FirstRunOutcomeScreen::continueOrSave() {
  const AppLocalizations& t = *texts_;
  const bool known = !editMode_ || (!restoring_ && !restoreError_);
  if (selected_.empty() || saving_ || !known) co_return;
  const FirstRunTelemetryContext& telemetry = *container_.read(firstRunTelemetryContextProvider);
  if (firstRunNeedsPrimaryChoice(selected_, primary_)) {
    // The step flag must be set before rebuildRows(), which picks the heading, the row type and
    // the rows from it.
    primaryStep_ = true;
    rebuildRows();
    if (!rows_.empty()) rows_.front()->grab_focus();
    if (!editMode_) {
      // The new heading and lead are read out as one announcement, without a toast over the page.
      if (Gtk::Box* intro = this->intro()) {
        widgets::setAccessibleName(*intro, t.firstRunPrimaryHeading() + " " + t.firstRunPrimaryLead());
        widgets::markLiveRegion(*intro);
      }
      recordFirstRunEvent(FirstRunEvent::primaryViewed, telemetry, std::nullopt, selected_);
    }
    co_return;
  }
  const std::optional<VelmoraCapability> primary = effectiveFirstRunPrimary(selected_, primary_);
  // Checked before saving_ is set, so returning here leaves the page usable.
  if (!primary) co_return;
  saving_ = true;
  updateControls();
  // One copy goes to both the save and the telemetry, so the event reports the selection that was
  // submitted.
  const std::vector<VelmoraCapability> selection = VelmoraCapability::normalize(selected_);
  const engine::JobOutcome<void> outcome = co_await engine::settle(persist(selection, *primary));
  saving_ = false;
  // A failure leaves the selection, the primary and the step untouched, so another press repeats
  // the same save. After a success updateControls() is not called, and the buttons stay disabled
  // while the page is left.
  if (outcome.failed()) {
    devWarn(editMode_ ? "Failed to save capability preferences" : "Failed to save first-run preferences",
            kLog, nullptr, engine::describeException(outcome.error()));
    if (!editMode_) recordFirstRunEvent(FirstRunEvent::preferenceSaveFailed, telemetry, primary, selection);
    widgets::AppNotificationOverlay::show(*this, t.firstRunSaveFailed(), true);
    updateControls();
    co_return;
  }
  // The cached profile predates the save, so it is dropped before another screen can read it.
  container_.invalidate(profileProvider);
  if (editMode_) {
    BackNavigation::popOrGo(context_, routes::settings.str());
    co_return;
  }
  recordFirstRunEvent(FirstRunEvent::outcomesSubmitted, telemetry, primary, selection);
  // The start page learns the choice only from this query, which carries the primary's id and not
  // the rest of the selection.
  context_.router().go(
      routes::withQuery(routes::onboardingStart.str(), {{"capability", std::string(primary->id())}}));
}

// Allowed only on the first step of the first run, the one place where its button is visible. It
// shares saving_ with Continue, so neither can start while the other is running.
engine::Task<void> FirstRunOutcomeScreen::skip() {
  if (saving_ || editMode_ || primaryStep_) co_return;
  const AppLocalizations& t = *texts_;
  saving_ = true;
  updateControls();
  const std::optional<std::string> userId = co_await container_.read(authTokensProvider)->getUserId();
  // Without a user id nothing is stored; the page is left for login with saving_ still set.
  if (!userId || userId->empty()) {
    context_.router().go(routes::login.str());
    co_return;
  }
  engine::Task<void> skipping = container_.read(firstRunSavesProvider.notifier()).skip(*userId);
  const engine::JobOutcome<void> outcome = co_await engine::settle(std::move(skipping));
  const FirstRunTelemetryContext& telemetry = *container_.read(firstRunTelemetryContextProvider);
  saving_ = false;
  // The page is unlocked again so the user can retry or choose something after all. Unlike a
  // failed Continue, the event carries no primary or selection, because none was submitted.
  if (outcome.failed()) {
    devWarn("Failed to skip first-run personalization", kLog, nullptr,
            engine::describeException(outcome.error()));
    recordFirstRunEvent(FirstRunEvent::completionSaveFailed, telemetry);
    widgets::AppNotificationOverlay::show(*this, t.firstRunSaveFailed(), true);
    updateControls();
    co_return;
  }
  container_.invalidate(profileProvider);
  recordFirstRunEvent(FirstRunEvent::outcomesSkipped, telemetry);
  context_.router().go(routes::build.str());
}

}  // namespace velmora::onboarding
