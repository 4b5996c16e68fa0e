#pragma once

// ActorFilterSection: the "Contact" part of the feed's filter sheet. It follows the actors of the user's
// conversations (actorsProvider("conversations")): three chip-shaped bars while they load, the failure with a
// retry that loads them again, a line when there is none, else one row per actor in the service's order with
// the contact's avatar, name and number, the row of the feed's current actor ticked. A row hands its actor to
// the owner, which decides what a tap on the current actor means.

#include <gtkmm/box.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/alive_token.h"
#include "engine/state/async_value.h"
#include "engine/state/provider_container.h"
#include "engine/state/ref.h"

namespace velmora::conversations {

inline constexpr const char* kConversationActorsKind = "conversations";

class ActorFilterSection : public Gtk::Box {
 public:
  ActorFilterSection(engine::ProviderContainer& container, std::shared_ptr<const AppLocalizations> texts,
                     std::optional<std::string> current, std::function<void(std::string)> onChoose);

 private:
  void render(const engine::AsyncValue<std::vector<std::string>>& actors);

  engine::ProviderContainer& container_;
  engine::Ref ref_;
  std::shared_ptr<const AppLocalizations> texts_;
  std::optional<std::string> current_;
  std::function<void(std::string)> onChoose_;
  Gtk::Box body_{Gtk::ORIENTATION_VERTICAL, 0};
};

}  // namespace velmora::conversations
