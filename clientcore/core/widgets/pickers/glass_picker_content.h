#pragma once

// GlassPickerContent: the body of every picker: its wheels, 220 px high, and a row of an outlined cancel
// button and a filled confirm button. The wheels depend on the mode (a date; a month and year; a date with a
// time; a time of day) and follow the locale: the order of day, month and year, its month names, and the 12-
// or 24-hour clock with a day-period wheel for 12 hours. The selected value starts at the initial one,
// follows every wheel and never leaves the minimum and maximum: a wheel turned past them is moved back.
//
// Built by the picker functions (glass_pickers.h) inside a sheet; the sheet's layer owns it.

#include <gtkmm/box.h>
#include <gtkmm/button.h>

#include <functional>
#include <optional>
#include <vector>

#include "clientcore/core/widgets/pickers/civil_date_time.h"
#include "clientcore/core/widgets/pickers/picker_locale.h"
#include "clientcore/core/widgets/pickers/wheel_column.h"

namespace velmora::widgets {

enum class PickerMode { date, time, dateAndTime, monthYear };

struct PickerSetup {
  PickerMode mode = PickerMode::date;
  CivilDateTime initial;
  std::optional<CivilDateTime> minimum;
  std::optional<CivilDateTime> maximum;
  bool use24h = false;
  std::string localeTag = "en";
  std::string cancelLabel;
  std::string confirmLabel;
};

class GlassPickerContent : public Gtk::Box {
 public:
  GlassPickerContent(PickerSetup setup, std::function<void()> cancel,
                     std::function<void(CivilDateTime)> confirm);

  const CivilDateTime& selected() const { return selected_; }
  // The wheels, left to right.
  const std::vector<WheelColumn*>& wheels() const { return wheels_; }
  Gtk::Button& cancelButton() { return cancel_; }
  Gtk::Button& confirmButton() { return confirm_; }

 private:
  enum class Column { day, month, year, date, hour, minute, period };

  void build();
  void wheelMoved(Column column, int index);
  // Puts every wheel on the selected value (after a clamp or a change of the days of the month).
  void showSelected();
  void clampToRange();
  int firstYear() const;
  int lastYear() const;
  long firstDay() const;
  long lastDay() const;
  std::vector<std::string> dayItems() const;

  PickerSetup setup_;
  PickerLocale locale_;
  CivilDateTime selected_;
  Gtk::Box wheelRow_;
  std::vector<WheelColumn*> wheels_;
  std::vector<Column> columns_;
  Gtk::Button cancel_;
  Gtk::Button confirm_;
};

}  // namespace velmora::widgets
