#pragma once

// What the calendar's month and time grids draw with: colours with an opacity, rounded rectangles, text in
// the widget's face, an item's indicator colour, and the direction of writing.

#include <cairomm/context.h>
#include <gtkmm/widget.h>
#include <pangomm/layout.h>

#include <map>
#include <string>

#include "clientcore/core/theme/app_theme.h"
#include "clientcore/features/calendar/records/calendar_records.h"

namespace velmora::calendar::drawing {

void setColor(const Cairo::RefPtr<Cairo::Context>& cr, theme::Argb color, double opacity = 1.0);
// A rectangle with corners of radius `r` (at most half the width or height).
void roundedRect(const Cairo::RefPtr<Cairo::Context>& cr, double x, double y, double w, double h, double r);

struct TextLook {
  double size = 12;  // px
  bool bold = false;
  int maxLines = 1;
  Pango::Alignment align = Pango::ALIGN_LEFT;
};

// Draws `text` in the widget's face at (x, y), at most `width` wide, ellipsised; returns its height.
double drawText(Gtk::Widget& widget, const Cairo::RefPtr<Cairo::Context>& cr, const std::string& text,
                double x, double y, double width, theme::Argb color, TextLook look);

// The item's calendar colour, else the event's or the action's secondary text colour.
theme::Argb indicator(const CalendarItem& item, const std::map<std::string, Argb>& colors,
                      const theme::AppColors& palette);

bool rightToLeft(const Gtk::Widget& widget);

}  // namespace velmora::calendar::drawing
