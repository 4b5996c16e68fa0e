#pragma once

// The glass controls of screens: GlassFab, the circular floating action button of the messages view and the
// category editor, and GlassSearchField, the compact search row of glass headers (magnifier, borderless
// one-line field, extra controls, and a close button that is always shown, also while the field is empty).
//
// Both are drawn on this desktop; their native forms are never offered here (native_glass_availability.h).

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/text_controller.h"
#include "engine/async/subscription.h"

namespace velmora::widgets {

class GlassFab : public Gtk::Button {
 public:
  static constexpr int kSize = 56;
  static constexpr int kIconSize = 24;

  GlassFab(Glyph icon, const std::string& tooltip, std::function<void()> onPressed);

 protected:
  void on_clicked() override;

 private:
  std::function<void()> onPressed_;
};

struct GlassSearchFieldOptions {
  std::shared_ptr<TextController> controller;
  std::string hint;
  std::string closeTooltip;  // the catalog's commonClose
  std::function<void()> onClose;
  bool autofocus = false;
  std::function<void(const std::string&)> onChanged;
  std::function<void(const std::string&)> onSubmitted;
  Gtk::InputPurpose keyboardType = Gtk::INPUT_PURPOSE_FREE_FORM;
  bool autocorrect = false;
  std::vector<Gtk::Widget*> trailing;  // placed before the close button
};

class GlassSearchField : public Gtk::Box {
 public:
  static constexpr int kIconSize = 20;
  static constexpr int kCloseSide = 48;

  explicit GlassSearchField(GlassSearchFieldOptions options);

  Gtk::Entry& entry() { return *entry_; }
  Gtk::Button& closeButton() { return *close_; }
  TextController& controller() { return *options_.controller; }

 protected:
  void on_map() override;

 private:
  GlassSearchFieldOptions options_;
  Gtk::Entry* entry_ = nullptr;
  Gtk::Button* close_ = nullptr;
  engine::Subscription following_;
  bool focusedOnce_ = false;
};

}  // namespace velmora::widgets
