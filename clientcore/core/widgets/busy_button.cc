/*
 * Packs the icon, the spinner and the label into one row at construction; setBusy then only swaps
 * which of them are visible. No part is rebuilt, so the label's text can be changed while it is
 * hidden.
 */
#include "clientcore/core/widgets/busy_button.h"

#include "clientcore/core/theme/text_styles.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/label_fit.h"

namespace velmora::widgets {

BusyButton::BusyButton(const std::string& label, std::string_view styleClass, BusyButtonOptions options)
    : label_(label), icon_(options.leadingIcon), disableWhileBusy_(options.disableWhileBusy) {
  get_style_context()->add_class(std::string(styleClass));
  content_.set_halign(Gtk::ALIGN_CENTER);
  content_.set_spacing(8);
  if (icon_) content_.pack_start(*icon_, Gtk::PACK_SHRINK);
  content_.pack_start(spinner_, Gtk::PACK_SHRINK);
  content_.pack_start(label_, Gtk::PACK_SHRINK);
  wrapButtonCaption(label_);
  spinner_.set_size_request(options.spinnerSize, options.spinnerSize);
  // Keeps a show_all() on a parent from revealing the spinner while the button is idle.
  spinner_.set_no_show_all(true);
  add(content_);
  content_.show();
  label_.show();
  if (icon_) icon_->show();
  setAccessibleName(*this, label);
}

void BusyButton::setLabelText(const std::string& text) {
  label_.set_text(text);
  setAccessibleName(*this, text);
}

void BusyButton::tabularFigures() {
  label_.get_style_context()->add_class(std::string(theme::kTabularClass));
}

void BusyButton::setBusy(bool busy) {
  // Busy is a flag and not a count: after two calls with true, a single call with false ends it.
  if (busy == busy_) return;
  busy_ = busy;
  if (disableWhileBusy_) set_sensitive(!busy);
  if (icon_) {
    icon_->set_visible(!busy);
  } else {
    label_.set_visible(!busy);
  }
  spinner_.set_visible(busy);
  if (busy) {
    spinner_.start();
  } else {
    spinner_.stop();
  }
}

}  // namespace velmora::widgets
