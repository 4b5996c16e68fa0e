/*
 * Provides the parts an in-call screen is put together from: the round control button with its
 * label, the card that picks an audio output, and the notice card, with the rule that turns a
 * failed recording start into a notice. The button is built once and then redrawn by update(),
 * which takes its whole look and action each time. The picker keeps its frame and rebuilds only
 * its rows in setOutputs(). All of them report clicks through the callbacks they were given and
 * change no call state themselves.
 */
#include "clientcore/features/phone/in_call/widgets/in_call_controls.h"

#include <gtkmm/scrolledwindow.h>

#include <utility>

#include "clientcore/core/models/calls/recording_start_failure.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/theme/text_styles.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/label_fit.h"

namespace velmora::phone::calls {
namespace {

// Takes the state along with the name, so that update() can set each class from a condition and
// also take it off again.
void setClass(Gtk::Widget& widget, std::string_view name, bool on) { theme::setCssClass(widget, name, on); }

}  // namespace

InCallControlButton::InCallControlButton(Look look, std::function<void()> onTap)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 8) {
  set_halign(Gtk::ALIGN_CENTER);
  button_.set_halign(Gtk::ALIGN_CENTER);
  button_.set_valign(Gtk::ALIGN_CENTER);
  setClass(button_, "call-control", true);
  // Connected once; the handler reads onTap_ at the click, so update() can swap the action without
  // connecting anew.
  button_.signal_clicked().connect([this] {
    if (onTap_) onTap_();
  });
  label_.set_justify(Gtk::JUSTIFY_CENTER);
  label_.set_lines(2);
  label_.set_ellipsize(Pango::ELLIPSIZE_END);
  label_.set_line_wrap(true);
  label_.set_max_width_chars(12);
  theme::applyTextRole(label_, theme::TextRole::bodySmall);
  // The button carries the same text as its accessible name, so a screen reader would otherwise
  // say it twice.
  widgets::hideFromAssistiveTechnology(label_);
  pack_start(button_, Gtk::PACK_SHRINK);
  pack_start(label_, Gtk::PACK_SHRINK);
  // The first update runs here, so the icon, classes and names are in place before the button is
  // shown.
  update(std::move(look), std::move(onTap));
  show_all();
}

// Replaces the look and the action together. The action also decides whether the button is
// enabled: an empty onTap greys it out, so a caller that changes only the look must pass the
// action again.
void InCallControlButton::update(Look look, std::function<void()> onTap) {
  look_ = std::move(look);
  onTap_ = std::move(onTap);
  const bool enabled = static_cast<bool>(onTap_);
  // The icon is made by the first update and redrawn in place by later ones, so the button has one
  // child throughout.
  if (!icon_) {
    icon_ = widgets::makeGlyph(look_.icon, 28);
    button_.add(*icon_);
  } else {
    widgets::setGlyph(*icon_, look_.icon, 28);
  }
  icon_->show();
  button_.set_sensitive(enabled);
  button_.set_size_request(look_.diameter, look_.diameter);
  // A diameter of exactly 64 gets neither class: 72 is large, 56 is small.
  setClass(button_, "call-large", look_.diameter > 64);
  setClass(button_, "call-small", look_.diameter < 64);
  setClass(button_, "call-danger", look_.fill == ControlFill::danger);
  setClass(button_, "call-success", look_.fill == ControlFill::success);
  // A fill wins over the active state, so a danger or success button never carries an active class
  // as well. Without a fill, an active button gets exactly one of the two classes below.
  const bool active = look_.fill == ControlFill::none && look_.isActive;
  setClass(button_, "call-active", active && !look_.activeTint);
  setClass(button_, "call-active-tint", active && look_.activeTint);
  label_.set_text(look_.label);
  label_.set_visible(look_.showLabel);
  setClass(label_, theme::css::kTextSecondary, enabled);
  setClass(label_, theme::css::kTextDisabled, !enabled);
  setClass(label_, theme::kTabularClass, look_.tabularLabel);
  // The spoken name falls back to the visible label when no separate one is given; the tooltip
  // below follows the same rule.
  widgets::setAccessibleName(button_, look_.semanticLabel.value_or(look_.label));
  if (look_.semanticValue) widgets::setAccessibleDescription(button_, *look_.semanticValue);
  std::string tooltip = look_.semanticLabel.value_or(look_.label);
  // A shortcut of "Ctrl+M" adds " (Ctrl+M)" to the tooltip; it is display text only, and no key is
  // bound here.
  if (!look_.shortcut.empty()) tooltip += " (" + look_.shortcut + ")";
  button_.set_tooltip_text(tooltip);
  if (!look_.automationId.empty()) widgets::setAutomationId(button_, look_.automationId);
  // Toggled and expanded states reach assistive technology as the button's own states.
  if (AtkObject* node = gtk_widget_get_accessible(GTK_WIDGET(button_.gobj()))) {
    // The test is whether a value is present, not whether it is true: false is reported as
    // unchecked, while an empty value reports nothing, as for a button that is no toggle.
    if (look_.toggled) atk_object_notify_state_change(node, ATK_STATE_CHECKED, *look_.toggled);
    if (look_.expanded) atk_object_notify_state_change(node, ATK_STATE_EXPANDED, *look_.expanded);
  }
}

widgets::Glyph inCallOutputIcon(AudioOutputType type) {
  switch (type) {
    case AudioOutputType::bluetooth:
      return widgets::Glyph::bluetooth;
    case AudioOutputType::wired:
      return widgets::Glyph::headphones;
    case AudioOutputType::carplay:
      return widgets::Glyph::car;
    case AudioOutputType::receiver:
      return widgets::Glyph::phone;
    case AudioOutputType::speaker:
    // An output of unknown type shares the speaker's icon; the return after the switch covers
    // values outside the enumeration.
    case AudioOutputType::unknown:
      return widgets::Glyph::speakerHigh;
  }
  return widgets::Glyph::speakerHigh;
}

// Builds the fixed frame, a header with a close button above a scrolling list. The list stays
// empty until setOutputs() is called.
InCallDevicePicker::InCallDevicePicker(const AppLocalizations& texts,
                                       std::function<void(const std::string& id)> onSelect,
                                       std::function<void()> onClose)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0), texts_(texts), onSelect_(std::move(onSelect)) {
  setClass(*this, "call-card", true);
  widgets::setAutomationId(*this, "call.devicePicker");
  auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
  header->set_margin_start(16);
  header->set_margin_top(4);
  auto* title = Gtk::make_managed<Gtk::Label>(texts.phoneActivecallviewAudioOutput());
  title->set_xalign(0);
  title->set_hexpand(true);
  theme::applyTextRole(*title, theme::TextRole::titleSmall);
  widgets::markHeading(*title);
  widgets::setGlyphOnly(close_, widgets::Glyph::close, 20, texts.commonClose());
  close_.set_size_request(48, 48);
  setClass(close_, theme::css::kIconButton, true);
  close_.signal_clicked().connect(std::move(onClose));
  header->pack_start(*title, Gtk::PACK_EXPAND_WIDGET);
  header->pack_end(close_, Gtk::PACK_SHRINK);
  pack_start(*header, Gtk::PACK_SHRINK);
  auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
  // No sideways scrolling, so long device names are cut with an ellipsis. The list takes its
  // natural height and scrolls only once that passes the limit from setMaxHeight().
  scroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroll->set_propagate_natural_height(true);
  list_.set_orientation(Gtk::ORIENTATION_VERTICAL);
  list_.set_margin_bottom(8);
  scroll->add(list_);
  pack_start(*scroll, Gtk::PACK_EXPAND_WIDGET);
  show_all();
}

void InCallDevicePicker::setMaxHeight(int height) {
  // The scroller is not kept as a member, so it is found by its type among the direct children;
  // the header is a plain box and is passed over.
  for (Gtk::Widget* child : get_children())
    if (auto* scroll = dynamic_cast<Gtk::ScrolledWindow*>(child))
      scroll->set_max_content_height(std::max(0, height - 56));
}

void InCallDevicePicker::setOutputs(const std::vector<AudioOutputDevice>& outputs,
                                    const std::optional<std::string>& selectedId) {
  // rows_ holds plain pointers to the buttons in list_, so the two are emptied and filled
  // together.
  widgets::clear(list_);
  rows_.clear();
  // With no outputs the list shows one line of text, and the loop below adds no rows.
  if (outputs.empty()) {
    auto* none = Gtk::make_managed<Gtk::Label>(texts_.phoneActivecallviewNoDevicesFound());
    none->set_xalign(0);
    none->set_margin_start(16);
    none->set_margin_top(12);
    theme::applyTextRole(*none, theme::TextRole::bodyMedium);
    setClass(*none, theme::css::kTextSecondary, true);
    list_.pack_start(*none, Gtk::PACK_SHRINK);
  }
  for (const AudioOutputDevice& device : outputs) {
    // No selection, or an id that matches no device, leaves every row unmarked.
    const bool selected = selectedId && *selectedId == device.id;
    auto* row = Gtk::manage(new Gtk::Button());
    setClass(*row, "call-row", true);
    setClass(*row, "call-row-selected", selected);
    auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 16);
    line->pack_start(*widgets::makeGlyph(inCallOutputIcon(device.type), 24), Gtk::PACK_SHRINK);
    auto* name = Gtk::make_managed<Gtk::Label>(device.label);
    name->set_xalign(0);
    name->set_hexpand(true);
    name->set_ellipsize(Pango::ELLIPSIZE_END);
    theme::applyTextRole(*name, theme::TextRole::bodyLarge);
    line->pack_start(*name, Gtk::PACK_EXPAND_WIDGET);
    if (selected) {
      Gtk::Image* check = widgets::makeGlyph(widgets::Glyph::check, 20);
      setClass(*check, theme::css::kAccentText, true);
      line->pack_end(*check, Gtk::PACK_SHRINK);
    }
    row->add(*line);
    widgets::setAccessibleName(*row, device.label);
    // The check mark and the row's colour are only visual, so the selection is also given as a
    // description.
    if (selected) widgets::setAccessibleDescription(*row, "selected");
    // The handler needs its own copy of the id, as `device` refers to the caller's list, which may
    // be gone by the time of the click.
    const std::string id = device.id;
    // onSelect_ is called without a test for empty, so the picker has to be built with a real
    // callback.
    row->signal_clicked().connect([this, id] { onSelect_(id); });
    list_.pack_start(*row, Gtk::PACK_SHRINK);
    rows_.push_back(row);
  }
  list_.show_all();
}

// Lays the notice out once from its values. The close button only calls onDismiss; taking the card
// off the screen is left to that callback.
InCallNoticeCard::InCallNoticeCard(const AppLocalizations& texts, const InCallNotice& notice,
                                   std::function<void()> onDismiss, std::function<void()> onOpenSettings)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 12) {
  setClass(*this, "call-card", true);
  widgets::setAutomationId(*this, "call.notice");
  widgets::markLiveRegion(*this, true);
  set_margin_start(0);
  auto* inner = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  inner->set_margin_start(16);
  inner->set_margin_top(12);
  inner->set_margin_bottom(4);
  // Any tone other than error gets the warning icon and colour.
  Gtk::Image* mark = widgets::makeGlyph(
      notice.tone == InCallNoticeTone::error ? widgets::Glyph::warningCircle : widgets::Glyph::warning, 20);
  setClass(*mark, notice.tone == InCallNoticeTone::error ? theme::css::kDangerText : theme::css::kWarningText,
           true);
  mark->set_valign(Gtk::ALIGN_START);
  mark->set_margin_top(2);
  inner->pack_start(*mark, Gtk::PACK_SHRINK);
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  title_.set_text(notice.title);
  title_.set_xalign(0);
  widgets::wrapLines(title_);
  theme::applyTextRole(title_, theme::TextRole::titleSmall);
  column->pack_start(title_, Gtk::PACK_SHRINK);
  if (notice.body) {
    auto* body = Gtk::make_managed<Gtk::Label>(*notice.body);
    body->set_xalign(0);
    widgets::wrapLines(*body);
    theme::applyTextRole(*body, theme::TextRole::bodySmall);
    setClass(*body, theme::css::kTextSecondary, true);
    column->pack_start(*body, Gtk::PACK_SHRINK);
  }
  // The button needs both a settings address in the notice and a callback. The address only
  // decides whether the button appears; the callback gets no argument and has to know what to
  // open.
  if (notice.settingsUri && onOpenSettings) {
    auto* open = Gtk::make_managed<Gtk::Button>(texts.commonOpenSettings());
    setClass(*open, theme::css::kTextButton, true);
    open->set_halign(Gtk::ALIGN_END);
    open->signal_clicked().connect(std::move(onOpenSettings));
    column->pack_start(*open, Gtk::PACK_SHRINK);
  } else {
    // Without the button, these 8 px and the inner box's 4 make 12 below the text, the same as
    // above it.
    column->set_margin_bottom(8);
  }
  column->set_hexpand(true);
  inner->pack_start(*column, Gtk::PACK_EXPAND_WIDGET);
  widgets::setGlyphOnly(close_, widgets::Glyph::close, 20, texts.commonClose());
  close_.set_size_request(48, 48);
  close_.set_valign(Gtk::ALIGN_START);
  setClass(close_, theme::css::kIconButton, true);
  close_.signal_clicked().connect(std::move(onDismiss));
  inner->pack_end(close_, Gtk::PACK_SHRINK);
  pack_start(*inner, Gtk::PACK_EXPAND_WIDGET);
  show_all();
}

// Gives the notice for a recording attempt, or nothing when it went through or was cancelled,
// since a cancel needs no explanation.
std::optional<InCallNotice> recordingGuardNotice(const AppLocalizations& t, InCallGuardOutcome outcome,
                                                 const std::optional<std::string>& failureCode) {
  switch (outcome) {
    case InCallGuardOutcome::done:
    case InCallGuardOutcome::cancelled:
      return std::nullopt;
    case InCallGuardOutcome::failed:
      break;
  }
  // A failure with a known reason gets a title and the reason as its body.
  if (const std::optional<std::string> why = recordingStartFailureMessage(t, failureCode))
    return InCallNotice{
        .title = t.phoneRecordingStartFailedTitle(), .body = *why, .tone = InCallNoticeTone::error};
  // Without a known reason the notice is a title alone. Neither form sets a settings address, so
  // the card shows no settings button.
  return InCallNotice{.title = t.phoneRecordingStartFailed(), .tone = InCallNoticeTone::error};
}

}  // namespace velmora::phone::calls
