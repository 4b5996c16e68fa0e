#pragma once

// PlanCardView: one plan of the plan tab: the plan's name (or its status badge while a change to it is
// scheduled), its price for the cadence shown, its features, and the one button its PlanCardModel gives,
// pushed to the bottom of the card so that the buttons of a row line up. PlansGrid lays the cards out in rows
// of equal-width cells (bundleGridRows of what fits the width it is given) and lays them out again when its
// width changes the number that fit.

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/grid.h>

#include <functional>
#include <vector>

#include "clientcore/features/billing/state/plan_card_rules.h"

namespace velmora::billing {

class PlanCardView : public Gtk::Box {
 public:
  // `onTap` runs when the card's button is pressed (never for a disabled or text-only card).
  PlanCardView(const PlanCardModel& model, const std::vector<PlanFeature>& features,
               std::function<void()> onTap);

  // Null for a text-only card.
  Gtk::Button* button() const { return button_; }
  const PlanCardModel& model() const { return model_; }

 private:
  PlanCardModel model_;
  Gtk::Button* button_ = nullptr;
};

class PlansGrid : public Gtk::Box {
 public:
  // `cards` are managed; the grid takes them over.
  explicit PlansGrid(std::vector<Gtk::Widget*> cards);
  ~PlansGrid() override;

  int columns() const { return columns_; }
  int rows() const { return rows_; }

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;
  // At least as narrow as one column: the grid lays itself out again for what it is given, so the rows it
  // has now never hold the window wider.
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;

 private:
  void layout(int width);

  std::vector<Gtk::Widget*> cards_;
  Gtk::Grid grid_;
  int columns_ = 0;
  int rows_ = 0;
  sigc::connection pending_;
};

}  // namespace velmora::billing
