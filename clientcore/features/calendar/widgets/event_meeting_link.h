#pragma once

// The event's meeting link: its field, and under it a button that opens the link in the browser, shown only
// while the link is https with a host (another link is not opened, and a refusal of the desktop is told).

#include <gtkmm/box.h>
#include <gtkmm/button.h>

#include <functional>
#include <memory>
#include <string>

#include "clientcore/core/widgets/app_text_field.h"
#include "engine/async/alive_token.h"
#include "engine/async/task.h"
#include "engine/state/provider_container.h"

namespace velmora::calendar {

class EventMeetingLink : public Gtk::Box {
 public:
  // `changed` runs at each edit of the field.
  EventMeetingLink(std::shared_ptr<const AppLocalizations> texts, engine::ProviderContainer& container,
                   const std::string& link, std::function<void()> changed);

  widgets::AppTextField& field() { return *field_; }
  const widgets::AppTextField& field() const { return *field_; }
  void showOpen();

 private:
  engine::Task<void> open();

  std::shared_ptr<const AppLocalizations> texts_;
  engine::ProviderContainer& container_;
  std::function<void()> changed_;
  widgets::AppTextField* field_ = nullptr;
  Gtk::Button open_;
  engine::AliveToken alive_;
};

}  // namespace velmora::calendar
