#pragma once

// GlassHeaderPage: the frame of the tab roots and most lists: a header floating over the body, whose
// measured height the body takes as its top inset, so that content scrolls under the translucent header.
// The header takes every pointer event over its area; with `edgeWash` the scroll-edge wash lies behind it
// and 20 px below it.
//
// Measured heights are remembered by key for the life of the process: a page whose key was measured before
// shows its body at once at the right inset; a first visit shows the header alone until its height is
// known (the body never shows at a wrong inset). A height is reported only when it changes, after the frame
// it was measured in, and the page re-publishes the inset only when it differs from the one in use.
//
// The body reads GlassHeaderPage::topInset(widget) (its page's own top padding plus the header) and hears of
// changes through topInsetChanges().

#include <gtkmm/box.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/overlay.h>

#include <optional>
#include <string>

#include "engine/async/alive_token.h"
#include "engine/async/broadcast.h"

namespace velmora::widgets {

class GlassHeaderPage : public Gtk::Overlay {
 public:
  GlassHeaderPage(Gtk::Widget& header, Gtk::Widget& body, std::string heightKey, bool edgeWash = true);
  ~GlassHeaderPage() override;

  // The top padding where `widget` sits: inside a page's body, the page's own top padding plus its header.
  static double topInset(const Gtk::Widget& widget);
  // The last measured header height under `key`, if any (shared by all pages).
  static std::optional<double> rememberedHeight(const std::string& key);

  std::optional<double> headerHeight() const { return height_; }
  bool bodyShown() const;
  engine::Broadcast<double>& topInsetChanges() { return insetChanges_; }

 protected:
  void on_hierarchy_changed(Gtk::Widget* previous) override;

 private:
  class HeightReporter;
  void onHeight(double height);
  void applyInset();

  std::string heightKey_;
  std::optional<double> height_;
  Gtk::Box* bodyHolder_ = nullptr;
  Gtk::EventBox* headerHolder_ = nullptr;
  Gtk::Widget* wash_ = nullptr;
  engine::Broadcast<double> insetChanges_;
  engine::AliveToken alive_;
};

}  // namespace velmora::widgets
