/*
 * Builds a fixed tree of a label, an outline around the editable and a row below, then redraws it
 * by changing texts, visibility and CSS classes. The constructor packs the tree and hands the
 * decoration to the slot setters and setDecoration, which can be called again later. Focus events
 * on the editable drive setFocused, and edits to a text view's buffer drive updateHint.
 */
#include "clientcore/core/widgets/input_decoration.h"

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/widgets/accessibility.h"

namespace velmora::widgets {
namespace {

void threeLines(Gtk::Label& label) {
  label.set_xalign(0);
  label.set_line_wrap(true);
  label.set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  // The limit works together with the wrapping and the ellipsis: text fills up to three lines, and
  // what is left over is cut with an ellipsis.
  label.set_lines(3);
  label.set_ellipsize(Pango::ELLIPSIZE_END);
  label.set_hexpand(true);
}

}  // namespace

// The label given here replaces one already set in `parts`.
AppInputDecoration appInputDecoration(std::string label, AppInputDecoration parts) {
  parts.label = std::move(label);
  return parts;
}

DecoratedField::DecoratedField(Gtk::Widget& editable, AppInputDecoration decoration)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 6), editable_(editable) {
  theme::setCssClass(*this, theme::css::kField);
  label_.set_xalign(0);
  label_.set_line_wrap(true);
  theme::setCssClass(label_, theme::css::kFieldLabel);
  label_.set_mnemonic_widget(editable_);

  theme::setCssClass(outline_, theme::css::kInputOutline);
  editable_.set_hexpand(true);
  editable_.set_valign(Gtk::ALIGN_CENTER);
  body_.add(editable_);
  hint_.set_xalign(0);
  hint_.set_valign(Gtk::ALIGN_START);
  hint_.set_halign(Gtk::ALIGN_FILL);
  theme::setCssClass(hint_, theme::css::kInputHint);
  body_.add_overlay(hint_);
  // The hint lies over the text view, so clicks on it have to reach the view below.
  body_.set_overlay_pass_through(hint_, true);
  body_.set_hexpand(true);
  outline_.pack_start(body_, Gtk::PACK_EXPAND_WIDGET);

  threeLines(supporting_);
  theme::applyTextRole(supporting_, theme::TextRole::bodySmall);
  counter_.set_xalign(1);
  counter_.set_valign(Gtk::ALIGN_START);
  theme::applyTextRole(counter_, theme::TextRole::bodySmall);
  theme::setCssClass(counter_, theme::css::kTextSecondary);
  theme::setCssClass(counter_, theme::kTabularClass);
  below_.pack_start(supporting_, Gtk::PACK_EXPAND_WIDGET);
  below_.pack_end(counter_, Gtk::PACK_SHRINK);

  pack_start(label_, Gtk::PACK_SHRINK);
  pack_start(outline_, Gtk::PACK_SHRINK);
  pack_start(below_, Gtk::PACK_SHRINK);
  // These come and go with the decoration; a show_all of the screen around the field leaves them as they are.
  for (Gtk::Widget* optional :
       std::initializer_list<Gtk::Widget*>{&label_, &hint_, &below_, &supporting_, &counter_})
    optional->set_no_show_all(true);

  // Returning false lets the editable's own focus handling run as well.
  editable_.signal_focus_in_event().connect([this](GdkEventFocus*) {
    setFocused(true);
    return false;
  });
  editable_.signal_focus_out_event().connect([this](GdkEventFocus*) {
    setFocused(false);
    return false;
  });
  // The hint follows the buffer the view holds now, so a view with a buffer of its own needs it
  // set before it comes here.
  if (auto* view = dynamic_cast<Gtk::TextView*>(&editable_)) {
    view->get_buffer()->signal_changed().connect([this] { updateHint(); });
  }
  show_all();
  // The slots go through their own setters because setDecoration ignores those in its argument.
  setPrefix(decoration.prefix);
  setSuffix(decoration.suffix);
  setDecoration(decoration);
}

// Puts the current slots back after the copy, so decoration_ keeps matching what is packed. An
// error takes the helper's line: with error "Required" and helper "8 characters", only "Required"
// shows. An error that is present but empty shows no line, yet the outline still gets the error
// class.
void DecoratedField::setDecoration(const AppInputDecoration& decoration) {
  Gtk::Widget* prefix = prefix_;
  Gtk::Widget* suffix = suffix_;
  decoration_ = decoration;
  decoration_.prefix = prefix;
  decoration_.suffix = suffix;
  label_.set_text(decoration_.label);
  label_.set_visible(!decoration_.label.empty());
  // A field without a label is read by its hint (a search field), never as an unnamed text.
  setAccessibleName(editable_,
                    !decoration_.label.empty() ? decoration_.label : decoration_.hint.value_or(""));
  const bool error = decoration_.error.has_value();
  const std::optional<std::string>& line = error ? decoration_.error : decoration_.helper;
  supporting_.set_text(line.value_or(""));
  supporting_.set_visible(line.has_value() && !line->empty());
  theme::setCssClass(supporting_, theme::css::kDangerText, error);
  theme::setCssClass(supporting_, theme::css::kTextSecondary, !error);
  if (error) markLiveRegion(supporting_);
  const bool counter = decoration_.counterText && !decoration_.counterText->empty();
  counter_.set_text(decoration_.counterText.value_or(""));
  counter_.set_visible(counter);
  // Read after both visibilities are set above; with neither shown the row goes too, and the box
  // leaves no 6 px gap for it.
  below_.set_visible(supporting_.get_visible() || counter);
  theme::setCssClass(outline_, "error", error);
  theme::setCssClass(label_, "error", error);
  if (auto* entry = dynamic_cast<Gtk::Entry*>(&editable_)) {
    entry->set_placeholder_text(decoration_.hint.value_or(""));
    theme::setCssClass(*entry, "error", error);
  }
  updateHint();
}

void DecoratedField::setPrefix(Gtk::Widget* prefix) {
  if (prefix_) outline_.remove(*prefix_);
  prefix_ = prefix;
  decoration_.prefix = prefix;
  if (!prefix_) return;
  theme::setCssClass(*prefix_, theme::css::kInputPrefix);
  prefix_->set_margin_end(10);
  outline_.pack_start(*prefix_, Gtk::PACK_SHRINK);
  // The body was packed in the constructor, so the prefix has to move ahead of it.
  outline_.reorder_child(*prefix_, 0);
  prefix_->set_valign(Gtk::ALIGN_CENTER);
  prefix_->show();
}

void DecoratedField::setSuffix(Gtk::Widget* suffix) {
  // Removing a managed suffix can destroy it, so the one already in place must not be taken out
  // and packed again.
  if (suffix_ == suffix) return;
  if (suffix_) outline_.remove(*suffix_);
  suffix_ = suffix;
  decoration_.suffix = suffix;
  if (!suffix_) return;
  outline_.pack_end(*suffix_, Gtk::PACK_SHRINK);
  suffix_->set_valign(Gtk::ALIGN_CENTER);
  suffix_->show();
}

// The editable and both slots sit inside outline_ and follow its state; the row below is left
// alone, so a helper or error stays readable.
void DecoratedField::setEnabled(bool enabled) {
  outline_.set_sensitive(enabled);
  label_.set_sensitive(enabled);
}

void DecoratedField::setFocused(bool focused) {
  focused_ = focused;
  theme::setCssClass(outline_, "focused", focused);
  theme::setCssClass(label_, "focused", focused);
}

std::string DecoratedField::editableText() const {
  if (auto* view = dynamic_cast<const Gtk::TextView*>(&editable_)) return view->get_buffer()->get_text();
  if (auto* entry = dynamic_cast<const Gtk::Entry*>(&editable_)) return entry->get_text();
  return {};
}

void DecoratedField::updateHint() {
  // An entry draws its own placeholder; only a text view needs the overlaid hint.
  const bool view = dynamic_cast<Gtk::TextView*>(&editable_) != nullptr;
  hint_.set_text(decoration_.hint.value_or(""));
  // With the hint "Message", typing "H" fires the buffer's change signal and hides it; deleting
  // the "H" brings it back.
  hint_.set_visible(view && decoration_.hint && editableText().empty());
}

}  // namespace velmora::widgets
