/*
 * Builds the settings hub as a column of titled sections, most of them holding a slot whose card
 * is replaced when the state behind it changes. The constructor lays out the sections and follows
 * the profile, hub, tool choice, theme and locale providers; a change only requests a queued
 * redraw, and renderChangingRows then refills the slots from the fields last received. Taps either
 * push a route or start a coroutine bound to alive_. Those coroutines act through the notifiers,
 * then show a failure as a notification or dialog, or leave for the login route once the account
 * is signed out or deleted.
 */
#include "clientcore/features/settings/settings_screen.h"

#include <glibmm/main.h>
#include <gtkmm/spinner.h>

#include "clientcore/core/adaptive/window_size_class.h"
#include "clientcore/core/config/env.h"
#include "clientcore/core/i18n/locale_provider.h"
#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/platform/platform_service_providers.h"
#include "clientcore/core/providers/connected_tools_providers.h"
#include "clientcore/core/providers/theme_mode_notifier.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/views/api_error_notifications.h"
#include "clientcore/core/views/integration_tools_tile.h"
#include "clientcore/core/views/recovery_error_view.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/app_section_header.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/notification_host.h"
#include "clientcore/features/settings/state/profile_settings_notifier.h"
#include "clientcore/features/settings/state/settings_rules.h"
#include "clientcore/features/settings/widgets/profile_prelude.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/state/view/watch_widget.h"

namespace velmora::settings {

namespace {

using widgets::AppListTile;
using widgets::AppListTileOptions;
using widgets::Glyph;

// Replaces what a slot holds while the slot itself keeps its place in its section. GTK 3 widgets
// start hidden, so show_all is needed for content added after the page was first shown. It also
// shows anything hidden on purpose, which is why renderAccount decides the sign-out row's
// visibility again afterwards.
void fillSlot(Gtk::Box& slot, Gtk::Widget& content) {
  widgets::clear(slot);
  slot.pack_start(content, Gtk::PACK_SHRINK);
  slot.show_all();
}

// The tile is managed, so the container it is packed into owns it, and a pointer to it must not be
// used after its slot is filled again. The automation id goes on the tile's target, not on the
// tile itself.
AppListTile* row(const AppLocalizations& texts, const std::string& automationId, AppListTileOptions options) {
  auto* tile = Gtk::make_managed<AppListTile>(texts, std::move(options));
  widgets::setAutomationId(tile->target(), automationId);
  return tile;
}

// A row that opens a page: icon, title, the status (or its pending placeholder) and a chevron.
AppListTile* entryRow(const AppLocalizations& texts, const std::string& automationId, Glyph icon,
                      std::string title, std::optional<std::string> subtitle, bool pending,
                      std::function<void()> onTap) {
  AppListTileOptions options{
      .icon = icon, .title = std::move(title), .chevron = true, .onTap = std::move(onTap)};
  // Pending wins over a subtitle, and with neither the row has only its title. While a profile
  // first loads, pending is true and the placeholder shows; if that load fails, pending is false
  // and the status is empty, so the row falls back to the title but can still be tapped.
  if (pending) {
    options.pendingSubtitle = texts.workflowChecking();
  } else if (subtitle) {
    options.subtitle = std::move(subtitle);
    options.subtitleMaxLines = 1;
  }
  return row(texts, automationId, std::move(options));
}

// A GTK spinner stands still until started, so it is started here. Each call makes a new managed
// one, since the row that shows it is thrown away at the next redraw.
Gtk::Spinner* smallSpinner() {
  auto* spinner = Gtk::make_managed<Gtk::Spinner>();
  spinner->set_size_request(16, 16);
  spinner->start();
  return spinner;
}

// The header and the outer box are managed, but content is taken by reference because the callers
// mostly pass slots that are members of the screen and are refilled long after this returns.
Gtk::Widget* section(const std::string& title, Gtk::Widget& content) {
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  box->pack_start(*Gtk::make_managed<widgets::AppSectionHeader>(title), Gtk::PACK_SHRINK);
  box->pack_start(content, Gtk::PACK_SHRINK);
  return box;
}

}  // namespace

// The base class is initialised first and reads texts before the next initialiser moves it into
// texts_, so the body must use texts_ only. The tool choice starts as loading, which makes its
// tile show that it is checking rather than that it has no value.
SettingsScreen::SettingsScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                               engine::ProviderContainer& container)
    : SettingsPage(*texts, context, texts->settingsTitle(), "settings.hub"),
      texts_(std::move(texts)),
      container_(container),
      ref_(container),
      toolChoice_(engine::AsyncValue<std::vector<MCPServerSelection>>::loading()) {
  const AppLocalizations& t = *texts_;
  engine::Router& router = context.router();
  // The returned handler outlives this helper, so it holds its own copy of the location and a
  // reference to the router itself, not to anything local.
  auto push = [&router](std::string location) { return [&router, location] { router.push(location); }; };

  Gtk::Box& box = column();
  box.pack_start(*section(t.settingsSectionFeatures(), featuresSlot_), Gtk::PACK_SHRINK);
  box.pack_start(*section(t.settingsScreenAppearanceSection(), appearanceSlot_), Gtk::PACK_SHRINK);
  box.pack_start(*section(t.settingsScreenDesktopSection(), desktopSlot_), Gtk::PACK_SHRINK);
  box.pack_start(*section(t.settingsSectionAccount(), accountSlot_), Gtk::PACK_SHRINK);

  auto* preferences = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  preferences->pack_start(languageSlot_, Gtk::PACK_SHRINK);
  preferences->pack_start(*Gtk::make_managed<widgets::AppSectionFooter>(t.settingsAccountLanguageHelper()),
                          Gtk::PACK_SHRINK);
  box.pack_start(*section(t.settingsSectionPreferences(), *preferences), Gtk::PACK_SHRINK);
  box.pack_start(*section(t.settingsSectionPrivacy(), privacySlot_), Gtk::PACK_SHRINK);

  // The support rows depend on none of the followed state, so they are built once here and have no
  // slot and no part in renderChangingRows.
  auto* support = Gtk::make_managed<widgets::AppGroupedCard>(std::vector<Gtk::Widget*>{
      row(t, "settings.hub.help",
          {.icon = Glyph::lifebuoy,
           .title = t.settingsRowHelp(),
           .onTap = [this] { engine::spawn(emailSupport(), alive_, "email support"); },
           .external = true}),
      entryRow(t, "settings.hub.about", Glyph::info, t.settingsRowAbout(), std::nullopt, false,
               push(std::string(routes::settingsAbout.str()))),
  });
  box.pack_start(*section(t.settingsSectionSupport(), *support), Gtk::PACK_SHRINK);

  // Each followed provider has a field that the render methods read, and shares the one queued
  // redraw, so several changes close together need not rebuild the rows several times.
  follow(ref_, settings::profileSettingsProvider, profile_, queuedRender_);
  follow(ref_, settings::settingsHubProvider, hub_, queuedRender_);
  follow(ref_, assistantToolChoiceProvider, toolChoice_, queuedRender_);
  // The theme mode has no field of its own: the new value is ignored here and renderAppearance
  // reads the current one from the container when it runs.
  engine::watchWidget(ref_, themeModeProvider, GTK_WIDGET(gobj()),
                      [this](const AppThemeMode&) { renderSoon(); });
  follow(ref_, i18n::localeProvider, locale_, queuedRender_);
  // The first fill is done directly, after the providers are followed, so the page has its rows
  // before it is shown. It also cancels a redraw that following them may have requested.
  renderChangingRows();
  // The window can change width without any state changing, so the sign-out row is checked at
  // every allocation as well as after a redraw.
  signal_size_allocate().connect([this](Gtk::Allocation&) { updateSignOutVisibility(); }, false);
  show_all();
  // show_all has just made every row visible, including sign-out. If the page has no window yet
  // this call changes nothing, and a later allocation decides.
  updateSignOutVisibility();
}

void SettingsScreen::renderFeatures() {
  const AppLocalizations& t = *texts_;
  engine::Router& router = routeContext().router();
  auto push = [&router](RoutePath location) { return [&router, location] { router.push(location); }; };
  const BasicProfile* profile = profile_.profile.valueOrNull();
  // A profile can be present together with an error, and then the profile counts. With a profile
  // the rows show their status; with neither profile nor error they are pending; with an error
  // alone they show no status and the load failure appears above the card.
  const bool pending = !profile && !profile_.profile.hasError();
  // The rule is called only when there is a profile, so the rules never have to handle a missing
  // one. The result is a string of its own, independent of the pointer into profile_.
  auto status = [&](std::string (*rule)(const AppLocalizations&, const BasicProfile&)) {
    return profile ? std::optional<std::string>(rule(t, *profile)) : std::nullopt;
  };

  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  // The failure is packed above the card instead of replacing it, so the pages behind the rows can
  // still be opened when the profile did not load.
  if (profile_.profile.hasError() && !profile) {
    content->pack_start(*settings::profileLoadFailure(t, ref_, profile_.profile.error()), Gtk::PACK_SHRINK);
  }
  auto* card = Gtk::make_managed<widgets::AppGroupedCard>(std::vector<Gtk::Widget*>{
      entryRow(t, "settings.hub.voicemail", Glyph::voicemail, t.settingsRowVoicemail(),
               status(settings::voicemailStatus), pending, push(routes::settingsVoicemail)),
      entryRow(t, "settings.hub.voice-recognition", Glyph::microphone,
               t.settingsVoicerecognitionsettingsscreenEnableVoiceRecognition(),
               status(settings::voiceRecognitionStatus), pending, push(routes::settingsVoiceRecognition)),
      entryRow(t, "settings.hub.reminders", Glyph::bell, t.settingsRowAutoReminders(),
               status(settings::remindersStatus), pending, push(routes::settingsReminders)),
      entryRow(t, "settings.hub.recording", Glyph::record, t.settingsRowAutoRecording(),
               status(settings::recordingStatus), pending, push(routes::settingsRecording)),
      entryRow(t, "settings.hub.ai-voice", Glyph::sparkle, t.settingsRowAiVoice(),
               profile ? settings::aiSelectionSubtitle(*profile) : std::nullopt, pending,
               push(routes::settingsAiVoice)),
      assistantTools(t, push(routes::settingsAssistantTools)),
      entryRow(t, "settings.hub.integrations", Glyph::plugs, t.mcpServersTitle(),
               status(settings::integrationsStatus), pending, push(routes::settingsIntegrations)),
      entryRow(t, "settings.hub.receptionist", Glyph::robot, t.firstRunCapabilityAiReceptionist(),
               std::nullopt, false, push(routes::inboundAgents)),
  });
  content->pack_start(*card, Gtk::PACK_SHRINK);
  fillSlot(featuresSlot_, *content);
}

// The assistant's saved tool choice in the tools tile, checking while it first loads; without a value (it
// failed) the row has no status line.
Gtk::Widget* SettingsScreen::assistantTools(const AppLocalizations& t, std::function<void()> onTap) {
  // The pointer leads into toolChoice_, which a later change may replace, so the tile gets a copy
  // of the list. An empty list is still a value: it is passed on as an empty choice and ends the
  // loading state, unlike a null pointer.
  const std::vector<MCPServerSelection>* choice = toolChoice_.valueOrNull();
  auto* tile = Gtk::make_managed<widgets::IntegrationToolsTile>(
      ref_, texts_,
      widgets::IntegrationToolsTileOptions{
          .choice = choice ? std::optional<std::vector<MCPServerSelection>>(*choice) : std::nullopt,
          .loading = !choice && !toolChoice_.hasError(),
          .onTap = std::move(onTap),
          .title = t.integrationToolsAssistantRow()});
  widgets::setAutomationId(tile->row().target(), "settings.hub.assistant-tools");
  return tile;
}

void SettingsScreen::renderAppearance() {
  const AppLocalizations& t = *texts_;
  const AppThemeMode current = container_.read(themeModeProvider);
  struct Choice {
    AppThemeMode mode;
    std::string title;
    const char* id;
  };
  std::vector<Gtk::Widget*> rows;
  for (const Choice& choice : {Choice{AppThemeMode::system, t.settingsAppearanceSystem(), "system"},
                               Choice{AppThemeMode::light, t.settingsAppearanceLight(), "light"},
                               Choice{AppThemeMode::dark, t.settingsAppearanceDark(), "dark"}}) {
    const bool selected = choice.mode == current;
    Gtk::Widget* check = nullptr;
    if (selected) {
      Gtk::Image* glyph = widgets::makeGlyph(Glyph::check, 20);
      glyph->get_style_context()->add_class(std::string(theme::css::kAccentText));
      // The row already carries its selected state, so the check mark is kept from assistive
      // technology, which would otherwise meet the same fact twice.
      widgets::hideFromAssistiveTechnology(*glyph);
      check = glyph;
    }
    // The tap handler runs long after the loop and its list of choices are gone, so it captures
    // this copy of the mode and not the choice. Setting the mode changes the watched provider, and
    // the redraw that follows moves the check mark.
    const AppThemeMode mode = choice.mode;
    auto* tile =
        row(t, std::string("settings.hub.appearance.") + choice.id,
            {.title = choice.title,
             .trailing = check,
             .onTap = [this, mode] { container_.read(themeModeProvider.notifier()).setThemeMode(mode); },
             .selected = selected});
    rows.push_back(tile);
  }
  fillSlot(appearanceSlot_, *Gtk::make_managed<widgets::AppGroupedCard>(rows, widgets::kDividerIndentPlain));
}

void SettingsScreen::renderLaunchAtLogin() {
  const AppLocalizations& t = *texts_;
  // The switch position comes from the hub state at each redraw, not from the last tap, so the
  // state decides what the row shows.
  auto* tile = row(t, "settings.hub.launch-at-login",
                   {.icon = Glyph::power,
                    .title = t.settingsDesktopLaunchAtLogin(),
                    .subtitle = t.settingsDesktopLaunchAtLoginSubtitle(),
                    .switchValue = hub_.launchAtLogin,
                    .onSwitchChanged = [this](bool on) {
                      engine::spawn(toggleLaunchAtLogin(on), alive_, "launch at login");
                    }});
  fillSlot(desktopSlot_, *Gtk::make_managed<widgets::AppGroupedCard>(std::vector<Gtk::Widget*>{tile}));
}

void SettingsScreen::renderAccount() {
  const AppLocalizations& t = *texts_;
  engine::Router& router = routeContext().router();
  std::vector<Gtk::Widget*> rows{entryRow(t, "settings.hub.security", Glyph::shieldCheck,
                                          t.settingsSectionSecurity(), std::nullopt, false,
                                          [&router] { router.push(routes::settingsSecurity); })};
  // Sign-out and account deletion exclude each other: this row and the delete row are both
  // disabled while either is running, but the spinner appears only on the one at work. The local
  // variable hides the method of the same name, hence this-> in the handler.
  auto* signOut = row(t, "settings.hub.sign-out",
                      {.icon = Glyph::signOut,
                       .title = t.glassNavigationRailLogOut(),
                       .trailing = hub_.loggingOut ? smallSpinner() : nullptr,
                       .onTap = [this] { engine::spawn(this->signOut(), alive_, "sign out"); },
                       .enabled = !hub_.loggingOut && !hub_.deleting});
  // This pointer does not own the row. It must be renewed at every rebuild, because filling the
  // slot removes the row it pointed to before.
  signOutRow_ = signOut;
  rows.push_back(signOut);
  fillSlot(accountSlot_, *Gtk::make_managed<widgets::AppGroupedCard>(rows));
  // Filling the slot showed every row, so sign-out has to be hidden again when the window is not
  // compact.
  updateSignOutVisibility();
}

// Shows the sign-out row only in a compact window, and keeps its divider in step so that no stray
// line remains at the end of the card.
void SettingsScreen::updateSignOutVisibility() {
  // Nothing can be decided before the row has been built or while the page has no window to
  // measure.
  if (!signOutRow_ || !get_window()) return;
  const bool compact = adaptive::isCompact(*this);
  // Changing visibility causes another allocation, which calls this again, and this return ends
  // the cycle. When a compact window grows wide, the row is visible and compact is false, so it is
  // hidden; on the next pass both are false and nothing is touched.
  if (signOutRow_->get_visible() == compact) return;
  // The row and the divider above it.
  Gtk::Widget* rows = signOutRow_->get_parent();
  signOutRow_->set_visible(compact);
  if (rows) {
    std::vector<Gtk::Widget*> children = dynamic_cast<Gtk::Container*>(rows)->get_children();
    // Starts at 1 because the first child has nothing above it. With the children security,
    // divider, sign-out, the match is at index 2 and the divider at index 1 is switched with it.
    // This relies on the row being a direct child of the box that holds the dividers.
    for (std::size_t i = 1; i < children.size(); ++i) {
      if (children[i] == signOutRow_) children[i - 1]->set_visible(compact);
    }
  }
}

void SettingsScreen::renderLanguageRows() {
  const AppLocalizations& t = *texts_;
  engine::Router& router = routeContext().router();
  auto push = [&router](std::string location) { return [&router, location] { router.push(location); }; };
  const BasicProfile* profile = profile_.profile.valueOrNull();
  const i18n::Locale ui = settings::uiLanguage(locale_);
  // True while a profile update carrying the locale is on its way. It disables the button below
  // and gives it a spinner, so the same change is not sent twice.
  const bool updatingLanguage = profile_.sends(&ProfileUpdate::locale);

  std::vector<Gtk::Widget*> rows{
      entryRow(t, "settings.hub.first-run", Glyph::squaresFour, t.settingsRowFirstRunPreferences(),
               std::nullopt, false, push(routes::withQuery(routes::onboardingOutcomes, {{"edit", "1"}}))),
      entryRow(t, "settings.hub.notifications", Glyph::bell, t.settingsRowNotifications(), std::nullopt,
               false, push(std::string(routes::settingsNotifications.str()))),
      // This desktop has no settings page of the application to open: the row answers with nothing.
      entryRow(t, "settings.hub.permissions", Glyph::lock, t.settingsRowPermissions(), std::nullopt, false,
               [] {}),
      entryRow(t, "settings.hub.language", Glyph::translate, t.settingsLanguageTitle(), std::nullopt, false,
               push(std::string(routes::settingsLanguage.str()))),
  };
  // This row only displays the account's language: it has no chevron and no tap handler. As with
  // the feature rows, it shows the value, the checking placeholder, or neither when the load
  // failed.
  AppListTileOptions account{.icon = Glyph::globe, .title = t.settingsRowAccountLanguage()};
  if (profile) {
    account.subtitle = settings::accountLanguageSubtitle(t, *profile);
  } else if (!profile_.profile.hasError()) {
    account.pendingSubtitle = t.workflowChecking();
  }
  rows.push_back(row(t, "settings.hub.account-language", std::move(account)));
  // The button needs a loaded profile to compare with the language of the interface, and is left
  // out altogether, not merely disabled, when the rule does not offer the change.
  if (profile && settings::offersAccountLanguage(*profile, ui)) {
    rows.push_back(
        row(t, "settings.hub.account-language.use",
            {.title = t.settingsAccountLanguageUseButton(settings::nativeLanguageName(ui.tag())),
             .trailing = updatingLanguage ? smallSpinner() : nullptr,
             .onTap = [this] { engine::spawn(useUiLanguageForAccount(), alive_, "account language"); },
             .enabled = !updatingLanguage}));
  }
  fillSlot(languageSlot_, *Gtk::make_managed<widgets::AppGroupedCard>(rows));
}

void SettingsScreen::renderPrivacy() {
  const AppLocalizations& t = *texts_;
  engine::Router& router = routeContext().router();
  auto push = [&router](RoutePath location) { return [&router, location] { router.push(location); }; };
  // Only the delete row depends on changing state, but the card is rebuilt whole, as the others
  // are.
  auto* card = Gtk::make_managed<widgets::AppGroupedCard>(std::vector<Gtk::Widget*>{
      entryRow(t, "settings.hub.privacy", Glyph::shieldCheck, t.settingsRowPrivacy(), std::nullopt, false,
               push(routes::legalManageConsents)),
      entryRow(t, "settings.hub.blocked-numbers", Glyph::prohibit, t.settingsRowBlockedNumbers(),
               std::nullopt, false, push(routes::settingsBlockedNumbers)),
      entryRow(t, "settings.hub.data-export", Glyph::downloadSimple, t.dataExportTitle(), std::nullopt, false,
               push(routes::legalDataExport)),
      row(t, "settings.hub.delete-account",
          {.icon = Glyph::trash,
           .iconColor = widgets::ThemeColor::role(&theme::AppColors::danger),
           .title = t.settingsActionDeleteAccount(),
           .trailing = hub_.deleting ? smallSpinner() : nullptr,
           .onTap = [this] { engine::spawn(deleteAccount(), alive_, "delete account"); },
           .enabled = !hub_.loggingOut && !hub_.deleting}),
  });
  fillSlot(privacySlot_, *card);
}

void SettingsScreen::renderSoon() {
  // The rows are rebuilt from the main loop: a row's own tap or switch may be what changed the state.
  queuedRender_.request();
}

void SettingsScreen::renderChangingRows() {
  // This pass draws the latest state, so a redraw still waiting would only build the same rows
  // again.
  queuedRender_.cancel();
  renderFeatures();
  renderAppearance();
  renderLaunchAtLogin();
  renderAccount();
  renderLanguageRows();
  renderPrivacy();
}

// A failure arrives here as false and leads to the notification; true ends quietly, as the switch
// is drawn from the hub state.
engine::Task<void> SettingsScreen::toggleLaunchAtLogin(bool on) {
  engine::Task<bool> change = ref_.read(settings::settingsHubProvider.notifier()).setLaunchAtLogin(on);
  if (co_await std::move(change)) co_return;
  widgets::AppNotificationOverlay::show(*this, texts_->settingsLaunchAtLoginUpdateFailedGeneric(), true);
}

// Sends an update with only the locale set, read from locale_ at the moment of the tap; with the
// interface in "de", that is the single value sent. settle turns a thrown error into an outcome,
// so it can be shown here with its own prefix.
engine::Task<void> SettingsScreen::useUiLanguageForAccount() {
  engine::Task<bool> update = ref_.read(settings::profileSettingsProvider.notifier())
                                  .update(ProfileUpdate{.locale = settings::uiLanguage(locale_).tag()});
  const engine::JobOutcome<bool> sent = co_await engine::settle(std::move(update));
  if (sent.failed()) {
    widgets::showApiErrorNotification(*this, *texts_, sent.error(),
                                      {.prefix = texts_->settingsAccountLanguageUpdateFailed()});
  }
}

engine::Task<void> SettingsScreen::signOut() {
  engine::Task<bool> leaving = ref_.read(settings::settingsHubProvider.notifier()).signOut();
  const engine::JobOutcome<bool> outcome = co_await engine::settle(std::move(leaving));
  // There are three endings: an error is shown and the page stays, false leaves the page as it is
  // without a message, and true goes to the login route.
  if (outcome.failed()) {
    widgets::showApiErrorNotification(*this, *texts_, outcome.error());
    co_return;
  }
  if (outcome.value()) routeContext().router().go(routes::login);
}

engine::Task<void> SettingsScreen::deleteAccount() {
  // The disabled row is not enough on its own: rows are redrawn later from the main loop, so a tap
  // can still arrive on an old row after hub_ has changed.
  if (hub_.loggingOut || hub_.deleting) co_return;
  const AppLocalizations& t = *texts_;
  const widgets::ModalContext modal{routeContext().router().rootNavigator(), texts_, *this};
  engine::Task<bool> asking =
      widgets::showAppConfirmDialog(modal, {.title = t.dialogDeleteAccountTitle(),
                                            .message = t.dialogDeleteAccountBody(),
                                            .confirmLabel = t.settingsActionDeleteAccount(),
                                            .destructive = true});
  if (!co_await std::move(asking)) co_return;
  // False says that the loss of purchased credits has not been confirmed. Only
  // deleteWithCreditLoss, after its own question, passes true.
  engine::Task<std::optional<settings::AccountDeletionOutcome>> deleting =
      ref_.read(settings::settingsHubProvider.notifier()).deleteAccount(false);
  std::optional<settings::AccountDeletionOutcome> outcome = co_await std::move(deleting);
  // Without an outcome there is nothing to report, so the page stays as it is and no message
  // appears.
  if (!outcome) co_return;
  engine::Task<void> answering = answerDeletion(std::move(*outcome));
  co_await std::move(answering);
}

// Takes the outcome by value, so the coroutine keeps it alive while a dialog is open. The order of
// the checks matters: deleted is settled first, then a plain error without a blocking reason, and
// only after that does blocked surely hold a value to switch on.
engine::Task<void> SettingsScreen::answerDeletion(settings::AccountDeletionOutcome outcome) {
  const AppLocalizations& t = *texts_;
  if (outcome.deleted) {
    routeContext().router().go(routes::login);
    co_return;
  }
  if (!outcome.blocked) {
    widgets::showApiErrorNotification(*this, t, outcome.error);
    co_return;
  }
  const widgets::ModalContext modal{routeContext().router().rootNavigator(), texts_, *this};
  switch (*outcome.blocked) {
    case settings::DeletionBlockedAnswer::cancelSubscriptionFirst: {
      engine::Task<void> notice = widgets::showAppNoticeDialog(
          modal, t.dialogActiveSubscriptionTitle(), t.dialogActiveSubscriptionBody(), t.dialogActionOk());
      co_await std::move(notice);
      break;
    }
    case settings::DeletionBlockedAnswer::confirmCreditLoss: {
      // The balance from the refusal is what the second question shows to the user.
      engine::Task<void> again = deleteWithCreditLoss(outcome.creditsBalance);
      co_await std::move(again);
      break;
    }
    case settings::DeletionBlockedAnswer::reportError:
      // The general failure text always leads, followed by the service's message or, when that is
      // empty, by the text for an unexpected error, so the sentence never ends after the
      // separator.
      widgets::AppNotificationOverlay::show(
          *this,
          t.settingsDeleteAccountFailed() + ". " +
              (outcome.message.empty() ? t.coreErrorUnexpected() : outcome.message),
          true);
      break;
  }
}

// Asks a second time, now naming the balance that would be lost, and repeats the request with the
// loss confirmed. Declining sends nothing. A blocking reason is not examined again here: any
// outcome other than deleted is shown as an error, so the questions cannot go round in a loop.
engine::Task<void> SettingsScreen::deleteWithCreditLoss(std::int64_t balance) {
  const AppLocalizations& t = *texts_;
  const widgets::ModalContext modal{routeContext().router().rootNavigator(), texts_, *this};
  engine::Task<bool> asking =
      widgets::showAppConfirmDialog(modal, {.title = t.dialogPurchasedCreditsTitle(),
                                            .message = t.dialogPurchasedCreditsBody(balance),
                                            .confirmLabel = t.dialogActionDeleteAnyway(),
                                            .destructive = true});
  if (!co_await std::move(asking)) co_return;
  engine::Task<std::optional<settings::AccountDeletionOutcome>> deleting =
      ref_.read(settings::settingsHubProvider.notifier()).deleteAccount(true);
  std::optional<settings::AccountDeletionOutcome> outcome = co_await std::move(deleting);
  if (!outcome) co_return;
  if (outcome->deleted) {
    routeContext().router().go(routes::login);
  } else {
    widgets::showApiErrorNotification(*this, t, outcome->error);
  }
}

engine::Task<void> SettingsScreen::emailSupport() {
  const std::string address = Env::supportEmail();
  std::shared_ptr<engine::platform::UrlLauncher> launcher = container_.read(urlLauncherProvider);
  // Stays false both when there is no launcher and when launching fails, so the two cases share
  // one notification. It contains the address, which lets the user write from elsewhere.
  bool opened = false;
  if (launcher) {
    engine::Task<void> launching = launcher->launch("mailto:" + address);
    opened = !(co_await engine::settle(std::move(launching))).failed();
  }
  if (!opened) widgets::AppNotificationOverlay::show(*this, texts_->settingsHelpNoMailApp(address), true);
}

}  // namespace velmora::settings
