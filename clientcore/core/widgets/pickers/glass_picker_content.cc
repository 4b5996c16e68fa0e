/*
 * Builds one row of wheels for the picker's mode and keeps a single selected value behind them. A
 * turned wheel reports its index, which is merged into a copy of that value, fitted to the length
 * of the month and to the bounds, and then written back to the whole row, so one turn can move
 * other wheels too. Indices and values are converted in two places that must mirror each other,
 * wheelMoved and showSelected. The confirm button hands over the value as it stands at the click.
 */
#include "clientcore/core/widgets/pickers/glass_picker_content.h"

#include <algorithm>
#include <cstdio>

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"

namespace velmora::widgets {
namespace {

std::string twoDigits(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

// How far the year and day wheels reach when the caller sets no bound.
constexpr int kYearsAround = 100;
constexpr long kDaysAround = 365;

}  // namespace

// The setup is moved into its member first, and the locale, the initial value and the button
// labels are then read from that member, not from the moved-from parameter. This relies on setup_
// being declared before them in the class.
GlassPickerContent::GlassPickerContent(PickerSetup setup, std::function<void()> cancel,
                                       std::function<void(CivilDateTime)> confirm)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      setup_(std::move(setup)),
      locale_(PickerLocale::of(setup_.localeTag)),
      selected_(setup_.initial),
      wheelRow_(Gtk::ORIENTATION_HORIZONTAL),
      cancel_(setup_.cancelLabel),
      confirm_(setup_.confirmLabel) {
  set_halign(Gtk::ALIGN_FILL);
  wheelRow_.set_halign(Gtk::ALIGN_CENTER);
  wheelRow_.set_margin_start(16);
  wheelRow_.set_margin_end(16);
  build();
  pack_start(wheelRow_, Gtk::PACK_SHRINK);

  auto* buttons = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  buttons->set_homogeneous(true);
  buttons->set_margin_start(24);
  buttons->set_margin_end(24);
  buttons->set_margin_top(16);
  buttons->set_margin_bottom(8);
  theme::setCssClass(cancel_, theme::css::kOutlinedButton);
  theme::setCssClass(confirm_, theme::css::kFilledButton);
  cancel_.signal_clicked().connect(std::move(cancel));
  // The value is read when the button is clicked, so it includes every turn made since
  // construction.
  confirm_.signal_clicked().connect([this, confirm = std::move(confirm)] { confirm(selected_); });
  buttons->pack_start(cancel_);
  buttons->pack_start(confirm_);
  pack_start(*buttons, Gtk::PACK_SHRINK);
  show_all();
}

// Index 0 of the year wheel. It is counted from the initial year and not from the selected one, so
// an index keeps its meaning while the wheels turn: an initial 2024 without a minimum starts the
// wheel at 1924.
int GlassPickerContent::firstYear() const {
  return setup_.minimum ? setup_.minimum->year : setup_.initial.year - kYearsAround;
}

int GlassPickerContent::lastYear() const {
  return setup_.maximum ? setup_.maximum->year : setup_.initial.year + kYearsAround;
}

long GlassPickerContent::firstDay() const {
  const long initial = daysFromCivil(setup_.initial.year, setup_.initial.month, setup_.initial.day);
  // With a minimum set, the day wheel still goes back at most 3650 days from the initial date,
  // which keeps the number of labels bounded; without one it goes back 365 days.
  const long floor = initial - kDaysAround * 10;
  if (!setup_.minimum) return initial - kDaysAround;
  return std::max(floor, daysFromCivil(setup_.minimum->year, setup_.minimum->month, setup_.minimum->day));
}

long GlassPickerContent::lastDay() const {
  const long initial = daysFromCivil(setup_.initial.year, setup_.initial.month, setup_.initial.day);
  const long ceiling = initial + kDaysAround * 10;
  if (!setup_.maximum) return initial + kDaysAround;
  // The nearer of the two limits wins: a maximum 30 days ahead ends the wheel there, one 20 years
  // ahead ends it after 3650 days.
  return std::min(ceiling, daysFromCivil(setup_.maximum->year, setup_.maximum->month, setup_.maximum->day));
}

std::vector<std::string> GlassPickerContent::dayItems() const {
  std::vector<std::string> days;
  for (int d = 1; d <= daysInMonth(selected_.year, selected_.month); ++d) days.push_back(std::to_string(d));
  return days;
}

void GlassPickerContent::build() {
  auto add = [this](Column column, std::vector<std::string> items) {
    auto* wheel = Gtk::make_managed<WheelColumn>(std::move(items));
    wheel->onChanged([this, column](int index) { wheelMoved(column, index); });
    wheelRow_.pack_start(*wheel, Gtk::PACK_SHRINK);
    // wheels_ and columns_ grow together, so the same index in both means the same wheel;
    // showSelected depends on that.
    wheels_.push_back(wheel);
    columns_.push_back(column);
  };
  auto addDateField = [&](DateField field) {
    if (field == DateField::day) add(Column::day, dayItems());
    if (field == DateField::month) add(Column::month, locale_.monthNames);
    if (field == DateField::year) {
      std::vector<std::string> years;
      for (int y = firstYear(); y <= lastYear(); ++y) years.push_back(std::to_string(y));
      add(Column::year, years);
    }
  };
  auto addTime = [&] {
    std::vector<std::string> hours;
    // On the 12-hour clock the first item reads 12, so the index always equals the hour modulo 12.
    for (int h = 0; h < (setup_.use24h ? 24 : 12); ++h)
      hours.push_back(setup_.use24h ? twoDigits(h) : std::to_string(h == 0 ? 12 : h));
    std::vector<std::string> minutes;
    for (int m = 0; m < 60; ++m) minutes.push_back(twoDigits(m));
    if (!setup_.use24h && locale_.periodFirst) add(Column::period, {locale_.am, locale_.pm});
    add(Column::hour, hours);
    add(Column::minute, minutes);
    if (!setup_.use24h && !locale_.periodFirst) add(Column::period, {locale_.am, locale_.pm});
  };
  switch (setup_.mode) {
    case PickerMode::date:
      for (DateField field : locale_.dateOrder) addDateField(field);
      break;
    case PickerMode::monthYear:
      for (DateField field : locale_.monthOrder) addDateField(field);
      break;
    case PickerMode::time:
      addTime();
      break;
    case PickerMode::dateAndTime: {
      std::vector<std::string> days;
      for (long d = firstDay(); d <= lastDay(); ++d) days.push_back(locale_.dayLabel(civilFromDays(d)));
      add(Column::date, days);
      addTime();
      break;
    }
  }
  for (std::size_t i = 0; i < wheels_.size(); ++i) {
    const bool first = i == 0, last = i + 1 == wheels_.size();
    wheels_[i]->setBand(first && last ? WheelColumn::Band::single
                        : first       ? WheelColumn::Band::first
                        : last        ? WheelColumn::Band::last
                                      : WheelColumn::Band::middle);
  }
  // The wheels are created at index 0 and have to be put on the initial value.
  showSelected();
}

void GlassPickerContent::wheelMoved(Column column, int index) {
  CivilDateTime next = selected_;
  switch (column) {
    case Column::day:
      next.day = index + 1;
      break;
    case Column::month:
      next.month = index + 1;
      break;
    case Column::year:
      next.year = firstYear() + index;
      break;
    case Column::date: {
      // The index counts days from the first day of the wheel; the time of day in next stays as it
      // was.
      const CivilDateTime day = civilFromDays(firstDay() + index);
      next.year = day.year;
      next.month = day.month;
      next.day = day.day;
      break;
    }
    case Column::hour:
      // A 12-hour wheel keeps the current half of the day: at 15:00, index 4 gives 4 + 12 = 16.
      next.hour = setup_.use24h ? index : index + (selected_.hour >= 12 ? 12 : 0);
      break;
    case Column::minute:
      next.minute = index;
      break;
    case Column::period:
      // Reducing to 0..11 first makes the switch work from either half: 9 becomes 21 for index 1,
      // and 12 becomes 0 for index 0.
      next.hour = selected_.hour % 12 + (index == 1 ? 12 : 0);
      break;
  }
  // A date wheel names a day: the date alone, from midnight; the month wheel of a month picker names its
  // first.
  if (setup_.mode == PickerMode::date &&
      (column == Column::day || column == Column::month || column == Column::year))
    next.hour = next.minute = 0;
  if (setup_.mode == PickerMode::monthYear) next.day = 1;
  // Turning from 31 January to February 2023 gives min(31, 28) = 28. This must come before the
  // clamp, so that real dates are compared.
  next.day = std::min(next.day, daysInMonth(next.year, next.month));
  selected_ = next;
  clampToRange();
  // WheelColumn::select does not report a change, so writing the wheels back does not lead into
  // this method again.
  showSelected();
}

void GlassPickerContent::clampToRange() {
  // Values compare by year, month, day, hour and minute in turn, and a value out of range is
  // replaced as a whole, time of day included.
  if (setup_.minimum && selected_ < *setup_.minimum) selected_ = *setup_.minimum;
  if (setup_.maximum && selected_ > *setup_.maximum) selected_ = *setup_.maximum;
}

void GlassPickerContent::showSelected() {
  for (std::size_t i = 0; i < wheels_.size(); ++i) {
    WheelColumn& wheel = *wheels_[i];
    switch (columns_[i]) {
      case Column::day:
        // The items are replaced only when the month's length differs, for example from 31 to 30
        // days; otherwise moving the selection is enough.
        if (static_cast<int>(wheel.items().size()) != daysInMonth(selected_.year, selected_.month))
          wheel.setItems(dayItems(), selected_.day - 1);
        else
          wheel.select(selected_.day - 1);
        break;
      case Column::month:
        wheel.select(selected_.month - 1);
        break;
      case Column::year:
        wheel.select(selected_.year - firstYear());
        break;
      case Column::date:
        wheel.select(
            static_cast<int>(daysFromCivil(selected_.year, selected_.month, selected_.day) - firstDay()));
        break;
      case Column::hour:
        wheel.select(setup_.use24h ? selected_.hour : selected_.hour % 12);
        break;
      case Column::minute:
        wheel.select(selected_.minute);
        break;
      case Column::period:
        wheel.select(selected_.hour >= 12 ? 1 : 0);
        break;
    }
  }
}

}  // namespace velmora::widgets
