#pragma once

// QrCodeView: a text drawn as a QR code (libqrencode, error correction M), black modules on a white panel
// with a quiet zone of four modules whatever the palette, so that every scanner reads it. Assistive
// technology sees one image with the given label; the text itself is not exposed, as it may be a secret.

#include <gtkmm/drawingarea.h>

#include <string>
#include <vector>

namespace velmora::widgets {

class QrCodeView : public Gtk::DrawingArea {
 public:
  static constexpr int kQuietModules = 4;

  QrCodeView(const std::string& text, const std::string& accessibleLabel, int size = 200);

  // Modules per side (0 when the text could not be encoded) and whether one is dark, row by row.
  int modules() const { return modules_; }
  bool dark(int row, int column) const { return cells_[static_cast<std::size_t>(row * modules_ + column)]; }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  int modules_ = 0;
  std::vector<bool> cells_;
};

}  // namespace velmora::widgets
