#pragma once

// MasterDetailLayout: a list screen's layout with the selected item beside the list. In a window narrower
// than the expanded class (840), or with singlePane, it shows the list alone. In a wider window it shows the
// list and the detail side by side, 2 : 3 with a hairline between them, once the layout itself is at least
// 641 px wide; below that the panes take turns: the detail covers the list while there is one, and the list
// stays where it was (its widget stays, hidden, with its scroll position and data). With no detail side by
// side, the right pane shows the placeholder ("Select an item to view details" by default) and
// onDetailMissing runs after the frame, so that the screen can select its first item.
//
// The layout owns its panes: the master given at construction, the detail and placeholder given later (each
// a managed widget; a new detail replaces and destroys the old one). The same widgets serve every mode.

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/container.h>
#include <gtkmm/label.h>
#include <sigc++/signal.h>

#include <functional>
#include <string>

namespace velmora::adaptive {

class MasterDetailLayout : public Gtk::Container {
 public:
  static constexpr int kSideBySideMinWidth = 641;

  // `placeholderText` is the catalog's masterDetailLayoutSelectAnItemToViewDetails, `closeText` its close
  // label.
  MasterDetailLayout(Gtk::Widget& master, const std::string& placeholderText, const std::string& closeText);
  ~MasterDetailLayout() override;

  // The selected item's view, or null when nothing is selected; `form` when the view edits the item (the
  // window's floating buttons then keep off it).
  void setDetail(Gtk::Widget* detail, bool form = false);
  Gtk::Widget* detail() const { return detail_; }
  bool showsForm() const { return detail_ && form_; }
  // Whether a layout on screen inside `root` shows a form as its detail.
  static bool formShownWithin(const Gtk::Widget& root);
  // Emitted after a layout's form came or went from the screen (its detail changed, or it was shown or
  // hidden).
  static sigc::signal<void>& formsChanged();
  void setPlaceholder(Gtk::Widget* placeholder);
  // When set, a close button above a shown detail calls it.
  void setOnClose(std::function<void()> onClose);
  void setSinglePane(bool singlePane);
  // Moves the keyboard into the detail: the one set next, when the screen's selection reaches the layout
  // (in the container's next turn), else the one shown; at once when it is on screen, else once it is (a
  // pane that comes with the side-by-side form shows only at the next layout, and the focus chain skips it
  // until then). A detail replaced before it shows takes the request with it.
  void focusDetail();
  void setOnDetailMissing(std::function<void()> onDetailMissing) {
    onDetailMissing_ = std::move(onDetailMissing);
  }

  enum class Mode { masterOnly, takingTurns, sideBySide };
  Mode mode() const { return mode_; }
  Gtk::Widget& master() { return master_; }
  Gtk::Button& closeButton() { return close_; }
  Gtk::Widget& rightPane() { return pane_; }

  // Whether the panes of the nearest layout above `widget` take turns (a detail then offers a way back).
  static bool panesTakeTurns(const Gtk::Widget& widget);

 protected:
  void forall_vfunc(gboolean includeInternals, GtkCallback callback, gpointer data) override;
  void on_add(Gtk::Widget* child) override;
  void on_remove(Gtk::Widget* child) override;
  GType child_type_vfunc() const override;
  void on_size_allocate(Gtk::Allocation& allocation) override;
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  void fillPane();
  void focusInto(Gtk::Widget& detail);
  void focusWhenShown(Gtk::Widget* detail);

  Gtk::Widget& master_;
  Gtk::Box pane_{Gtk::ORIENTATION_VERTICAL};  // the right pane: close row, then the detail or placeholder
  Gtk::Box closeRow_{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Button close_;
  Gtk::Label defaultPlaceholder_;
  Gtk::Widget* detail_ = nullptr;
  bool form_ = false;
  Gtk::Widget* placeholder_ = nullptr;
  std::function<void()> onClose_;
  std::function<void()> onDetailMissing_;
  bool singlePane_ = false;
  bool masterParented_ = true;
  bool paneParented_ = true;
  Mode mode_ = Mode::masterOnly;
  int hairlineX_ = -1;
  sigc::connection missing_;
  bool focusNextDetail_ = false;
  sigc::connection focusOnMap_;
  sigc::connection focusIdle_;
};

}  // namespace velmora::adaptive
