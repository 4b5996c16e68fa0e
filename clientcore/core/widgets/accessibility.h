#pragma once

// What assistive technology and UI automation see of a control: its accessible name, an automation id that
// reaches AT-SPI (the widget name alone never does), heading and live-region roles.

#include <gtkmm/widget.h>

#include <string>

namespace velmora::widgets {

// Sets the widget's name and the accessible id of its accessible (`auth.login.email`); for a composite that
// names its accessible node (setAccessibleNode, a list row), the id goes on that node, so that automation
// finds the element it acts on.
void setAutomationId(Gtk::Widget& widget, const std::string& id);
// The widget at or below `root` (in the order of its containers' children) whose automation id is `id`, else
// null: how a page finds a control it rebuilt again, to give it back the focus.
Gtk::Widget* findByAutomationId(Gtk::Widget& root, const std::string& id);
void setAccessibleName(Gtk::Widget& widget, const std::string& name);
// What assistive technology reads after the name (a row's subtitle); empty takes it away.
void setAccessibleDescription(Gtk::Widget& widget, const std::string& description);

// `node` (inside `composite`) is the one element that stands for `composite` in the accessibility tree.
void setAccessibleNode(Gtk::Widget& composite, Gtk::Widget& node);
// The node that stands for `widget`: the one set above, else the widget itself.
Gtk::Widget& accessibleNodeOf(Gtk::Widget& widget);

// Text that stays in the accessibility tree inside a row that presents itself as one node (a badge's label,
// a value shown at the row's end): the row lists it as a child of its own node. Controls need no mark.
void keepInAccessibleRow(Gtk::Widget& widget);
bool keptInAccessibleRow(Gtk::Widget& widget);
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
