#pragma once

// Styles of one widget that depend on values only known at run time (a caller's colour, a radius, a size):
// a CSS provider on that widget's own style context, replaced by the next call, and a watch of the app's
// theme that restyles the widget when the palette changes.
//
// The rules reach only the widget itself, not its children; children that should follow take `inherit`
// values from the stylesheet (labels and images inherit their colour).

#include <gtkmm/widget.h>

#include <functional>
#include <string>

#include "clientcore/core/theme/app_colors.h"
#include "engine/async/subscription.h"

namespace velmora::widgets {

// Replaces the widget's own rules with `declarations` ("background-color: ...; border-radius: 8px;").
void setWidgetCss(Gtk::Widget& widget, const std::string& declarations);

// Calls `apply` with the palette in force now and again after every change of the palette of the widget's
// screen. The returned subscription ends the watch; the owner keeps it for as long as the widget lives.
engine::Subscription followPalette(Gtk::Widget& widget,
                                   std::function<void(const theme::AppColors&, theme::Brightness)> apply);

}  // namespace velmora::widgets
