/*
 * Shows the saved cards and the invoices and lets the user add, remove or choose a default card
 * and open an invoice. Where Stripe routes are allowed, the constructor watches three providers: a
 * new list rebuilds its own section, while a new StripeBillingState only switches the busy marks
 * on widgets already there, reached through rows_ and addButton_. In the other direction, a click
 * spawns a coroutine that calls the notifier and shows a notification when the action fails. The
 * coroutines do not edit the lists; a section is redrawn when its provider delivers a new value.
 */
#include "clientcore/features/billing/billing_screen.h"

#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/menu.h>
#include <gtkmm/menubutton.h>
#include <gtkmm/menuitem.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/spinner.h>

#include <algorithm>
#include <map>

#include "clientcore/core/api/billing_formats.h"
#include "clientcore/core/i18n/date_format_helpers.h"
#include "clientcore/core/navigation/back_navigation.h"
#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/providers/billing_providers.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/utils/text_trim.h"
#include "clientcore/core/views/api_error_notifications.h"
#include "clientcore/core/views/recovery_error_view.h"
#include "clientcore/core/views/state/app_lifecycle.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_back_button.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/app_page_header.h"
#include "clientcore/core/widgets/app_section_header.h"
#include "clientcore/core/widgets/busy_button.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/label_fit.h"
#include "clientcore/core/widgets/notification_host.h"
#include "clientcore/core/widgets/page_frame.h"
#include "clientcore/core/widgets/skeletons/screen_skeletons.h"
#include "clientcore/core/widgets/text_label.h"
#include "clientcore/features/billing/state/plan_change_runner.h"
#include "engine/async/errors.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/state/view/watch_widget.h"

namespace velmora::billing {

namespace {

constexpr std::string_view kBilling = "Billing";
// The widget name that marks a card row's busy spinner, set in paymentMethodRow and looked for in
// setRowBusy; both must use the same one.
constexpr std::string_view kBusyRow = "billing-busy";

std::string lower(std::string_view text) {
  std::string out(text);
  // The parameter is unsigned char because std::tolower is undefined for negative values, which a
  // plain char can hold for bytes from 0x80 on.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

Gtk::Label* emptyLine(const std::string& text) {
  Gtk::Label* label = widgets::makeTextLabel(
      text, {.role = theme::TextRole::bodyMedium, .colour = theme::css::kTextSecondary});
  label->set_margin_bottom(12);
  return label;
}

}  // namespace

// The code is lowered before the lookup, so "VISA" and "visa" both give "Visa", and the keys of
// the table must therefore be lower case. Some brands have two codes for one name. An unknown code
// gives nullopt, and paymentMethodRow then uses the translated fallback.
std::optional<std::string> cardBrandName(std::string_view brandCode) {
  static const std::map<std::string, std::string, std::less<>> names{
      {"visa", "Visa"},
      {"mastercard", "Mastercard"},
      {"amex", "American Express"},
      {"american_express", "American Express"},
      {"discover", "Discover"},
      {"jcb", "JCB"},
      {"unionpay", "UnionPay"},
      {"diners", "Diners Club"},
      {"diners_club", "Diners Club"},
      {"cartes_bancaires", "Cartes Bancaires"},
      {"eftpos_au", "eftpos"},
      {"interac", "Interac"},
  };
  const auto found = names.find(lower(brandCode));
  if (found == names.end()) return std::nullopt;
  return found->second;
}

std::string twoDigits(std::int64_t value) {
  // Keeps the last two digits: 2031 gives "31", 7 gives "07" and 100 gives "00". The remainder of
  // a negative number is negative in C++, so 100 is added and the remainder taken again: -3
  // becomes 97 and the result never has a sign.
  const std::int64_t kept = ((value % 100) + 100) % 100;
  return (kept < 10 ? "0" : "") + std::to_string(kept);
}

// Matches without regard to case. A status not listed here gives nullopt, so invoiceRow leaves it
// out rather than showing a raw code to the user.
std::optional<std::string> invoiceStatusLabel(std::string_view status, const AppLocalizations& t) {
  const std::string code = lower(status);
  if (code == "draft") return t.jobStatusDraft();
  if (code == "open") return t.billingInvoiceStatusOpen();
  if (code == "paid") return t.billingInvoiceStatusPaid();
  if (code == "uncollectible") return t.billingInvoiceStatusUncollectible();
  if (code == "void") return t.billingInvoiceStatusVoid();
  return std::nullopt;
}

// The hosted page is preferred to the PDF. An empty string counts as absent, so an invoice with a
// hosted address of "" and a PDF address gives the PDF, and one with neither gives nullopt.
std::optional<std::string> invoiceLink(const StripeInvoice& invoice) {
  if (invoice.hostedInvoiceUrl && !invoice.hostedInvoiceUrl->empty()) return invoice.hostedInvoiceUrl;
  if (invoice.invoicePdf && !invoice.invoicePdf->empty()) return invoice.invoicePdf;
  return std::nullopt;
}

BillingScreen::BillingScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                             engine::ProviderContainer& container)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      texts_(std::move(texts)),
      context_(std::move(context)),
      container_(container),
      ref_(container) {
  widgets::refreshOnF5(*this, [this] { reloadAll(); });
  const AppLocalizations& t = *texts_;
  widgets::setAutomationId(*this, "billing.screen");
  auto* back = Gtk::make_managed<widgets::AppBackButton>(
      t, widgets::AppBackButtonOptions{
             .onPressed = [this] { BackNavigation::popOrGo(context_, routes::profileTab(1)); },
             .hideUnderTitleBar = true});
  widgets::setAutomationId(*back, "billing.screen.back");
  auto* title = Gtk::make_managed<Gtk::Label>(t.billingTitle());
  title->set_xalign(0);
  title->set_ellipsize(Pango::ELLIPSIZE_END);
  widgets::markHeading(*title);
  pack_start(*Gtk::make_managed<widgets::AppPageHeader>(
                 t,
                 widgets::AppPageHeaderOptions{
                     .title = title, .leading = back, .maxWidth = widgets::ConstrainedContent::kPageWidth}),
             Gtk::PACK_SHRINK);

  column_.set_margin_start(16);
  column_.set_margin_end(16);
  column_.set_margin_top(8);
  column_.set_margin_bottom(24);
  // The platform is read once, not watched, so the choice between the two layouts holds for the
  // life of the screen. In the other branch no provider is watched and methods_ and invoices_ are
  // not placed in the column.
  if (allowsStripeRoutes(container.read(planChangePlatformProvider))) {
    column_.pack_start(*Gtk::make_managed<widgets::AppSectionHeader>(t.billingPaymentMethodsTitle()),
                       Gtk::PACK_SHRINK);
    column_.pack_start(methods_, Gtk::PACK_SHRINK);
    column_.pack_start(*Gtk::make_managed<widgets::AppSectionHeader>(t.billingBillingHistory()),
                       Gtk::PACK_SHRINK);
    column_.pack_start(invoices_, Gtk::PACK_SHRINK);
    widgets::setAutomationId(methods_, "billing.payment_methods");
    widgets::setAutomationId(invoices_, "billing.invoices");
    engine::watchWidget(ref_, stripePaymentMethodsProvider, GTK_WIDGET(gobj()),
                        [this](const engine::AsyncValue<std::vector<StripePaymentMethod>>& value) {
                          showPaymentMethods(value);
                        });
    engine::watchWidget(
        ref_, stripeInvoicesProvider, GTK_WIDGET(gobj()),
        [this](const engine::AsyncValue<std::vector<StripeInvoice>>& value) { showInvoices(value); });
    // The cards and the busy state arrive independently. This watch marks the rows that exist now,
    // and showPaymentMethods applies the stored state_ to rows built later, so either may come
    // first.
    engine::watchWidget(ref_, stripeBillingProvider, GTK_WIDGET(gobj()),
                        [this](const StripeBillingState& state) {
                          state_ = state;
                          showBusy();
                        });
    // Back from Stripe's pages in the browser: both lists may have changed.
    lifecycle_ = container.read(appLifecycleProvider)->changes().listen([this](AppLifecycleState state) {
      if (state == AppLifecycleState::resumed) reloadAll();
    });
  } else {
    column_.pack_start(*emptyLine(t.billingMobileManageElsewhere()), Gtk::PACK_SHRINK);
  }
  auto* constrained =
      Gtk::make_managed<widgets::ConstrainedContent>(column_, widgets::ConstrainedContent::kPageWidth);
  auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
  // With no horizontal scrolling the content has to fit the window's width; only the height
  // scrolls.
  scroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroll->add(*constrained);
  scroll->set_vexpand(true);
  pack_start(*Gtk::make_managed<widgets::GradientBackground>(*scroll), Gtk::PACK_EXPAND_WIDGET);
  show_all();
}

StripeBillingNotifier& BillingScreen::notifier() { return ref_.read(stripeBillingProvider.notifier()); }

void BillingScreen::reloadAll() { notifier().reloadAll(); }

void BillingScreen::showBusy() {
  // Each row is set either way, so a card that has left busyCards gets its menu back.
  for (const auto& [id, row] : rows_) setRowBusy(row, state_.busyCards.contains(id));
  markAddBusy();
}

void BillingScreen::showPaymentMethods(const engine::AsyncValue<std::vector<StripePaymentMethod>>& value) {
  // The pointers into the old section are dropped along with its widgets. The error view builds no
  // add button and no rows, so without this markAddBusy and showBusy would reach widgets that have
  // been cleared away.
  addButton_ = nullptr;
  widgets::clear(methods_);
  rows_.clear();
  const AppLocalizations& t = *texts_;
  Gtk::Widget* view = widgets::recoverableWhen<std::vector<StripePaymentMethod>>(
      value,
      {.data = [this](const std::vector<StripePaymentMethod>& methods) -> Gtk::Widget* {
         auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
         shownMethods_ = methods;
         if (methods.empty()) {
           box->pack_start(*emptyLine(texts_->billingNoSavedCards()), Gtk::PACK_SHRINK);
           // With no card saved, adding one is the main action, so the button is filled and full
           // width; below a list it is outlined and at the start.
           box->pack_start(*addCardButton(true, true), Gtk::PACK_SHRINK);
           return box;
         }
         std::vector<Gtk::Widget*> rows;
         // Building a row also enters it in rows_, which is how showBusy finds it afterwards.
         for (const StripePaymentMethod& method : methods) rows.push_back(paymentMethodRow(method));
         box->pack_start(*Gtk::make_managed<widgets::AppGroupedCard>(rows), Gtk::PACK_SHRINK);
         box->pack_start(*addCardButton(false, true), Gtk::PACK_SHRINK);
         return box;
       },
       .loading =
           [this] {
             auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
             box->pack_start(
                 *Gtk::make_managed<widgets::AppCard>(*Gtk::make_managed<widgets::ListRowSkeleton>(1)),
                 Gtk::PACK_SHRINK);
             // The button is already in place while the list loads, but disabled. markAddBusy
             // keeps it so through addEnabled_, even when a busy state arrives in the meantime.
             box->pack_start(*addCardButton(false, false), Gtk::PACK_SHRINK);
             return box;
           },
       .retry = [this] { ref_.invalidate(stripePaymentMethodsProvider); },
       .errorTitle = t.billingPaymentMethodsLoadFailed()},
      t);
  methods_.pack_start(*view, Gtk::PACK_SHRINK);
  methods_.show_all();
  // Has to come after show_all, which would make the menu button of a busy row visible again. It
  // is needed here at all because new rows are built idle, whatever is still running for their
  // cards.
  showBusy();
}

Gtk::Widget* BillingScreen::paymentMethodRow(const StripePaymentMethod& method) {
  const AppLocalizations& t = *texts_;
  const std::string brand = cardBrandName(method.brand).value_or(t.billingCardBrandFallback());
  // The month and year are both cut to two digits, so a card that expires in 3 and 2030 reads "03"
  // and "30".
  const std::string month = twoDigits(method.expMonth);
  const std::string year = twoDigits(method.expYear);
  auto* trailing = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
  auto* spinner = Gtk::make_managed<Gtk::Spinner>();
  spinner->set_name(std::string(kBusyRow));
  // Keeps show_all from revealing the spinner of an idle row; from here on only setRowBusy shows
  // or hides it.
  spinner->set_no_show_all(true);
  auto* more = Gtk::make_managed<Gtk::MenuButton>();
  more->set_image(*widgets::makeGlyph(widgets::Glyph::dotsThree, 18));
  more->get_style_context()->add_class(std::string(theme::css::kIconButton));
  more->set_tooltip_text(t.commonMore());
  widgets::setAccessibleName(*more, t.commonMore());
  widgets::setAutomationId(*more, "billing.payment_method." + method.id + ".more");
  auto* menu = Gtk::make_managed<Gtk::Menu>();
  trailing->pack_start(*spinner, Gtk::PACK_SHRINK);
  trailing->pack_start(*more, Gtk::PACK_SHRINK);
  auto* row = Gtk::make_managed<widgets::AppListTile>(
      t, widgets::AppListTileOptions{.leading = widgets::makeGlyph(widgets::Glyph::creditCard, 22),
                                     .title = t.billingCardBrandWithLast4(brand, method.last4),
                                     .subtitle = method.isDefault ? t.billingCardExpiresDefault(month, year)
                                                                  : t.billingCardExpires(month, year),
                                     .trailing = trailing});
  widgets::setAutomationId(*row, "billing.payment_method." + method.id);
  // Keyed by the card's id, the same id that busyCards holds.
  rows_[method.id] = row;
  // The default card gets no such item, so its menu offers removal alone.
  if (!method.isDefault) {
    auto* makeDefault = Gtk::make_managed<Gtk::MenuItem>(t.billingMakeDefault());
    makeDefault->set_name("billing.payment_method." + method.id + ".default");
    // The id is copied into the handler because method is a reference to the provider's value and
    // may be gone by the time of the click.
    makeDefault->signal_activate().connect(
        [this, id = method.id] { engine::spawn(setDefault(id), alive_, "default card"); });
    menu->append(*makeDefault);
  }
  auto* removeItem = Gtk::make_managed<Gtk::MenuItem>(t.billingRemoveCard());
  removeItem->set_name("billing.payment_method." + method.id + ".remove");
  // The danger colour goes on the label inside the item; if the child is not a label, the item
  // merely stays uncoloured.
  if (auto* label = dynamic_cast<Gtk::Label*>(removeItem->get_child())) {
    label->get_style_context()->add_class(std::string(theme::css::kDangerText));
  }
  removeItem->signal_activate().connect([this, id = method.id, last4 = method.last4] {
    engine::spawn(remove(id, last4), alive_, "remove card");
  });
  menu->append(*removeItem);
  // The menu is a popup outside the row's widget tree, so the show_all of the section does not
  // reach its items.
  menu->show_all();
  more->set_popup(*menu);
  return row;
}

// Swaps the row's menu button for its spinner and back. The row keeps no pointers to the two, so
// the method walks the widget tree below it and recognises them by type, and the spinner also by
// name.
void BillingScreen::setRowBusy(Gtk::Widget* row, bool busy) {
  for (Gtk::Widget* found : {row}) {
    auto* container = dynamic_cast<Gtk::Container*>(found);
    // Also covers a null row, since dynamic_cast of a null pointer gives null.
    if (!container) continue;
    // A stack of widgets still to visit replaces recursion; the order of the visits does not
    // matter, as each widget is handled on its own.
    std::vector<Gtk::Widget*> stack{container};
    while (!stack.empty()) {
      Gtk::Widget* at = stack.back();
      stack.pop_back();
      // The name test leaves alone a spinner that some other part of the row might contain.
      if (auto* spinner = dynamic_cast<Gtk::Spinner*>(at);
          spinner && spinner->get_name() == std::string(kBusyRow)) {
        spinner->set_visible(busy);
        if (busy)
          spinner->start();
        else
          spinner->stop();
      } else if (auto* menu = dynamic_cast<Gtk::MenuButton*>(at)) {
        menu->set_visible(!busy);
      }
      if (auto* inner = dynamic_cast<Gtk::Container*>(at)) {
        for (Gtk::Widget* child : inner->get_children()) stack.push_back(child);
      }
    }
  }
}

engine::Task<void> BillingScreen::setDefault(std::string id) {
  engine::Task<bool> choosing = notifier().makeDefault(std::move(id));
  // settle hands a failure back as an outcome instead of throwing, so it can be shown here. A
  // result of false without a failure brings no message.
  const engine::JobOutcome<bool> chosen = co_await engine::settle(std::move(choosing));
  if (chosen.failed())
    widgets::warnAndShowApiError(*this, *texts_, chosen.error(), "Setting the default card failed", kBilling);
}

// Asks first and calls the notifier only after a yes. The last four digits serve the question's
// text alone; the id decides which card goes. Both are copies, so they survive the wait for the
// dialog even if the row is rebuilt meanwhile.
engine::Task<void> BillingScreen::remove(std::string id, std::string last4) {
  const AppLocalizations& t = *texts_;
  engine::Task<bool> asking =
      widgets::showAppConfirmDialog(widgets::ModalContext{context_.router().rootNavigator(), texts_, *this},
                                    {.title = t.billingRemoveCardDialogTitle(),
                                     .message = t.billingRemoveCardDialogBody(last4),
                                     .confirmLabel = t.billingRemoveCard(),
                                     .destructive = true});
  // The await binds tighter than the negation: the dialog's answer is awaited, then negated, and a
  // no ends the method before anything is sent.
  if (!co_await std::move(asking)) co_return;
  engine::Task<bool> detaching = notifier().removeCard(std::move(id));
  const engine::JobOutcome<bool> detached = co_await engine::settle(std::move(detaching));
  if (detached.failed())
    widgets::warnAndShowApiError(*this, t, detached.error(), "Removing a card failed", kBilling);
}

Gtk::Widget* BillingScreen::addCardButton(bool primary, bool enabled) {
  auto* button = Gtk::make_managed<widgets::BusyButton>(
      texts_->billingAddPaymentMethod(), primary ? theme::css::kFilledButton : theme::css::kOutlinedButton,
      widgets::BusyButtonOptions{.spinnerSize = 16,
                                 .leadingIcon = widgets::makeGlyph(widgets::Glyph::creditCard, 16)});
  button->set_halign(primary ? Gtk::ALIGN_FILL : Gtk::ALIGN_START);
  widgets::setAutomationId(*button, "billing.payment_methods.add");
  // The button and its enabled flag are remembered so that markAddBusy can update the button in
  // place. The section shows one add button at a time, and the latest one built replaces the
  // pointer.
  addButton_ = button;
  addEnabled_ = enabled;
  // The current state is applied at once, so a button rebuilt in the middle of a card setup comes
  // up busy and cannot start a second one.
  button->setBusy(state_.addingCard);
  button->set_sensitive(enabled && !state_.addingCard);
  button->signal_clicked().connect([this] { engine::spawn(addCard(), alive_, "card setup"); });
  return button;
}

void BillingScreen::markAddBusy() {
  // There is no button while the error view is shown or before the first section is built.
  if (!addButton_) return;
  addButton_->setBusy(state_.addingCard);
  // While the cards load the button is shown but takes no press.
  addButton_->set_sensitive(addEnabled_ && !state_.addingCard);
}

// Tells three endings apart: a failure shows the API error, false shows that the page could not be
// opened, and true or an empty optional shows nothing. The comparison with false does this without
// a separate test, because an empty optional is not equal to false.
engine::Task<void> BillingScreen::addCard() {
  engine::Task<std::optional<bool>> opening = notifier().addCard(std::string(routes::profileTab(1)));
  const engine::JobOutcome<std::optional<bool>> opened = co_await engine::settle(std::move(opening));
  if (opened.failed()) {
    widgets::warnAndShowApiError(*this, *texts_, opened.error(), "The card setup page failed", kBilling);
  } else if (opened.value() == false) {
    widgets::AppNotificationOverlay::show(*this, texts_->billingOpenCardSetupFailed(), true);
  }
}

void BillingScreen::showInvoices(const engine::AsyncValue<std::vector<StripeInvoice>>& value) {
  // Unlike the cards, the invoices have no busy marks, so there are no stored pointers to reset
  // and nothing to reapply after the rebuild.
  widgets::clear(invoices_);
  const AppLocalizations& t = *texts_;
  Gtk::Widget* view = widgets::recoverableWhen<std::vector<StripeInvoice>>(
      value,
      {.data = [this](const std::vector<StripeInvoice>& invoices) -> Gtk::Widget* {
         if (invoices.empty()) return emptyLine(texts_->billingNoInvoices());
         std::vector<Gtk::Widget*> rows;
         for (const StripeInvoice& invoice : invoices) rows.push_back(invoiceRow(invoice));
         return Gtk::make_managed<widgets::AppGroupedCard>(rows, 16);
       },
       .loading =
           [] {
             return Gtk::make_managed<widgets::AppCard>(*Gtk::make_managed<widgets::ListRowSkeleton>(2));
           },
       .retry = [this] { ref_.invalidate(stripeInvoicesProvider); },
       .errorTitle = t.billingInvoicesLoadFailed()},
      t);
  invoices_.pack_start(*view, Gtk::PACK_SHRINK);
  invoices_.show_all();
}

Gtk::Widget* BillingScreen::invoiceRow(const StripeInvoice& invoice) {
  const AppLocalizations& t = *texts_;
  const std::optional<std::string> link = invoiceLink(invoice);
  const std::optional<std::string> status = invoiceStatusLabel(invoice.status, t);
  // Trimmed first, so a number made of blanks counts as missing and does not leave a dangling
  // separator in the subtitle.
  const std::string number = utils::trimmedCopy(invoice.number);
  // Status and number are joined when both are known, and either stands alone when the other is
  // missing. With neither, the subtitle stays empty and the row shows just its date and amount.
  std::optional<std::string> subtitle;
  if (status && !number.empty()) {
    subtitle = t.profileNumbersStatusPair(*status, number);
  } else if (status) {
    subtitle = status;
  } else if (!number.empty()) {
    subtitle = number;
  }
  auto* trailing = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  // The figure is the amount paid, whatever the status, so an open invoice on which nothing has
  // been paid shows zero.
  auto* amount = Gtk::make_managed<Gtk::Label>(
      formatMinorAmount(invoice.amountPaid, invoice.currency, texts_->localeName()));
  Pango::AttrList figures;
  // The OpenType feature "tnum" gives all digits the same width, so the amounts line up from row
  // to row. No range is set, so it covers the whole text.
  Pango::Attribute tabular = Pango::Attribute::create_attr_font_features("tnum 1");
  figures.insert(tabular);
  amount->set_attributes(figures);
  amount->get_style_context()->add_class(std::string(theme::css::kTextPrimary));
  theme::applyTextRole(*amount, theme::TextRole::bodyLarge);
  trailing->pack_start(*amount, Gtk::PACK_SHRINK);
  if (link) {
    Gtk::Image* external = widgets::makeGlyph(widgets::Glyph::arrowSquareOut, 16);
    external->get_style_context()->add_class(std::string(theme::css::kTextSecondary));
    // The arrow is a visual hint; a screen reader would gain nothing from a separate image in the
    // row.
    widgets::hideFromAssistiveTechnology(*external);
    trailing->pack_start(*external, Gtk::PACK_SHRINK);
  }
  widgets::AppListTileOptions options{
      .leading = widgets::makeGlyph(widgets::Glyph::note, 22),
      .title = i18n::formatShortDateWithYear(std::chrono::system_clock::time_point(invoice.created),
                                             texts_->localeName()),
      .subtitle = subtitle,
      .trailing = trailing};
  // The same condition governs the arrow and the tap, so a row without a link neither looks nor
  // acts like one that opens a page.
  if (link) {
    options.external = true;
    // The handler keeps its own copy of the link, as the optional is a local of this method.
    options.onTap = [this, page = *link] { engine::spawn(openInvoice(page), alive_, "invoice"); };
  }
  auto* row = Gtk::make_managed<widgets::AppListTile>(t, std::move(options));
  // The rows share this one id, while card rows carry their own; a test has to pick an invoice by
  // position or content.
  widgets::setAutomationId(*row, "billing.invoice");
  return row;
}

engine::Task<void> BillingScreen::openInvoice(std::string link) {
  engine::Task<bool> opening = notifier().openPage(std::move(link));
  // False means the page did not open and gives a message. There is no settle here, so an
  // exception from openPage passes on to engine::spawn.
  if (!co_await std::move(opening)) {
    widgets::AppNotificationOverlay::show(*this, texts_->billingOpenInvoiceFailed(), true);
  }
}

}  // namespace velmora::billing
