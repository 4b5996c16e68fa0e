#pragma once

// FirstRunOutcomeScreen ("/onboarding/outcomes", "?edit=1" for edit mode): which workflows the user wants,
// and, when several are chosen, which one to start with. Each capability is a card that is one check box
// (one radio button in the step that picks the first one): Tab reaches each card once, Space chooses, and
// assistive technology reads its name, description and checked state from the card's own accessible.
//
// In the first run, Continue saves the choice (the profile's preferred and primary capabilities, then the
// local marker that the question was answered) and opens the start page of the first capability; Skip for
// now marks the first run completed and opens "/build". In edit mode the saved choice is restored first and
// Save stores the new one and goes back. A failed save keeps the page as it was with the retry snackbar.

#include <gtkmm/radiobutton.h>

#include <memory>
#include <optional>
#include <vector>

#include "clientcore/core/models/account/basic_profile.h"
#include "clientcore/core/navigation/route_context.h"
#include "clientcore/core/views/onboarding_page_kit.h"
#include "engine/async/alive_token.h"
#include "engine/state/async_value.h"
#include "engine/state/provider_container.h"
#include "engine/state/ref.h"

namespace velmora::onboarding {

class FirstRunOutcomeScreen : public widgets::ConsentPage {
 public:
  FirstRunOutcomeScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                        engine::ProviderContainer& container);

  // For tests: the rows on show, in order.
  const std::vector<Gtk::ToggleButton*>& rows() const { return rows_; }

 private:
  void rebuildRows();
  void updateControls();
  void toggle(VelmoraCapability capability, bool on);
  void applySaved(const BasicProfile& profile);
  void restore();
  engine::Task<void> loadSaved();
  void back();
  engine::Task<void> continueOrSave();
  engine::Task<void> skip();
  engine::Task<void> persist(std::vector<VelmoraCapability> selection, VelmoraCapability primary);
  bool on_key_press_event(GdkEventKey* event) override;

  std::shared_ptr<const AppLocalizations> texts_;
  RouteContext context_;
  engine::ProviderContainer& container_;
  engine::Ref ref_;
  bool editMode_ = false;
  std::vector<VelmoraCapability> selected_;
  std::optional<VelmoraCapability> primary_;
  bool primaryStep_ = false;
  bool saving_ = false;
  bool restoring_ = false;
  std::exception_ptr restoreError_;
  bool syncing_ = false;
  Gtk::Box* rowsBox_ = nullptr;
  Gtk::Box* errorBox_ = nullptr;
  std::vector<Gtk::ToggleButton*> rows_;
  std::unique_ptr<Gtk::RadioButton> noPrimary_;
  std::vector<VelmoraCapability> rowCapabilities_;
  widgets::BusyButton* main_ = nullptr;
  widgets::BusyButton* skip_ = nullptr;
  Gtk::Widget* back_ = nullptr;
  engine::AliveToken alive_;
};

}  // namespace velmora::onboarding
