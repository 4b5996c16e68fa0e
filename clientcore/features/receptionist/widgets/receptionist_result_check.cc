/*
 * Shows the saved result of a test call with a button to check it again. A controller owns the
 * state and calls render() on changes; render() then replaces the result section and the button's
 * content as a whole. The billing check is the exception: it is kept across renders as long as the
 * reservation stays the same, so it is detached from the old section and packed into the new one.
 * The height of the shown section is reported back to the controller, which lets a later load hold
 * that room.
 */
#include "clientcore/features/receptionist/widgets/receptionist_result_check.h"

#include "clientcore/core/auth/auth_service_provider.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/views/domain_view_parts.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/column_start_button.h"
#include "clientcore/core/widgets/markdown_text.h"

namespace velmora::receptionist {
namespace {

using theme::TextRole;
namespace css = theme::css;

}  // namespace

ReceptionistResultCheck::ReceptionistResultCheck(engine::Ref ref,
                                                 std::shared_ptr<const AppLocalizations> texts,
                                                 ReceptionistResultCheckConfig config,
                                                 ReceptionistResultLoader loader,
                                                 BillingReservationLoader billingLoader)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 4),
      ref_(ref),
      texts_(std::move(texts)),
      billingLoader_(std::move(billingLoader)) {
  // A show_all from a parent must not reveal this widget after sign-out; only render() decides
  // whether it is visible. It also makes show_all on this box do nothing, which is why the
  // children are shown one by one below.
  set_no_show_all(true);
  Gtk::Label* title = widgets::makeDomainLabel(texts_->receptionistSavedResultTitle(), TextRole::titleSmall,
                                               css::kTextPrimary);
  widgets::markHeading(*title);
  pack_start(*title, Gtk::PACK_SHRINK);
  pack_start(*widgets::makeDomainLabel(texts_->receptionistSavedResultReadOnly(), TextRole::bodySmall,
                                       css::kTextSecondary),
             Gtk::PACK_SHRINK);
  theme::setCssClass(button_, css::kTextButton);
  widgets::setAccessibleName(button_, texts_->receptionistSavedResultCheck());
  button_.signal_clicked().connect([this] { state_->check(); });
  // Packed from the end, so that the section that render() packs from the start lands between the
  // texts above and this button.
  pack_end(*Gtk::make_managed<widgets::ColumnStartButton>(button_), Gtk::PACK_SHRINK);
  for (Gtk::Widget* child : get_children()) child->show();
  // An empty loader selects the default one, built on the same ref.
  if (!loader) loader = receptionistResultLoader(ref_);
  // Created after the fixed widgets, since its callback renders into them.
  state_ = std::make_unique<ReceptionistResultCheckController>(
      std::move(config), std::move(loader), ref_.read(sessionPresenceProvider),
      ref_.read(appLifecycleProvider), [this] { render(); });
  render();
}

ReceptionistResultCheck::~ReceptionistResultCheck() {
  // The controller goes first: nothing renders into the widgets below while they go.
  state_.reset();
}

void ReceptionistResultCheck::configure(ReceptionistResultCheckConfig config) {
  state_->configure(std::move(config));
}

void ReceptionistResultCheck::render() {
  const AppLocalizations& t = *texts_;
  // Signing out hides the whole widget, title and button included.
  set_visible(!state_->signedOut());
  if (section_) {
    // The billing check is owned by this class, not by the section. Taking it out first keeps it
    // from going down with the old section, so that resultSection() can use it again.
    if (billing_ && billing_->get_parent()) billing_->get_parent()->remove(*billing_);
    remove(*section_);
    section_ = nullptr;
  }
  // While a check runs, an empty box as high as the last reported section stands in, so the
  // content below does not jump: a section of 120 pixels leaves a gap of 120. Without a known
  // height the section is built as usual. The billing check stays alive, unparented, during the
  // gap.
  if (state_->loading() && state_->heldHeight() > 0) {
    auto* held = Gtk::make_managed<Gtk::Box>();
    held->set_size_request(-1, static_cast<int>(state_->heldHeight()));
    section_ = held;
  } else {
    section_ = resultSection();
  }
  pack_start(*section_, Gtk::PACK_SHRINK);
  section_->show_all();

  // A button holds a single child, so the old label or ring has to go before the new one is added.
  if (button_.get_child()) button_.remove();
  if (state_->loading()) {
    button_.add(*widgets::makeProgressRing(16));
    // No second check can be started from the button while one is running.
    button_.set_sensitive(false);
  } else {
    button_.add(*Gtk::make_managed<Gtk::Label>(t.receptionistSavedResultCheck()));
    button_.set_sensitive(true);
  }
  button_.get_child()->show();
}

// Builds a new section from the controller's state and, on the way, creates, updates or drops the
// billing check. render() must have detached that check before.
Gtk::Widget* ReceptionistResultCheck::resultSection() {
  const AppLocalizations& t = *texts_;
  const ReceptionistResultSection section = state_->section(t);
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  // Only real sections report their height; the placeholder in render() does not, so it cannot
  // overwrite the measured value.
  box->signal_size_allocate().connect(
      [this](Gtk::Allocation& allocation) { state_->reportHeight(allocation.get_height()); });
  using Kind = ReceptionistResultSection::Kind;
  if (section.kind == Kind::failed || section.kind == Kind::pending) {
    // Relies on the controller giving at least one notice for these two kinds; further ones are
    // not shown.
    Gtk::Label* text =
        widgets::makeDomainLabel(section.notices.front(), TextRole::bodyMedium, css::kTextPrimary);
    // A failure is marked as a live region so that screen readers announce it; a pending result is
    // not.
    if (section.kind == Kind::failed) widgets::markLiveRegion(*text);
    box->pack_start(*text, Gtk::PACK_SHRINK);
  }
  if (section.kind == Kind::saved) {
    for (const std::string& notice : section.notices) {
      box->pack_start(*widgets::makeDomainLabel(notice, TextRole::bodyMedium, css::kTextSecondary),
                      Gtk::PACK_SHRINK);
    }
    auto* outcome = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
    outcome->set_margin_top(8);
    // An outcome takes precedence over the note that there is no summary; with neither, only the
    // notices are shown.
    if (section.outcome) {
      outcome->pack_start(
          *widgets::makeDomainLabel(section.outcome->title(), TextRole::titleSmall, css::kTextPrimary),
          Gtk::PACK_SHRINK);
      // The summary is written by the AI in Markdown, drawn as the AI chat draws its replies.
      outcome->pack_start(*Gtk::make_managed<widgets::MarkdownText>(section.outcome->summary()),
                          Gtk::PACK_SHRINK);
    } else if (section.noSummary) {
      outcome->pack_start(*widgets::makeDomainLabel(t.receptionistSavedResultNoSummary(),
                                                    TextRole::bodyMedium, css::kTextSecondary),
                          Gtk::PACK_SHRINK);
    }
    if (!outcome->get_children().empty()) box->pack_start(*outcome, Gtk::PACK_SHRINK);
  }
  if (section.billing) {
    // For the same reservation the existing check is reconfigured and keeps its state; another
    // reservation gets a new check, which replaces the old one.
    if (billing_ && billing_->state().config().reservationId == section.billing->reservationId) {
      billing_->configure(*section.billing);
    } else {
      billing_ = std::make_unique<BillingReservationCheck>(ref_, texts_, *section.billing, billingLoader_);
    }
    billing_->set_margin_top(8);
    box->pack_start(*billing_, Gtk::PACK_SHRINK);
  } else {
    // Once a section comes without billing the check is gone, so the same reservation appearing
    // later starts with a new one.
    billing_.reset();
  }
  return box;
}

}  // namespace velmora::receptionist
