#pragma once

// RecurrencePicker: the editor of an event's repeat rule, shown by the calendar's event sheet in a sheet
// titled "Repeat": the frequency chips, then for a repeating rule the interval, the weekdays (weekly), the
// end (never, after a number of times, until a date) and the rule's summary. Every edit makes a new
// RecurrenceConfig and reports it at once; there is no confirm step. The rule it starts from is taken once;
// later rules given to the same picker do not replace the one being edited.
//
//   auto* picker = Gtk::make_managed<RecurrencePicker>(ref, texts, navigator, rule, eventDate,
//                                                     [this](const RecurrenceConfig& next) { rule_ = next;
//                                                     });

#include <gtkmm/box.h>

#include <chrono>
#include <functional>
#include <memory>

#include "clientcore/core/models/actions/recurrence_config.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/alive_token.h"
#include "engine/router/root_navigator.h"

namespace velmora::calendar {

class RecurrencePicker : public Gtk::Box {
 public:
  RecurrencePicker(std::shared_ptr<const AppLocalizations> texts, engine::RootNavigator& navigator,
                   RecurrenceConfig rule, std::chrono::system_clock::time_point eventDate,
                   std::function<void(const RecurrenceConfig&)> changed);

  const RecurrenceConfig& rule() const { return rule_; }
  // What the chips and buttons do, also for the keyboard and for tests.
  void chooseFrequency(RecurrenceFrequency frequency);
  void toggleDay(int day);
  void setInterval(int interval);
  void setNever();
  void setCount(int count);
  void setUntil(std::chrono::system_clock::time_point until);

 private:
  void update(RecurrenceConfig next);
  void render();
  void renderFrequencies();
  void renderInterval();
  void renderDays();
  void renderEnds();
  engine::Task<void> pickCount();
  engine::Task<void> pickUntil();

  std::shared_ptr<const AppLocalizations> texts_;
  engine::RootNavigator& navigator_;
  RecurrenceConfig rule_;
  std::chrono::system_clock::time_point eventDate_;
  std::function<void(const RecurrenceConfig&)> changed_;
  engine::AliveToken alive_;
};

}  // namespace velmora::calendar
