#pragma once

// WheelColumn: one wheel of a picker: a column of items that scrolls under a band marking the selected one.
// The wheel turns by one item per scroll step, Up or Down, and jumps with Page Up, Page Down, Home and End;
// a click on an item or a drag selects it. Items outside the allowed range are drawn as disabled (the picker
// moves the selection back inside).
//
// Drawn with Cairo in the palette of the app's theme; owned by the picker body that holds it.

#include <gtkmm/drawingarea.h>
#include <gtkmm/gesturedrag.h>

#include <functional>
#include <string>
#include <vector>

namespace velmora::widgets {

class WheelColumn : public Gtk::DrawingArea {
 public:
  static constexpr int kItemHeight = 40;
  static constexpr int kHeight = 220;

  enum class Band { single, first, middle, last };

  explicit WheelColumn(std::vector<std::string> items, int selected = 0);

  void setItems(std::vector<std::string> items, int selected);
  const std::vector<std::string>& items() const { return items_; }
  int selected() const { return selected_; }
  std::string selectedText() const;
  // Selects without telling the listener (the picker moving a wheel to follow another).
  void select(int index);
  // Marks items as outside the allowed range (drawn disabled).
  void setEnabled(std::function<bool(int index)> enabled);
  void setBand(Band band) { band_ = band; }
  void setMinimumWidth(int width) { minimumWidth_ = width; }
  // After the user moved the wheel.
  void onChanged(std::function<void(int)> changed) { changed_ = std::move(changed); }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  bool on_scroll_event(GdkEventScroll* event) override;
  bool on_key_press_event(GdkEventKey* event) override;
  bool on_button_press_event(GdkEventButton* event) override;
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;

 private:
  void move(int index);
  void updateAccessible();

  std::vector<std::string> items_;
  int selected_ = 0;
  double dragOffset_ = 0;
  double scrollAccumulated_ = 0;
  Band band_ = Band::single;
  int minimumWidth_ = 56;
  std::function<bool(int)> enabled_;
  std::function<void(int)> changed_;
  Glib::RefPtr<Gtk::GestureDrag> drag_;
};

}  // namespace velmora::widgets
