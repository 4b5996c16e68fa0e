#pragma once

// TimezoneField: the receptionist's time zone, typed or picked: a text field showing the zone with blanks
// for its underscores ("America/Los Angeles") and, under it while it has the keyboard, up to 20 zones of the
// platform's list that match what is typed, each with its generic name ("Pacific Time"), in a list at most
// 200 px high. Every change hands the stored form of the text (trimmed, blanks to "_") to `onChanged` at
// once, so a zone the list lacks is kept as typed; a picked zone hands its identifier. Enter picks the first
// suggestion. Without a zone list (the platform reports none) the field works without suggestions.

#include <gtkmm/box.h>
#include <gtkmm/scrolledwindow.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "clientcore/core/i18n/locale.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::widgets {
class AppTextField;
}  // namespace velmora::widgets

namespace velmora::receptionist {

struct TimezoneFieldOptions {
  std::string label;
  std::string value;  // the stored zone
  i18n::Locale ui;    // names the zones' generic names
  std::function<void(const std::string&)> onChanged;
};

class TimezoneField : public Gtk::Box {
 public:
  TimezoneField(std::shared_ptr<const AppLocalizations> texts, TimezoneFieldOptions options);

  widgets::AppTextField& input() { return *input_; }
  // The zones offered now (empty while the list is hidden).
  const std::vector<std::string>& suggestions() const { return shown_; }
  // Picks a zone as a click on its row does.
  void choose(const std::string& zone);

 private:
  void suggest(const std::string& text);
  void hideSuggestions();

  std::shared_ptr<const AppLocalizations> texts_;
  TimezoneFieldOptions options_;
  widgets::AppTextField* input_ = nullptr;
  Gtk::ScrolledWindow list_;
  Gtk::Box* rows_ = nullptr;
  std::vector<std::string> shown_;
  bool choosing_ = false;
};

}  // namespace velmora::receptionist
