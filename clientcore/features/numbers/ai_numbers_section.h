#pragma once

// AINumbersSection: the service's AI numbers the user can call, by capability: the AI assistant and the
// meeting recorder, each with its default number (or "No number for your country") and the numbers of other
// countries: under each block in a compact window, behind one "Other countries" button that opens a sheet in
// a wider one. Each number can be copied exactly as the service sent it. A skeleton while the first load
// runs; the failure block with Retry on a failure (above the earlier section when there is one).

#include <gtkmm/box.h>

#include <memory>
#include <optional>

#include "clientcore/core/models/numbers/ai_numbers.h"
#include "clientcore/features/numbers/state/ai_numbers_rules.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/alive_token.h"
#include "engine/router/router.h"
#include "engine/state/provider_container.h"
#include "engine/state/ref.h"

namespace velmora::numbers {

enum class AINumberCapability { aiAssistant, meetingRecorder };

class AINumbersSection : public Gtk::Box {
 public:
  AINumbersSection(std::shared_ptr<const AppLocalizations> texts, engine::Router& router,
                   engine::ProviderContainer& container);

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  void render();
  Gtk::Widget* skeleton();
  Gtk::Widget* content(const AINumbersData& data);
  Gtk::Widget* typeSection(AINumberCapability capability, const AINumbersGroup& group, bool withOthers);
  Gtk::Widget* numberRow(const AINumberEntry& entry, AINumberCapability capability);
  Gtk::Widget* rowsCard(const std::vector<AINumberEntry>& entries, AINumberCapability capability);
  void copyNumber(const std::string& number);
  engine::Task<void> showOtherCountries(AINumbersSplit split);

  std::shared_ptr<const AppLocalizations> texts_;
  engine::Router& router_;
  engine::Ref ref_;
  std::optional<bool> compact_;
  engine::AliveToken alive_;
};

}  // namespace velmora::numbers
