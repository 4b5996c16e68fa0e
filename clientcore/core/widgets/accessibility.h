#pragma once

// What assistive technology and UI automation see of a control: its accessible name, an automation id that
// reaches AT-SPI (the widget name alone never does), heading and live-region roles.

#include <gtkmm/widget.h>

#include <string>

namespace velmora::widgets {

// Sets the widget's name and the accessible id of its accessible (`auth.login.email`).
void setAutomationId(Gtk::Widget& widget, const std::string& id);
void setAccessibleName(Gtk::Widget& widget, const std::string& name);
// A title that assistive technology lists as a heading.
void markHeading(Gtk::Widget& widget);
// A block whose changes are announced (failure texts, notifications).
void markLiveRegion(Gtk::Widget& widget, bool assertive = false);
// A panel that assistive technology presents as a dialog named `title`.
void markDialog(Gtk::Widget& widget, const std::string& title);

// A widget that only stands in for content to come (a skeleton, text that reserves room): assistive
// technology skips it.
void hideFromAssistiveTechnology(Gtk::Widget& widget);
// A control that opens a page in the browser: assistive technology presents it as a link.
void markLink(Gtk::Widget& widget);

}  // namespace velmora::widgets
