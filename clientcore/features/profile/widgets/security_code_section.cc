/*
 * Builds the security card of a profile and rebuilds it from scratch whenever something it depends
 * on changes. The watched status, the code helper code_, the reveal button and a midnight timer
 * all go through renderSoon(), which queues a render(). That method empties the box and picks a
 * card from status_: custom password, daily code, error with a code below it, or skeleton. The set
 * and delete actions run as coroutines that leave the card alone; it changes once the watched
 * status does. What must outlive a rebuild, such as whether the digits are hidden, is held in
 * members, not in widgets.
 */
#include "clientcore/features/profile/widgets/security_code_section.h"

#include <glibmm/main.h>
#include <gtkmm/label.h>

#include <chrono>

#include "clientcore/core/i18n/date_format_helpers.h"
#include "clientcore/core/models/visuals/app_icon_tone.h"
#include "clientcore/core/providers/account_providers.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/theme/text_styles.h"
#include "clientcore/core/views/api_error_notifications.h"
#include "clientcore/core/views/domain_view_parts.h"
#include "clientcore/core/views/recovery_error_view.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/notification_host.h"
#include "clientcore/core/widgets/settings_placeholders.h"
#include "clientcore/core/widgets/text_label.h"
#include "clientcore/core/widgets/widget_css.h"
#include "clientcore/features/profile/state/daily_code_service.h"
#include "clientcore/features/profile/state/daily_code_sync.h"
#include "clientcore/features/profile/state/profile_edits_notifier.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/state/view/watch_widget.h"

namespace velmora::profile {

namespace {

using widgets::Glyph;

// A string and not a char, because the bullet takes three bytes in UTF-8.
constexpr std::string_view kHiddenDigit = "•";

Gtk::Label* text(const std::string& value, std::string_view colour, theme::TextRole role) {
  return widgets::makeTextLabel(value, {.role = role, .colour = colour, .wrap = widgets::LabelWrap::words});
}

Gtk::Button* button(const std::string& label, std::string_view style, const std::string& id) {
  auto* made = Gtk::make_managed<Gtk::Button>(label);
  made->get_style_context()->add_class(std::string(style));
  widgets::setAutomationId(*made, id);
  return made;
}

// One bordered box per character, equal widths, in tabular figures.
Gtk::Widget* digitRow(const std::string& code, bool hidden) {
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  row->set_homogeneous(true);
  // A code reads from left to right in every language.
  row->set_direction(Gtk::TEXT_DIR_LTR);
  // Walking a Glib::ustring yields whole code points, so a multi-byte character gets one box
  // instead of one per byte. An empty code gives an empty row.
  const Glib::ustring characters(code);
  for (gunichar c : characters) {
    // The number of boxes depends on the code alone: "482913" gives six boxes, with digits or with
    // bullets, so revealing the code does not change the layout.
    auto* digit =
        Gtk::make_managed<Gtk::Label>(hidden ? std::string(kHiddenDigit) : Glib::ustring(1, c).raw());
    digit->get_style_context()->add_class(std::string(theme::kTabularClass));
    theme::applyTextRole(*digit, theme::TextRole::headlineSmall);
    row->pack_start(
        *Gtk::make_managed<widgets::AppCard>(
            *digit,
            widgets::AppCardOptions{.padding = widgets::Insets::symmetric(4, 10),
                                    .radius = 10,
                                    .border = widgets::CardBorder{.color = widgets::ThemeColor::role(
                                                                      &theme::AppColors::textTertiary)}}),
        Gtk::PACK_EXPAND_WIDGET);
  }
  return row;
}

// Puts a space between the characters for the accessible name, so that "482913" becomes "4 8 2 9 1
// 3" and is not taken for one large number.
std::string spacedCharacters(const std::string& code) {
  std::string out;
  for (gunichar c : Glib::ustring(code)) {
    // The space goes before each character except the first, so none is left at the end.
    if (!out.empty()) out += ' ';
    out += Glib::ustring(1, c).raw();
  }
  return out;
}

}  // namespace

// The container and the router are kept by reference, so both must outlive the section. code_ gets
// two callbacks: one asks the sync notifier for the code that fits a status, the other queues a
// render when code_ has news.
SecurityCodeSection::SecurityCodeSection(std::shared_ptr<const AppLocalizations> texts,
                                         engine::ProviderContainer& container, engine::Router& router,
                                         SetPasswordSheet openSetPasswordSheet)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12),
      texts_(std::move(texts)),
      container_(container),
      router_(router),
      ref_(container),
      openSetPasswordSheet_(std::move(openSetPasswordSheet)),
      status_(engine::AsyncValue<SecurityCodeStatus>::loading()),
      code_(
          [&container](std::optional<SecurityCodeStatus> status) {
            return container.read(dailyCodeSyncProvider.notifier()).codeFor(std::move(status));
          },
          [this] { renderSoon(); }) {
  widgets::setAutomationId(*this, "profile.security-code");
  // The handler only stores the value and queues the drawing. render() reads status_ afresh, so it
  // draws the latest value even if several arrived before it ran.
  engine::watchWidget(ref_, securityCodeStatusProvider, GTK_WIDGET(gobj()),
                      [this](const engine::AsyncValue<SecurityCodeStatus>& value) {
                        status_ = value;
                        renderSoon();
                      });
  scheduleMidnight();
  // The first render is direct, so the section has content as soon as it is constructed. status_
  // starts as loading, which gives the skeleton until a value is stored.
  render();
  show_all();
}

// The timer callback holds a plain this pointer, so it has to be disconnected before the object
// goes away.
SecurityCodeSection::~SecurityCodeSection() { midnight_.disconnect(); }

// Queued and not immediate because callers may be inside a signal of a widget that render() is
// about to remove, as the reveal button is during its own click.
void SecurityCodeSection::renderSoon() { queuedRender_.request(); }

void SecurityCodeSection::scheduleMidnight() {
  // The code changes at midnight UTC: the card is built again then, which starts the new day's code.
  using namespace std::chrono;
  // The system clock counts from a midnight in UTC, so cutting the time to whole days gives the
  // start of the current UTC day, whatever the local time zone is.
  const auto now = system_clock::now();
  const auto next = time_point_cast<days>(now) + days(1);
  // The cast drops the fraction of a second, and the added second makes up for it, so the timer
  // does not fire before midnight. At 23:59:58.4 UTC, 1.6 s remain; that is cut to 1 and raised to
  // 2, which lands at 00:00:00.4.
  const auto wait = duration_cast<seconds>(next - now) + seconds(1);
  midnight_ = Glib::signal_timeout().connect_seconds(
      [this] {
        renderSoon();
        // Sets up the next day's timer and stores its connection in midnight_. Returning false
        // then ends only the timer that has just fired.
        scheduleMidnight();
        return false;
      },
      static_cast<unsigned>(wait.count()));
}

Gtk::Widget* SecurityCodeSection::card(Gtk::Widget& content) {
  return Gtk::make_managed<widgets::AppCard>(
      content, widgets::AppCardOptions{.padding = widgets::Insets::all(16), .radius = 16});
}

// Adds a palette subscription on each call, so it belongs inside a render(), which has emptied
// palettes_ beforehand. The skeleton does without this row.
Gtk::Widget* SecurityCodeSection::titleRow(const std::string& title) {
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  Gtk::Image* icon = widgets::makeGlyph(Glyph::shieldCheck, 20);
  const widgets::ThemeColor green = widgets::ThemeColor::tone(AppIconTone::green);
  // The callback keeps a raw pointer to the icon, so the subscription must be dropped before the
  // icon is destroyed. It sets the colour again for each palette it is given, because the green
  // tone resolves differently by colours and brightness.
  palettes_.push_back(widgets::followPalette(
      *icon, [icon, green](const theme::AppColors& colors, theme::Brightness brightness) {
        widgets::setWidgetCss(*icon, "color: " + green.resolve(colors, brightness).css() + ";");
      }));
  row->pack_start(*icon, Gtk::PACK_SHRINK);
  Gtk::Label* label = text(title, theme::css::kTextPrimary, theme::TextRole::titleMedium);
  widgets::markHeading(*label);
  row->pack_start(*label, Gtk::PACK_EXPAND_WIDGET);
  return row;
}

// Rebuilds the whole section from status_, code_ and hidden_. It keeps no widget from the previous
// pass, so pointers to child widgets must not be stored across renders.
void SecurityCodeSection::render() {
  // This pass already draws the current state, so a render still waiting in the queue would only
  // repeat it.
  queuedRender_.cancel();
  // The subscriptions go before the widgets, because their callbacks point at icons that the next
  // line removes.
  palettes_.clear();
  widgets::clear(*this);
  const AppLocalizations& t = *texts_;
  const auto now = std::chrono::system_clock::now();
  // A status can hold an earlier value together with an error. The second test sends that case to
  // the error branch, so an old value is not shown as if it were current.
  if (const SecurityCodeStatus* status = status_.valueOrNull(); status && !status_.hasError()) {
    if (profile::showsCustomPasswordCard(*status)) {
      pack_start(*customPasswordCard(*status), Gtk::PACK_SHRINK);
    } else {
      // The request comes before the card, because dailyCodeCard() reads the code, the failure
      // flag and the generation from code_. A result that arrives later brings another render
      // through the callback given in the constructor.
      code_.request(*status, now);
      pack_start(*dailyCodeCard(*status, true), Gtk::PACK_SHRINK);
    }
  } else if (status_.hasError()) {
    // Retry only invalidates the provider. The new loading, value or error state comes back
    // through the watch, which draws the section again.
    pack_start(*Gtk::make_managed<widgets::RecoveryErrorView>(
                   status_.error(), [this] { container_.invalidate(securityCodeStatusProvider); }, t,
                   widgets::RecoveryErrorOptions{.errorTitle = t.profileSecurityStatusUnknown()}),
               Gtk::PACK_SHRINK);
    // With no readable status the code is requested for an empty one, so the user still has
    // something to say on a call.
    code_.request(std::nullopt, now);
    pack_start(*dailyCodeCard(std::nullopt, false), Gtk::PACK_SHRINK);
  } else {
    // Nothing is known about the password yet, so the skeleton leaves room for the set button but
    // not for an expiry warning.
    pack_start(*skeletonCard(true, false), Gtk::PACK_SHRINK);
  }
  show_all();
}

// Shows one of two things: the skeleton while code_ has neither a code nor a failure, or the full
// card. After a failure the full card is drawn with dashes in place of digits.
Gtk::Widget* SecurityCodeSection::dailyCodeCard(const std::optional<SecurityCodeStatus>& status,
                                                bool canSetPassword) {
  const bool warning = profile::showsExpiredPasswordWarning(status);
  // A caller's true counts only if a sheet was supplied; otherwise the button would have nothing
  // to open.
  canSetPassword = canSetPassword && static_cast<bool>(openSetPasswordSheet_);
  if (!code_.code() && !code_.failed()) return skeletonCard(canSetPassword, warning);
  // Every new code starts hidden.
  if (shownGeneration_ != code_.generation()) {
    shownGeneration_ = code_.generation();
    hidden_ = true;
  }
  const AppLocalizations& t = *texts_;
  // Six dashes stand in when the request failed, giving the same six boxes as the skeleton.
  const std::string code = code_.code().value_or("------");
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  if (warning) {
    auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    Gtk::Image* icon = widgets::makeGlyph(Glyph::warning, 18);
    icon->get_style_context()->add_class(std::string(theme::css::kWarningText));
    box->set_valign(Gtk::ALIGN_CENTER);
    box->pack_start(*icon, Gtk::PACK_SHRINK);
    box->pack_start(*text(t.profileProfilescreenYourCustomPasswordHasExpired(), theme::css::kTextPrimary,
                          theme::TextRole::bodyMedium),
                    Gtk::PACK_EXPAND_WIDGET);
    auto* tinted = Gtk::make_managed<widgets::AppCard>(
        *box, widgets::AppCardOptions{.padding = widgets::Insets::all(12),
                                      .radius = 12,
                                      .color = widgets::ThemeColor::role(&theme::AppColors::warningWash),
                                      .border = widgets::CardBorder{.width = 0}});
    widgets::setAutomationId(*tinted, "profile.security-code.expired");
    content->pack_start(*tinted, Gtk::PACK_SHRINK);
  }
  content->pack_start(*titleRow(t.profileDailyCodeTitle()), Gtk::PACK_SHRINK);
  content->pack_start(*text(t.profileProfilescreenSpeakThisCodeWhenCallingFrom(), theme::css::kTextSecondary,
                            theme::TextRole::bodyMedium),
                      Gtk::PACK_SHRINK);
  Gtk::Widget* digits = digitRow(code, hidden_);
  widgets::setAutomationId(*digits, "profile.security-code.digits");
  // The accessible name follows hidden_ as well. While the digits are covered it must not contain
  // the code, or a screen reader would speak what the screen hides.
  widgets::setAccessibleName(*digits, hidden_ ? t.profileDailyCodeHiddenSemantics()
                                              : t.profileDailyCodeSemantics(spacedCharacters(code)));
  content->pack_start(*digits, Gtk::PACK_SHRINK);

  auto* footer = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  footer->pack_start(*text(t.profileProfilescreenCodeChangesDailyAtMidnightUt(), theme::css::kTextSecondary,
                           theme::TextRole::bodySmall),
                     Gtk::PACK_EXPAND_WIDGET);
  Gtk::Button* reveal = button("", theme::css::kTextButton, "profile.security-code.reveal");
  widgets::setGlyphAndLabel(*reveal, hidden_ ? Glyph::eye : Glyph::eyeSlash, 18,
                            hidden_ ? t.profileTapToReveal() : t.profileTapToHide());
  // Only the flag changes here; the digits, the accessible name and the button's own label all
  // follow from it in the next render.
  reveal->signal_clicked().connect([this] {
    hidden_ = !hidden_;
    renderSoon();
  });
  footer->pack_start(*reveal, Gtk::PACK_SHRINK);
  content->pack_start(*footer, Gtk::PACK_SHRINK);

  if (canSetPassword) {
    Gtk::Button* set = button(t.profileProfilescreenSetCustomPassword(), theme::css::kOutlinedButton,
                              "profile.security-code.set-password");
    // The task is started with alive_, the token that ties it to this section, since the coroutine
    // uses members after it has waited for the sheet.
    set->signal_clicked().connect([this] { engine::spawn(setPassword(), alive_, "set custom password"); });
    content->pack_start(*set, Gtk::PACK_SHRINK);
  }
  return card(*content);
}

// Repeats the layout of dailyCodeCard() with placeholders built from the same texts and text
// roles, so the card keeps about the same size when the code arrives. A row added to one of the
// two should be added to the other.
Gtk::Widget* SecurityCodeSection::skeletonCard(bool canSetPassword, bool expiredWarning) {
  const AppLocalizations& t = *texts_;
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  if (expiredWarning) {
    content->pack_start(
        *Gtk::make_managed<widgets::PlaceholderParagraph>(
            t.profileProfilescreenYourCustomPasswordHasExpired(), theme::TextRole::bodyMedium),
        Gtk::PACK_SHRINK);
  }
  content->pack_start(*Gtk::make_managed<widgets::PlaceholderParagraph>(t.profileDailyCodeTitle(),
                                                                        theme::TextRole::titleMedium),
                      Gtk::PACK_SHRINK);
  content->pack_start(*Gtk::make_managed<widgets::PlaceholderParagraph>(
                          t.profileProfilescreenSpeakThisCodeWhenCallingFrom(), theme::TextRole::bodyMedium),
                      Gtk::PACK_SHRINK);
  // The row is built hidden, so the dashes only set the number of boxes and are not drawn.
  content->pack_start(*Gtk::make_managed<widgets::PlaceholderSlot>(*digitRow("------", true), 10),
                      Gtk::PACK_SHRINK);
  auto* footer = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  footer->pack_start(*Gtk::make_managed<widgets::PlaceholderParagraph>(
                         t.profileProfilescreenCodeChangesDailyAtMidnightUt(), theme::TextRole::bodySmall),
                     Gtk::PACK_EXPAND_WIDGET);
  // The placeholder buttons have ids of their own, so an automation lookup for the real button
  // does not find this insensitive one.
  Gtk::Button* reveal = button("", theme::css::kTextButton, "profile.security-code.reveal.placeholder");
  widgets::setGlyphAndLabel(*reveal, Glyph::eye, 18, t.profileTapToReveal());
  reveal->set_sensitive(false);
  footer->pack_start(*Gtk::make_managed<widgets::PlaceholderSlot>(*reveal, 8), Gtk::PACK_SHRINK);
  content->pack_start(*footer, Gtk::PACK_SHRINK);
  // The sheet is tested again here because render() calls this method directly with true, without
  // passing through the check in dailyCodeCard().
  if (canSetPassword && openSetPasswordSheet_) {
    Gtk::Button* set = button(t.profileProfilescreenSetCustomPassword(), theme::css::kOutlinedButton,
                              "profile.security-code.set-password.placeholder");
    set->set_sensitive(false);
    content->pack_start(*Gtk::make_managed<widgets::PlaceholderSlot>(*set, 12), Gtk::PACK_SHRINK);
  }
  auto* shimmer = Gtk::make_managed<widgets::SettingsPlaceholder>(*content);
  // The placeholder texts are real sentences, so without this a screen reader would read out a
  // card that has not loaded.
  widgets::hideFromAssistiveTechnology(*shimmer);
  widgets::setAutomationId(*shimmer, "profile.security-code.loading");
  return card(*shimmer);
}

Gtk::Widget* SecurityCodeSection::customPasswordCard(const SecurityCodeStatus& status) {
  const AppLocalizations& t = *texts_;
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  content->pack_start(*titleRow(t.profileCustomPasswordTitle()), Gtk::PACK_SHRINK);
  content->pack_start(*text(t.profileProfilescreenYourCustomPasswordIsSetForSe(), theme::css::kTextSecondary,
                            theme::TextRole::bodyMedium),
                      Gtk::PACK_SHRINK);
  // Zero days means no expiry, and this text stands. Any other number needs the date from the
  // status: with 30 days and a date the line names that date, with 30 days and no date it says
  // unknown.
  std::string expiry = t.profileCustomPasswordNeverExpires();
  if (status.expirationDays != 0) {
    const std::string date =
        status.customPasswordExpiresAt
            ? i18n::formatShortDateWithYear(std::chrono::time_point_cast<std::chrono::system_clock::duration>(
                                                *status.customPasswordExpiresAt),
                                            i18n::localeTagOf(widgets::formatScopeOf(t)))
            : t.commonUnknown();
    expiry = t.profileCustomPasswordExpires(date);
  }
  Gtk::Label* expires = text(expiry, theme::css::kTextSecondary, theme::TextRole::bodySmall);
  widgets::setAutomationId(*expires, "profile.custom-password.expires");
  content->pack_start(*expires, Gtk::PACK_SHRINK);

  auto* actions = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  if (openSetPasswordSheet_) {
    Gtk::Button* change = button(t.profileCustomPasswordChangeAction(), theme::css::kOutlinedButton,
                                 "profile.custom-password.change");
    change->signal_clicked().connect(
        [this] { engine::spawn(setPassword(), alive_, "change custom password"); });
    actions->pack_start(*change, Gtk::PACK_SHRINK);
  }
  Gtk::Button* remove = button(t.profileCustomPasswordDeleteAction(), theme::css::kTextButton,
                               "profile.custom-password.delete");
  // The danger colour goes on the label inside the button, and the test covers a button without a
  // child.
  if (Gtk::Widget* label = remove->get_child())
    label->get_style_context()->add_class(std::string(theme::css::kDangerText));
  remove->signal_clicked().connect(
      [this] { engine::spawn(deletePassword(), alive_, "delete custom password"); });
  actions->pack_start(*remove, Gtk::PACK_SHRINK);
  content->pack_start(*actions, Gtk::PACK_SHRINK);
  Gtk::Widget* framed = card(*content);
  widgets::setAutomationId(*framed, "profile.custom-password");
  return framed;
}

// Serves both the set and the change button. A sheet that answers false ends without a message.
engine::Task<void> SecurityCodeSection::setPassword() {
  if (!openSetPasswordSheet_) co_return;
  engine::Task<bool> sheet = openSetPasswordSheet_();
  const bool saved = co_await std::move(sheet);
  if (saved)
    widgets::AppNotificationOverlay::show(*this, texts_->profileProfilescreenCustomPasswordSetSuccessfull());
}

// Runs in three steps: ask, delete, report. The texts are held by the section through texts_, so
// the reference t stays usable across the waits as long as the section lives.
engine::Task<void> SecurityCodeSection::deletePassword() {
  const AppLocalizations& t = *texts_;
  const widgets::ModalContext modal{router_.rootNavigator(), texts_, *this};
  engine::Task<bool> asking =
      widgets::showAppConfirmDialog(modal, {.title = t.profileCustomPasswordDeleteTitle(),
                                            .message = t.profileCustomPasswordDeleteBody(),
                                            .confirmLabel = t.profileCustomPasswordDeleteAction(),
                                            .destructive = true});
  // Anything but a confirmation ends here, before a request is made.
  if (!co_await std::move(asking)) co_return;
  engine::Task<void> deleting = container_.read(profileEditsProvider.notifier()).deleteCustomPassword();
  // settle() hands a failure back as an outcome, so it can be shown as a notification. The
  // custom-password card then stays, and the user can try again.
  const engine::JobOutcome<void> done = co_await engine::settle(std::move(deleting));
  if (done.failed()) {
    widgets::showApiErrorNotification(*this, t, done.error());
    co_return;
  }
  widgets::AppNotificationOverlay::show(*this, t.profileCustomPasswordDeletedSuccess());
}

}  // namespace velmora::profile
