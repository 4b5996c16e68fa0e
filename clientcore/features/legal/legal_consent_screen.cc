/*
 * Builds the consent page from a card of tickable rows and two buttons, and keeps it in step with
 * two providers. A profile state goes to render, which rebuilds the rows when the set of outdated
 * types has changed; a write state goes to updateControls, which enables or holds the controls.
 * Ticks live in the screen and not in the tiles, so they outlast a rebuild. Clicks spawn accept,
 * signOut or openDocument.
 */
#include "clientcore/features/legal/legal_consent_screen.h"

#include <gtkmm/separator.h>

#include "clientcore/core/auth/auth_service_provider.h"
#include "clientcore/core/constants/consent_types.h"
#include "clientcore/core/i18n/locale_provider.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/providers/account_providers.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/views/api_error_notifications.h"
#include "clientcore/core/views/legal_links_footer.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/features/legal/state/consent_acceptance_notifier.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/state/view/watch_widget.h"

namespace velmora::legal {

namespace {

constexpr std::string_view kLog = "LegalConsent";

}  // namespace

// The base class is initialised before the members, so texts still holds its pointer when the
// title and intro are read; texts_ takes it over afterwards.
LegalConsentScreen::LegalConsentScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                                       engine::ProviderContainer& container)
    : widgets::ConsentPage(nullptr, texts->legalConsentTitle(), texts->legalConsentIntro()),
      texts_(std::move(texts)),
      context_(std::move(context)),
      container_(container),
      ref_(container) {
  const AppLocalizations& t = *texts_;
  widgets::setAutomationId(*this, "legal.consent");
  card_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  content().pack_start(*Gtk::make_managed<widgets::AppCard>(
                           *card_, widgets::AppCardOptions{.padding = widgets::Insets::all(8)}),
                       Gtk::PACK_SHRINK);
  continue_ = widgets::onboardingButton(t.legalConsentContinue(), widgets::OnboardingButtonKind::filled,
                                        "legal.consent.continue");
  continue_->signal_clicked().connect([this] {
    if (!submitting_) engine::spawn(accept(), alive_, "legal consent accept");
  });
  signOut_ = widgets::onboardingButton(t.glassNavigationRailLogOut(), widgets::OnboardingButtonKind::text,
                                       "legal.consent.sign-out");
  signOut_->signal_clicked().connect([this] { engine::spawn(signOut(), alive_, "legal consent sign out"); });
  actions().add(*continue_);
  actions().add(*signOut_);
  rebuildRows();
  engine::watchWidget(ref_, profileProvider, GTK_WIDGET(gobj()),
                      [this](const engine::AsyncValue<BasicProfile>& profile) { render(profile); });
  // The write's state: the controls stand still while it runs.
  engine::watchWidget(ref_, consentAcceptanceProvider, GTK_WIDGET(gobj()),
                      [this](const ConsentAcceptanceState& state) {
                        submitting_ = state.submitting;
                        updateControls();
                      });
  show_all();
  updateControls();
}

// A profile without a value, or one with an error, counts as having nothing outdated and gets the
// plain title and intro.
void LegalConsentScreen::render(const engine::AsyncValue<BasicProfile>& profile) {
  std::set<std::string, std::less<>> outdated;
  if (const BasicProfile* loaded = profile.valueOrNull(); loaded && !profile.hasError()) {
    outdated = outdatedMandatoryConsents(*loaded);
  }
  // A reload that yields the same set leaves the existing tiles in place. rendered_ lets the first
  // call through even when both sets are empty.
  if (rendered_ && outdated == outdated_) return;
  rendered_ = true;
  outdated_ = std::move(outdated);
  const AppLocalizations& t = *texts_;
  if (outdated_.empty()) {
    setIntro(t.legalConsentTitle(), t.legalConsentIntro());
  } else {
    setIntro(t.legalConsentUpdatedTitle(), t.legalConsentUpdatedIntro());
  }
  rebuildRows();
}

void LegalConsentScreen::rebuildRows() {
  widgets::clear(*card_);
  // rows_ points at the widgets just cleared from the card, so it is emptied with them;
  // updateControls would otherwise follow stale pointers.
  rows_.clear();
  const AppLocalizations& t = *texts_;
  std::size_t index = 0;
  // A row's position is also its slot in ticked_, so there may be at most five rows, and their
  // order must not change between rebuilds.
  for (MandatoryConsentRow& consent : mandatoryConsentRows(t)) {
    if (index > 0) card_->pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
    const std::string id = "legal.consent." + std::string(consent.type);
    std::optional<std::string> subtitle;
    if (outdated_.count(consent.type)) subtitle = t.legalConsentItemUpdated();
    auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    line->set_margin_top(8);
    line->set_margin_bottom(8);
    line->set_margin_start(8);
    line->set_margin_end(8);
    // The tile starts from the stored tick: if the first two boxes are ticked when a rebuild
    // comes, the new tiles at index 0 and 1 come up ticked.
    auto* tile = Gtk::make_managed<widgets::ConsentCheckboxTile>(consent.text, ticked_[index], subtitle, id);
    tile->onChanged([this, index](bool on) {
      ticked_[index] = on;
      updateControls();
    });
    line->pack_start(*tile, Gtk::PACK_EXPAND_WIDGET);
    Gtk::Button* view = nullptr;
    if (consent.document) {
      view = Gtk::make_managed<Gtk::Button>(t.legalConsentView());
      view->get_style_context()->add_class(std::string(theme::css::kTextButton));
      view->set_valign(Gtk::ALIGN_START);
      widgets::setAutomationId(*view, id + ".view");
      widgets::setAccessibleName(*view, t.legalConsentViewDocument(consent.documentName));
      view->set_tooltip_text(t.legalConsentViewDocument(consent.documentName));
      // The handler holds its own copies of the document and fragment, because consent is moved
      // into rows_ below and the next rebuild empties rows_.
      view->signal_clicked().connect(
          [this, document = *consent.document, fragment = std::string(consent.fragment)] {
            engine::spawn(openDocument(document, fragment), alive_, "legal document");
          });
      line->pack_start(*view, Gtk::PACK_SHRINK);
    }
    card_->pack_start(*line, Gtk::PACK_SHRINK);
    rows_.push_back(Row{std::move(consent), tile, view, line});
    ++index;
  }
  card_->show_all();
  updateControls();
}

// Four ticks of five leave the continue button off; the fifth turns it on unless a write runs.
// During a write the tiles, the view buttons and sign out are held as well.
void LegalConsentScreen::updateControls() {
  bool all = true;
  for (bool one : ticked_) all = all && one;
  if (continue_) {
    continue_->setBusy(submitting_);
    continue_->set_sensitive(all && !submitting_);
  }
  if (signOut_) signOut_->set_sensitive(!submitting_);
  for (Row& row : rows_) {
    row.tile->set_sensitive(!submitting_);
    if (row.view) row.view->set_sensitive(!submitting_);
  }
}

engine::Task<void> LegalConsentScreen::accept() {
  engine::Task<bool> accepting = ref_.read(consentAcceptanceProvider.notifier()).accept();
  // settle hands a thrown failure back as an outcome, so it can be shown here. The notifier has by
  // then left its submitting state, which frees the controls for a retry.
  const engine::JobOutcome<bool> outcome = co_await engine::settle(std::move(accepting));
  if (outcome.failed()) {
    widgets::warnAndShowApiError(*this, *texts_, outcome.error(), "Failed to record the consents", kLog);
    co_return;
  }
  // False means that the notifier sent nothing, because a write was already running or had landed,
  // so this call does not route on.
  if (!outcome.value()) co_return;
  devInfo("Consents recorded", kLog);
  context_.router().go(routes::splash.str());
}

engine::Task<void> LegalConsentScreen::signOut() {
  // The outcome of the logout is not looked at, so a logout that fails still leads to the login
  // route.
  co_await engine::settle(container_.read(authServiceProvider)->logout());
  context_.router().go(routes::login.str());
}

engine::Task<void> LegalConsentScreen::openDocument(LegalDocument document, std::string fragment) {
  const widgets::LegalLinkLauncher launcher = container_.read(widgets::legalLinkLauncherProvider);
  const std::string address =
      LegalUrls::document(document, container_.read(i18n::effectiveLocaleProvider), fragment);
  // The lambda turns an empty launcher into false instead of calling it. It may capture by
  // reference, because the locals stay in this coroutine's frame and the lambda itself lives until
  // the whole co_await expression ends.
  const engine::JobOutcome<bool> opened = co_await engine::settle(
      [&]() -> engine::Task<bool> { co_return launcher&& co_await launcher(address); }());
  if (opened.failed()) {
    devWarn("A legal document could not be opened", kLog, nullptr, engine::describeException(opened.error()));
  }
  if (opened.failed() || !opened.value()) widgets::showLinkFailureNotification(*this, *texts_);
}

}  // namespace velmora::legal
