/*
 * Draws the dialer and turns key, click and paste input into one stored number. Each edit goes
 * through the dial rules in keypad:: and ends in numberChanged(), which redraws the number and
 * restarts the price lookup. Provider watches set up in the constructor call the same render
 * methods when caller ids, contacts, subscriptions or the rate change. The caller id is settled
 * separately: renderCallerId() queues loadPreferred(), whose result decides what call() may dial
 * with. Clipboard and idle callbacks test alive_ first, because the view may be gone when they
 * run.
 */
#include "clientcore/features/phone/widgets/keypad_view.h"

#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/clipboard.h>
#include <gtkmm/gesturelongpress.h>
#include <gtkmm/spinner.h>

#include <chrono>
#include <cmath>
#include <utility>

#include "clientcore/core/auth/caller_id_preferences.h"
#include "clientcore/core/calls/voip_service.h"
#include "clientcore/core/contacts/contacts_cache_service.h"
#include "clientcore/core/i18n/phone_number_service.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/models/calls/call_quote.h"
#include "clientcore/core/platform/platform_service_providers.h"
#include "clientcore/core/providers/ai_numbers_cache.h"
#include "clientcore/core/providers/billing_providers.h"
#include "clientcore/core/providers/caller_id_choice.h"
#include "clientcore/core/providers/numbers_providers.h"
#include "clientcore/core/providers/wall_clock_provider.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/views/call_quote_preview.h"
#include "clientcore/core/views/recovery_error_view.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/notification_host.h"
#include "clientcore/core/widgets/phone_number_text.h"
#include "clientcore/core/widgets/skeletons/screen_skeletons.h"
#include "clientcore/core/widgets/text_label.h"
#include "clientcore/core/widgets/widget_css.h"
#include "clientcore/features/phone/state/keypad_notifier.h"
#include "clientcore/features/phone/state/keypad_rules.h"
#include "clientcore/features/phone/state/keypad_suggestions.h"
#include "clientcore/features/phone/widgets/paste_area.h"
#include "engine/async/errors.h"
#include "engine/async/spawn.h"
#include "engine/state/view/watch_widget.h"

namespace velmora::phone {
namespace {

constexpr const char* kLog = "KeypadView";
constexpr int kKeyDiameter = 58;

// The number's spaces as no-break spaces: a narrow card wraps before the number, never inside it.
std::string unbroken(std::string_view number) {
  // Going byte by byte works for UTF-8, as an ASCII space can't occur inside a multi-byte
  // character. "+1 555" grows from 6 bytes to 7, since U+00A0 takes two.
  std::string out;
  for (const char c : number) {
    if (c == ' ') {
      out += "\u00A0";
    } else {
      out += c;
    }
  }
  return out;
}

// key() takes these as std::string, so none may be null. An empty string means that the key has no
// small caption or no long-press character.
struct KeySpec {
  const char* label;
  const char* sub;
  const char* longPress;
};
// Listed row by row, since buildGrid() derives the cell from the index: "0" is entry 10, so it
// lands in column 10 % 3 = 1 of row 10 / 3 = 3.
constexpr KeySpec kKeys[12] = {{"1", "", ""},     {"2", "ABC", ""}, {"3", "DEF", ""},  {"4", "GHI", ""},
                               {"5", "JKL", ""},  {"6", "MNO", ""}, {"7", "PQRS", ""}, {"8", "TUV", ""},
                               {"9", "WXYZ", ""}, {"*", "", ","},   {"0", "+", "+"},   {"#", "", ";"}};

// The radius is far more than half the diameter, so equal minimum sides come out as a circle. The
// text in fill is appended to the declarations and must be valid CSS itself; the delete key passes
// an empty string.
void round(Gtk::Widget& widget, int diameter, const std::string& fill) {
  widgets::setWidgetCss(widget, "border-radius: 9999px; min-width: " + std::to_string(diameter) +
                                    "px; min-height: " + std::to_string(diameter) + "px; padding: 0;" + fill);
}

Gtk::Label* label(const std::string& text, theme::TextRole role, std::string_view colour = {}) {
  return widgets::makeTextLabel(
      text, {.role = role, .colour = colour, .wrap = widgets::LabelWrap::none, .xalign = std::nullopt});
}

}  // namespace

// region_ reads texts_ and not the parameter, which has been moved from by then. This relies on
// texts_ being declared before region_, as members are initialised in declaration order. The
// display and the grid are built before the watches are set, so a callback finds the widgets it
// draws into.
KeypadView::KeypadView(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                       engine::ProviderContainer& container)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 8),
      texts_(std::move(texts)),
      context_(std::move(context)),
      container_(container),
      ref_(container),
      region_(PhoneNumberService::defaultRegion(texts_->localeName())) {
  widgets::setAutomationId(*this, "keypad");
  // A Gtk::Box takes no focus by default; without this, grab_focus() in focusKeypad() would have
  // no effect.
  set_can_focus(true);
  set_halign(Gtk::ALIGN_CENTER);
  set_valign(Gtk::ALIGN_CENTER);
  // Three keys, the grid's two 12 px column gaps and the display's two 24 px margins: 3 * 58 + 24
  // + 48 = 246. The cap of 400 matters only for a diameter of 110 or more.
  set_size_request(std::min(400, 3 * kKeyDiameter + 24 + 48), -1);
  add_events(Gdk::KEY_PRESS_MASK | Gdk::BUTTON_PRESS_MASK);
  // Returning false lets the press travel on to other handlers, and the last argument connects
  // this one ahead of the default handler.
  signal_button_press_event().connect(
      [this](GdkEventButton*) {
        focusKeypad();
        return false;
      },
      false);

  pack_start(callerId_, Gtk::PACK_SHRINK);
  estimate_.set_size_request(-1, 36);
  pack_start(estimate_, Gtk::PACK_SHRINK);

  buildDisplay();
  buildGrid();

  // The list decides the caller-id card and also whether a call may start, which renderNumber()
  // shows on the call key.
  engine::watchWidget(ref_, registeredNumbersProvider, GTK_WIDGET(gobj()),
                      [this](const engine::AsyncValue<RegisteredNumbersData>&) {
                        renderCallerId();
                        renderNumber();
                      });
  // Subscriptions decide whether a rate has to be fetched at all, so a change restarts the lookup
  // instead of merely redrawing the line.
  engine::watchWidget(ref_, subscriptionsProvider, GTK_WIDGET(gobj()),
                      [this](const engine::AsyncValue<SubscriptionsData>&) { updateRate(); });
  engine::watchWidget(ref_, contactsCacheProvider, GTK_WIDGET(gobj()),
                      [this](const ContactsCacheState&) { renderNumber(); });
  // The notifier's state carries the rate, so this watch is how the result of loadRate() reaches
  // the screen.
  engine::watchWidget(ref_, keypadProvider, GTK_WIDGET(gobj()),
                      [this](const KeypadState&) { renderEstimate(); });
  show_all();
  renderNumber();
  // focusKeypad() ignores an unmapped view, so the focus is taken whenever the keypad appears and
  // not while it is being built.
  signal_map().connect([this] { focusKeypad(); });
}

// The number as typed and what it matches, which offers "Paste".
void KeypadView::buildDisplay() {
  auto* display = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  display->set_margin_start(24);
  display->set_margin_end(24);
  display->set_margin_top(4);
  // Cutting at the start keeps the digits typed last in view. The left-to-right direction keeps
  // "+" in front in right-to-left languages, and the minimum heights here and on detail_ hold the
  // grid in place while either line is empty.
  numberLine_.set_ellipsize(Pango::ELLIPSIZE_START);
  numberLine_.set_direction(Gtk::TEXT_DIR_LTR);
  numberLine_.set_size_request(-1, 40);
  widgets::setAutomationId(numberLine_, "keypad.number");
  detail_.set_size_request(-1, 28);
  detail_.set_halign(Gtk::ALIGN_CENTER);
  widgets::setAutomationId(detail_, "keypad.numberDetail");
  display->pack_start(numberLine_, Gtk::PACK_SHRINK);
  display->pack_start(detail_, Gtk::PACK_SHRINK);
  pasteArea_ = Gtk::make_managed<PasteArea>(*display, [this] { pasteFromClipboard(); });
  widgets::setAutomationId(*pasteArea_, "keypad.display");
  pack_start(*pasteArea_, Gtk::PACK_SHRINK);
}

// The twelve keys, and the call and delete keys under them.
void KeypadView::buildGrid() {
  grid_.set_row_spacing(10);
  grid_.set_column_spacing(12);
  grid_.set_halign(Gtk::ALIGN_CENTER);
  grid_.set_margin_top(8);
  // The key grid reads left to right in every language.
  grid_.set_direction(Gtk::TEXT_DIR_LTR);
  widgets::setAutomationId(grid_, "keypad.grid");
  for (int i = 0; i < 12; ++i)
    grid_.attach(*key(kKeys[i].label, kKeys[i].sub, kKeys[i].longPress), i % 3, i / 3);

  auto* callButton = Gtk::make_managed<Gtk::Button>();
  widgets::setGlyphOnly(*callButton, widgets::Glyph::phone, 28, texts_->commonCall());
  widgets::setAutomationId(*callButton, "keypad.call");
  round(*callButton, kKeyDiameter, "background: @velmora_success; color: #ffffff; border: none;");
  // The click tests canCall() itself, because the key stays sensitive when no call can start;
  // renderNumber() just dims it.
  callButton->signal_clicked().connect([this] {
    if (canCall()) call();
    focusKeypad();
  });
  callKey_ = callButton;
  grid_.attach(*callButton, 1, 4);

  auto* deleteButton = Gtk::make_managed<Gtk::Button>();
  widgets::setGlyphOnly(*deleteButton, widgets::Glyph::backspace, 24, texts_->commonDelete());
  deleteButton->get_style_context()->add_class(std::string(theme::css::kIconButton));
  widgets::setAutomationId(*deleteButton, "keypad.delete");
  round(*deleteButton, kKeyDiameter, "");
  deleteButton->signal_clicked().connect([this] {
    backspace();
    focusKeypad();
  });
  // Keeps the constructor's show_all() from revealing the key while the number is empty.
  // renderNumber() sets its visibility from then on.
  deleteButton->set_no_show_all(true);
  deleteKey_ = deleteButton;
  grid_.attach(*deleteButton, 2, 4);
  pack_start(grid_, Gtk::PACK_SHRINK);
}

// A tap and a long press both end in press(), with different characters. Holding "0" enters "+"
// and raises swallowClick_; the click sent on release finds the flag, clears it and enters
// nothing, so the number gains "+" and not "+0".
Gtk::Widget* KeypadView::key(const std::string& labelText, const std::string& sub,
                             const std::string& longPress) {
  auto* button = Gtk::make_managed<Gtk::Button>();
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  content->set_valign(Gtk::ALIGN_CENTER);
  content->pack_start(*label(labelText, theme::TextRole::headlineMedium, theme::css::kTextPrimary),
                      Gtk::PACK_SHRINK);
  if (!sub.empty())
    content->pack_start(*label(sub, theme::TextRole::labelSmall, theme::css::kTextSecondary),
                        Gtk::PACK_SHRINK);
  button->add(*content);
  round(*button, kKeyDiameter, "background: @velmora_surface_raised; border: 1px solid @velmora_divider;");
  widgets::setAccessibleName(*button, sub.empty() ? labelText : labelText + " " + sub);
  widgets::setAutomationId(*button, "keypad.key." + labelText);
  button->signal_clicked().connect([this, labelText] {
    // The release that ends a long press is no tap of the key itself.
    if (!std::exchange(swallowClick_, false)) press(labelText);
    // Takes the focus back from the clicked button, which would otherwise answer the next Space as
    // a click.
    focusKeypad();
  });
  if (!longPress.empty()) {
    // A long press (or a secondary click) enters the key's second character.
    Glib::RefPtr<Gtk::GestureLongPress> hold = Gtk::GestureLongPress::create(*button);
    // In GTK 3 the widget does not own its gesture. Without this reference the gesture would end
    // with the scope and no long press would be reported.
    holds_.push_back(hold);
    hold->signal_pressed().connect([this, longPress](double, double) {
      press(longPress);
      swallowClick_ = true;
    });
    // A press given up before it counts as long has no release to swallow; a flag left standing
    // would eat the next tap.
    hold->signal_cancelled().connect([this] { swallowClick_ = false; });
  }
  return button;
}

void KeypadView::focusKeypad() {
  if (!has_focus() && get_mapped()) grab_focus();
}

void KeypadView::type(const std::string& keys) {
  for (char c : keys) press(std::string(1, c));
}

void KeypadView::clear() {
  number_.clear();
  numberChanged();
}

void KeypadView::press(const std::string& key) {
  // Here keypad:: is the namespace of the dial rules, while keypad() returns the notifier. number_
  // is moved into the rule and replaced by its result. Clearing pickedSuggestion_ lets suggestions
  // show again for the edited number.
  number_ = keypad::press(std::move(number_), key);
  pickedSuggestion_ = false;
  numberChanged();
}

void KeypadView::backspace() {
  // With nothing to remove, the price lookup is left alone instead of being restarted.
  if (number_.empty()) return;
  number_ = keypad::backspace(std::move(number_));
  pickedSuggestion_ = false;
  numberChanged();
}

void KeypadView::pasteFromClipboard() {
  Glib::RefPtr<Gtk::Clipboard> clipboard = Gtk::Clipboard::get();
  // The text arrives later through the main loop, so alive.expired() has to be tested before
  // get_mapped() touches the view. The paste applies to number_ as it is at that moment, which
  // keeps keys pressed while waiting. Empty text or an unmapped view changes nothing.
  clipboard->request_text([this, alive = alive_.lifetime()](const Glib::ustring& text) {
    if (alive.expired() || text.empty() || !get_mapped()) return;
    number_ = keypad::paste(std::move(number_), text.raw());
    pickedSuggestion_ = false;
    numberChanged();
  });
}

// Each edit of number_ ends here. Setting the field alone would leave the former number's price on
// screen and its timer running.
void KeypadView::numberChanged() {
  renderNumber();
  updateRate();
}

// Returning true stops the event. Keys the keypad has no use for go to the base class, so Tab
// still moves the focus, and so does Enter while no call can start.
bool KeypadView::on_key_press_event(GdkEventKey* event) {
  const guint key = event->keyval;
  if (key == GDK_KEY_BackSpace || key == GDK_KEY_Delete || key == GDK_KEY_KP_Delete) {
    backspace();
    return true;
  }
  if (key == GDK_KEY_Return || key == GDK_KEY_KP_Enter) {
    if (canCall()) {
      call();
      return true;
    }
    return Gtk::Box::on_key_press_event(event);
  }
  if ((key == GDK_KEY_v || key == GDK_KEY_V) && (event->state & (GDK_CONTROL_MASK | GDK_META_MASK))) {
    pasteFromClipboard();
    return true;
  }
  // This maps the numeric pad's 5 to "5" as well, and gives 0 for keys without a character, which
  // passes none of the tests. The accepted characters are ASCII, so the cast to char loses
  // nothing.
  const gunichar c = gdk_keyval_to_unicode(key);
  if ((c >= '0' && c <= '9') || c == '+' || c == '*' || c == '#') {
    press(std::string(1, static_cast<char>(c)));
    return true;
  }
  return Gtk::Box::on_key_press_event(event);
}

// An empty optional means there is no list to judge by; an empty vector means a list without
// numbers. showCallerIdSheet() gives up on the first but opens for the second.
std::optional<std::vector<ProfileRegisteredNumber>> KeypadView::numbers() const {
  const engine::AsyncValue<RegisteredNumbersData> value = container_.read(registeredNumbersProvider);
  if (const RegisteredNumbersData* data = value.valueOrNull()) return data->registeredNumbers;
  return std::nullopt;
}

// It is enough that some selectable caller id exists, even if none is chosen; call() handles a
// missing choice by opening the sheet.
bool KeypadView::canCall() const {
  const auto list = numbers();
  return keypad::canCall(number_, list && !selectableCallerIds(*list).empty());
}

// Suggestions are read first because contactName() works from them; each step has its own minimum
// count of digits. The result picks one of three layouts: a hint for an empty number, a contact's
// name with the number beneath, or the number with at most one suggestion.
void KeypadView::renderNumber() {
  const std::string digits = PhoneNumberService::extractDigitsForRate(number_);
  const std::string shown = PhoneNumberService::formatAsTyped(number_, region_);
  std::optional<std::string> name;
  std::vector<KeypadSuggestion> suggestions;
  if (digits.size() >= keypad::kSuggestionDigits)
    suggestions = container_.read(keypadSuggestionsProvider(digits));
  if (digits.size() >= keypad::kContactNameDigits) name = keypad::contactName(digits, suggestions);
  Glib::RefPtr<Gtk::StyleContext> style = numberLine_.get_style_context();
  // The label is reused and each layout adds its own role and colour classes, so the old ones must
  // go or both would apply. list_classes() returns a copy, which is why the loop may remove
  // classes as it runs.
  for (const auto& cls : style->list_classes()) style->remove_class(cls);
  widgets::clear(detail_);
  if (number_.empty()) {
    numberLine_.set_text(texts_->phoneKeypadEnterNumber());
    theme::applyTextRole(numberLine_, theme::TextRole::headlineSmall);
    style->add_class(std::string(theme::css::kTextTertiary));
  } else if (name) {
    numberLine_.set_text(*name);
    theme::applyTextRole(numberLine_, theme::TextRole::headlineSmall);
    style->add_class(std::string(theme::css::kTextPrimary));
    auto* line = Gtk::make_managed<widgets::PhoneNumberText>(
        shown, widgets::PhoneNumberText::Options{.align = widgets::TextAlign::center});
    theme::applyTextRole(*line, theme::TextRole::bodyMedium);
    line->get_style_context()->add_class(std::string(theme::css::kTextSecondary));
    line->get_style_context()->add_class(std::string(theme::kTabularClass));
    detail_.pack_start(*line, Gtk::PACK_SHRINK);
  } else {
    numberLine_.set_text(shown);
    theme::applyTextRole(numberLine_, theme::TextRole::displaySmall);
    style->add_class(std::string(theme::css::kTextPrimary));
    style->add_class(std::string(theme::kTabularClass));
    // A picked suggestion could match its own number and be offered again, so the flag holds it
    // back until the next key, deletion or paste. The entry is copied because the click comes
    // after the local list is gone.
    if (!pickedSuggestion_ && !suggestions.empty()) {
      const KeypadSuggestion first = suggestions.front();
      auto* button = Gtk::make_managed<Gtk::Button>(
          texts_->profileNumbersStatusPair(PhoneNumberService::nameOrNumberForDisplay(first.name),
                                           PhoneNumberService::formatForDisplayLtr(first.displayNumber)));
      button->get_style_context()->add_class(std::string(theme::css::kTextButton));
      // A button made from text holds a Gtk::Label. Letting that label ellipsize keeps a long
      // contact name from widening the keypad.
      if (auto* text = dynamic_cast<Gtk::Label*>(button->get_child()))
        text->set_ellipsize(Pango::ELLIPSIZE_END);
      widgets::setAutomationId(*button, "keypad.suggestion");
      button->signal_clicked().connect([this, first] {
        number_ = first.number;
        pickedSuggestion_ = true;
        numberChanged();
        focusKeypad();
      });
      detail_.pack_start(*button, Gtk::PACK_SHRINK);
    }
  }
  detail_.show_all();
  if (deleteKey_) deleteKey_->set_visible(!number_.empty());
  if (callKey_) {
    const bool callable = canCall();
    callKey_->set_opacity(callable ? 1.0 : 0.38);
    widgets::setAccessibleDescription(*callKey_,
                                      callable ? "" : texts_->phoneRecentsviewPleaseVerifyANumberForOutbou());
  }
  renderEstimate();
}

// First settles the choice, by queuing the preferred number or adopting a refused one that has
// become selectable, and then draws the one card or skeleton that fits. Without a list it draws an
// error or a skeleton and leaves the choice untouched.
void KeypadView::renderCallerId() {
  widgets::clear(callerId_);
  const engine::AsyncValue<RegisteredNumbersData> value = container_.read(registeredNumbersProvider);
  const auto card = [this](widgets::Glyph icon, const std::string& text, std::function<void()> onTap,
                           const std::string& id) {
    auto* tile = Gtk::make_managed<widgets::AppListTile>(
        *texts_,
        widgets::AppListTileOptions{.icon = icon, .title = text, .chevron = true, .onTap = std::move(onTap)});
    auto* framed = Gtk::make_managed<widgets::AppCard>(
        *tile, widgets::AppCardOptions{.padding = widgets::Insets::all(0)});
    widgets::setAutomationId(*tile, id);
    framed->set_margin_start(16);
    framed->set_margin_end(16);
    framed->set_margin_top(4);
    framed->set_margin_bottom(4);
    callerId_.pack_start(*framed, Gtk::PACK_SHRINK);
  };
  const RegisteredNumbersData* data = value.valueOrNull();
  if (!data) {
    // Tested only once there is no data, so an error that still comes with a list does not hide
    // the cards.
    if (value.hasError()) {
      auto* error = Gtk::make_managed<widgets::RecoveryErrorView>(
          value.error(), [this] { container_.invalidate(registeredNumbersProvider); }, *texts_,
          widgets::RecoveryErrorOptions{.errorTitle = texts_->phoneKeypadCallerIdLoadFailed(),
                                        .padding = widgets::Insets::symmetric(24, 4)});
      widgets::setAutomationId(*error, "keypad.callerId.error");
      callerId_.pack_start(*error, Gtk::PACK_SHRINK);
    } else {
      auto* skeleton = Gtk::make_managed<widgets::ListRowSkeleton>(1, false);
      skeleton->set_margin_start(16);
      skeleton->set_margin_end(16);
      callerId_.pack_start(*skeleton, Gtk::PACK_SHRINK);
    }
    callerId_.show_all();
    return;
  }
  const std::vector<ProfileRegisteredNumber> selectable = selectableCallerIds(data->registeredNumbers);
  const bool choice = selectedCallerId_ || refusedPreferredCallerId_;
  // Queued for idle time because loadPreferred() calls renderCallerId() itself, while this pass is
  // still filling callerId_. loadingPreferred_ stops further renders from queuing a second load
  // before the first has run.
  if (!choice && !selectable.empty() && !loadingPreferred_) {
    loadingPreferred_ = true;
    Glib::signal_idle().connect_once([this, selectable, alive = alive_.lifetime()] {
      if (!alive.expired()) loadPreferred(selectable);
    });
  }
  // A saved number refused earlier may be selectable in a newer list. It is adopted at once, so
  // the card below already shows it, and the idle callback then restarts the price lookup for the
  // new caller id.
  if (!selectedCallerId_ && refusedPreferredCallerId_) {
    if (const auto now = selectableCallerIdRow(selectable, refusedPreferredCallerId_)) {
      selectedCallerId_ = now->number;
      refusedPreferredCallerId_.reset();
      Glib::signal_idle().connect_once([this, alive = alive_.lifetime()] {
        if (alive.expired()) return;
        renderCallerId();
        updateRate();
      });
    }
  }
  // The order matters. If A is selected and a new list holds only B, no row is found but a choice
  // exists, so the last branch reports A as refused instead of switching to B unasked.
  if (selectable.empty()) {
    card(
        widgets::Glyph::warning,
        noSelectableCallerIdMessage(*texts_, data->registeredNumbers,
                                    texts_->phoneKeypadviewNoVerifiedCallerId()),
        [this] { context_.router().push("/profile?tab=2"); }, "keypad.callerId.none");
  } else if (const auto chosen = selectableCallerIdRow(selectable, selectedCallerId_)) {
    card(
        widgets::Glyph::phone,
        texts_->phoneKeypadviewCallerIdLabelNumber(
            chosen->displayLabel(*texts_), unbroken(PhoneNumberService::formatForDisplayLtr(chosen->number))),
        [this] { showCallerIdSheet(); }, "keypad.callerId");
  } else if (!choice) {
    auto* skeleton = Gtk::make_managed<widgets::ListRowSkeleton>(1, false);
    skeleton->set_margin_start(16);
    skeleton->set_margin_end(16);
    callerId_.pack_start(*skeleton, Gtk::PACK_SHRINK);
  } else {
    card(
        widgets::Glyph::warning,
        texts_->prepaidCallerIdSavedRefused(PhoneNumberService::formatForDisplayLtr(
            refusedPreferredCallerId_.value_or(selectedCallerId_.value_or("")))),
        [this] { showCallerIdSheet(); }, "keypad.callerId.refused");
  }
  callerId_.show_all();
}

// With A and B selectable, a saved B is selected. A saved C is recorded as refused and nothing is
// selected, which leaves the decision to the user. With no usable saved number the first entry, A,
// is taken.
void KeypadView::loadPreferred(std::vector<ProfileRegisteredNumber> selectable) {
  const std::optional<std::string> preferred = keypad().preferredCallerId();
  // Cleared ahead of the early return, or the flag would stay set and block later loads. A caller
  // id chosen in the meantime, for instance in the sheet, wins over the saved one.
  loadingPreferred_ = false;
  if (selectedCallerId_) return;
  if (const auto found = selectableCallerIdRow(selectable, preferred)) {
    selectedCallerId_ = found->number;
  } else if (isUsableCallerIdCandidate(preferred)) {
    refusedPreferredCallerId_ = preferred;
  } else if (!selectable.empty()) {
    selectedCallerId_ = selectable.front().number;
  }
  renderCallerId();
  renderNumber();
  updateRate();
}

// The price depends on the caller id, so updateRate() must follow. The call key needs no redraw,
// because canCall() does not look at which number is chosen.
void KeypadView::chooseCallerId(const std::string& number) {
  selectedCallerId_ = number;
  refusedPreferredCallerId_.reset();
  renderCallerId();
  updateRate();
  keypad().chooseCallerId(number);
}

void KeypadView::showCallerIdSheet() {
  const auto list = numbers();
  if (!list) return;
  const std::vector<ProfileRegisteredNumber> selectable = selectableCallerIds(*list);
  const std::vector<ProfileRegisteredNumber> blocked = blockedCallerIds(*list);
  widgets::ModalContext modal{context_.router().rootNavigator(), texts_, *this};
  // The coroutine gets its data as parameters, which are kept in its frame. Captures would sit in
  // the temporary lambda object, which is gone when the sheet closes and the coroutine resumes.
  engine::spawn(
      [](KeypadView* self, widgets::ModalContext modal, std::vector<ProfileRegisteredNumber> selectable,
         std::vector<ProfileRegisteredNumber> blocked) -> engine::Task<void> {
        const std::shared_ptr<const AppLocalizations> texts = self->texts_;
        const std::optional<std::string> selected = self->selectedCallerId_;
        engine::Task<std::optional<std::string>> sheet = widgets::showAppBottomSheet<std::string>(
            modal,
            [texts, selectable, blocked, selected](engine::DialogHandle handle) -> Gtk::Widget* {
              auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
              std::vector<Gtk::Widget*> rows;
              for (const ProfileRegisteredNumber& number : selectable) {
                // Compares an optional with a string, so without a selection no row is marked.
                const bool chosen = selected == number.number;
                Gtk::Widget* trailing = chosen ? widgets::makeGlyph(widgets::Glyph::check, 20) : nullptr;
                auto* row = Gtk::make_managed<widgets::AppListTile>(
                    *texts, widgets::AppListTileOptions{
                                .title = number.displayLabel(*texts),
                                .subtitle = PhoneNumberService::formatForDisplayLtr(number.number),
                                .trailing = trailing,
                                .onTap = [handle, id = number.number] { handle.close(std::any(id)); },
                                .selected = chosen});
                widgets::setAutomationId(*row, "keypad.callerIdSheet." + number.number);
                rows.push_back(row);
              }
              column->pack_start(
                  *Gtk::make_managed<widgets::AppGroupedCard>(rows, widgets::kDividerIndentPlain),
                  Gtk::PACK_SHRINK);
              // Blocked numbers are listed with the reason, but as insensitive boxes without a tap
              // handler, so the sheet cannot return one of them.
              for (const ProfileRegisteredNumber& number : blocked) {
                auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
                row->set_size_request(-1, 56);
                row->set_margin_start(16);
                auto* title =
                    label(number.displayLabel(*texts), theme::TextRole::bodyLarge, theme::css::kTextPrimary);
                title->set_halign(Gtk::ALIGN_START);
                row->pack_start(*title, Gtk::PACK_SHRINK);
                auto* digits = Gtk::make_managed<widgets::PhoneNumberText>(
                    PhoneNumberService::formatForDisplay(number.number));
                row->pack_start(*digits, Gtk::PACK_SHRINK);
                auto* reason = label(texts->prepaidCallerIdNotEligibleReason(), theme::TextRole::bodySmall,
                                     theme::css::kTextSecondary);
                reason->set_halign(Gtk::ALIGN_START);
                // label() makes labels that do not wrap, so a longer reason needs wrapping
                // switched on here.
                reason->set_line_wrap(true);
                row->pack_start(*reason, Gtk::PACK_SHRINK);
                row->set_sensitive(false);
                column->pack_start(*row, Gtk::PACK_SHRINK);
              }
              column->show_all();
              return column;
            },
            widgets::BottomSheetOptions{.title = texts->prepaidCallerIdChoose()});
        const std::optional<std::string> chosen = co_await std::move(sheet);
        // Without a value the caller id and the price stay as they were.
        if (chosen) self->chooseCallerId(*chosen);
      }(this, modal, selectable, blocked),
      alive_, "caller id sheet");
}

void KeypadView::renderEstimate() {
  const engine::AsyncValue<SubscriptionsData> subscriptions = container_.read(subscriptionsProvider);
  const SubscriptionsData* data = subscriptions.valueOrNull();
  if (data && data->billingWallet) {
    // Quote mode: the call's price for this destination and caller id.
    CallQuotePreviewConfig config{.target = keypad().quoteTarget(number_, selectedCallerId_, region_),
                                  .compact = true,
                                  .loadQuote = keypad().quoteLoader(),
                                  .now = container_.read(wallClockProvider),
                                  .walletRevision = data->billingWallet->revision()};
    // The quote widget is kept between renders and reconfigured, so a key press does not rebuild
    // it.
    if (!quote_) {
      widgets::clear(estimate_);
      quote_ = Gtk::make_managed<widgets::CallQuotePreview>(
          engine::Ref(container_), texts_, context_.router().rootNavigator(), std::move(config));
      estimate_.pack_start(*quote_, Gtk::PACK_SHRINK);
      estimate_.show_all();
    } else {
      quote_->configure(std::move(config));
    }
    return;
  }
  // Forgotten together with the widget in the box; otherwise a return to quote mode would
  // configure a widget that has been removed.
  quote_ = nullptr;
  widgets::clear(estimate_);
  const KeypadState& rate = keypad().state();
  if (rate.ratePerMinute) {
    // Rounds to whole credits with halves away from zero: 2.4 shows as 2 and 2.5 as 3. It is
    // computed here because the label below reuses the name rate.
    const auto credits = static_cast<std::int64_t>(std::llround(*rate.ratePerMinute));
    auto* rate = label(texts_->phoneKeypadviewCreditsPerMinute(credits), theme::TextRole::bodySmall,
                       theme::css::kTextSecondary);
    widgets::setAutomationId(*rate, "keypad.rate");
    estimate_.pack_start(*rate, Gtk::PACK_SHRINK);
  } else if (rate.rateLoading) {
    auto* spinner = Gtk::make_managed<Gtk::Spinner>();
    spinner->set_size_request(12, 12);
    spinner->start();
    estimate_.pack_start(*spinner, Gtk::PACK_SHRINK);
  }
  estimate_.show_all();
}

// Drops the shown rate at once, so the price of the former number or caller id does not stand
// beside the new one during the wait.
void KeypadView::updateRate() {
  rateTimer_.cancel();
  keypad().clearRate();
  renderEstimate();
  const engine::AsyncValue<SubscriptionsData> subscriptions = container_.read(subscriptionsProvider);
  const SubscriptionsData* data = subscriptions.valueOrNull();
  // With a billing wallet the quote supplies the price, and without data the mode is unknown. The
  // subscriptions watch calls this method again when that changes.
  if (!data || data->billingWallet) return;
  // Each change restarts the wait: keys at 0, 200 and 400 ms lead to one load at 900 ms. Number
  // and caller id are captured as they were when the timer started.
  rateTimer_.start(std::chrono::milliseconds(500), [this, number = number_, source = selectedCallerId_] {
    engine::spawn(keypad().loadRate(number, source), alive_, "call rate");
  });
}

KeypadNotifier& KeypadView::keypad() { return container_.read(keypadProvider.notifier()); }

// Both callers test canCall() first. The checks below then settle the caller id before the
// softphone is touched.
void KeypadView::call() {
  if (number_.empty()) return;
  const auto list = numbers();
  if (list) {
    const std::vector<ProfileRegisteredNumber> selectable = selectableCallerIds(*list);
    // Covers a missing choice as well as a chosen number that has left the list. The sheet only
    // sets the caller id, so the user has to press call again afterwards.
    if (!selectable.empty() && !selectableCallerIdRow(selectable, selectedCallerId_)) {
      showCallerIdSheet();
      return;
    }
  }
  if (!selectedCallerId_) {
    widgets::AppNotificationOverlay::show(
        *this,
        noSelectableCallerIdMessage(*texts_, list, texts_->phoneRecentsviewPleaseVerifyANumberForOutbou()));
    return;
  }
  std::shared_ptr<VoIPService> voip;
  // Reading the provider may throw where there is no softphone. The exception is logged and voip
  // stays null, so the test below ends the attempt.
  try {
    voip = container_.read(voipServiceProvider);
  } catch (const std::exception& error) {
    devLog("No softphone on this desktop", kLog, {.level = LogLevel::warn, .error = error.what()});
  }
  if (!voip) return;
  engine::spawn(voip->makeCall(number_, MakeCallOptions{.callerId = selectedCallerId_}), "keypad call");
}

}  // namespace velmora::phone
